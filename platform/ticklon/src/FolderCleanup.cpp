// CZylQorQQBaseFunction::DelFileInDir: the clean-up of one folder's files by name pattern and date.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "win/path.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailed = -1;

// Names and patterns are compared in UTF-8, the form names have on disk: there every byte below 0x80 is a
// character of its own, so ASCII letters can be folded byte by byte.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - pos);
}

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" any run of characters, "?" one character, anything else itself (ASCII letters in any case).  The
// usual greedy walk: on a mismatch the last "*" takes one more character of the name.
bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::optional<std::size_t> afterStar;
  std::size_t starTook = 0;  // where in the name the last "*" stops for now
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      starTook = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      n += Utf8CharLength(name, n);
      ++p;
    } else if (p < pattern.size() && FoldCase(pattern[p]) == FoldCase(name[n])) {
      ++n;
      ++p;
    } else if (afterStar) {
      starTook += Utf8CharLength(name, starTook);
      n = starTook;
      p = *afterStar;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of('*', p) == std::string_view::npos;
}

// A wildcard ending in ".*" also takes a name without an extension ("*.*" takes every name).
bool MatchesPiece(std::string_view name, std::string_view piece) {
  if (MatchesWildcard(name, piece)) return true;
  return piece.ends_with(".*") && MatchesWildcard(name, piece.substr(0, piece.size() - 2));
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The wildcards of a ";"-separated pattern (UTF-8); nothing when there is none or one names more than a
// file name.
std::optional<std::vector<std::string>> SplitPattern(const std::string& pattern) {
  std::vector<std::string> pieces;
  std::string_view rest = pattern;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view piece = Trimmed(rest.substr(0, semicolon));
    if (piece.find_first_of("\\/:") != std::string_view::npos) return std::nullopt;
    if (!piece.empty()) pieces.emplace_back(piece);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  }
  if (pieces.empty()) return std::nullopt;
  return pieces;
}

// A date as one comparable number, yyyymmdd; nothing for a date with year 0 (no date: that side is open).
std::optional<int> DayNumber(const SYSTEMTIME& date) {
  if (date.wYear == 0) return std::nullopt;
  return date.wYear * 10000 + date.wMonth * 100 + date.wDay;
}

int LocalDayNumber(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

struct DayRange {
  std::optional<int> first;
  std::optional<int> last;

  bool Holds(int day) const { return (!first || day >= *first) && (!last || day <= *last); }
};

// The plain files directly in the folder that match a piece and whose modification day is in the range.
// Links are no plain files: lstat sees the link, never what it points to.
std::optional<std::vector<fs::path>> FindFilesToDelete(const std::string& folder,
                                                       const std::vector<std::string>& pieces,
                                                       const DayRange& days) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : entries) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    const std::string name = entry.path().filename().string();
    const bool nameMatches =
        std::ranges::any_of(pieces, [&name](const std::string& piece) { return MatchesPiece(name, piece); });
    if (nameMatches && days.Holds(LocalDayNumber(status.st_mtime))) found.push_back(entry.path());
  }
  return found;
}

}  // namespace

int CZylQorQQBaseFunction::DelFileInDir(LPCSTR folder, LPCSTR pattern, const SYSTEMTIME& from,
                                        const SYSTEMTIME& to) {
  const std::optional<std::vector<std::string>> pieces = SplitPattern(win::GbkToUtf8(pattern ? pattern : ""));
  if (!pieces) return kFailed;
  const std::string linuxFolder = win::MapPath(folder ? folder : "");
  std::error_code error;
  if (linuxFolder.empty() || fs::status(linuxFolder, error).type() == fs::file_type::not_found) return 0;

  const std::optional<std::vector<fs::path>> files =
      FindFilesToDelete(linuxFolder, *pieces, {DayNumber(from), DayNumber(to)});
  if (!files) return kFailed;
  int deleted = 0;
  bool failed = false;
  for (const fs::path& file : *files) {
    if (fs::remove(file, error)) {
      ++deleted;
    } else if (error) {
      failed = true;  // a file that went meanwhile is no failure
    }
  }
  return failed ? kFailed : deleted;
}
