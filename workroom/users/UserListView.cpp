/*
 * Hosts the group tree and the user list side by side and connects them. Both windows are members
 * of the view, so the pointers they exchange stay valid as long as it exists. OnCreate makes,
 * links, docks and shows them in that order, and Reset later returns both to their starting state.
 */
#include "users/UserListView.h"

#include "core/PaneWindow.h"
#include "win/msgbox.h"
#include "zylfc/ZylToolBar.h"

IMPLEMENT_DYNCREATE(CUserListView, CZylView)

BEGIN_MESSAGE_MAP(CUserListView, CZylView)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

using atelion::kPaneKind;
using atelion::kPaneOption;
using atelion::kPaneRect;

constexpr char kUserListTitle[] = "用户列表";
constexpr char kGroupTreeTitle[] = "证券营业部或工作室组";
constexpr UINT kUserListChildId = 1;
constexpr UINT kGroupTreeChildId = 2;
constexpr double kTreeShare = 0.3;
constexpr char kCannotCreateText[] = "不能够创建子窗口";

}  // namespace

int CUserListView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes Windows abandon the creation of the view.
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  // If the list can't be created, the tree isn't tried.
  if (!m_UserListWnd.Create(kUserListTitle, kPaneKind, kPaneRect, kPaneOption, kUserListChildId, this, 1) ||
      !m_GroupWnd.Create(kGroupTreeTitle, kPaneKind, kPaneRect, kPaneOption, kGroupTreeChildId, this, 0)) {
    ::MessageBoxA(nullptr, kCannotCreateText, "", MB_OK | MB_ICONERROR);
    return -1;
  }
  // Linked in both directions, and only once both windows exist.
  m_UserListWnd.SetGroupWnd(&m_GroupWnd);
  m_GroupWnd.SetUserList(&m_UserListWnd);
  DockZylWnd(&m_GroupWnd, &m_UserListWnd, kZylSideLeft, kTreeShare, 0, 1);
  m_GroupWnd.Show(1);
  m_UserListWnd.Show(1);
  return 0;
}

void CUserListView::Reset() {
  m_GroupWnd.ResetRoot();
  m_UserListWnd.ClearList();
}
