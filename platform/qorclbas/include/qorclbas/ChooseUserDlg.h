// The client base library's chooser of a user or a group of the workroom: a modal dialog of the library's own
// (template kTemplateId, found whatever module's resources are in force) with the workroom's groups in a tree
// on the left and the users of the selected group in a list on the right.  The tree shows the groups below the
// group Init names, fetched a level at a time at a group's first expansion ("QryChildGroup"); the list shows
// every page of the selected group's users ("QryGroupUser").  Both go through the host's server connection
// ("ZylQorClient", wait mode) on Init's route; a failed request is shown ("查询组失败" or "查询用户失败", the reason
// or "未知的错误") and leaves the tree or list as it was.
//
// OK takes the users selected in the list (several may be), or, with none, the group selected in the tree, as
// the choose type allows; a choice it does not allow is refused with a message and the dialog stays.  Cancel
// (or closing) chooses nothing.  A user's entry carries his account also as its name: the group's user list
// has no other name to give.
//
// Owner thread only, like every window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qorclbas/CJListCtrl.h"
#include "win/dialog.h"
#include "win/treeview.h"

// One chosen user or group.  Texts are NUL-terminated and cut at a character boundary.
struct USERGROUP {
  char szID[13];       // the user's or the group's id
  char szAccount[17];  // the user's account; empty for a group
  char szName[34];     // the group's name; the user's account
  int bIsUser;
};
static_assert(offsetof(USERGROUP, szID) == 0);
static_assert(offsetof(USERGROUP, szAccount) == 13);
static_assert(offsetof(USERGROUP, szName) == 30);

class CChooseUserDlg : public CDialog {
  DECLARE_DYNAMIC(CChooseUserDlg)

 public:
  enum ChooseType { kUsersOrGroups = 0, kUsers = 1, kGroups = 2 };
  static constexpr UINT kTemplateId = 30210;
  static constexpr int kGroupTreeId = 1001;
  static constexpr int kUserListId = 1002;

  explicit CChooseUserDlg(CWnd* pParent = nullptr);

  // The route of the requests (its first 6 characters count), what may be chosen, and the group whose
  // sub-groups the tree shows.
  void Init(LPCSTR route, int chooseType, LPCSTR groupId);

  // After IDOK: the first entry and whether it is a user.  FALSE, with nothing written, when nothing was chosen.
  BOOL GetSelectedUserOrGroup(USERGROUP* record, int* isUser) const;
  // After IDOK: every entry (the dialog keeps them while it lives) and their count; FALSE and 0 when none.
  BOOL GetSelectedUserOrGroup(const USERGROUP** entries, int* count) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  void LoadGroups(HTREEITEM parent, const std::string& groupId);
  void ListUsers(const USERGROUP& group);
  const USERGROUP* SelectedGroup() const;

  std::string m_route;
  int m_nChooseType = kUsersOrGroups;
  std::string m_groupId;
  CTreeCtrl m_tree;
  CCJListCtrl m_users;
  std::vector<USERGROUP> m_groups;     // the tree's groups; an item's data is its index
  std::vector<USERGROUP> m_listed;     // the list's users; a row's data is its index
  std::vector<USERGROUP> m_chosen;
};
