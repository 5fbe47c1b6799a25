// Profile (INI) files from outside: the input is the file, read section by section and key by key and then
// written to.  Its first two lines also serve as a section and a key name written to a new file: whatever
// a write accepts must be found again by a read, and a second write must replace the first.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "win/path.h"
#include "win/profile.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kInputFile[] = "C:\\input.ini";
constexpr char kNewFile[] = "C:\\new.ini";
constexpr DWORD kListBytes = 1 << 16;

// The names of a NUL-separated list that ends with an empty name.
std::vector<std::string> ListedNames(const std::vector<char>& list) {
  std::vector<std::string> names;
  for (const char* name = list.data(); *name != '\0'; name += names.back().size() + 1) names.emplace_back(name);
  return names;
}

std::vector<std::string> ReadList(LPCSTR section, LPCSTR file) {
  std::vector<char> list(kListBytes);
  GetPrivateProfileStringA(section, nullptr, "", list.data(), kListBytes, file);
  return ListedNames(list);
}

std::string ReadValue(const std::string& section, const std::string& key, LPCSTR file) {
  char value[256];
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "(missing)", value, sizeof value, file);
  return value;
}

void ReadEverything(LPCSTR file) {
  for (const std::string& section : ReadList(nullptr, file)) {
    for (const std::string& key : ReadList(section.c_str(), file)) {
      ReadValue(section, key, file);
      GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, file);
    }
  }
}

std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

void CheckWriteThenRead(const std::string& section, const std::string& key) {
  std::filesystem::remove(win::MapPath(kNewFile));
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), "first", kNewFile)) return;
  zyltest::FuzzRequire(ReadValue(section, key, kNewFile) == "first", "a written key is found");
  zyltest::FuzzRequire(WritePrivateProfileStringA(section.c_str(), key.c_str(), "second", kNewFile),
                       "a key written once is written again");
  zyltest::FuzzRequire(ReadValue(section, key, kNewFile) == "second", "a second write replaces the first");
}

}  // namespace

ZYL_FUZZ_TARGET(profile_file)(const std::uint8_t* data, std::size_t size) {
  std::string_view text = zyltest::FuzzText({data, size});
  zyltest::WriteFuzzFile(kInputFile, text);
  ReadEverything(kInputFile);

  const std::string section(TakeLine(text));
  const std::string key(TakeLine(text));
  WritePrivateProfileStringA(section.c_str(), key.c_str(), "written", kInputFile);
  ReadEverything(kInputFile);
  CheckWriteThenRead(section, key);
  return 0;
}
