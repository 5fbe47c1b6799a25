// The mail list of the reading view (CZylMailInfoView): one page of mails of the current folder as
// MAIL_LIST_ROW rows under eight columns, with the search bar "搜索" along the top of the list window.
//
// The rows are filled by the reading view through the select list's own functions; the mails behind them are
// the reading view's records (m_Mails), found by the row's MAIL_ID.  Operations on "the current mail" take the
// row under the cursor and do nothing when there is none or its mail is not among the reading view's records.
// Every operation reaches the reading view through the mail frame (CPostwickResource::GetMailFrame) and does
// nothing while either is missing.  The list never talks to the server: it opens, replies to, forwards, moves
// and deletes mails of the local store, asks the reading view for the next page when the cursor comes near
// the end, and searches the store by sender, recipients, body or subject within a folder scope.
//
// Messages: kMsgListNearEnd (posted to itself when the cursor moved to another row), the commands below, the
// drop commands of the search bar's two menu buttons (handled as processor codes), and the menu ranges of the
// search field, the search scope and the folders to move to.
//
// Owner thread only (the plug-in's user-interface thread).
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "ado/AdoConnection.h"
#include "store/MailQuery.h"
#include "store/MailRecord.h"
#include "views/MailListRow.h"
#include "win/cstring.h"
#include "win/edit.h"
#include "win/menu.h"
#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylListSet.h"
#include "zylfc/ZylSelectList.h"
#include "zylfc/ZylToolBar.h"

class CZylMailBaseWnd;
class CZylMailInfoView;

class CZylMailListWnd : public CZylSelectList, public CZylDockCtrl {
  DECLARE_DYNCREATE(CZylMailListWnd)

 public:
  // Posted to the list when the cursor moved to another row: the next page may be due.
  static constexpr UINT kMsgListNearEnd = 0x3450;
  static constexpr UINT kOpenMailCommand = 3571;

  // The search bar: the edit, the two menu buttons with their drop commands (processor codes) and the
  // button that starts the search.
  static constexpr UINT kSearchEditId = 32772;
  static constexpr UINT kSearchFieldButton = 32773;
  static constexpr UINT kSearchScopeButton = 14003;
  static constexpr UINT kSearchCommand = 32775;
  static constexpr UINT kSearchFieldMenuCode = 32776;
  static constexpr UINT kSearchScopeMenuCode = 32777;

  // Search fields (m_nSearchField) and their menu commands kSearchFieldFirst + field - 1.
  static constexpr int kFieldSender = 1;
  static constexpr int kFieldRecipients = 2;
  static constexpr int kFieldBody = 3;
  static constexpr int kFieldSubject = 4;
  static constexpr UINT kSearchFieldFirst = 51000;
  static constexpr UINT kSearchFieldLast = 51003;

  // Search scopes (m_nSearchScope) and their menu commands kSearchScopeFirst + scope; scope
  // kScopeFirstUserFolder + i is the user folder of index i in the folder table.
  static constexpr int kScopeAll = 0;
  static constexpr int kScopeInbox = 1;
  static constexpr int kScopeUnread = 2;
  static constexpr int kScopeSent = 3;
  static constexpr int kScopeDrafts = 4;
  static constexpr int kScopeFirstUserFolder = 5;
  static constexpr int kScopeUserFolders = 21;  // user folders the scope menu offers
  static constexpr UINT kSearchScopeFirst = 51500;
  static constexpr UINT kSearchScopeLast = kSearchScopeFirst + kScopeFirstUserFolder + kScopeUserFolders - 1;

  static constexpr int kColumnCount = 8;
  // The next page is asked for when the list holds at least kMailPageSize rows and the cursor is fewer than
  // this many rows from the end.
  static constexpr int kNearEndRows = 50;

  CZylMailListWnd();
  ~CZylMailListWnd() override;

  int m_nSearchField = kFieldSubject;
  int m_nSearchScope = kScopeAll;
  // The name column's title: kSenderColumns or kRecipientColumns.
  static constexpr int kSenderColumns = 0;
  static constexpr int kRecipientColumns = 1;
  int m_nColumnMode = kSenderColumns;
  CZylToolBar* m_pSearchBar = nullptr;
  std::unique_ptr<CEdit> m_pSearchEdit;
  HICON m_hReadIcon = nullptr;
  HICON m_hUnreadIcon = nullptr;
  HICON m_hAttachIcon = nullptr;
  std::array<ZylLISTCTRL_HEAD, kColumnCount> m_Heads{};

  // The eight columns, the name column titled for the sender (kSenderColumns) or the recipients
  // (kRecipientColumns), the subject taking what the other columns leave of the list's width.  The rows stay.
  void SetListColumns(int recipientMode);
  // The header pane shows the mail's subject, time and the line of its sender and recipients; the preview
  // its content, or, when the record holds none, the reading view is asked to load and show it.
  void ShowMailHeader(const MailRecord& record);
  // The user logged off: no rows, the header pane and the preview show no mail, the search text is gone and
  // the search scope is all local mail again.
  void Empty();
  // The search scope as a condition to append to a MailInfo condition (" AND ...", empty for all local
  // mail) with its parameters.
  std::pair<CString, AdoParams> ScopeCondition() const;
  // The search for a typed text in the search field within the scope; the text is a bound value, found
  // wherever it stands in the field, its LIKE wildcards taken literally.
  MailQuery SearchQuery(const CString& text) const;

  // Commands; the frame's tool bar sends the delete, reply and forward commands here too.
  void OnOpenMail();
  void DeleteSelectedMails();
  void OnReplyMail();
  void OnForwardMail();
  void OnSearch();

  // The menus of the search bar's two buttons (kSearchFieldMenuCode, kSearchScopeMenuCode); other codes go
  // to the base.
  int OnZylProcessor(int code, LPARAM value) override;
  // Menu ranges: the search field (kSearchFieldFirst..Last), the scope (kSearchScopeFirst..Last: each user
  // folder the scope menu offers names and limits the same folder), and the folder to move the current mail
  // to (52000 + visit number, as the folder menus number the folders; the mail is written to the store and
  // the folder pane shows that folder).
  virtual void SetSearchField(UINT id);
  virtual void SetSearchScope(UINT id);
  virtual void MoveToFolder(UINT id);

  // Select-list hooks: the two icon columns; the cursor moving to a row shows its mail; a double click opens
  // it.
  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;
  void OnChangedSelectItem(int oldLine, int newLine) override;
  int OnLButtonDblClkOnListRecord(int line) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnRButtonUp(UINT nFlags, CPoint point);
  LRESULT OnListNearEnd(WPARAM wParam, LPARAM lParam);
  void OnSearchFieldMenu();
  void OnSearchScopeMenu();

  DECLARE_MESSAGE_MAP()

 private:
  CZylMailBaseWnd* MailFrame() const;
  // The frame's reading view, or null while the frame or the view is missing.
  CZylMailInfoView* ReadingView() const;
  // The mail of the cursor row among the reading view's records; null when there is none.
  MailRecord* CurrentMail() const;
  // The row of a record, and of the cursor; null for none.
  const MAIL_LIST_ROW* RowOf(int record) const;
  const MAIL_LIST_ROW* CursorRow() const;
  // The frame's folder shown (the inbox without a frame).
  int CurrentFolder() const;
  // The user folders of the frame's folder pane (none without it).
  const std::vector<MailGroupRecord>& UserFolders() const;

  void CreateSearchBar();
  void LoadIcons();
  void ShowNoMail();
  void MarkCursorRowRead();
  void OpenCurrentMail(int kind);

  // Menus.
  void AppendFolderMenu(CMenu& menu) const;
  void ShowSearchFieldMenu();
  void ShowSearchScopeMenu();
  void SetSearchButtonText(UINT button, const CString& text);
  CString ScopeName(int scope) const;
  // The user folder of the scope (kScopeFirstUserFolder + index) when it exists and has a name; null otherwise.
  const MailGroupRecord* ScopeFolder(int scope) const;

  // Deleting: the ids of the selected rows whose mails are listed, and removing the rows.
  std::vector<int> SelectedMailIds() const;
  void RemoveSelectedRows();
};
