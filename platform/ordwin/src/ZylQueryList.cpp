/*
 * Lists that ask the server for holdings, orders, fills and similar rows and show the answers.
 * TakeAccounts stores the accounts, QueryAll sends a request for each, and an announcement
 * reaching OnZylProcessor leads to ReadAnswer, which fetches the rows into that account's own
 * buffer before ShowRows joins the buffers for display. The account's index ties request, answer
 * and buffer together, so m_rowsByAccount must keep the length of m_accounts. A field set fixes
 * the request, row size and columns; derived classes choose it and add row colours, the money line
 * of the holdings and the cancelling of orders.
 */
#include "ordwin/ZylQueryList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

#include "ordwin/ServerFigures.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

using namespace ordwin;

namespace {

// Starting colours, indexed by the numbers that RecordColorOf returns.
constexpr COLORREF kDefaultColors[4] = {RGB(200, 0, 0), RGB(0, 128, 0), RGB(128, 128, 128), RGB(0, 0, 0)};
constexpr char kBuyText[] = "买入";
constexpr char kSellText[] = "卖出";
constexpr const char* kBoardTexts[] = {"深A", "沪A", "三板"};
constexpr char kQueryDoneText[] = "查询完毕";
constexpr char kMoneyFormat[] = "资金余额:%s  可用资金:%s  总资产:%s";

// A definition reads its whole field inside the row.
bool FitsRow(const ZylLISTCTRL_HEAD& head, int rowSize) {
  // Written as a subtraction so that a huge offset cannot overflow a sum: in a row of 100 bytes a
  // field of 8 may start at 92 at the latest.
  return head.nOffset >= 0 && head.nSize >= 0 && head.nOffset <= rowSize - head.nSize;
}

// Title, width and marks may differ without making it another column.
bool SameField(const ZylLISTCTRL_HEAD& a, const ZylLISTCTRL_HEAD& b) {
  return a.nKind == b.nKind && a.nOffset == b.nOffset && a.nSize == b.nSize;
}

// The text of a one-byte field: the side ('B', 'S') of order and fill rows, else the board (0, 1, 2).
const char* ByteText(const ZylLISTCTRL_HEAD& head, BYTE value) {
  // The side is recognised by its offset alone, so rows that have one must keep it where
  // tagOrdwinOrderRow has cSide. A one-byte column at another offset is read as a board.
  if (head.nOffset == static_cast<std::int32_t>(offsetof(tagOrdwinOrderRow, cSide)))
    return value == 'B' ? kBuyText : value == 'S' ? kSellText : "";
  return value < std::size(kBoardTexts) ? kBoardTexts[value] : "";
}

// The columns heads (the defaults) with the widths, marks and order of count saved definitions, which must be
// columns of heads (by their numbers, with the same fields); the columns the saved table does not name
// follow in their own order.  False, heads and order untouched, for a table that does not fit.
bool MergeSavedColumns(const ZylLISTCTRL_HEAD* saved, int count, int rowSize, std::vector<ZylLISTCTRL_HEAD>& heads,
                       std::vector<int>& order) {
  const int columns = static_cast<int>(heads.size());
  if (!saved || count <= 0 || count > columns) return false;
  // The work goes into copies, so an early return leaves the caller's heads and order as they
  // were.
  std::vector<ZylLISTCTRL_HEAD> merged = heads;
  std::vector<int> merge;
  std::vector<bool> seen(heads.size(), false);
  for (int i = 0; i < count; ++i) {
    const int column = saved[i].bColumn;
    // A column named twice would stand twice in the order, so seen refuses it. Kind, offset and
    // size must equal the default's, which turns away a table saved for another row layout instead
    // of reading the wrong bytes.
    if (column >= columns || seen[static_cast<std::size_t>(column)] ||
        !SameField(saved[i], heads[static_cast<std::size_t>(column)]) || !FitsRow(saved[i], rowSize))
      return false;
    seen[static_cast<std::size_t>(column)] = true;
    ZylLISTCTRL_HEAD& head = merged[static_cast<std::size_t>(column)];
    // Only the width and the hidden mark come from the saved table; title and field stay those of
    // the default.
    head.nWidth = std::clamp(saved[i].nWidth, 0, kZylListMaxColumnWidth);
    head.bHidden = saved[i].bHidden ? 1 : 0;
    merge.push_back(column);
  }
  // With four columns and a saved table naming 2 and 0, merge becomes 2, 0, 1, 3.
  for (int column = 0; column < columns; ++column)
    if (!seen[static_cast<std::size_t>(column)]) merge.push_back(column);
  heads = std::move(merged);
  order = std::move(merge);
  return true;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_Query, CZylSelectList)
IMPLEMENT_DYNCREATE(CZylList_HoldStock, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_Order, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_Made, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_Normal, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_BankZZ, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_CombOrder, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_CombMade, CZylList_Query)
IMPLEMENT_DYNCREATE(CZylList_CreditOrdBarg, CZylList_Query)

BEGIN_MESSAGE_MAP(CZylList_Query, CZylSelectList)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZylList_Query::CZylList_Query() { std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), m_colors.begin()); }
CZylList_Query::~CZylList_Query() = default;

// An unknown set changes nothing. Otherwise the rows of every account are dropped, since they were
// laid out for the old set's row size.
BOOL CZylList_Query::SetFieldAndDataBuff(int fieldSet) {
  const FieldSet* set = FindFieldSet(fieldSet);
  if (!set) return FALSE;
  // Asked before m_nFieldSet changes, as the comparison below needs the old set.
  const FieldSet* before = CurrentFieldSet();
  m_nFieldSet = fieldSet;
  m_rowsByAccount.assign(static_cast<std::size_t>(m_accounts.Count()), {});
  // A set with the same columns keeps the columns as the user left them.
  if (before && before->columns == set->columns) {
    // No new heads are set on this path, so the old rows have to be taken off the list here.
    SetListData(nullptr, 0);
    return TRUE;
  }
  return SetHeadDef(set->columns, set->columnCount, set->rowSize);
}

// Gives each account an empty row buffer under its own index. With hold non-zero nothing is sent
// yet, and the rows wait for a later QueryAll, such as the one kProcessorRefresh starts.
void CZylList_Query::TakeAccounts(const tagAns_Fun1020_Ext* records, int count, int hold) {
  m_accounts.Assign(records, count);
  m_rowsByAccount.assign(static_cast<std::size_t>(m_accounts.Count()), {});
  if (!hold) QueryAll();
}

std::vector<char> CZylList_Query::QueryRecord(const tagAns_Fun1020_Ext& account) const {
  // Every query opens with the account block; the holdings query is the longest record.
  std::vector<char> record(sizeof(tagReq_Fun1023), 0);
  tagTradeAccount block = AccountBlock(account);
  std::memcpy(record.data(), &block, sizeof block);
  // Wipes the local copy of the account block. The copy inside record goes to the caller, and
  // QueryAll wipes that one after sending.
  WipeBytes(&block, sizeof block);
  return record;
}

// Returns how many requests went out, which can be fewer than the accounts.
int CZylList_Query::QueryAll() {
  const FieldSet* set = CurrentFieldSet();
  if (!set) return 0;
  int sent = 0;
  for (int index = 0; index < m_accounts.Count(); ++index) {
    std::vector<char> record = QueryRecord(*m_accounts.At(index));
    // The index travels with the request and comes back in the low word of the announcement, where
    // ReadAnswer uses it to find the account's buffer.
    if (m_road.Send(*m_accounts.At(index), static_cast<short>(index), set->requestCode, record.data(),
                    static_cast<int>(record.size())))
      ++sent;
    WipeBytes(record.data(), record.size());
  }
  // The timer is needed only while answers are awaited; ReadAnswer and OnTimer stop it once none
  // are left.
  if (sent && GetSafeHwnd()) SetTimer(kTimeOutTimer, kTimeOutCheckMs);
  return sent;
}

int CZylList_Query::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kProcessorAnswer: {
      const FieldSet* set = CurrentFieldSet();
      // The high word holds the request code. An answer to a request other than the current set's
      // is passed over, since its rows belong to other columns.
      if (!set || set->requestCode != HIWORD(value)) return 0;
      return ReadAnswer(value) ? 1 : 0;
    }
    case kProcessorRefresh: QueryAll(); return 1;
    default: return CZylSelectList::OnZylProcessor(code, value);
  }
}

// Reads in two steps: a first call without a buffer gives the number of rows, and a second fills a
// buffer of that size together with the head. The new rows replace the account's old ones even
// when the server reports a failure.
bool CZylList_Query::ReadAnswer(LPARAM announcement) {
  const int requestCode = HIWORD(announcement);
  const int accountIndex = static_cast<short>(LOWORD(announcement));
  const tagAns_Fun1020_Ext* account = m_accounts.At(accountIndex);
  const FieldSet* set = CurrentFieldSet();
  // The low word is taken as signed, so 65535 becomes -1. As a size_t a negative index is huge and
  // fails the size test.
  if (!account || !set || static_cast<std::size_t>(accountIndex) >= m_rowsByAccount.size()) return false;
  const AwaitedRequest request = m_road.Answered(announcement);
  // An announcement that matches no awaited request leaves the rows on show alone.
  if (!request) return false;
  const short number = request.number;
  const short index = static_cast<short>(accountIndex);
  // A negative result counts as no rows, and kMaxRows bounds the memory asked for.
  const int room = std::clamp(
      m_road.Read(request.connectId, index, requestCode, set->answerSet, nullptr, set->rowSize, nullptr, 0, number), 0,
      kMaxRows);
  const auto rowSize = static_cast<std::size_t>(set->rowSize);
  std::vector<BYTE>& rows = m_rowsByAccount[static_cast<std::size_t>(accountIndex)];
  rows.assign(static_cast<std::size_t>(room) * rowSize, 0);
  tagTradeAnsHead head{};
  // Called even when there are no rows, because the head carries the outcome and the message shown
  // below.
  const int read = m_road.Read(request.connectId, index, requestCode, set->answerSet, &head, set->rowSize,
                               room ? rows.data() : nullptr, room, number);
  // The second read may give fewer rows than the first promised: of 10 slots with 7 read, 7
  // remain, so no zeroed rows are shown.
  rows.resize(static_cast<std::size_t>(std::clamp(read, 0, room)) * rowSize);
  const std::string message = win::FieldText(head.szMessage);
  m_road.Status(kStatusAnswered, AnswerSucceeded(head) ? kQueryDoneText : message.c_str());
  if (!m_road.IsWaitingForAny()) KillTimer(kTimeOutTimer);
  // Runs last, when the rows are stored. The number lets an override read further parts of the
  // same answer.
  OnRowsRead(accountIndex, number, head);
  return true;
}

void CZylList_Query::OnRowsRead(int /*accountIndex*/, short /*number*/, const tagTradeAnsHead& /*head*/) {
  ShowRows();
}

// Joins the buffers in account order: 3 rows and 2 rows become records 0-2 and 3-4. The list is
// rebuilt for each answer, so accounts appear as they reply and one answer does not remove another
// account's rows.
void CZylList_Query::ShowRows() {
  std::vector<BYTE> all;
  for (const std::vector<BYTE>& rows : m_rowsByAccount) all.insert(all.end(), rows.begin(), rows.end());
  const int rowSize = GetRowSize();
  const int count = rowSize > 0 ? static_cast<int>(all.size() / static_cast<std::size_t>(rowSize)) : 0;
  SetListData(count ? all.data() : nullptr, count);
  if (GetSafeHwnd()) Invalidate();
}

void CZylList_Query::OnTimer(UINT_PTR id) {
  if (id != kTimeOutTimer) return;
  m_road.CheckTimeOuts(NowSeconds());
  // The requests that just ran out of time may have been the last ones awaited, so the timer can
  // end here too.
  if (!m_road.IsWaitingForAny()) KillTimer(kTimeOutTimer);
}

void CZylList_Query::OnDestroy() {
  KillTimer(kTimeOutTimer);
  m_accounts.Clear();
  CWnd::OnDestroy();
}

void CZylList_Query::SetRecordColor(int index, COLORREF color) {
  if (index >= 0 && index < static_cast<int>(m_colors.size())) m_colors[static_cast<std::size_t>(index)] = color;
}

COLORREF CZylList_Query::GetRecordColor(int index) const {
  return index >= 0 && index < static_cast<int>(m_colors.size()) ? m_colors[static_cast<std::size_t>(index)] : 0;
}

int CZylList_Query::RecordColorOf(const BYTE* /*row*/) const { return kColorOther; }

int CZylList_Query::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                      COLORREF* background1, COLORREF* background2, int* icon, COLORREF* iconColor) {
  const int answer =
      CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  const BYTE* row = GetItemData(GetDataBufferRecord(line));
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  if (!row || !head) return answer;
  // The cursor line keeps the text colour the base gave it.
  if (!(flags & kZylListCellCursor)) *textColor = GetRecordColor(RecordColorOf(row));
  if (head->nKind == kZylColProvided && head->nSize == 1) {
    win::CopyToField(text, kZylListCellTextSize, ByteText(*head, row[head->nOffset]));
  }
  return answer;
}

// Writes the definitions in the order shown on screen, the form MergeSavedColumns reads back. The
// order vector has room for all heads even when out takes fewer, because GetHeadOrder is given no
// length.
int CZylList_Query::GetSavedColumns(ZylLISTCTRL_HEAD* out, int count) const {
  if (!out || count <= 0) return 0;
  std::vector<int> order(static_cast<std::size_t>(GetHeadCount()));
  GetHeadOrder(order.data());
  const int written = std::min(count, GetHeadCount());
  for (int i = 0; i < written; ++i) out[i] = *GetHeadDef(order[static_cast<std::size_t>(i)]);
  return written;
}

// Starts from the set's defaults rather than the columns on show, so a column the saved table does
// not name returns to its default width. A table that does not fit changes nothing.
BOOL CZylList_Query::ApplySavedColumns(const ZylLISTCTRL_HEAD* saved, int count) {
  const FieldSet* set = CurrentFieldSet();
  if (!set) return FALSE;
  std::vector<ZylLISTCTRL_HEAD> heads(set->columns, set->columns + set->columnCount);
  std::vector<int> order;
  if (!MergeSavedColumns(saved, count, set->rowSize, heads, order)) return FALSE;
  SetHeadDef(heads.data(), set->columnCount, set->rowSize);
  SetHeadOrder(order.data());
  return TRUE;
}

// ---- Holdings --------------------------------------------------------------------------------------------

CZylList_HoldStock::CZylList_HoldStock() {
  // Both tables start as copies of their defaults. Table 1 is the one OnSetHoldInfo picks when
  // fundShares is set.
  for (int table = 0; table < 2; ++table) {
    const auto& defaults = HoldColumns(table);
    std::copy(defaults.begin(), defaults.end(), m_tables[table]);
  }
  SetFieldAndDataBuff(tradectrl::kHoldingsQuery);
}

void CZylList_HoldStock::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int /*reserved*/, int fundShares,
                                       int hold) {
  // The columns are chosen before the query goes out, so the answers meet the right table.
  ApplyTable(fundShares ? 1 : 0);
  TakeAccounts(records, count, hold);
}

// The list's own table is checked and merged like a saved one, which yields the heads by column
// number and, separately, the order to show them in. Any table number other than 1 means table 0.
void CZylList_HoldStock::ApplyTable(int table) {
  m_nCurTable = table == 1 ? 1 : 0;
  const int count = TableColumns(m_nCurTable);
  const auto& defaults = HoldColumns(m_nCurTable);
  ZylLISTCTRL_HEAD* own = m_tables[m_nCurTable];
  std::vector<ZylLISTCTRL_HEAD> heads(defaults.begin(), defaults.end());
  std::vector<int> order;
  if (!MergeSavedColumns(own, count, sizeof(tagAns_Fun1023), heads, order)) {
    // A damaged own table goes back to the defaults.
    std::copy(defaults.begin(), defaults.end(), own);
    // A failed merge leaves heads at the defaults but order empty, so only the plain sequence 0,
    // 1, 2 and so on has to be made.
    order.resize(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
  }
  // These are column numbers. They stay valid because heads keeps its default sequence and only
  // order is rearranged. The hidden mark goes into heads, not into own, so applying the table
  // again with m_bCostAdjust set brings back the table's own marks.
  constexpr int kCostColumns[] = {6, 11, 14};
  if (!m_bCostAdjust)
    for (int column : kCostColumns) heads[static_cast<std::size_t>(column)].bHidden = 1;
  SetHeadDef(heads.data(), count, sizeof(tagAns_Fun1023));
  SetHeadOrder(order.data());
}

int CZylList_HoldStock::OnLButtonDblClkOnListRecord(int line) {
  const int record = CZylList_Query::OnLButtonDblClkOnListRecord(line);
  // The message carries the line, not the record number that is returned.
  if (record >= 0) OnZylProcessor(kProcessorHoldingsDoubleClick, static_cast<LPARAM>(line));
  return record;
}

int CZylList_HoldStock::RecordColorOf(const BYTE* row) const {
  double profit = 0;
  // Copied out because a double inside a byte row may be misaligned. Gain or loss decides first; a
  // profit of zero or NaN fails both comparisons and falls through to the share count.
  std::memcpy(&profit, row + kHoldProfitOffset, sizeof profit);
  if (profit > 0) return kHoldProfit;
  if (profit < 0) return kHoldLoss;
  return reinterpret_cast<const tagAns_Fun1023*>(row)->nShares > 0 ? kHoldHolding : kHoldOther;
}

void CZylList_HoldStock::OnRowsRead(int accountIndex, short number, const tagTradeAnsHead& head) {
  CZylList_Query::OnRowsRead(accountIndex, number, head);
  // The title describes the first account alone; the rows of the others are shown without touching
  // it.
  if (accountIndex != 0) return;
  const tagAns_Fun1020_Ext* account = m_accounts.At(0);
  // Cleared first, so a failed read leaves no earlier figures behind. The money record is answer
  // set 0 of the same answer, hence the same number in the call.
  m_money = tagAns_Fun1023_Money{};
  if (!account ||
      GetRoad().Read(account->nConnectID, 0, tradectrl::kHoldingsQuery, 0, nullptr, sizeof m_money, &m_money, 1,
                     number) < 1)
    return;
  const std::optional<double> total = KnownFigure(m_money.dTotal);
  const std::optional<double> frozen = KnownFigure(m_money.dFrozen);
  // Needs both figures: a total of 10500 and 500 frozen give 10000.00, while one unknown figure
  // makes the balance unknown too.
  const std::optional<double> balance = total && frozen ? std::optional(*total - *frozen) : std::nullopt;
  char title[128];
  std::snprintf(title, sizeof title, kMoneyFormat, FigureText("%.2f", balance).c_str(),
                FigureText("%.2f", m_money.dAvailable).c_str(), FigureText("%.2f", total).c_str());
  SetListTitle(title);
}

// ---- Orders ----------------------------------------------------------------------------------------------

namespace {

constexpr char kCancelText[] = "撤单";
constexpr char kRefreshText[] = "刷新";
constexpr char kCancelQuestion[] = "您确定要撤销委托 %s %s (合同号 %s) 吗?";
constexpr char kCancelCaption[] = "撤单确认";
constexpr char kNothingToCancel[] = "没有可撤销的委托";
constexpr int kListButtonWidth = 60;
constexpr int kListButtonGap = 4;

struct StateText {
  char state;
  const char* text;
  COLORREF color;
};
// For a state not listed here StateOf returns null; the cell then stays blank and keeps the colour
// of its row.
constexpr StateText kStateTexts[] = {
    {tradectrl::kOrderStateOpen, "未成交", RGB(0, 0, 200)},     {tradectrl::kOrderStatePartFilled, "部分成交", RGB(200, 100, 0)},
    {tradectrl::kOrderStateFilled, "已成交", RGB(0, 128, 0)},   {tradectrl::kOrderStateCancelled, "已撤单", RGB(128, 128, 128)},
    {tradectrl::kOrderStateRefused, "废单", RGB(200, 0, 0)},
};

const StateText* StateOf(char state) {
  for (const StateText& entry : kStateTexts)
    if (entry.state == state) return &entry;
  return nullptr;
}

bool Cancellable(const tagOrdwinOrderRow& row) {
  return row.cState == tradectrl::kOrderStateOpen || row.cState == tradectrl::kOrderStatePartFilled;
}

}  // namespace

BEGIN_MESSAGE_MAP(CZylList_Order, CZylList_Query)
ON_BN_CLICKED(CZylList_Order::kCancelButtonId, &CZylList_Order::OnCancelButton)
ON_BN_CLICKED(CZylList_Order::kRefreshButtonId, &CZylList_Order::OnRefreshButton)
END_MESSAGE_MAP()

CZylList_Order::CZylList_Order() { SetFieldAndDataBuff(tradectrl::kOrdersQuery); }

void CZylList_Order::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int /*reserved*/, int hold) {
  TakeAccounts(records, count, hold);
}

// Without a window only the set and the rectangle are remembered. The buttons are created on the
// first call that has a window and just moved afterwards. From a left edge of 0 the first covers 4
// to 64 and the second, shifted by 60 + 4, covers 68 to 128.
void CZylList_Order::FormatButton(int buttonSet, const RECT& rect) {
  m_nButtonSet = buttonSet;
  m_rcButtons = rect;
  if (!GetSafeHwnd()) return;
  const int height = m_rcButtons.Height() - 2 * kListButtonGap;
  CRect button(m_rcButtons.left + kListButtonGap, m_rcButtons.top + kListButtonGap, m_rcButtons.left + kListButtonGap + kListButtonWidth,
               m_rcButtons.top + kListButtonGap + height);
  if (!m_btnCancel.GetSafeHwnd()) {
    m_btnCancel.Create(kCancelText, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, button, this, kCancelButtonId);
  } else {
    m_btnCancel.MoveWindow(&button);
  }
  button.OffsetRect(kListButtonWidth + kListButtonGap, 0);
  if (!m_btnRefresh.GetSafeHwnd()) {
    m_btnRefresh.Create(kRefreshText, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, button, this, kRefreshButtonId);
  } else {
    m_btnRefresh.MoveWindow(&button);
  }
  // The list's lines begin below the button strip.
  SetListTopMargin(m_rcButtons.bottom);
}

// Works on the selected orders, or on the one under the cursor if none is selected. Returns the
// number of cancels sent, which does not yet say whether the server accepts them.
int CZylList_Order::CancelSelected() {
  std::vector<int> records = GetSelectedRecords();
  if (records.empty() && GetCursorRecord() >= 0) records.push_back(GetCursorRecord());
  // Holds copies of the rows, because an answer arriving while a question is up can replace the
  // list's data and renumber its records.
  std::vector<tagOrdwinOrderRow> orders;
  for (int index : records) {
    tagOrdwinOrderRow row{};
    std::memcpy(&row, GetItemData(index), sizeof row);
    if (Cancellable(row)) orders.push_back(row);
  }
  if (orders.empty()) {
    CZylResource::ZylMessageBox(this, kNothingToCancel, kCancelCaption, MB_OK);
    return 0;
  }
  int sent = 0;
  for (const tagOrdwinOrderRow& order : orders) {
    char question[160];
    std::snprintf(question, sizeof question, kCancelQuestion, win::FieldText(order.szStock).c_str(),
                  win::FieldText(order.szStockName).c_str(), win::FieldText(order.szContract).c_str());
    // Cancels confirmed again while a question of the list is up ask nothing; and once any went since this
    // question was asked, this Yes and those after it send none.
    const std::optional<ConfirmedSends::Question> asked = m_confirmedCancels.Ask();
    if (!asked) break;
    // A No passes over this order alone; the next one is still asked about.
    if (CZylResource::ZylMessageBox(this, question, kCancelCaption, MB_YESNO) != IDYES) continue;
    if (!m_confirmedCancels.Take(*asked)) break;
    for (int index = 0; index < m_accounts.Count(); ++index) {
      const tagAns_Fun1020_Ext& account = *m_accounts.At(index);
      // The cancel goes out through the account whose fund account the order names, and the break
      // below ends the search there. If none matches, nothing is sent for this order.
      if (win::FieldText(account.szFundAccount) != win::FieldText(order.szFundAccount)) continue;
      tagReq_Fun1011 cancel{};
      cancel.account = AccountBlock(account);
      cancel.cBoard = order.cBoard;
      std::memcpy(cancel.szContract, order.szContract, sizeof cancel.szContract);
      std::memcpy(cancel.szStock, order.szStock, sizeof cancel.szStock);
      if (GetRoad().Send(account, static_cast<short>(index), tradectrl::kCancel, &cancel, sizeof cancel)) ++sent;
      WipeBytes(&cancel, sizeof cancel);
      break;
    }
  }
  return sent;
}

// Reads the head alone, without rows. On failure the text is the message from the server.
ShownAnswer ordwin::ReadCancelAnswer(RequestChannel& channel, const AwaitedRequest& request) {
  tagTradeAnsHead head{};
  ReadAnswerOf(channel, request, 0, &head, 0, nullptr, 0);
  if (!AnswerSucceeded(head)) return {false, win::FieldText(head.szMessage)};
  return {true, "撤单请求已发"};
}

int CZylList_Order::OnZylProcessor(int code, LPARAM value) {
  // Taken before the base sees it, since the base accepts only the request code of the current
  // field set. The orders are queried again after a refusal as well, so the list shows their
  // present state.
  if (code == kProcessorAnswer && HIWORD(value) == tradectrl::kCancel) {
    const AwaitedRequest cancel = GetRoad().Answered(value);
    if (!cancel) return 0;
    GetRoad().Status(kStatusAnswered, ReadCancelAnswer(TradeCtrlChannel(), cancel).text.c_str());
    QueryAll();
    return 1;
  }
  return CZylList_Query::OnZylProcessor(code, value);
}

void CZylList_Order::OnCancelButton() { CancelSelected(); }
void CZylList_Order::OnRefreshButton() { QueryAll(); }

int CZylList_Order::RecordColorOf(const BYTE* row) const {
  const auto* order = reinterpret_cast<const tagOrdwinOrderRow*>(row);
  // The state goes before the side, so a cancelled or refused order has the cancel colour whether
  // it was a buy or a sell.
  if (order->cState == tradectrl::kOrderStateCancelled || order->cState == tradectrl::kOrderStateRefused) return kColorCancel;
  if (order->cSide == 'B') return kColorBuy;
  return order->cSide == 'S' ? kColorSell : kColorOther;
}

int CZylList_Order::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                      COLORREF* background1, COLORREF* background2, int* icon, COLORREF* iconColor) {
  CZylList_Query::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  const ZylLISTCTRL_HEAD* head = GetHeadDef(GetDisplayColumnHead(col));
  const BYTE* row = GetItemData(GetDataBufferRecord(line));
  // Only the state column goes on from here; the other cells keep what the base has filled in.
  if (!head || !row || head->nKind != kZylColOwnerDrawn) return kZylListCellDrawn;
  const StateText* state = StateOf(static_cast<char>(row[head->nOffset]));
  win::CopyToField(text, kZylListCellTextSize, state ? state->text : "");
  // Unlike the row colour, the state's colour is also used on the cursor line.
  if (state) *textColor = state->color;
  return kZylListCellOwnerDrawn;
}

// ---- Fills, history, bank, combinations, credit ------------------------------------------------------------

CZylList_Made::CZylList_Made() { SetFieldAndDataBuff(m_nQueryCode); }

void CZylList_Made::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int /*reserved*/, int hold) {
  TakeAccounts(records, count, hold);
}

int CZylList_Made::RecordColorOf(const BYTE* row) const {
  const char side = reinterpret_cast<const tagOrdwinFillRow*>(row)->cSide;
  return side == 'B' ? kColorBuy : side == 'S' ? kColorSell : kColorOther;
}

CZylList_Normal::CZylList_Normal() { SetFieldAndDataBuff(1031); }

// Passes hold as 0, so the queries leave at once.
void CZylList_Normal::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count) { TakeAccounts(records, count, 0); }

CZylList_BankZZ::CZylList_BankZZ() { SetFieldAndDataBuff(1044); }

void CZylList_BankZZ::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count) { TakeAccounts(records, count, 0); }

CZylList_CombOrder::CZylList_CombOrder() { CZylList_Query::SetFieldAndDataBuff(tradectrl::kOrdersQuery); }

void CZylList_CombOrder::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int hold) {
  TakeAccounts(records, count, hold);
}

// Takes the numbers 2 and 3, not query codes, and refuses others without changing the list. The
// constructor therefore names the base's method when it sets the orders query.
BOOL CZylList_CombOrder::SetFieldAndDataBuff(int set) {
  constexpr int kCancellableSet = 2;
  constexpr int kOrdersSet = 3;
  if (set == kCancellableSet) return CZylList_Query::SetFieldAndDataBuff(tradectrl::kCancellableQuery);
  if (set == kOrdersSet) return CZylList_Query::SetFieldAndDataBuff(tradectrl::kOrdersQuery);
  return FALSE;
}

CZylList_CombMade::CZylList_CombMade() { SetFieldAndDataBuff(tradectrl::kFillsQuery); }

void CZylList_CombMade::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int hold) {
  TakeAccounts(records, count, hold);
}

CZylList_CreditOrdBarg::CZylList_CreditOrdBarg() { SetFieldAndDataBuff(1808); }

// The third argument is ignored and hold is passed as 0, so the queries leave at once.
void CZylList_CreditOrdBarg::OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count, int /*reserved*/) {
  TakeAccounts(records, count, 0);
}
