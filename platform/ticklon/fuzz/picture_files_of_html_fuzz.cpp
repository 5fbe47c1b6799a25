// Record HTML typed by the user, read for the picture files to send with it: whatever the bytes, every path
// found is a Windows path no longer than the text, and a text without "<" names no file.
#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/InsertRecordDlg.h"
#include "zyltest/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const std::string html(bytes.substr(0, bytes.find('\0')));  // the editor hands over NUL-terminated texts
  const std::vector<CString> files = PictureFilesOfHtml(html.c_str());
  for (const CString& file : files) {
    zyltest::FuzzRequire(file.GetLength() >= 3 && file.GetLength() <= static_cast<int>(html.size()),
                         "a picture path is a part of the text");
    zyltest::FuzzRequire(file[1] == ':' || (file[0] == '\\' && file[1] == '\\'), "a picture path is a Windows path");
  }
  if (html.find('<') == std::string::npos) zyltest::FuzzRequire(files.empty(), "plain text shows no pictures");
  return 0;
}
