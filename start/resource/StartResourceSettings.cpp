/*
 * Reads the start resource's settings through the profile functions, which hand back a given
 * default for a missing key: a list number then keeps its member's initial value, a text comes out
 * empty, and a style with an empty half is dropped.
 */
#include "resource/StartResourceSettings.h"

#include <array>
#include <string>

#include "core/UserDefSettings.h"
#include "win/profile.h"

namespace dawnpad {
namespace {

constexpr char kTemplateFile[] = "\\template.ini";
constexpr char kStyleFilesFolder[] = "\\Files\\";
constexpr char kStyleSection[] = "分析画面风格";

std::string ReadTemplateValue(const std::string& path, const std::string& key) {
  // One byte more than the longest value, for the NUL.
  std::array<char, kStyleValueMaxBytes + 1> value{};
  GetPrivateProfileStringA(kStyleSection, key.c_str(), "", value.data(), static_cast<DWORD>(value.size()),
                           path.c_str());
  return value.data();
}

}  // namespace

DownloadLists ReadDownloadLists() {
  DownloadLists lists;
  lists.hbd = userdef::ReadInt(userdef::kDownloadListHbd, lists.hbd);
  lists.dat = userdef::ReadInt(userdef::kDownloadListDat, lists.dat);
  return lists;
}

std::string ReadMarkets() { return userdef::ReadText(userdef::kMarkets, kMarketsMaxBytes + 1).GetString(); }

std::vector<AnalysisStyle> ReadAnalysisStyles(std::string_view templateFolder) {
  const std::string folder(templateFolder);
  const std::string path = folder + kTemplateFile;
  std::vector<AnalysisStyle> styles;
  for (int key = 1; key <= kMaxAnalysisStyles; ++key) {
    std::string name = ReadTemplateValue(path, "StyleName" + std::to_string(key));
    const std::string file = ReadTemplateValue(path, "StyleFile" + std::to_string(key));
    // The numbers may have holes: with only pairs 1 and 3 complete, the result holds two styles,
    // at indexes 0 and 1.
    if (name.empty() || file.empty()) continue;
    styles.push_back({std::move(name), folder + kStyleFilesFolder + file});
  }
  return styles;
}

}  // namespace dawnpad
