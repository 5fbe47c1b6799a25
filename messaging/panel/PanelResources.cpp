/*
 * Paints the header bands and the tool bar strip pixel by pixel and registers them, together with
 * three pop-up menus, as resources of a module. RegisterPanelResources is the entry point: it has
 * each picture built in memory and passes it on under its resource id. The header bitmap holds one
 * band per colour scheme, stacked downwards, with the hot status button in columns of its own. Its
 * measures are the shared constants that the header's drawing code also copies by, so a change to
 * them moves both sides together.
 */
#include "panel/PanelResources.h"

#include <algorithm>

#include "core/ResourceIds.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/menu.h"

namespace murmelo {
namespace {

// The colour scheme of each band: the top and bottom of its gradient.
struct BandColours {
  COLORREF top;
  COLORREF bottom;
};
// The position in this table is the band number that HeaderBand returns. A higher band count
// without a new entry would give a black band, since missing entries are zero.
constexpr BandColours kBandColours[kHeaderBandCount] = {{RGB(222, 234, 252), RGB(150, 182, 232)},
                                                        {RGB(226, 244, 226), RGB(140, 198, 140)},
                                                        {RGB(240, 240, 240), RGB(170, 170, 170)},
                                                        {RGB(252, 236, 214), RGB(226, 168, 104)}};
constexpr COLORREF kArrowColour = RGB(40, 40, 40);
constexpr COLORREF kHotFrame = RGB(90, 90, 90);
constexpr COLORREF kHotFill = RGB(255, 244, 200);
constexpr COLORREF kEndBorder = RGB(110, 110, 110);

// Step 0 gives from and step steps gives to. Multiplying before dividing keeps the small steps:
// from 222 to 150, step 1 of 10 is 222 - 72 / 10 = 215. steps must not be 0.
int Mix(int from, int to, int step, int steps) { return from + (to - from) * step / steps; }

// Each channel is mixed by itself, as mixing the packed value would let one colour run into the
// next.
COLORREF Blend(COLORREF from, COLORREF to, int step, int steps) {
  return RGB(Mix(GetRValue(from), GetRValue(to), step, steps), Mix(GetGValue(from), GetGValue(to), step, steps),
             Mix(GetBValue(from), GetBValue(to), step, steps));
}

void Fill(win::Picture& picture, int left, int top, int width, int height, COLORREF colour) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) picture.SetPixel(x, y, colour);
}

// A small downward triangle centred in the button's columns.
void DrawArrow(win::Picture& picture, BitmapColumns button, int top) {
  // The four rows are 7, 5, 3 and 1 pixels wide, and the last one lies on tip.
  const int centre = button.left + button.width / 2;
  const int tip = top + kHeaderStatusButtonHeight / 2 + 2;
  for (int row = 0; row < 4; ++row)
    for (int x = centre - (3 - row); x <= centre + (3 - row); ++x) picture.SetPixel(x, tip - 3 + row, kArrowColour);
}

// The gradient is divided by the height less one so that the last row gets the exact bottom
// colour. It covers the whole width first, and the borders and buttons are painted over it.
void DrawBand(win::Picture& picture, int band) {
  const int top = band * kHeaderBandHeight;
  for (int y = 0; y < kHeaderBandHeight; ++y)
    Fill(picture, 0, top + y, kHeaderBitmapWidth, 1,
         Blend(kBandColours[band].top, kBandColours[band].bottom, y, kHeaderBandHeight - 1));
  Fill(picture, kHeaderLeftEnd.left, top, 1, kHeaderBandHeight, kEndBorder);
  Fill(picture, kHeaderRightEnd.left + kHeaderRightEnd.width - 1, top, 1, kHeaderBandHeight, kEndBorder);
  const BitmapColumns hot = kHeaderStatusButtonHot;
  // The full box in the frame colour, then a fill one pixel smaller on each side, leaves a
  // one-pixel frame. The normal button has no box, just its arrow on the gradient.
  Fill(picture, hot.left, top, hot.width, kHeaderStatusButtonHeight, kHotFrame);
  Fill(picture, hot.left + 1, top + 1, hot.width - 2, kHeaderStatusButtonHeight - 2, kHotFill);
  DrawArrow(picture, kHeaderStatusButton, top);
  DrawArrow(picture, hot, top);
}

// The mail button's image: a closed envelope.
win::Picture EnvelopePicture() {
  constexpr int kSize = kToolBarImageSize;
  win::Picture picture(kSize, kSize, kToolBarTransparent);
  constexpr int kLeft = 3, kTop = 6, kRight = kSize - 4, kBottom = kSize - 6;
  Fill(picture, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1, RGB(60, 60, 60));
  Fill(picture, kLeft + 1, kTop + 1, kRight - kLeft - 1, kBottom - kTop - 1, RGB(255, 255, 240));
  const int middle = (kLeft + kRight) / 2;
  // The flap's fold drops one pixel for every two columns towards the middle and rises again. With
  // a size of 16, middle is 7, and the line lies 1 below kTop at x = 3, 3 below at x = 7 and 1
  // below at x = 12.
  for (int x = kLeft; x <= kRight; ++x) picture.SetPixel(x, kTop + (middle - std::abs(x - middle)) / 2, RGB(60, 60, 60));
  return picture;
}

// Copies every pixel, the transparent colour included. The strip must have room for the whole
// image from left on.
void Paste(win::Picture& strip, const win::Picture& image, int left) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) strip.SetPixel(left + x, y, image.Pixel(x, y));
}

win::MenuResourceItem Item(UINT id, const char* text) { return {text, id}; }
// The id 0 is also what PopupChatUsersMenu skips when it replaces the texts.
win::MenuResourceItem Separator() { return {"", 0, MF_SEPARATOR}; }
win::MenuResourceItem Popup(const char* text, std::vector<win::MenuResourceItem> items) {
  return {text, 0, MF_POPUP, std::move(items)};
}

}  // namespace

win::Picture HeaderBandsPicture() {
  win::Picture picture(kHeaderBitmapWidth, kHeaderBandHeight * kHeaderBandCount);
  for (int band = 0; band < kHeaderBandCount; ++band) DrawBand(picture, band);
  return picture;
}

win::Picture ToolBarPicture() {
  // An index into kToolBarButtons, so reordering that list means changing this number too. The
  // other buttons get a placeholder picture made from their list entry.
  constexpr int kMailButton = 3;
  win::Picture strip(kToolBarImageSize * static_cast<int>(kToolBarButtons.size()), kToolBarImageSize);
  for (std::size_t i = 0; i < kToolBarButtons.size(); ++i) {
    const win::Picture image = i == kMailButton ? EnvelopePicture()
                                                : win::PlaceholderPicture(kToolBarButtons[i], kToolBarImageSize,
                                                                          kToolBarImageSize);
    // Button i starts at i times the image size, so the images follow the order of the list
    // without gaps.
    Paste(strip, image, static_cast<int>(i) * kToolBarImageSize);
  }
  return strip;
}

void RegisterPanelResources(HINSTANCE module) {
  win::RegisterBitmapResource(module, kBitmapHeaderBands, HeaderBandsPicture());
  win::RegisterBitmapResource(module, kBitmapToolBar, ToolBarPicture());
  // The entries sit inside one outer pop-up because PopupChatUsersMenu takes sub-menu 0. The texts
  // are also what it passes to GetLngText, so rewording one changes that lookup.
  win::RegisterMenuResource(module, kMenuChatUsers,
                            {Popup("ChatUsers", {Item(42908, "召开会议"), Separator(), Item(3061, "大图标"),
                                                 Item(3059, "小图标"), Item(3538, "添加"), Item(42894, "修改"),
                                                 Item(42893, "删除")})});
  win::RegisterMenuResource(
      module, kMenuStatus,
      {Popup("Status", {Item(3471, "上线"),
                        Popup("离开", {Item(3485, "无回复消息"), Separator(), Item(3487, "自定义...")}),
                        Item(3480, "隐身"), Item(3472, "离线"), Item(42981, "聊天记录"), Item(3477, "个人设定"),
                        Item(42794, "查找用户")})});
  win::RegisterMenuResource(module, kMenuAddGroup, {Popup("AddGroup", {Item(3063, "添加组")})});
}

}  // namespace murmelo
