/*
 * Trades a whole list of stocks in one batch, the next order going out once the one before it has
 * its answer. Buying takes the stocks of a category, selling the holdings of the chosen account.
 * BuildRows puts the rows into the session, ComputeQuantities prices them and sets the quantities,
 * and Confirm plans the orders on a copy, asks and starts the run; OnOrderAnswer keeps it going
 * until EndBatch. A rebuild replaces the rows, so an order finds its row again by board, stock and
 * holder. Buttons, menu choices and answers meet in OnZylProcessor.
 */
#include "windows/ZylWnd_SuperResource0BS.h"

#include <algorithm>
#include <cstring>

#include "core/KestroTradeCtrl.h"
#include "ordwin/OrdwinRoad.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/menu.h"
#include "win/textfield.h"
#include "windows/BatchRun.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::multistock;

namespace {

constexpr int kVandDataQuoteByKey = 0x10000003;
constexpr int kVandDataSubscribeMany = static_cast<int>(0xF666F401u);
constexpr int kDefaultCategory = 0x1001DC;
constexpr int kCategoryName = 0x60000001;
constexpr int kFillCategoryMenu = 0x60000009;
constexpr int kChooseCategory = 0x6000000C;
constexpr UINT kMoreCategoriesCode = 0x20018F;
constexpr UINT kPickedSetMark = 0x40000;
// The key starts at byte 4 of the session's m_StockCategories and is handled as 32 bytes; the
// value sits at byte 16 of the key, so at byte 20 of the block.
constexpr int kCategoryKeyOffset = 4;
constexpr int kCategoryKeyValue = 16;
constexpr int kCategoryNameRoom = 256;
constexpr int kCategoryRowKey = 8;
constexpr int kProcessorSettings = 21029;
constexpr int kBackWndType = 55;
constexpr int kMainPanelWndType = 3;
constexpr int kMostMoneyRecords = 6;
constexpr double kTotalMaximum = 200000000.0;
constexpr int kQuantityStep = 100;
constexpr int kMultiStockAmountStep = 10000;
// The position of an entry is m_nBuyType. The first two take a number of shares as the total and
// the others an amount of money; the comparisons with kAverageQuantity tell them apart, so the
// quantity types have to stay in front.
constexpr char kBuyTypes[] = "等量买入;总量平均买入;等额买入;总额——等量买入;总额——等额买入;";
// The position is m_nFraction, which SellQuantity gets and which is added to kFirstFractionCode
// for the menu, so a new order here would change what is sold.
constexpr const char* kFractionTexts[kFractionCount] = {"全部持仓", "1/2仓位", "1/3仓位",
                                                        "1/4仓位",  "1/5仓位", "2/3仓位"};
constexpr char kSendingText[] = "正在发送...";
constexpr char kPriceMismatch[] = "价格不符...";
constexpr char kQuantityMismatch[] = "数量不符...";
constexpr char kSendFailed[] = "发送失败...";
constexpr int kMultiStockCharWidth = 16;  // of "字" in the prompt font
constexpr int kMultiStockButtonHeight = 24;
constexpr int kMultiStockListBelowTop = 250;
constexpr int kMultiStockListBesideLeft = 320;
constexpr int kKindWanted = 22;
constexpr char kMultiStockSaveKind[] = "SuperResourBS0";
constexpr int kSavedMarker = 2;

struct SubscribeEntry {
  char szCode[8];
  char szMarket[4];
};
// The entries are passed as a raw array with only their count, so the size of one, 8 + 4 bytes,
// must not change.
static_assert(sizeof(SubscribeEntry) == 12);

// A buy is priced from the sell side of the quotes and a sale from the buy side; in both the last
// entry is the current price. The entry's position is the level that LevelPrice gets.
std::string PriceLevels(bool buy) {
  return BatchText(buy ? "1)卖①;2)卖②;3)卖③;4)卖④;5)卖⑤;6)现价;" : "1)买①;2)买②;3)买③;4)买④;5)买⑤;6)现价;");
}

bool QuoteOf(const tagMultiStockRow& row, VandQuote& quote) {
  const std::string code = win::FieldText(row.szStock);
  return CZylDataChannelCtrl::GetResourceData(kVandData, kVandDataQuote, reinterpret_cast<WPARAM>(code.c_str()),
                                              reinterpret_cast<LPARAM>(QuoteMarket(row.cBoard)),
                                              reinterpret_cast<char*>(&quote), sizeof quote, nullptr) >= 0;
}

// A stock kind whose accounts are of the A-share or B-share markets.
bool TradedKind(int kind) {
  // The family is the second hexadecimal digit from the right: kind 22 is 0x16, so family 1, which
  // is traded.
  const int family = (kind >> 4) & 0xF;
  return family == 1 || family == 2 || family == 3 || family == 4 || family == 6 || family == 15;
}

void SetStatusText(tagMultiStockRow& row, const char* text) { win::CopyToField(row.szStatus, BatchText(text).c_str()); }

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SuperResource0BS, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CZylWnd_SuperResource0BS, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylWnd_SuperResource0BS::OnGroupCommand)
ON_MESSAGE(ordwin::kProcessorMessage, &CZylWnd_SuperResource0BS::OnProcessorMessage)
END_MESSAGE_MAP()

CZylWnd_SuperResource0BS::CZylWnd_SuperResource0BS() = default;
CZylWnd_SuperResource0BS::~CZylWnd_SuperResource0BS() = default;

// The buffers are registered before the saved data is read, as the reading fills what is
// registered. The marker is set after it, so kSavedMarker is kept whatever was read. m_bCreated is
// set once form and list exist; until then ResetFromSession leaves out the layout, the rows and
// the quantities.
int CZylWnd_SuperResource0BS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterSaveData(1, m_savedRows.data(), sizeof(ZylLISTCTRL_HEAD), CZylList_SuperResourceS::kRowColumns,
                   kSaveDataKind);
  RegisterSaveData(2, m_savedPreOrders.data(), sizeof(ZylLISTCTRL_HEAD), CZylList_SuperResourceS::kPreOrderColumns,
                   kSaveDataKind);
  RegisterSaveData(3, &m_nSavedMarker, 1, kSaveDataKind);
  ReadRegistSaveDataFromFrame(*this, kMultiStockSaveKind);
  m_nSavedMarker = kSavedMarker;
  BuildForm();
  m_list.Create("股票信息", this, CZylList_SuperResourceS::kId, CRect(0, 0, 0, 0));
  FocusItem(kAccountId);
  m_bCreated = true;
  SetTimer(kTimerTimeOut, kTimeOutCheckMs, nullptr);
  return 0;
}

// The steps that need the window or its list come before the base class's OnDestroy: the
// subscription block holds the window handle, and the column tables are copied out of m_list.
// Orders still without an answer are handed over to the view.
void CZylWnd_SuperResource0BS::OnDestroy() {
  EndSubscriptions();
  KeepOrdersInFlight(GetFunView(), m_run.HandOver());
  OnBeforeSaveRegistSaveData();
  CKestro_TradeWnd::OnDestroy();
}

void CZylWnd_SuperResource0BS::OnBeforeSaveRegistSaveData() {
  std::copy_n(m_list.Table(0), m_savedRows.size(), m_savedRows.begin());
  std::copy_n(m_list.Table(1), m_savedPreOrders.size(), m_savedPreOrders.begin());
  SaveRegistSaveDataToFrame(*this, kMultiStockSaveKind);
}

// The labels come first and so are items 0 to 4, the positions by which LayOut shows, places and
// renames them. No rectangles are set here; they come from LayOut.
void CZylWnd_SuperResource0BS::BuildForm() {
  for (const char* label : {"资金账号:", "类型名称:", "买入方式:", "买入总量:", "买入价格:"})
    m_form.AddCtrl(label, nullptr, 0, 0, 0, kZylCtrlGroupLabel);
  m_form.AddCtrl("类型", nullptr, kCategoryButtonId, 0, 0, kZylCtrlGroupButton);
  m_form.AddCtrl("", nullptr, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccount);
  m_form.AddCtrl(" 我的股票", nullptr, kCategoryTextId, 0, 0, kZylCtrlGroupReadOnly);
  m_form.AddCtrl(kBuyTypes, nullptr, kBuyTypeId, 0, 0, kZylCtrlGroupChoice, 0, &m_nBuyType);
  ZylCtrlGroup_Item* total = m_form.AddCtrl("", nullptr, kTotalId, 0, 0, kZylCtrlGroupNumber, 0, &m_dTotal);
  total->maxValue = kTotalMaximum;
  m_form.AddCtrl("", nullptr, kPriceLevelId, 0, 0, kZylCtrlGroupChoice, 0, &m_nPriceLevel);
  m_form.AddCtrl("买入", nullptr, kConfirmId, 0, 0, kZylCtrlGroupButton);
  m_form.AddCtrl("重置", nullptr, kResetId, 0, 0, kZylCtrlGroupButton);
}

bool CZylWnd_SuperResource0BS::IsBuy() const {
  const CZylWnd_TreeGroup* session = GetCurSession();
  return session && session->m_nFunctionCode == kBuyFunction;
}

const std::string& CZylWnd_SuperResource0BS::CategoryText() const { return m_strCategory; }

// The rows belong to the session, which keeps them as a char pointer and a count. The span holds
// until the next FreeRows, so it must be fetched again after anything that may rebuild the rows, a
// message box included. No session or no array gives an empty span.
std::span<tagMultiStockRow> CZylWnd_SuperResource0BS::Rows() const {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !session->m_pMultiStockRows) return {};
  return {reinterpret_cast<tagMultiStockRow*>(session->m_pMultiStockRows),
          static_cast<std::size_t>(std::max(session->m_nMultiStockRowCount, 0))};
}

// The form is laid out from a list of label numbers: a buy uses 0 to 4, a sale 0, 1 and 4, as the
// buy type and the total are hidden then. The fields array follows the label numbers, so both must
// stay in step. With the character width of 16, a label is 80 wide and a field 144.
void CZylWnd_SuperResource0BS::LayOut() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const bool buy = IsBuy();
  const int cw = kMultiStockCharWidth;
  const int labelLeft = client.left + 12;
  const int fieldLeft = client.left + 5 * cw + 12;
  const auto& items = m_form.Items();
  const auto place = [&](ZylCtrlGroup_Item* item, int left, int top, int width, int height) {
    if (item) item->rect = CRect(left, top, left + width, top + height);
  };
  std::vector<int> rows;  // label index per row
  rows.push_back(0);
  rows.push_back(1);
  if (buy) {
    rows.push_back(2);
    rows.push_back(3);
  }
  rows.push_back(4);
  for (int i = 0; i < 5; ++i) items[static_cast<std::size_t>(i)]->visible = false;
  const UINT fields[] = {kAccountId, kCategoryTextId, kBuyTypeId, kTotalId, kPriceLevelId};
  m_form.FindItem(kBuyTypeId)->visible = buy;
  m_form.FindItem(kTotalId)->visible = buy;
  int top = kFirstRowTop;
  for (const int label : rows) {
    ZylCtrlGroup_Item* item = items[static_cast<std::size_t>(label)].get();
    item->visible = true;
    place(item, labelLeft, top, 5 * cw, kRowHeight);
    place(m_form.FindItem(fields[label]), fieldLeft, top, 9 * cw, kRowHeight);
    if (label == 1) place(m_form.FindItem(kCategoryButtonId), client.left + 14 * cw + 14, top, 2 * cw + 6, kRowHeight);
    top += 10 + kRowHeight;
  }
  // The buy type decides whether the total counts shares, in steps of 100 without decimals, or
  // money, in steps of 10000 with two, so the layout has to run again when the type changes.
  items[3]->text = m_nBuyType <= kAverageQuantity ? "买入总量:" : "买入金额:";
  items[4]->text = buy ? "买入价格:" : "卖出价格:";
  ZylCtrlGroup_Item* total = m_form.FindItem(kTotalId);
  total->decimals = m_nBuyType <= kAverageQuantity ? 0 : 2;
  total->step = m_nBuyType <= kAverageQuantity ? kQuantityStep : kMultiStockAmountStep;
  ZylCtrlGroup_Item* confirm = m_form.FindItem(kConfirmId);
  confirm->text = buy ? "买入" : "卖出";
  const int buttonWidth = 4 * cw + 12;
  place(confirm, client.left + (buy ? 4 * cw : 7 * cw + 40), top, buttonWidth, kMultiStockButtonHeight);
  ZylCtrlGroup_Item* reset = m_form.FindItem(kResetId);
  reset->visible = buy;
  place(reset, client.left + 9 * cw + 40, top, buttonWidth, kMultiStockButtonHeight);
  if (!m_list.GetSafeHwnd()) return;
  // The list goes below the form if the height suffices: at a width of 1000 the bound is (1000 -
  // 440) / 2 = 280, so a client bottom of 605 puts it below and 604 beside. OnDraw repeats this
  // test for the separator line, and the two must agree.
  if (client.bottom - 325 >= (client.Width() - 440) / 2)
    m_list.MoveWindow(client.left, client.top + kMultiStockListBelowTop, client.Width(),
                      client.Height() - kMultiStockListBelowTop);
  else
    m_list.MoveWindow(client.left + kMultiStockListBesideLeft, client.top, client.Width() - kMultiStockListBesideLeft,
                      client.Height());
}

void CZylWnd_SuperResource0BS::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_TradeWnd::OnWindowPosChanged(pos);
  LayOut();
}

// The choice entries are written in the order of m_accounts, so m_nAccount serves as index to
// both. It goes back to 0 because an index into the former accounts may mean another one or none.
void CZylWnd_SuperResource0BS::KeepAccounts(CZylWnd_TreeGroup& session) {
  m_accounts = std::make_unique<HolderHandOver>(session, HolderFilter::kNonCredit, true);
  std::string entries;
  for (int i = 0; i < m_accounts->Count(); ++i) entries += win::FieldText(m_accounts->At(i)->szFundAccount) + ";";
  m_nAccount = 0;
  m_form.FindItem(kAccountId)->text = entries;
}

// The connection is taken from the first session seen and kept afterwards. The rows are built at
// once from what can be read for account 0; holdings are asked for only when the session has no
// valid answer in its cache, and that answer then builds the rows again.
void CZylWnd_SuperResource0BS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  if (m_nConnectId < 0) m_nConnectId = session->GetConnectID();
  KeepAccounts(*session);
  m_form.FindItem(kPriceLevelId)->text = PriceLevels(IsBuy());
  if (m_bCreated) LayOut();
  m_form.UpdateData(FALSE);
  ShowCategoryText();
  if (m_bCreated) {
    BuildRows(0);
    ComputeQuantities();
  }
  tagTradeReqItem cached{};
  session->GetRequestItem(0, tradectrl::kHoldingsQuery, &cached);
  if (!cached.bAnswerValid && m_accounts->At(m_nAccount)) SendHoldingsRequest();
  m_run.Stop();
  SetFocus();
  Invalidate();
}

// For a sale the same text field shows the fraction instead. For a buy, key points into the
// session itself, so the default category, read when the first 16 bytes are zero, becomes the
// session's category. When no name is found the text so far stays, or the standard one if it is
// empty.
void CZylWnd_SuperResource0BS::ShowCategoryText() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  if (!IsBuy()) return ShowFraction(m_nFraction);
  char* key = session->m_StockCategories + kCategoryKeyOffset;
  bool named = true;
  if (std::all_of(key, key + 16, [](char c) { return c == 0; }))
    named = CZylDataChannelCtrl::GetResourceData(kVandIndex, kDefaultCategory, 0, 0, key, 32, nullptr) != 0;
  if (named) {
    int value = 0;
    std::memcpy(&value, key + kCategoryKeyValue, sizeof value);
    char name[kCategoryNameRoom]{};
    if (value != 0 && CZylDataChannelCtrl::GetResourceData(kVandIndex, kCategoryName, reinterpret_cast<WPARAM>(key), 0,
                                                           name, sizeof name, nullptr) == 1) {
      win::CopyToField(session->m_szCategoryName, name);
      m_strCategory = std::string(" ") + win::FieldText(session->m_szCategoryName);
    }
  }
  if (m_strCategory.empty()) m_strCategory = " 我的股票";
  ZylCtrlGroup_Item* text = m_form.FindItem(kCategoryTextId);
  text->text = m_strCategory;
  m_form.RefreshItem(text);
  FocusItem(kTotalId);
}

void CZylWnd_SuperResource0BS::ShowFraction(int fraction) {
  m_nFraction = std::clamp(fraction, 0, kFractionCount - 1);
  m_strCategory = " " + BatchText(kFractionTexts[m_nFraction]);
  ZylCtrlGroup_Item* text = m_form.FindItem(kCategoryTextId);
  text->text = m_strCategory;
  m_form.RefreshItem(text);
  FocusItem(kPriceLevelId);
}

// m_holdings remembers only the newest request, so the answer to an earlier one no longer touches
// the rows. The time-out starts only if something was sent.
void CZylWnd_SuperResource0BS::SendHoldingsRequest() {
  const tagAns_Fun1020_Ext* account = m_accounts ? m_accounts->At(m_nAccount) : nullptr;
  CKestro_FunView* view = GetFunView();
  if (!account || !view) return;
  WipedRecord<tagReq_Fun1023> request;
  CopyAccountBlock(*account, request.value.account);
  m_holdings =
      SendTradeRequest(*view, m_awaited, *account, 0, tradectrl::kHoldingsQuery, &request.value, sizeof request.value);
  if (m_holdings) m_pending.Sent(tradectrl::kHoldingsQuery);
}

// Reads one set of a holdings answer: set 0 has the money records, set 1 the holdings. The first
// call, without a buffer, gives the count and the head; the second fills the records. If it
// returns fewer, the vector shrinks: 5 announced and 3 read leave 3. A failed answer, no view or a
// count of 0 gives an empty vector.
template <class Record>
std::vector<Record> CZylWnd_SuperResource0BS::ReadHoldingsSet(int accountIndex, int set, short number) const {
  CKestro_FunView* view = GetFunView();
  if (!view) return {};
  const ordwin::AwaitedRequest request{number, m_nConnectId, static_cast<short>(accountIndex),
                                       tradectrl::kHoldingsQuery, 0};
  tagTradeAnsHead head{};
  const int count = ordwin::ReadAnswerOf(*view, request, set, &head, sizeof(Record), nullptr, 0);
  if (count <= 0 || win::FieldText(head.szCode) != tradectrl::kAnswerSucceeded) return {};
  std::vector<Record> records(static_cast<std::size_t>(count));
  const int read = ordwin::ReadAnswerOf(*view, request, set, nullptr, sizeof(Record), records.data(), count);
  records.resize(static_cast<std::size_t>(std::clamp(read, 0, count)));
  return records;
}

// The rows carry account data, so they are overwritten before the memory is given back. The number
// of bytes comes from the count, which must therefore still match the array here and is cleared
// last.
void CZylWnd_SuperResource0BS::FreeRows(CZylWnd_TreeGroup& session) {
  if (session.m_pMultiStockRows)
    explicit_bzero(session.m_pMultiStockRows,
                   sizeof(tagMultiStockRow) * static_cast<std::size_t>(std::max(session.m_nMultiStockRowCount, 0)));
  delete[] session.m_pMultiStockRows;
  session.m_pMultiStockRows = nullptr;
  session.m_nMultiStockRowCount = 0;
}

// The stock, name and price are filled first, so a stock of a kind not traded here still gets a
// row. Without a matching account szHolder stays empty, and Confirm and BatchOrders pass over such
// a row. The holdings come last because they are matched by the holder code found here.
void CZylWnd_SuperResource0BS::FillBuyRow(CZylWnd_TreeGroup& session, const std::vector<tagAns_Fun1023>& holdings,
                                          const VandQuote& quote, tagMultiStockRow& row) const {
  win::CopyToField(row.szStock, win::FieldText(quote.szCode).c_str());
  win::CopyToField(row.szStockName, win::FieldText(quote.szName).c_str());
  double price = quote.dPrices[tradectrl::kQuoteLast];
  const double bid = quote.dPrices[tradectrl::kQuoteBid1];
  // With no last price, a first bid equal to the first ask serves instead: both at 9.80 give 9.80,
  // while 9.80 against 9.90 leaves 0.
  if (price == 0 && bid == quote.dPrices[tradectrl::kQuoteAsk1] && bid > 0) price = bid;
  row.fPrice = static_cast<float>(price);
  if (!TradedKind(quote.nKind)) return;
  // The board is the upper half of the word: 0x00010000 gives 1. An account fits only if fund
  // account, board and market agree; for kKindWanted the market is 12 on board 0 and 13 otherwise,
  // for the remaining kinds 11. The first fitting account is taken.
  const int board = (quote.nBoardWord >> 16) & 0xFFFF;
  row.cBoard = static_cast<char>(board);
  const int market = quote.nKind == kKindWanted ? (board == 0 ? 12 : 13) : 11;
  const tagAns_Fun1020_Ext* chosen = m_accounts ? m_accounts->At(m_nAccount) : nullptr;
  const std::string fund = chosen ? win::FieldText(chosen->szFundAccount) : std::string();
  for (int i = 0; i < session.m_nHolderCount; ++i) {
    const tagAns_Fun1020_Ext& holder = session.m_pHolders[i];
    if (static_cast<unsigned char>(holder.cBoard) == 0xFF || win::FieldText(holder.szFundAccount) != fund ||
        holder.cBoard != board || holder.cMarket != market)
      continue;
    row.nConnectID = holder.nConnectID;
    std::memcpy(row.szRoute, holder.szRoute, sizeof row.szRoute);
    CopyAccountBlock(holder, row.account);
    std::memcpy(row.szHolder, holder.szHolder, 12);
    row.szHolder[11] = 0;
    break;
  }
  for (const tagAns_Fun1023& holding : holdings) {
    if (win::FieldText(holding.szHolder) == win::FieldText(row.szHolder) &&
        win::FieldText(holding.szStock) == win::FieldText(row.szStock)) {
      row.nHeld = holding.nShares;
      break;
    }
  }
}

// The holding gives stock, quantity and holder; the connection, route and account block needed to
// send come from the session's account with the same holder code and board.
void CZylWnd_SuperResource0BS::FillSellRow(CZylWnd_TreeGroup& session, const tagAns_Fun1023& holding,
                                           tagMultiStockRow& row) const {
  row.bSelected = 1;
  std::memcpy(row.szStock, holding.szStock, sizeof row.szStock);
  std::memcpy(row.szStockName, holding.szStockName, sizeof row.szStockName);
  row.nHeld = holding.nShares;
  std::memcpy(row.szHolder, holding.szHolder, sizeof row.szHolder);
  row.szHolder[sizeof row.szHolder - 1] = 0;
  row.cBoard = holding.cBoard;
  for (int i = 0; i < session.m_nHolderCount; ++i) {
    const tagAns_Fun1020_Ext& holder = session.m_pHolders[i];
    if (win::FieldText(holder.szHolder) != win::FieldText(row.szHolder) || holder.cBoard != row.cBoard) continue;
    row.nConnectID = holder.nConnectID;
    std::memcpy(row.szRoute, holder.szRoute, sizeof row.szRoute);
    CopyAccountBlock(holder, row.account);
    break;
  }
}

// The former rows are freed first, so spans and row pointers taken earlier are invalid afterwards.
// Buying makes a row for each category stock whose quote can be read, selling one for each holding
// of the chosen fund account. accountIndex and number say which holdings answer is read; the index
// is kept so that TakeCategory can build again with it.
void CZylWnd_SuperResource0BS::BuildRows(int accountIndex, short number) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  const bool buy = IsBuy();
  if (buy) session->LoadStockCategories();
  FreeRows(*session);
  const std::vector<tagAns_Fun1023> holdings = ReadHoldingsSet<tagAns_Fun1023>(accountIndex, 1, number);
  m_nHoldingsIndex = accountIndex;
  const tagAns_Fun1020_Ext* chosen = m_accounts ? m_accounts->At(m_nAccount) : nullptr;
  const std::string fund = chosen ? win::FieldText(chosen->szFundAccount) : std::string();
  std::vector<tagMultiStockRow> rows;
  if (buy) {
    for (int i = 0; session->m_pCategoryBuf && i < session->m_nCategoryCount; ++i) {
      int key = 0;
      std::memcpy(&key, session->m_pCategoryBuf + i * kCategoryRowSize + kCategoryRowKey, sizeof key);
      auto quote = std::make_unique<VandQuote>();
      if (CZylDataChannelCtrl::GetResourceData(kVandData, kVandDataQuoteByKey, static_cast<WPARAM>(key), 0,
                                               reinterpret_cast<char*>(quote.get()), sizeof *quote, nullptr) < 0)
        continue;
      rows.emplace_back();
      rows.back().bSelected = 1;
      FillBuyRow(*session, holdings, *quote, rows.back());
    }
  } else {
    for (const tagAns_Fun1023& holding : holdings) {
      if (win::FieldText(holding.szFundAccount) != fund) continue;
      rows.emplace_back();
      FillSellRow(*session, holding, rows.back());
    }
  }
  // One zeroed row more than needed is allocated, so even an empty list has an array; the count
  // leaves the extra row out.
  auto* array = new tagMultiStockRow[rows.size() + 1]();
  std::copy(rows.begin(), rows.end(), array);
  if (!rows.empty()) explicit_bzero(rows.data(), rows.size() * sizeof(tagMultiStockRow));
  session->m_pMultiStockRows = reinterpret_cast<char*>(array);
  session->m_nMultiStockRowCount = static_cast<int>(rows.size());
  if (!rows.empty()) Subscribe();
}

// The block starts with this window's handle. EndSubscriptions passes the same block again with no
// entries, so it must stay unchanged in between.
void CZylWnd_SuperResource0BS::Subscribe() {
  std::vector<SubscribeEntry> entries;
  for (const tagMultiStockRow& row : Rows()) {
    SubscribeEntry entry{};
    win::CopyToField(entry.szCode, win::FieldText(row.szStock).c_str());
    win::CopyToField(entry.szMarket, QuoteMarket(row.cBoard));
    entries.push_back(entry);
  }
  const HWND window = GetSafeHwnd();
  std::memcpy(m_subscriptionBlock.data(), &window, sizeof window);
  CZylDataChannelCtrl::GetResourceData(kVandData, kVandDataSubscribeMany, reinterpret_cast<WPARAM>(entries.data()),
                                       static_cast<LPARAM>(entries.size()), m_subscriptionBlock.data(),
                                       static_cast<int>(m_subscriptionBlock.size()), nullptr);
  ++m_nSubscriptions;
}

void CZylWnd_SuperResource0BS::EndSubscriptions() {
  if (m_nSubscriptions == 0) return;
  CZylDataChannelCtrl::GetResourceData(kVandData, kVandDataSubscribeMany, 0, 0, m_subscriptionBlock.data(),
                                       static_cast<int>(m_subscriptionBlock.size()), nullptr);
  m_nSubscriptions = 0;
}

// Takes fresh quotes for the rows, then sets the quantities; a negative level counts as the last
// one. For a buy, a row without a quote keeps its former price and is not counted in priced, and a
// total above 0 clears the contract and status left by an earlier batch. For a sale, unticked rows
// keep what they have. The list reloads through a posted message, so after the current handling is
// over.
void CZylWnd_SuperResource0BS::ComputeQuantities() {
  if (!GetCurSession()) return;
  const int level = m_nPriceLevel < 0 ? kLastPriceLevel : m_nPriceLevel;
  m_list.SetPriceLevel(level);
  const std::span<tagMultiStockRow> rows = Rows();
  auto quote = std::make_unique<VandQuote>();
  if (IsBuy()) {
    int priced = 0;
    for (tagMultiStockRow& row : rows) {
      if (m_dTotal > 0) {
        row.szContract[0] = 0;
        row.szStatus[0] = 0;
      }
      *quote = VandQuote{};
      if (!QuoteOf(row, *quote)) continue;
      row.fPrice = static_cast<float>(LevelPrice(*quote, level, true));
      if (row.fPrice != 0) ++priced;
    }
    ComputeBuyQuantities(m_nBuyType, m_dTotal, priced, rows);
  } else {
    for (tagMultiStockRow& row : rows) {
      if (!row.bSelected || !QuoteOf(row, *quote)) continue;
      row.fPrice = static_cast<float>(LevelPrice(*quote, level, false));
      row.nOrderQuantity = SellQuantity(row.nHeld, m_nFraction);
    }
  }
  PostMessage(ordwin::kProcessorMessage, CZylList_SuperResourceS::kReloadCode, 0);
}

void CZylWnd_SuperResource0BS::Notice(const std::string& text, UINT focusId) {
  CZylResource::ZylMessageBox(this, BatchText(text.c_str()).c_str(), BatchText(kNoticeCaption).c_str(),
                              MB_ICONINFORMATION);
  if (focusId) FocusItem(focusId);
}

// Sends only the first order; the others go out from OnOrderAnswer. The quantities are computed
// again here, so the plan rests on current quotes and on the form as it stands now.
void CZylWnd_SuperResource0BS::Confirm() {
  // No second question while this window's is up: a confirmation that came again meanwhile (Enter pressed
  // twice, the second posted before the question came up) asks nothing.
  const std::optional<ordwin::OrderRun::Question> asked = m_run.Ask();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!asked || !session) return;
  if (m_run.IsBusy()) return ShowStatus(kStatusFailed, BatchText(kOrderPendingText));
  m_form.UpdateData(TRUE);
  ComputeQuantities();
  const bool buy = IsBuy();
  if (buy && m_dTotal <= 0)
    return Notice(m_nBuyType <= kAverageQuantity ? "请输入买入的数量" : "请输入买入的金额", kTotalId);
  // Only this type refuses a broken lot: with a lot of 100, a total of 250 leaves 50 and is turned
  // down.
  if (buy && m_nBuyType == kEqualQuantity && static_cast<long long>(m_dTotal) % kLot > 0)
    return Notice("买入数量不规则！", kTotalId);
  const std::span<tagMultiStockRow> rows = Rows();
  const auto count = std::count_if(rows.begin(), rows.end(), [](const tagMultiStockRow& row) {
    return row.bSelected && row.szHolder[0] && row.fPrice > 0;
  });
  if (count == 0) return Notice(buy ? "没有可买的股票!" : "没有可卖的股票!", 0);
  const std::string detail = buy ? m_form.GetComboText(m_form.FindItem(kBuyTypeId)) : m_strCategory;
  char question[512];
  std::snprintf(question, sizeof question,
                buy ? "%s。\n━━━━━━━━━━━━━━━━━\n\t%s\n\t%s\n\t买入笔数:%d\n━━━━━━━━━━━━━━━━━"
                    : "%s。\n━━━━━━━━━━━━━━━━━\n\t%s\n\t%s\n\t卖出笔数:%d\n━━━━━━━━━━━━━━━━━",
                BatchText("请确信您的委托").c_str(), BatchText(buy ? "多股买入" : "多股卖出").c_str(), detail.c_str(),
                static_cast<int>(count));
  // Planned before the question, on a copy of the rows: what it counted goes out, whatever changes while it is up.
  std::vector<tagMultiStockRow> planned(rows.begin(), rows.end());
  std::vector<ordwin::RunOrder> orders = BatchOrders(buy, planned);
  const auto wipePlan = [&] {
    ordwin::WipeBytes(orders.data(), orders.size() * sizeof(ordwin::RunOrder));
    ordwin::WipeBytes(planned.data(), planned.size() * sizeof(tagMultiStockRow));
  };
  const bool yes =
      CZylResource::ZylMessageBox(this, question, BatchText("确信吗?").c_str(), MB_YESNO | MB_ICONINFORMATION) == IDYES;
  // A batch begun while this question was up, gone already or not, is left to go on whole, and this Yes sends
  // nothing.
  if (!yes || m_run.BegunSince(*asked) || m_run.IsBusy()) {
    wipePlan();
    if (yes && m_run.IsBusy()) ShowStatus(kStatusFailed, BatchText(kOrderPendingText));
    return;
  }
  // This comes before SendNext, because the marks carry the status from the plan and would
  // overwrite the sending text if copied later.
  MarkRows(planned);
  ordwin::WipeBytes(planned.data(), planned.size() * sizeof(tagMultiStockRow));
  // Execution goes past this line when no order could be handed over, an empty plan included; the
  // run is then stopped so that it does not stay active with nothing out.
  if (m_run.Begin(*asked, std::move(orders)) && SendNext()) return;
  m_run.Stop();
  CZylResource::ZylMessageBox(this, BatchText("不能发送委托请求\n请设置合适的股票").c_str(), BatchText("失败").c_str(),
                              MB_ICONERROR);
}

// Makes at most one order per row and writes the reason into the status of a row it refuses.
// Confirm passes a copy, so these marks reach the session's rows only through MarkRows. The
// quantity is checked before the price, so a row that fails both shows the quantity text. A row
// without a quote gets price 0 and is refused.
std::vector<ordwin::RunOrder> CZylWnd_SuperResource0BS::BatchOrders(bool buy, std::span<tagMultiStockRow> rows) const {
  CKestro_FunView* view = GetFunView();
  if (!view) return {};
  tagReq_Fun1010 terms{};
  terms.cSide = terms.cSideCopy = buy ? 'B' : 'S';
  terms.cBatchKind = 'O';
  char time[8];
  std::snprintf(time, sizeof time, "%06d", OrderTimeNow());
  std::memcpy(terms.szOrderTime, time, sizeof terms.szOrderTime);
  const int level = m_nPriceLevel < 0 ? kLastPriceLevel : m_nPriceLevel;
  auto quote = std::make_unique<VandQuote>();
  std::vector<ordwin::RunOrder> orders;
  for (tagMultiStockRow& row : rows) {
    row.szStatus[0] = 0;
    row.szContract[0] = 0;
    if (!row.bSelected || row.nOrderQuantity <= 0 || !row.szHolder[0]) continue;
    const int quantity = OrderSlice(row, CurrentSettings().m_nBatchMax);
    const bool known = QuoteOf(row, *quote);
    const double price = known ? LevelPrice(*quote, level, buy) : 0;
    if (known) row.fPrice = static_cast<float>(price);
    const std::optional<int> scaled = ScaledPrice(price, kMultiStockPriceAddend);
    if (quantity <= 0) {
      SetStatusText(row, kQuantityMismatch);
      continue;
    }
    if (!scaled || *scaled <= 0) {
      SetStatusText(row, kPriceMismatch);
      continue;
    }
    ordwin::RunOrder& order = orders.emplace_back();
    order.record = terms;
    order.record.account = row.account;
    order.record.cBoard = row.cBoard;
    std::memcpy(order.record.szHolder, row.szHolder, sizeof order.record.szHolder);
    std::memcpy(order.record.szStock, row.szStock, sizeof order.record.szStock);
    order.record.nQuantity = quantity;
    order.record.nPrice = *scaled;
    // The route may fill its field without a terminator, so strnlen bounds the copy. The block
    // names the view's window for the answer, not this one.
    const std::string route(row.szRoute, strnlen(row.szRoute, sizeof row.szRoute));
    order.block = MakeSendBlock(row.nConnectID, 0, tradectrl::kOrder, route.c_str(), 1, sizeof order.record,
                                tradectrl::kAnswerMessage, view->GetSafeHwnd());
  }
  ordwin::WipeBytes(&terms, sizeof terms);
  return orders;
}

// The rows may have been rebuilt while the question was up, so they are matched by board, stock
// and holder and not by position. A planned row that is gone is passed over.
void CZylWnd_SuperResource0BS::MarkRows(std::span<const tagMultiStockRow> planned) const {
  for (const tagMultiStockRow& mark : planned)
    for (tagMultiStockRow& row : Rows())
      if (row.cBoard == mark.cBoard && std::memcmp(row.szStock, mark.szStock, sizeof row.szStock) == 0 &&
          std::memcmp(row.szHolder, mark.szHolder, sizeof row.szHolder) == 0) {
        std::memcpy(row.szStatus, mark.szStatus, sizeof row.szStatus);
        std::memcpy(row.szContract, mark.szContract, sizeof row.szContract);
        row.fPrice = mark.fPrice;
      }
}

// Null when the rows were rebuilt without this stock or the session is gone; the callers then go
// on with the order and only have no place to show its state. The pointer must not be kept past a
// rebuild.
tagMultiStockRow* CZylWnd_SuperResource0BS::RowOf(const tagReq_Fun1010& order) const {
  for (tagMultiStockRow& row : Rows())
    if (row.cBoard == order.cBoard && win::FieldText(row.szStock) == win::FieldText(order.szStock) &&
        win::FieldText(row.szHolder) == win::FieldText(order.szHolder))
      return &row;
  return nullptr;
}

// Tries the remaining orders until one is handed over. With three left and the first failing, that
// row shows the failure, the second goes out and the result is true; false means that none could
// go. nSendCount counts attempts, failed ones too, while nOrdered grows only by quantities that
// were sent.
bool CZylWnd_SuperResource0BS::SendNext() {
  CKestro_FunView* view = GetFunView();
  if (!view) return false;
  while (m_run.HasNext()) {
    view->SetRequestStatus(kStatusSending, tradectrl::kOrder, nullptr);
    const ordwin::OrderRun::Handed handed = *m_run.SendNext(*view);
    const tagReq_Fun1010& order = m_run.Orders()[static_cast<std::size_t>(handed.index)].record;
    tagMultiStockRow* row = RowOf(order);
    if (row) ++row->nSendCount;
    if (handed.request) {
      if (row) {
        row->nOrdered += order.nQuantity;
        SetStatusText(*row, kSendingText);
      }
      m_pending.Sent(tradectrl::kOrder);
      return true;
    }
    view->SetRequestStatus(kStatusFailed, tradectrl::kOrder, BatchText(kSendFailed).c_str());
    if (row) SetStatusText(*row, kSendFailed);
  }
  return false;
}

// An answer that comes after the batch was stopped still counts and still marks its row, but
// starts no further order and no summary. In a running batch EndBatch follows when SendNext finds
// nothing more to send.
void CZylWnd_SuperResource0BS::OnOrderAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  const OrderAnswer answer = ReadOrderAnswer(*view, request.connectId, request.accountIndex, request.number);
  m_run.CountAnswer(answer.accepted);
  const int index = m_run.IndexOf(request);
  if (tagMultiStockRow* row = index >= 0 ? RowOf(m_run.Orders()[static_cast<std::size_t>(index)].record) : nullptr) {
    if (answer.accepted) {
      win::CopyToField(row->szContract, answer.contract.substr(0, sizeof row->szContract - 1).c_str());
      win::CopyToField(row->szStatus, BatchText("成功").c_str());
    } else {
      win::CopyToField(row->szStatus, answer.message.c_str());
    }
  }
  if (m_run.IsActive() && SendNext()) return;
  if (m_run.IsActive()) EndBatch();
  PostMessage(ordwin::kProcessorMessage, CZylList_SuperResourceS::kReloadCode, 0);
}

// The run is stopped before the box, whose message loop can bring in further answers. Holdings are
// asked for again, but m_bNoRebuild keeps the rows, as a rebuild would lose nSendCount and
// nOrdered. It is set only when no holdings answer was awaited before this request; otherwise it
// is left as it was.
void CZylWnd_SuperResource0BS::EndBatch() {
  m_run.Stop();
  PostMessage(ordwin::kProcessorMessage, CZylList_SuperResourceS::kReloadCode, 0);
  const bool wasPending = m_awaited.IsAwaited(m_holdings);
  SendHoldingsRequest();
  if (!wasPending && m_awaited.IsAwaited(m_holdings)) m_bNoRebuild = true;
  CZylResource::ZylMessageBox(this, RunSummary(m_run, BatchText("本次批量委托完成").c_str()).c_str(),
                              BatchText("委托信息").c_str(), MB_ICONINFORMATION);
  // The session is fetched again because it may have changed while the box was up.
  if (CZylWnd_TreeGroup* session = GetCurSession()) FinishBatch(*session, m_run, 1);
}

// m_bNoRebuild holds for one answer only. The quantities are computed in either case. Set 0 of the
// same answer gives the money records, of which at most 6 are passed on: 8 read become 6.
void CZylWnd_SuperResource0BS::OnHoldingsAnswer(const ordwin::AwaitedRequest& request) {
  m_holdings = {};
  const int index = request.accountIndex;
  if (!m_bNoRebuild) BuildRows(index, request.number);
  m_bNoRebuild = false;
  ComputeQuantities();
  const std::vector<tagAns_Fun1023_Money> money = ReadHoldingsSet<tagAns_Fun1023_Money>(index, 0, request.number);
  const int count = std::min<int>(static_cast<int>(money.size()), kMostMoneyRecords);
  m_list.SetMoney(money.data(), count);
}

// The choice comes back as a return value, not as WM_COMMAND, and goes to OnZylProcessor like
// other codes; 0 means the menu was closed without one. For a buy the resource call fills the
// popups and gets the group number, 0 to 2, in the place of the buffer length.
void CZylWnd_SuperResource0BS::CategoryMenu() {
  CZylWnd_TreeGroup* session = GetCurSession();
  const ZylCtrlGroup_Item* button = m_form.FindItem(kCategoryButtonId);
  if (!session || !button) return;
  CMenu menu;
  menu.CreatePopupMenu();
  std::vector<std::unique_ptr<CMenu>> groups;
  if (IsBuy()) {
    const char* names[] = {"基本分类", "系统分类", "自设分类"};
    for (int group = 0; group < 3; ++group) {
      groups.push_back(std::make_unique<CMenu>());
      CMenu& popup = *groups.back();
      popup.CreatePopupMenu();
      CZylDataChannelCtrl::GetResourceData(kVandIndex, kFillCategoryMenu, reinterpret_cast<WPARAM>(&popup), 0,
                                           session->m_StockCategories + kCategoryKeyOffset, group, nullptr);
      popup.AppendMenu(MF_SEPARATOR);
      popup.AppendMenu(MF_STRING, kMoreCategoriesCode, BatchText("更多的(&M)...").c_str());
      menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()), BatchText(names[group]).c_str());
    }
  } else {
    for (int fraction = 0; fraction < kFractionCount; ++fraction)
      menu.AppendMenu(MF_STRING, kFirstFractionCode + static_cast<UINT>(fraction),
                      BatchText(kFractionTexts[fraction]).c_str());
  }
  CPoint at(button->rect.left, button->rect.bottom);
  ClientToScreen(&at);
  const UINT chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, GetSafeHwnd(), nullptr);
  menu.DestroyMenu();
  if (chosen != 0) OnZylProcessor(chosen, 0);
}

// The key has to be in the session before BuildRows, which makes the session load its category's
// stocks. The total goes to 0, so a figure entered for the former stocks is not spread over the
// new ones. Without a name the old text stays, but the key is taken.
void CZylWnd_SuperResource0BS::TakeCategory(const std::array<char, 32>& key) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  char name[kCategoryNameRoom]{};
  if (CZylDataChannelCtrl::GetResourceData(kVandIndex, kCategoryName, reinterpret_cast<WPARAM>(key.data()), 0, name,
                                           sizeof name, nullptr) == 1) {
    win::CopyToField(session->m_szCategoryName, name);
    m_strCategory = std::string(" ") + win::FieldText(session->m_szCategoryName);
    ZylCtrlGroup_Item* text = m_form.FindItem(kCategoryTextId);
    text->text = m_strCategory;
    FocusItem(kTotalId);
  }
  std::memcpy(session->m_StockCategories + kCategoryKeyOffset, key.data(), key.size());
  m_dTotal = 0;
  m_form.UpdateData(FALSE);
  BuildRows(m_nHoldingsIndex);
  ComputeQuantities();
}

// Works on a copy of the key, so a choice that comes to nothing leaves the session's category
// alone. Codes of group 2 ask kChooseCategory for a new key; the others are themselves the
// resource number that fills it. A key with value 0 or a code with kPickedSetMark is not taken:
// 0x140005 is in group 1 but carries the mark.
void CZylWnd_SuperResource0BS::CategoryPicked(UINT code) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  std::array<char, 32> key{};
  std::memcpy(key.data(), session->m_StockCategories + kCategoryKeyOffset, key.size());
  if ((code >> 20) == 0x002) {
    std::array<char, 32> chosen{};
    if (CZylDataChannelCtrl::GetResourceData(kVandIndex, kChooseCategory, reinterpret_cast<WPARAM>(key.data()),
                                             reinterpret_cast<LPARAM>(chosen.data()), nullptr, 0, nullptr) == 0)
      return;
    return TakeCategory(chosen);
  }
  if (CZylDataChannelCtrl::GetResourceData(kVandIndex, static_cast<int>(code),
                                           reinterpret_cast<WPARAM>(m_workArea.data()), 0, key.data(),
                                           static_cast<int>(key.size()), nullptr) == 0)
    return;
  int value = 0;
  std::memcpy(&value, key.data() + kCategoryKeyValue, sizeof value);
  if (value == 0 || (code & kPickedSetMark)) return;
  TakeCategory(key);
}

void CZylWnd_SuperResource0BS::Reset() {
  m_dTotal = 0;
  m_nBuyType = 0;
  m_nAccount = 0;
  m_nPriceLevel = 0;
  m_form.UpdateData(FALSE);
  FocusItem(kTotalId);
}

// While a batch runs, Escape only stops it, and the order already out still gets its answer; with
// no batch running it leaves for another window.
void CZylWnd_SuperResource0BS::StopBatch() {
  if (m_run.IsActive()) {
    m_run.Stop();
    return;
  }
  ShowNext(kBackWndType);
}

void CZylWnd_SuperResource0BS::CheckTimeOuts() {
  const int timeOut = CurrentSettings().m_nTimeOut;
  // This only reports: the requests are not dropped here, so a late answer is still taken.
  for (const int code : m_pending.Expire(timeOut)) Status(kStatusFailed, code, BatchText(kTimeOutText).c_str());
  // A running batch waits for its answer; a stopped one's order is given up, so the next batch may begin, and its
  // row says it timed out.
  if (m_run.IsActive() || !GetFunView()) return;
  for (const ordwin::AwaitedRequest& givenUp : m_run.GiveUpOverdue(*GetFunView(), ordwin::NowSeconds(), timeOut)) {
    const int index = m_run.IndexOf(givenUp);
    if (tagMultiStockRow* row = index >= 0 ? RowOf(m_run.Orders()[static_cast<std::size_t>(index)].record) : nullptr)
      SetStatusText(*row, kTimeOutText);
    PostMessage(ordwin::kProcessorMessage, CZylList_SuperResourceS::kReloadCode, 0);
  }
}

void CZylWnd_SuperResource0BS::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOuts();
}

void CZylWnd_SuperResource0BS::FocusItem(UINT id) {
  if (ZylCtrlGroup_Item* item = m_form.FindItem(id); item && GetSafeHwnd()) m_form.SetFocusItem(item, 1);
}

bool CZylWnd_SuperResource0BS::FocusIs(UINT id) {
  const ZylCtrlGroup_Item* focus = m_form.GetFocusItem();
  return focus && focus->id == id;
}

LRESULT CZylWnd_SuperResource0BS::OnZylProcessor(UINT code, LPARAM param) {
  if ((code >> 20) == 0x001) {
    CategoryPicked(code);
    return 1;
  }
  if ((code >> 20) == 0x002) {
    CategoryPicked(code);
    return 1;
  }
  if (code >= kFirstFractionCode && code < kFirstFractionCode + kFractionCount) {
    ShowFraction(static_cast<int>(code - kFirstFractionCode));
    ComputeQuantities();
    return 1;
  }
  // A push changes no row; the prices are read anew whenever ComputeQuantities runs.
  if (code == kPushQuote || code == kPushTrade || code == kPushLevels) return 1;
  switch (static_cast<int>(code)) {
    case ordwin::kProcessorAnswer: {
      // Orders and other requests are awaited in two places, so the run is asked first and
      // m_awaited only for what the run does not claim.
      if (const ordwin::AwaitedRequest order = m_run.TakeAnswer(param)) {
        m_pending.Answered(tradectrl::kOrder);
        Status(kStatusDone, tradectrl::kOrder, nullptr);
        OnOrderAnswer(order);
        return 1;
      }
      const ordwin::AwaitedRequest request = m_awaited.Answered(param);
      if (!request) return 0;  // another window's
      m_pending.Answered(request.requestCode);
      Status(kStatusDone, request.requestCode, nullptr);
      if (request.Key() == m_holdings)
        OnHoldingsAnswer(request);
      return 1;
    }
    case CZylList_SuperResourceS::kConfirmCode:
    case static_cast<int>(kConfirmId): Confirm(); return 1;
    case CZylList_SuperResourceS::kReloadCode: m_list.OnZylProcessor(CZylList_SuperResourceS::kReloadCode, 0); return 1;
    case CZylList_SuperResourceS::kRowChangedCode: return 1;
    case kProcessorSettings:
      LayOut();
      Invalidate();
      return 0;
    case kProcessorEscBack: ShowNext(kMainPanelWndType); return 1;
    case static_cast<int>(kResetId): Reset(); return 1;
    case static_cast<int>(kCategoryButtonId): CategoryMenu(); return 1;
    default: return 0;
  }
}

LRESULT CZylWnd_SuperResource0BS::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CZylWnd_SuperResource0BS::OnGroupCommand(WPARAM wParam, LPARAM /*lParam*/) {
  // Posted, so the form's own handling of the click has ended before a modal question or menu
  // opens.
  if (wParam == kConfirmId || wParam == kResetId || wParam == kCategoryButtonId)
    PostMessage(ordwin::kProcessorMessage, wParam, 0);
  return 1;
}

// The old choices are compared with the new ones to learn which changed. A new buy type needs the
// layout first, for the label and the decimals, and stops the batch. A new account only sends a
// request; its rows come with the answer.
BOOL CZylWnd_SuperResource0BS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  if (id == kZylCtrlGroupChoiceId && notification == CBN_SELCHANGE) {
    const int buyType = m_nBuyType;
    const int account = m_nAccount;
    const int level = m_nPriceLevel;
    m_form.UpdateData(TRUE);
    if (buyType != m_nBuyType) {
      LayOut();
      ComputeQuantities();
      m_run.Stop();
    } else if (account != m_nAccount) {
      SendHoldingsRequest();
      // With 0 here the next edit notice computes again even if the total is the same: an
      // unchanged 5000 then differs from 0.
      m_dPreviousTotal = 0;
    } else if (level != m_nPriceLevel) {
      ComputeQuantities();
    }
    Invalidate();
    return TRUE;
  }
  if (id == kZylCtrlGroupEditId && notification == EN_CHANGE) {
    m_form.UpdateData(TRUE);
    if (m_dTotal != m_dPreviousTotal) {
      m_dPreviousTotal = m_dTotal;
      ComputeQuantities();
    }
    return TRUE;
  }
  return CKestro_TradeWnd::OnCommand(wParam, lParam);
}

// Escape, Insert and Tab work wherever the focus is; other keys belong to the list while it has
// the focus. In the form, Down goes from the account to the category button and on to the buy
// type, or in a sale to the price, as the buy type is hidden then.
BOOL CZylWnd_SuperResource0BS::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  const UINT key = static_cast<UINT>(pMsg->wParam);
  const bool listFocused = m_list.GetSafeHwnd() && ::GetFocus() == m_list.GetSafeHwnd();
  switch (key) {
    case VK_ESCAPE: StopBatch(); return TRUE;
    case VK_INSERT: FocusItem(kAccountId); return TRUE;
    case VK_TAB:
      if (listFocused)
        m_form.SetFocusItem(m_form.GetFocusItem(), 1);
      else
        m_list.SetFocus();
      return TRUE;
    default: break;
  }
  if (listFocused) return CKestro_TradeWnd::PreTranslateMessage(pMsg);
  if (key == VK_DOWN && FocusIs(kAccountId)) {
    FocusItem(kCategoryButtonId);
    return TRUE;
  }
  if (key == VK_DOWN && FocusIs(kCategoryButtonId)) {
    FocusItem(IsBuy() ? kBuyTypeId : kPriceLevelId);
    return TRUE;
  }
  if (key == VK_RETURN && FocusIs(kCategoryButtonId)) {
    PostMessage(ordwin::kProcessorMessage, kCategoryButtonId, 0);
    return TRUE;
  }
  if (key == VK_RETURN && FocusIs(kPriceLevelId)) {
    m_form.UpdateData(TRUE);
    PostMessage(ordwin::kProcessorMessage, kConfirmId, 0);
    return TRUE;
  }
  return m_form.PreTranslateMessage(pMsg) || CKestro_TradeWnd::PreTranslateMessage(pMsg);
}

void CZylWnd_SuperResource0BS::OnLButtonDown(UINT flags, CPoint point) { m_form.OnLButtonDown(flags, point); }
void CZylWnd_SuperResource0BS::OnMouseMove(UINT flags, CPoint point) { m_form.OnMouseMove(flags, point); }

void CZylWnd_SuperResource0BS::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameGradient(pDC, client);
  const CZylWnd_TreeGroup* session = GetCurSession();
  const int function = session ? session->m_nFunctionCode : 0;
  const KestroSettings& settings = CurrentSettings();
  const std::string title = function == kBuyFunction    ? BatchText("多股买入")
                            : function == kSellFunction ? BatchText("多股卖出")
                                                        : std::string(17, ' ');
  CFont font;
  font.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  CFont* previous = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(function == kBuyFunction ? settings.m_clrTitleBuy : settings.m_clrTitleSell);
  pDC->TextOut(client.left + 15, client.top + 5, title);
  // The old font goes back before the local one is destroyed, as a font must not be deleted while
  // it is selected into a device context.
  pDC->SelectObject(previous);
  m_form.OnDraw(pDC);
  // The opposite of the test in LayOut: the line is drawn only when the list stands beside the
  // form, one pixel left of it, at 319 for a list that starts at 320.
  if (m_list.GetSafeHwnd() && !(client.bottom - 325 >= (client.Width() - 440) / 2)) {
    pDC->FillSolidRect(client.left + kMultiStockListBesideLeft - 1, client.top, 1, client.Height(),
                       CZylResource::GetFrameColor(kZylFrameGradient, 2));
  }
}
