#include "publish/RollMsgGroupWnd.h"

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
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx > kRightMargin ? cx - kRightMargin : 0, cy);
}

BOOL CRollMsgGroupWnd::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_WINDOWFRAME));
  return TRUE;
}

void CRollMsgGroupWnd::Fill(const std::vector<CZylQorBrevResource::ListedGroup>& groups, const CString* checkedGroupId) {
  m_list.ResetContent();
  for (const CZylQorBrevResource::ListedGroup& group : groups) {
    const int item = m_list.AddString(group.name);
    if (item < 0) continue;
    m_list.SetItemHeight(item, kItemHeight);
    m_list.SetItemData(item, static_cast<DWORD_PTR>(group.row));
    if (checkedGroupId && group.groupId == *checkedGroupId) m_list.SetCheck(item, BST_CHECKED);
  }
}

std::vector<int> CRollMsgGroupWnd::CheckedRows() {
  std::vector<int> rows;
  if (!m_list.GetSafeHwnd()) return rows;
  for (int item = 0; item < m_list.GetCount(); ++item)
    if (m_list.GetCheck(item) == BST_CHECKED) rows.push_back(static_cast<int>(m_list.GetItemData(item)));
  return rows;
}
