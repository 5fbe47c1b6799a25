// Numbers of the module's registrations, dialog templates, menus, tool bars and pictures.  Templates, menus
// and pictures are registered under the module's instance (g_hAtelionInstance) when the module is attached
// (core/ModuleAttachment.cpp).
#pragma once

#include "win/dialog.h"
#include "win/gdi_picture.h"
#include "win/types.h"

namespace atelion {

// Registrations with the host.
constexpr int kModuleResourceId = 2402;  // the resource class "ZylQorWM" and its dock view (frame/QorWMFrame.h)

// Dialog templates, all of them centred modal frames with a system menu.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
constexpr int kLabelId = -1;  // the id of their labels and frames, which nothing addresses
constexpr UINT kDialogGroup = 143;        // groups/GroupDlg.h
constexpr UINT kDialogUser = 145;         // users/UserDlg.h
constexpr UINT kDialogGroupMember = 4010; // users/ModGroupUserDlg.h
constexpr UINT kDialogFindUser = 11023;   // users/FindUserDlg.h
constexpr UINT kDialogInfoSort = 155;     // info/InfoSortDlg.h
constexpr UINT kDialogInfoRight = 10028;  // info/InfoRightDlg.h
constexpr UINT kDialogOpRight = 10027;    // rights/OpRightDlg.h
constexpr UINT kDialogAutoNotify = 4005;  // info/AutoNotifySettingsDlg.h

// Menus and tool bars.
constexpr UINT kMenuGroup = 136;          // the group tree's context menu (sub-menu 0)
constexpr UINT kMenuInfoSort = 10010;     // the category tree's context menu (sub-menu 0)
constexpr UINT kToolBarGroup = 136;       // the group tree's bar "组"
constexpr UINT kToolBarUserList = 11021;  // the user list's bar

// Pictures.
constexpr UINT kBitmapGroupTree = 134;    // three 16-pixel images: group, root group, sort group
constexpr UINT kBitmapUserList = 135;     // one 16-pixel image: a user
constexpr UINT kBitmapSeveralUsers = 11005;  // the drag image of several users
constexpr UINT kBitmapInfoSort = 1007;    // six 16-pixel images; 3 a category, 4 a selected one, 5 a hidden one
constexpr UINT kBitmapHolders = 10029;    // two 16-pixel images: a group, a user
constexpr UINT kBitmapOpRights = 11006;   // three 16-pixel images: a group, a user, an operation object
// Images of bitmaps 10029 and 11006.
constexpr int kImageGroup = 0;
constexpr int kImageUser = 1;
constexpr int kImageSize = 16;
constexpr COLORREF kTransparentColour = 0xFF00FF;

}  // namespace atelion
