/*
 * Trades baskets of fund components and estimates what they cost or earn. Typing a fund code
 * starts a chain: the fund query, the search for the fund in its answer, the component query, and
 * then a message to the parent window that the components are there. The basket form turns them
 * into orders and sends one at a time, the next only after the previous answer was accepted. The
 * other classes here compute the money needed, send creations and redemptions, list the components
 * and work out an arbitrage result, mostly from the same component records.
 */
#include "ordwin/BasketForms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "FormTexts.h"
#include "ordwin/OrderEntry.h"
#include "ordwin/ServerFigures.h"
#include "ordwin/ZylQueryList.h"
#include "ordwin/ZylWnd_CreateBS.h"
#include "win/clock.h"
#include "win/textfield.h"

using namespace ordwin;

namespace {

constexpr int kFundCodeLength = 6;
constexpr char kArbitragePremium[] = "溢价套利过程";
constexpr char kNoComponentsText[] = "没有成分股信息";
constexpr char kBadUnitsText[] = "委托数量无效";
constexpr char kBadFundCodeText[] = "请输入正确的基金代码";
constexpr char kFundPlacedFormat[] = "委托已发，合同号: %s";
constexpr int kPerMilleTenths = 10000;  // a slot of 10 is 1.0 per mille

constexpr char kUnknownFundText[] = "基金代码不存在";
constexpr char kBusyText[] = "篮子委托正在发送";
constexpr char kBadComponentText[] = "成分股价格或数量无效";
constexpr char kBasketPlacedFormat[] = "篮子委托已发 %d 笔";
// The largest 32-bit integer, which a double holds exactly. Prices and share counts are compared
// with it before the cast, because casting a larger double is undefined.
constexpr double kMostShares = 2147483647.0;

// The order price in 1/10000, or none for a price that is not positive or does not fit the record.
std::optional<std::int32_t> OrderPrice(double price) {
  const double scaled = std::round(price * kPriceScale);
  // Written as a negation so that NaN is turned away too. A price of 12.345 passes as 123450.
  if (!(scaled > 0) || scaled > kMostShares) return std::nullopt;
  return static_cast<std::int32_t>(scaled);
}

// The code travels as the address of the caller's string, and a negative result means there is no
// quote.
bool LookUpQuote(const std::string& code, VandQuote& quote) {
  return CZylDataChannelCtrl::GetResourceData("ZylVandData", CZylWnd_CreateBS::kVandDataQuote,
                                              reinterpret_cast<WPARAM>(code.c_str()), 0,
                                              reinterpret_cast<char*>(&quote), sizeof quote, nullptr) >= 0;
}

// A component of the 2511 answer with the prices of its quote (the answer's last price without one).
tag_ETFMuster MusterOf(const tagAns_Fun2511& row) {
  // Starts zeroed. Without a quote just the last price is set, and the zeros left in the other
  // slots make PriceOf fall back to it.
  tag_ETFMuster component{};
  std::memcpy(component.szCode, row.szStock, sizeof component.szCode);
  std::memcpy(component.szName, row.szStockName, sizeof component.szName);
  component.cBoard = row.cBoard;
  component.cCashFlag = row.cCashFlag;
  component.nQuantity = row.nShares;
  VandQuote quote{};
  if (!LookUpQuote(win::FieldText(row.szStock), quote)) {
    component.dPrices[tradectrl::kMusterLast] = row.dPrice;
    return component;
  }
  // Position in this array is the component's price type, the value is the slot in the quote. A
  // new price type needs its entry at the matching place.
  const int items[tradectrl::kMusterPriceCount] = {tradectrl::kQuoteLast,    tradectrl::kQuoteBid1,
                                                   tradectrl::kQuoteAsk1,    tradectrl::kQuoteLimitUp,
                                                   tradectrl::kQuoteLimitDown, tradectrl::kQuoteReference};
  for (int type = 0; type < tradectrl::kMusterPriceCount; ++type) component.dPrices[type] = quote.dPrices[items[type]];
  return component;
}

// The price of a component for price type, its last price when the type has none.
double PriceOf(const tag_ETFMuster& component, int priceType) {
  // The type is used as an index without a check, so callers keep it in range. With a bid of 0 and
  // a last price of 10.20 the result is 10.20; if the last price is missing as well, the result is
  // not positive and OrderPrice rejects it.
  const double price = component.dPrices[priceType];
  return price > 0 ? price : component.dPrices[tradectrl::kMusterLast];
}

// Copies at most kMaxComponents records, so callers may pass null or a count of zero or less and
// get an empty vector.
std::vector<tag_ETFMuster> Bounded(const tag_ETFMuster* records, int count) {
  if (!records || count <= 0) return {};
  return {records, records + std::min(count, kMaxComponents)};
}

// A figure of the server's answers or of a quote, NaN when it is not one (KnownFigure): every sum made with it
// is then unknown, and is shown so (Formatted).
double Figure(double value) { return KnownFigure(value).value_or(std::numeric_limits<double>::quiet_NaN()); }

std::string Formatted(const char* format, double value) { return FigureText(format, value); }

}  // namespace

// ---- CZylWnd_ETFBS -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_ETFBS, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ETFBS, CZylWnd_TradeForm)
ON_WM_CREATE()
ON_WM_TIMER()
ON_EN_CHANGE(CZylWnd_ETFBS::kCodeId, &CZylWnd_ETFBS::OnCodeChanged)
END_MESSAGE_MAP()

int CZylWnd_ETFBS::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  m_pCode = AddEditRow("基金代码:", kCodeId, kFundCodeLength, false);
  AddItemRow("价格类型:", kPriceTypeEntries, kPriceTypeId, kZylCtrlGroupChoice, 0, &m_nPriceType);
  ZylCtrlGroup_Item* units = AddItemRow("篮子数量:", "", kUnitsId, kZylCtrlGroupNumber, 0, &m_dUnits);
  units->minValue = 1;
  units->maxValue = kMostUnits;
  m_pArbitrage = AddItemRow("套利方式:", "", kArbitrageId, kZylCtrlGroupChoice, 0, &m_nArbitrage);
  m_pPicked = AddItemRow("成分股:", "", kPickedId, kZylCtrlGroupReadOnly);
  // Hidden until SetArbitrageChoices supplies entries.
  ShowRow(m_pArbitrage, false);
  AddButton("查询", kFirstButtonId);
  AddButton("", kSecondButtonId);
  // Sets the title and the text of the second button, which was added empty.
  CreateControl(m_cSide);
  return 0;
}

// Sides other than 'B' and 'S' are ignored and the current one stays. The side kept here is what
// BasketOrders writes into the order records.
void CZylWnd_ETFBS::CreateControl(char side) {
  if (side != 'B' && side != 'S') return;
  m_cSide = side;
  SetTitle(TitleOf(side));
  if (ZylCtrlGroup_Item* button = GetCtrlGroup().FindItem(kSecondButtonId)) button->text = side == 'S' ? "卖出" : "买入";
  GetCtrlGroup().UpdateData(FALSE);
  ResetCtrlPos();
}

const char* CZylWnd_ETFBS::TitleOf(char side) const { return side == 'S' ? "篮子卖出" : "篮子买入"; }

void CZylWnd_ETFBS::SetCaption(int index, LPCSTR text) {
  // Index 1 means the price type row; any other index falls to the fund code row.
  const void* input = index == 1 ? static_cast<const void*>(GetCtrlGroup().FindItem(kPriceTypeId)) : m_pCode;
  if (ZylCtrlGroup_Item* label = LabelOf(input)) label->text = text ? text : "";
  Invalidate();
}

// An empty list hides the row again. The selection returns to the first entry, since an index into
// the old list may mean something else in the new one.
void CZylWnd_ETFBS::SetArbitrageChoices(LPCSTR entries) {
  m_pArbitrage->text = entries ? entries : "";
  GetCtrlGroup().RefreshItem(m_pArbitrage);
  ShowRow(m_pArbitrage, !m_pArbitrage->text.empty());
  m_nArbitrage = 0;
  GetCtrlGroup().UpdateData(FALSE);
}

std::string CZylWnd_ETFBS::GetArbitrageText() const {
  return m_pArbitrage ? const_cast<CZylWnd_ETFBS*>(this)->GetCtrlGroup().GetComboText(m_pArbitrage) : "";
}

void CZylWnd_ETFBS::SetCode(LPCSTR code) {
  if (m_pCode) m_pCode->SetWindowText(code ? code : "");
}

std::string CZylWnd_ETFBS::GetCode() const { return m_pCode ? EditText(*m_pCode) : ""; }

// Any edit drops the loaded basket at once, even while the code is incomplete, so that a basket
// never stays under a different code. The sixth character starts the query.
void CZylWnd_ETFBS::OnCodeChanged() {
  ClearComponents();
  if (GetCode().size() == kFundCodeLength) RequestComponents();
}

void CZylWnd_ETFBS::ClearComponents() {
  m_components.clear();
  m_list = ZylETFCreationRedemptionList{};
  m_strFundName.clear();
  m_dFundPrice = 0;
  m_bPicked = false;
  // Keeps the remaining orders of the old basket from being sent. One that is already out can
  // still be answered, and ReadOrderAnswer handles that case.
  m_run.Stop();
  if (m_pPicked) m_pPicked->text.clear();
}

// The record holds the account but not the fund code: the answer brings a list of funds, from
// which ReadFund picks the one typed.
BOOL CZylWnd_ETFBS::RequestComponents() {
  if (GetCode().size() != kFundCodeLength || !CurrentAccount()) return FALSE;
  tagTradeAccount request = AccountBlock(*CurrentAccount());
  return SendRecord(tradectrl::kEtfQuery, &request, sizeof request);
}

// Fills the fund's figures from the row whose code equals the edit's current text. On false the
// status line already shows the reason and the caller has only to inform the parent.
bool CZylWnd_ETFBS::ReadFund(int accountIndex) {
  tagTradeAnsHead head{};
  std::vector<tagAns_Fun2510> funds(kMaxFunds);
  const int read =
      ReadAnswer(tradectrl::kEtfQuery, accountIndex, 0, &head, sizeof(tagAns_Fun2510), funds.data(), kMaxFunds);
  if (!AnswerSucceeded(head)) {
    m_road.Status(kStatusFailed, win::FieldText(head.szMessage).c_str());
    return false;
  }
  const std::string code = GetCode();
  // Cuts the buffer to the rows received, so the search does not run over blank ones.
  funds.resize(static_cast<std::size_t>(std::clamp(read, 0, kMaxFunds)));
  const auto fund = std::find_if(funds.begin(), funds.end(),
                                 [&](const tagAns_Fun2510& row) { return win::FieldText(row.szEtf) == code; });
  if (fund == funds.end()) {
    m_road.Status(kStatusFailed, kUnknownFundText);
    return false;
  }
  std::memcpy(m_list.szCode, fund->szEtf, sizeof m_list.szCode);
  std::memcpy(m_list.szCreationCode, fund->szEtf, sizeof m_list.szCreationCode);
  m_list.nUnit = fund->nUnit;
  m_list.nComponents = fund->nComponents;
  m_list.nTDate = TodayDate();
  m_list.dEstimatedCash = fund->dCash;
  m_list.dT1CashPerUnit = fund->dCash;
  m_list.dT1NavPerUnit = fund->dUnitValue;
  // Value per share from the value of a whole unit: 2500000 for a unit of 1000000 shares gives
  // 2.5. A unit of zero gives 0 instead of a division by zero.
  m_list.dT1Nav = fund->nUnit > 0 ? fund->dUnitValue / fund->nUnit : 0;
  m_list.cPublishIopv = 1;
  m_list.cControl = 1;
  m_strFundName = win::FieldText(fund->szEtfName);
  VandQuote quote{};
  // Zero stands for a fund without a quote.
  m_dFundPrice = LookUpQuote(code, quote) ? quote.dPrices[tradectrl::kQuoteLast] : 0;
  return true;
}

// Reads twice: first without a destination to learn the number of rows, then into a buffer of that
// size, capped at kMaxComponents. The head checked afterwards is that of the second read.
void CZylWnd_ETFBS::ReadComponents(int accountIndex) {
  tagTradeAnsHead head{};
  const int count = ReadAnswer(tradectrl::kEtfComponents, accountIndex, 0, &head, sizeof(tagAns_Fun2511), nullptr, 0);
  std::vector<tagAns_Fun2511> rows(static_cast<std::size_t>(std::clamp(count, 0, kMaxComponents)));
  const int read = ReadAnswer(tradectrl::kEtfComponents, accountIndex, 0, &head, sizeof(tagAns_Fun2511), rows.data(),
                              static_cast<int>(rows.size()));
  if (!AnswerSucceeded(head)) {
    m_road.Status(kStatusFailed, win::FieldText(head.szMessage).c_str());
    // The parent is told about a failure as well, so that it can react to the query having ended.
    Report(kProcessorComponents);
    return;
  }
  rows.resize(static_cast<std::size_t>(std::clamp(read, 0, static_cast<int>(rows.size()))));
  m_components.clear();
  for (const tagAns_Fun2511& row : rows) m_components.push_back(MusterOf(row));
  m_road.Status(kStatusAnswered, "");
  // SendMessage returns after the parent has handled it, so the parent takes over the new
  // components before it is asked to recalculate with them.
  Report(kProcessorComponents);
  Report(kProcessorRecalculate);
  Invalidate();
}

void CZylWnd_ETFBS::Report(int code) {
  if (CWnd* parent = GetParent()) parent->SendMessage(kProcessorMessage, static_cast<WPARAM>(code), 0);
}

// Keeps the chosen component and shows its code and quantity, for example "123456 500".
void CZylWnd_ETFBS::OnSetPrcNum(const tag_ETFMuster& component) {
  m_picked = component;
  m_bPicked = true;
  char text[64];
  std::snprintf(text, sizeof text, "%s %d", win::FieldText(component.szCode).c_str(), component.nQuantity);
  m_pPicked->text = text;
  Invalidate();
}

// Goes through the refusals in order and keeps the first. All orders are built before one is sent,
// so a bad component stops the basket while nothing is placed yet.
BOOL CZylWnd_ETFBS::SendBasketOrder() {
  const char* refusal = nullptr;
  if (!HasComponents()) refusal = kNoComponentsText;
  else if (!GetCtrlGroup().UpdateData(TRUE) || m_dUnits < 1) refusal = kBadUnitsText;
  else if (m_run.IsBusy()) refusal = kBusyText;
  else if (!CurrentAccount()) refusal = kNoAccountText;
  std::vector<RunOrder> orders;
  if (!refusal) refusal = BasketOrders(*CurrentAccount(), orders);
  if (refusal) {
    // BasketOrders can fail halfway and leave finished records behind. They contain account
    // blocks, which are wiped before the vector is released.
    WipeBytes(orders.data(), orders.size() * sizeof(RunOrder));
    Refuse(refusal);
    return FALSE;
  }
  m_run.BeginUnasked(std::move(orders));
  SendNextOrder();
  // True if the first order is out and awaits its answer; the others follow from ReadOrderAnswer.
  return m_run.IsAwaiting();
}

// Adds one order per component that is traded in shares and returns null, or returns the reason at
// the first component it cannot use. Orders built up to then stay in the vector, for the caller to
// wipe.
const char* CZylWnd_ETFBS::BasketOrders(const tagAns_Fun1020_Ext& account, std::vector<RunOrder>& orders) const {
  for (const tag_ETFMuster& component : m_components) {
    // These components are settled with a cash amount, so there are no shares to order.
    if (component.cCashFlag == '2') continue;
    // Multiplied as doubles to avoid integer overflow: 300 shares times 20000000 units is
    // 6000000000, which the next test refuses because it does not fit the record.
    const double shares = static_cast<double>(component.nQuantity) * m_dUnits;
    const std::optional<std::int32_t> price = OrderPrice(PriceOf(component, m_nPriceType));
    if (!price || shares < 1 || shares > kMostShares) return kBadComponentText;
    RunOrder& order = orders.emplace_back();
    order.record.account = AccountBlock(account);
    order.record.cSide = order.record.cSideCopy = m_cSide;
    order.record.cBoard = component.cBoard;
    std::memcpy(order.record.szHolder, account.szHolder, sizeof order.record.szHolder);
    std::memcpy(order.record.szStock, component.szCode, sizeof order.record.szStock);
    order.record.nQuantity = static_cast<std::int32_t>(shares);
    order.record.nPrice = *price;
    order.block = m_road.SendBlock(account, static_cast<short>(m_nAccountIndex), tradectrl::kOrder,
                                   sizeof order.record);
  }
  // A basket made up of cash components alone ends here without orders and is refused like an
  // empty one.
  return orders.empty() ? kNoComponentsText : nullptr;
}

// Three outcomes: no order left, so the total is shown; an order that could not be sent, which
// ends the run; or an order on its way, watched by the timer.
void CZylWnd_ETFBS::SendNextOrder() {
  const std::optional<OrderRun::Handed> handed = m_road.SendNext(m_run);
  if (!handed) return ShowPlaced();
  if (!handed->request) {
    m_run.Stop();
    return;
  }
  // Setting a timer under an id already in use replaces it, so consecutive orders share one timer.
  SetTimer(kRunTimer, kTimeOutCheckMs);
}

// Says nothing when no order was accepted, which leaves an earlier message standing.
void CZylWnd_ETFBS::ShowPlaced() {
  if (m_run.Accepted() == 0) return;
  char text[64];
  std::snprintf(text, sizeof text, kBasketPlacedFormat, m_run.Accepted());
  // No single answer speaks for the whole basket, so a successful head is made up here for
  // ShowAnswer.
  tagTradeAnsHead done{};
  std::memcpy(done.szCode, tradectrl::kAnswerSucceeded, sizeof tradectrl::kAnswerSucceeded);
  ShowAnswer(done, text);
}

void CZylWnd_ETFBS::ReadOrderAnswer(const AwaitedRequest& request) {
  tagTradeAnsHead head{};
  tagAns_Fun1010 answer{};
  ReadAnswerOf(TradeCtrlChannel(), request, 0, &head, sizeof answer, &answer, 1);
  const bool accepted = AnswerSucceeded(head);
  // Counted before the branches, so the total shown by ShowPlaced includes this order.
  m_run.CountAnswer(accepted);
  if (!accepted) {
    // One refusal ends the basket. Orders accepted before it stay placed, as nothing here
    // withdraws them.
    m_run.Stop();
    ShowAnswer(head, "");
  } else if (m_run.IsActive()) {
    SendNextOrder();
  } else {
    ShowPlaced();  // a stopped basket's last order
  }
}

void CZylWnd_ETFBS::OnTimer(UINT_PTR id) {
  if (id != kRunTimer) return CZylWnd_TradeForm::OnTimer(id);
  m_road.CheckTimeOuts(m_run, NowSeconds());
  // The timer runs only while an order is out; SendNextOrder starts it again for the next.
  if (!m_run.IsAwaiting()) KillTimer(kRunTimer);
}

void CZylWnd_ETFBS::OnCommand(UINT id) {
  if (id == kFirstButtonId) RequestComponents();
  if (id == kSecondButtonId) SendBasketOrder();
}

// The order code is absent on purpose: those answers are picked out by the run in OnZylProcessor.
bool CZylWnd_ETFBS::IsOwnRequest(int requestCode) const {
  return requestCode == tradectrl::kEtfQuery || requestCode == tradectrl::kEtfComponents;
}

void CZylWnd_ETFBS::OnAnswer(int requestCode, int accountIndex) {
  if (requestCode == tradectrl::kEtfComponents) {
    ReadComponents(accountIndex);
    return;
  }
  // The fund query is the first half of the chain. Only a fund that was found leads to the
  // component query; otherwise the parent is told that there is nothing to wait for.
  if (!ReadFund(accountIndex)) {
    Report(kProcessorComponents);
    return;
  }
  tagReq_Fun2511 request{};
  request.account = AccountBlock(*CurrentAccount());
  win::CopyToField(request.szEtf, GetCode());
  SendRecord(tradectrl::kEtfComponents, &request, sizeof request);
}

LRESULT CZylWnd_ETFBS::OnZylProcessor(UINT code, LPARAM param) {
  if (code == static_cast<UINT>(kProcessorRefresh)) return RequestComponents();
  // The run is asked first whether the announced answer belongs to its order. If not, the base
  // form treats it as the answer to a query.
  if (code == static_cast<UINT>(kProcessorAnswer))
    if (const AwaitedRequest order = m_run.TakeAnswer(param)) {
      ReadOrderAnswer(order);
      return 1;
    }
  return CZylWnd_TradeForm::OnZylProcessor(code, param);
}

// ---- CZylWnd_CombBS ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_CombBS, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_CombBS, CZylWnd_ETFBS)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWnd_CombBS::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_ETFBS::OnCreate(create);
  m_pNeeded = AddItemRow("所需资金:", "", kNeededId, kZylCtrlGroupReadOnly);
  return 0;
}

const char* CZylWnd_CombBS::TitleOf(char side) const { return side == 'S' ? "组合通卖出" : "组合通买入"; }

// Adds up one basket and multiplies by the units entered: 200 shares at 10.00 plus a cash
// component of 500 make 2500, and 3 units need 7500. One unknown figure makes the whole sum NaN,
// and it is shown as unknown instead of too low.
double CZylWnd_CombBS::OnCalculateUseFun(const tag_ETFMuster* records, int count) {
  // Loads the units and the price type, both of which are used below.
  GetCtrlGroup().UpdateData(TRUE);
  double needed = 0;
  for (const tag_ETFMuster& component : Bounded(records, count))
    needed += component.cCashFlag == '2' ? Figure(component.dCashAmount)
                                         : component.nQuantity * Figure(PriceOf(component, m_nPriceType));
  needed *= m_dUnits;
  if (m_pNeeded) {
    m_pNeeded->text = Formatted("%.2f", needed);
    Invalidate();
  }
  return needed;
}

// ---- CZylWnd_ETFSGSH ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_ETFSGSH, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ETFSGSH, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWnd_ETFSGSH::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  m_pCode = AddEditRow("基金代码:", kCodeId, kFundCodeLength, false);
  // Label and button start empty because their wording depends on the kind; CreateControl supplies
  // both.
  ZylCtrlGroup_Item* quantity = AddItemRow("", "", kQuantityId, kZylCtrlGroupNumber, 0, &m_dQuantity);
  quantity->minValue = 1;
  quantity->maxValue = kMostUnits;
  AddButton("", kFirstButtonId);
  CreateControl(m_cKind);
  return 0;
}

// 'G' stands for creation and 'H' for redemption; another letter changes nothing. The letter is
// later sent unchanged in the request.
void CZylWnd_ETFSGSH::CreateControl(char kind) {
  if (kind != 'G' && kind != 'H') return;
  m_cKind = kind;
  const bool creation = kind == 'G';
  SetTitle(creation ? "ETF申购" : "ETF赎回");
  LabelOf(GetCtrlGroup().FindItem(kQuantityId))->text = creation ? "申购份数:" : "赎回份数:";
  if (ZylCtrlGroup_Item* button = GetCtrlGroup().FindItem(kFirstButtonId)) button->text = creation ? "申购" : "赎回";
  Invalidate();
}

void CZylWnd_ETFSGSH::Init() {
  m_dQuantity = 0;
  GetCtrlGroup().UpdateData(FALSE);
  if (m_pCode) m_pCode->SetFocus();
}

void CZylWnd_ETFSGSH::OnCommand(UINT id) {
  if (id == kFirstButtonId) SendCreationRedemption();
}

// A second request is held back while one is awaited. After that a code of six characters and at
// least one unit are required, in this order, so the first fault is the one reported.
BOOL CZylWnd_ETFSGSH::SendCreationRedemption() {
  if (RefusedWhileAwaited(tradectrl::kEtfCreation)) return FALSE;
  const std::string code = m_pCode ? EditText(*m_pCode) : "";
  if (code.size() != kFundCodeLength) {
    Refuse(kBadFundCodeText);
    return FALSE;
  }
  if (!GetCtrlGroup().UpdateData(TRUE) || m_dQuantity < 1) {
    Refuse(kBadUnitsText);
    return FALSE;
  }
  tagReq_Fun2511 request{};
  if (const tagAns_Fun1020_Ext* account = CurrentAccount()) request.account = AccountBlock(*account);
  request.cKind = m_cKind;
  win::CopyToField(request.szEtf, code);
  request.nUnits = static_cast<int>(m_dQuantity);
  return SendRecord(tradectrl::kEtfCreation, &request, sizeof request);
}

bool CZylWnd_ETFSGSH::IsOwnRequest(int requestCode) const { return requestCode == tradectrl::kEtfCreation; }

// The text with the contract number is prepared without regard to the outcome; the head goes along
// so that ShowAnswer can tell success from failure.
void CZylWnd_ETFSGSH::OnAnswer(int requestCode, int accountIndex) {
  tagTradeAnsHead head{};
  tagAns_Fun1010 answer{};
  ReadAnswer(requestCode, accountIndex, 0, &head, sizeof answer, &answer, 1);
  char text[96];
  std::snprintf(text, sizeof text, kFundPlacedFormat, win::FieldText(answer.szContract).c_str());
  ShowAnswer(head, text);
}

// ---- CZylList_ElemStock ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylList_ElemStock, CZylSelectList)

namespace {

// Expands to two arguments, offset and size, and so fills two parameters of ListColumn.
#define ORDWIN_MUSTER(field) offsetof(tag_ETFMuster, field), sizeof(tag_ETFMuster::field)
// Picks one double out of the price array, hence the step and size of 8 bytes.
#define ORDWIN_MUSTER_PRICE(type) offsetof(tag_ETFMuster, dPrices) + 8 * (type), 8

// The column table of the component list. Provided columns get their text from OnGetListItemInfo;
// the rest name the field of the record they show. The constants for the flag, price and amount
// columns depend on this order.
struct ElemColumns {
  ZylLISTCTRL_HEAD heads[kElemColumns];
  ElemColumns()
      : heads{
            ListColumn(kZylColRowNumber, 0, 4, 0, "序号", 40),
            ListColumn(kZylColText, ORDWIN_MUSTER(szCode), 0, "证券代码", 70),
            ListColumn(kZylColText, ORDWIN_MUSTER(szName), 0, "证券名称", 80),
            ListColumn(kZylColNumber, ORDWIN_MUSTER(nQuantity), 0, "股份数量", 70),
            ListColumn(kZylColProvided, ORDWIN_MUSTER(cCashFlag), 0, "现金替代", 60),
            ListColumn(kZylColDouble, ORDWIN_MUSTER(dPremiumRatio), 4, "溢价比例", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER(dCashAmount), 2, "替代金额", 80),
            ListColumn(kZylColProvided, ORDWIN_MUSTER_PRICE(tradectrl::kMusterLast), 3, "委托价格", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER_PRICE(tradectrl::kMusterLast), 3, "最新价", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER_PRICE(tradectrl::kMusterBid1), 3, "买一价", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER_PRICE(tradectrl::kMusterAsk1), 3, "卖一价", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER_PRICE(tradectrl::kMusterLimitUp), 3, "涨停价", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER_PRICE(tradectrl::kMusterLimitDown), 3, "跌停价", 70),
            ListColumn(kZylColDouble, ORDWIN_MUSTER_PRICE(tradectrl::kMusterReference), 3, "昨收价", 70),
            ListColumn(kZylColProvided, ORDWIN_MUSTER_PRICE(tradectrl::kMusterLast), 2, "金额", 90),
        } {
    // Numbers the columns by their place in the table, so inserting one needs no renumbering here.
    for (int i = 0; i < kElemColumns; ++i) heads[i].bColumn = static_cast<BYTE>(i);
  }
};

#undef ORDWIN_MUSTER_PRICE
#undef ORDWIN_MUSTER

// Counted from zero: row number, code, name and quantity come before it.
constexpr int kCashFlagColumn = 4;
constexpr int kAmountColumn = kElemColumns - 1;

const char* CashFlagText(char flag) {
  switch (flag) {
    case '0': return "禁止";
    case '1': return "允许";
    case '2': return "必须";
    default: return "";
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned pointer stays valid and
// is shared by all lists.
const ZylLISTCTRL_HEAD* CZylList_ElemStock::DefaultColumns() {
  static const ElemColumns columns;
  return columns.heads;
}

BOOL CZylList_ElemStock::SetFieldAndDataBuff() {
  return SetHeadDef(DefaultColumns(), kElemColumns, sizeof(tag_ETFMuster));
}

BOOL CZylList_ElemStock::OnSetListDataAndPrcType(const tag_ETFMuster* records, int count, int priceType) {
  // Clamped because PriceOf later uses it as an index into the component's prices.
  m_nPriceType = std::clamp(priceType, 0, tradectrl::kMusterPriceCount - 1);
  // Defines the columns on first use and leaves an existing definition alone.
  if (GetHeadCount() == 0) SetFieldAndDataBuff();
  const std::vector<tag_ETFMuster> rows = Bounded(records, count);
  return SetListData(rows.empty() ? nullptr : rows.data(), static_cast<int>(rows.size()));
}

int CZylList_ElemStock::OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor,
                                          COLORREF* background1, COLORREF* background2, int* icon,
                                          COLORREF* iconColor) {
  // The base list runs first and fills text, colours and icon; afterwards only the text of three
  // columns is replaced.
  const int answer =
      CZylSelectList::OnGetListItemInfo(col, line, flags, text, textColor, background1, background2, icon, iconColor);
  // The column passed in is a display position, so it is translated before being compared with
  // places in the column table.
  const int headIndex = GetDisplayColumnHead(col);
  const BYTE* row = GetItemData(GetDataBufferRecord(line));
  if (!row || (headIndex != kCashFlagColumn && headIndex != kPriceColumn && headIndex != kAmountColumn))
    return answer;
  tag_ETFMuster component;
  // Copied out because the row is a plain byte buffer, which need not be aligned for the record's
  // doubles.
  std::memcpy(&component, row, sizeof component);
  const double price = PriceOf(component, m_nPriceType);
  // Price and amount follow the chosen price type: 300 shares at 12.345 show 12.345 and 3703.50.
  const std::string shown = headIndex == kCashFlagColumn ? CashFlagText(component.cCashFlag)
                            : headIndex == kPriceColumn  ? Formatted("%.3f", price)
                                                         : Formatted("%.2f", component.nQuantity * price);
  win::CopyToField(text, kZylListCellTextSize, shown);
  return answer;
}

// ---- CZylWnd_ShowCalInfo -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_ShowCalInfo, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ShowCalInfo, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CZylWnd_ShowCalInfo::Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CWnd::Create(nullptr, title ? title : "", style, rect, parent, id);
}

// Slots count from 1 while the array counts from 0. Numbers outside the range are ignored here and
// read as 0 by GetFeeSlot.
void CZylWnd_ShowCalInfo::SetFeeSlot(int slot, int value) {
  if (slot >= 1 && slot <= kSlotCount) m_nFees[slot - 1] = value;
}

int CZylWnd_ShowCalInfo::GetFeeSlot(int slot) const {
  return slot >= 1 && slot <= kSlotCount ? m_nFees[slot - 1] : 0;
}

// Stores the input only; the lines and the profit stay as they are until OnSetCalETFInfo runs.
void CZylWnd_ShowCalInfo::OnSetData(const tag_ETFMuster* records, int count, ZylETFCreationRedemptionList list,
                                    LPCSTR choice) {
  m_components = Bounded(records, count);
  m_list = list;
  m_strChoice = choice ? choice : "";
}

// Commission with a minimum, plus stamp, plus a transfer fee per 1000 shares. For a value of
// 100000, a fee slot of 3 gives 30, which beats a minimum of 5; 2000 shares at a transfer slot of
// 1 add 2.
double CZylWnd_ShowCalInfo::TradeFee(double value, bool buying, int shares) const {
  // NaN is not caught by this test. It carries on into the stamp term and makes the total unknown,
  // as intended for a missing price.
  if (value <= 0) return 0;
  const double commission = std::max<double>(GetFeeSlot(kMinFee), value * GetFeeSlot(buying ? kBuyFee : kSellFee) /
                                                                      kPerMilleTenths);
  const double stamp = value * GetFeeSlot(buying ? kBuyStamp : kSellStamp) / kPerMilleTenths;
  const double transfer = shares / 1000.0 * GetFeeSlot(kTransferFee);
  return commission + stamp + transfer;
}

// Values the basket at the price a trade would meet: the first ask when buying, the first bid when
// selling. Cash components add their amount and no fees.
CZylWnd_ShowCalInfo::Side CZylWnd_ShowCalInfo::Basket(bool buying) const {
  Side side;
  for (const tag_ETFMuster& component : m_components) {
    if (component.cCashFlag == '2') {
      side.value += Figure(component.dCashAmount);
      continue;
    }
    const double value =
        component.nQuantity * Figure(PriceOf(component, buying ? tradectrl::kMusterAsk1 : tradectrl::kMusterBid1));
    side.value += value;
    side.fees += TradeFee(value, buying, component.nQuantity);
  }
  return side;
}

// Works out both directions of the arbitrage from the data stored by OnSetData. At a premium the
// basket is bought, turned into fund shares and these are sold; otherwise the fund is bought,
// redeemed and the basket sold. Without components no lines remain and the profit is 0.
void CZylWnd_ShowCalInfo::OnSetCalETFInfo() {
  m_lines.clear();
  m_dProfit = 0;
  if (!m_components.empty()) {
    // Only this exact text selects the premium direction; any other choice, including none, is
    // calculated as the opposite one.
    const bool premium = m_strChoice == kArbitragePremium;
    const Side basket = Basket(premium);
    const double fund = m_list.nUnit * Figure(m_dFundPrice);
    // The fund's own leg pays commission only.
    const double fundFee = fund > 0 ? std::max<double>(GetFeeSlot(kMinFee), fund * GetFeeSlot(premium ? kSellFee : kBuyFee) /
                                                                                  kPerMilleTenths)
                                    : 0;
    const double unitFee = fund * GetFeeSlot(premium ? kCreationFee : kRedemptionFee) / kPerMilleTenths;
    const double cash = Figure(m_list.dEstimatedCash);
    // Premium example: a fund worth 1010000, less 300 fund fee, 1000000 basket, 300 basket fees,
    // 1000 cash and 500 creation fee, leaves 7900. In the other direction basket and cash come in
    // and the fund is paid for, but fees are still subtracted.
    m_dProfit = premium ? fund - fundFee - basket.value - basket.fees - cash - unitFee
                        : basket.value - basket.fees + cash - fund - fundFee - unitFee;
    m_lines = {
        m_strChoice,
        Formatted(premium ? "买入一篮子股票: %.2f" : "卖出一篮子股票: %.2f", basket.value),
        Formatted("股票交易费用: %.2f", basket.fees),
        Formatted("现金差额: %.2f", cash),
        Formatted(premium ? "申购费用: %.2f" : "赎回费用: %.2f", unitFee),
        Formatted(premium ? "卖出基金: %.2f" : "买入基金: %.2f", fund),
        Formatted("基金交易费用: %.2f", fundFee),
        Formatted("预计盈亏: %.2f", m_dProfit),
    };
  }
  // The calculation also works before the window is created; only the repaint needs a handle.
  if (GetSafeHwnd()) Invalidate();
}

// Reports the background as done, because OnPaint fills the entire client area itself and erasing
// first would cause flicker.
BOOL CZylWnd_ShowCalInfo::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylWnd_ShowCalInfo::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 240));
  dc.SetBkMode(TRANSPARENT);
  constexpr int kLineHeight = 20;
  int top = 8;
  // Lines start at 8 and step by 20, so the eight lines of a full result end with one at 148.
  for (const std::string& line : m_lines) {
    dc.TextOut(10, top, line.c_str());
    top += kLineHeight;
  }
}
