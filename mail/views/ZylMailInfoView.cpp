/*
 * Runs the mail reading view: a list of mails, a header pane and a preview, and the opening of
 * compose windows. OnCreate builds and docks the panes, then posts a message whose handler opens
 * the mail database and loads the inbox. Mails are read a page at a time; ReadPage keeps the
 * records in m_Mails and returns the rows for the list control, and later requests find a record
 * there by its mail id. Compose requests take another path, from a MailRecord to a document, its
 * window and the texts set in it.
 */
#include "views/ZylMailInfoView.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "compose/ZylMailEditView.h"
#include "compose/ZylMailEditWnd.h"
#include "compose/ZylMailTitleWnd.h"
#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "core/ZFtMail.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "frame/ZylMailOutlookView.h"
#include "ticklon/HtmlCleaner.h"
#include "ticklon/HtmlEditText.h"
#include "views/MailListRows.h"
#include "views/ZylMailHtmlView.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// The three windows of the view's mini dock: kind, option and child id, where they are first made, and how
// they share the view: the preview below the list, the header pane above the preview.
constexpr int kPaneKind = 1;
constexpr int kPaneOption = 1;
constexpr UINT kListPaneId = 1;
constexpr UINT kPreviewPaneId = 2;
constexpr UINT kTitlePaneId = 3;
// May equal kListPaneId, because the list control is a child of the list pane and the pane a child
// of the view.
constexpr UINT kMailListId = 1;
constexpr RECT kListPlace{0, 0, 250, 250};
constexpr RECT kPreviewPlace{50, 50, 150, 150};
constexpr RECT kTitlePlace{30, 30, 90, 90};
// At the frame's registered size these leave the header pane its two lines (about 45 pixels).
constexpr double kPreviewShare = 0.5;
constexpr double kTitleShare = 0.3;

constexpr char kNewMailNoticeName[] = "我的邮箱";

// The logged-in user's id read as a decimal number (the notice's number); 0 when it is none.
int UserNumber() {
  if (!g_pPostwickResource) return 0;
  const CString& id = g_pPostwickResource->m_strUserID;
  // Leading zeros are accepted: "001001000002" gives 1001000002. from_chars stops at the first
  // character that is no digit, and leaves number at 0 when it finds no digits or a value too
  // large for an int.
  int number = 0;
  std::from_chars(id.GetString(), id.GetString() + id.GetLength(), number);
  return number;
}

// Compose documents ("<document folder>\Mail_<id>.msl") and what their windows show.

constexpr char kComposeDocumentFormat[] = "%s\\Mail_%s.msl";

CString ComposeDocumentPath(const CString& folder, const CString& idText) {
  CString path;
  path.Format(kComposeDocumentFormat, folder.GetString(), idText.GetString());
  return path;
}

CString ComposeDocumentPath(const CString& folder, int mailId) {
  CString idText;
  idText.Format("%d", mailId);
  return ComposeDocumentPath(folder, idText);
}

// A new mail's document: "Mail_0.msl", or with one "0" more for as long as a document of the name is open.
CString NewMailDocumentPath(const CZylRegistZylFileType& type, const CString& folder) {
  // With Mail_0.msl open, the next new mail gets Mail_00.msl. Stored mails have ids above 0
  // printed without leading zeros, so a name made of zeros alone cannot be that of a stored mail.
  CString zeros = "0";
  while (type.FindZylDocument(ComposeDocumentPath(folder, zeros))) zeros += '0';
  return ComposeDocumentPath(folder, zeros);
}

// A document made now, with its view; modified, so that closing it stores the mail as a draft.
CZylDocument* CreateComposeDocument(CZylRegistZylFileType& type, const CString& path) {
  CZylDocument* document = type.CreateZylDocument(path, 1);
  if (!document || !type.CreateNewDocViewFrame(document, 1)) return nullptr;
  document->SetDocumentModify(TRUE);
  return document;
}

// A stored mail's document: the open one, the one its file holds, or a new one.
CZylDocument* OpenStoredMailDocument(CZylRegistZylFileType& type, const CString& path) {
  if (type.FindZylDocument(path) || CZylDataChannelCtrl::getinfo_ZfcFile(path, nullptr))
    return type.OpenZylDocument(path, 1);
  return CreateComposeDocument(type, path);
}

// What a compose window of a kind shows.
struct ComposeTexts {
  CString viewTitle, subject, to, cc, bcc, body;
};

CString Normalized(const CString& recipients) {
  return g_pPostwickResource ? g_pPostwickResource->NormalizeRecipients(recipients) : recipients;
}

CString EscapedForPage(const CString& text) {
  // Header texts are plain text; unescaped, a subject such as "<b>" would act as markup in the
  // page instead of being shown.
  return ticklon::HtmlEditText::Escape(text.GetString()).c_str();
}

// The forwarded mail as the body of the forward: its sender, time and subject (as text), then its content,
// cleaned as the preview cleans a peer's mail.
CString ForwardBlock(const MailRecord& mail) {
  // The labels hold markup of their own, so they go in as they are and just the record's values
  // are escaped. The content must have been loaded before, which OpenComposeWindow sees to.
  constexpr int kLngPageTexts = 3011;
  CString block = GetLngText(kLngPageTexts, 0, "<p><b>发件人：</b>");
  block += EscapedForPage(mail.strAccount);
  block += GetLngText(kLngPageTexts, 0, "</p><b>发送时间：</b>");
  block += EscapedForPage(mail.strDate);
  block += GetLngText(kLngPageTexts, 0, "</p><b>主题：</b>");
  block += EscapedForPage(mail.strSubject);
  block += GetLngText(kLngPageTexts, 0, "</p><br>");
  block += ticklon::CleanPeerHtml(mail.strContent.GetString(), ticklon::PeerLinks::AlsoWeb).c_str();
  return block;
}

// Texts that a case does not set stay empty, and an unknown kind leaves them all empty. The caller
// writes empty header texts too, but skips an empty body.
ComposeTexts ComposeTextsOf(int kind, const MailRecord& mail) {
  ComposeTexts texts;
  switch (kind) {
    case CZylMailInfoView::kComposeNew:
      texts.viewTitle = "发送新邮件";
      texts.to = Normalized(mail.strTo);
      texts.body = mail.strContent;
      break;
    case CZylMailInfoView::kComposeForward:
      texts.viewTitle = GetLngText(postwick::kLngWords, 0, "转发邮件");
      texts.subject.Format("转发：%s", mail.strSubject.GetString());
      texts.body = ForwardBlock(mail);
      break;
    case CZylMailInfoView::kComposeReply:
      texts.viewTitle = GetLngText(postwick::kLngWords, 0, "回复邮件");
      // A reply goes to the record's owner as stored, without resolving names, and quotes nothing
      // of the mail.
      texts.subject.Format("Re:%s", mail.strSubject.GetString());
      texts.to = mail.strOwner;
      break;
    case CZylMailInfoView::kComposeDraft:
      texts.viewTitle = GetLngText(postwick::kLngWords, 0, "草稿");
      texts.subject = mail.strSubject;
      texts.to = Normalized(mail.strTo);
      texts.cc = Normalized(mail.strCc);
      texts.bcc = Normalized(mail.strBcc);
      texts.body = mail.strContent;
      break;
    default:
      break;
  }
  return texts;
}

}  // namespace

BEGIN_MESSAGE_MAP(CZylMailListPane, CZylWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CZylMailListPane::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  // A size message can arrive while the pane is being created, before SetContent has been called,
  // so both the pointer and its window are tested.
  if (m_pContent && m_pContent->GetSafeHwnd()) m_pContent->MoveWindow(0, 0, cx, cy);
}

IMPLEMENT_DYNCREATE(CZylMailInfoView, CZylView)

BEGIN_MESSAGE_MAP(CZylMailInfoView, CZylView)
  ON_WM_CREATE()
  ON_MESSAGE(kMsgInitMailStore, &CZylMailInfoView::OnInitStore)
  ON_MESSAGE(kMsgShowMailContent, &CZylMailInfoView::OnShowMailContent)
END_MESSAGE_MAP()

CZylMailInfoView::CZylMailInfoView() = default;
CZylMailInfoView::~CZylMailInfoView() = default;

int CZylMailInfoView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  postwick::ModuleResourceScope resources;
  // Docking needs all the windows, so it is skipped when one is missing; the view itself is
  // created all the same.
  if (CreatePanes()) DockPanes();
  m_TitlePane.Show(1);
  m_ListPane.Show(1);
  // Posted, not sent: the store is opened after OnCreate has returned, from the message loop.
  PostMessage(kMsgInitMailStore);
  return 0;
}

// A failed pane does not stop the others from being made. The result is read from the window
// handles at the end, and testing the list control covers its pane too, since it is created inside
// it.
bool CZylMailInfoView::CreatePanes() {
  if (m_ListPane.Create(GetLngText(postwick::kLngWords, 0, "邮件列表"), kPaneKind, kListPlace, kPaneOption,
                        kListPaneId, this)) {
    m_ListPane.LockDockStatus(1);
    if (m_MailList.Create("", &m_ListPane, kMailListId, kListPlace)) m_ListPane.SetContent(&m_MailList);
  }
  if (m_PreviewPane.Create(GetLngText(postwick::kLngWords, 0, "内容"), kPaneKind, kPreviewPlace, kPaneOption,
                           kPreviewPaneId, this, 1, RUNTIME_CLASS(CZylMailHtmlView))) {
    m_PreviewPane.LockDockStatus(1);
    m_PreviewPane.Show(1);
  }
  if (m_TitlePane.Create(GetLngText(postwick::kLngWords, 0, "标题"), kPaneKind, kTitlePlace, kPaneOption,
                         kTitlePaneId, this, 1))
    m_TitlePane.LockDockStatus(1);
  if (CZylMailHtmlView* preview = PreviewView()) preview->LoadViewPage();
  return m_MailList.GetSafeHwnd() && m_PreviewPane.GetSafeHwnd() && m_TitlePane.GetSafeHwnd();
}

void CZylMailInfoView::DockPanes() {
  // The order counts: the header pane is docked to the preview, which must have its own place by
  // the list first.
  DockZylWnd(&m_PreviewPane, &m_ListPane, kZylSideBottom, kPreviewShare, 1, 1);
  DockZylWnd(&m_TitlePane, &m_PreviewPane, kZylSideTop, kTitleShare, 1, 1);
}

CZylMailHtmlView* CZylMailInfoView::PreviewView() const {
  // Gives null when the pane's view is of another class or there is none, so callers test the
  // result.
  return dynamic_cast<CZylMailHtmlView*>(m_PreviewPane.GetZylWndView());
}

CZylMailBaseWnd* CZylMailInfoView::MailFrame() const {
  // The search is by runtime class, which is what allows the static_cast. Callers have to expect
  // null when no such parent exists.
  return static_cast<CZylMailBaseWnd*>(
      CPostwickResource::FindParentOfClass(const_cast<CZylMailInfoView*>(this), RUNTIME_CLASS(CZylMailBaseWnd)));
}

const std::vector<MailGroupRecord>& CZylMailInfoView::UserFolders() const {
  // Static, so that the reference returned without a frame stays valid after the call.
  static const std::vector<MailGroupRecord> kNoFolders;
  const CZylMailBaseWnd* frame = MailFrame();
  return frame && frame->m_pOutlookView ? frame->m_pOutlookView->UserFolders() : kNoFolders;
}

LRESULT CZylMailInfoView::OnInitStore(WPARAM, LPARAM) {
  // The password has to be set before Open uses the store.
  if (g_pPostwickResource) m_MailDb.SetPassword(g_pPostwickResource->m_strUserID);
  m_MailDb.Open();
  const CZylMailBaseWnd* frame = MailFrame();
  if (frame && frame->m_pOutlookView) {
    // The tree and the columns come before the mails, because LoadMailList reads the user folders
    // for the rows' folder names and for the Move button.
    frame->m_pOutlookView->BuildFolderTree();
    m_MailList.SetListColumns(0);
    LoadMailList(FolderQuery(postwick::kFolderInbox));
  }
  return 0;
}

// The pointer leads into m_Mails and is no longer valid once mails are added to it or it is
// cleared, so it must not be kept.
MailRecord* CZylMailInfoView::FindMail(int mailId) {
  const auto found = std::ranges::find(m_Mails, mailId, &MailRecord::nMailId);
  return found != m_Mails.end() ? &*found : nullptr;
}

void CZylMailInfoView::LoadMailList(const MailQuery& query) {
  m_pageQuery = query;
  // With no last mail id ReadPage starts from the query's first page. m_Mails is emptied as well,
  // because ReadPage appends to it.
  m_lastPagedMailId.reset();
  m_Mails.clear();
  const std::vector<MAIL_LIST_ROW> rows = ReadPage();
  m_MailList.SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
  EnableMailButtons(!rows.empty());
}

void CZylMailInfoView::ForgetMails() {
  // ReadPage dereferences m_pageQuery, so it must not run until LoadMailList has set a new one.
  // LoadMoreMails keeps to this by returning when m_lastPagedMailId is empty.
  m_pageQuery.reset();
  m_lastPagedMailId.reset();
  m_bNoMorePages = 0;
  m_Mails.clear();
  if (m_MailList.GetSafeHwnd()) m_MailList.Empty();
  EnableMailButtons(false);
}

void CZylMailInfoView::LoadMoreMails() {
  if (m_bNoMorePages || !m_lastPagedMailId || m_MailList.GetItemCount() == 0) return;
  for (const MAIL_LIST_ROW& row : ReadPage()) m_MailList.InsertItem(&row);
}

std::vector<MAIL_LIST_ROW> CZylMailInfoView::ReadPage() {
  const auto [select, params] = MailPageSelect(*m_pageQuery, m_lastPagedMailId);
  std::vector<MailRecord> page = m_MailDb.QueryMails(select, params);
  // A page shorter than kMailPageSize is the last. When the mails fill their pages exactly, this
  // shows only on the next read, which returns none; m_lastPagedMailId then keeps its value.
  m_bNoMorePages = page.size() < static_cast<std::size_t>(kMailPageSize);
  if (!page.empty()) m_lastPagedMailId = page.back().nMailId;
  const std::vector<MailGroupRecord>& folders = UserFolders();
  std::vector<MAIL_LIST_ROW> rows;
  rows.reserve(page.size());
  // The rows are built before the records are moved into m_Mails below, as the move may leave
  // their texts empty.
  for (const MailRecord& mail : page) rows.push_back(postwick::ListedMailRow(mail, postwick::FolderTextOf(mail, folders)));
  m_Mails.insert(m_Mails.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
  return rows;
}

void CZylMailInfoView::EnableMailButtons(bool mailsListed) {
  const CZylMailBaseWnd* frame = MailFrame();
  if (!frame || !frame->m_pMainToolBar) return;
  CZylToolBar& bar = *frame->m_pMainToolBar;
  for (const UINT button : {postwick::kMoveCommand, postwick::kDeleteMailCommand, postwick::kReplyMailCommand,
                            postwick::kForwardMailCommand})
    bar.EnableButton(button, mailsListed);
  // Has to follow the loop, which would switch Move on again. Drafts are not moved, and without
  // user folders there is nowhere to move a mail to.
  if (frame->m_nCurrentFolder == postwick::kFolderDrafts || UserFolders().empty())
    bar.EnableButton(postwick::kMoveCommand, FALSE);
}

int CZylMailInfoView::AddMailRow(MailRecord& record, LPCSTR folderText) {
  // The record goes to the end of m_Mails but its row to the top of the list, so positions in the
  // two do not match and lookups go by id. Paging is not affected, since m_lastPagedMailId stays
  // as it is.
  m_Mails.push_back(record);
  const MAIL_LIST_ROW row = postwick::AddedMailRow(record, folderText);
  return m_MailList.InsertItem(&row, 0);
}

bool CZylMailInfoView::StoreReceivedMail(MailRecord& record, int read) {
  // Set before saving, so that the store and the new row, which shows strStatus as it stands, both
  // have the mail as read.
  if (read) {
    record.nRead = 1;
    record.strStatus = "已读";
  }
  if (!m_MailDb.SaveReceivedMail(record)) return false;
  // A message id already in m_Mails means the mail has its row. An empty id matches nothing;
  // otherwise two mails without ids would pass for the same one.
  const bool listed = !record.strMsgId.IsEmpty() &&
                      std::ranges::find(m_Mails, record.strMsgId, &MailRecord::strMsgId) != m_Mails.end();
  if (!listed && AddMailRow(record, postwick::kInboxFolderText) >= 0 && read) m_MailList.ShowMailHeader(record);
  return true;
}

// Changes the loaded record and the header shown, not the store. A mail that is not in m_Mails
// gives FALSE.
BOOL CZylMailInfoView::UpdateMail(const MailRecord& record) {
  MailRecord* listed = FindMail(record.nMailId);
  if (!listed) return FALSE;
  *listed = record;
  m_MailList.ShowMailHeader(*listed);
  return TRUE;
}

LRESULT CZylMailInfoView::OnShowMailContent(WPARAM wParam, LPARAM) {
  CZylMailHtmlView* preview = PreviewView();
  MailRecord* mail = FindMail(static_cast<int>(wParam));
  if (!preview || !mail) return 0;
  m_MailDb.LoadContent(*mail);
  // Without content the preview keeps what it shows and the mail is not marked as read.
  if (mail->strContent.IsEmpty()) return 0;
  preview->ShowMailContent(mail->strContent);
  MarkMailRead(*mail);
  return 0;
}

void CZylMailInfoView::MarkMailRead(MailRecord& mail) {
  // A mail already read is not written to the store again.
  if (mail.nRead != 0) return;
  mail.nRead = 1;
  mail.strStatus = "已读";
  m_MailDb.SaveMails(&mail, 1, false);
}

void CZylMailInfoView::ShowMailboxCount(int count, int) {
  // The flag is tested before it is set below, so a call that finds it other than 1 gives no
  // notice, while the next call with mails does.
  if (count > 0 && m_bNewMailNotice == 1) {
    CString text;
    text.Format("您的邮箱里有%d个新邮件！", count);
    CZylResource::SetSystemMessage(kNewMailNoticeName, UserNumber(), text, g_hModuleIcon, 1, 0, 1, "");
  }
  m_bNewMailNotice = 1;
}

// ---- Compose requests ---------------------------------------------------------------------------------------

void CZylMailInfoView::ComposeMail(int kind, const CString& to, const CString& attachments, const CString& subject,
                                   const CString& body) {
  // The request becomes a record that is not stored, so it takes the same path as a stored mail.
  MailRecord mail;
  mail.strTo = g_pPostwickResource ? g_pPostwickResource->NormalizeRecipients(to) : to;
  mail.strSubject = subject;
  mail.strContent = body;
  mail.nPriority = 1;
  OpenComposeWindow(kind, mail, attachments);
}

CZylMailEditView* CZylMailInfoView::OpenComposeDocument(int mailId) {
  CZylRegistZylFileType* type = CZylDataChannelCtrl::GetHft(CZFtMail::kTypeName);
  const CString folder = CZylRegistZylFileType::GetDocumentPath();
  if (!type || folder.IsEmpty()) return nullptr;
  CZylDocument* document = mailId > 0 ? OpenStoredMailDocument(*type, ComposeDocumentPath(folder, mailId))
                                      : CreateComposeDocument(*type, NewMailDocumentPath(*type, folder));
  // A first view of another class counts as failure, like a missing document, and the caller gets
  // null.
  auto* view = document ? dynamic_cast<CZylMailEditView*>(document->GetFirstView()) : nullptr;
  if (!view) return nullptr;
  view->ShowWindow(SW_SHOW);
  view->SetActiveWindow();
  return view;
}

void CZylMailInfoView::OpenComposeWindow(int kind, MailRecord& record, const CString&) {
  // Only a draft is the stored mail itself: a reply or a forward is a new mail, whose draft must never be
  // written over the mail it answers.
  const bool draft = kind == kComposeDraft;
  CZylMailEditView* view = OpenComposeDocument(draft ? record.nMailId : 0);
  CZylMailEditWnd* editPane = view ? view->GetEditWnd() : nullptr;
  CZylMailTitleWnd* headerPane = view ? view->GetTitleWnd() : nullptr;
  if (!editPane || !headerPane) return;
  // A copy, so that content loaded for the window does not end up in the caller's record.
  MailRecord mail = record;
  if (mail.nMailId > 0 && mail.strContent.IsEmpty()) m_MailDb.LoadContent(mail);
  const ComposeTexts texts = ComposeTextsOf(kind, mail);
  view->SetZylViewTitle(texts.viewTitle);
  // A draft brings back its own settings: any nPriority but 0 switches the local copy on, and the
  // Bcc row shows when there are Bcc recipients. The other kinds leave both as the window has
  // them.
  if (draft) {
    editPane->SetLocalCopy(mail.nPriority != 0);
    headerPane->ShowBccRow(!mail.strBcc.IsEmpty());
  }
  headerPane->SetSubject(texts.subject);
  headerPane->SetTo(texts.to);
  headerPane->SetCc(texts.cc);
  headerPane->SetBcc(texts.bcc);
  // An empty body, as for a reply, leaves the editor's content alone.
  if (!texts.body.IsEmpty()) editPane->SetHtml(texts.body);
}
