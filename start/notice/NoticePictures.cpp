/*
 * Draws the notice frame's close button pixel by pixel, three faces side by side in one picture,
 * and registers it under its bitmap id, so that the frame can load it by that id like any bitmap.
 */
#include "notice/NoticePictures.h"

#include <array>

namespace dawnpad {
namespace {

struct CloseFace {
  int left;
  COLORREF face;
  COLORREF cross;
};

constexpr std::array<CloseFace, 3> kCloseFaces = {{
    {kNoticeCloseHoverX, RGB(232, 96, 80), RGB(255, 255, 255)},
    {kNoticeCloseNormalX, RGB(214, 222, 236), RGB(64, 64, 64)},
    {kNoticeClosePressedX, RGB(176, 56, 44), RGB(255, 255, 255)},
}};

// A face with a frame and a cross from corner to corner, three pixels in.
void DrawCloseFace(win::Picture& picture, const CloseFace& face) {
  constexpr int kInset = 3;
  constexpr COLORREF kFrame = RGB(128, 128, 128);
  for (int y = 0; y < kNoticeCloseSide; ++y) {
    for (int x = 0; x < kNoticeCloseSide; ++x) {
      const bool edge = x == 0 || y == 0 || x == kNoticeCloseSide - 1 || y == kNoticeCloseSide - 1;
      const bool inside = x >= kInset && x < kNoticeCloseSide - kInset && y >= kInset && y < kNoticeCloseSide - kInset;
      // With side 14 and inset 3 the cross covers 3 to 10 on both axes: row 3 gets its pixels at x
      // 3 and x 10, one for each diagonal.
      const bool cross = inside && (x == y || x == kNoticeCloseSide - 1 - y);
      picture.SetPixel(face.left + x, y, edge ? kFrame : cross ? face.cross : face.face);
    }
  }
}

}  // namespace

win::Picture NoticeCloseButtonPicture() {
  win::Picture picture(kNoticeCloseSide * static_cast<int>(kCloseFaces.size()), kNoticeCloseSide);
  for (const CloseFace& face : kCloseFaces) DrawCloseFace(picture, face);
  return picture;
}

void RegisterNoticePictures(HINSTANCE module) {
  win::RegisterBitmapResource(module, kBitmapNoticeClose, NoticeCloseButtonPicture());
}

}  // namespace dawnpad
