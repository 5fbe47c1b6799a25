// The list view control behind "SysListView32" (see win/listview.h for what it does).
#pragma once

#include <string>
#include <vector>

#include "item_actions.h"
#include "item_views.h"
#include "win/listview.h"

namespace win::views {

// An item's fields but its texts, which the view keeps by sub-item.
struct ListRow {
  int image = 0;
  UINT state = 0;
  LPARAM data = 0;
  int indent = 0;
};

struct ListColumn {
  std::string text;
  int format = LVCFMT_LEFT;
  int width = 0;
};

class ListView final : public ItemView, public UserActionTarget {
 public:
  explicit ListView(HWND hwnd) : ItemView(hwnd) {}
  ~ListView() override;

  void Paint(HDC dc, const RECT& client) override;
  void FinishLabelEdit(bool cancel) override;
  // Rows are named by index or by the text of their first column.
  bool PerformUserAction(const UiStep& step, std::string* error) override;

 private:
  std::optional<LRESULT> OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPress(PressTracker::Button button, WPARAM keys, POINT point) override;
  void OnDragStart() override;
  LRESULT OnClick(PressTracker::Button button) override;
  void OnDoubleClick(WPARAM keys, POINT point) override;
  void OnKey(WPARAM key) override;
  void DeleteEverything() override;

  // A change of an item's own fields (sub-item 0) through LVM_SETITEM and friends.
  struct ItemChange {
    UINT fields = 0;  // LVIF_TEXT, LVIF_IMAGE, LVIF_PARAM, LVIF_STATE, LVIF_INDENT
    std::string text;
    int image = 0;
    LPARAM data = 0;
    UINT state = 0;
    UINT stateMask = 0;
    int indent = 0;
  };

  bool IsReport() const { return (Style() & LVS_TYPEMASK) == LVS_REPORT; }
  bool HasCheckBoxes() const { return (m_extendedStyle & LVS_EX_CHECKBOXES) != 0; }
  bool IsItem(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_rows.size(); }
  int Count() const { return static_cast<int>(m_rows.size()); }
  // The text of an item's sub-item; empty for a sub-item without a column.
  std::string_view Text(int index, int subItem = 0) const;
  std::string& TextSlot(int index, int subItem) {
    return m_texts[static_cast<std::size_t>(subItem)][static_cast<std::size_t>(index)];
  }

  // Items.
  int InsertItem(const LVITEMA* item);
  int SortedPlace(std::string_view text) const;
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  void ForgetRow(int index);
  BOOL GetItem(LVITEMA* item) const;
  BOOL SetItem(const LVITEMA* item);
  int GetItemText(int index, LVITEMA* item) const;
  BOOL SetItemText(int index, const LVITEMA* item);
  bool SetSubItemText(int index, int subItem, LPCSTR text);
  BOOL SetItemState(int index, const LVITEMA* item);
  bool ChangeState(int index, UINT state, UINT mask);
  bool ApplyChange(int index, const ItemChange& change);
  void ClearStateElsewhere(int keep, UINT bit);
  int NextItem(int start, UINT flags) const;
  int FindItem(int start, const LVFINDINFOA* find) const;
  BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex);
  LRESULT SetExtendedStyle(WPARAM mask, LPARAM style);
  LRESULT SetImageList(WPARAM kind, HIMAGELIST list);
  NMLISTVIEW ItemRecord(int index) const;

  // Columns.
  int InsertColumn(int index, const LVCOLUMNA* column);
  BOOL DeleteColumn(int index);
  BOOL GetColumn(int index, LVCOLUMNA* column) const;
  BOOL SetColumn(int index, const LVCOLUMNA* column);
  BOOL SetColumnWidth(int index, int width);
  int ColumnContentWidth(int index, bool withHeader) const;

  // Layout.
  int RowHeight() const;
  int HeaderHeight() const;
  int CountPerPage() const;
  int TopIndex() const;
  int ShownColumns() const;  // columns side by side: all in report mode, else one
  RECT ColumnSpan(int column) const;
  // The column under x; ShownColumns() right of the last one.
  int ColumnAt(int x) const;
  RECT RowBounds(int index) const;
  ItemBoxes BoxesOf(int index) const;
  LVHITTESTINFO HitTest(POINT point, bool subItems) const;
  BOOL GetItemRect(int index, RECT* rect) const;
  BOOL GetSubItemRect(int index, RECT* rect) const;
  BOOL EnsureVisible(int index);

  // Painting.
  Highlight HighlightOf(const ListRow& row) const;
  void PaintHeader(HDC dc, const RECT& client);
  void PaintRow(HDC dc, int index);
  void PaintGrid(HDC dc, const RECT& client);

  // Selection by the mouse and keys.
  void SelectByPress(PressTracker::Button button, WPARAM keys, int index);
  void SelectOnly(int index);
  void SelectRange(int from, int to);
  LRESULT NotifyActivate(UINT code, POINT point, WPARAM keys);
  void ToggleCheck(int index);
  HWND EditLabel(int index);
  std::optional<controls::ItemSpot> Locate(const UiItem& item);

  std::vector<ListRow> m_rows;
  // The texts by sub-item, then by item: one vector for each column and at least one (the items' own
  // texts), each as long as m_rows.  Kept apart from the rows so that rows hold no allocations.
  std::vector<std::vector<std::string>> m_texts{1};
  std::vector<ListColumn> m_columns;
  DWORD m_extendedStyle = 0;
  HIMAGELIST m_normalImages = nullptr;
  HIMAGELIST m_smallImages = nullptr;
  HIMAGELIST m_stateImages = nullptr;
  HIMAGELIST m_checkBoxImages = nullptr;  // made for LVS_EX_CHECKBOXES; owned
  COLORREF m_textBackground = CLR_NONE;
  int m_top = 0;
  int m_selectionMark = -1;
  int m_selectedCount = 0;
  WPARAM m_pressKeys = 0;
  int m_pressedItem = -1;            // the item a press went down on, unless on its check box
  bool m_collapseOnRelease = false;  // a plain press on a selected item: the others go at the release
  int m_editedItem = -1;
};

}  // namespace win::views
