// What the start resource reads from outside files: the download lists and the markets of the user-definition
// settings (UserDef.ini, the host's section), and the analysis-picture styles of "<template folder>\template.ini".
// Missing files, sections and keys give the defaults; values are cut to their buffers on whole characters.
//
// Plain functions; any thread (the profile functions keep their own cache safe).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dawnpad {

// The download lists the market-data module fetches: DownLoadList_HBD and DownLoadList_DAT, 1 when missing.
struct DownloadLists {
  int hbd = 1;
  int dat = 1;
};
DownloadLists ReadDownloadLists();

// The longest Markets text handed out, without its NUL.
constexpr std::size_t kMarketsMaxBytes = 63;
// The key Markets: the market names handed on to the caller of "StartPage" code 0; "" when missing.
std::string ReadMarkets();

// An analysis-picture style: its name and the full path of its file.
struct AnalysisStyle {
  std::string name;
  std::string file;

  bool operator==(const AnalysisStyle&) const = default;
};
constexpr int kMaxAnalysisStyles = 8;
// The longest style name or file value read, without its NUL.
constexpr std::size_t kStyleValueMaxBytes = 126;
// Section "分析画面风格" of "<templateFolder>\template.ini", keys StyleName1..8 and StyleFile1..8: each pair
// with both values non-empty, in key order, the file taken as "<templateFolder>\Files\<value>".  At most
// kMaxAnalysisStyles; a pair with an empty half is skipped without leaving a gap.
std::vector<AnalysisStyle> ReadAnalysisStyles(std::string_view templateFolder);

}  // namespace dawnpad
