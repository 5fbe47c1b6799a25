// What the group-tree and presence code of the panel shares: reading answer nodes, the readers' failure
// notices and the user tree.
#pragma once

#include <vector>

#include "records/GroupInfo.h"
#include "win/cstring.h"
#include "win/treeview.h"

class CBaseTreeView;
class CKivCtrlView;
class CQorNode;

namespace murmelo::panel {

// The user tree's image of a group item.
constexpr int kGroupItemImage = 1;

// Every node the path selects below root, in document order; none for a null root.
std::vector<CQorNode*> SelectedNodes(CQorNode* root, LPCSTR path);

// A reader's failure notice "<failure>：\n<reason>！": the failure text of language group 3007, and the
// reason, or "Kiv提示" of that group when it is empty.
CString ReaderFailureNotice(LPCSTR failureText, const CString& reason);

// Whether the caller runs on the panel's (the user-interface) thread.
bool OnPanelThread(const CKivCtrlView& panel);

// The contact tree of the panel's user list when its window exists; null otherwise.
CBaseTreeView* UserTreeOf(const CKivCtrlView& panel);

inline bool IsHidden(const GROUP_INFO& group) { return (group.nRights & kGroupRightHidden) != 0; }

// A group's item (image kGroupItemImage, data kServerGroupItem) as the last child of parent.
HTREEITEM InsertGroupItem(CTreeCtrl& tree, const CString& name, HTREEITEM parent);
// A contact's item (data: its row) under its group's item, first or last as the label's order value says
// (CKivNetSession::GetContactLabel).
HTREEITEM InsertContactItem(CTreeCtrl& tree, const CString& label, int image, int row, HTREEITEM groupItem,
                            DWORD order);

}  // namespace murmelo::panel
