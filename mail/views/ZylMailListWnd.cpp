/*
 * Shows the mails of a folder or a search as rows, drives the header pane and the preview from the
 * cursor row, and carries out open, reply, forward, move, delete and search. A row is a flat
 * MAIL_LIST_ROW holding a MAIL_ID; the full record sits in the reading view's m_Mails and is
 * looked up by that id. A cursor change fills the header, marks the mail read and posts a check
 * whether the next page is due. A search joins a field condition and a scope condition into one
 * MailQuery, which the view loads and pages like a folder's. The frame's current folder decides
 * what the menus offer.
 */
#include "views/ZylMailListWnd.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/ModuleResources.h"
#include "core/PostwickResource.h"
#include "core/ResourceIds.h"
#include "frame/FolderMenu.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "frame/ZylMailOutlookView.h"
#include "store/MailQuery.h"
#include "views/ZylMailHtmlView.h"
#include "views/ZylMailInfoView.h"
#include "win/gbk.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

namespace {

using postwick::kLngToolBars;

// ---- Columns ---------------------------------------------------------------------------------------------------

// Columns of the row: the two icons, then the texts and the size.
constexpr int kReadIconColumn = 0;
constexpr int kAttachmentColumn = 1;
// These column numbers are indexes into kColumns and m_Heads, so moving an entry of the table
// means changing them too.
constexpr int kPeerNameColumn = 2;
constexpr int kSubjectColumn = 3;
constexpr int kIconColumnWidth = 18;
// What the other columns take of the list's width; the subject column has the rest.
constexpr int kFixedColumnsWidth = 414;

// Offset and size locate the column's field inside MAIL_LIST_ROW, so the cell's value comes
// straight from the row's bytes. Icon columns have no field (0, 0); OnGetListItemInfo names their
// icons.
struct ColumnDef {
  int kind;
  const char* title;
  std::size_t offset;
  std::size_t size;
  int width;  // 0 for the subject column, whose width follows the list's
};
// The fixed widths add up to kFixedColumnsWidth: 18 + 18 + 54 + 126 + 72 + 54 + 72 = 414. Changing
// a width or adding a column means changing that constant as well.
constexpr ColumnDef kColumns[CZylMailListWnd::kColumnCount] = {
    {kZylColIcon, "", 0, 0, kIconColumnWidth},
    {kZylColIcon, "@", 0, 0, kIconColumnWidth},
    {kZylColText, "发件人", kMailRowNameOffset, sizeof MAIL_LIST_ROW::szName, 54},
    {kZylColText, "主题", kMailRowSubjectOffset, sizeof MAIL_LIST_ROW::szSubject, 0},
    {kZylColText, "时间", kMailRowDateOffset, sizeof MAIL_LIST_ROW::szDate, 126},
    {kZylColLong, "大小", kMailRowSizeOffset, sizeof MAIL_LIST_ROW::nSize, 72},
    {kZylColText, "状态", kMailRowStatusOffset, sizeof MAIL_LIST_ROW::szStatus, 54},
    // The folder name is read without its last byte, as the column has always shown it.
    {kZylColText, "所在文件夹", kMailRowFolderOffset, sizeof MAIL_LIST_ROW::szFolder - 1, 72},
};
constexpr char kRecipientColumnTitle[] = "收件人";

// ---- The search bar --------------------------------------------------------------------------------------------

constexpr COLORREF kSearchBarTransparent = 0xFF00FF;
constexpr char kSearchBarName[] = "搜索";
// The edit's id stands among the buttons: CreateSearchBar inserts the edit control into the bar
// under that same id.
constexpr UINT kSearchBarIds[] = {CZylMailListWnd::kSearchEditId, CZylMailListWnd::kSearchFieldButton,
                                  CZylMailListWnd::kSearchScopeButton, CZylMailListWnd::kSearchCommand};
constexpr DWORD kSearchEditStyle = 0x50810080;  // child, visible, border, tab stop, horizontal scrolling
constexpr RECT kSearchEditRect{0, 4, 170, 18};
constexpr int kSearchTextLimit = 250;
constexpr int kLabelsButton = 1;  // SetButtonText's option: the text is shown with the button or control
constexpr DWORD kListStyle = 17;
constexpr DWORD kBorderStyle = 0x800000;

// ---- Texts -----------------------------------------------------------------------------------------------------

constexpr char kNoMailSubject[] = "无";
constexpr char kNoMailTime[] = "00:00:00";
constexpr char kReadMailStatus[] = "已读";
constexpr char kDeleteMailsQuestion[] = "是否要删除所选的邮件";
constexpr char kDeleteMailsCaption[] = "提示";
constexpr UINT kDeleteMailsBox = MB_OKCANCEL | MB_ICONQUESTION;

constexpr const char* kFieldNames[] = {"发件人", "收件人", "正文", "主题"};                      // by field - 1
constexpr const char* kScopeNames[] = {"本地所有", "收件箱", "未读邮件", "已发送邮件", "草稿"};  // by scope

// The folder lists of the scopes before the user folders.
constexpr int kScopeFolders[] = {0, postwick::kFolderInbox, postwick::kFolderUnread, postwick::kFolderSent,
                                 postwick::kFolderDrafts};

constexpr char kMoveMenuTitle[] = "移至文件夹";

// The icons the cells name.
using postwick::kIconAttachment;
using postwick::kIconMailRead;
using postwick::kIconMailUnread;

CString SearchBarText(LPCSTR text) { return GetLngText(kLngToolBars, 0, text); }

// A text as a LIKE pattern that finds it anywhere: its own wildcards and the escape character are escaped
// (single-byte characters only: the second byte of a GBK character may have the same value).
constexpr char kLikeEscape = '\\';
// Walks the text by whole GBK characters, so a two-byte character is copied unchanged even when
// its second byte equals a wildcard or the escape. "50%" becomes "%50\%%": the outer signs match
// anything, the escaped one only a percent sign. The result fits only a condition that names the
// same escape character, as LikeCondition does.
std::string ContainsPattern(const CString& text) {
  const std::string_view typed = text.GetString();
  std::string pattern = "%";
  for (std::size_t at = 0; at < typed.size();) {
    const std::size_t length = win::GbkCharLength(typed, at);
    const char c = typed[at];
    if (length == 1 && (c == '%' || c == '_' || c == kLikeEscape)) pattern += kLikeEscape;
    pattern += typed.substr(at, length);
    at += length;
  }
  return pattern + "%";
}

// "<column> LIKE ? ESCAPE '\'".
CString LikeCondition(LPCSTR column) { return CString(column) + " LIKE ? ESCAPE '\\'"; }

// The search's condition on the field, with the pattern once per column it looks in.
MailQuery FieldQuery(int field, const std::string& pattern) {
  // The pattern is bound to "?" marks by position, so it has to be listed as often as the
  // condition has marks: three times for the recipients, once for the others.
  switch (field) {
    case CZylMailListWnd::kFieldSender:
      return {"MailInfo", LikeCondition("MailInfo.MAIL_ACCOUNT"), {pattern}};
    case CZylMailListWnd::kFieldRecipients:
      return {"MailInfo",
              LikeCondition("MailInfo.MAIL_RECC") + " OR " + LikeCondition("MailInfo.MAIL_RESC") + " OR " +
                  LikeCondition("MailInfo.MAIL_RETO"),
              {pattern, pattern, pattern}};
    case CZylMailListWnd::kFieldBody:
      // The body is kept in MailContent, so this search needs the join; a mail without a row there
      // cannot be found by its body.
      return {"MailInfo INNER JOIN MailContent ON MailInfo.MAIL_ID = MailContent.MAIL_ID",
              LikeCondition("MailContent.MAIL_TXT"),
              {pattern}};
    // The subject search, and also the answer for a field number outside the known ones.
    default:
      return {"MailInfo", LikeCondition("MailInfo.MAIL_SUBJECT"), {pattern}};
  }
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailListWnd, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylMailListWnd, CZylSelectList)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_RBUTTONUP()
ON_MESSAGE(CZylMailListWnd::kMsgListNearEnd, &CZylMailListWnd::OnListNearEnd)
ON_COMMAND(CZylMailListWnd::kOpenMailCommand, &CZylMailListWnd::OnOpenMail)
ON_COMMAND(postwick::kDeleteMailCommand, &CZylMailListWnd::DeleteSelectedMails)
ON_COMMAND(postwick::kReplyMailCommand, &CZylMailListWnd::OnReplyMail)
ON_COMMAND(postwick::kForwardMailCommand, &CZylMailListWnd::OnForwardMail)
ON_COMMAND(CZylMailListWnd::kSearchCommand, &CZylMailListWnd::OnSearch)
ON_COMMAND(CZylMailListWnd::kSearchFieldMenuCode, &CZylMailListWnd::OnSearchFieldMenu)
ON_COMMAND(CZylMailListWnd::kSearchScopeMenuCode, &CZylMailListWnd::OnSearchScopeMenu)
ON_COMMAND_RANGE(CZylMailListWnd::kSearchFieldFirst, CZylMailListWnd::kSearchFieldLast,
                 &CZylMailListWnd::SetSearchField)
ON_COMMAND_RANGE(CZylMailListWnd::kSearchScopeFirst, CZylMailListWnd::kSearchScopeLast,
                 &CZylMailListWnd::SetSearchScope)
ON_COMMAND_RANGE(postwick::kMoveToFolderFirst, postwick::kMoveToFolderLast, &CZylMailListWnd::MoveToFolder)
END_MESSAGE_MAP()

CZylMailListWnd::CZylMailListWnd() : CZylDockCtrl(this) {}

CZylMailListWnd::~CZylMailListWnd() = default;

// ---- Where the list's mails are ----------------------------------------------------------------------------------

CZylMailBaseWnd* CZylMailListWnd::MailFrame() const {
  // Null until the module's resource object exists; the methods below build on this and pass the
  // null on, so their callers have to test for it.
  return g_pPostwickResource ? g_pPostwickResource->GetMailFrame(0) : nullptr;
}

CZylMailInfoView* CZylMailListWnd::ReadingView() const {
  CZylMailBaseWnd* frame = MailFrame();
  return frame ? frame->m_pInfoView : nullptr;
}

int CZylMailListWnd::CurrentFolder() const {
  const CZylMailBaseWnd* frame = MailFrame();
  // Without a frame the inbox is assumed, which gives the context menu its reply and forward
  // items.
  return frame ? frame->m_nCurrentFolder : postwick::kFolderInbox;
}

const std::vector<MailGroupRecord>& CZylMailListWnd::UserFolders() const {
  // The method answers a reference, so the empty answer needs an object that outlives the call. A
  // non-empty answer therefore proves that the frame and its folder pane exist; MoveToFolder
  // relies on this.
  static const std::vector<MailGroupRecord> kNone;
  const CZylMailBaseWnd* frame = MailFrame();
  return frame && frame->m_pOutlookView ? frame->m_pOutlookView->UserFolders() : kNone;
}

const MAIL_LIST_ROW* CZylMailListWnd::RowOf(int record) const {
  // The list keeps its rows as raw bytes of kMailListRowSize each, hence the cast. The answer can
  // be null, for instance when there is no cursor row, and callers test it.
  return reinterpret_cast<const MAIL_LIST_ROW*>(GetItemData(record));
}

const MAIL_LIST_ROW* CZylMailListWnd::CursorRow() const { return RowOf(GetCursorRecord()); }

// Goes from the cursor row to the record by MAIL_ID, not by position: new mails are inserted at
// the top of the list but appended to m_Mails, so the two orders differ. The pointer leads into
// that vector and is invalid once mails are added or erased; do not keep it across LoadMoreMails
// or a deletion. A non-null answer also means that ReadingView() is not null.
MailRecord* CZylMailListWnd::CurrentMail() const {
  CZylMailInfoView* view = ReadingView();
  const MAIL_LIST_ROW* row = CursorRow();
  return view && row ? view->FindMail(row->nMailId) : nullptr;
}

// ---- Creation ----------------------------------------------------------------------------------------------------

int CZylMailListWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  SetListStyle(kListStyle);
  CreateSearchBar();
  EnableSort(TRUE);
  ModifyStyle(kBorderStyle, 0);
  LoadIcons();
  // The columns follow once the list has a width (OnSize).
  m_Heads = {};
  SetFocus();
  return 0;
}

void CZylMailListWnd::CreateSearchBar() {
  {
    // Lives for this block only, so it covers the loading of the bar and none of the calls after
    // it.
    const postwick::ModuleResourceScope resources;
    m_pSearchBar = LoadToolBar(postwick::kBitmapSearchBar, kSearchBarTransparent, kSearchBarIds,
                               static_cast<int>(std::size(kSearchBarIds)), postwick::kSearchBarImageSize,
                               postwick::kSearchBarImageSize, kSearchBarName, this, this);
  }
  // The list works without its search bar; that is why the search methods test m_pSearchBar before
  // using it.
  if (!m_pSearchBar) return;
  m_pSearchBar->RegisterLanguageKeyID(kLngToolBars, postwick::kBitmapSearchBar);
  m_pSearchBar->EnableShowTextInfo(kZylToolTextRight);
  m_pSearchEdit = std::make_unique<CEdit>();
  // The edit is a child of the bar. It joins the layout only if its window was made; the object
  // stays either way, so Empty tests the window handle too.
  if (m_pSearchEdit->Create(kSearchEditStyle, kSearchEditRect, m_pSearchBar, kSearchEditId)) {
    m_pSearchEdit->LimitText(kSearchTextLimit);
    m_pSearchBar->InsertControl(kSearchEditId, m_pSearchEdit.get(), kSearchEditRect, kSearchEditStyle);
  }
  m_pSearchBar->SetButtonText(kSearchEditId, SearchBarText("查找："), "", "", kLabelsButton);
  // Starting captions only; SetSearchField and SetSearchScope rewrite them with the name of the
  // chosen entry.
  m_pSearchBar->SetButtonText(kSearchFieldButton, SearchBarText("范围（主题）"), "", "", kLabelsButton);
  m_pSearchBar->SetButtonText(kSearchScopeButton, SearchBarText("所在（文件夹）"), "", "", kLabelsButton);
  // The code given here is what the drop-down button reports; OnZylProcessor recognises it and
  // opens the matching menu.
  m_pSearchBar->SetButtonStyle(kSearchFieldButton, kZylButtonDrop, kSearchFieldMenuCode);
  m_pSearchBar->SetButtonStyle(kSearchScopeButton, kZylButtonDrop, kSearchScopeMenuCode);
  m_pSearchBar->SetButtonText(kSearchCommand, SearchBarText("立即搜索"), "", SearchBarText("马上开始搜索"),
                              kLabelsButton);
  m_pSearchBar->ShowToolBar(TRUE);
}

void CZylMailListWnd::LoadIcons() {
  // Loaded without LR_SHARED, so each handle belongs to this window and OnDestroy has to destroy
  // it. Sizes of 0 without LR_DEFAULTSIZE mean the icon's own size.
  const auto load = [](UINT id) {
    return static_cast<HICON>(
        ::LoadImageA(g_hModuleInstance, MAKEINTRESOURCEA(static_cast<WORD>(id)), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  };
  m_hReadIcon = load(kIconMailRead);
  m_hUnreadIcon = load(kIconMailUnread);
  m_hAttachIcon = load(kIconAttachment);
  SetListIcon(kIconMailRead, m_hReadIcon);
  SetListIcon(kIconMailUnread, m_hUnreadIcon);
  SetListIcon(kIconAttachment, m_hAttachIcon);
}

void CZylMailListWnd::OnDestroy() {
  // The list lets go of the icons before they are destroyed; in the other order it would hold dead
  // handles for a while.
  for (const UINT id : {kIconMailRead, kIconMailUnread, kIconAttachment}) SetListIcon(static_cast<int>(id), nullptr);
  for (HICON* icon : {&m_hReadIcon, &m_hUnreadIcon, &m_hAttachIcon}) {
    if (*icon) ::DestroyIcon(*icon);
    *icon = nullptr;
  }
  CWnd::OnDestroy();
}

void CZylMailListWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The search bar lies along the top; the list's header and rows start below it.
  SetListTopMargin(RecalcToolBarLayout(CRect(0, 0, cx, cy)).top);
  // The subject width serves as the mark for "columns not defined yet": OnCreate clears it to 0,
  // and a list no wider than 414 leaves it at 0 or below, so the next resize tries again. Once it
  // is positive, a resize no longer defines the columns from here.
  if (m_Heads[kSubjectColumn].nWidth <= 0) SetListColumns(m_nColumnMode);
}

// ---- Columns and cells -------------------------------------------------------------------------------------------

void CZylMailListWnd::SetListColumns(int recipientMode) {
  // Kept so that OnSize can define the columns in the same mode when the list gets its width
  // later.
  m_nColumnMode = recipientMode;
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  for (int i = 0; i < kColumnCount; ++i) {
    const ColumnDef& column = kColumns[i];
    ZylLISTCTRL_HEAD& head = m_Heads[static_cast<std::size_t>(i)];
    head = ZylLISTCTRL_HEAD{};
    head.nKind = column.kind;
    head.bColumn = static_cast<BYTE>(i);
    head.nOffset = static_cast<std::int32_t>(column.offset);
    head.nSize = static_cast<std::int32_t>(column.size);
    // The subject takes what the fixed columns leave: a client width of 900 gives 486. A width of
    // 400 gives -14, which OnSize takes as a reason to define the columns again.
    head.nWidth = i == kSubjectColumn ? client.Width() - kFixedColumnsWidth : column.width;
    win::CopyToField(head.szTitle, column.title);
  }
  // Only the title changes. The column still reads szName, so whoever fills the rows decides
  // whether a sender or a recipient stands there.
  if (recipientMode == kRecipientColumns) win::CopyToField(m_Heads[kPeerNameColumn].szTitle, kRecipientColumnTitle);
  // The row size tells the list how far apart the records lie; it has to agree with the struct
  // that RowOf casts to.
  SetHeadDef(m_Heads.data(), kColumnCount, kMailListRowSize);
}

int CZylMailListWnd::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                       COLORREF* background1, COLORREF* background2, int* icon, COLORREF* iconColor) {
  // The base class answers the texts, the size and the colours; only the icon is replaced
  // afterwards, and only for the two icon columns.
  const int answer =
      CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  const MAIL_LIST_ROW* row = RowOf(GetDataBufferRecord(line));
  // The column passed in is a display position, while the column constants are head indexes, so it
  // is translated before comparing.
  const int head = GetDisplayColumnHead(col);
  if (!row || !icon) return answer;
  if (head == kReadIconColumn) *icon = static_cast<int>(row->nRead != 0 ? kIconMailRead : kIconMailUnread);
  if (head == kAttachmentColumn) *icon = row->nDtCount > 0 ? static_cast<int>(kIconAttachment) : 0;
  return answer;
}

// ---- Selection and the header ------------------------------------------------------------------------------------

void CZylMailListWnd::OnChangedSelectItem(int oldLine, int newLine) {
  CZylSelectList::OnChangedSelectItem(oldLine, newLine);
  if (ReadingView()) {
    // A line without a record, as in an emptied list, clears the header and preview instead of
    // leaving the last mail on show.
    if (GetDataBufferRecord(newLine) < 0) {
      ShowNoMail();
    } else if (const MailRecord* mail = CurrentMail()) {
      ShowMailHeader(*mail);
      MarkCursorRowRead();
    }
  }
  // Posted rather than called, because loading a page changes the list's rows and can move the
  // records in m_Mails; that must wait until the list has finished this change of selection.
  if (newLine != oldLine && GetSafeHwnd()) PostMessage(kMsgListNearEnd);
}

void CZylMailListWnd::ShowNoMail() {
  // Used without a test: a caller has to make sure first that ReadingView() is not null.
  CZylMailInfoView* view = ReadingView();
  view->m_TitlePane.SetHeader(kNoMailSubject, kNoMailTime, kNoMailSubject);
  if (CZylMailHtmlView* preview = view->PreviewView()) preview->SetHtmlStr(CZylMailHtmlView::kEmptyBody);
}

void CZylMailListWnd::Empty() {
  // Only the rows go. The records in m_Mails belong to the view, which drops them itself.
  SetListData(nullptr, 0);
  if (ReadingView()) ShowNoMail();
  if (m_pSearchEdit && m_pSearchEdit->GetSafeHwnd()) m_pSearchEdit->SetWindowText("");
  // Going through SetSearchScope resets the button's caption along with the value; the chosen
  // search field stays as it was.
  SetSearchScope(kSearchScopeFirst + kScopeAll);
  Invalidate();
}

void CZylMailListWnd::MarkCursorRowRead() {
  const MAIL_LIST_ROW* shown = CursorRow();
  if (!shown || shown->nRead != 0) return;
  // The stored row is read-only here, so a copy is changed and handed back. Status text and read
  // flag change together, since the status column shows the one and the icon depends on the other.
  MAIL_LIST_ROW row = *shown;
  win::CopyToField(row.szStatus, kReadMailStatus);
  row.nRead = 1;
  SetItemData(GetCursorRecord(), &row);
  Invalidate();
  // The mark outlives the session: a mail shown from memory never reaches the view's content load.
  if (MailRecord* mail = CurrentMail()) ReadingView()->MarkMailRead(*mail);
}

void CZylMailListWnd::ShowMailHeader(const MailRecord& record) {
  CZylMailInfoView* view = ReadingView();
  if (!view || !g_pPostwickResource) return;
  // The entries refer to the record's own strings and are used only within this call.
  const struct {
    const char* format;
    const CString& names;
  } parts[] = {{"发件人：%s  ", record.strAccount},
               {"收件人：%s  ", record.strTo},
               {"抄送：%s  ", record.strCc},
               {"密送：%s  ", record.strBcc}};
  CString line;
  for (const auto& part : parts) {
    // Names that come out empty are left out with their label, so a mail without Cc and Bcc gives
    // just "发件人：A  收件人：B  ". The local string keeps the text alive while AppendFormat reads it.
    const CString names = g_pPostwickResource->NormalizeRecipients(part.names);
    if (!names.IsEmpty()) line.AppendFormat(part.format, names.GetString());
  }
  view->m_TitlePane.SetHeader(record.strSubject, record.strDate, line);
  CZylMailHtmlView* preview = view->PreviewView();
  // Content already in memory is shown at once. Otherwise the view is asked by message to fetch
  // it; the message carries the MAIL_ID and not the record, whose address may have changed by the
  // time it arrives.
  if (!record.strContent.IsEmpty()) {
    if (preview) preview->ShowMailContent(record.strContent);
  } else if (view->GetSafeHwnd()) {
    view->PostMessage(kMsgShowMailContent, static_cast<WPARAM>(record.nMailId));
  }
}

// ---- Paging ------------------------------------------------------------------------------------------------------

LRESULT CZylMailListWnd::OnListNearEnd(WPARAM, LPARAM) {
  const int rows = GetItemCount();
  CZylMailInfoView* view = ReadingView();
  // A list shorter than one page has no further page to ask for. Otherwise loading starts when
  // fewer than kNearEndRows rows remain, counted from the cursor line; LoadMoreMails itself does
  // nothing after the last page.
  if (view && rows >= kMailPageSize && rows - GetCursorLine() < kNearEndRows) view->LoadMoreMails();
  return 0;
}

// ---- Open, reply, forward ----------------------------------------------------------------------------------------

int CZylMailListWnd::OnLButtonDblClkOnListRecord(int line) {
  // The base class goes first; what opens then is the mail of the cursor row, not one looked up
  // from the line number.
  const int record = CZylSelectList::OnLButtonDblClkOnListRecord(line);
  OnOpenMail();
  return record;
}

void CZylMailListWnd::OnOpenMail() {
  CZylMailInfoView* view = ReadingView();
  MailRecord* mail = CurrentMail();
  if (!view || !mail) return;
  // The content has to be in the record before a draft's compose window is filled from it. Only
  // drafts open a window here; in other folders the call just loads the content.
  view->m_MailDb.LoadContent(*mail);
  if (CurrentFolder() == postwick::kFolderDrafts) view->OpenComposeWindow(CZylMailInfoView::kComposeDraft, *mail, "");
}

void CZylMailListWnd::OpenCurrentMail(int kind) {
  CZylMailInfoView* view = ReadingView();
  // Nothing happens without a cursor mail, so the frame's commands may arrive while the list is
  // empty.
  if (MailRecord* mail = CurrentMail(); view && mail) view->OpenComposeWindow(kind, *mail, "");
}

void CZylMailListWnd::OnReplyMail() { OpenCurrentMail(CZylMailInfoView::kComposeReply); }

void CZylMailListWnd::OnForwardMail() { OpenCurrentMail(CZylMailInfoView::kComposeForward); }

// ---- The context menu and moving ---------------------------------------------------------------------------------

void CZylMailListWnd::OnRButtonUp(UINT, CPoint point) {
  SetFocus();
  // Every item acts on the cursor mail or the selection, so without a cursor row there is no menu.
  if (GetCursorLine() < 0) return;
  CMenu menu;
  menu.CreatePopupMenu();
  const int folder = CurrentFolder();
  // Drafts offer open and delete; sent mails offer delete and move; the other folders and search
  // results offer reply, forward, delete and move. Moving appears only when there are user
  // folders.
  if (folder == postwick::kFolderDrafts) {
    menu.AppendMenu(MF_STRING, kOpenMailCommand, "打开");
    menu.AppendMenu(MF_SEPARATOR);
  } else if (folder != postwick::kFolderSent) {
    menu.AppendMenu(MF_STRING, postwick::kReplyMailCommand, "回复");
    menu.AppendMenu(MF_STRING, postwick::kForwardMailCommand, "转发");
    menu.AppendMenu(MF_SEPARATOR);
  }
  menu.AppendMenu(MF_STRING, postwick::kDeleteMailCommand, "删除");
  if (folder != postwick::kFolderDrafts && !UserFolders().empty()) AppendFolderMenu(menu);
  // The click arrives in client coordinates, while TrackPopupMenu takes screen coordinates.
  ClientToScreen(&point);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CZylMailListWnd::AppendFolderMenu(CMenu& menu) const {
  CMenu folders;
  folders.CreatePopupMenu();
  // The frame's folder menu, each item put at the top: the folders show in table order, under "更多...".
  for (const postwick::FolderMenuItem& item : postwick::FolderMenuItems(UserFolders()))
    folders.InsertMenu(0, MF_BYPOSITION | (item.id != 0 ? MF_STRING : MF_SEPARATOR), item.id, item.text);
  // Detach hands the submenu to the parent menu, which destroys it with itself. Without it the
  // local CMenu would destroy the submenu at the end of this method, before the menu is shown.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(folders.Detach()), kMoveMenuTitle);
}

void CZylMailListWnd::MoveToFolder(UINT id) {
  // Ids from kMoreFoldersCommand on lie in the command range of the message map but name no
  // folder.
  if (id < postwick::kMoveToFolderFirst || id >= postwick::kMoreFoldersCommand) return;
  CZylMailBaseWnd* frame = MailFrame();
  CZylMailInfoView* view = ReadingView();
  const std::vector<MailGroupRecord>& folders = UserFolders();
  // The ids count from the end of the folder table: with three folders, the first id means index 2
  // and the third id index 0. An id beyond the table gives a negative index and is dropped below.
  const int index = static_cast<int>(folders.size()) - 1 - static_cast<int>(id - postwick::kMoveToFolderFirst);
  MailRecord* mail = CurrentMail();
  // Passing this test also vouches for the pointers used below: a cursor mail implies the view,
  // and a folder index implies the frame and its folder pane.
  if (index < 0 || !mail) return;
  const MailGroupRecord& folder = folders[static_cast<std::size_t>(index)];
  if (mail->nGroup == folder.nGroupId) return;
  // The record in memory is changed first, because SaveMails writes what it holds. Selecting the
  // target folder afterwards makes the folder pane follow the mail.
  mail->nGroup = folder.nGroupId;
  view->m_MailDb.SaveMails(mail, 1, false);
  frame->m_pOutlookView->SelectFolderByName(folder.strName);
}

// ---- Deleting ----------------------------------------------------------------------------------------------------

std::vector<int> CZylMailListWnd::SelectedMailIds() const {
  CZylMailInfoView* view = ReadingView();
  std::vector<int> ids;
  for (const int record : GetSelectedRecords()) {
    const MAIL_LIST_ROW* row = RowOf(record);
    // Rows whose record is no longer in m_Mails contribute no id, so the answer may be shorter
    // than the selection. The view is not tested here; DeleteSelectedMails has done so.
    if (row && view->FindMail(row->nMailId)) ids.push_back(row->nMailId);
  }
  return ids;
}

void CZylMailListWnd::RemoveSelectedRows() {
  std::vector<int> records = GetSelectedRecords();
  // Highest record first, so that a removal does not shift the numbers still to come: with 2, 5
  // and 7 selected, removing 2 first would turn 5 into 4.
  std::sort(records.rbegin(), records.rend());
  for (const int record : records) DeleteItem(record);
}

void CZylMailListWnd::DeleteSelectedMails() {
  CZylMailInfoView* view = ReadingView();
  if (!view || GetCursorLine() < 0) return;
  if (CZylResource::ZylMessageBox(this, kDeleteMailsQuestion, kDeleteMailsCaption, kDeleteMailsBox) != IDOK) return;
  // The ids are read from the rows, so they have to be collected before the rows are removed.
  const std::vector<int> ids = SelectedMailIds();
  RemoveSelectedRows();
  if (!ids.empty()) {
    // The store drops the mails' contents with them, and the records behind the rows go too, so that nothing
    // can reach a deleted mail any more.
    view->m_MailDb.DeleteMails(ids);
    // Erasing moves the remaining records, so pointers from FindMail or CurrentMail are invalid
    // from here on.
    std::erase_if(view->m_Mails, [&ids](const MailRecord& mail) { return Contains(ids, mail.nMailId); });
  }
  Invalidate();
}

// ---- Search field and scope --------------------------------------------------------------------------------------

void CZylMailListWnd::SetSearchButtonText(UINT button, const CString& text) {
  if (m_pSearchBar) m_pSearchBar->SetButtonText(button, text, "", "", kLabelsButton);
}

void CZylMailListWnd::SetSearchField(UINT id) {
  if (id < kSearchFieldFirst || id > kSearchFieldLast) return;
  // Fields count from 1 while the menu ids count from kSearchFieldFirst, so the first id selects
  // field 1, whose name is kFieldNames[0].
  m_nSearchField = static_cast<int>(id - kSearchFieldFirst) + 1;
  SetSearchButtonText(kSearchFieldButton,
                      SearchBarText("范围") + "（" + SearchBarText(kFieldNames[m_nSearchField - 1]) + "）");
}

const MailGroupRecord* CZylMailListWnd::ScopeFolder(int scope) const {
  const std::vector<MailGroupRecord>& folders = UserFolders();
  // User folders follow the fixed scopes: scope kScopeFirstUserFolder is index 0 of the folder
  // table. Null for a fixed scope, a number past the table or a folder without a name.
  const int index = scope - kScopeFirstUserFolder;
  if (index < 0 || index >= static_cast<int>(folders.size())) return nullptr;
  const MailGroupRecord& folder = folders[static_cast<std::size_t>(index)];
  return folder.strName.IsEmpty() ? nullptr : &folder;
}

CString CZylMailListWnd::ScopeName(int scope) const {
  // A user folder's name is shown as it is; only the fixed names go through the language lookup. A
  // scope whose folder is gone is named "本地所有", in step with ScopeCondition, which then sets no
  // limit.
  if (scope > kScopeAll && scope < kScopeFirstUserFolder) return SearchBarText(kScopeNames[scope]);
  const MailGroupRecord* folder = ScopeFolder(scope);
  return folder ? folder->strName : SearchBarText(kScopeNames[kScopeAll]);
}

void CZylMailListWnd::SetSearchScope(UINT id) {
  if (id < kSearchScopeFirst || id > kSearchScopeLast) return;
  m_nSearchScope = static_cast<int>(id - kSearchScopeFirst);
  SetSearchButtonText(kSearchScopeButton, SearchBarText("所在") + "（" + ScopeName(m_nSearchScope) + "）");
}

std::pair<CString, AdoParams> CZylMailListWnd::ScopeCondition() const {
  // Takes only the condition and the parameters of the folder's query. Its table is dropped, so
  // the condition has to work with the tables FieldQuery names.
  MailQuery folder;
  if (m_nSearchScope > kScopeAll && m_nSearchScope < kScopeFirstUserFolder) {
    folder = FolderQuery(kScopeFolders[m_nSearchScope]);
  } else if (const MailGroupRecord* userFolder = ScopeFolder(m_nSearchScope)) {
    folder = FolderQuery(0, userFolder->nGroupId);
  } else {
    // No condition at all: the whole local store, or a user folder that no longer exists.
    return {};
  }
  return {" AND (" + folder.where + ")", folder.params};
}

int CZylMailListWnd::OnZylProcessor(int code, LPARAM value) {
  // The two drop-down codes are answered with 1; the rest goes to the base class.
  if (code == static_cast<int>(kSearchFieldMenuCode)) {
    ShowSearchFieldMenu();
    return 1;
  }
  if (code == static_cast<int>(kSearchScopeMenuCode)) {
    ShowSearchScopeMenu();
    return 1;
  }
  return CZylSelectList::OnZylProcessor(code, value);
}

// The same code arriving as a command takes the path of the button's own notice, so both open one
// menu.
void CZylMailListWnd::OnSearchFieldMenu() { OnZylProcessor(static_cast<int>(kSearchFieldMenuCode), 0); }

void CZylMailListWnd::OnSearchScopeMenu() { OnZylProcessor(static_cast<int>(kSearchScopeMenuCode), 0); }

void CZylMailListWnd::ShowSearchFieldMenu() {
  if (!m_pSearchBar) return;
  // The sender is not offered among sent mails, and the recipients only where the scope can hold
  // outgoing mail: everywhere, sent mails or drafts.
  const bool offersSender = m_nSearchScope != kScopeSent;
  const bool offersRecipients =
      m_nSearchScope == kScopeAll || m_nSearchScope == kScopeSent || m_nSearchScope == kScopeDrafts;
  CMenu menu;
  menu.CreatePopupMenu();
  for (int field = kFieldSender; field <= kFieldSubject; ++field) {
    if (field == kFieldSender && !offersSender) continue;
    if (field == kFieldRecipients && !offersRecipients) continue;
    menu.AppendMenu(MF_STRING, kSearchFieldFirst + static_cast<UINT>(field - 1), SearchBarText(kFieldNames[field - 1]));
  }
  m_pSearchBar->PopupZylToolBarMenu(&menu, kSearchFieldButton);
}

void CZylMailListWnd::ShowSearchScopeMenu() {
  if (!m_pSearchBar) return;
  CMenu menu;
  menu.CreatePopupMenu();
  for (int scope = kScopeAll; scope < kScopeFirstUserFolder; ++scope)
    menu.AppendMenu(MF_STRING, kSearchScopeFirst + static_cast<UINT>(scope), SearchBarText(kScopeNames[scope]));
  const std::vector<MailGroupRecord>& folders = UserFolders();
  // No more folders than the scope ids have room for.
  const int offered = std::min(static_cast<int>(folders.size()), kScopeUserFolders);
  for (int index = 0; index < offered; ++index) {
    const MailGroupRecord& folder = folders[static_cast<std::size_t>(index)];
    // A nameless folder is skipped without closing the gap: the ids follow the table index, as
    // ScopeFolder expects. If index 1 has no name, index 2 still gets kScopeFirstUserFolder + 2.
    if (folder.strName.IsEmpty()) continue;
    menu.AppendMenu(MF_STRING, kSearchScopeFirst + static_cast<UINT>(kScopeFirstUserFolder + index), folder.strName);
  }
  m_pSearchBar->PopupZylToolBarMenu(&menu, kSearchScopeButton);
}

// ---- Searching ---------------------------------------------------------------------------------------------------

void CZylMailListWnd::OnSearch() {
  CString text;
  if (m_pSearchBar) m_pSearchBar->GetDlgItemText(kSearchEditId, text);
  CZylMailBaseWnd* frame = MailFrame();
  if (text.IsEmpty() || !frame || !frame->m_pInfoView) return;
  // Set before the mails load, so that the context menu no longer acts by the folder shown
  // earlier; results get the reply and forward items even when the last folder was the drafts.
  frame->m_nCurrentFolder = postwick::kFolderSearch;
  SetListColumns(m_nSearchField == kFieldSender ? kRecipientColumns : kSenderColumns);
  frame->m_pInfoView->LoadMailList(SearchQuery(text));
}

MailQuery CZylMailListWnd::SearchQuery(const CString& text) const {
  // For the recipients within a folder the condition becomes "(A OR B OR C) AND (folder)". Without
  // the first brackets AND would bind to C alone, and hits in A or B would come from every folder.
  MailQuery query = FieldQuery(m_nSearchField, ContainsPattern(text));
  const auto [scope, scopeParams] = ScopeCondition();
  // The scope limits the whole search condition, whichever columns it looks in.
  query.where = "(" + query.where + ")" + scope;
  // Parameters are matched by position: the patterns first, then the scope's, in the order their
  // marks stand in the condition.
  query.params.insert(query.params.end(), scopeParams.begin(), scopeParams.end());
  return query;
}
