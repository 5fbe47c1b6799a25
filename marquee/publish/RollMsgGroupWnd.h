// The publishing view's group pane "组列表": one owner-drawn check list box (kListId) filling the pane less
// kRightMargin pixels on the right, over a background of the frame colour.  Each item is a group the user
// may publish to; its item data is the group's row index in the messaging module's group table at the time
// the list was filled.  The messaging module rebuilds that table under us, rows coming and going ahead of a
// group, so the window also keeps each item's group id: a checked item stands for its group, not its row.
//
// Owner thread only.
#pragma once

#include <vector>

#include "core/ZylQorBrevResource.h"
#include "win/listbox.h"
#include "zylfc/ZylWnd.h"

class CRollMsgGroupWnd : public CZylWnd {
  DECLARE_DYNCREATE(CRollMsgGroupWnd)

 public:
  static constexpr UINT kListId = 3494;
  static constexpr int kItemHeight = 20;
  static constexpr int kRightMargin = 2;

  // Empties the list and adds one item per listed group, in order; the group whose id equals *checkedGroupId
  // (when given) is checked.
  void Fill(const std::vector<CZylQorBrevResource::ListedGroup>& groups, const CString* checkedGroupId);
  // The group ids of the checked items, in item order (unchecked items give nothing).
  std::vector<CString> CheckedGroupIds();
  CCheckListBox& List() { return m_list; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  CCheckListBox m_list;
  std::vector<CString> m_groupIds;  // of each item, in item order
};
