/*
 * Lays out the news view as three docked panes, tree, list and page, and passes keys and changes
 * of user on to them. Creating the view makes and docks the panes and builds the tree at once if
 * the user's folder is known; otherwise the build waits until the view is shown or
 * ServeTheUserInEveryView runs. m_bTreeBuilt lets just one of these through until ForgetTheUser
 * clears it. Each view enters itself in a shared list when constructed, which is how the calls for
 * all views reach it.
 */
#include "views/ZylTyrnBaseView.h"

#include <vector>

#include "core/NewsmereModule.h"
#include "html/KivHtmlViewCtrl_Tyrnex.h"
#include "list/ZylTyrnListWnd.h"
#include "zylfc/SystemInformation.h"

namespace {

constexpr int kPaneKind = 3;
constexpr int kPaneOption = 1;
constexpr RECT kPaneRect{0, 0, 250, 250};
constexpr int kSideRightOf = 3;
constexpr int kSideBelowOrRight = 4;
constexpr double kListShare = 0.7;
constexpr double kHtmlShare = 0.8;
constexpr int kReflashReason = 1;

// Made on first use, so it exists by the time a view's constructor adds to it. It has no lock:
// views must be made, destroyed and walked on the same thread.
std::vector<CZylTyrnBaseView*>& LiveViews() {
  static std::vector<CZylTyrnBaseView*> views;
  return views;
}

// Counts child windows as well, because the focus may be in a control inside the pane; without a
// focus window the answer is false.
bool IsWithin(HWND window, const CWnd& container) {
  const HWND outer = container.GetSafeHwnd();
  return outer && window && (window == outer || ::IsChild(outer, window));
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylTyrnBaseView, CZylView)

BEGIN_MESSAGE_MAP(CZylTyrnBaseView, CZylView)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CZylTyrnBaseView::CZylTyrnBaseView() { LiveViews().push_back(this); }

CZylTyrnBaseView::~CZylTyrnBaseView() { std::erase(LiveViews(), this); }

CZylTyrnBaseView* CZylTyrnBaseView::Containing(const CWnd& window) {
  for (CWnd* parent = window.GetParent(); parent; parent = parent->GetParent())
    if (auto* view = dynamic_cast<CZylTyrnBaseView*>(parent)) return view;
  return nullptr;
}

// Null until the pane has made its view, so callers test the result.
CZylTyrnListWnd* CZylTyrnBaseView::GetListWnd() const {
  return dynamic_cast<CZylTyrnListWnd*>(m_listPane.GetZylWndView());
}

CKivHtmlViewCtrl_Tyrnex* CZylTyrnBaseView::GetHtmlView() const {
  return dynamic_cast<CKivHtmlViewCtrl_Tyrnex*>(m_htmlPane.GetZylWndView());
}

int CZylTyrnBaseView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  {
    // The inner braces end this scope before RestoreModelessMiniDockStatus is called.
    const newsmere::ModuleResourceScope resources;
    // The list is docked against the tree and the page against the list, so all three must exist;
    // if one is missing, none is docked here, but those that exist are still shown.
    if (CreatePanes()) {
      DockZylWnd(&m_listPane, &m_treeWnd, kSideRightOf, kListShare, 1, 1);
      DockZylWnd(&m_htmlPane, &m_listPane, kSideBelowOrRight, kHtmlShare, 1, 1);
    }
    for (CZylWnd* pane : {static_cast<CZylWnd*>(&m_treeWnd), &m_listPane, &m_htmlPane})
      if (pane->GetSafeHwnd()) pane->Show(1, -1);
    if (UserFolderKnown()) BuildTree();
    // Posted, not sent, so it is handled after creation is over and after the tree control has
    // taken the focus in its own OnCreate; the list has it in the end.
    if (CZylTyrnListWnd* list = GetListWnd())
      list->PostMessage(kZylProcessorMessage, newsmere::kCodeListFocus, 0);
  }
  RestoreModelessMiniDockStatus();
  return 0;
}

// True when all three panes exist.
bool CZylTyrnBaseView::CreatePanes() {
  struct Pane {
    CZylWnd* wnd;
    const char* title;
    UINT id;
    int flag;
    CRuntimeClass* viewClass;
  };
  const Pane panes[] = {
      {&m_treeWnd, "新闻分类", kTreePaneId, 1, nullptr},
      {&m_listPane, "文章列表", kListPaneId, 0, RUNTIME_CLASS(CZylTyrnListWnd)},
      {&m_htmlPane, "新闻内容", kHtmlPaneId, 0, RUNTIME_CLASS(CKivHtmlViewCtrl_Tyrnex)},
  };
  // A pane that fails doesn't stop the others from being made; it only turns the result false.
  bool all = true;
  for (const Pane& pane : panes) {
    if (pane.wnd->Create(pane.title, kPaneKind, kPaneRect, kPaneOption, pane.id, this, pane.flag, pane.viewClass))
      pane.wnd->LockDockStatus(1);
    else
      all = false;
  }
  return all;
}

BOOL CZylTyrnBaseView::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    PostEscapeToHostView();
    // Blanks the message, so that code looking at it after this call no longer finds an Esc key
    // press.
    pMsg->message = 0;
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
    MoveFocusOn();
    return TRUE;
  }
  return CZylView::PreTranslateMessage(pMsg);
}

// The host view is the one whose mini dock holds the window this view fills (a template window docked in
// another module's view), else the nearest view above this one, else the window this view lies in.
void CZylTyrnBaseView::PostEscapeToHostView() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CWnd* host = nullptr;
  if (const auto* pane = dynamic_cast<const CZylWnd*>(parent)) host = pane->GetParentView();
  // The search starts at the parent, so this view can't pick itself as its host.
  for (CWnd* above = parent; !host && above; above = above->GetParent())
    if (dynamic_cast<CZylView*>(above)) host = above;
  (host ? host : parent)->PostMessage(kZylProcessorMessage, newsmere::kCodeHostEscape, 0);
}

// The list hands the focus to the page, the tree to the list, and everything else, the page
// included, to the tree. Without a list the focus goes to the tree; without a page it stays in the
// list.
void CZylTyrnBaseView::MoveFocusOn() {
  const HWND focus = ::GetFocus();
  CZylTyrnListWnd* list = GetListWnd();
  if (list && IsWithin(focus, *list)) {
    if (CKivHtmlViewCtrl_Tyrnex* html = GetHtmlView()) ::SetFocus(html->GetBrowserWindow());
    return;
  }
  if (list && IsWithin(focus, m_treeWnd)) {
    list->SetFocus();
    return;
  }
  CZylTyrnTreeCtrl& tree = m_treeWnd.GetTreeCtrl();
  if (!tree.GetSafeHwnd()) return;
  tree.SetFocus();
  tree.Invalidate();
}

bool CZylTyrnBaseView::UserFolderKnown() {
  const LPCSTR folder = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserFolder);
  return folder && *folder;
}

void CZylTyrnBaseView::BuildTree() {
  if (m_bTreeBuilt || !m_treeWnd.GetSafeHwnd()) return;
  // Set before the message is sent, because SendMessage returns only when the build is done; a
  // show message handled meanwhile finds the flag set and doesn't build a second tree.
  m_bTreeBuilt = true;
  const newsmere::ModuleResourceScope resources;
  m_treeWnd.SendMessage(newsmere::kMsgBuildTree);
}

// Walks the live list itself, so no view may be constructed or destroyed during the calls.
void CZylTyrnBaseView::ForgetTheUserInEveryView() {
  for (CZylTyrnBaseView* view : LiveViews()) view->ForgetTheUser();
}

void CZylTyrnBaseView::ServeTheUserInEveryView() {
  for (CZylTyrnBaseView* view : LiveViews()) view->ServeTheUser();
}

void CZylTyrnBaseView::ForgetTheUser() {
  if (m_treeWnd.GetSafeHwnd()) m_treeWnd.ForgetCategories();
  m_bTreeBuilt = false;
}

// A hidden view is passed over here; OnShowWindow builds its tree when it appears.
void CZylTyrnBaseView::ServeTheUser() {
  if (GetSafeHwnd() && IsWindowVisible() && UserFolderKnown()) BuildTree();
}

void CZylTyrnBaseView::OnShowWindow(BOOL bShow, UINT nStatus) {
  CZylView::OnShowWindow(bShow, nStatus);
  if (bShow && UserFolderKnown()) BuildTree();
  Reflash(kReflashReason);
  if (m_treeWnd.GetTreeCtrl().GetSafeHwnd()) m_treeWnd.GetTreeCtrl().Invalidate();
}

// ---- The window template -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylTyrnWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylTyrnWnd, CZylWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylTyrnWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The view is named by its runtime class, so each template window gets a new object with its own
  // panes and downloads.
  CreateDocView(RUNTIME_CLASS(CZylTyrnBaseView), nullptr);
  return 0;
}
