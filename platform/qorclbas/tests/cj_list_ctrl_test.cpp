// The report list: sub-item images that follow their rows, the selection in list order, its drag image, and
// the images drawn in their cells.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qorclbas/CJListCtrl.h"
#include "win/bitmap.h"
#include "win/gdi.h"

namespace {

// A made-up module handle: here it serves as the key under which the bitmaps are registered in
// SetUp and dropped again in TearDown.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x7E46);
constexpr UINT kImagesBitmap = 135;
constexpr UINT kSeveralBitmap = 11005;
constexpr int kColumns = 3;

// Each test starts with four rows and three columns, where every row has image 0 as its own and
// the other cells have none. The parent window owns the list window, while images_ is a member and
// so outlives both windows.
class CJListCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    win::RegisterBitmapResource(kModule, kImagesBitmap, win::PlaceholderPicture(kImagesBitmap, 32, 16));
    win::RegisterBitmapResource(kModule, kSeveralBitmap, win::PlaceholderPicture(kSeveralBitmap, 40, 20));
    // Has to come before images_.Create, which loads its bitmap by id from the current resource
    // module.
    AfxSetResourceHandle(kModule);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 400, 200), &parent_,
                             4001));
    // Without this extended style a report list draws only the rows' own images, not those of
    // sub-items.
    list_.SetExtendedStyle(LVS_EX_SUBITEMIMAGES);
    // The 32 by 16 bitmap is cut every 16 pixels, which gives images 0 and 1; magenta is the mask
    // colour.
    ASSERT_TRUE(images_.Create(kImagesBitmap, 16, 1, RGB(255, 0, 255)));
    list_.SetImageList(&images_, LVSIL_SMALL);
    for (int column = 0; column < kColumns; ++column) list_.InsertColumn(column, "列", LVCFMT_LEFT, 100);
    for (const char* row : {"001001000001", "001001000002", "001001000003", "001001000004"})
      list_.InsertItem(list_.GetItemCount(), row, 0);
  }
  void TearDown() override {
    // Destroying the parent destroys the list window with it.
    parent_.DestroyWindow();
    AfxSetResourceHandle(nullptr);
    win::UnregisterResources(kModule);
  }

  // The image of each row's sub-item 2.
  std::vector<int> ColumnTwoImages() const {
    std::vector<int> images;
    for (int row = 0; row < list_.GetItemCount(); ++row) images.push_back(list_.GetSubItemImage(row, 2));
    return images;
  }
  // Adds to the selection and leaves rows that are already selected as they are.
  void Select(std::initializer_list<int> rows) {
    for (const int row : rows) list_.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  CWnd parent_;
  CCJListCtrl list_;
  CImageList images_;
};

TEST_F(CJListCtrlTest, SubItemImagesFollowTheirRowsAsRowsComeAndGo) {
  ASSERT_TRUE(list_.SetSubItemImage(1, 2, 1));
  ASSERT_TRUE(list_.SetSubItemImage(3, 2, 0));
  EXPECT_EQ(ColumnTwoImages(), (std::vector<int>{-1, 1, -1, 0}));

  // Image 1 moves from row 1 to row 2 and image 0 from row 3 to row 4.
  list_.InsertItem(0, "001001000000", 0);
  EXPECT_EQ(ColumnTwoImages(), (std::vector<int>{-1, -1, 1, -1, 0})) << "a row inserted above moves them down";
  // Row 2 is the one carrying image 1, so that image goes with it and image 0 moves up to row 3.
  list_.DeleteItem(2);
  EXPECT_EQ(ColumnTwoImages(), (std::vector<int>{-1, -1, -1, 0}));
  ASSERT_TRUE(list_.SetSubItemImage(3, 2, -1));
  EXPECT_EQ(ColumnTwoImages(), (std::vector<int>{-1, -1, -1, -1})) << "-1 takes the image away";

  ASSERT_TRUE(list_.SetSubItemImage(0, 0, 1));
  EXPECT_EQ(list_.GetSubItemImage(0, 0), 1) << "sub-item 0 is the row's own image";

  // Four rows and three columns remain, so item 4 and sub-item 3 are the first indexes out of
  // range.
  const struct {
    const char* name;
    int item;
    int subItem;
  } refused[] = {{"row past the end", 4, 1}, {"negative row", -1, 1}, {"column past the last", 0, kColumns},
                 {"negative column", 0, -1}};
  for (const auto& cell : refused) {
    EXPECT_FALSE(list_.SetSubItemImage(cell.item, cell.subItem, 1)) << cell.name;
    EXPECT_EQ(list_.GetSubItemImage(cell.item, cell.subItem), -1) << cell.name;
  }

  list_.DeleteAllItems();
  list_.InsertItem(0, "001001000009", 0);
  EXPECT_EQ(ColumnTwoImages(), std::vector<int>{-1}) << "a new row after clearing starts without images";
}

TEST_F(CJListCtrlTest, TheSelectionComesInListOrderWithItsDragImage) {
  CPoint topLeft;
  EXPECT_EQ(list_.CreateSelectionDragImage(&topLeft, kSeveralBitmap), nullptr) << "nothing selected";

  Select({2});
  // The caller owns the image list it gets, hence the unique_ptr.
  std::unique_ptr<CImageList> one(list_.CreateSelectionDragImage(&topLeft, kSeveralBitmap));
  ASSERT_NE(one, nullptr);
  RECT row{};
  ASSERT_TRUE(list_.GetItemRect(2, &row, LVIR_BOUNDS));
  EXPECT_EQ(topLeft.y, row.top) << "the first selected row's place";

  // Row 2 was selected first and stays selected, yet the result has to follow the list: 0, 2, 3.
  Select({0, 3});
  EXPECT_EQ(list_.GetSelectedItems(), (std::vector<int>{0, 2, 3}));
  std::unique_ptr<CImageList> several(list_.CreateSelectionDragImage(&topLeft, kSeveralBitmap));
  ASSERT_NE(several, nullptr);
  int width = 0, height = 0;
  ImageList_GetIconSize(several->GetSafeHandle(), &width, &height);
  EXPECT_EQ(CSize(width, height), CSize(40, 20)) << "several rows drag the bitmap";
  EXPECT_EQ(list_.CreateSelectionDragImage(&topLeft, 999), nullptr) << "a missing bitmap";
}

TEST_F(CJListCtrlTest, ASubItemImageIsDrawnAtItsCellsLeftEdge) {
  ASSERT_TRUE(list_.SetSubItemImage(1, 2, 1));
  RECT cell{};
  ASSERT_TRUE(list_.GetSubItemRect(1, 2, LVIR_BOUNDS, cell));
  const auto picture = win::RenderWindow(list_.m_hWnd);
  ASSERT_TRUE(picture);
  const win::Picture source = win::PlaceholderPicture(kImagesBitmap, 32, 16);
  // The 16-pixel image is centred vertically: in a cell from 20 to 40 it would start at 22.
  const int top = (cell.top + cell.bottom - 16) / 2;
  // Image 1 starts at x = 16 of the source bitmap, so its centre is at 24, 8, drawn 8 pixels in
  // from the cell's left edge.
  EXPECT_EQ(picture->Pixel(cell.left + 8, top + 8), source.Pixel(16 + 8, 8)) << "image 1's centre";
  ASSERT_TRUE(list_.GetSubItemRect(2, 2, LVIR_BOUNDS, cell));
  EXPECT_NE(picture->Pixel(cell.left + 8, (cell.top + cell.bottom) / 2), source.Pixel(16 + 8, 8))
      << "no image in a cell without one";
}

}  // namespace
