/*
 * Keeps a map of sub-item images for each row beside the list view's own data and draws them after
 * the base class has painted. The reflected insert and delete notices shift the maps along with
 * the rows, so a row number indexes both. The vector may be shorter than the list, and rows past
 * its end count as having no images. Sub-item 0 bypasses the maps and uses the list view's own
 * image.
 */
#include "qorclbas/CJListCtrl.h"

#include "win/gdi.h"
#include "win/gdi_classes.h"

IMPLEMENT_DYNAMIC(CCJListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CCJListCtrl, CListCtrl)
  ON_NOTIFY_REFLECT_EX(LVN_INSERTITEM, &CCJListCtrl::OnInsertItem)
  ON_NOTIFY_REFLECT_EX(LVN_DELETEITEM, &CCJListCtrl::OnDeleteItem)
  ON_NOTIFY_REFLECT_EX(LVN_DELETEALLITEMS, &CCJListCtrl::OnDeleteAllItems)
END_MESSAGE_MAP()

CCJListCtrl::CCJListCtrl() = default;

CCJListCtrl::~CCJListCtrl() = default;

// Counts by asking for columns 0, 1, 2 and so on until the list view refuses one.
int CCJListCtrl::ColumnCount() const {
  LVCOLUMN column{};
  column.mask = LVCF_WIDTH;
  int count = 0;
  while (GetColumn(count, &column)) ++count;
  return count;
}

BOOL CCJListCtrl::SetSubItemImage(int item, int subItem, int image) {
  // A list without columns still accepts sub-item 0, hence the minimum of one.
  if (item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= std::max(ColumnCount(), 1)) return FALSE;
  if (subItem == 0) return SetItem(item, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
  // Rows inserted where no parent reflected the notice (a parent without a class-library object) count too.
  if (m_subItemImages.size() < static_cast<std::size_t>(GetItemCount())) m_subItemImages.resize(static_cast<std::size_t>(GetItemCount()));
  std::map<int, int>& images = m_subItemImages[static_cast<std::size_t>(item)];
  if (image < 0)
    images.erase(subItem);
  else
    images[subItem] = image;
  // The images exist only as painting, so a change shows once the list repaints.
  Invalidate();
  return TRUE;
}

int CCJListCtrl::GetSubItemImage(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return -1;
  if (subItem == 0) {
    LVITEM row{};
    row.mask = LVIF_IMAGE;
    row.iItem = item;
    return GetItem(&row) ? row.iImage : -1;
  }
  if (static_cast<std::size_t>(item) >= m_subItemImages.size()) return -1;
  const std::map<int, int>& images = m_subItemImages[static_cast<std::size_t>(item)];
  const auto found = images.find(subItem);
  return found == images.end() ? -1 : found->second;
}

std::vector<int> CCJListCtrl::GetSelectedItems() const {
  std::vector<int> items;
  for (POSITION pos = GetFirstSelectedItemPosition(); pos;) items.push_back(GetNextSelectedItem(pos));
  return items;
}

CImageList* CCJListCtrl::CreateSelectionDragImage(LPPOINT point, UINT severalBitmapId) {
  const std::vector<int> items = GetSelectedItems();
  if (items.empty()) return nullptr;
  // Made even when the bitmap will replace it, because this call also fills in *point.
  CImageList* image = CreateDragImage(items.front(), point);
  if (!image || items.size() == 1 || severalBitmapId == 0) return image;
  delete image;
  CBitmap bitmap;
  BITMAP size{};
  if (!bitmap.LoadBitmap(severalBitmapId) || !bitmap.GetBitmap(&size)) return nullptr;
  // Held by a smart pointer so that a failed Create or Add frees it; release then hands it to the
  // caller. Add copies the bitmap, which may go out of scope here.
  auto several = std::make_unique<CImageList>();
  if (!several->Create(size.bmWidth, size.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0) || several->Add(&bitmap, nullptr) < 0)
    return nullptr;
  return several.release();
}

BOOL CCJListCtrl::OnInsertItem(NMHDR* header, LRESULT*) {
  const int item = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
  // Inserting at 1 among three tracked rows moves the maps of rows 1 and 2 to 2 and 3. A row past
  // the vector's end needs no entry yet. FALSE lets the parent handle the notice too.
  if (item >= 0 && static_cast<std::size_t>(item) <= m_subItemImages.size())
    m_subItemImages.insert(m_subItemImages.begin() + item, std::map<int, int>());
  return FALSE;
}

BOOL CCJListCtrl::OnDeleteItem(NMHDR* header, LRESULT*) {
  const int item = reinterpret_cast<NMLISTVIEW*>(header)->iItem;
  // After LVN_DELETEALLITEMS the rows are gone already, and each row's own notice finds none.
  if (item >= 0 && static_cast<std::size_t>(item) < m_subItemImages.size())
    m_subItemImages.erase(m_subItemImages.begin() + item);
  return FALSE;
}

BOOL CCJListCtrl::OnDeleteAllItems(NMHDR*, LRESULT*) {
  m_subItemImages.clear();
  return FALSE;
}

LRESULT CCJListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
  // Has to follow the base class, whose painting would otherwise cover the images.
  if (message == WM_PAINT) PaintSubItemImages();
  return result;
}

// Over what the list view painted: each sub-item image at its cell's left edge, vertically centred.
void CCJListCtrl::PaintSubItemImages() {
  CImageList* images = GetImageList(LVSIL_SMALL);
  if (!images) return;
  int width = 0, height = 0;
  ImageList_GetIconSize(images->GetSafeHandle(), &width, &height);
  PAINTSTRUCT paint{};
  CDC* dc = CDC::FromHandle(::BeginPaint(m_hWnd, &paint));
  for (std::size_t item = 0; item < m_subItemImages.size(); ++item) {
    for (const auto& [subItem, image] : m_subItemImages[item]) {
      RECT cell{};
      if (!GetSubItemRect(static_cast<int>(item), subItem, LVIR_BOUNDS, cell)) continue;
      // For a cell from 20 to 40 and an image 16 high, (20 + 40 - 16) / 2 puts the top at 22,
      // leaving 2 above and 2 below.
      images->Draw(dc, image, CPoint(cell.left, (cell.top + cell.bottom - height) / 2), ILD_TRANSPARENT);
    }
  }
  ::EndPaint(m_hWnd, &paint);
}
