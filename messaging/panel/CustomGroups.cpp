// The custom contact groups: saving them on the server as pseudo-friends, renaming, ordering and moving them
// in the user tree, taking a contact out of one; adding a friend through the find/add wizard and finding a
// user in the tree.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "core/LeadingNumber.h"
#include "dialogs/SearchMainDlg.h"
#include "dialogs/SearchUINByIdDlg.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "queue/SyncRequest.h"
#include "records/GroupInfo.h"
#include "session/DisplayLock.h"
#include "views/BaseTreeView.h"
#include "win/msgbox.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::LeadingNumber;
using murmelo::panel::kLngPrompts;
using murmelo::panel::kLngWords;
using murmelo::panel::ModuleResourceScope;

namespace {

// The id of a slot the server must never be told about.
constexpr char kPlaceholderGroupId[] = "000000000000";
constexpr int kSortByOrder = 1;
// The tool-bar button the find/add wizard keeps hidden.
constexpr UINT kCmdHiddenButton = 42795;

struct GroupOperation {
  LPCSTR name;         // the request's operation
  LPCSTR failureText;  // what the notice says failed
  bool describes;      // the body carries the group's code, name and order
  bool carriesFace;
};

constexpr GroupOperation kGroupOperations[] = {
    {"AddFriend", "保存新组到服务器失败", true, false},
    {"DelFriend", "从服务器删除组失败", false, false},
    {"ModFriend", "修改组失败", true, true},
};

void BuildGroupBody(CQorNode& body, const CKivCtrlView::FRIEND_GROUP& group, const GroupOperation& operation) {
  body.AddMultiLevelNode("User/UserID", group.strID);
  body.AddMultiLevelNode("Friend/FriendID", group.strID);
  if (!operation.describes) return;
  body.AddMultiLevelNode("Friend/QorAccount", group.strCode);
  body.AddMultiLevelNode("Friend/Nickname", group.strName);
  CString order;
  order.Format("%d", group.nOrder);
  body.AddMultiLevelNode("Friend/FriendGroup", order);
  if (operation.carriesFace) body.AddMultiLevelNode("Friend/Face", "0");
}

LPARAM DataOf(const CTreeCtrl& tree, HTREEITEM item) { return static_cast<LPARAM>(tree.GetItemData(item)); }

bool IsGroupItem(const CTreeCtrl& tree, HTREEITEM item) { return DataOf(tree, item) < 0; }

// The item after item in display order: its first child, else its next sibling, else the next sibling of its
// nearest ancestor that has one.
HTREEITEM NextInDisplayOrder(const CTreeCtrl& tree, HTREEITEM item) {
  if (HTREEITEM child = tree.GetChildItem(item)) return child;
  for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
    if (HTREEITEM sibling = tree.GetNextSiblingItem(at)) return sibling;
  return nullptr;
}

bool IsInSubtree(const CTreeCtrl& tree, HTREEITEM top, HTREEITEM item) {
  for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
    if (at == top) return true;
  return false;
}

void ShowPrompt(int group, LPCSTR text) { CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(group, 0, text)); }

}  // namespace

// ---- The server's copy -------------------------------------------------------------------------------------------

LRESULT CKivCtrlView::OnSaveGroup(WPARAM slot, LPARAM change) {
  if (slot >= static_cast<WPARAM>(m_nMyGroups)) return 1;
  // A copy: the slots may change while the request is waited for.
  const FRIEND_GROUP group = m_aMyGroups[slot];
  if (group.strID.IsEmpty() || group.strID == kPlaceholderGroupId) return 1;
  if (change < kGroupAdded || change > kGroupModified) return 0;
  const GroupOperation& operation = kGroupOperations[change];

  CQorNode body("Business");
  BuildGroupBody(body, group, operation);
  CClntRequest request;
  request.SetOperation(operation.name);
  request.SetRoute(m_strRoute);
  request.m_pBody = &body;
  CString reason;
  if (SendWaitRequest(request, reason)) return request.GetResponse() ? 1 : 0;
  ShowRequestFailure(GetLngText(kLngWords, 0, operation.failureText), reason);
  return 0;
}

// ---- Names and order ------------------------------------------------------------------------------------------

int CKivCtrlView::RenameGroup(const CString& oldName, const CString& newName) {
  int renamed = -1;
  for (int slot = 0; slot < m_nMyGroups; ++slot) {
    const CString& name = m_aMyGroups[slot].strName;
    if (name == oldName) {
      renamed = slot;
    } else if (name == newName) {
      ::MessageBox(GetSafeHwnd(), GetLngText(kLngPrompts, 0, "和已有组名称重合，请重新输入!"),
                   GetLngText(kLngPrompts, 0, "Kiv提示"), MB_ICONQUESTION);
      return 0;
    }
  }
  if (renamed < 0) return 0;
  m_aMyGroups[renamed].strName = newName;
  PostMessage(kMsgSaveGroup, static_cast<WPARAM>(renamed), kGroupModified);
  return 1;
}

int CKivCtrlView::SortGroups(int mode) {
  if (mode != kSortByOrder) return 0;
  const auto used = std::span(m_aMyGroups).first(static_cast<std::size_t>(m_nMyGroups));
  std::stable_sort(used.begin(), used.end(),
                   [](const FRIEND_GROUP& first, const FRIEND_GROUP& second) { return first.nOrder < second.nOrder; });
  return 1;
}

void CKivCtrlView::MoveGroupItem(HANDLE draggedItem, HANDLE targetItem, HANDLE after) {
  CBaseTreeView* view = ContactTree();
  if (!view) return;
  CTreeCtrl& tree = view->GetTreeCtrl();
  const auto dragged = static_cast<HTREEITEM>(draggedItem);
  const auto target = static_cast<HTREEITEM>(targetItem);
  const LPARAM draggedData = DataOf(tree, dragged);
  // Only a custom group moves here, never a contact or a server group.
  FRIEND_GROUP* moved = draggedData < 0 ? FindMyGroupOfNumber(static_cast<int>(-draggedData)) : nullptr;
  if (!moved) return;
  // A group can't go inside itself: its copy would hang below the item it replaces.
  if (target && IsInSubtree(tree, dragged, target)) return;

  HTREEITEM parent = target;
  if (target && !IsGroupItem(tree, target))
    if (HTREEITEM above = tree.GetParentItem(target)) parent = above;
  const HTREEITEM copy = parent ? view->CopySubtree(dragged, parent, static_cast<HTREEITEM>(after))
                                : view->CopySubtree(dragged, TVI_ROOT, TVI_LAST);
  if (!copy) return;
  tree.DeleteItem(dragged);
  tree.SelectItem(copy);
  moved->hItem = copy;
  moved->strCode.Format("%02d",
                        parent ? static_cast<int>(std::abs(DataOf(tree, parent))) : LeadingNumber(moved->strID));
  RenumberGroups(*moved);
  SortGroups(kSortByOrder);
}

void CKivCtrlView::RenumberGroups(const FRIEND_GROUP& moved) {
  CBaseTreeView* view = ContactTree();
  if (!view) return;
  CTreeCtrl& tree = view->GetTreeCtrl();
  int serverGroups = 0;
  {
    CQQDisplayLock lock;
    serverGroups = m_groups.GetCount();
  }
  // Group items count in display order from 0; a custom group's order is its count past the server's groups.
  int count = 0;
  for (HTREEITEM item = tree.GetRootItem(); item; item = NextInDisplayOrder(tree, item)) {
    if (!IsGroupItem(tree, item)) continue;
    const int place = count++;
    FRIEND_GROUP* group = FindMyGroupOfNumber(static_cast<int>(-DataOf(tree, item)));
    if (!group) continue;
    // Groups inside the moved one were copied with it.
    group->hItem = item;
    const int order = place - serverGroups;
    if (group != &moved && group->nOrder == order) continue;
    group->nOrder = order;
    OnSaveGroup(static_cast<WPARAM>(group - m_aMyGroups.data()), kGroupModified);
  }
}

// ---- Contacts of a group -------------------------------------------------------------------------------------

void CKivCtrlView::OnRemoveFromGroup() {
  CBaseTreeView* view = ContactTree();
  if (!view) return;
  CTreeCtrl& tree = view->GetTreeCtrl();
  CQQDisplayLock lock;
  FRIEND_INFO* row = GetUser(m_nCurUser);
  if (!row) return;
  const auto used = std::span(m_aMyGroups).first(static_cast<std::size_t>(m_nMyGroups));
  const auto group = std::find_if(used.rbegin(), used.rend(),
                                  [row](const FRIEND_GROUP& slot) { return LeadingNumber(slot.strID) == row->nGroup; });
  if (group == used.rend() || !group->hItem) return;
  const HTREEITEM item = view->FindItemByData(tree.GetChildItem(static_cast<HTREEITEM>(group->hItem)), m_nCurUser);
  if (!item) return;
  tree.DeleteItem(item);
  row->nDeleted = 1;
}

// ---- Adding a friend and finding a user ------------------------------------------------------------------------

void CKivCtrlView::OnAddFriend() {
  if (m_myInfo.nStatus == DIRode::kOffline) {
    ShowPrompt(kLngWords, "Kiv提示：\n无法查找用户，您没有登录到服务器!");
    return;
  }
  ShowToolBarButton(kCmdHiddenButton, FALSE);
  CSearchMainDlg wizard(*this);
  INT_PTR answer = IDCANCEL;
  {
    const ModuleResourceScope resources;
    answer = wizard.DoModal();
  }
  if (answer != IDOK) return;
  if (wizard.m_strUserID.IsEmpty()) {
    ShowPrompt(kLngPrompts, "Kiv提示：\n没有选择好友!");
    return;
  }
  if (wizard.m_strNetAddress.IsEmpty()) {
    AddUserToTree(wizard.m_strUserID, "", kFriendsGroup, wizard.m_strNickname, wizard.m_strAccount, wizard.m_nFace,
                  1);
    return;
  }
  if (SendFriendRequest(wizard.m_strNetAddress, wizard.m_strUserID) == kSendFailed)
    ShowPrompt(kLngPrompts, "Kiv提示：\n向好友发送添加请求失败！");
  else
    ShowPrompt(kLngPrompts, "Kiv提示：\n已向好友发送请求，请等待对方处理！");
}

LRESULT CKivCtrlView::OnFindUser(WPARAM, LPARAM) {
  CBaseTreeView* view = ContactTree();
  if (!view) return 0;
  CSearchUINByIdDlg search(*this);
  search.m_strPrompt = GetLngText(kLngWords, 0,
                                  "请输入要查找的用户号码（例如：00100100001），\n或用户姓名（例如：张三），\n"
                                  "或用户昵称（例如：无敌牛股），\n找到的用户将在用户列表中突出显示。");
  search.m_strCaption = GetLngText(kLngWords, 0, "查找用户");
  search.m_bTreeMode = 1;
  INT_PTR answer = IDCANCEL;
  {
    const ModuleResourceScope resources;
    answer = search.DoModal();
  }
  if (answer != IDOK || search.m_strInput.IsEmpty()) return 1;
  CTreeCtrl& tree = view->GetTreeCtrl();
  HTREEITEM start = search.m_bSearchDown ? tree.GetSelectedItem() : nullptr;
  if (!start) {
    CQQDisplayLock lock;
    const GROUP_INFO* first = m_groups.GetAt(0);
    start = first ? static_cast<HTREEITEM>(first->hItem) : nullptr;
  }
  // Without a server group in the tree the search covers it from its first item.
  if (!start) start = tree.GetRootItem();
  CString key = search.m_strInput;
  key.MakeLower();
  if (HTREEITEM found = view->FindContact(start, key)) tree.SelectItem(found);
  return 1;
}
