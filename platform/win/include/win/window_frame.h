// Pictures of windows as a screen shows them: the client area inside the window's frame and caption bar.
//
// A headless window has no frame: its window rectangle is its client area (win/window.h), and RenderWindow
// (win/gdi.h) paints just that.  The frame and caption bar are drawn around that picture here, so the picture
// is larger than the window by the frame on every side and the caption bar at the top.  The UI driver hands its
// observer such pictures of dialogs and message boxes.
#pragma once

#include <optional>

#include "win/gdi.h"

namespace win {

// A window with WS_BORDER, WS_DLGFRAME or WS_THICKFRAME gets a frame line of COLOR_WINDOWFRAME.
constexpr int kFrameWidth = 1;
// A window with WS_CAPTION gets a caption bar: COLOR_ACTIVECAPTION while it is its thread's active window,
// COLOR_INACTIVECAPTION otherwise, its caption at the left in the caption text colour, and a close box at the
// right when it has WS_SYSMENU.
constexpr int kCaptionHeight = 20;

// nullopt when hwnd is not a window of this process.
std::optional<Picture> RenderWindowWithFrame(HWND hwnd);

}  // namespace win
