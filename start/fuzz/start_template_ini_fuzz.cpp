// The start resource's readers of installation files: the input is a sequence of arrivals (FuzzSupport), the
// first written as "template.ini" of the template folder, the second as "UserDef.ini" of the client home.
// Whatever they hold, the styles are at most eight pairs of non-empty texts with their files inside the
// template folder's "Files", and the markets text fits code 0's 64-byte buffer.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "resource/StartResourceSettings.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kTemplateFolder[] = "C:\\ZylQor\\Template";
constexpr char kTemplateFile[] = "C:\\ZylQor\\Template\\template.ini";
constexpr char kUserDefFile[] = "C:\\ZylQor\\zylconfig\\UserDef.ini";

void SetUpFolders() {
  const std::filesystem::path& root = zyltest::FuzzRoot();
  std::filesystem::create_directories(root / "c/zylqor/zylconfig");
  std::filesystem::create_directories(root / "c/zylqor/template");
  zylfc::SetClientHome("C:\\ZylQor");
}

void CheckStyles() {
  const std::string filesFolder = std::string(kTemplateFolder) + "\\Files\\";
  const std::vector<dawnpad::AnalysisStyle> styles = dawnpad::ReadAnalysisStyles(kTemplateFolder);
  zyltest::FuzzRequire(styles.size() <= dawnpad::kMaxAnalysisStyles, "at most eight styles");
  for (const dawnpad::AnalysisStyle& style : styles) {
    zyltest::FuzzRequire(!style.name.empty() && style.name.size() <= dawnpad::kStyleValueMaxBytes,
                         "a style name is a non-empty text of at most 126 bytes");
    zyltest::FuzzRequire(style.file.size() > filesFolder.size() && style.file.starts_with(filesFolder),
                         "a style file is named in the template folder's Files");
  }
}

}  // namespace

ZYL_FUZZ_TARGET(start_template_ini)(const std::uint8_t* data, std::size_t size) {
  [[maybe_unused]] static const bool ready = (SetUpFolders(), true);
  const char* files[] = {kTemplateFile, kUserDefFile};
  std::size_t next = 0;
  zyltest::ForEachFuzzArrival({data, size}, [&](zyltest::FuzzBytes bytes) {
    if (next < std::size(files)) zyltest::WriteFuzzFile(files[next++], zyltest::FuzzText(bytes));
  });
  for (; next < std::size(files); ++next) zyltest::WriteFuzzFile(files[next], "");

  CheckStyles();
  zyltest::FuzzRequire(dawnpad::ReadMarkets().size() <= dawnpad::kMarketsMaxBytes, "Markets fits 63 bytes");
  dawnpad::ReadDownloadLists();
  return 0;
}
