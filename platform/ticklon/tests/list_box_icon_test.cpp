// The icon list box: each row shows the icon held in its item data, over the highlight when selected.
#include <gtest/gtest.h>

#include "ticklon/ZylAppStudioListBoxIcon.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "win/wnd.h"

namespace {

constexpr int kListId = 3039;
// Larger than the 32 pixel icon, so a centred icon leaves (50 - 32) / 2 = 9 pixels of bare row on
// each side for the background checks.
constexpr int kRowHeight = 50;
constexpr COLORREF kRed = RGB(200, 0, 0);

// A 32 x 32 red icon whose top left pixel is transparent.
HICON RedIconWithClearCorner() {
  win::Picture picture(32, 32, kRed);
  picture.SetTransparent(0, 0, true);
  return win::CreateIconFromPicture(picture);
}

class ListBoxIconTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "faces", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 120}, nullptr, 0));
    // Owner drawing hands the painting of the rows to the class under test. Two rows of 50 pixels
    // fit in the height of 120, so both are visible in one column.
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN, RECT{0, 0, 200, 120},
                             &parent_, kListId));
    icon_ = RedIconWithClearCorner();
  }
  void TearDown() override {
    // The windows go before the icon: destroying the parent takes the child list with it, and
    // until then a row still holds the raw icon handle.
    parent_.DestroyWindow();
    ::DestroyIcon(icon_);
  }
  // Two rows of kRowHeight in columns of the same width: the first with the icon, the second without one.
  void AddRows() {
    list_.SetItemHeight(0, kRowHeight);
    list_.SetColumnWidth(kRowHeight);
    // AddString returns the new row's index, which places the icon; the second row keeps item data
    // of 0, meaning no icon.
    list_.SetItemData(list_.AddString(""), reinterpret_cast<DWORD_PTR>(icon_));
    list_.AddString("");
  }
  win::Picture Rendered() {
    // ASSERT cannot be used in a function that returns a value, so a failed rendering is recorded
    // and an empty picture returned.
    auto picture = win::RenderWindow(parent_.GetSafeHwnd());
    EXPECT_TRUE(picture.has_value());
    return picture.value_or(win::Picture());
  }
  // The rectangle is in the list's own coordinates. They serve for the parent's picture too, since
  // the list sits at 0,0 and neither window asks for a border.
  RECT Row(int index) {
    RECT row{};
    list_.GetItemRect(index, &row);
    return row;
  }

  CWnd parent_;
  CZylAppStudioListBoxIcon list_;
  HICON icon_ = nullptr;
};

TEST_F(ListBoxIconTest, RowsAreIconHighUntilTheCallerSetsTheirHeight) {
  EXPECT_EQ(list_.GetItemHeight(0), static_cast<int>(CZylAppStudioListBoxIcon::kDefaultRowHeight));
  AddRows();
  EXPECT_EQ(list_.GetItemHeight(0), kRowHeight);
}

TEST_F(ListBoxIconTest, DrawsTheItemsIconCentredWithItsMaskAndTheSelectionBehind) {
  AddRows();
  // Selecting the row without an icon leaves the first on the plain window colour, so one picture
  // shows both backgrounds.
  list_.SetCurSel(1);
  const win::Picture shown = Rendered();
  const RECT first = Row(0);
  const RECT second = Row(1);
  const int iconLeft = (first.left + first.right - 32) / 2;
  const int iconTop = (first.top + first.bottom - 32) / 2;
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);

  EXPECT_EQ(shown.Pixel(iconLeft + 16, iconTop + 16), kRed) << "the icon in the middle of its row";
  EXPECT_EQ(shown.Pixel(iconLeft, iconTop), window) << "the icon's transparent corner shows the row";
  EXPECT_EQ(shown.Pixel(first.left + 1, first.top + 1), window) << "around the icon";
  EXPECT_EQ(shown.Pixel((second.left + second.right) / 2, (second.top + second.bottom) / 2), highlight)
      << "a row without an icon shows only its background, here the selection";
}

}  // namespace
