// A workbook as Debian's python3-openpyxl reads it back (read_workbook.py): "sheet\t<name>", then a line per
// row, in GBK.  Sources that include it get ATELION_PYTHON and ATELION_READ_WORKBOOK from the tests' CMakeLists.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "win/gbk.h"
#include "zyltest/BuildFolder.h"

namespace atelion_test {

inline std::vector<std::string> ReadWorkbook(const std::string& path) {
  const std::string command =
      std::string("PYTHONIOENCODING=utf-8 ") + ATELION_PYTHON + " " + zyltest::InBuildFolder(ATELION_READ_WORKBOOK) +
      " '" + path + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {"cannot run " + command};
  std::vector<std::string> lines;
  std::array<char, 4096> buffer;
  std::string line;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) {
    line += buffer.data();
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      lines.push_back(win::Utf8ToGbk(line));
      line.clear();
    }
  }
  const int status = ::pclose(pipe);
  if (status != 0) lines.push_back("exit " + std::to_string(status));
  return lines;
}

}  // namespace atelion_test
