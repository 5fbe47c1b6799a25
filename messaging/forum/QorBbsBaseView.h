// The forum dock view (host view 3023, "论坛") and its content pane.
//
// CQorBbsBaseView holds two windows of its mini dock: the content pane (CBbsHtmlWnd, kContentPaneId), whose
// view CBbsHtmlView shows the forum's pages, and under it the editor pane (CBbsEditWnd, kEditorPaneId,
// 40% of the height, hidden until a page opens it) in which the user writes a post.
//
// Forum addresses are the resource object's forum base address (m_strBbsBaseUrl, from the login answer's
// "BbsSvr" service) followed by a path; the content view's base address is set to it, so relative links
// resolve and the pages count as the forum's site (CBBSHtmlBaseView::SendRequest).  With an empty base
// address there is no login, no logout page and no close dialog; the panes still exist.
//  - Login, when the view is made and by the home button: the content view loads kLoginPath filled with the
//    own user id, display name ("Name"), group id ("BelongGroupID") and face number, each URL-encoded.  A
//    view made before the forum base address was known (the host makes dock views at registration) logs in
//    when it is shown without a page.
//  - Logout, when the host closes the view at the log-off or the user closes it (OnCloseZylView): the content
//    view loads kLogoutPath and the close dialog (CBBSCloseDlg) waits until that page has loaded or its own
//    time limit has passed; then the view forgets every page of the user, and the next login logs in anew.  The completed
//    logout page (its address compared without regard to case) sets the resource object's forum-closed flag.
//  - Every completed page hides the editor pane.  A page's OpenEdit opens the pane for a new post, an edit, a
//    reply or a quote (CBbsEditWnd::Open with the page's "Title_<id>" and "Content_<id>"), and half a second
//    later (kEditorFocusTimer) clicks into the editor and gives it the focus; CloseEdit hides it.
//
// The content pane's tool bar kNavigationBarId: kCmdForward "前进" and kCmdBack "后退" (disabled until the
// view's history allows them), kCmdHome "首页" (the login page); command kCmdRefresh reloads the page shown.
//
// User-interface thread only.  Page loads are synchronous on it.
#pragma once

#include "forum/BBSHtmlBaseView.h"
#include "forum/BbsEditWnd.h"
#include "win/cstring.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

namespace ZylQor_BBS {

class CQorBbsBaseView;

// The forum's page view: the base view's script bridge, with the editor hooks filled on the dock view's
// editor pane, the logout detection and the back and forward buttons of its pane.
class CBbsHtmlView : public CBBSHtmlBaseView {
  DECLARE_DYNCREATE(CBbsHtmlView)

 public:
  static constexpr UINT_PTR kEditorFocusTimer = 128;
  static constexpr UINT kEditorFocusDelayMs = 500;
  // Where in the editor the focus click lands, from its top-left corner.
  static constexpr int kEditorFocusOffset = 3;
  static constexpr char kLoginPath[] = "/Qor_BBS/QorLogin.aspx?ID=%s&Name=%s&GroupID=%s&Face=%d";
  static constexpr char kLogoutPath[] = "/Qor_BBS/close.aspx";
  static constexpr char kTitleElement[] = "Title_%s";
  static constexpr char kContentElement[] = "Content_%s";

  // The forum base address (the resource object's; empty without one).
  static CString ForumBaseAddress();
  // The login page of the own user, empty without a forum base address or a session.
  static CString LoginAddress();
  // Loads the login page; FALSE when there is none or it could not be loaded.
  BOOL Login();
  // Loads the logout page and waits in the close dialog; nothing without a forum base address.
  void Logout();
  // The dock view holding this view, or null.
  CQorBbsBaseView* GetDockView() const;

  void OnOpenEdit(LPCSTR infoId, LPCSTR answerId, LPCSTR bigClassId, LPCSTR smallClassId, DWORD flags) override;
  void OnCloseEdit(int show) override;
  void OnDocumentComplete(LPCSTR url) override;
  void OnCommandStateChange(long command, BOOL enable) override;
  // The view's own history, whatever the history mode.
  void OnGoBack() override;

 protected:
  void OnTimer(UINT_PTR nIDEvent);
  void OnBackCommand();
  void OnForwardCommand();

  DECLARE_MESSAGE_MAP()

 private:
  CString PageElementHtml(LPCSTR format, const CString& infoId) const;
  void FocusEditor();
};

// The content pane: the navigation tool bar over the page view.
class CBbsHtmlWnd : public CZylWnd {
  DECLARE_DYNCREATE(CBbsHtmlWnd)

 public:
  static constexpr UINT kNavigationBarId = 3031;
  static constexpr const char* kNavigationBarName = "显示工具条";
  static constexpr UINT kCmdForward = 42871;
  static constexpr UINT kCmdBack = 42872;
  static constexpr UINT kCmdHome = 3507;
  static constexpr UINT kCmdRefresh = 3509;
  // Places of the bar that stay hidden here.
  static constexpr UINT kHiddenButton1 = 3335;
  static constexpr UINT kHiddenButton2 = 42843;

  CBbsHtmlView* GetHtmlView() const { return dynamic_cast<CBbsHtmlView*>(GetZylWndView()); }
  CZylToolBar* GetNavigationBar() const { return m_pNavigationBar; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnForward();
  void OnBack();
  void OnHome();
  void OnRefresh();

  DECLARE_MESSAGE_MAP()

 private:
  void CreateNavigationBar();

  CZylToolBar* m_pNavigationBar = nullptr;  // the pane's
};

class CQorBbsBaseView : public CZylView {
  DECLARE_DYNCREATE(CQorBbsBaseView)

 public:
  static constexpr UINT kContentPaneId = 1;
  static constexpr UINT kEditorPaneId = 2;
  // The editor pane's place: below the content pane, this share of the height.
  static constexpr int kEditorSide = kZylSideBottom;
  static constexpr double kEditorShare = 0.4;

  CQorBbsBaseView();
  ~CQorBbsBaseView() override;

  // The host closes the view (at every log-off) or WM_CLOSE does (and hides the view): a post still in the
  // editor is offered to its writer (CBbsEditWnd::LeaveForum), the forum logout follows (when the content view
  // exists), then the content view forgets the user's pages, key/value map and answers
  // (CBBSHtmlBaseView::ForgetUser), so Back leads nowhere and the next showing logs in again.  Always 1.
  int OnCloseZylView() override;
  // The user's document opened: a view on show without a page logs the new user in.  Always 1.
  int OnOpenUserDocument(LPCSTR documentPath, LPCSTR text) override;

  CBbsHtmlWnd& GetContentPane() { return m_contentPane; }
  CBbsEditWnd& GetEditPane() { return m_editPane; }
  // The content pane's page view; null before the pane is made.
  CBbsHtmlView* GetContentView() const { return m_contentPane.GetHtmlView(); }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnClose();

  DECLARE_MESSAGE_MAP()

 private:
  bool CreateContentPane();
  bool CreateEditorPane();

  CBbsHtmlWnd m_contentPane;
  CBbsEditWnd m_editPane;
};

}  // namespace ZylQor_BBS
