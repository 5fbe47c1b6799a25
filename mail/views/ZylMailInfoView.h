// The "内容" pane of the mail frame: the mail list, the header pane above the preview and the preview, the
// mail records behind the list's rows and the store (MailDatabase) through which the list, the folder tree
// and the receive loop reach the local mail.
//
// Lists are read a page (kMailPageSize mails) at a time, newest MAIL_ID first.  LoadMailList shows the first
// page of a MailQuery and keeps the query; LoadMoreMails reads the same query again below the last MAIL_ID
// read by the last page, so further pages of a folder or a search result continue exactly where the paging
// ended, whatever mails were added at the top since.
//
// Messages: kMsgInitMailStore (posted when the view is made and at each login) opens the logged-in user's
// store and shows the inbox; kMsgShowMailContent (wParam a MAIL_ID) shows that mail's content in the preview
// and marks it read.
//
// Owner thread only (the plug-in's user-interface thread).
#pragma once

#include <optional>
#include <vector>

#include "store/MailDatabase.h"
#include "store/MailQuery.h"
#include "store/MailRecord.h"
#include "views/MailListRow.h"
#include "views/ZylMailListWnd.h"
#include "views/ZylWndMailInfoTitle.h"
#include "win/cstring.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

class CZylMailBaseWnd;
class CZylMailEditView;
class CZylMailHtmlView;

constexpr UINT kMsgInitMailStore = 0x3525;
constexpr UINT kMsgShowMailContent = 0x3531;

// The mini-dock window that holds the mail list, a plain select list, and keeps it filling its client area.
class CZylMailListPane : public CZylWnd {
 public:
  void SetContent(CWnd* content) { m_pContent = content; }

 protected:
  void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_pContent = nullptr;
};

class CZylMailInfoView : public CZylView {
  DECLARE_DYNCREATE(CZylMailInfoView)

 private:
  // Made before the list, which is its child window, and so destroyed after it.
  CZylMailListPane m_ListPane;

 public:
  // Kinds of compose windows.
  static constexpr int kComposeNew = 1;
  static constexpr int kComposeForward = 2;
  static constexpr int kComposeReply = 3;
  static constexpr int kComposeDraft = 5;

  CZylMailInfoView();
  ~CZylMailInfoView() override;

  CZylMailListWnd m_MailList;
  CZylWndMailInfoTitle m_TitlePane;
  CZylWnd m_PreviewPane;  // its view is a CZylMailHtmlView
  MailDatabase m_MailDb;
  // The mails behind the list's rows: the pages read, in order, then the mails added later.
  std::vector<MailRecord> m_Mails;
  int m_bNewMailNotice = 1;  // raise the new-mail notice after the next mailbox answer
  int m_bNoMorePages = 0;    // the last page read held fewer than kMailPageSize mails

  // The first mail of m_Mails with that MAIL_ID, or null.
  MailRecord* FindMail(int mailId);
  // The user logged off: the list, the header pane and the preview empty, the mail records and the query of
  // the list dropped, the frame's mail buttons disabled.
  void ForgetMails();
  // Shows the first page of the query's mails (each listed in its folder) and remembers the query for
  // LoadMoreMails; the frame's buttons 32779-32782 are enabled when mails came back.
  void LoadMailList(const MailQuery& query);
  // Appends the next page of the remembered query (below the last MAIL_ID the pages read).  Nothing when the
  // last page was short, before any page held a mail or when the list is empty.
  void LoadMoreMails();
  // Writes a received mail (header, then content; read marks it "已读") and, when both writes succeeded, lists
  // it at the top unless a listed mail has the same server id.  True only when both succeeded: only then may
  // the caller delete the mail on the server.
  bool StoreReceivedMail(MailRecord& record, int read);
  // Marks a listed mail read ("已读") and stores the mark; nothing when it is read already.
  void MarkMailRead(MailRecord& mail);
  // Appends the record to m_Mails and inserts its row (owner and status as the record holds them) at the top
  // of the list, the cursor staying on its mail.  The list's insertion answer.
  int AddMailRow(MailRecord& record, LPCSTR folderText);
  // Replaces the listed mail with the record's MAIL_ID and shows its header; FALSE when none is listed.
  BOOL UpdateMail(const MailRecord& record);
  // After a mailbox answer: raises the host's notice "我的邮箱" for count new mails unless m_bNewMailNotice is
  // 0; either way the notice is on again for the next answer.
  void ShowMailboxCount(int count, int size);
  // Compose requests of the frame, the module code for new mail and the list (open, reply, forward).
  // ComposeMail opens a compose window of the kind for a new mail (MAIL_ID 0) to the recipients (shown by
  // name), with the subject and body.
  void ComposeMail(int kind, const CString& to, const CString& attachments, const CString& subject,
                   const CString& body);
  // The compose view of the mail's document "<document folder>\Mail_<id>.msl", shown and active: the open
  // document, a stored document opened, or a new one made and marked modified.  A new mail (id 0) gets a new
  // document each time, named with one "0" more than the open ones ("Mail_0.msl", "Mail_00.msl", ...).
  // Null without the mail file type, a document folder or a view.
  CZylMailEditView* OpenComposeDocument(int mailId);
  // Opens the record's compose window and fills it by kind: a new mail (recipients and body), a forward
  // ("转发：" subject, the forwarded mail's header and body), a reply ("Re:" subject, to the sender) or a draft
  // (all fields, the Bcc row when it has one, the local-copy switch from MAIL_PRIORITY).  The attachment text
  // is not used: attachments arrive as links in the body.
  void OpenComposeWindow(int kind, MailRecord& record, const CString& attachments);

  // The preview's page control; null before the panes are made.
  CZylMailHtmlView* PreviewView() const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnInitStore(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowMailContent(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // The mail frame this view is a pane of, and the user folders of its folder pane; none without them.
  CZylMailBaseWnd* MailFrame() const;
  const std::vector<MailGroupRecord>& UserFolders() const;

  bool CreatePanes();
  void DockPanes();
  // Reads the next page of the remembered query, appends its mails to m_Mails and answers their rows;
  // m_bNoMorePages tells whether it was the last page.
  std::vector<MAIL_LIST_ROW> ReadPage();
  void EnableMailButtons(bool mailsListed);

  std::optional<MailQuery> m_pageQuery;  // the query of the list shown
  std::optional<int> m_lastPagedMailId;  // the last MAIL_ID its pages read
};
