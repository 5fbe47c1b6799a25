/*
 * Turns the downloaded category INI file into the entries the tree shows. The announced count is
 * capped by the file's line count, then the three numbered keys are read for each entry, and all
 * entries share one base address.
 */
#include "tree/CategoryFile.h"

#include <algorithm>
#include <optional>
#include <string>

#include "win/path.h"
#include "win/profile.h"

namespace newsmere {

namespace {

constexpr int kValueBufferSize = 260;

CString ReadValue(LPCSTR localFile, LPCSTR key) {
  char value[kValueBufferSize] = {};
  ::GetPrivateProfileStringA(kCategorySection, key, "", value, sizeof value, localFile);
  return value;
}

CString NumberedKey(const char* prefix, int number) {
  CString key;
  key.Format("%s_%d", prefix, number);
  return key;
}

// Newlines plus one, so a last line without a line end still counts; an unreadable or empty file
// gives 0 and thereby no categories.
int LineCount(LPCSTR localFile) {
  const std::optional<std::string> bytes = win::ReadWholeFile(win::MapPath(localFile));
  if (!bytes || bytes->empty()) return 0;
  return static_cast<int>(std::count(bytes->begin(), bytes->end(), '\n')) + 1;
}

}  // namespace

// "/news/Tyrn_NEWS.ini" has 19 characters, so the first 6, "/news/", remain; an address of 13
// characters or fewer gives an empty base.
CString CategoryBaseAddress(const CString& address) {
  return address.Left(std::max(0, address.GetLength() - kCategoryFileNameLength));
}

std::vector<TyrnCategory> ReadCategoryFile(LPCSTR localFile, const CString& categoryAddress) {
  const int announced = static_cast<int>(::GetPrivateProfileIntA(kCategorySection, "UrlItem", 0, localFile));
  const int count = std::min(announced, LineCount(localFile));
  std::vector<TyrnCategory> categories;
  if (count <= 0) return categories;
  categories.reserve(static_cast<std::size_t>(count));
  const CString base = CategoryBaseAddress(categoryAddress);
  for (int i = 1; i <= count; ++i) {
    categories.push_back({ReadValue(localFile, NumberedKey("NAME", i)), base,
                          ReadValue(localFile, NumberedKey("DIR", i)), ReadValue(localFile, NumberedKey("FILE", i))});
  }
  return categories;
}

bool IsPlainIndexFileName(std::string_view name) {
  // The cast keeps bytes from 0x80 up, as in Chinese names, from turning negative where char is
  // signed and being taken for control characters.
  return win::IsPlainFileName(name) &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace newsmere
