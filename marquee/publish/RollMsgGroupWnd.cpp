/*
 * Shows groups in a checkable list and reports the ids of the checked ones. Fill rebuilds the list
 * together with a vector of group ids, and CheckedGroupIds uses an item's index to find its id
 * there. Both must therefore keep the same order, which is why the list has no sorting style.
 */
#include "publish/RollMsgGroupWnd.h"

#include <algorithm>

#include "win/button.h"
#include "win/gdi.h"

IMPLEMENT_DYNCREATE(CRollMsgGroupWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CRollMsgGroupWnd, CZylWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CRollMsgGroupWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  const DWORD style = WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  return m_list.Create(style, CRect(0, 0, 0, 0), this, kListId) ? 0 : -1;
}

void CRollMsgGroupWnd::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  // A size message may come before the list exists. A window no wider than the margin gives the
  // list width 0, not a negative one.
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx > kRightMargin ? cx - kRightMargin : 0, cy);
}

BOOL CRollMsgGroupWnd::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_WINDOWFRAME));
  // TRUE reports the background as erased.
  return TRUE;
}

void CRollMsgGroupWnd::Fill(const std::vector<CZylQorBrevResource::ListedGroup>& groups, const CString* checkedGroupId) {
  m_list.ResetContent();
  m_groupIds.clear();
  for (const CZylQorBrevResource::ListedGroup& group : groups) {
    const int item = m_list.AddString(group.name);
    // A group the list refuses gets no id either, so later items and ids still share an index.
    if (item < 0) continue;
    m_list.SetItemHeight(item, kItemHeight);
    m_list.SetItemData(item, static_cast<DWORD_PTR>(group.row));
    m_groupIds.push_back(group.groupId);
    if (checkedGroupId && group.groupId == *checkedGroupId) m_list.SetCheck(item, BST_CHECKED);
  }
}

std::vector<CString> CRollMsgGroupWnd::CheckedGroupIds() {
  std::vector<CString> ids;
  if (!m_list.GetSafeHwnd()) return ids;
  const int items = std::min(m_list.GetCount(), static_cast<int>(m_groupIds.size()));
  for (int item = 0; item < items; ++item)
    if (m_list.GetCheck(item) == BST_CHECKED) ids.push_back(m_groupIds[static_cast<std::size_t>(item)]);
  return ids;
}
