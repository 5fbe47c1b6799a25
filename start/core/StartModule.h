// The start module's globals: written by the entry functions (module/DawnpadModule.cpp) while the host binds
// the module, read afterwards by the start resource, the studio view and the dialogs.  Everything here runs on
// the host's user-interface thread.
#pragma once

#include <optional>

#include "win/cstring.h"
#include "win/types.h"

class CWnd;
class CZylQorStudioView;

// The module's own instance: set when the library is attached (core/ModuleAttachment.cpp), before the host
// calls in; every resource scope and modal dialog of the module uses it.
extern HINSTANCE g_hDawnpadInstance;

// The live studio view: set by its constructor and at its creation, cleared by its destructor.
extern CZylQorStudioView* g_pStudioView;

namespace dawnpad {

inline constexpr char kDefaultCommunityName[] = "Zylmar社区";

struct ModuleGlobals {
  // The host's edition number (CZylDataChannelCtrl::GetQorOEM_Information(0)); 0 in the maker's editions.
  int oemEdition = 0;
  // 1 in the vendor-chart editions: their tool bar, menus and title ("StartPage" code 0 answers it).
  int vendorChart = 0;
  // Label of the forum entry of the workbench menus; an edition may replace it (at most 11 bytes).
  CString communityName = kDefaultCommunityName;
  // Alias of the view "十大股东搜索" (UserDef.ini Fun_10SearchName); empty: no alias.
  CString topTenSearchName;
  // UserDef.ini DataLevel: picks the variant of an edition that has two.
  int dataLevel = 0;
  // Icons loaded while binding; they stay loaded for the life of the process.
  HICON logoIcon = nullptr;       // published as information 501, drawn on the start picture
  HICON smallLogoIcon = nullptr;  // an edition's small logo (information 501, 503 or 505)
  HICON studioFileIcon = nullptr; // resource 2025: the messaging file type's sub-type
  HICON studioViewIcon = nullptr; // resource 2035: view 3015
  HICON trayIcon = nullptr;       // resource 24014: the workbench short-cut and tray entry
  // GetTickCount of the last F5 a studio view took in the traditional hot-key mode; one for the module.
  std::optional<DWORD> lastF5Tick;
};

// The one copy for the loaded module.  Tests may reset it with g_module = {}.
extern ModuleGlobals g_module;

// The main window of the workbench (the host's frame); null while the host has none.
CWnd* GetMainWindow();

}  // namespace dawnpad
