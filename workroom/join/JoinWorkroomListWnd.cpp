/*
 * Shows a workroom's join requests in a sortable list under a query bar and a command bar, and
 * carries out the commands on them. OnCreate builds the bars, controls and columns; QueryList then
 * gathers the dates and choices into one request and replaces the rows with the answer. Rows are
 * raw tagJoinWorkroomItem records held by the list control, and the column definitions address
 * them by byte offset. Accepting, rejecting and cancelling start from PendingCursorRecord and
 * touch the row only after the server has agreed. The JoinList value given to the constructor
 * selects the columns, the export title and whether categories are loaded.
 */
#include "join/JoinWorkroomListWnd.h"

#include <algorithm>
#include <ctime>
#include <numeric>

#include "core/ModuleResources.h"
#include "core/WorkroomRecord.h"
#include "core/WorkroomRequest.h"
#include "export/ExportToExcel.h"
#include "frame/QorWMFrame.h"
#include "join/ChannelCode.h"
#include "join/InputAnswerDlg.h"
#include "join/InviteUserDlg.h"
#include "win/filedialog.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ZylToolBar.h"

// Creation through the runtime class needs a constructor that can be called without arguments.
IMPLEMENT_DYNCREATE(CJoinWorkroomListWnd, CZylSelectList)

BEGIN_MESSAGE_MAP(CJoinWorkroomListWnd, CZylSelectList)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(CJoinWorkroomListWnd::kCommandQuery, &CJoinWorkroomListWnd::OnQuery)
ON_COMMAND(CJoinWorkroomListWnd::kCommandAccept, &CJoinWorkroomListWnd::OnAccept)
ON_COMMAND(CJoinWorkroomListWnd::kCommandReject, &CJoinWorkroomListWnd::OnReject)
ON_COMMAND(CJoinWorkroomListWnd::kCommandCancel, &CJoinWorkroomListWnd::OnCancelRequest)
ON_COMMAND(CJoinWorkroomListWnd::kCommandInvite, &CJoinWorkroomListWnd::OnInvite)
ON_COMMAND(CJoinWorkroomListWnd::kCommandExport, &CJoinWorkroomListWnd::OnExport)
END_MESSAGE_MAP()

namespace {

using namespace atelion;

constexpr char kQueryBarTitle[] = "查询条件";
constexpr char kCommandBarTitle[] = "命令";

constexpr char kJoinQueryFailed[] = "查询申请记录失败！:\n%s";
constexpr char kCategoriesFailed[] = "查询所有用户类别失败：\n%s";
constexpr char kAlreadyDealt[] = "该请求已经处理！";
constexpr char kAcceptQuestion[] = "确认通过用户“%s”的%s请求吗？";
constexpr char kRejectQuestion[] = "确认驳回用户“%s”的%s请求吗？";
constexpr char kCancelQuestion[] = "确认撤销用户“%s”的%s请求吗？";
constexpr char kDealFailed[] = "处理请求失败：\n%s！";
constexpr char kJoinExportFailed[] = "导出申请列表信息到Excel失败！";
constexpr char kAllCategories[] = " 所有营业部或用户类别";  // the blank sorts it first
constexpr char kInvitationOp[] = "邀请加入";

// The query bar's controls: where they stand, their styles and labels.
struct QueryControl {
  UINT id;
  RECT rect;
  DWORD style;
  const char* label;
};
constexpr DWORD kPickerStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDropListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWNLIST;
constexpr QueryControl kStartDate = {CJoinWorkroomListWnd::kStartDateId, {0, 0, 85, 20}, kPickerStyle, "从"};
constexpr QueryControl kEndDate = {CJoinWorkroomListWnd::kEndDateId, {0, 0, 85, 20}, kPickerStyle, "到"};
// For a drop-down list the height of 200 includes the opened part, not just the closed box.
constexpr QueryControl kOperation = {CJoinWorkroomListWnd::kOperationListId, {0, 4, 75, 200}, kDropListStyle, "操作:"};
constexpr QueryControl kDealState = {CJoinWorkroomListWnd::kDealStateListId, {0, 4, 75, 200}, kDropListStyle, "处理:"};
// This is the one sorted list here, so its positions say nothing about the entries; the group's id
// travels as item data instead.
constexpr QueryControl kCategory = {CJoinWorkroomListWnd::kCategoryListId, {0, 4, 150, 200},
                                    kDropListStyle | CBS_SORT | WS_VSCROLL, ""};
constexpr QueryControl kTrust = {CJoinWorkroomListWnd::kTrustListId, {0, 4, 95, 200}, kDropListStyle | WS_VSCROLL,
                                 "托管资产:"};
constexpr QueryControl kContribution = {CJoinWorkroomListWnd::kContributionListId, {0, 4, 85, 200},
                                        kDropListStyle | WS_VSCROLL, "贡献度:"};

// The first entry stands for no restriction, and AddQueryFilter sends the text of the others as it
// stands here. A changed wording therefore changes the query.
constexpr const char* kOperations[] = {"所有操作", "申请加入", "邀请加入", "注销", "剔除"};
// The position is JoinQueryChoice::dealState, which AddJoinChoiceFilters compares by number, so
// entries cannot be reordered here alone.
constexpr const char* kDealStates[] = {"所有记录", "未审批", "已审批", "已通过", "已驳回"};

struct CommandText {
  UINT id;
  const char* text;
};
constexpr CommandText kCommandTexts[] = {
    {CJoinWorkroomListWnd::kCommandQuery, "查询"},  {CJoinWorkroomListWnd::kCommandAccept, "通过"},
    {CJoinWorkroomListWnd::kCommandReject, "驳回"}, {CJoinWorkroomListWnd::kCommandCancel, "撤销"},
    {CJoinWorkroomListWnd::kCommandInvite, "邀请"}, {CJoinWorkroomListWnd::kCommandExport, "导出"},
};

constexpr int kItemOrderWidth = 34;
constexpr DWORD kListStyleWord = 1;
constexpr COLORREF kGradientBottom = RGB(240, 240, 240);
constexpr int kDaysBack = 7;

void InsertInto(CZylToolBar* bar, CWnd& control, const QueryControl& place) {
  // Without its toolbar the control still exists and keeps its value, so queries go on working; it
  // just has no place on a bar.
  if (!bar) return;
  bar->InsertControl(place.id, &control, place.rect, place.style);
  bar->SetButtonText(place.id, place.label, "", "", 1);
}

// The position of a text becomes its meaning in the query, so this suits only lists without
// CBS_SORT.
template <std::size_t N>
void Fill(CComboBox& list, const char* const (&texts)[N], int selected) {
  for (const char* text : texts) list.AddString(text);
  list.SetCurSel(selected);
}

void FillRanges(CComboBox& list, std::span<const JoinRange> ranges) {
  // AddString returns the position of the new entry, which takes the packed bounds. QueryChoice
  // passes on the selected position rather than this data.
  for (const JoinRange& range : ranges) list.SetItemData(list.AddString(range.text), range.data);
  list.SetCurSel(0);
}

// Today's date less the days, at the platform clock's local time.
SYSTEMTIME DaysBefore(const SYSTEMTIME& today, int days) {
  std::tm day{};
  day.tm_year = today.wYear - 1900;
  day.tm_mon = today.wMonth - 1;
  day.tm_mday = today.wDay - days;
  day.tm_hour = today.wHour;
  day.tm_min = today.wMinute;
  day.tm_sec = today.wSecond;
  day.tm_isdst = -1;
  // mktime brings a day outside the month back into the calendar. For 3 March 2024 less 7 days
  // tm_mday is -4, which becomes 25 February with month, year and weekday corrected. A tm_isdst of
  // -1 lets the library work out daylight saving time for that date.
  std::mktime(&day);
  SYSTEMTIME before = today;
  before.wYear = static_cast<WORD>(day.tm_year + 1900);
  before.wMonth = static_cast<WORD>(day.tm_mon + 1);
  before.wDay = static_cast<WORD>(day.tm_mday);
  before.wDayOfWeek = static_cast<WORD>(day.tm_wday);
  return before;
}

CString RowQuestion(LPCSTR format, const tagJoinWorkroomItem& item) {
  CString question;
  // The format must hold exactly two %s, first for the account and then for the operation.
  question.Format(format, win::FieldText(item.UserAccount).c_str(), win::FieldText(item.Op).c_str());
  return question;
}

}  // namespace

// Only the applications list loads the user categories. The column order starts as 0, 1, 2 and so
// on, which shows the columns as defined.
CJoinWorkroomListWnd::CJoinWorkroomListWnd(JoinList list)
    : CZylDockCtrl(this), m_list(list), m_bLoadCategories(list == JoinList::Applications) {
  std::iota(std::begin(m_nColumnOrder), std::end(m_nColumnOrder), 0);
}

CJoinWorkroomListWnd::~CJoinWorkroomListWnd() = default;

// ---- Creation ----------------------------------------------------------------------------------------------------

int CJoinWorkroomListWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 from OnCreate makes the window's creation fail, so nothing below runs on a
  // half-built list.
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  {
    // The scope ends after the two loads, which are the only steps here that look up the module's
    // resources by id.
    ModuleResourceScope resources;
    m_pQueryBar = LoadToolBar(kQueryBarId, kQueryBarTitle, 0, 0);
    m_pCommandBar = LoadToolBar(kCommandBarId, kCommandBarTitle, 0, 0);
  }
  // The order matters from here: the controls need the bars to be inserted into, and the lists and
  // date pickers must exist before they are filled.
  CreateQueryControls();
  SetCommandTexts();
  FillLists();
  SYSTEMTIME today{};
  ::GetLocalTime(&today);
  // The period starts a week back, so on 15 March the query runs from the 8th to the 15th.
  const SYSTEMTIME start = DaysBefore(today, kDaysBack);
  m_EndDate.SetTime(&today);
  m_StartDate.SetTime(&start);
  InitColumns();
  return 0;
}

void CJoinWorkroomListWnd::CreateQueryControls() {
  // A control that could not be created is not put on the bar, and the remaining ones are still
  // tried.
  if (m_StartDate.Create(kStartDate.style, kStartDate.rect, this, kStartDate.id))
    InsertInto(m_pQueryBar, m_StartDate, kStartDate);
  if (m_EndDate.Create(kEndDate.style, kEndDate.rect, this, kEndDate.id)) InsertInto(m_pQueryBar, m_EndDate, kEndDate);
  const std::pair<CComboBox*, const QueryControl*> lists[] = {{&m_OperationList, &kOperation},
                                                              {&m_DealStateList, &kDealState},
                                                              {&m_CategoryList, &kCategory},
                                                              {&m_TrustList, &kTrust},
                                                              {&m_ContributionList, &kContribution}};
  for (const auto& [list, place] : lists)
    if (list->Create(place->style, place->rect, this, place->id)) InsertInto(m_pQueryBar, *list, *place);
}

void CJoinWorkroomListWnd::SetCommandTexts() {
  if (!m_pCommandBar) return;
  for (const CommandText& command : kCommandTexts) m_pCommandBar->SetButtonText(command.id, command.text, "", "", 0);
  // The special edition offers no invitations, so the button is hidden while the other commands
  // stay.
  if (CQorWMFrame::IsSpecialEdition()) m_pCommandBar->ShowToolBarButton(kCommandInvite, FALSE);
}

void CJoinWorkroomListWnd::FillLists() {
  Fill(m_OperationList, kOperations, 0);
  Fill(m_DealStateList, kDealStates, kUndealt);
  FillRanges(m_TrustList, TrustRanges());
  FillRanges(m_ContributionList, ContributionRanges());
  // This entry gets no item data, and QueryChoice takes the resulting null pointer to mean no
  // category filter.
  m_CategoryList.AddString(kAllCategories);
  m_CategoryList.SetCurSel(0);
}

void CJoinWorkroomListWnd::InitColumns() {
  EnableSort(TRUE);
  SetListItemOrder(TRUE, kItemOrderWidth);
  const std::vector<ZylLISTCTRL_HEAD> columns = JoinColumns(m_list, CQorWMFrame::IsSpecialEdition());
  // The record size must be that of the row type, because SetListData, InsertItem and SetItemData
  // are handed whole records and the columns are offsets into them.
  SetHeadDef(columns.data(), static_cast<int>(columns.size()), sizeof(tagJoinWorkroomItem));
  SetHeadOrder(m_nColumnOrder);
  SetListStyle(kListStyleWord);
  // Options and colors start from the current ones, so only the members set here change.
  ZylLISTSET_SET options = GetListOptions();
  options.bGridLines = 1;
  options.bStrips = 1;
  ZylLISTSET_COLOR colors = GetListColors();
  colors.clr[ZylLISTSET_COLOR::kHeaderBottom] = kGradientBottom;
  SetListSet(GetListFonts(), colors, options);
}

void CJoinWorkroomListWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The two bars lie along the top; the list's header and rows start below them.
  SetListTopMargin(RecalcToolBarLayout(CRect(0, 0, cx, cy)).top);
}

// ---- Listing -----------------------------------------------------------------------------------------------------

void CJoinWorkroomListWnd::ResetList() {
  DeleteAllItems();
  // A count below 2 means that only the entry for all categories is present. The load therefore
  // happens once, and a failed one is tried again at the next reset.
  if (m_bLoadCategories && m_CategoryList.GetCount() < 2) LoadCategories();
}

void CJoinWorkroomListWnd::LoadCategories() {
  WaitCursor wait;
  WorkroomRequest request("QryAllGroup");
  request.Body().AddNode("IsSortGroup", kTrue);
  if (!request.Send(g_WorkroomRecord.WorkroomID)) {
    ShowMessage(kCategoriesFailed, ReasonOrUnknown(request.Error()), kPromptCaption, MB_OK | MB_ICONERROR);
    return;
  }
  CNodeList groups;
  if (CQorNode* answer = request.Answer()) answer->SelectNodes("Groups/Group", &groups);
  for (POSITION position = groups.GetHeadPosition(); position;) {
    const CQorNode* group = groups.GetNext(position);
    // Each id has its own heap object because the list stores a bare pointer to it. When the
    // vector grows, the owning pointers move but the strings stay where they are. The entries must
    // live as long as the list items that point to them.
    m_categoryIds.push_back(std::make_unique<CString>(group->GetValue("GroupID")));
    m_CategoryList.SetItemDataPtr(m_CategoryList.AddString(group->GetValue("Name")), m_categoryIds.back().get());
  }
}

void CJoinWorkroomListWnd::QueryDates(SYSTEMTIME& start, SYSTEMTIME& end) const {
  m_StartDate.GetTime(&start);
  m_EndDate.GetTime(&end);
}

CString CJoinWorkroomListWnd::ExportTitle() const {
  SYSTEMTIME start{}, end{};
  QueryDates(start, end);
  return JoinExportTitle(m_list, start, end);
}

JoinQueryChoice CJoinWorkroomListWnd::QueryChoice() const {
  JoinQueryChoice choice;
  // GetCurSel gives -1 when nothing is selected; raising it to 0 turns that into the first entry,
  // which sets no filter.
  choice.dealState = std::max(m_DealStateList.GetCurSel(), 0);
  choice.trustRange = std::max(m_TrustList.GetCurSel(), 0);
  choice.contribution = std::max(m_ContributionList.GetCurSel(), 0);
  const int category = m_CategoryList.GetCurSel();
  if (const auto* groupId = category >= 0 ? static_cast<const CString*>(m_CategoryList.GetItemDataPtr(category)) : nullptr)
    choice.groupId = *groupId;
  return choice;
}

void CJoinWorkroomListWnd::AddQueryFilter(CQorNode& join) {
  const int operation = m_OperationList.GetCurSel();
  CString op;
  // At position 0 or without a selection the operation stays empty, which asks for all of them.
  if (operation > 0) m_OperationList.GetLBText(operation, op);
  AddApplicationFilters(join, g_WorkroomRecord.WorkroomID, op);
}

void CJoinWorkroomListWnd::QueryList() {
  SYSTEMTIME start{}, end{};
  QueryDates(start, end);
  WaitCursor wait;
  WorkroomRequest request("JoinWorkroom!QueryList");
  CQorNode& join = *request.Body().AddNode("JoinWorkroom");
  AddJoinDates(join, start, end);
  AddQueryFilter(join);
  AddJoinChoiceFilters(join, QueryChoice());
  if (!request.Send(g_WorkroomRecord.WorkroomID)) {
    // Clearing the list keeps rows of an earlier query from standing under filters they do not
    // belong to.
    DeleteAllItems();
    ShowWarning(kJoinQueryFailed, request.Error());
    return;
  }
  std::vector<tagJoinWorkroomItem> rows;
  CNodeList answerRows;
  if (CQorNode* answer = request.Answer()) answer->SelectNodes("JoinWorkrooms/JoinWorkroom", &answerRows);
  // GetNext returns the current node and moves the position on, which is null after the last node
  // and ends the loop.
  for (POSITION position = answerRows.GetHeadPosition(); position;) rows.push_back(JoinItemOf(*answerRows.GetNext(position)));
  SetListData(rows.data(), static_cast<int>(rows.size()));
}

const tagJoinWorkroomItem* CJoinWorkroomListWnd::ItemOfLine(int line) const {
  // Sorting makes the line on screen differ from the record's place in the data, so the line is
  // translated first.
  return reinterpret_cast<const tagJoinWorkroomItem*>(GetItemData(GetDataBufferRecord(line)));
}

int CJoinWorkroomListWnd::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                            COLORREF* background1, COLORREF* background2, int* icon,
                                            COLORREF* iconColor) {
  // The base class supplies the text, colors, icon and return value. Only the text of state and
  // stamp cells is replaced below, as their bytes in the record are not readable text.
  const int answer = CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2,
                                                       icon, iconColor);
  // The column arrives as its place on screen and must be mapped to its definition, since the
  // displayed order can differ.
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  const tagJoinWorkroomItem* item = ItemOfLine(line);
  if (!head || !item) return answer;
  CString cell;
  if (head->nKind == kZylColProvided)
    cell = JoinStateText(item->State);
  else if (head->nKind == kZylColStamp)
    cell = JoinStampText(*reinterpret_cast<const tagJoinStamp*>(reinterpret_cast<const char*>(item) + head->nOffset),
                         false);
  else
    return answer;
  // The copy is bounded by the list's cell size, so the buffer behind text must hold at least
  // kZylListCellTextSize characters.
  win::CopyToField(text, kZylListCellTextSize, {cell.GetString(), static_cast<std::size_t>(cell.GetLength())});
  return answer;
}

// ---- Commands ----------------------------------------------------------------------------------------------------

std::optional<int> CJoinWorkroomListWnd::PendingCursorRecord() {
  // Yields the record under the cursor only while its decision is open. No row ends the command
  // silently, while a decided row shows a message. The state tested is the one in the list, which
  // is as old as the last query or change made here.
  const int record = GetCursorRecord();
  const auto* item = reinterpret_cast<const tagJoinWorkroomItem*>(GetItemData(record));
  if (!item) return std::nullopt;
  if (item->State != kJoinPending) {
    ::MessageBoxA(nullptr, kAlreadyDealt, kPromptCaption, MB_OK | MB_ICONWARNING);
    return std::nullopt;
  }
  return record;
}

void CJoinWorkroomListWnd::DealApplication(bool accept) {
  const std::optional<int> record = PendingCursorRecord();
  if (!record) return;
  // Works on a copy, so the list keeps showing the request as pending until the server has
  // accepted the decision.
  tagJoinWorkroomItem item = *reinterpret_cast<const tagJoinWorkroomItem*>(GetItemData(*record));
  CInputAnswerDlg dialog(this);
  dialog.m_strQuestion = RowQuestion(accept ? kAcceptQuestion : kRejectQuestion, item);
  {
    ModuleResourceScope resources;
    // Leaving the dialog with anything but OK sends nothing and leaves the row as it was.
    if (dialog.DoModal() != IDOK) return;
  }
  WaitCursor wait;
  WorkroomRequest request("JoinWorkroom!Deal");
  CQorNode* join = request.Body().AddNode("JoinWorkroom");
  join->AddNode("ID", item.ID);
  join->AddNode("Accept", FlagText(accept));
  join->AddNode("Answer", dialog.m_strAnswer);
  if (!request.Send(g_WorkroomRecord.WorkroomID)) {
    ShowWarning(kDealFailed, request.Error());
    return;
  }
  // From here on the server has the decision; the row is brought into line without a new query. An
  // answer longer than its field is cut in the row, though it was sent in full.
  item.State = accept ? kJoinAccepted : kJoinRejected;
  win::CopyToField(item.Answer, {dialog.m_strAnswer.GetString(), static_cast<std::size_t>(dialog.m_strAnswer.GetLength())});
  SetItemData(*record, &item);
  // Runs only for an acceptance that the server has confirmed, with the name taken from the row.
  if (accept) RegisterChannelCode(win::FieldText(item.UserName).c_str());
}

void CJoinWorkroomListWnd::CancelRequest() {
  const std::optional<int> record = PendingCursorRecord();
  if (!record) return;
  // This refers to the list's own record and must not be used once DeleteItem has run.
  const auto& item = *reinterpret_cast<const tagJoinWorkroomItem*>(GetItemData(*record));
  if (::MessageBoxA(nullptr, RowQuestion(kCancelQuestion, item), kPromptCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  WaitCursor wait;
  WorkroomRequest request("JoinWorkroom!Cancel");
  request.Body().AddNode("JoinWorkroom")->AddNode("ID", item.ID);
  if (!request.Send(g_WorkroomRecord.WorkroomID)) {
    ShowWarning(kDealFailed, request.Error());
    return;
  }
  // The row goes only after the server has cancelled the request; on a failure it stays and can be
  // tried again.
  DeleteItem(*record);
}

void CJoinWorkroomListWnd::InviteUser() {
  CInviteUserDlg dialog(this);
  {
    ModuleResourceScope resources;
    if (dialog.DoModal() != IDOK) return;
  }
  // The new row is built here from the dialog's data instead of being queried again; members not
  // set below stay zero or empty.
  tagJoinWorkroomItem item{};
  item.ID = dialog.RequestId();
  win::CopyToField(item.Op, kInvitationOp);
  const std::string_view user(dialog.UserText().GetString(), static_cast<std::size_t>(dialog.UserText().GetLength()));
  // The dialog takes either an id or a name, so the text goes into both fields. Its limit of 12
  // characters fits the 13 bytes of each with the terminator.
  win::CopyToField(item.UserID, user);
  win::CopyToField(item.UserAccount, user);
  item.State = kJoinPending;
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // The time is this computer's clock, so it can differ from the one the server recorded.
  item.Time = JoinStampOf(now);
  InsertItem(&item, 0);
}

void CJoinWorkroomListWnd::ExportList() {
  std::vector<ZylLISTCTRL_HEAD> columns;
  // Columns are taken by definition and not by their order on screen. The same vector later gives
  // the names and types, which keeps them in step with the cells.
  for (int index = 0; index < GetHeadCount(); ++index) columns.push_back(*GetHeadDef(index));
  CString lines;
  // Going by line exports the rows in the order now displayed, numbered from 1.
  for (int line = 0; line < GetLineCount(); ++line) lines += ExportLine(*ItemOfLine(line), columns, line + 1);
  const CString title = ExportTitle();
  const std::string proposed = WorkbookFileName({title.GetString(), static_cast<std::size_t>(title.GetLength())});
  // The title with its dates proposes the file name, and the dialog asks before an existing file
  // is replaced.
  CFileDialog dialog(FALSE, nullptr, proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kWorkbookFilter, this);
  if (dialog.DoModal() != IDOK) return;
  // The dialog names a Windows path; the workbook library writes where the system keeps that file.
  const std::string path = win::MapPathForCreate(WithWorkbookExtension(dialog.GetPathName().GetString()));
  if (!ExportToExcel(lines, title, ExportNames(columns), ExportTypes(columns), path.c_str()))
    ::MessageBoxA(nullptr, kJoinExportFailed, kPromptCaption, MB_OK | MB_ICONWARNING);
}
