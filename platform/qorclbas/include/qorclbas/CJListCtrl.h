// The client base library's report list: a list view (win/listview.h) that also shows an image in any
// sub-item (SetSubItemImage, drawn from the small image list at the cell's left edge over what the list view
// painted), hands out its selected rows in list order, and makes the drag image of its selection.
//
// The sub-item images follow their rows as rows are inserted and deleted (the list's own notifications,
// reflected, which its parent hears as well); sorting moves the rows' texts and data, not these images.
//
// Owner thread only, like every window.
#pragma once

#include <map>
#include <vector>

#include "win/listview.h"

class CCJListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CCJListCtrl)

 public:
  CCJListCtrl();
  ~CCJListCtrl() override;

  // The image of a cell: sub-item 0 is the row's own image (LVIF_IMAGE); others are kept by the list.  image
  // -1 takes a sub-item's image away.  FALSE for a row or column that does not exist.
  BOOL SetSubItemImage(int item, int subItem, int image);
  // The image of a cell; -1 for a sub-item without one, a row or column that does not exist.
  int GetSubItemImage(int item, int subItem) const;

  // The selected rows, in list order.
  std::vector<int> GetSelectedItems() const;
  // The drag image of the selection: the first selected row's picture, or, when several rows are selected and
  // severalBitmapId is not 0, that bitmap (of AfxGetResourceHandle) in its place.  *point receives the first
  // row's top left.  The caller deletes the object; null without a selection or when the bitmap is missing.
  CImageList* CreateSelectionDragImage(LPPOINT point, UINT severalBitmapId = 0);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL OnInsertItem(NMHDR* header, LRESULT* result);
  BOOL OnDeleteItem(NMHDR* header, LRESULT* result);
  BOOL OnDeleteAllItems(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()

 private:
  int ColumnCount() const;
  void PaintSubItemImages();

  // Per row, in list order: the images of its sub-items by column.
  std::vector<std::map<int, int>> m_subItemImages;
};
