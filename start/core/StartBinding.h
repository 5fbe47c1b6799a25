// The work of the module's entry functions (module/DawnpadModule.cpp): binding the workbench to the start
// module and to the installed edition, and registering the analysis modules.
//
// BindStartPage brands the workbench from UserDef.ini and the edition table (core/Editions.h): it publishes
// the product texts, icons and host flags through the host's application slots, asks the host for the start,
// login and message pictures, keeps the module globals (core/StartModule.h), registers "StartPage" and hands
// back the two view classes.  Picture names from UserDef.ini are taken only as plain file names inside the
// picture folder; any other name counts as not set, and the built-in picture is used.
//
// Host's user-interface thread, once per process, in the order the host calls the entry functions.
#pragma once

#include "win/gdi.h"
#include "win/runtime_class.h"
#include "win/types.h"

namespace dawnpad {

// Text colours of the start picture are six hexadecimal digits ("ff8000"); a pair's value, 0 to 255.  Only
// '0'-'9' and 'a'-'f' count: any other character, upper-case digits included, counts as 0.
int HexPairValue(char high, char low);
// The colour (0xRRGGBB as the setting writes it) of a setting's first six characters; missing ones count 0.
COLORREF StartTextColour(LPCSTR setting);

// InitilizeStartPage_DLL.  The module's resources are those registered under its instance when it was
// attached (g_hDawnpadInstance), whatever handle the host holds the library by.  Each out pointer may be null;
// productText holds ZYL_PRODUCT_TEXT_BUFFER_SIZE bytes.  Returns the module check value.
int BindStartPage(HICON* icon, char* productText, CRuntimeClass** startView, CRuntimeClass** studioView);

// StartPageLoadResource_DLL: "ZylVandData" 100, "ZylVandIndex" 1002, "ZylVandChart" 101, then the vendor
// chart "ZylPlotwick" 103 in the editions that have it.
void RegisterAnalysisModules();

}  // namespace dawnpad
