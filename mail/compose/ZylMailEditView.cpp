/*
 * Builds the two panes of a compose window and moves the mail between them and the store of the
 * user logged in when the window was made. On closing, the panes are compared with the stored
 * draft to set the document's modified flag, and the file type then closes the document, whose
 * save calls back for a draft or a sent copy. Two flags record that a hidden window still waits
 * for its send or for its writer. A successful close destroys the view, so state is touched only
 * after a refused one.
 */
#include "compose/ZylMailEditView.h"

#include <vector>

#include "compose/ZudMail.h"
#include "compose/ZylMailEditCtrl.h"
#include "compose/ZylMailEditWnd.h"
#include "compose/ZylMailTitleWnd.h"
#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "core/ZFtMail.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "store/MailQuery.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/MailListRows.h"
#include "views/ZylMailInfoView.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// The two panes of the view's mini dock and where they are first made; the header pane takes its share of
// the editor pane's place, or the height it asks for.
constexpr int kEditorPaneKind = 1;
constexpr int kEditorPaneOption = 1;
constexpr UINT kEditPaneId = 1;
constexpr UINT kEditorTitlePaneId = 2;
constexpr RECT kEditPlace{250, 250, 500, 500};
constexpr RECT kEditorTitlePlace{30, 30, 60, 60};
constexpr double kEditorTitleShare = 0.2;

constexpr char kDraftStatus[] = "已读";
constexpr char kSentStatus[] = "邮件";
// An attachment link of the editor, and the form the sent copy keeps of it.
constexpr char kLocalFileLink[] = "app:hfile[";
constexpr char kSentFileLink[] = "app:lfile(UserID:001000000000)[";

CString NowText() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  CString text;
  text.Format("%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  return text;
}

// Hides the top-level windows the window owns, the send dialog over a compose window among them (it shows the
// name of the file it uploads).
void HideOwnedWindows(HWND owner) {
  ::EnumWindows(
      [](HWND window, LPARAM lParam) -> BOOL {
        const auto root = reinterpret_cast<HWND>(lParam);
        // GA_ROOTOWNER climbs parents and owners alike, so a dialog owned through another owned
        // window is found too; the window itself is left out.
        if (window != root && ::GetAncestor(window, GA_ROOTOWNER) == root) ::ShowWindow(window, SW_HIDE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(owner));
}

CZylMailBaseWnd* MailFrame() { return g_pPostwickResource ? g_pPostwickResource->GetMailFrame(0) : nullptr; }

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailEditView, CZylView)

BEGIN_MESSAGE_MAP(CZylMailEditView, CZylView)
  ON_WM_CREATE()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CZylMailEditView::CZylMailEditView() = default;
// Defaulted here because the unique_ptr members need the complete pane classes, which the header
// only declares.
CZylMailEditView::~CZylMailEditView() = default;

CString CZylMailEditView::FormatComposeStamp(const SYSTEMTIME& time) {
  CString stamp;
  // No padding: 5 January 2024, 09:03:07 gives "202415937".
  stamp.Format("%d%d%d%d%d%d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
  return stamp;
}

int CZylMailEditView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  if (CreatePanes()) {
    DockZylWnd(m_pTitleWnd.get(), m_pEditWnd.get(), kZylSideTop, kEditorTitleShare, 1, 1);
    m_pTitleWnd->Show(1);
  }
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  m_strStamp = FormatComposeStamp(now);
  if (g_pPostwickResource) {
    m_strWriterId = g_pPostwickResource->m_strUserID;
    m_strWriterAccount = g_pPostwickResource->m_strUserAccount;
  }
  // Fixed once for the view's life, so a later log-in by somebody else can't redirect drafts or
  // the sent copy. The id must be set before this line uses it.
  m_WriterStore = MailDatabase::OfUserFolder(MailDatabase::LoggedInUserFolder(), m_strWriterId);
  return 0;
}

bool CZylMailEditView::IsWritersSession() const {
  // Without the first test, two empty paths would compare equal and a view made with no store
  // would pass for its writer's.
  return !m_WriterStore.Path().IsEmpty() && m_WriterStore.Path() == MailDatabase().Path();
}

// A pane becomes a member only after its window was created, so a null member means it was not
// made. OnCreate goes on without a missing pane, which is why the other methods test for null.
bool CZylMailEditView::CreatePanes() {
  postwick::ModuleResourceScope resources;
  auto editWnd = std::make_unique<CZylMailEditWnd>();
  if (editWnd->Create(GetLngText(postwick::kLngWords, 0, "编辑器"), kEditorPaneKind, kEditPlace, kEditorPaneOption,
                      kEditPaneId, this, 1, RUNTIME_CLASS(CZylMailEditCtrl))) {
    editWnd->LockDockStatus(1);
    editWnd->Show(1);
    m_pEditWnd = std::move(editWnd);
  }
  auto titleWnd = std::make_unique<CZylMailTitleWnd>();
  if (titleWnd->Create(GetLngText(postwick::kLngWords, 0, "标题"), kEditorPaneKind, kEditorTitlePlace,
                       kEditorPaneOption, kEditorTitlePaneId, this)) {
    titleWnd->LockDockStatus(1);
    m_pTitleWnd = std::move(titleWnd);
  }
  return m_pEditWnd && m_pTitleWnd;
}

CZylMailEditWnd* CZylMailEditView::GetEditWnd() const { return m_pEditWnd.get(); }
CZylMailTitleWnd* CZylMailEditView::GetTitleWnd() const { return m_pTitleWnd.get(); }
CZylMailEditCtrl* CZylMailEditView::GetEditor() const { return m_pEditWnd ? m_pEditWnd->GetMailEditor() : nullptr; }

// Searches the mail file type's open documents for the one whose first view is this; the view
// holds no pointer to its document.
CZud_Mail* CZylMailEditView::GetDocument() const {
  const CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
  for (int i = 0; type && i < type->GetDocumentCount(); ++i)
    if (type->GetDocument(i)->GetFirstView() == this) return dynamic_cast<CZud_Mail*>(type->GetDocument(i));
  return nullptr;
}

void CZylMailEditView::OnClose() {
  // Has to come first: it settles the modified flag by which the close decides whether to save.
  OnCloseZylView();
  if (GetDocument())
    CloseDocument();  // the view stays when the document had to be saved and could not be
  else
    DestroyWindow();
}

void CZylMailEditView::CloseDocument() {
  if (CZud_Mail* document = GetDocument()) document->GetZylFileType()->CloseZylDocument(document);
}

void CZylMailEditView::LeaveToItsSend() {
  // Set before the pane is told, because the send reads this flag as soon as its dialog or
  // question ends.
  m_bLeftToItsSend = true;
  ShowWindow(SW_HIDE);
  HideOwnedWindows(GetSafeHwnd());
  if (m_pEditWnd) m_pEditWnd->OnWriterGone();
}

bool CZylMailEditView::CloseIntoWritersStore() {
  OnCloseZylView();
  CZud_Mail* document = GetDocument();
  // True with no document as well, when nothing was closed. Past this line the close was refused,
  // so the view still exists and its members may be written.
  if (!document || document->GetZylFileType()->CloseZylDocument(document)) return true;
  m_bLeftToItsSend = false;  // its send, if any, is over
  m_bKeptForWriter = true;
  ShowWindow(SW_HIDE);
  HideOwnedWindows(GetSafeHwnd());
  return false;
}

void CZylMailEditView::CloseOrReturnToWriter() {
  // The order of the tests matters: after a true result the view may be gone, and the short
  // circuit keeps IsWritersSession from reading it.
  if (CloseIntoWritersStore() || !IsWritersSession()) return;
  ReturnToWriter();
  if (m_pEditWnd) m_pEditWnd->TellSentCopyRefused();
}

void CZylMailEditView::ReturnToWriter() {
  m_bLeftToItsSend = false;
  m_bKeptForWriter = false;
  ShowWindow(SW_SHOW);
}

int CZylMailEditView::OnCloseZylView() {
  CZud_Mail* document = GetDocument();
  // A sent mail's copy still to be stored is more than the draft it was opened from.
  if (m_pEditWnd && m_pEditWnd->IsSentCopyDue()) return 1;
  // A mail never stored has id 0 and nothing to compare with, so its flag stays as it is.
  if (!document || !document->IsOpen() || document->GetMailId() <= 0) return 1;
  // The store, not the list: the list may show another folder by now.  A draft gone from the store is stored
  // again rather than lost.
  std::vector<MailRecord> stored =
      m_WriterStore.QueryMails("SELECT * FROM MailInfo WHERE MAIL_ID = ?", {document->GetMailId()});
  if (!stored.empty()) m_WriterStore.LoadContent(stored.front());
  // An empty result short-circuits to modified, so front() is never called on an empty vector.
  document->SetDocumentModify(stored.empty() || !MatchesStoredMail(stored.front()));
  return 1;
}

// Compares only the four header fields and the HTML; a change of the local copy button alone does
// not make a draft modified.
bool CZylMailEditView::MatchesStoredMail(const MailRecord& stored) const {
  if (!m_pTitleWnd) return false;
  const CString html = GetEditor() ? GetEditor()->GetSrcMsg() : CString();
  return m_pTitleWnd->GetCc() == stored.strCc && m_pTitleWnd->GetBcc() == stored.strBcc &&
         m_pTitleWnd->GetTo() == stored.strTo && m_pTitleWnd->GetSubject() == stored.strSubject &&
         html == stored.strContent;
}

MailRecord CZylMailEditView::ComposedMail() const {
  MailRecord mail;
  if (m_pTitleWnd) {
    mail.strSubject = m_pTitleWnd->GetSubject();
    mail.strTo = m_pTitleWnd->GetTo();
    mail.strCc = m_pTitleWnd->GetCc();
    mail.strBcc = m_pTitleWnd->GetBcc();
  }
  if (const CZylMailEditCtrl* editor = GetEditor()) {
    mail.strContent = editor->GetSrcMsg();
    mail.strText = CZylQorQQBaseFunction::ClearHtmTag(mail.strContent);
  }
  // Length of the HTML in bytes; attached files are not counted.
  mail.nSize = mail.strContent.GetLength();
  mail.strDate = NowText();
  return mail;
}

std::optional<int> CZylMailEditView::SaveDraft(int mailId) {
  if (!m_pTitleWnd) return std::nullopt;
  MailRecord draft = ComposedMail();
  draft.nRead = 1;
  draft.nMailId = mailId;
  draft.nGroup = postwick::kFolderDrafts;
  draft.nType = kMailTypeDraft;
  draft.strStatus = kDraftStatus;
  // For a draft this is only a yes or no: three local links still give 1, whereas the sent copy
  // stores their number.
  draft.nAttachCount = draft.strContent.Find(kLocalFileLink) >= 0 ? 1 : 0;
  // The priority field of a draft carries the state of the local copy button.
  draft.nPriority = m_pEditWnd && m_pEditWnd->IsLocalCopyOn() ? 1 : 0;
  // For a new mail the store puts the new row's id into draft, which is returned below so that the
  // document's next save updates that row.
  if (!m_WriterStore.SaveMail(draft)) return std::nullopt;
  CZylMailBaseWnd* frame = MailFrame();
  CZylMailInfoView* reading = frame && IsWritersSession() ? frame->m_pInfoView : nullptr;
  if (reading && frame->m_nCurrentFolder == postwick::kFolderDrafts) {
    // Tests the parameter, since draft.nMailId is already set for a new row by now and would no
    // longer tell an update from an insert.
    if (mailId > 0)
      reading->UpdateMail(draft);
    else if (reading->AddMailRow(draft, postwick::kDraftsFolderText) >= 0)
      reading->m_MailList.ShowMailHeader(draft);
  }
  return draft.nMailId;
}

bool CZylMailEditView::StoreSentCopy() {
  if (!m_pTitleWnd || !GetEditor()) return false;
  MailRecord copy = ComposedMail();
  // Replace returns the number of links changed, which becomes the attachment count. Each link
  // grows from 10 to 31 bytes, so two links add 42 bytes; the text and size from ComposedMail are
  // therefore worked out again.
  copy.nAttachCount = copy.strContent.Replace(kLocalFileLink, kSentFileLink);
  copy.strText = CZylQorQQBaseFunction::ClearHtmTag(copy.strContent);
  copy.nSize = copy.strContent.GetLength();
  // Id 0 asks for a new row, so a draft the mail was opened from is not overwritten by the copy.
  copy.nMailId = 0;
  copy.nRead = 1;
  copy.nGroup = postwick::kFolderSent;
  copy.nType = kMailTypeSent;
  copy.strSender = m_strWriterId;
  copy.strOwner = m_strWriterAccount;
  copy.strAccount = m_strWriterAccount;
  copy.strStatus = kSentStatus;
  return m_WriterStore.SaveMail(copy);
}
