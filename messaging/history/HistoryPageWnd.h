// What the two history windows share: a mini-dock window whose view is the conversation page
// (CTSHtmlViewCtrl) on "script.htm", with the page bar "工具条" above it.  The bar's buttons page through the
// stored messages, search them for a keyword (CFindHistoryTxtDlg), check or uncheck every record and delete
// the checked ones; the page tells the window which paging buttons apply (CTSHistoryHost).
//
// Page bar, in order:
//   3306  首页   the newest page            42996 上页  the page of newer records
//   42997 下页   the page of older records  43002 尾页  the oldest page
//   43001 查找   keyword search             42998 全选  select-all toggle (全不选 while on)
//   43000 反选   invert every check box     3142  删除  submit the page's delete form "HisDelete"
// At creation 首页 and 查找 are enabled, 上页, 下页 and 尾页 disabled, and 全选 is unchecked.
//
// Without a page view every command does nothing.  User-interface thread only.
#pragma once

#include "conversation/TSHtmlViewCtrl.h"
#include "win/cstring.h"
#include "zylfc/ZylWnd.h"

class CZylToolBar;

class CZylHistoryPageWnd : public CZylWnd, public CTSHistoryHost {
  DECLARE_DYNAMIC(CZylHistoryPageWnd)

 public:
  static constexpr UINT kCmdFirstPage = 3306;
  static constexpr UINT kCmdPreviousPage = CTSHtmlViewCtrl::kCmdHistoryPrevious;
  static constexpr UINT kCmdNextPage = CTSHtmlViewCtrl::kCmdHistoryNext;
  static constexpr UINT kCmdLastPage = CTSHtmlViewCtrl::kCmdHistoryLast;
  static constexpr UINT kCmdFindText = 43001;
  static constexpr UINT kCmdSelectAll = 42998;
  static constexpr UINT kCmdInvertChecks = 43000;
  static constexpr UINT kCmdDeleteChecked = 3142;
  // The bar's bitmap strip (16 x 16 images, magenta transparent) and the key of its texts.
  static constexpr UINT kPageBarBitmap = 3239;
  static constexpr char kPageBarName[] = "工具条";
  // The page's own function that checks (1), unchecks (2) or inverts (3) every check box.
  static constexpr char kCheckBoxFunction[] = "doCheckBox";
  static constexpr int kCheckAll = 1;
  static constexpr int kUncheckAll = 2;
  static constexpr int kInvertAll = 3;
  // The page of a window and its resource page.
  static constexpr char kPageName[] = "script.htm";

  CZylHistoryPageWnd();
  ~CZylHistoryPageWnd() override;

  // Makes the window in the mini dock with its page view loaded from kPageName; the page bar comes with
  // WM_CREATE.  FALSE when the window or its view can't be made.
  BOOL CreatePageWnd(LPCSTR title, UINT id, CZylMiniDockCtrl* miniDock);

  // The page view; null when the window has none.
  CTSHtmlViewCtrl* GetHtmlView() const;
  CZylToolBar* GetPageBar() const { return m_pPageBar; }
  BOOL IsAllSelected() const { return m_bAllSelected; }

  // CTSHistoryHost: the paging buttons of the bar.
  void EnableHistoryButtons(bool previous, bool next, bool last) override;

 protected:
  // The page text of a history without any stored record.
  static CString NoHistoryText();
  // Makes the page bar (WM_CREATE does).
  void CreatePageBar();
  // The page forgets the history it shows (CTSHtmlViewCtrl::ForgetShownHistory) and the bar's select-all is
  // off again.
  void ForgetShownPage();

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnFirstPage();
  void OnPreviousPage();
  void OnNextPage();
  void OnLastPage();
  void OnFindText();
  void OnSelectAll();
  void OnInvertChecks();
  void OnDeleteChecked();

  DECLARE_MESSAGE_MAP()

 private:
  void ShowPage(int direction);
  void CallCheckBoxFunction(int action);

  CZylToolBar* m_pPageBar = nullptr;  // the dock's
  BOOL m_bAllSelected = FALSE;
};
