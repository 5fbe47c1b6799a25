// A pop-up menu drawn as a plain picture, for the runner's pictures of a session.
#include <algorithm>

#include "ui/menu_table.h"
#include "ui/ui_drawing.h"
#include "win/gdi.h"

using win::detail::MenuItem;
using win::detail::MenuTable;

namespace {

// Turns a menu into a picture in three passes: copy the items out of the menu table, measure them,
// then paint them row by row. The copy comes first so that measuring and drawing run outside the
// table's lock. Measuring and painting rely on the same row heights, gutter, gaps and arrow
// column, so a change to one has to be matched in the other. A sub-menu shows only as an arrow on
// its row; its own items are not drawn.
constexpr int kImageSize = 16;
constexpr int kTextGap = 4;        // between the gutter and the text
constexpr int kShortcutGap = 16;   // between the text and its shortcut text
constexpr int kMinTextWidth = 60;

// Holds a copy of the item, so it stays readable after the lock is released even if the menu
// changes. The bitmaps in it are only handles.
struct ShownItem {
  MenuItem item;
  bool popup;
  std::string label;     // the text before a '\t'
  std::string shortcut;  // the text after it
};

// An unknown handle gives nullopt, while a known menu without items gives an empty list and is
// still painted, as a bare frame.
std::optional<std::vector<ShownItem>> ItemsToShow(HMENU menu) {
  return MenuTable::Instance().Use([&](MenuTable& table) -> std::optional<std::vector<ShownItem>> {
    const win::detail::Menu* found = table.Find(menu);
    if (!found) return std::nullopt;
    std::vector<ShownItem> shown;
    for (const MenuItem& item : found->items) {
      const std::size_t tab = item.text.find('\t');  // a tab is never part of a GBK character
      // "Open\tCtrl+O" splits into "Open" and "Ctrl+O". Without a tab, substr(0, npos) is the
      // whole text, and npos + 1 would wrap to 0 and repeat it as the shortcut, hence the test.
      shown.push_back({item, item.subMenu != nullptr, item.text.substr(0, tab),
                       tab == std::string::npos ? std::string() : item.text.substr(tab + 1)});
    }
    return shown;
  });
}

int RowHeight(const ShownItem& shown) {
  return shown.item.IsSeparator() ? win::kMenuSeparatorHeight : win::kMenuRowHeight;
}

// The widest label and the widest shortcut are found separately, since they may sit in different
// rows. Labels up to 80 wide and shortcuts up to 40 need 80 + 16 + 40 = 136 between the gutter gap
// and the arrow column.
SIZE MenuSize(const std::vector<ShownItem>& items) {
  int textWidth = kMinTextWidth;
  int shortcutWidth = 0;
  int height = 2 * win::kMenuBorder;
  for (const ShownItem& shown : items) {
    height += RowHeight(shown);
    textWidth = std::max(textWidth, win::detail::DisplayTextWidth(shown.label));
    // The gap is counted only with a shortcut, so a menu without any gets no empty column.
    if (!shown.shortcut.empty())
      shortcutWidth = std::max(shortcutWidth, kShortcutGap + win::detail::DisplayTextWidth(shown.shortcut));
  }
  const int width = 2 * win::kMenuBorder + win::kMenuGutterWidth + kTextGap + textWidth + shortcutWidth +
                    win::kMenuArrowWidth;
  return {width, height};
}

void DrawCheckMark(HDC dc, int centreX, int centreY, bool radio, COLORREF colour) {
  if (radio) {
    win::detail::FillBox(dc, {centreX - 3, centreY - 3, centreX + 3, centreY + 3}, colour);
    return;
  }
  // A tick two pixels thick: down and right to the bottom, then up and right.
  for (int thickness = 0; thickness < 2; ++thickness) {
    win::detail::DrawLine(dc, {centreX - 4, centreY - 1 + thickness}, {centreX - 1, centreY + 2 + thickness}, colour);
    win::detail::DrawLine(dc, {centreX - 1, centreY + 2 + thickness}, {centreX + 5, centreY - 4 + thickness}, colour);
  }
}

// Four one-pixel columns with reaches 3, 2, 1 and 0 are 7, 5, 3 and 1 pixels high, which makes a
// triangle pointing right.
void DrawSubMenuArrow(HDC dc, int left, int centreY, COLORREF colour) {
  for (int column = 0; column < 4; ++column) {
    const int reach = 3 - column;
    win::detail::FillBox(dc, {left + column, centreY - reach, left + column + 1, centreY + reach + 1}, colour);
  }
}

// The check column: the item image, the check bitmap of the state, or a check or radio mark.
void DrawGutter(HDC dc, const MenuItem& item, const RECT& row, COLORREF textColour) {
  const int centreX = row.left + win::kMenuGutterWidth / 2;
  const int centreY = (row.top + row.bottom) / 2;
  const RECT imageBox{centreX - kImageSize / 2, centreY - kImageSize / 2, centreX + kImageSize / 2,
                      centreY + kImageSize / 2};
  const HBITMAP stateBitmap = item.IsChecked() ? item.checkedBitmap : item.uncheckedBitmap;
  // For an MFT_BITMAP item `image` is the content that DrawRow puts in the text area, so it must
  // not appear in the gutter too.
  const bool textItem = !(item.type & MFT_BITMAP);
  if (textItem && item.image) {
    win::detail::DrawBitmap(dc, item.image, imageBox);
    // The image takes the place of the check mark, so a frame around it shows the checked state.
    if (item.IsChecked()) win::detail::FrameBox(dc, imageBox, textColour);
  } else if (stateBitmap) {
    win::detail::DrawBitmap(dc, stateBitmap, imageBox);
  } else if (item.IsChecked()) {
    DrawCheckMark(dc, centreX, centreY, item.type & MFT_RADIOCHECK, textColour);
  }
}

void DrawRow(HDC dc, const ShownItem& shown, const RECT& row) {
  const MenuItem& item = shown.item;
  if (item.IsSeparator()) {
    const int y = (row.top + row.bottom) / 2;
    win::detail::FillBox(dc, {row.left + 2, y, row.right - 2, y + 1}, GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  const COLORREF textColour = GetSysColor(item.IsGrayed() ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
  DrawGutter(dc, item, row, textColour);
  // The arrow column is left out in every row, so right-aligned shortcuts line up whether or not a
  // row opens a sub-menu.
  RECT text{row.left + win::kMenuGutterWidth + kTextGap, row.top, row.right - win::kMenuArrowWidth, row.bottom};
  if (item.type & MFT_BITMAP) {
    win::detail::DrawBitmap(dc, item.image, {text.left, row.top + 2, text.left + kImageSize, row.bottom - 2});
  } else if (!(item.type & MFT_OWNERDRAW)) {
    SetTextColor(dc, textColour);
    // Label and shortcut share one rectangle, drawn from opposite ends; MenuSize made it wide
    // enough for both.
    DrawTextA(dc, shown.label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    DrawTextA(dc, shown.shortcut.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
  if (shown.popup) DrawSubMenuArrow(dc, row.right - win::kMenuArrowWidth / 2 - 2, (row.top + row.bottom) / 2, textColour);
}

}  // namespace

namespace win {

std::optional<Picture> PaintMenu(HMENU menu) {
  const auto items = ItemsToShow(menu);
  if (!items) return std::nullopt;
  const SIZE size = MenuSize(*items);
  detail::PictureCanvas canvas(size.cx, size.cy, GetSysColor(COLOR_MENU));
  HDC dc = canvas.Dc();
  detail::FrameBox(dc, {0, 0, size.cx, size.cy}, GetSysColor(COLOR_BTNSHADOW));
  int top = kMenuBorder;
  for (const ShownItem& shown : *items) {
    const RECT row{kMenuBorder, top, size.cx - kMenuBorder, top + RowHeight(shown)};
    DrawRow(dc, shown, row);
    // Rows are stacked without gaps, so the last one ends exactly kMenuBorder above the lower edge
    // that MenuSize worked out.
    top = row.bottom;
  }
  return canvas.Take();
}

}  // namespace win
