/*
 * Chooses the disclaimer text by code page and builds the icon and help paths as plain strings,
 * keeping no state of its own.
 */
#include "studio/StudioSettings.h"

#include <string>

#include "core/EditionSettings.h"
#include "core/UserDefSettings.h"
#include "win/path.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace dawnpad::studio {

CString VendorChartDisclaimer(int codePage) {
  if (codePage == 0 || codePage == kCodePageSimplified) return settings::kVendorChartDisclaimer;
  if (codePage == kCodePageTraditional) return CZylDataChannelCtrl::ChnCode_GBKtoBIG5(settings::kVendorChartDisclaimer);
  return settings::kVendorChartDisclaimerEnglish;
}

int LanguageCodePage() { return zylfc::HostLanguage(); }

CString StudioIconPath(const CString& name) {
  // A refused name gives an empty path, which LoadBitmaps takes as no picture to load.
  if (!win::IsPlainFileName(name.GetString())) return CString();
  return userdef::ConfigFile("zylqorico\\") + name;
}

CString HelpPath(std::string_view programPath, std::string_view file, std::optional<std::string_view> topic) {
  constexpr std::string_view kDefaultHelpFile = "zylqor.chm";
  // "C:\Zylqor\host.exe" with no file and the topic "a.htm" gives "C:\Zylqor\zylqor.chm::\a.htm";
  // a program path without a backslash gives a path that starts with one.
  const std::size_t lastSeparator = programPath.rfind('\\');
  std::string path(lastSeparator == std::string_view::npos ? std::string_view() : programPath.substr(0, lastSeparator));
  if (path.empty() || path.back() != '\\') path += '\\';
  path += file.empty() ? kDefaultHelpFile : file;
  if (topic) path.append("::\\").append(*topic);
  return CString(path);
}

}  // namespace dawnpad::studio
