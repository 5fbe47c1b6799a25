/*
 * Runs the forum's dock view: it builds a page pane and an editor pane, logs the user in and out
 * by loading forum pages, and lets those pages open the editor. The page view reaches the editor
 * by climbing its parent windows to the dock view, and its pane's tool bar the same way. Login is
 * tried at creation, on showing and on a user's document opening; the last two try it only while
 * no page is loaded. Closing deals with the unsent post first, then logs out, then forgets the
 * user.
 */
#include "forum/QorBbsBaseView.h"

#include <array>

#include "core/ModuleAttachment.h"
#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "forum/BBSCloseDlg.h"
#include "forum/UrlEncoding.h"
#include "panel/PanelSupport.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "win/bitmap.h"
#include "win/window.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kLngToolBars;
using murmelo::kLngWords;

namespace ZylQor_BBS {

namespace {

// ---- The navigation bar ------------------------------------------------------------------------------------

constexpr int kNavigationImageSize = 16;
constexpr COLORREF kNavigationTransparent = 0xFF00FF;
// The order gives each button its place in the bar; the two hidden ids still take up places and
// picture width.
constexpr std::array<UINT, 5> kNavigationButtons = {CBbsHtmlWnd::kCmdForward, CBbsHtmlWnd::kCmdBack,
                                                    CBbsHtmlWnd::kCmdHome, CBbsHtmlWnd::kHiddenButton1,
                                                    CBbsHtmlWnd::kHiddenButton2};

struct NavigationButton {
  UINT id;
  const char* label;
  BOOL enabled;
};
// Back and forward start disabled, as there is no history yet; OnCommandStateChange switches them
// later.
constexpr NavigationButton kLabelledButtons[] = {
    {CBbsHtmlWnd::kCmdForward, "前进", FALSE},
    {CBbsHtmlWnd::kCmdBack, "后退", FALSE},
    {CBbsHtmlWnd::kCmdHome, "首页", TRUE},
};

// ---- Panes -------------------------------------------------------------------------------------------------

constexpr char kContentTitle[] = "内容";
constexpr char kEditorTitle[] = "编辑器";
constexpr int kPaneKind = 1;

// The dock view's editor pane when it has a window.
CBbsEditWnd* EditPaneOf(CQorBbsBaseView* dock) {
  if (!dock) return nullptr;
  CBbsEditWnd& pane = dock->GetEditPane();
  // The pane object exists as a member even when its window was not created, so the handle is what
  // callers must rely on.
  return pane.GetSafeHwnd() ? &pane : nullptr;
}

template <class Wnd>
Wnd* EnclosingWindow(const CWnd& wnd) {
  // The search starts at the parent, so the window itself is never the result, and the nearest
  // match wins.
  for (CWnd* parent = wnd.GetParent(); parent; parent = parent->GetParent())
    if (auto* found = dynamic_cast<Wnd*>(parent)) return found;
  return nullptr;
}

}  // namespace

// ---- The page view -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CBbsHtmlView, CBBSHtmlBaseView)

BEGIN_MESSAGE_MAP(CBbsHtmlView, CBBSHtmlBaseView)
ON_WM_TIMER()
ON_COMMAND(CBbsHtmlWnd::kCmdBack, &CBbsHtmlView::OnBackCommand)
ON_COMMAND(CBbsHtmlWnd::kCmdForward, &CBbsHtmlView::OnForwardCommand)
END_MESSAGE_MAP()

CString CBbsHtmlView::ForumBaseAddress() {
  const CZylQorQQResource* resource = CZylQorQQResource::GetResource();
  return resource ? resource->m_strBbsBaseUrl : CString();
}

CString CBbsHtmlView::LoginAddress() {
  const CString base = ForumBaseAddress();
  if (base.IsEmpty()) return {};
  // Held until the return, so the session's fields are read under the lock.
  CQQDisplayLock lock;
  const CKivNetSession* session = lock.Session();
  if (!session) return {};
  using murmelo::EncodeUrlComponent;
  CString path;
  path.Format(kLoginPath, EncodeUrlComponent(session->m_myInfo.strUserID).GetString(),
              EncodeUrlComponent(session->m_myInfo.strNickname).GetString(),
              EncodeUrlComponent(session->m_strBelongGroupID).GetString(), static_cast<int>(session->m_myInfo.nFace));
  return base + path;
}

BOOL CBbsHtmlView::Login() {
  const CString address = LoginAddress();
  if (address.IsEmpty()) return FALSE;
  // Set before the page loads, so that the login page's relative links already resolve against the
  // forum.
  SetBaseAddress(ForumBaseAddress());
  return Navigate(address);
}

void CBbsHtmlView::Logout() {
  // A focus click still pending would otherwise fire while the close dialog runs its message loop.
  KillTimer(kEditorFocusTimer);
  const CString base = ForumBaseAddress();
  if (base.IsEmpty()) return;
  Navigate(base + kLogoutPath);
  const murmelo::panel::ModuleResourceScope resources;
  CBBSCloseDlg().DoModal();
}

CQorBbsBaseView* CBbsHtmlView::GetDockView() const { return EnclosingWindow<CQorBbsBaseView>(*this); }

void CBbsHtmlView::OnOpenEdit(LPCSTR infoId, LPCSTR answerId, LPCSTR bigClassId, LPCSTR smallClassId, DWORD flags) {
  CBbsEditWnd* pane = EditPaneOf(GetDockView());
  if (!pane) return;
  // Setting the same timer id again restarts the delay, so two quick openings end in one click.
  SetTimer(kEditorFocusTimer, kEditorFocusDelayMs);
  // Despite the name, 1 shows the pane and focuses its editor; 0 would hide it.
  OnCloseEdit(1);
  CBbsEditWnd::OpenRequest request;
  request.infoId = infoId;
  request.answerId = answerId;
  request.bigClassId = bigClassId;
  request.smallClassId = smallClassId;
  request.flags = flags;
  // Without an id there are no elements to look up, so title and content stay empty.
  if (!request.infoId.IsEmpty()) {
    request.pageTitle = PageElementHtml(kTitleElement, request.infoId);
    request.pageContent = PageElementHtml(kContentElement, request.infoId);
  }
  pane->Open(request);
}

CString CBbsHtmlView::PageElementHtml(LPCSTR format, const CString& infoId) const {
  CString id;
  id.Format(format, infoId.GetString());
  HtmlElementInfo element;
  if (!GetElement(id, element)) return {};
  return element.inner.c_str();
}

// The page's show value goes to the pane unchanged, but only exactly 1 also moves the focus.
void CBbsHtmlView::OnCloseEdit(int show) {
  CBbsEditWnd* pane = EditPaneOf(GetDockView());
  if (!pane) return;
  pane->ShowPane(show);
  if (show == 1 && pane->GetEditor()) pane->GetEditor()->SetFocus();
}

void CBbsHtmlView::OnDocumentComplete(LPCSTR url) {
  const CString logoutAddress = ForumBaseAddress() + kLogoutPath;
  // A null url counts as no match and still hides the pane below.
  if (url && logoutAddress.CompareNoCase(url) == 0) {
    if (CZylQorQQResource* resource = CZylQorQQResource::GetResource()) resource->m_nBbsLoggedOut = 1;
  }
  if (CBbsEditWnd* pane = EditPaneOf(GetDockView())) pane->ShowPane(0);
  CBBSHtmlBaseView::OnDocumentComplete(url);
}

void CBbsHtmlView::OnCommandStateChange(long command, BOOL enable) {
  // The view may have no such pane, or the pane no bar; the base class is told of the change
  // either way.
  if (CBbsHtmlWnd* wnd = EnclosingWindow<CBbsHtmlWnd>(*this); wnd && wnd->GetNavigationBar()) {
    if (command == kBackCommand) wnd->GetNavigationBar()->EnableButton(CBbsHtmlWnd::kCmdBack, enable);
    if (command == kForwardCommand) wnd->GetNavigationBar()->EnableButton(CBbsHtmlWnd::kCmdForward, enable);
  }
  CBBSHtmlBaseView::OnCommandStateChange(command, enable);
}

void CBbsHtmlView::OnGoBack() { GoBack(); }

void CBbsHtmlView::OnBackCommand() { OnGoBack(); }

void CBbsHtmlView::OnForwardCommand() { GoForward(); }

void CBbsHtmlView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kEditorFocusTimer) {
    // Windows timers repeat, so it is stopped here to make the click happen once.
    KillTimer(kEditorFocusTimer);
    FocusEditor();
  }
  CBBSHtmlBaseView::OnTimer(nIDEvent);
}

// A click into the editor puts its caret there; mouse messages carry client coordinates.
void CBbsHtmlView::FocusEditor() {
  CBbsEditWnd* pane = EditPaneOf(GetDockView());
  CWnd* editor = pane ? pane->GetEditor() : nullptr;
  if (!editor || !editor->GetSafeHwnd()) return;
  const LPARAM point = MAKELPARAM(kEditorFocusOffset, kEditorFocusOffset);
  // Posted, not sent: the editor handles the click only after this method has returned to the
  // message loop, while SetFocus takes effect at once.
  editor->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
  editor->PostMessage(WM_LBUTTONUP, MK_LBUTTON, point);
  editor->SetFocus();
}

// ---- The content pane --------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CBbsHtmlWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CBbsHtmlWnd, CZylWnd)
ON_WM_CREATE()
ON_COMMAND(CBbsHtmlWnd::kCmdForward, &CBbsHtmlWnd::OnForward)
ON_COMMAND(CBbsHtmlWnd::kCmdBack, &CBbsHtmlWnd::OnBack)
ON_COMMAND(CBbsHtmlWnd::kCmdHome, &CBbsHtmlWnd::OnHome)
ON_COMMAND(CBbsHtmlWnd::kCmdRefresh, &CBbsHtmlWnd::OnRefresh)
END_MESSAGE_MAP()

int CBbsHtmlWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CreateNavigationBar();
  return 0;
}

void CBbsHtmlWnd::CreateNavigationBar() {
  const murmelo::panel::ModuleResourceScope resources;
  // The picture must cover every place of the bar: 5 buttons of 16 pixels make it 80 wide and 16
  // high.
  win::RegisterBitmapResource(
      murmelo::ModuleInstance(), kNavigationBarId,
      win::PlaceholderPicture(kNavigationBarId, kNavigationImageSize * static_cast<int>(kNavigationButtons.size()),
                              kNavigationImageSize));
  m_pNavigationBar = LoadToolBar(kNavigationBarId, kNavigationTransparent, kNavigationButtons.data(),
                                 static_cast<int>(kNavigationButtons.size()), kNavigationImageSize,
                                 kNavigationImageSize, GetLngText(kLngToolBars, 0, kNavigationBarName), this, this);
  // The pane still works without a bar; m_pNavigationBar then stays null, which
  // OnCommandStateChange checks.
  if (!m_pNavigationBar) return;
  m_pNavigationBar->RegisterLanguageKeyID(kLngToolBars, kNavigationBarId);
  for (const NavigationButton& button : kLabelledButtons) {
    m_pNavigationBar->SetButtonText(button.id, GetLngText(kLngToolBars, 0, button.label), "", "", 0);
    m_pNavigationBar->EnableButton(button.id, button.enabled);
  }
  m_pNavigationBar->ShowToolBarButton(kHiddenButton1, FALSE);
  m_pNavigationBar->ShowToolBarButton(kHiddenButton2, FALSE);
}

void CBbsHtmlWnd::OnForward() {
  if (CBbsHtmlView* view = GetHtmlView()) view->GoForward();
}

void CBbsHtmlWnd::OnBack() {
  // Goes through the OnGoBack hook, the same route as the view's own back command.
  if (CBbsHtmlView* view = GetHtmlView()) view->OnGoBack();
}

void CBbsHtmlWnd::OnHome() {
  // Home loads the login page anew, with the user's current data, and does nothing when there is
  // no login address.
  if (CBbsHtmlView* view = GetHtmlView()) view->Login();
}

// The reloaded page is already in the view's page list.
void CBbsHtmlWnd::OnRefresh() {
  CBbsHtmlView* view = GetHtmlView();
  if (!view) return;
  // Must come before Refresh: page loads are synchronous, so the completion can arrive inside that
  // call.
  view->SkipNextCompletion();
  view->Refresh();
}

// ---- The dock view -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CQorBbsBaseView, CZylView)

BEGIN_MESSAGE_MAP(CQorBbsBaseView, CZylView)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CQorBbsBaseView::CQorBbsBaseView() = default;
CQorBbsBaseView::~CQorBbsBaseView() = default;

int CQorBbsBaseView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  {
    // The inner block ends the resource scope before the login page is loaded.
    const murmelo::panel::ModuleResourceScope resources;
    const bool content = CreateContentPane();
    const bool editor = CreateEditorPane();
    // Docking needs both windows. If either could not be made, the view is still created, without
    // the split.
    if (content && editor) DockZylWnd(&m_editPane, &m_contentPane, kEditorSide, kEditorShare, 0, 0);
  }
  RestoreModelessMiniDockStatus();
  // Does nothing while the forum base address is unknown; OnShowWindow tries again.
  if (CBbsHtmlView* view = GetContentView()) view->Login();
  return 0;
}

bool CQorBbsBaseView::CreateContentPane() {
  if (!m_contentPane.Create(GetLngText(kLngWords, 0, kContentTitle), kPaneKind, RECT{}, 0, kContentPaneId, this, 1,
                            RUNTIME_CLASS(CBbsHtmlView)))
    return false;
  m_contentPane.LockDockStatus(1);
  m_contentPane.Show(1);
  return true;
}

// The pane's editor loads the editor page itself when it is made.
bool CQorBbsBaseView::CreateEditorPane() {
  if (!m_editPane.Create(GetLngText(kLngWords, 0, kEditorTitle), kPaneKind, RECT{}, 0, kEditorPaneId, this, 1))
    return false;
  m_editPane.LockDockStatus(1);
  // Hidden until a page calls OnOpenEdit.
  m_editPane.Show(0);
  return true;
}

// The host makes its dock views when the module registers them, before the login answer has given the forum
// base address; such a view logs in when it is first shown.
void CQorBbsBaseView::OnShowWindow(BOOL bShow, UINT nStatus) {
  CZylView::OnShowWindow(bShow, nStatus);
  CBbsHtmlView* view = GetContentView();
  // An empty location means no page has been loaded, so showing the view again keeps the page it
  // had.
  if (bShow && view && view->GetLocationURL().IsEmpty()) view->Login();
}

int CQorBbsBaseView::OnCloseZylView() {
  // Comes before the logout, so a post the writer chooses to send goes out while he is still
  // logged in.
  if (m_editPane.GetSafeHwnd()) m_editPane.LeaveForum();
  if (CBbsHtmlView* view = GetContentView()) {
    view->Logout();
    // Comes after Logout, so that the logout page is forgotten too and the empty location lets the
    // next user log in.
    view->ForgetUser();
  }
  return 1;
}

// The next user's login: a view on show logs him in; a hidden one logs in when it is shown.
int CQorBbsBaseView::OnOpenUserDocument(LPCSTR, LPCSTR) {
  CBbsHtmlView* view = GetContentView();
  // The location test avoids a second login when showing the view has already done it.
  if (view && IsWindowVisible() && view->GetLocationURL().IsEmpty()) view->Login();
  return 1;
}

// The host keeps its dock views: a closed one is hidden.
void CQorBbsBaseView::OnClose() {
  // OnCloseZylView always gives 1, so the view is hidden every time, after the logout has
  // finished.
  if (OnCloseZylView()) ShowWindow(SW_HIDE);
}

}  // namespace ZylQor_BBS
