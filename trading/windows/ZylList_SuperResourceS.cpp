/*
 * Shows one of two tables over the current session's memory and carries check marks and cursor
 * moves back into it. Reload takes the mode from the session's function code: ShowRows hands the
 * base list a filtered copy of the rows and notes where each came from, ShowPreOrders hands it the
 * session's own array. Sorting and filtering separate screen lines from session rows, so the
 * handlers go from line to record to row through LineRow. Cells are finished while painting, in
 * OnGetListItemInfo, where live prices are fetched; a one-second timer repaints to keep them
 * current. The column tables belong to the object and keep widths and order across reloads.
 */
#include "windows/ZylList_SuperResourceS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ordwin/ServerFigures.h"
#include "ordwin/ZylQueryList.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/menu.h"
#include "win/textfield.h"
#include "windows/BatchRun.h"
#include "windows/OrderWndSupport.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylDataChannelCtrl.h"

using namespace kestro;
using namespace kestro::multistock;

namespace kestro::multistock {
// Not interchangeable with AddedMarket: boards 7 and 10 come out as "SZ" here but as "SP" and "CF"
// there. This text goes into the quote lookup, the other into the stock lists.
const char* QuoteMarket(int board) { return board == 1 ? "SH" : board == 2 ? "PT" : "SZ"; }
}  // namespace kestro::multistock

namespace {

constexpr int kFillStockMenu = 0x60000008;
constexpr UINT kRefreshTimer = 1000;
constexpr UINT kRefreshMillis = 1000;
constexpr DWORD kListExStyle = 0x20000;
constexpr DWORD kMultiStockListListStyle = 17;
// The kind doubles as the mark by which OnGetListItemInfo finds the price cell, so a second
// owner-drawn column in the row table would be painted as a price too.
constexpr int kPriceColumnKind = kZylColOwnerDrawn;
constexpr int kMoneyLabelWidth = 90;
// One less than kMoneyLineHeight, by which the room is reserved: three records reserve 63 pixels
// and their lines end at 60, inside the panel's frame.
constexpr int kMoneyLineStep = 20;
// A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red and 0xFF0000 is
// blue: rising prices are red, falling ones green.
constexpr COLORREF kPriceUp = 0x0000FF;
constexpr COLORREF kPriceDown = 0x008000;
constexpr COLORREF kPriceDownSelected = 0x00FF00;
constexpr COLORREF kPriceEqualSelected = 0xFFFFFF;
constexpr COLORREF kMoneyNumbers = 0xFF0000;
constexpr COLORREF kPreOrderDone = 0xFF0000;
constexpr COLORREF kPreOrderOther = 0x0000FF;
// These two titles take turns in one column. ShowRows finds the column by this text, so the row
// table has to start with one of them.
constexpr char kBuyQuantity[] = "买入数量";
constexpr char kSellQuantity[] = "卖出数量";

// One column before it becomes a list head: offset and size locate the field in the record, and
// are 0 where the cell has no field of its own (check box, row number).
struct ColumnDef {
  const char* title;
  int kind;
  int offset;
  int size;
  int decimals;
  int width;
  BYTE hidden;
};

// The price column reads the row's 4-byte float at 321, the last field of the row.
constexpr ColumnDef kRowColumnDefs[CZylList_SuperResourceS::kRowColumns] = {
    {"选择", kZylColCheck, 0, 0, 0, 30, 0},
    {"序号", kZylColRowNumber, 0, 0, 0, 30, 0},
    {"证券代码", kZylColText, offsetof(tagMultiStockRow, szStock), 8, 0, 80, 1},
    {"证券名称", kZylColText, offsetof(tagMultiStockRow, szStockName), 16, 0, 80, 1},
    {"股东代码", kZylColText, offsetof(tagMultiStockRow, szHolder), 16, 0, 80, 0},
    {"价格", kPriceColumnKind, offsetof(tagMultiStockRow, fPrice), sizeof(float), 2, 80, 0},
    {kSellQuantity, kZylColLong, offsetof(tagMultiStockRow, nOrderQuantity), 4, 0, 80, 0},
    {"持有数量", kZylColLong, offsetof(tagMultiStockRow, nHeld), 4, 0, 80, 0},
    {"状态", kZylColText, offsetof(tagMultiStockRow, szStatus), 64, 0, 100, 0},
    {"合同号", kZylColText, offsetof(tagMultiStockRow, szContract), 28, 0, 80, 0},
    {"已委托数量", kZylColLong, offsetof(tagMultiStockRow, nOrdered), 4, 0, 80, 1},
    {"资金账号", kZylColText, 29, 16, 0, 80, 1},
    {"客户号", kZylColText, 13, 16, 0, 80, 1},
    {"可用资金(元)", kZylColDouble, offsetof(tagMultiStockRow, dAvailable), 8, 2, 90, 1},
    {"最大可买数", kZylColLong, offsetof(tagMultiStockRow, nMaxBuy), 4, 0, 80, 1},
};

// Offsets into the pre-set order record.
constexpr int kPreOrderName = 108;
constexpr int kPreOrderHolder = 282;
constexpr int kPreOrderQuantity = 306;
// A whole number in ten-thousandths, as PreOrderCell splits it: 123400 is shown as 12.3400.
constexpr int kPreOrderPrice = 310;
constexpr int kPreOrderSide = 314;

// PreOrderCell recognises the status, flag, time, side and price columns by their titles, inner
// blanks included. A title changed here must be changed there too, or the cell falls back to the
// base list's text.
constexpr ColumnDef kPreOrderColumnDefs[CZylList_SuperResourceS::kPreOrderColumns] = {
    {"序号", kZylColRowNumber, 0, 0, 0, 40, 0},
    {"处理说明", kZylColText, offsetof(tagPreShotOrder, szResult), 48, 0, 180, 0},
    {"状态", kZylColMapped, offsetof(tagPreShotOrder, nStatus), 4, 0, 50, 0},
    {"标志", kZylColMapped, offsetof(tagPreShotOrder, nSendState), 4, 0, 50, 0},
    {"预发日期", kZylColLong, offsetof(tagPreShotOrder, nDate), 4, 0, 100, 1},
    {"预发时间", kZylColLong, offsetof(tagPreShotOrder, nSendTime), 4, 0, 80, 0},
    {"证券代码", kZylColText, offsetof(tagPreShotOrder, szStockCode), 8, 0, 80, 0},
    {"证券名称", kZylColText, kPreOrderName, 16, 0, 80, 0},
    {"买卖方向", kZylColText, kPreOrderSide, 1, 0, 60, 0},
    {"数    量", kZylColLong, kPreOrderQuantity, 4, 0, 80, 0},
    {"价    格", kZylColLong, kPreOrderPrice, 4, 0, 80, 0},
    {"股东代码", kZylColText, kPreOrderHolder, 12, 0, 80, 0},
};

// Writes one head and one order entry per definition, the order starting as 0, 1, 2 and so on. The
// caller's arrays must have room for all the columns; those of the class hold 24.
void FillTable(std::span<const ColumnDef> columns, ZylLISTCTRL_HEAD* heads, int* order) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& column = columns[i];
    heads[i] = ordwin::ListColumn(column.kind, column.offset, column.size, column.decimals,
                                  BatchText(column.title).c_str(), column.width);
    heads[i].bHidden = column.hidden;
    heads[i].bColumn = static_cast<BYTE>(i);
    order[i] = static_cast<int>(i);
  }
}

std::string Title(const ZylLISTCTRL_HEAD& head) { return win::FieldText(head.szTitle); }
// The heads received their titles through BatchText, so the literal has to pass through it as well
// before the two can be equal.
bool Titled(const ZylLISTCTRL_HEAD& head, const char* title) { return Title(head) == BatchText(title); }

// The target must have room for kZylListCellTextSize bytes; a longer value is cut and still ends
// with a zero.
void CopyCell(char* text, const std::string& value) { std::snprintf(text, kZylListCellTextSize, "%s", value.c_str()); }

// Copies the bytes instead of casting the address, because the fields need not be aligned: the
// pre-set order's quantity lies at 306, and the multi-stock rows follow each other every 325
// bytes.
template <class Field>
Field ReadField(const BYTE* record, int offset) {
  Field value{};
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// An unlisted status gives blanks rather than an empty string or the bare number; PreOrderCell
// writes the result over the base list's text.
std::string PreOrderStatusText(int status) {
  switch (status) {
    case 1: return "正常";
    case 2: return "无效";
    case 3: return "手发";
    default: return "    ";
  }
}

std::string PreOrderSendText(int state) {
  switch (state) {
    case 0: return "未发送";
    case 1: return "正发送";
    case 2: return "已发送";
    default: return "    ";
  }
}

// The values go straight to snprintf, so each must have the type its format asks for, and a
// std::string has to be passed as c_str(). A result longer than a cell text is cut.
std::string FormattedLine(const char* format, auto... values) {
  char text[kZylListCellTextSize];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The blanks inside the two-character names bring them to the width of the three-character one.
// Any code other than '1' and '2' is labelled as renminbi.
const char* CurrencyLabel(char currency) {
  switch (currency) {
    case '1': return "美  元:";
    case '2': return "港  币:";
    default: return "人民币:";
  }
}

const char* AddedMarket(int board) {
  switch (board) {
    case 1: return "SH";
    case 2: return "PT";
    case 7: return "SP";
    case 10: return "CF";
    default: return "SZ";
  }
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_SuperResourceS, CZylSelectList)

BEGIN_MESSAGE_MAP(CZylList_SuperResourceS, CZylSelectList)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CZylList_SuperResourceS::CZylList_SuperResourceS() {
  // Filled once, before the window exists. Later changes of title, width, order and visibility are
  // made in these tables, so a change of mode does not lose them.
  FillTable(kRowColumnDefs, m_tables[0].data(), m_orders[0].data());
  FillTable(kPreOrderColumnDefs, m_tables[1].data(), m_orders[1].data());
}

int CZylList_SuperResourceS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyleEx(0, kListExStyle);
  ApplySettings();
  SetListItemOrder(FALSE, 0);
  SetTimer(kRefreshTimer, kRefreshMillis, nullptr);
  return 0;
}

// The repaint is the refresh: painting a price cell asks for its quote again. The rows themselves
// are not read anew until a Reload. Without erasing the background first, the list flickers less.
void CZylList_SuperResourceS::OnTimer(UINT_PTR id) {
  if (id == kRefreshTimer) Invalidate(FALSE);
  CZylSelectList::OnTimer(id);
}

void CZylList_SuperResourceS::ApplySettings() { ApplyAppearance(*this); }

// Looked up at each use and not stored, since the view's current session can change. The result is
// null without a view or a session, and callers have to test it.
CZylWnd_TreeGroup* CZylList_SuperResourceS::Session() const {
  CKestro_FunView* view = FunViewOf(this);
  return view ? view->m_pCurSession : nullptr;
}

// Goes by the mode of the last Reload, not by the session's present function code, so the handlers
// match the table on screen even if the session has moved on.
bool CZylList_SuperResourceS::ShowsRows() const { return m_nMode == kBuyFunction || m_nMode == kSellFunction; }

// Without a session, or with any other function code, the mode and the table on screen stay as
// they were.
void CZylList_SuperResourceS::Reload() {
  CZylWnd_TreeGroup* session = Session();
  if (!session) return;
  const int function = session->m_nFunctionCode;
  if (function == kBuyFunction || function == kSellFunction) {
    m_nMode = function;
    ShowRows(*session);
  } else if (function == kPresetOrdersFunction) {
    m_nMode = function;
    ShowPreOrders(*session);
  }
}

void CZylList_SuperResourceS::ShowRows(CZylWnd_TreeGroup& session) {
  const bool buy = m_nMode == kBuyFunction;
  for (int i = 0; i < kRowColumns; ++i) {
    ZylLISTCTRL_HEAD& head = m_tables[0][static_cast<std::size_t>(i)];
    if (i == 2 || i == 3) head.bHidden = 0;
    // Looks for the title of the opposite side, so the column is found wherever the user has moved
    // it and nothing happens when it is already right. Going from sell to buy turns "卖出数量" into
    // "买入数量".
    if (Titled(head, buy ? kSellQuantity : kBuyQuantity))
      win::CopyToField(head.szTitle, BatchText(buy ? kBuyQuantity : kSellQuantity).c_str());
  }
  SetListStyle(kMultiStockListListStyle);
  SetHeadDef(m_tables[0].data(), kRowColumns, sizeof(tagMultiStockRow));
  SetHeadOrder(m_orders[0].data());
  EnableSort(TRUE);
  EnableCheck(TRUE);
  std::vector<tagMultiStockRow> shown;
  m_lineRows.clear();
  const auto* rows = reinterpret_cast<const tagMultiStockRow*>(session.m_pMultiStockRows);
  for (int i = 0; rows && i < session.m_nMultiStockRowCount; ++i) {
    // Skipped rows make record and row numbers differ: of session rows 0, 1 and 2 with no
    // shareholder code in row 1, the list gets records 0 and 1 and m_lineRows becomes {0, 2}. Both
    // vectors must grow together.
    if (rows[i].szHolder[0] == 0) continue;
    shown.push_back(rows[i]);
    m_lineRows.push_back(i);
  }
  SetListData(shown.data(), static_cast<int>(shown.size()));
  // While the marks are put back from the rows, OnCheckSelectItem has to stay quiet; otherwise
  // restoring a mark would write to the session and notify the owner as if the user had clicked.
  m_bCheckFollow = false;
  // The marks are set by line while the bytes are known by record, and a sorted list may show a
  // record on another line, hence GetRecordLine.
  for (std::size_t record = 0; record < shown.size(); ++record)
    SetCheck(GetRecordLine(static_cast<int>(record)), shown[record].bSelected ? TRUE : FALSE);
  m_bCheckFollow = true;
}

void CZylList_SuperResourceS::ShowPreOrders(CZylWnd_TreeGroup& session) {
  m_lineRows.clear();
  SetListStyle(kMultiStockListListStyle);
  SetHeadDef(m_tables[1].data(), kPreOrderColumns, sizeof(tagPreShotOrder));
  SetHeadOrder(m_orders[1].data());
  EnableSort(TRUE);
  EnableCheck(TRUE);
  // No row is filtered out here, so records match the session's orders one to one and m_lineRows
  // stays empty. A missing array is passed with a count of 0, whatever the session's count says.
  SetListDataPointer(session.m_pPreOrders, session.m_pPreOrders ? session.m_nPreOrderCount : 0);
}

void CZylList_SuperResourceS::SetMoney(const tagAns_Fun1023_Money* records, int count) {
  if (!records || count < 1 || count > kMoneyShown) return;
  // The records are copied, so the caller's buffer may go afterwards. After a shorter answer the
  // older records stay in the array, but m_nMoneyCount keeps them from being drawn.
  std::copy_n(records, count, m_money.begin());
  m_nMoneyCount = count;
  // The records may arrive before the window is created; they are then kept and appear with the
  // first painting.
  if (GetSafeHwnd()) Invalidate(FALSE);
}

int CZylList_SuperResourceS::LineRow(int line) const {
  const int record = GetDataBufferRecord(line);
  if (!ShowsRows() || record < 0 || record >= static_cast<int>(m_lineRows.size())) return -1;
  return m_lineRows[static_cast<std::size_t>(record)];
}

// Points into the session's own memory, not into the list's copy, so writing through it changes
// the session. The row is checked against the present count because the session may hold fewer
// rows than when ShowRows noted the index. Use the pointer at once and do not keep it.
tagMultiStockRow* CZylList_SuperResourceS::SessionRow(int line) const {
  CZylWnd_TreeGroup* session = Session();
  const int row = LineRow(line);
  if (!session || !session->m_pMultiStockRows || row < 0 || row >= session->m_nMultiStockRowCount) return nullptr;
  return reinterpret_cast<tagMultiStockRow*>(session->m_pMultiStockRows) + row;
}

int CZylList_SuperResourceS::OnLButtonDblClkOnListRecord(int line) {
  if (!ShowsRows()) return 0;
  const int row = LineRow(line);
  CZylWnd_TreeGroup* session = Session();
  if (row < 0 || !session) return 0;
  // Set before the mark changes and the owner is told, so that whoever handles the message already
  // finds the new current row in the session.
  session->m_nMultiStockCurRow = row;
  SetCheck(line, GetCheck(line) ? FALSE : TRUE);
  SendMessage(kZylListProcessorMessage, kRowChangedCode, row);
  return row;
}

// Carries a mark into the session row's selected byte and tells the owner. Marks on pre-set
// orders, and those ShowRows restores, stop at the first test.
void CZylList_SuperResourceS::OnCheckSelectItem(int line, int checked) {
  if (!m_bCheckFollow || !ShowsRows()) return;
  tagMultiStockRow* row = SessionRow(line);
  if (!row) return;
  row->bSelected = checked ? 1 : 0;
  SendMessage(kZylListProcessorMessage, kRowChangedCode, 0);
}

// Makes the session's current row follow the cursor, without a message to the owner. OnRButtonDown
// calls it directly after moving the cursor itself.
void CZylList_SuperResourceS::OnChangedSelectItem(int oldLine, int newLine) {
  CZylSelectList::OnChangedSelectItem(oldLine, newLine);
  if (!ShowsRows() || oldLine == newLine) return;
  CZylWnd_TreeGroup* session = Session();
  const int row = LineRow(newLine);
  if (session && row >= 0) session->m_nMultiStockCurRow = row;
}

int CZylList_SuperResourceS::OnSetListHeadColumeWidth(int col, int width) {
  // The displayed column is not the index in the table, since hidden columns take no place on
  // screen.
  const int head = GetDisplayColumnHead(col);
  if (head < 0) return 1;
  CZylSelectList::OnSetListHeadColumeWidth(col, width);
  // The width is read back from the list after the base class has handled the change, so the table
  // keeps the width the list really uses, not the one asked for.
  if (const ZylLISTCTRL_HEAD* live = GetHeadDef(head))
    m_tables[static_cast<std::size_t>(Table())][static_cast<std::size_t>(head)].nWidth = live->nWidth;
  return 1;
}

int CZylList_SuperResourceS::OnAdjustHeadOrder(int from, int to) {
  if (from != to && from >= 0 && to >= 0) {
    auto& table = m_tables[static_cast<std::size_t>(Table())];
    const int count = Table() == 0 ? kRowColumns : kPreOrderColumns;
    // The tables have 24 places but only the first 15 or 12 are filled; a move beyond the filled
    // ones would bring empty heads into the table.
    if (from < count && to < count) {
      // Kept aside because the shift below overwrites its place.
      const ZylLISTCTRL_HEAD moved = table[static_cast<std::size_t>(from)];
      // Closes the gap and shifts the heads between. With A B C D E, moving 1 to 3 gives A C D B
      // E, and moving 3 to 1 gives A D B C E. The ranges overlap, so the shift to the right has to
      // copy from the back.
      if (from < to)
        std::copy(table.begin() + from + 1, table.begin() + to + 1, table.begin() + from);
      else
        std::copy_backward(table.begin() + to, table.begin() + from, table.begin() + from + 1);
      table[static_cast<std::size_t>(to)] = moved;
    }
  }
  return CZylSelectList::OnAdjustHeadOrder(from, to);
}

void CZylList_SuperResourceS::OnGetListRectPos(CDC* pDC, RECT& rect) {
  CZylSelectList::OnGetListRectPos(pDC, rect);
  // Makes room for the panel OnUpdateNoListRect paints; both must use the same line count and
  // height, or the panel covers rows or leaves a gap. One line is reserved even before any money
  // record has come.
  rect.top += kMoneyLineHeight * std::max(m_nMoneyCount, 1);
}

// Gets two colours out of one string by printing it twice at the same place: first whole in the
// number colour, then in the text colour with the figures blanked, which recolours the labels
// only. This needs a transparent background, set by the caller, and a font whose blank is as wide
// as a digit.
void CZylList_SuperResourceS::DrawMoneyLine(CDC& dc, const tagAns_Fun1023_Money& money, CRect line) const {
  const COLORREF text = GetListColors().clr[ZylLISTSET_COLOR::kText];
  dc.TextOut(line.left + 4, line.top + 3, CurrencyLabel(money.cCurrency));
  CRect numbers(line.left + kMoneyLabelWidth, line.top, line.right, line.bottom);
  dc.Draw3dRect(&numbers, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  std::string shown =
      FormattedLine("可用:%12s    冻结:%12s   资产总值:%13s     盈亏:%8s    资金账号:%s",
                    ordwin::FigureText("%.2f", money.dAvailable).c_str(), ordwin::FigureText("%.2f", money.dFrozen).c_str(),
                    ordwin::FigureText("%.2f", money.dTotal).c_str(), ordwin::FigureText("%+.2f", money.dProfit).c_str(),
                    win::FieldText(money.szFundAccount).c_str());
  dc.SetTextColor(kMoneyNumbers);
  dc.TextOut(numbers.left + 4, numbers.top + 3, shown);
  // Each figure character becomes one blank, so the string keeps its length and the labels stay
  // over their first print. The digits of the fund account are blanked too and so keep the number
  // colour.
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; },
      ' ');
  // The text colour also stays set for the currency label of the next line.
  dc.SetTextColor(text);
  dc.TextOut(numbers.left + 4, numbers.top + 3, shown);
}

void CZylList_SuperResourceS::OnUpdateNoListRect(CDC* pDC) {
  CZylSelectList::OnUpdateNoListRect(pDC);
  if (!pDC) return;
  const CRect head = GetHeadRect();
  const int lines = std::max(m_nMoneyCount, 1);
  CRect panel(head.left, head.bottom, head.right, head.bottom + kMoneyLineHeight * lines);
  const ZylLISTSET_COLOR& colors = GetListColors();
  pDC->FillSolidRect(&panel, colors.clr[ZylLISTSET_COLOR::kOuterTop]);
  pDC->Draw3dRect(&panel, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // DrawMoneyLine prints its text twice in one place; with an opaque background the second print
  // would wipe out the figures of the first.
  pDC->SetBkMode(TRANSPARENT);
  for (int i = 0; i < m_nMoneyCount; ++i)
    DrawMoneyLine(*pDC, m_money[static_cast<std::size_t>(i)],
                  CRect(panel.left, panel.top + i * kMoneyLineStep, panel.right, panel.top + (i + 1) * kMoneyLineStep));
}

void CZylList_SuperResourceS::PriceCell(int line, int flags, char* text, COLORREF* textColor) const {
  // Cleared first, so a row without a record, a quote or a price shows an empty cell.
  text[0] = 0;
  const BYTE* record = GetItemData(GetDataBufferRecord(line));
  if (!record) return;
  const auto& row = *reinterpret_cast<const tagMultiStockRow*>(record);
  VandQuote quote{};
  const std::string code = win::FieldText(row.szStock);
  if (CZylDataChannelCtrl::GetResourceData(kVandData, kVandDataQuote, reinterpret_cast<WPARAM>(code.c_str()),
                                           reinterpret_cast<LPARAM>(QuoteMarket(row.cBoard)),
                                           reinterpret_cast<char*>(&quote), sizeof quote, nullptr) < 0)
    return;
  // The mode tells LevelPrice which side is being traded, so the same chosen level can give a
  // different price for buying and for selling.
  const double price = LevelPrice(quote, m_nPriceLevel, m_nMode == kBuyFunction);
  const double reference = quote.dPrices[tradectrl::kQuoteReference];
  const bool highlighted = flags != 0;
  // The colour compares with the quote's reference price. On a highlighted line the falling and
  // the unchanged colour change to brighter ones, while the rising colour stays.
  if (price > reference)
    *textColor = kPriceUp;
  else if (price < reference)
    *textColor = highlighted ? kPriceDownSelected : kPriceDown;
  else
    *textColor = highlighted ? kPriceEqualSelected : 0;
  // A price of practically zero means there is nothing to show at this level; the cell stays
  // empty.
  if (price < 0.0000001) return;
  char format[16];
  // Builds the format from the quote's own decimals: 3 gives "%.3f". The clamp to 0 to 6 keeps an
  // odd value from making a useless format or an overlong text.
  std::snprintf(format, sizeof format, "%%.%df", std::clamp<int>(quote.cDecimals, 0, 6));
  std::snprintf(text, kZylListCellTextSize, format, price);
}

void CZylList_SuperResourceS::RowCellColour(int line, COLORREF* textColor) const {
  const BYTE* record = GetItemData(GetDataBufferRecord(line));
  if (!record) return;
  const KestroSettings& settings = CurrentSettings();
  // The colour depends on the order quantity alone, and a quantity of 0 takes the loss colour, so
  // rows that would order nothing stand out.
  const int quantity = ReadField<int>(record, offsetof(tagMultiStockRow, nOrderQuantity));
  *textColor = quantity > 0 ? settings.m_clrHoldProfit : settings.m_clrHoldLoss;
}

void CZylList_SuperResourceS::PreOrderCell(int head, int line, int flags, char* text, COLORREF* textColor) const {
  const BYTE* record = GetItemData(GetDataBufferRecord(line));
  const ZylLISTCTRL_HEAD* def = GetHeadDef(head);
  if (!record || !def) return;
  // Only four-byte fields are read as a number; for others value stays 0 and the branch reads the
  // record itself, as the side does. A time of 93005 splits into 9, 30 and 5 and is shown as
  // 09:30:05.
  const int value = def->nSize == 4 ? ReadField<int>(record, def->nOffset) : 0;
  if (Titled(*def, "状态"))
    CopyCell(text, PreOrderStatusText(value));
  else if (Titled(*def, "标志"))
    CopyCell(text, PreOrderSendText(value));
  else if (Titled(*def, "预发时间"))
    CopyCell(text, FormattedLine("%02d:%02d:%02d", value / 10000, value / 100 % 100, value % 100));
  else if (Titled(*def, "买卖方向")) {
    const char side = static_cast<char>(record[kPreOrderSide]);
    CopyCell(text, side == 'B' ? "买入" : side == 'S' ? "卖出" : "");
  } else if (Titled(*def, "价    格")) {
    // The last four digits are the decimals: 105000 gives 10 and 5000, shown as 10.5000. The
    // padding to four places matters, since 100050 has to read 10.0050.
    CopyCell(text, FormattedLine("%d.%04d", value / 10000, std::abs(value % 10000)));
  }
  // A line drawn with any flag keeps the colour the base list chose.
  if (flags != 0) return;
  const auto& order = *reinterpret_cast<const tagPreShotOrder*>(record);
  // An order counts as done with status 1 or 3 and the answer code "000"; an order not yet
  // answered is therefore drawn in the other colour, as a refused one is.
  const bool done = (order.nStatus == 1 || order.nStatus == 3) && win::FieldText(order.szAnswerCode) == "000";
  *textColor = done ? kPreOrderDone : kPreOrderOther;
}

int CZylList_SuperResourceS::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                               COLORREF* background1, COLORREF* background2, int* icon,
                                               COLORREF* iconColor) {
  // The base class fills the text and colours first; the branches below then replace what they
  // know better. Called afterwards, it could overwrite the live price and the mapped texts.
  const int result =
      CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  const int head = GetDisplayColumnHead(col);
  const ZylLISTCTRL_HEAD* def = GetHeadDef(head);
  if (!def) return result;
  if (ShowsRows()) {
    if (def->nKind == kPriceColumnKind)
      PriceCell(line, flags, text, textColor);
    else if (flags != 1)
      RowCellColour(line, textColor);
  } else if (m_nMode == kPresetOrdersFunction) {
    PreOrderCell(head, line, flags, text, textColor);
  }
  return result;
}

std::vector<AddedStock> CZylList_SuperResourceS::AddedStocks() const {
  std::vector<AddedStock> stocks;
  if (!ShowsRows()) return stocks;
  // Takes a record number, not a line. A record without data, such as that of a missing cursor,
  // adds nothing, so the result can be empty.
  const auto add = [&](int record, bool withName) {
    const BYTE* data = GetItemData(record);
    if (!data) return;
    const auto& row = *reinterpret_cast<const tagMultiStockRow*>(data);
    // Zero-filled because the entries are handed on as raw 120-byte blocks, including the bytes
    // behind each text.
    AddedStock stock{};
    win::CopyToField(stock.szMarket, AddedMarket(static_cast<unsigned char>(row.cBoard)));
    win::CopyToField(stock.szCode, win::FieldText(row.szStock).substr(0, 6).c_str());
    if (withName) win::CopyToField(stock.szName, win::FieldText(row.szStockName).substr(0, 16).c_str());
    stocks.push_back(stock);
  };
  const std::vector<int> selected = GetSelectedRecords();
  if (selected.size() > 1) {
    for (const int record : selected) add(record, false);
  } else {
    add(GetCursorRecord(), true);
  }
  return stocks;
}

void CZylList_SuperResourceS::SelectAll() {
  // One flag drives both the marks and the tick in the menu. It starts set, so the first call
  // takes the marks off and the second puts them back.
  m_bSelectAll = !m_bSelectAll;
  for (int line = 0; line < GetLineCount(); ++line) SetCheck(line, m_bSelectAll ? TRUE : FALSE);
  Invalidate(FALSE);
}

void CZylList_SuperResourceS::ShowMenu(CPoint point) {
  CMenu menu;
  CMenu stockLists;
  menu.CreatePopupMenu();
  stockLists.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | (m_bSelectAll ? MF_CHECKED : 0), kSelectAllCode, BatchText("全部选择").c_str());
  menu.AppendMenu(MF_STRING, kCopyCode, BatchText("复制到剪贴板(&C)").c_str());
  // The receiver of this request puts the user's stock lists into the submenu, so it has to come
  // before the menu is shown.
  CZylDataChannelCtrl::GetResourceData(kVandIndex, kFillStockMenu, reinterpret_cast<WPARAM>(&stockLists), 1, nullptr, 0,
                                       nullptr);
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(stockLists.GetSafeHmenu()), BatchText("加入自选(&A)").c_str());
  ClientToScreen(&point);
  // With TPM_RETURNCMD the choice comes back as the result instead of as a WM_COMMAND message, and
  // 0 means the menu was closed without one. It is then handled like any other processor code.
  const UINT chosen =
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0, GetSafeHwnd(), nullptr);
  menu.DestroyMenu();
  if (chosen != 0) OnZylProcessor(static_cast<int>(chosen), 0);
}

void CZylList_SuperResourceS::OnRButtonDown(UINT flags, CPoint point) {
  // A click on the head is left to the base class; an empty list has nothing to offer and gets no
  // menu.
  if (GetHeadRect().PtInRect(point) || GetLineCount() < 1) {
    if (GetHeadRect().PtInRect(point)) CZylSelectList::OnRButtonDown(flags, point);
    return;
  }
  const int line = LineAt(point);
  // The cursor moves to the clicked line before the menu opens, because AddedStocks takes the
  // cursor's record unless several are selected. A click below the last line leaves the cursor
  // where it is.
  if (line >= 0) {
    const int old = GetCursorLine();
    SetCursorLine(line);
    OnChangedSelectItem(old, line);
  }
  ShowMenu(point);
}

int CZylList_SuperResourceS::OnZylProcessor(int code, LPARAM value) {
  // Codes from 0x00100000 to 0x001FFFFF are choices in the stock list submenu: 0x00100003 shifted
  // by 20 bits is 1, while the list's own 47016 gives 0 and goes on to the switch. The code is
  // passed on unchanged, as it tells the receiver which list was chosen.
  if ((static_cast<UINT>(code) >> 20) == 0x001) {
    std::vector<AddedStock> stocks = AddedStocks();
    CZylDataChannelCtrl::GetResourceData(kVandIndex, code, reinterpret_cast<WPARAM>(stocks.data()),
                                         static_cast<LPARAM>(stocks.size()), nullptr, 0, nullptr);
    return 1;
  }
  switch (code) {
    case kFocusCode: SetFocus(); return 1;
    case kReloadCode:
      Reload();
      Invalidate(FALSE);
      return 1;
    case kSettingsCode: ApplySettings(); return 0;
    case kConfirmKeyCode:
      if (ShowsRows()) SendMessage(kZylListProcessorMessage, kConfirmCode, reinterpret_cast<LPARAM>(Session()));
      return 1;
    // For pre-set orders the code is taken as handled and goes no further; only the rows can be
    // selected this way.
    case kZylListSelectCode:
      if (ShowsRows()) return CZylSelectList::OnZylProcessor(code, value);
      return 1;
    case kSelectAllCode: SelectAll(); return 1;
    case kCopyCode:
      CopyDataToClipboard(0, GetLineCount());
      CZylDataChannelCtrl::ShowSystemMessageInfo(BatchText("数据已复制到系统剪贴板中!").c_str());
      return 1;
    default: return CZylSelectList::OnZylProcessor(code, value);
  }
}
