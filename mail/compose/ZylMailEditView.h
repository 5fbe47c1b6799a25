// The view of a compose document (CZud_Mail): the header pane (CZylMailTitleWnd: subject and recipients)
// docked above the editor pane (CZylMailEditWnd), and the compose stamp, the local time of the view's making
// as "%d%d%d%d%d%d" (year, month, day, hour, minute, second without padding), which travels with the mail.
//
// Closing the view (WM_CLOSE) closes its document through the file type, which saves a modified document
// first: a stored draft whose fields and body equal the store's copy counts as unchanged, a new mail stays as
// the host keeps it (modified from its making, so that closing it keeps it as a draft).
//
// The view belongs to the user logged in when it was made, its writer: drafts and the sent copy go into the
// writer's store, whoever is logged in when they are saved, and the list shows them only while it shows that
// store.
//
// A window whose mail its writer's store refused (a full disk) at his log-off or after it is kept for him,
// hidden: shown to nobody else and stored for nobody else, it is tried again at his next login on this
// workbench (CloseOrReturnToWriter: closed when the store takes it, else shown to him with the refusal's
// notice), and the host's end, which closes every document with a save, makes one last try.
//
// Owner thread only.
#pragma once

#include <memory>
#include <optional>

#include "store/MailDatabase.h"
#include "store/MailRecord.h"
#include "win/clock.h"
#include "win/cstring.h"
#include "zylfc/ZylView.h"

class CZud_Mail;
class CZylMailEditCtrl;
class CZylMailEditWnd;
class CZylMailTitleWnd;

class CZylMailEditView : public CZylView {
  DECLARE_DYNCREATE(CZylMailEditView)

 public:
  CZylMailEditView();
  ~CZylMailEditView() override;

  // The panes and the editor; null while they are not made.
  CZylMailEditWnd* GetEditWnd() const;
  CZylMailTitleWnd* GetTitleWnd() const;
  CZylMailEditCtrl* GetEditor() const;
  // The compose document whose view this is, or null.
  CZud_Mail* GetDocument() const;
  const CString& GetComposeStamp() const { return m_strStamp; }
  static CString FormatComposeStamp(const SYSTEMTIME& time);

  // Sets the document's modified flag from a comparison with the stored draft (see the header comment).
  int OnCloseZylView();

  // The mail as the panes hold it now: subject, To, Cc, Bcc, the editor's HTML and its plain text, its size,
  // the date now.  The caller sets the rest.
  MailRecord ComposedMail() const;
  // Stores the panes' mail as the draft mailId (0: a new row) in the writer's store and shows it in the
  // drafts list when that list, of the writer's store, is shown.  The id of the stored row; nullopt without
  // the header pane or when the store failed.
  std::optional<int> SaveDraft(int mailId);
  // The copy of a sent mail in the writer's sent folder, its local file links marked as sent.  false without
  // the panes, or when the store failed.
  bool StoreSentCopy();
  // Whether the writer is the user logged in now.
  bool IsWritersSession() const;
  const CString& WriterId() const { return m_strWriterId; }
  const CString& WriterAccount() const { return m_strWriterAccount; }
  // The writer logged off while this window's send ran: the window and the send dialog over it are hidden,
  // the send is told (CZylMailEditWnd::OnWriterGone: nothing more goes out, nobody is asked), and it closes
  // the window when it ends, into the writer's store (CloseOrReturnToWriter).
  void LeaveToItsSend();
  bool IsLeftToItsSend() const { return m_bLeftToItsSend; }
  // Closes the document into the writer's store as the window's own close does (an opened draft the user
  // changed counts as modified): the draft, or the copy of a sent mail.  A window whose mail the store refused
  // is hidden and kept for the writer, and false is returned; after true nothing of this view may be used.
  bool CloseIntoWritersStore();
  // The window's mail waits for its writer (see the header comment).
  bool IsKeptForWriter() const { return m_bKeptForWriter; }
  // The send of a window left to it ended, or its writer logged in again: CloseIntoWritersStore, and a window
  // still refused is shown to its writer when he is logged in, with the refusal's notice (the save tells a
  // refused draft, the pane a refused sent copy).  Nothing of this view may be used after.
  void CloseOrReturnToWriter();
  // The window is its writer's again, shown, as if he had never left (he is logged in).
  void ReturnToWriter();
  // Closes the document of this view, which destroys this view: nothing of it may be used after.
  void CloseDocument();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnClose();

  DECLARE_MESSAGE_MAP()

 private:
  bool CreatePanes();
  bool MatchesStoredMail(const MailRecord& stored) const;

  std::unique_ptr<CZylMailEditWnd> m_pEditWnd;
  std::unique_ptr<CZylMailTitleWnd> m_pTitleWnd;
  CString m_strStamp;
  MailDatabase m_WriterStore;  // the store of the user logged in at the view's making
  CString m_strWriterId, m_strWriterAccount;
  bool m_bLeftToItsSend = false;
  bool m_bKeptForWriter = false;
};
