// Numbers of the module's bitmaps, icons and menus.  The pictures are generated and registered under the
// module's instance when the module is attached (ModuleAttachment.cpp), the main panel's own pictures and
// menus by panel/PanelResources.cpp.
#pragma once

#include <array>

#include "win/types.h"

namespace murmelo {

// Icons loaded when the module is attached, each in its own size.
constexpr UINT kIconChatHistoryView = 3415;
constexpr UINT kIconMainPanelView = 3410;  // also the default icon of every face look-up
constexpr UINT kIconPanel3157 = 3157;
constexpr UINT kIconPanel3080 = 3080;
constexpr UINT kIconFriendRequest = 3086;
constexpr UINT kIconForumView = 3214;
constexpr UINT kIconPanel3257 = 3257;

// Icons of the resource object.
constexpr UINT kIconLargeModule = 3038;
constexpr UINT kIconFaceListFirst = 3416;   // face list index 0
constexpr UINT kIconFaceListSecond = 3417;  // face list index 1

// Icons of the main panel's tabs and labels.
constexpr UINT kIconPanel3148 = 3148;
constexpr UINT kIconFileTransfer = 3414;  // the file-transfer tabs and their label
constexpr UINT kIconPanel3413 = 3413;
constexpr UINT kIconBranchList = 3215;    // the branch label
constexpr UINT kIconUserList = 3412;      // the user-list tab and its label
inline constexpr std::array kPanelIcons = {kIconPanel3148, kIconFileTransfer, kIconChatHistoryView,
                                    kIconPanel3413, kIconBranchList,   kIconUserList};

// The status window's icons, 16 x 16 each; image 0 is its own.
constexpr UINT kBitmapStatusIcon = 3101;
constexpr int kStatusIconSize = 16;
// One 16 x 16 picture per own status (online, offline, away, hidden), grey 0xC0C0C0 transparent.
inline constexpr std::array<UINT, 4> kBitmapStatusIcons = {3099, kBitmapStatusIcon, 3103, 3096};

// Default face bitmaps, one per state (online, offline, away).
constexpr UINT kBitmapLargeDefaultFace[3] = {3120, 3121, 3122};
constexpr UINT kBitmapSmallDefaultFace[3] = {3125, 3128, 3129};

// The main panel's header strip: bands kHeaderBandHeight high one below the other, one per colour scheme.
// Columns: the left end, the strip repeated across the middle, the status button (plain and hot), the right
// end.
constexpr UINT kBitmapHeaderBands = 3171;
constexpr int kHeaderBandHeight = 45;
constexpr int kHeaderBandCount = 4;
struct BitmapColumns {
  int left;
  int width;
};
constexpr BitmapColumns kHeaderLeftEnd = {0, 16};
constexpr BitmapColumns kHeaderMiddle = {16, 8};
constexpr BitmapColumns kHeaderStatusButton = {25, 17};
constexpr BitmapColumns kHeaderStatusButtonHot = {44, 17};
constexpr BitmapColumns kHeaderRightEnd = {62, 16};
constexpr int kHeaderBitmapWidth = kHeaderRightEnd.left + kHeaderRightEnd.width;
constexpr int kHeaderStatusButtonHeight = kHeaderBandHeight - 20;

// The main panel's tool bar: one kToolBarImageSize square image per button, in this order, magenta
// transparent.
constexpr UINT kBitmapToolBar = 3161;
constexpr int kToolBarImageSize = 24;
constexpr DWORD kToolBarTransparent = 0xFF00FF;  // a COLORREF
inline constexpr std::array<UINT, 6> kToolBarButtons = {42795, 3538, 42917, 42916, 3539, 3537};

// Menus: the user list's pop-up "ChatUsers", the status menu, and "添加组".
constexpr UINT kMenuChatUsers = 3242;
constexpr UINT kMenuStatus = 3065;
constexpr UINT kMenuAddGroup = 3057;

}  // namespace murmelo
