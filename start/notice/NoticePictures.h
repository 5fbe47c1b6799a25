// The notice frame's close button picture, registered under the module's instance when the module is attached.
#pragma once

#include "win/bitmap.h"

namespace dawnpad {

// The close button (kBitmapNoticeClose, 42 x 14): three 14 x 14 faces side by side, hover at x 0, normal at
// x 14, pressed at x 28.
constexpr UINT kBitmapNoticeClose = 7567;
constexpr int kNoticeCloseSide = 14;
constexpr int kNoticeCloseHoverX = 0;
constexpr int kNoticeCloseNormalX = 14;
constexpr int kNoticeClosePressedX = 28;

win::Picture NoticeCloseButtonPicture();
void RegisterNoticePictures(HINSTANCE module);

}  // namespace dawnpad
