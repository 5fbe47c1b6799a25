// Painting a laid-out page into a DC.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "ticklon/HtmlLayout.h"
#include "win/bitmap.h"

namespace ticklon {

namespace {

constexpr COLORREF kBoxFill = RGB(255, 255, 255);

// Inside the file-copy panel: the file name on top, the bar below it with the percentage to its right.
constexpr int kPanelPadding = 4;
constexpr int kPanelFontHeight = 12;
// Comes to 4 + 12 + 6 = 22 pixels below the panel's top, so the bar starts 6 pixels under the file
// name.
constexpr int kBarTop = kPanelPadding + kPanelFontHeight + 6;
constexpr int kBarHeight = 14;
// Reckons half the font height for each of the four characters, plus padding: 24 + 4 = 28 pixels
// kept free at the right.
constexpr int kPercentWidth = 4 * kPanelFontHeight / 2 + kPanelPadding;  // "100%"

// Fonts of one painting, made once for each look.
class FontSet {
 public:
  ~FontSet() {
    for (auto& [look, font] : fonts_) ::DeleteObject(font);
  }
  // The handle stays the set's property; callers select it but don't delete it. The height is
  // passed negated, which makes GDI match it against the character height rather than the cell
  // height.
  HFONT For(int height, bool bold, bool italic, bool underline, const std::string& face) {
    const Look look{height, bold, italic, underline, face};
    auto found = fonts_.find(look);
    if (found == fonts_.end())
      found = fonts_.emplace(look, ::CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, 0,
                                                  GB2312_CHARSET, 0, 0, 0, 0, face.c_str()))
                  .first;
    return found->second;
  }

 private:
  using Look = std::tuple<int, bool, bool, bool, std::string>;
  std::map<Look, HFONT> fonts_;
};

void FillRectangle(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void FrameRectangle(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FrameRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void DrawLine(HDC dc, POINT from, POINT to) {
  ::MoveToEx(dc, from.x, from.y, nullptr);
  ::LineTo(dc, to.x, to.y);
}

// Leaves its font selected in the DC; PaintHtmlLayout puts a stock font back before the set is
// destroyed.
void PaintText(HDC dc, const HtmlBox& box, const RECT& at, FontSet& fonts) {
  ::SelectObject(dc, fonts.For(box.fontHeight, box.bold, box.italic, box.underline, box.fontFace));
  ::SetTextColor(dc, box.colour);
  ::TextOutA(dc, at.left, at.top, box.text.data(), static_cast<int>(box.text.size()));
}

void PaintPicture(HDC dc, const HtmlBox& box, const RECT& at, FontSet& fonts) {
  if (!box.picture) {  // a framed box with the picture's name
    FrameRectangle(dc, at, kHtmlFrameColour);
    RECT inside = at;
    ::InflateRect(&inside, -2, -2);
    ::SelectObject(dc, fonts.For(kPanelFontHeight, false, false, false, {}));
    ::SetTextColor(dc, kHtmlFrameColour);
    ::DrawTextA(dc, box.text.data(), static_cast<int>(box.text.size()), &inside,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    return;
  }
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  // A plain SRCCOPY blit would copy the transparent pixels as opaque ones.
  if (box.picture->HasMask()) {  // a picture with transparent pixels (a PNG's) is drawn as an icon is
    HICON icon = win::CreateIconFromPicture(*box.picture);
    ::DrawIconEx(dc, at.left, at.top, icon, width, height, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(icon);
    return;
  }
  HBITMAP bitmap = win::CreateBitmapFromPicture(*box.picture);
  HDC source = ::CreateCompatibleDC(dc);
  // A bitmap can't be deleted properly while a DC holds it, so the previous one is kept and
  // selected back first.
  HGDIOBJ previous = ::SelectObject(source, bitmap);
  ::StretchBlt(dc, at.left, at.top, width, height, source, 0, 0, box.picture->Width(), box.picture->Height(), SRCCOPY);
  ::SelectObject(source, previous);
  ::DeleteDC(source);
  ::DeleteObject(bitmap);
}

void PaintCheckBox(HDC dc, const HtmlBox& box, const RECT& at) {
  FillRectangle(dc, at, kBoxFill);
  FrameRectangle(dc, at, kHtmlFrameColour);
  if (!box.checked) return;
  // The tick: a short stroke down to the lower middle, then a long one up to the right, two pixels thick.
  HPEN pen = ::CreatePen(PS_SOLID, 1, kHtmlTickColour);
  HGDIOBJ previous = ::SelectObject(dc, pen);
  // LineTo leaves out its end point. From a corner at (0, 0) the first pass sets (3,5) to (5,7),
  // then (5,8) up to (9,4); the second pass repeats both one pixel lower.
  for (int thickness = 0; thickness < 2; ++thickness) {
    DrawLine(dc, {at.left + 3, at.top + 5 + thickness}, {at.left + 6, at.top + 8 + thickness});
    DrawLine(dc, {at.left + 5, at.top + 8 + thickness}, {at.left + 10, at.top + 3 + thickness});
  }
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

void PaintFileCopy(HDC dc, const HtmlBox& box, const RECT& at, FontSet& fonts) {
  FillRectangle(dc, at, box.background);
  FrameRectangle(dc, at, kHtmlFrameColour);
  ::SelectObject(dc, fonts.For(kPanelFontHeight, false, false, false, {}));
  ::SetTextColor(dc, kHtmlTextColour);
  RECT name{at.left + kPanelPadding, at.top + kPanelPadding, at.right - kPanelPadding,
            at.top + kPanelPadding + kPanelFontHeight};
  ::DrawTextA(dc, box.text.data(), static_cast<int>(box.text.size()), &name,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);

  const RECT bar = FileCopyBarOf(at);
  FillRectangle(dc, bar, kBoxFill);
  FrameRectangle(dc, bar, kHtmlFrameColour);
  // The frame takes one pixel on each side. In a panel too narrow for a bar the width would turn
  // negative, so it stops at 0.
  const int inner = std::max(0, static_cast<int>(bar.right - bar.left) - 2);
  // For a panel from 0 to 200 the bar runs from 4 to 172 and inner is 166; at 50 percent the fill
  // runs from 5 to 88. At 100 it ends at 171, just inside the frame.
  const RECT filled{bar.left + 1, bar.top + 1, bar.left + 1 + inner * box.progress / 100, bar.bottom - 1};
  if (filled.right > filled.left) FillRectangle(dc, filled, kHtmlProgressColour);

  const std::string percent = std::to_string(box.progress) + "%";
  // Starts where the bar ends and stops 2 pixels short of the panel's edge, leaving 26 pixels for
  // the right-aligned text.
  RECT percentRect{bar.right, bar.top, at.right - kPanelPadding / 2, bar.bottom};
  ::DrawTextA(dc, percent.c_str(), static_cast<int>(percent.size()), &percentRect,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The rectangle is passed apart from the box because box.rect is in page coordinates, while at has
// the scroll offset applied.
void PaintBox(HDC dc, const HtmlBox& box, const RECT& at, FontSet& fonts) {
  switch (box.kind) {
    case HtmlBoxKind::Text:
      return PaintText(dc, box, at, fonts);
    case HtmlBoxKind::Picture:
      return PaintPicture(dc, box, at, fonts);
    case HtmlBoxKind::CheckBox:
      return PaintCheckBox(dc, box, at);
    case HtmlBoxKind::FileCopy:
      return PaintFileCopy(dc, box, at, fonts);
  }
}

}  // namespace

// A panel with left 10, top 20 and right 210 gives a bar from (14, 42) to (182, 56). A panel
// narrower than 32 pixels gives a right edge left of the left one, which PaintFileCopy allows for.
RECT FileCopyBarOf(const RECT& panel) {
  const int top = panel.top + kBarTop;
  return {panel.left + kPanelPadding, top, panel.right - kPercentWidth, top + kBarHeight};
}

// The boxes in view are drawn into an off-screen picture of the client's size, which is then copied in:
// the DC has no clipping but at its picture's edges, and boxes cut by the client's edges must not spill.
void PaintHtmlLayout(HDC dc, const HtmlLayout& layout, const RECT& client, int scrollY) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  HDC page = ::CreateCompatibleDC(dc);
  // Made from dc, not from page: a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would lose the colours.
  HBITMAP pixels = ::CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ previousBitmap = ::SelectObject(page, pixels);
  const RECT whole{0, 0, width, height};
  FillRectangle(page, whole, kHtmlPageBackground);
  ::SetBkMode(page, TRANSPARENT);
  {
    // The inner block makes the fonts die after the stock font is selected below and while page
    // still exists.
    FontSet fonts;
    for (const HtmlBox& box : layout.Boxes()) {
      RECT at = box.rect;
      ::OffsetRect(&at, 0, -scrollY);
      // With scrollY 510, a box from 500 to 520 moves to -10 to 10 and is drawn cut; with scrollY
      // 520 its bottom is 0 and it is skipped. Only the vertical position is tested.
      if (at.bottom > 0 && at.top < height) PaintBox(page, box, at, fonts);
    }
    ::SelectObject(page, ::GetStockObject(SYSTEM_FONT));
  }
  ::BitBlt(dc, client.left, client.top, width, height, page, 0, 0, SRCCOPY);
  ::SelectObject(page, previousBitmap);
  ::DeleteObject(pixels);
  ::DeleteDC(page);
}

}  // namespace ticklon
