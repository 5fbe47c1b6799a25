// The editor pane of a compose window: the messaging library's compose pane with the mail editor
// (CZylMailEditCtrl), the local-copy switch and the mail's send road.
//
// SendMail (the send button and the editor's send keys), one at a time:
//   1. checks: a subject, at least one recipient, no nickname that several contacts share, at least one
//      recipient who is a contact, a body, each recipient list within its field of the body record, at most
//      kMaxAttachmentCount files and pictures;
//   2. uploads the attachments (files and pictures, below kMaxAttachmentBytes in all) one by one through the
//      mail sender and points their links in the body at the service
//      ("<service folder>show.aspx?InfoDtID=<server name>&UserID=<user id>"); a file the service did not take
//      keeps its local link, and the user is asked whether to send anyway;
//   3. sends the body with the recipients as ids, the server names of the files and the compose stamp (names
//      that do not fit their field together stop the send);
//   4. after the service took it: the frame's status tells, every recipient contact with a net address is
//      told through the messaging module (both only while the writer is logged in), and kMsgMailSent (posted
//      to the pane) stores the sent copy in the writer's store (when the local-copy switch is on) and closes
//      the document; a copy the store refused is told ("邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。")
//      and the window stays, modified, so that closing it keeps the text as a draft.
// The mail goes in the name of its writer (CZylMailEditView::WriterId).  A send the writer's log-off overtook
// (the window hidden then, CZylMailEditView::LeaveToItsSend, which calls OnWriterGone) uploads no further file
// or chunk, sends no body not yet under way, asks nothing (a question up to the writer ends as a "no") and
// tells nothing, and closes its window when it ends (CZylMailEditView::CloseOrReturnToWriter): unsent, as the
// writer's draft; sent, after its copy went into the writer's store.  One whose mail the store refused stays
// hidden for its writer's next login.  A writer logged in again by the end has his window back as if he had
// never left: an unsent mail stays open with "邮件未发送！", a refused copy is told.
// Every failed check shows its notice in the host's system-message window and leaves the window as it was.
//
// Quick replies: the drop part of the quick-reply button offers the first four of the mail frame's quick
// replies but never the table's last one; command kQuickReplyFirst + 1 + i inserts entry i at the caret.
//
// Owner thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ticklon/TicklonWndSendMsg.h"
#include "win/cstring.h"

class CZylMailEditCtrl;
class CZylMailEditView;

namespace postwick {

// A mail as the body send carries it.
struct OutgoingMail {
  CString to, cc, bcc;  // recipient ids (and addresses) joined with ","
  CString subject;
  CString body;
  CString fileIds;  // each uploaded file's server name followed by ","
  CString userId, account;
  CString stamp;  // the compose stamp
};

// A file the service took: its server name and its own name as the upload determined it.
struct UploadedFile {
  CString serverName;
  CString fileName;
};

// What became of a mail's body: the service took it, it did not, or nobody knows (the service got it and its
// answer never came back: the mail may have gone out).
enum class BodySent { Yes, No, Unknown };

// How a mail and its files reach the service.  The default runs the send dialog (CSendDtDlg) modally over
// the pane; tests put their own in.
class MailSender {
 public:
  virtual ~MailSender() = default;
  // nullopt when the service did not take the file.
  virtual std::optional<UploadedFile> UploadFile(CWnd* owner, const CString& path) = 0;
  virtual BodySent SendBody(CWnd* owner, const OutgoingMail& mail) = 0;
  // The writer logged off while a file or the body is on its way: nothing more goes out and nobody is asked;
  // what is under way ends by its answer.
  virtual void OnWriterGone() {}
};

// The most files and pictures one mail carries: the body record lists their server names, each followed by ",",
// in kFileIdsFieldWidth bytes.  The service names a file "DT", a sequence number and the file's extension;
// 16 bytes a name leave room for 15 of them.
constexpr int kMaxAttachmentCount = 15;
// The size limit of a mail's files and pictures together: a total of this or more is refused.
constexpr long long kMaxAttachmentBytes = 10LL * 1024 * 1024;
// The total size of the files (Windows paths; a file whose size can't be read counts 0), in 64 bits.
long long TotalFileSize(const std::vector<CString>& paths);

}  // namespace postwick

class CZylMailEditWnd : public CTicklonWndSendMsg {
  DECLARE_DYNCREATE(CZylMailEditWnd)

 public:
  // The local-copy switch: a check button on the pane's own bar, on by default.
  static constexpr UINT kLocalCopyButton = 42899;
  static constexpr const char* kMailBarName = "邮件工具条";
  // Posted to the pane when the service took the mail.
  static constexpr UINT kMsgMailSent = 0x3440;

  CZylMailEditWnd();
  ~CZylMailEditWnd() override;

  // The send action (see the header comment).  Nothing while a send is running.
  void SendMail();
  // The writer logged off during the send (see the header comment).
  void OnWriterGone();
  // From the send's start until it ended unsent, or, sent, until its copy was dealt with.
  BOOL IsSending() const { return m_bSending || m_bSentCopyDue; }
  // Sent, the copy not yet dealt with: kMsgMailSent is on its way, or the document closes before it comes.
  bool IsSentCopyDue() const { return m_bSentCopyDue; }
  // Deals with the sent mail's copy: stored in the writer's store when the local-copy switch is on.  false
  // when the store refused it; the copy is then still due.
  bool KeepSentCopy();
  // The writer's store refused the sent mail's copy while he is here: he is told
  // ("邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。") and the window stays, modified, so that closing it
  // keeps the text as a draft.  Nothing when no copy is due.
  void TellSentCopyRefused();
  // The document closes with the copy still due (its save failed at the workbench's end): the writer is told
  // that the local copy is lost ("邮件已发送，但未能保存到本地已发邮件！").  Nothing when no copy is due.
  void TellSentCopyLost();

  BOOL IsLocalCopyOn() const;
  void SetLocalCopy(BOOL on);

  CZylMailEditCtrl* GetMailEditor() const;
  // The mail sender used from now on; null restores the send dialog.
  void SetMailSender(std::unique_ptr<postwick::MailSender> sender);

  // ---- Hooks of the library's compose pane ----------------------------------------------------------
  void OnSendMsg() override;
  void ShowQuickReplyMenu() override;
  void OnQuickReplyCommand(UINT commandId) override;
  CRuntimeClass* GetEditorClass() const override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnMailSent(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  CZylMailEditView* ComposeView() const;
  // The send road of SendMail; true when the service took the mail.
  bool RunSend(CZylMailEditView& view);
  // The editor's files and pictures (their paths as the page writes them).
  std::vector<CString> AttachmentPagePaths() const;
  // Uploads the files and pictures in the writer's name, rewriting their links in body; the server names are
  // appended to fileIds.  false when the total is too large (nothing uploaded) or a file was not taken; none
  // is uploaded after the writer's log-off.
  bool UploadAttachments(const CZylMailEditView& view, CString& body, CString& fileIds);
  // Every recipient who is a contact with a net address hears of the new mail through the messaging module.
  void TellRecipients(const std::vector<CString>& entries);

  // Asks the writer whether to send a mail some of whose files the service did not take.
  bool MaySendWithoutAllFiles(const CZylMailEditView& view);

  BOOL m_bSending = FALSE;     // while SendMail runs
  bool m_bAsking = false;      // the question of MaySendWithoutAllFiles is up
  bool m_bSentCopyDue = false;  // the service took the mail; its copy is yet to be dealt with
  CZylToolBar* m_pMailBar = nullptr;
  std::unique_ptr<postwick::MailSender> m_pSender;
};
