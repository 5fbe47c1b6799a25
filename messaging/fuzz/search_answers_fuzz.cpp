// Answers the find/add user wizard reads: a server group list (every group of it then opened, so that a second
// reading of the same list is built below loaded groups, whatever parents they name) and a user list.  The
// group tree stays no deeper than its root and one level per group, and every listed row carries its user.
#include <algorithm>
#include <functional>
#include <memory>

#include "FuzzModule.h"
#include "dialogs/SearchMainDlg.h"
#include "panel/PanelSupport.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylQorClient.h"
#include "zyltest/FuzzSupport.h"

namespace {

CWnd& Parent() {
  static CWnd& parent = [] {
    auto* made = new CWnd;
    made->CreateEx(0, nullptr, "search", WS_OVERLAPPED, RECT{0, 0, 400, 300}, nullptr, 0);
    return std::ref(*made);
  }();
  return parent;
}

void MakePage(CZylDialog& page) {
  const murmelo::panel::ModuleResourceScope resources;
  if (!page.Create(page.GetTemplateID(), &Parent())) zyltest::FuzzSetupFailed("a page of the wizard");
}

void Deliver(CWnd& page, LPCSTR name, const CString& text) {
  std::unique_ptr<CResponse> answer = CResponse::CreateFromXML(name, text);
  answer->m_dwFlags |= CResponse::kDeletedByReceiver;
  page.SendMessage(WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(answer.release()));
}

int Depth(CTreeCtrl& tree, HTREEITEM first) {
  int deepest = 0;
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item))
    deepest = std::max(deepest, 1 + Depth(tree, tree.GetChildItem(item)));
  return deepest;
}

void ExpandAll(CTreeCtrl& tree, HTREEITEM first) {
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    tree.Expand(item, TVE_EXPAND);
    ExpandAll(tree, tree.GetChildItem(item));
  }
}

void CheckGroupList(CKivCtrlView& panel, const CString& text) {
  CSearchGroupPage page(panel);
  MakePage(page);
  Deliver(page, "QryChildGroup", text);
  ExpandAll(page.GetTree(), page.GetTree().GetRootItem());
  Deliver(page, "QryChildGroup", text);
  zyltest::FuzzRequire(Depth(page.GetTree(), page.GetTree().GetRootItem()) <= page.GetGroupCount() + 1,
                       "no group is entered below itself");
  page.DestroyWindow();
}

void CheckUserList(CKivCtrlView& panel, const CString& text) {
  CSearchResultPage page(panel);
  MakePage(page);
  page.FillFromAnswer(*CResponse::CreateFromXML("QryOnlineUser", text));
  CSortListCtrl& list = page.GetList();
  for (int row = 0; row < list.GetItemCount(); ++row)
    zyltest::FuzzRequire(list.GetItemData(row) != 0, "a listed row carries its user");
  page.DestroyWindow();
}

}  // namespace

ZYL_FUZZ_TARGET(search_answers)(const std::uint8_t* data, std::size_t size) {
  CKivCtrlView& panel = *FuzzModule().GetQQDisplay(0);
  panel.m_myInfo.strUserID = "me";
  const CString text(zyltest::FuzzText({data, size}));
  CheckGroupList(panel, text);
  CheckUserList(panel, text);
  // What the pages posted and queued (the next request, failed sends) is handled, so nothing piles up.
  for (MSG message{}; ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageA(&message);
  panel.m_lstNotices.clear();
  zylfc::ClearNotices();
  return 0;
}
