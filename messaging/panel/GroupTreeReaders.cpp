// The readers of the answers that load the organisation: the outer-system login (root group), the group tree
// with its users, and the incremental children of a group.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/LeadingNumber.h"
#include "core/Texts.h"
#include "panel/GroupTreeSupport.h"
#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/BaseTreeView.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::LeadingNumber;
using murmelo::panel::InsertGroupItem;
using murmelo::panel::IsHidden;
using murmelo::panel::ReaderFailureNotice;
using murmelo::panel::SelectedNodes;
using murmelo::Prompt;

namespace {

// The context of the answer about the root's children.
constexpr LPARAM kRootContext = -1;
constexpr int kMaxTableRows = CRowTable<GROUP_INFO>::kMaxRows - 1;

CQorNode* AnswerBody(const CResponse* answer) { return answer ? answer->GetAnswer() : nullptr; }


// A count from the server, kept within what a table can hold.
int CountOf(const CString& text) { return std::clamp(LeadingNumber(text), 0, kMaxTableRows); }

// The fields both group readers take from a group node.
GROUP_INFO GroupRowOf(const CQorNode& group) {
  GROUP_INFO row;
  row.strGroupID = group.GetValue("GroupID");
  row.strName = group.GetValue("Name");
  row.strDesc = group.GetValue("Desc");
  row.strSupGroupID = group.GetValue("SupGroupID");
  row.nChildNum = CountOf(group.GetValue("ChildNum"));
  row.nRights = LeadingNumber(group.GetValue("Rights"));
  row.nExRights = LeadingNumber(group.GetValue("ExRights"));
  row.bSortGroup = CZylQorQQBaseFunction::IsGetValueBOOL(group.GetValue("IsSortGroup")) ? 1 : 0;
  return row;
}

// A group's user as a contact row of the group: offline, shown in the tree, listed.
FRIEND_INFO MemberRow(const CQorNode& user, int group) {
  FRIEND_INFO row = CKivNetSession::GroupUserRow(user, group);
  row.nRights = kFriendRightShown;
  return row;
}

// The users of one group node, read into rows after those already collected.
struct GroupMembers {
  std::vector<FRIEND_INFO>& rows;
  const CString& ownUserId;
  std::size_t room;        // rows the contact table still takes
  bool ownListed = false;  // the own user is among the group's users
  bool overflowed = false; // users were left out for want of room
};

void ReadMembers(CKivNetSession& session, CQorNode& group, int index, GroupMembers& members) {
  std::unordered_map<std::string, std::size_t> rowOfUser;  // the group's first new row of each user id
  for (CQorNode* user : SelectedNodes(&group, "Users/User")) {
    char field[kUserIdFieldSize] = {};
    win::CopyToField(field, user->GetValue("UserID").GetString());
    const CString userId(field);
    if (userId == members.ownUserId) {
      members.ownListed = true;
      continue;
    }
    if (members.rows.size() >= members.room) {
      members.overflowed = true;
      continue;
    }
    rowOfUser.try_emplace(field, members.rows.size());
    members.rows.push_back(MemberRow(*user, index));
  }
  // Only the group's own new rows learn their presence here.
  for (CQorNode* online : SelectedNodes(&group, "OnlineUsers/OnlineUser")) {
    const auto found = rowOfUser.find(online->GetValue("Id").GetString());
    if (found == rowOfUser.end()) continue;
    FRIEND_INFO& row = members.rows[found->second];
    row.strNetAddress = online->GetValue("DN");
    row.nStatus = session.GetUserInfoStatus(row.strNetAddress, online->GetValue("LoginStatus"));
  }
}

// Replaces the group table by the groups of the answer and appends their users; false when the tables had no
// room for all of them.
bool ReadGroupRows(CKivCtrlView& panel, const std::vector<CQorNode*>& groupNodes) {
  const std::size_t groupCount = std::min<std::size_t>(groupNodes.size(), kMaxTableRows);
  std::vector<GROUP_INFO> groups;
  std::vector<FRIEND_INFO> users;
  GroupMembers members{users, panel.m_myInfo.strUserID,
                       static_cast<std::size_t>(std::max(panel.m_contacts.Room(), 0))};
  for (std::size_t i = 0; i < groupCount; ++i) {
    GROUP_INFO group = GroupRowOf(*groupNodes[i]);
    group.strLoadTime = panel.m_strGroupLoadTime;
    group.nLayer = group.strGroupID == panel.m_strRootGroupID ? 1 : LeadingNumber(groupNodes[i]->GetValue("Layer"));
    groups.push_back(group);
    ReadMembers(panel, *groupNodes[i], static_cast<int>(i), members);
  }
  panel.m_groups.Replace(std::move(groups));
  if (members.ownListed) {
    panel.m_myInfo.bGroupMember = 1;
    panel.LoadNewUserLists();
  }
  panel.AppendContacts(users);
  return groupCount == groupNodes.size() && !members.overflowed;
}

// The role rights of the answer's group users, on every row of each user.
void ApplyRoleRights(CKivNetSession& session, CQorNode& body) {
  for (CQorNode* groupUser : SelectedNodes(&body, "GroupUsers/GroupUser")) {
    const int rights = LeadingNumber(groupUser->GetValue("RoleRights1")) |
                       LeadingNumber(groupUser->GetValue("RoleRights2")) |
                       LeadingNumber(groupUser->GetValue("RoleRights3"));
    session.FindUserIndex(groupUser->GetValue("UserID"), 1);
    for (int row : session.m_userIndex.Hits()) session.m_contacts.GetAt(row)->nRights = rights;
  }
}

// Adds the group of the node as the next row with its tree item under parentItem (none while hidden); a
// group with children asks for them.  False when the table has no room.
bool AddChildGroup(CKivCtrlView& panel, CTreeCtrl& tree, std::vector<GROUP_INFO>& groups, const CQorNode& node,
                   HTREEITEM parentItem, bool readUserSort) {
  if (groups.size() >= static_cast<std::size_t>(kMaxTableRows)) return false;
  GROUP_INFO group = GroupRowOf(node);
  if (readUserSort) group.bUserSort = CZylQorQQBaseFunction::IsGetValueBOOL(node.GetValue("IsUserSort")) ? 1 : 0;
  if (!IsHidden(group)) group.hItem = InsertGroupItem(tree, group.strName, parentItem);
  if (group.nChildNum > 0) {
    // Its children come with the answer to a request of their own.
    panel.m_nExpectedGroups += group.nChildNum;
    panel.PostMessage(CKivCtrlView::kMsgRequestGroupTree, 0, static_cast<LPARAM>(groups.size()));
  }
  groups.push_back(group);
  return true;
}

// The answer about the root: a new table of the root and its children.
void AddRootChildren(CKivCtrlView& panel, CTreeCtrl& tree, const std::vector<CQorNode*>& groupNodes) {
  GROUP_INFO root;
  root.bRoot = 1;
  root.strGroupID = panel.m_strRootGroupID;
  root.strName = panel.m_strRootGroupName;
  root.strSupGroupID = panel.m_strRootGroupID;
  root.nChildNum = static_cast<int>(std::min<std::size_t>(groupNodes.size(), kMaxTableRows));
  root.hItem = InsertGroupItem(tree, root.strName, TVI_ROOT);
  std::vector<GROUP_INFO> groups{root};
  panel.m_nExpectedGroups = 1;
  for (CQorNode* node : groupNodes) {
    if (!AddChildGroup(panel, tree, groups, *node, static_cast<HTREEITEM>(root.hItem), false)) break;
    // The root's answer names every group of the first level.
    ++panel.m_nExpectedGroups;
  }
  panel.m_groups.Replace(std::move(groups));
}

// The answer about a group of the table: its children after the rows there are, under its item (the root's
// when it has none).
void AddSubgroups(CKivCtrlView& panel, CTreeCtrl& tree, const std::vector<CQorNode*>& groupNodes, int parent) {
  std::vector<GROUP_INFO> groups(panel.m_groups.Rows().begin(), panel.m_groups.Rows().end());
  const HANDLE parentItem = groups[static_cast<std::size_t>(parent)].hItem;
  const auto under = static_cast<HTREEITEM>(parentItem ? parentItem : groups.front().hItem);
  for (CQorNode* node : groupNodes)
    if (!AddChildGroup(panel, tree, groups, *node, under, true)) break;
  panel.m_groups.Replace(std::move(groups));
}

// Every group arrived: the tree opens and every group's users are asked for.
void QueryAllGroupUsers(CKivCtrlView& panel, CTreeCtrl& tree) {
  tree.Expand(tree.GetRootItem(), TVE_EXPAND);
  for (int group = 0; group < panel.m_groups.GetCount(); ++group)
    panel.PostMessage(CKivCtrlView::kMsgQueryGroupUsers, static_cast<WPARAM>(group));
}

}  // namespace

// ---- The outer-system login ------------------------------------------------------------------------------

int CKivCtrlView::ReadAppSystem(CResponse* answer) {
  CQQDisplayLock lock;
  CQorNode* appSystem = nullptr;
  CQorNode* body = AnswerBody(answer);
  if (!body || !body->SelectSingleNode("AppSystem", &appSystem)) {
    AddNotice(ReaderFailureNotice("查询外围系统失败", Prompt("无法找到用户节点！")));
    return 0;
  }
  m_nOptionBits |= kOptionOfflineRecords | kOptionGroupWording;
  m_strRootGroupName = appSystem->GetValue("Name");
  m_strRootGroupID = appSystem->GetValue("RootGroupID");
  m_strRootSortID = appSystem->GetValue("RootSortID");
  return 1;
}

// ---- The whole group tree --------------------------------------------------------------------------------

bool CKivCtrlView::ReadGroupTree(CResponse* answer) {
  CQQDisplayLock lock;
  if (!murmelo::panel::UserTreeOf(*this)) return true;
  CQorNode* body = AnswerBody(answer);
  CQorNode* groupsNode = nullptr;
  if (!body || !body->SelectSingleNode("Groups", &groupsNode)) {
    AddNotice(ReaderFailureNotice("查询用户组列表失败", Prompt("无法找到组节点！")));
    return false;
  }
  const std::vector<CQorNode*> groupNodes = SelectedNodes(groupsNode, "Group");
  bool complete = true;
  if (!groupNodes.empty()) complete = ReadGroupRows(*this, groupNodes);
  ApplyRoleRights(*this, *body);
  if (!complete) AddNotice(ReaderFailureNotice("查询用户组列表失败", Prompt("联系人数量已达上限")));
  return true;
}

// ---- Children of a group ---------------------------------------------------------------------------------

bool CKivCtrlView::ReadGroupChildren(CResponse* answer) {
  CQQDisplayLock lock;
  CBaseTreeView* tree = murmelo::panel::UserTreeOf(*this);
  if (!tree) return true;
  CQorNode* groupsNode = nullptr;
  CQorNode* body = AnswerBody(answer);
  if (!body || !body->SelectSingleNode("Groups", &groupsNode)) {
    const LPCSTR failure = (m_nOptionBits & kOptionGroupWording) ? "查询用户组列表失败" : "查询Zylmar在线列表失败";
    AddNotice(ReaderFailureNotice(failure, Prompt("无法找到用户节点！")));
    return false;
  }
  const std::vector<CQorNode*> groupNodes = SelectedNodes(groupsNode, "Group");
  const auto context = static_cast<LPARAM>(answer->m_dwContext);
  const bool knownGroup = context >= 0 && context < m_groups.GetCount();
  if (!groupNodes.empty() && context == kRootContext)
    AddRootChildren(*this, *tree, groupNodes);
  else if (!groupNodes.empty() && knownGroup)
    AddSubgroups(*this, *tree, groupNodes, static_cast<int>(context));
  else if (groupNodes.empty() && knownGroup)
    m_nExpectedGroups -= m_groups.GetAt(static_cast<int>(context))->nChildNum;
  if (m_groups.GetCount() == m_nExpectedGroups) QueryAllGroupUsers(*this, *tree);
  return true;
}
