// The category file: an INI file the partner publishes, downloaded as "Tyrn_NEWS.ini" into the user's
// "ChatSet" folder.  Section "NewsConfigInfo": UrlItem, the number of categories n, and for i = 1..n NAME_i
// (shown in the tree), DIR_i (the folder of the category's index below the base address) and FILE_i (the
// index file's name, also its local name).  Missing keys read empty, a missing UrlItem as 0; values are read
// into 260 bytes (259 characters at most).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "win/cstring.h"

namespace newsmere {

inline constexpr char kCategorySection[] = "NewsConfigInfo";
inline constexpr char kCategoryFileName[] = "Tyrn_NEWS.ini";
// What the base address of the categories leaves off the category file's address: the length of
// kCategoryFileName, counted whatever name the address ends in.
inline constexpr int kCategoryFileNameLength = 13;
static_assert(sizeof kCategoryFileName - 1 == kCategoryFileNameLength);
// The largest category file taken: far more categories than a tree shows.
inline constexpr std::int64_t kMaxCategoryFileBytes = 1 << 20;

struct TyrnCategory {
  CString name;
  CString baseAddress;  // the category file's address less its last 13 characters
  CString directory;
  CString fileName;
};

// The base address of the categories of the category file at address.
CString CategoryBaseAddress(const CString& address);

// The categories of the local category file (a Windows path), in file order.  UrlItem is bounded by the
// file's lines, so a hostile count can't make more categories than the file could describe; a negative or
// missing count gives none.
std::vector<TyrnCategory> ReadCategoryFile(LPCSTR localFile, const CString& categoryAddress);

// Whether a FILE_i value may become a local file name: a plain name (no separator, "." or "..", drive or
// colon) without control characters.
bool IsPlainIndexFileName(std::string_view name);

}  // namespace newsmere
