// What the studio view reads from its settings and edition data (core/EditionSettings.h), and the paths it
// builds.
#pragma once

#include <optional>
#include <string_view>

#include "win/cstring.h"

namespace dawnpad::studio {

// Code pages of the language library's languages.
constexpr int kCodePageSimplified = 936;
constexpr int kCodePageTraditional = 950;

// The vendor-chart edition's market-data disclaimer in the language of codePage (0 and 936 as stored, 950 in
// traditional characters, anything else in English).
CString VendorChartDisclaimer(int codePage);
// The host's current language, as a code page.
int LanguageCodePage();

// "<client home>\zylconfig\zylqorico\<name>": a picture of the studio's icon folder named in UserDef.ini.
// Empty for an empty name or one that is not a plain file name (a separator, "..", a drive).
CString StudioIconPath(const CString& name);

// The help file next to the host program: the program's folder, a backslash (unless the folder ends with
// one), the file ("zylqor.chm" when empty), and "::\" with the topic when there is one.
CString HelpPath(std::string_view programPath, std::string_view file, std::optional<std::string_view> topic);

}  // namespace dawnpad::studio
