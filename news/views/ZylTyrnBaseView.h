// The news view "Tyrn" (dock view 3021, and the content of every "TyrnWnd" template window): the category
// tree, the article list and the article view side by side in the view's mini dock (the list against the tree
// with share 0.7, the article view against the list with share 0.8).  Made, it builds the tree (which loads
// the first category) and gives the list the focus.  Esc posts the host's Esc command (processor code 32212)
// to the host view that holds this view and goes no further; Tab moves the focus from the tree to the list,
// from the list to the page, and from anywhere else back to the tree.
//
// The tree is built once per view and user, into the user's folder: a view made before the user's folder is
// known (the host makes its dock views when the modules register them, before the login) builds it when first
// shown.
//
// The select list is a window of its own rather than a dock window, so the list sits in a pane of the mini
// dock as that pane's view, as the article view does.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "tree/ZylTyrnTreeWnd.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

class CZylTyrnListWnd;
class CKivHtmlViewCtrl_Tyrnex;

class CZylTyrnBaseView : public CZylView {
  DECLARE_DYNCREATE(CZylTyrnBaseView)

 public:
  static constexpr UINT kTreePaneId = 1;
  static constexpr UINT kListPaneId = 2;
  static constexpr UINT kHtmlPaneId = 3;

  CZylTyrnBaseView();
  ~CZylTyrnBaseView() override;

  // The base view that holds window, or null.
  static CZylTyrnBaseView* Containing(const CWnd& window);

  CZylTyrnTreeWnd& GetTreeWnd() { return m_treeWnd; }
  // Null when the pane or its view could not be made.
  CZylTyrnListWnd* GetListWnd() const;
  CKivHtmlViewCtrl_Tyrnex* GetHtmlView() const;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Every news view of the module, the dock view and each template window's, whoever opened it (the host
  // tells only its dock views of a log-off).  The resource object calls these from its user-document hooks.
  // Log-off: each view's categories, list and downloads of the user's folder go; the tree is built again for
  // the next user.
  static void ForgetTheUserInEveryView();
  // The next user's document opened: each view on show builds its tree for him.
  static void ServeTheUserInEveryView();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnShowWindow(BOOL bShow, UINT nStatus);

  DECLARE_MESSAGE_MAP()

 private:
  bool CreatePanes();
  static bool UserFolderKnown();
  void BuildTree();
  void PostEscapeToHostView();
  void MoveFocusOn();
  void ForgetTheUser();
  void ServeTheUser();

  CZylWnd m_listPane;
  CZylTyrnTreeWnd m_treeWnd;
  CZylWnd m_htmlPane;
  bool m_bTreeBuilt = false;
};

// The window template "TyrnWnd": a window holding a news view of its own.
class CZylTyrnWnd : public CZylWnd {
  DECLARE_DYNCREATE(CZylTyrnWnd)

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
