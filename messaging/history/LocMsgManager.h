// The local message manager: the dock view "历史聊天记录" (CZylLocMsgManagerBaseView, host view 3015) holding
// one search window (CZylLocMsgManagerWnd) that finds the stored conversations of users typed or picked by
// the user and lists them.
//
// The search window has two bars over its page (HistoryPageWnd.h): the search bar "查找" (made shown) and
// the page bar (made hidden, shown only while one user's history is on the page).
//   42947 查找用户  the user picker (CUserFindDlg); the chosen names go into the edit box, each with ";"
//   42948           the edit box of user ids or accounts separated by ";"
//   42949 选择日期  a date picker, which no search uses yet
//   42951  搜索     the search: one user's history, or the directory of several users
//
// Search entries: a 12-character entry beginning "001" without "@" is a user id, anything else an account;
// each is resolved with the session's user query, and users that don't resolve are skipped.  An empty edit
// box searches every contact.  One entry shows that user's history; several show the directory of those that
// have stored messages.  A user's history is read only for a contact, so a search never makes a stranger a
// table in the message store.
//
// User-interface thread only.  Reads of the contact table hold the display lock; the user query runs
// without it (it may ask the server).
#pragma once

#include <vector>

#include "history/HistoryPageWnd.h"
#include "win/cstring.h"
#include "win/datetime.h"
#include "win/edit.h"
#include "zylfc/ZylView.h"

class CZylLocMsgManagerWnd : public CZylHistoryPageWnd {
  DECLARE_DYNCREATE(CZylLocMsgManagerWnd)

 public:
  static constexpr UINT kCmdFindUsers = 42947;
  static constexpr UINT kUserEditId = 42948;
  static constexpr UINT kDatePickerId = 42949;
  static constexpr UINT kCmdSearch = 42951;
  static constexpr UINT kSearchBarBitmap = 3198;
  static constexpr char kSearchBarName[] = "查找";

  CZylLocMsgManagerWnd();
  ~CZylLocMsgManagerWnd() override;

  // The introduction page, once for the window's life and once again after each log-off.
  void ShowIntroduction();
  // The log-off: the page forgets the user's history or directory and shows the introduction, the page bar
  // hides, the edit box and the list of users found are emptied.
  void ClearForNextUser();
  BOOL IsIntroductionShown() const { return m_bIntroductionShown; }

  // CTSHistoryHost, and the page's "histy" and "tophy" links.
  int HistoryUserCount() const override;
  // The user's newest page under a title line; nothing for a user who is not a contact.
  void ShowUserHistory(LPCSTR userId) override;
  // The users of the last search of several users, each with a link to the history and a delete link.
  void ShowUserDirectory() override;

  const std::vector<CString>& GetListedUsers() const { return m_listedUsers; }
  CZylToolBar* GetSearchBar() const { return m_pSearchBar; }
  CEdit& GetUserEdit() { return m_userEdit; }
  CDateTimeCtrl& GetDatePicker() { return m_datePicker; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnFindUsers();
  void OnSearch();

  DECLARE_MESSAGE_MAP()

 private:
  void CreateSearchBar();
  void ShowPageBar(BOOL show);
  CString UserEditText() const;
  // The entries of the edit box, or every contact's id when it is empty.
  std::vector<CString> SearchEntries() const;
  // The entries' users that have stored messages, in the directory's order, each once.
  void ListUsersWithHistory(const std::vector<CString>& entries);

  std::vector<CString> m_listedUsers;
  BOOL m_bIntroductionShown = FALSE;
  CZylToolBar* m_pSearchBar = nullptr;  // the dock's
  CEdit m_userEdit;
  CDateTimeCtrl m_datePicker;
};

class CZylLocMsgManagerBaseView : public CZylView {
  DECLARE_DYNCREATE(CZylLocMsgManagerBaseView)

 public:
  static constexpr UINT kSearchWndId = 1;

  CZylLocMsgManagerBaseView();
  ~CZylLocMsgManagerBaseView() override;

  // The host (or the panel's command 42981) activates the view (flag non-zero) or leaves it: the flag is
  // kept, and the first activation shows the search window's introduction.
  void OnActivateZylView(int flag);
  BOOL IsActivated() const { return m_bActivated; }
  // Esc hides the view.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CZylLocMsgManagerWnd& GetSearchWnd() { return m_searchWnd; }
  // The log-off's (CKivCtrlView::LeaveForNextUser): nothing of the user's history stays on show or can be
  // deleted from the next user's store.
  void ClearForNextUser() { m_searchWnd.ClearForNextUser(); }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()

 private:
  CZylLocMsgManagerWnd m_searchWnd;
  BOOL m_bActivated = FALSE;
};
