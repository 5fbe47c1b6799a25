// The menu bar of the host's main frame (CZylDataChannelCtrl::GetZylMainWnd) and how its menus, commands and
// keys reach the studio view (zylfc::kStudioViewId, a CZylAppStudioView).
//
// Layout.  The host's own top-level menus are "系统", the view menu "视图" and "帮助".  The workbench's
// application menus (CZylAppStudioView::RegistAppMenu) go between them: a position n >= 1 puts a menu n-th
// after "系统" (in the order of the positions), a negative position counts from the end of the bar, -1 the
// last, -2 before the last one.  Every top-level menu but the view menu is then filled by the studio view's
// BuildMainMenu(menu, caption) (BuildMainMenuEx when BuildMainMenu answers 0); the view menu by
// BuildViewMenu(viewMenu, frameColourMenu, frameDisplayMenu, toolBarMenu, 0) with the host's three frame
// menus; last, OnModifyFrameMenu(bar, 0, 0, 0, 0, 0).  Showing a menu (ShowMainMenu) asks its builder again
// and OnModifyFrameMenu once more, as the workbench's menus depend on what is registered when they show.
//
// Commands.  A chosen command of the hot-key mode menu (kHotKeyModeCommandFirst..Last) goes to the studio
// view's OnHotKeyModeCommand; the host's exit and about commands go to the main frame as a WM_COMMAND (as
// the workbench's Alt+Q posts exit there); the host's frame colours, frame display, tool bars and languages
// change the host's state and the marks of its menus; every other command goes to the studio view as a
// WM_COMMAND (and so to its message map, else its OnZylProcessor), or, above 0xFFFF (the modules' items,
// which a WM_COMMAND cannot carry), to its OnZylProcessor(command, 0) directly.
//
// Keys.  A key pressed in the main frame goes first to the studio view's OnTraditionalHotKey(key,
// isCharacter, modifiers): WM_KEYDOWN and WM_SYSKEYDOWN with the virtual-key code, WM_CHAR and WM_SYSCHAR with
// the character, modifiers the held keys as the accelerators' bits (1 Shift, 2 Ctrl, 4 Alt).  A non-zero
// answer takes the key: the main frame must then neither translate it as an accelerator nor dispatch it.
//
// Owner thread only (the host's user-interface thread).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/menu.h"
#include "win/types.h"

namespace zylfc {

inline constexpr char kSystemMenuCaption[] = "系统";
inline constexpr char kViewMenuCaption[] = "视图";
inline constexpr char kHelpMenuCaption[] = "帮助";

// The commands of the workbench's hot-key mode menu (enhanced, traditional).
constexpr UINT kHotKeyModeCommandFirst = 9660;
constexpr UINT kHotKeyModeCommandLast = 9661;

// The host's own commands.
constexpr UINT kHostExitCommand = 9134;    // "退出" of "系统" (the workbench may replace the menu's items)
constexpr UINT kHostAboutCommand = 57664;  // "关于" of "帮助"
constexpr UINT kFrameColourCommandFirst = 0xE840;  // one a colour scheme, radio-marked
constexpr UINT kFrameDisplayCommandFirst = 0xE850; // each a check item
constexpr UINT kToolBarCommandFirst = 0xE860;      // each a check item

// (Re)makes the menu bar from the layout and has every menu filled.  False, with no bar, when there is no
// main frame; the menus stay empty of the workbench's items while there is no studio view.
bool BuildMainMenuBar();
// The bar; null before BuildMainMenuBar.
HMENU MainMenuBar();
// The captions of the bar's top-level menus, left to right (GBK).
std::vector<std::string> MainMenuCaptions();
// The top-level menu of a caption; null when the bar has none.
HMENU MainMenu(std::string_view caption);

// Fills the menu of caption again, lets OnModifyFrameMenu see the bar, and shows the menu under its caption,
// owned by the main frame (the UI driver chooses, win/uidriver.h); the chosen command is carried out as
// RouteMainMenuCommand does.  The command chosen, 0 for none or a caption the bar lacks.
UINT ShowMainMenu(std::string_view caption);
// Carries out a menu command (see the top).  False when nobody took it (no studio view for a workbench
// command, or a host command it doesn't know).
bool RouteMainMenuCommand(UINT command);

// Offers a key message of a window of the main frame to the studio view's OnTraditionalHotKey; true when it
// took the key.  Other messages, and every message while there is no studio view, are not taken.
bool OfferKeyToStudioView(const MSG& message);

// A menu as text, one line an item, sub-menus indented by two spaces under their item:
//   "<text>" <id>[ checked][ radio][ grayed][ <picture>]   (a tab in the text shows as \t)
//   "<text>" popup                                          then the sub-menu's items
//   ----                                                     a separator
// <picture> as zylfc::DescribeMenuItemImage.  Texts GBK.  "" for a menu that is not one.
std::string DescribeMenu(HMENU menu);

// Destroys the bar and frees the menus' pictures (the host's shutdown, before the views go).
void ReleaseMainMenuBar();

}  // namespace zylfc
