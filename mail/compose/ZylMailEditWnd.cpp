#include "compose/ZylMailEditWnd.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <utility>

#include "compose/MailRecipients.h"
#include "compose/SendDtDlg.h"
#include "compose/ZudMail.h"
#include "compose/ZylMailEditCtrl.h"
#include "compose/ZylMailEditView.h"
#include "compose/ZylMailTitleWnd.h"
#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "core/ResourceIds.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/path.h"
#include "zylfc/ZylUrl.h"
#include "zylfclng/ZylFCLng.h"

namespace postwick {

long long TotalFileSize(const std::vector<CString>& paths) {
  long long total = 0;
  for (const CString& path : paths) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(win::MapPath(path.GetString()), error);
    if (!error) total += static_cast<long long>(size);
  }
  return total;
}

}  // namespace postwick

namespace {

constexpr int kLngNotices = 3010;
// The messaging module's call that sends a command to a peer's session, and the command that tells a
// recipient a new mail waits.
constexpr int kCodeTellPeer = 0x30003041;
constexpr int kTellNewMailCommand = 263;

constexpr char kLocalCopyText[] = "邮件本地备份";
constexpr char kLocalCopyTip[] = "把发送的邮件同时保存到本地已发邮件";
constexpr COLORREF kBarTransparent = RGB(255, 0, 255);

// The quick-reply menu: at most this many replies, never the table's last one, each shortened.
constexpr int kQuickRepliesShown = 4;
constexpr int kQuickReplyMenuBytes = 20;

// The links an attachment of the editor has in the body.
constexpr char kFileUrlFormat[] = "file:///%s";
constexpr char kLocalFileLinkFormat[] = "app:hfile[%s]";
// Where the service shows an uploaded file (after the service's folder), and a picture's form of it.
constexpr char kUploadedFileFormat[] = "%sshow.aspx?InfoDtID=%s&UserID=%s";
constexpr char kUploadedPictureFormat[] = "app:nfile[%sshow.aspx/%s?InfoDtID=%s&UserID=%s]";

void ShowNotice(LPCSTR text) { CZylDataChannelCtrl::ShowSystemMessageInfo(text); }

// A send that ends without the service taking the mail: the user stopped it at a failed attachment, or the
// body was refused or never answered.  The mail stays in its window.
constexpr char kMailNotSent[] = "邮件未发送！";
constexpr char kMailMayHaveGone[] = "邮件服务没有及时应答，邮件可能已经发出，请向收件人确认。";
// A sent mail whose copy the sent folder could not take.
constexpr char kSentCopyNotStored[] = "邮件已发送，但未能保存到本地已发邮件，邮件窗口保留。";
// The same, when the window cannot stay (the workbench ends).
constexpr char kSentCopyLost[] = "邮件已发送，但未能保存到本地已发邮件！";

// Every byte but ASCII letters, digits and "-_.~" as "%HH", so a name can neither end its parameter nor the
// link around it; GBK text byte by byte.
CString EncodeUrlComponent(const CString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  CString encoded;
  for (const char c : std::string_view(text.GetString())) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       std::string_view("-_.~").find(c) != std::string_view::npos;
    if (plain) {
      encoded += c;
      continue;
    }
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

// The first bytes of a text, not cutting a double-byte character.
CString LeadingBytes(const CString& text, int count) {
  int end = 0;
  while (end < text.GetLength()) {
    const int width = static_cast<unsigned char>(text.GetAt(end)) >= 0x80 ? 2 : 1;
    if (end + width > count) break;
    end += width;
  }
  return text.Left(end);
}

// The file a path of the editor's lists names (the page writes paths with entities).
CString FileOfPagePath(const CString& pagePath) {
  CString path = CZylQorQQBaseFunction::ReplaceHtmlTag(pagePath);
  path.Replace('/', '\\');
  return path;
}

// The link at the service that replaces a file's local links.
CString ServiceLinkOf(const CString& serviceFolder, const postwick::UploadedFile& file, const CString& userId,
                      bool picture) {
  const CString serverId = EncodeUrlComponent(file.serverName);
  CString link;
  if (picture)
    link.Format(kUploadedPictureFormat, serviceFolder.GetString(), EncodeUrlComponent(file.fileName).GetString(),
                serverId.GetString(), userId.GetString());
  else
    link.Format(kUploadedFileFormat, serviceFolder.GetString(), serverId.GetString(), userId.GetString());
  return link;
}

// Replaces the editor's links of a file (by its path as the page writes it) by link.
void PointLinksAt(CString& body, const CString& pagePath, const CString& link) {
  CString fileUrl, localLink;
  fileUrl.Format(kFileUrlFormat, pagePath.GetString());
  localLink.Format(kLocalFileLinkFormat, pagePath.GetString());
  body.Replace(fileUrl, link);
  body.Replace(localLink, link);
}

// The notice that stops a mail with this subject and these recipients; nothing when it may go on.
std::optional<CString> RefusalOf(const CString& subject, const postwick::RecipientEntries& recipients,
                                 const CMailContactIndex& contacts) {
  if (subject.IsEmpty()) return CString("主题不能为空！");
  if (!recipients.ambiguousName.IsEmpty()) {
    CString notice;
    notice.Format("收件人“%s”是多个联系人的昵称，请改用其用户ID！", recipients.ambiguousName.GetString());
    return notice;
  }
  if (recipients.entries.empty()) return CString("收件人不能为空！");
  const auto isContact = [&](const CString& entry) { return postwick::ContactOfEntry(entry, contacts) != nullptr; };
  if (std::ranges::none_of(recipients.entries, isContact))
    return CString("输入用户全部非法，请不要向查询范围外的用户发送邮件！");
  return std::nullopt;
}

// The notice that stops a mail whose recipient list does not fit its field of the body record: the service
// would get the list cut inside an id, and the recipients after the cut would never get the mail.
std::optional<CString> OverlongListOf(const postwick::OutgoingMail& mail) {
  const struct {
    const CString& list;
    int width;
    const char* field;
  } fields[] = {{mail.to, postwick::kToFieldWidth, "收件人"},
                {mail.cc, postwick::kCcFieldWidth, "抄送"},
                {mail.bcc, postwick::kBccFieldWidth, "密送"}};
  for (const auto& field : fields) {
    if (postwick::FitsField(field.list, field.width)) continue;
    CString notice;
    notice.Format("“%s”中的收件人太多（超过%d个字符），邮件未发送，请分几封发送！", field.field, field.width - 1);
    return notice;
  }
  return std::nullopt;
}

// The send dialog, modal over the pane, under the module's resources.
class SendDialogSender : public postwick::MailSender {
 public:
  std::optional<postwick::UploadedFile> UploadFile(CWnd* owner, const CString& path) override {
    CSendDtDlg dialog(owner);
    dialog.m_nMode = CSendDtDlg::kModeAttachment;
    dialog.m_strPath = path;
    if (Run(dialog) != IDOK || dialog.m_strServerFileName.IsEmpty()) return std::nullopt;
    return postwick::UploadedFile{dialog.m_strServerFileName, dialog.m_strFileTitle};
  }

  postwick::BodySent SendBody(CWnd* owner, const postwick::OutgoingMail& mail) override {
    CSendDtDlg dialog(owner);
    dialog.m_nMode = CSendDtDlg::kModeBody;
    dialog.m_strTo = mail.to;
    dialog.m_strCc = mail.cc;
    dialog.m_strBcc = mail.bcc;
    dialog.m_strSubject = mail.subject;
    dialog.m_strBody = mail.body;
    dialog.m_strFileIds = mail.fileIds;
    dialog.m_strUserID = mail.userId;
    dialog.m_strAccount = mail.account;
    dialog.m_strStamp = mail.stamp;
    if (Run(dialog) == IDOK) return postwick::BodySent::Yes;
    return dialog.m_bFateUnknown ? postwick::BodySent::Unknown : postwick::BodySent::No;
  }

  void OnWriterGone() override {
    if (m_pRunning) m_pRunning->OnWriterGone();
  }

 private:
  INT_PTR Run(CSendDtDlg& dialog) {
    postwick::ModuleResourceScope resources;
    m_pRunning = &dialog;
    const INT_PTR result = dialog.DoModal();
    m_pRunning = nullptr;
    return result;
  }

  CSendDtDlg* m_pRunning = nullptr;  // the dialog up, if any
};

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailEditWnd, CTicklonWndSendMsg)

BEGIN_MESSAGE_MAP(CZylMailEditWnd, CTicklonWndSendMsg)
  ON_WM_CREATE()
  ON_MESSAGE(CZylMailEditWnd::kMsgMailSent, &CZylMailEditWnd::OnMailSent)
END_MESSAGE_MAP()

CZylMailEditWnd::CZylMailEditWnd() : m_pSender(std::make_unique<SendDialogSender>()) {}
CZylMailEditWnd::~CZylMailEditWnd() = default;

int CZylMailEditWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTicklonWndSendMsg::OnCreate(lpCreateStruct) == -1) return -1;
  {
    postwick::ModuleResourceScope resources;
    const UINT ids[] = {kLocalCopyButton};
    m_pMailBar = LoadToolBar(postwick::kBitmapComposeBar, kBarTransparent, ids, static_cast<int>(std::size(ids)),
                             postwick::kListIconSize, postwick::kListIconSize, kMailBarName, nullptr, this);
  }
  if (!m_pMailBar) return -1;
  m_pMailBar->SetToolBarAlign(kZylSideBottom);
  m_pMailBar->EnableShowTextInfo(kZylToolTextRight);
  m_pMailBar->SetButtonText(kLocalCopyButton, kLocalCopyText, "", kLocalCopyTip, 0);
  m_pMailBar->SetButtonStyle(kLocalCopyButton, kZylButtonCheck | kZylButtonText, 0);
  m_pMailBar->CheckButton(kLocalCopyButton, TRUE);
  return 0;
}

CRuntimeClass* CZylMailEditWnd::GetEditorClass() const { return RUNTIME_CLASS(CZylMailEditCtrl); }

CZylMailEditCtrl* CZylMailEditWnd::GetMailEditor() const { return dynamic_cast<CZylMailEditCtrl*>(GetEditor()); }

BOOL CZylMailEditWnd::IsLocalCopyOn() const { return m_pMailBar && m_pMailBar->IsButtonChecked(kLocalCopyButton); }

void CZylMailEditWnd::SetLocalCopy(BOOL on) {
  if (m_pMailBar) m_pMailBar->CheckButton(kLocalCopyButton, on);
}

void CZylMailEditWnd::SetMailSender(std::unique_ptr<postwick::MailSender> sender) {
  m_pSender = sender ? std::move(sender) : std::make_unique<SendDialogSender>();
}

CZylMailEditView* CZylMailEditWnd::ComposeView() const {
  return static_cast<CZylMailEditView*>(
      CPostwickResource::FindParentOfClass(const_cast<CZylMailEditWnd*>(this), RUNTIME_CLASS(CZylMailEditView)));
}

// ---- Sending ----------------------------------------------------------------------------------------------

void CZylMailEditWnd::OnSendMsg() { SendMail(); }

void CZylMailEditWnd::SendMail() {
  if (IsSending()) return;
  CZylMailEditView* view = ComposeView();
  if (!view || !g_pPostwickResource) return;
  m_bSending = TRUE;
  m_bSentCopyDue = RunSend(*view);  // the copy then comes with kMsgMailSent
  m_bSending = FALSE;
  if (m_bSentCopyDue) {
    // The copy is what a save of the document keeps from now on, whatever the mail was opened from.
    if (CZud_Mail* document = view->GetDocument()) document->SetDocumentModify(TRUE);
    return;
  }
  if (!view->IsLeftToItsSend()) return;
  // Unsent after the writer's log-off: a writer back meanwhile gets his window and is told, as if he had never
  // left; else it is kept as his draft.
  if (view->IsWritersSession()) {
    view->ReturnToWriter();
    ShowNotice(GetLngText(kLngNotices, 0, kMailNotSent));
  } else {
    view->CloseOrReturnToWriter();  // nothing of this pane may be used after
  }
}

bool CZylMailEditWnd::RunSend(CZylMailEditView& view) {
  const CZylMailTitleWnd* header = view.GetTitleWnd();
  CZylMailEditCtrl* editor = GetMailEditor();
  if (!header || !editor) return false;
  const CPostwickResource& resource = *g_pPostwickResource;
  const CMailContactIndex& contacts = resource.m_ContactIndex;
  const CString subject = header->GetSubject();
  const postwick::RecipientEntries recipients =
      postwick::CollectRecipientEntries(header->GetTo(), header->GetCc(), header->GetBcc(), contacts);
  if (const std::optional<CString> refusal = RefusalOf(subject, recipients, contacts)) {
    ShowNotice(*refusal);
    return false;
  }
  postwick::OutgoingMail mail;
  if (editor->GetSendMsg(mail.body) == 0) {
    ShowNotice("邮件内容不能为空！");
    return false;
  }
  // An ambiguous nickname stopped the send above: every field resolves.
  mail.to = postwick::RecipientsForSending(header->GetTo(), contacts).value_or(CString());
  mail.cc = postwick::RecipientsForSending(header->GetCc(), contacts).value_or(CString());
  mail.bcc = postwick::RecipientsForSending(header->GetBcc(), contacts).value_or(CString());
  if (const std::optional<CString> refusal = OverlongListOf(mail)) {
    ShowNotice(*refusal);
    return false;
  }
  if (AttachmentPagePaths().size() > static_cast<std::size_t>(postwick::kMaxAttachmentCount)) {
    CString notice;
    notice.Format(GetLngText(kLngNotices, 0, "一封邮件最多带%d个附件（包括图片），邮件未发送！"),
                  postwick::kMaxAttachmentCount);
    ShowNotice(notice);
    return false;
  }
  const bool allUploaded = UploadAttachments(view, mail.body, mail.fileIds);
  // The writer logged off during the uploads: what follows would be sent, and asked, in the next user's name.
  if (view.IsLeftToItsSend()) return false;
  if (!allUploaded && !MaySendWithoutAllFiles(view)) {
    if (!view.IsLeftToItsSend()) ShowNotice(GetLngText(kLngNotices, 0, kMailNotSent));
    return false;
  }
  if (!postwick::FitsField(mail.fileIds, postwick::kFileIdsFieldWidth)) {
    ShowNotice(GetLngText(kLngNotices, 0, "邮件服务给出的附件名太长，无法全部随邮件发送，邮件未发送！"));
    return false;
  }
  mail.subject = subject;
  mail.userId = view.WriterId();
  mail.account = view.WriterAccount();
  mail.stamp = view.GetComposeStamp();
  const postwick::BodySent sent = m_pSender->SendBody(this, mail);
  if (sent != postwick::BodySent::Yes) {
    // A mail that may have gone stays open: sent again with its stamp, the service stores it at most once.
    const LPCSTR notice = sent == postwick::BodySent::Unknown ? kMailMayHaveGone : kMailNotSent;
    if (!view.IsLeftToItsSend()) ShowNotice(GetLngText(kLngNotices, 0, notice));
    return false;
  }

  // The frame and the contacts are the writer's only while the writer is logged in.
  if (view.IsWritersSession()) {
    if (CZylMailBaseWnd* frame = g_pPostwickResource->GetMailFrame(0); frame && frame->m_pStatusToolBar) {
      CString status;
      status.Format("邮件：%s 已经成功发送", subject.GetString());
      frame->m_pStatusToolBar->SetButtonText(postwick::kStatusButton, status, "", status, 0);
    }
    TellRecipients(recipients.entries);
  }
  PostMessage(kMsgMailSent);
  return true;
}

bool CZylMailEditWnd::MaySendWithoutAllFiles(const CZylMailEditView& view) {
  m_bAsking = true;
  const int choice =
      CZylResource::ZylMessageBox(this, GetLngText(postwick::kLngWords, 0, "有附件未发送成功，是否继续发送邮件"),
                                  GetLngText(postwick::kLngWords, 0, "Kiv提示"), MB_OKCANCEL | MB_ICONQUESTION);
  m_bAsking = false;
  // A writer who logged off meanwhile answered nothing, whatever ended the box.
  return choice == IDOK && !view.IsLeftToItsSend();
}

void CZylMailEditWnd::OnWriterGone() {
  // The box is owned by the pane's top-level window, as the send dialog is; the two are never up together.
  if (m_bAsking) postwick::EndQuestionsOwnedBy(::GetAncestor(GetSafeHwnd(), GA_ROOT));
  m_pSender->OnWriterGone();
}

std::vector<CString> CZylMailEditWnd::AttachmentPagePaths() const {
  const CZylMailEditCtrl* editor = GetMailEditor();
  std::vector<CString> paths;
  for (const std::vector<CString>& list : {editor->GetAttachmentList(), editor->GetPictureList()})
    std::ranges::copy_if(list, std::back_inserter(paths), [](const CString& path) { return !path.IsEmpty(); });
  return paths;
}

bool CZylMailEditWnd::UploadAttachments(const CZylMailEditView& view, CString& body, CString& fileIds) {
  const CZylMailEditCtrl* editor = GetMailEditor();
  const std::vector<CString> files = editor->GetAttachmentList();
  const std::vector<CString> pictures = editor->GetPictureList();
  std::vector<CString> all;
  std::ranges::transform(AttachmentPagePaths(), std::back_inserter(all), FileOfPagePath);
  if (postwick::TotalFileSize(all) >= postwick::kMaxAttachmentBytes) {
    ShowNotice(GetLngText(kLngNotices, 0, "附件（包括图片）的总大小必须小于10M：提示"));
    return false;
  }
  const CString serviceFolder = zylfc::ParseUrl(g_pPostwickResource->m_strMailServiceUrl);
  const CString& userId = view.WriterId();
  bool allTaken = true;
  const auto upload = [&](const CString& pagePath, bool picture) {
    if (pagePath.IsEmpty() || view.IsLeftToItsSend()) return;
    const std::optional<postwick::UploadedFile> uploaded = m_pSender->UploadFile(this, FileOfPagePath(pagePath));
    if (!uploaded) {
      allTaken = false;
      return;
    }
    PointLinksAt(body, pagePath, ServiceLinkOf(serviceFolder, *uploaded, userId, picture));
    fileIds += uploaded->serverName + ",";
  };
  for (const CString& pagePath : files) upload(pagePath, false);
  for (const CString& pagePath : pictures) upload(pagePath, true);
  return allTaken;
}

void CZylMailEditWnd::TellRecipients(const std::vector<CString>& entries) {
  const CMailContactIndex& contacts = g_pPostwickResource->m_ContactIndex;
  for (const CString& entry : entries) {
    const FRIEND_INFO* contact = postwick::ContactOfEntry(entry, contacts);
    if (!contact || contact->strNetAddress.IsEmpty()) continue;
    CZylDataChannelCtrl::GetResourceData(kMessagingModule, kCodeTellPeer,
                                         reinterpret_cast<WPARAM>(contact->strNetAddress.GetString()),
                                         kTellNewMailCommand, nullptr, 0, nullptr);
  }
}

bool CZylMailEditWnd::KeepSentCopy() {
  CZylMailEditView* view = ComposeView();
  if (IsLocalCopyOn() && !(view && view->StoreSentCopy())) return false;
  m_bSentCopyDue = false;
  return true;
}

void CZylMailEditWnd::TellSentCopyRefused() {
  if (!m_bSentCopyDue) return;
  // The service has the mail, but this window holds its only local copy: it stays, still modified, so that
  // closing it keeps the text as a draft.
  m_bSentCopyDue = false;
  ShowNotice(GetLngText(kLngNotices, 0, kSentCopyNotStored));
}

void CZylMailEditWnd::TellSentCopyLost() {
  if (!std::exchange(m_bSentCopyDue, false)) return;
  ShowNotice(GetLngText(kLngNotices, 0, kSentCopyLost));
}

LRESULT CZylMailEditWnd::OnMailSent(WPARAM, LPARAM) {
  CZylMailEditView* view = ComposeView();
  if (!view || !m_bSentCopyDue) return 0;
  if (view->IsLeftToItsSend()) {
    view->CloseOrReturnToWriter();  // may destroy this pane: nothing of it may be used after
  } else if (!KeepSentCopy()) {
    TellSentCopyRefused();
  } else {
    if (CZud_Mail* document = view->GetDocument()) document->SetDocumentModify(FALSE);
    view->CloseDocument();  // destroys this pane: nothing of it may be used after
  }
  return 0;
}

// ---- Quick replies ----------------------------------------------------------------------------------------

void CZylMailEditWnd::ShowQuickReplyMenu() {
  const CZylMailBaseWnd* frame = g_pPostwickResource ? g_pPostwickResource->GetMailFrame(0) : nullptr;
  if (!frame) return;
  const std::vector<QQ_REPLY_RECORD>& replies = frame->QuickReplies();
  CMenu menu;
  menu.CreatePopupMenu();
  const int shown = std::min(kQuickRepliesShown, static_cast<int>(replies.size()) - 1);
  for (int i = 0; i < shown; ++i) {
    const CString text = CZylQorQQBaseFunction::ClearHtmTag(replies[static_cast<std::size_t>(i)].strText);
    menu.AppendMenu(MF_STRING, kQuickReplyFirst + 1 + static_cast<UINT>(i), LeadingBytes(text, kQuickReplyMenuBytes));
  }
  if (shown > 0) menu.AppendMenu(MF_SEPARATOR, 0, "");
  PopupToolBarMenu(kQuickReplyButton, menu);
}

void CZylMailEditWnd::OnQuickReplyCommand(UINT commandId) {
  const CZylMailBaseWnd* frame = g_pPostwickResource ? g_pPostwickResource->GetMailFrame(0) : nullptr;
  CZylMailEditCtrl* editor = GetMailEditor();
  if (commandId <= kQuickReplyFirst || !frame || !editor) return;
  const std::size_t entry = commandId - kQuickReplyFirst - 1;
  if (entry < frame->QuickReplies().size()) editor->InsertHtmlIn(frame->QuickReplies()[entry].strText);
}
