/*
 * Turns node queries into vectors, words failure notices, and finds and fills the contact tree for
 * the panel. The functions keep no state of their own. Contact items need the handle of a group
 * item, so groups go in first, and a null from UserTreeOf means there is no tree to fill.
 */
#include "panel/GroupTreeSupport.h"

#include "panel/KivCtrlView.h"
#include "panel/PanelSupport.h"
#include "views/LinkManView.h"
#include "zylfc/QorNode.h"
#include "zylfclng/ZylFCLng.h"

namespace murmelo::panel {

std::vector<CQorNode*> SelectedNodes(CQorNode* root, LPCSTR path) {
  std::vector<CQorNode*> nodes;
  CNodeList list;
  if (!root || root->SelectNodes(path, &list) == 0) return nodes;
  for (int i = 0; i < list.GetCount(); ++i) nodes.push_back(list.GetAt(i));
  return nodes;
}

CString ReaderFailureNotice(LPCSTR failureText, const CString& reason) {
  CString notice;
  // The temporaries live until Format returns, so the raw pointers taken from them stay valid
  // during the call.
  notice.Format("%s：\n%s！", GetLngText(kLngWords, 0, failureText).GetString(),
                reason.IsEmpty() ? GetLngText(kLngWords, 0, "Kiv提示").GetString() : reason.GetString());
  return notice;
}

bool OnPanelThread(const CKivCtrlView& panel) {
  // A panel without a window gives false even on the user-interface thread, so false alone does
  // not prove that another thread is calling.
  return panel.m_hWnd && ::GetWindowThreadProcessId(panel.m_hWnd, nullptr) == ::GetCurrentThreadId();
}

CBaseTreeView* UserTreeOf(const CKivCtrlView& panel) {
  CLinkManView* userList = panel.GetUserList();
  CBaseTreeView* tree = userList ? userList->GetContactTree() : nullptr;
  return tree && tree->GetSafeHwnd() ? tree : nullptr;
}

HTREEITEM InsertGroupItem(CTreeCtrl& tree, const CString& name, HTREEITEM parent) {
  return tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, name, kGroupItemImage,
                         kGroupItemImage, 0, 0, kServerGroupItem, parent, TVI_LAST);
}

HTREEITEM InsertContactItem(CTreeCtrl& tree, const CString& label, int image, int row, HTREEITEM groupItem,
                            DWORD order) {
  const HTREEITEM place = order == CKivNetSession::kOrderShown ? TVI_FIRST : TVI_LAST;
  return tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label, image, image, 0, 0, row,
                         groupItem, place);
}

}  // namespace murmelo::panel
