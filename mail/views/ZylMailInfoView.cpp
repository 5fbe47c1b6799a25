#include "views/ZylMailInfoView.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "frame/ZylMailOutlookView.h"
#include "views/MailListRows.h"
#include "views/ZylMailHtmlView.h"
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
  int number = 0;
  std::from_chars(id.GetString(), id.GetString() + id.GetLength(), number);
  return number;
}

}  // namespace

BEGIN_MESSAGE_MAP(CZylMailListPane, CZylWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CZylMailListPane::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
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
  if (CreatePanes()) DockPanes();
  m_TitlePane.Show(1);
  m_ListPane.Show(1);
  PostMessage(kMsgInitMailStore);
  return 0;
}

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
  DockZylWnd(&m_PreviewPane, &m_ListPane, kZylSideBottom, kPreviewShare, 1, 1);
  DockZylWnd(&m_TitlePane, &m_PreviewPane, kZylSideTop, kTitleShare, 1, 1);
}

CZylMailHtmlView* CZylMailInfoView::PreviewView() const {
  return dynamic_cast<CZylMailHtmlView*>(m_PreviewPane.GetZylWndView());
}

CZylMailBaseWnd* CZylMailInfoView::MailFrame() const {
  return static_cast<CZylMailBaseWnd*>(
      CPostwickResource::FindParentOfClass(const_cast<CZylMailInfoView*>(this), RUNTIME_CLASS(CZylMailBaseWnd)));
}

const std::vector<MailGroupRecord>& CZylMailInfoView::UserFolders() const {
  static const std::vector<MailGroupRecord> kNoFolders;
  const CZylMailBaseWnd* frame = MailFrame();
  return frame && frame->m_pOutlookView ? frame->m_pOutlookView->UserFolders() : kNoFolders;
}

LRESULT CZylMailInfoView::OnInitStore(WPARAM, LPARAM) {
  if (g_pPostwickResource) m_MailDb.SetPassword(g_pPostwickResource->m_strUserID);
  m_MailDb.Open();
  const CZylMailBaseWnd* frame = MailFrame();
  if (frame && frame->m_pOutlookView) {
    m_MailList.SetListColumns(0);
    LoadMailList(FolderQuery(postwick::kFolderInbox));
  }
  return 0;
}

MailRecord* CZylMailInfoView::FindMail(int mailId) {
  const auto found = std::ranges::find(m_Mails, mailId, &MailRecord::nMailId);
  return found != m_Mails.end() ? &*found : nullptr;
}

void CZylMailInfoView::LoadMailList(const MailQuery& query) {
  m_pageQuery = query;
  m_lastPagedMailId.reset();
  m_Mails.clear();
  const std::vector<MAIL_LIST_ROW> rows = ReadPage();
  m_MailList.SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
  EnableMailButtons(!rows.empty());
}

void CZylMailInfoView::LoadMoreMails() {
  if (m_bNoMorePages || !m_lastPagedMailId || m_MailList.GetItemCount() == 0) return;
  for (const MAIL_LIST_ROW& row : ReadPage()) m_MailList.InsertItem(&row);
}

std::vector<MAIL_LIST_ROW> CZylMailInfoView::ReadPage() {
  const auto [select, params] = MailPageSelect(*m_pageQuery, m_lastPagedMailId);
  std::vector<MailRecord> page = m_MailDb.QueryMails(select, params);
  m_bNoMorePages = page.size() < static_cast<std::size_t>(kMailPageSize);
  if (!page.empty()) m_lastPagedMailId = page.back().nMailId;
  const std::vector<MailGroupRecord>& folders = UserFolders();
  std::vector<MAIL_LIST_ROW> rows;
  rows.reserve(page.size());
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
  if (frame->m_nCurrentFolder == postwick::kFolderDrafts || UserFolders().empty())
    bar.EnableButton(postwick::kMoveCommand, FALSE);
}

int CZylMailInfoView::AddMailRow(MailRecord& record, LPCSTR folderText) {
  m_Mails.push_back(record);
  const MAIL_LIST_ROW row = postwick::AddedMailRow(record, folderText);
  return m_MailList.InsertItem(&row, 0);
}

bool CZylMailInfoView::StoreReceivedMail(MailRecord& record, int read) {
  if (read) {
    record.nRead = 1;
    record.strStatus = "已读";
  }
  if (!m_MailDb.SaveMails(&record, 1, false) || !m_MailDb.SaveContents(&record, 1, false)) return false;
  const bool listed = !record.strMsgId.IsEmpty() &&
                      std::ranges::find(m_Mails, record.strMsgId, &MailRecord::strMsgId) != m_Mails.end();
  if (!listed && AddMailRow(record, postwick::kInboxFolderText) >= 0 && read) m_MailList.ShowMailHeader(record);
  return true;
}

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
  if (mail->strContent.IsEmpty()) return 0;
  preview->ShowMailContent(mail->strContent);
  if (mail->nRead == 0) {
    mail->nRead = 1;
    m_MailDb.SaveMails(mail, 1, false);
  }
  return 0;
}

void CZylMailInfoView::ShowMailboxCount(int count, int) {
  if (count > 0 && m_bNewMailNotice == 1) {
    CString text;
    text.Format("您的邮箱里有%d个新邮件！", count);
    CZylResource::SetSystemMessage(kNewMailNoticeName, UserNumber(), text, g_hModuleIcon, 1, 0, 1, "");
  }
  m_bNewMailNotice = 1;
}

void CZylMailInfoView::ComposeMail(int, const CString&, const CString&, const CString&, const CString&) {}
void CZylMailInfoView::OpenComposeWindow(int, MailRecord&, const CString&) {}
