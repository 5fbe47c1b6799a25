// Numbers of the module's bitmaps and icons.  The pictures are generated and registered under the module's
// instance when the module is attached (ModuleAttachment.cpp).
#pragma once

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

// The status window's icons, 16 x 16 each; image 0 is its own.
constexpr UINT kBitmapStatusIcon = 3101;
constexpr int kStatusIconSize = 16;

// Default face bitmaps, one per state (online, offline, away).
constexpr UINT kBitmapLargeDefaultFace[3] = {3120, 3121, 3122};
constexpr UINT kBitmapSmallDefaultFace[3] = {3125, 3128, 3129};

}  // namespace murmelo
