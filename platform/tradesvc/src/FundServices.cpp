// The trading server stand-in's open-end funds and customer data (all under m_mutex): fund information and
// quotes, fund orders and appointments, the fund order and share queries, agreements, the risk check, fund
// account opening, and the customer data query and change.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Answers.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/TradeServerStandIn.h"
#include "win/textfield.h"

namespace tradesvc {

using namespace tradectrl;
using namespace answers;

namespace {

// Largest amount or share count accepted from a request. In units of 1/10000 it is about 1e17,
// well inside the range of a 64-bit integer.
constexpr double kMostAmount = 9999999999900.0;
// Text of the refusals with code 100, used when a request can't be read as its record or carries
// the wrong query kinds.
constexpr char kBadRecord[] = "请求格式错误";

// A money or share count of a request in 1/10000 (to the cent); false when it is not a positive amount.
bool TakeAmount(double value, std::int64_t& amount) {
  // The finite test keeps NaN and infinity away from llround. The lower bound is the smallest
  // value that still rounds up to a cent: 0.005 * 100 is 0.5, which rounds to 1 and becomes 100
  // units.
  if (!std::isfinite(value) || value < 0.005 || value > kMostAmount) return false;
  amount = std::llround(value * 100) * (kPriceUnit / 100);
  return true;
}

// shares (1/10000) worth amount (1/10000) at the price (1/10000 per share), and back.
std::int64_t SharesFor(std::int64_t amount, std::int64_t price) { return amount * kPriceUnit / price; }
std::int64_t ValueOf(std::int64_t shares, std::int64_t price) {
  // Whole shares and the fraction are multiplied separately to keep the products small; the rest
  // below a unit is dropped. For 123.4567 shares at 1.25: 123 * 12500 = 1537500, plus 4567 * 12500
  // / 10000 = 5708, gives 1543208, or 154.3208.
  return shares / kPriceUnit * price + shares % kPriceUnit * price / kPriceUnit;
}

// Size selects the instance of the order answer record, and each order handler passes the one for
// its own reply. Apart from the contract number the record keeps its initial values.
template <std::size_t Size>
AnswerSet ContractSet(const std::string& contract) {
  std::vector<tagAns_FundOrder<Size>> answer(1);
  win::CopyToField(answer[0].szContract, contract);
  return SetOf(answer);
}

// A set of one record of size bytes with the text at its start (or all zero).
AnswerSet PlainSet(std::size_t size, const std::string& text = {}) {
  // Built from raw bytes because the callers know just the size of the answer, not a record type
  // for it.
  AnswerSet set{static_cast<std::uint32_t>(size), 1, WipedBytes(size, 0)};
  win::CopyToField(reinterpret_cast<char*>(set.records.data()), size, text);
  return set;
}

// Covers direct buying and appointments to buy. FundOrders shows the remaining kinds, conversion
// and dividend choice among them, on the sell side.
bool IsBuyKind(int kind) {
  return kind == kFundKindSubscribe || kind == kFundKindPurchase || kind == kFundKindBookSubscribe ||
         kind == kFundKindBookPurchase;
}

}  // namespace

// What the head of a fund request named, checked.
struct TradeServerStandIn::FundParty {
  // Money account as named in the request; the key for holdings, agreements and orders.
  std::string fundsAccount;
  // Not const, because FundBuy and FundRedeem change the available balance through it.
  FundAccount* money = nullptr;
  // This and the fund point into m_fundOffice, so they are good only during the request, while
  // m_mutex is held.
  const TaAccount* account = nullptr;
  const OpenFund* fund = nullptr;
};

// The one list of fund request codes: IsFundRequest reads it too, so adding an entry also makes
// the code recognised. Four query codes share FundOrders, which looks at the request code again to
// choose its rows.
const std::map<int, TradeServerStandIn::Handler>& TradeServerStandIn::FundHandlers() {
  static const std::map<int, Handler> kHandlers = {
      {kFundInfoQuery, &TradeServerStandIn::FundInfo},
      {kFundQuote, &TradeServerStandIn::FundQuote},
      {kFundBuy, &TradeServerStandIn::FundBuy},
      {kFundRedeem, &TradeServerStandIn::FundRedeem},
      {kFundConvert, &TradeServerStandIn::FundConvert},
      {kFundDividendMode, &TradeServerStandIn::FundDividendMode},
      {kFundBookBuy, &TradeServerStandIn::FundBookBuy},
      {kFundBookRedeem, &TradeServerStandIn::FundBookRedeem},
      {kFundOrdersQuery, &TradeServerStandIn::FundOrders},
      {kFundCancellableQuery, &TradeServerStandIn::FundOrders},
      {kFundOrderHistory, &TradeServerStandIn::FundOrders},
      {kFundFillHistory, &TradeServerStandIn::FundOrders},
      {kFundSharesQuery, &TradeServerStandIn::FundShares},
      {kFundPactQuery, &TradeServerStandIn::PactQuery},
      {kFundPactEdit, &TradeServerStandIn::PactEdit},
      {kFundRiskCheck, &TradeServerStandIn::RiskCheck},
      {kFundAccountOpen, &TradeServerStandIn::AccountOpen},
      {kCustomerDataQuery, &TradeServerStandIn::CustomerData},
      {kCustomerDataChange, &TradeServerStandIn::CustomerDataChange},
  };
  return kHandlers;
}

bool TradeServerStandIn::IsFundRequest(int requestCode) { return FundHandlers().contains(requestCode); }

// Returns a copy made under the lock, so the caller can read it at leisure while requests go on
// changing the original.
FundOffice TradeServerStandIn::Funds() const {
  std::lock_guard lock(m_mutex);
  return m_fundOffice;
}

// Resolves the head step by step, each lookup relying on the one before: money account, company,
// fund account at that company, fund of that company. An empty result means the three pointers in
// party are set; after a refusal party may be half filled and must not be used.
std::optional<AnswerFrame> TradeServerStandIn::CheckFundHead(const Connection& connection,
                                                             const RequestFrame& request,
                                                             const tagFundOrderHead& head, FundParty& party) {
  party.fundsAccount = win::FieldText(head.account.szFundAccount);
  party.money = FundOf(connection, head.account);
  if (!party.money) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string company = win::FieldText(head.szCompany);
  if (!m_fundOffice.FindCompany(company)) return Refusal(request, "140", "基金公司不存在");
  party.account = m_fundOffice.FindAccount(party.fundsAccount, company);
  // Having an account at the company is not enough; the number sent must equal the stored one.
  if (!party.account || party.account->account != win::FieldText(head.szTaAccount))
    return Refusal(request, "141", "基金账号不符");
  party.fund = m_fundOffice.FindFund(win::FieldText(head.szFund));
  // The fund is found by code alone, so its company and inner code are compared here. Otherwise a
  // fund of one company could be ordered through an account at another.
  if (!party.fund || party.fund->company != company || party.fund->inner != win::FieldText(head.szFundInner))
    return Refusal(request, "142", "基金代码不存在");
  return std::nullopt;
}

// Common start of the order handlers and PactEdit, whose records have a head member of the same
// type. Callers return the refusal at once if there is one.
template <class Order>
std::optional<AnswerFrame> TradeServerStandIn::ReadFundOrder(const Connection& connection, const RequestFrame& request,
                                                             Order& order, FundParty& party) {
  if (!As(request, order)) return Refusal(request, "100", kBadRecord);
  // Wiped before the checks, so that no refusal path leaves the password in this copy.
  Wipe(order.head.account.szPassword, sizeof order.head.account.szPassword);
  return CheckFundHead(connection, request, order.head, party);
}

// Takes the order with an empty contract, fills it in and returns it for the answer. Handlers call
// it after their checks, so a refused order draws no contract number and leaves no entry.
std::string TradeServerStandIn::RecordFundOrder(FundOrder order) {
  order.contract = NextContract();
  m_fundOffice.orders.push_back(order);
  return order.contract;
}

// Answers with two sets, companies first and funds second. The funds are listed for every company,
// whether or not the customer has an account there.
AnswerFrame TradeServerStandIn::FundInfo(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1079 asked;
  if (!As(request, asked)) return Refusal(request, "100", kBadRecord);
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  if (asked.cKind4 != kFundQueryKind4 || asked.cKind1 != kFundQueryKind1) return Refusal(request, "100", kBadRecord);
  if (!FundOf(connection, asked.account)) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundsAccount = win::FieldText(asked.account.szFundAccount);
  // Every company, so that an account can be opened at one where the customer has none.
  std::vector<tagAns_Fun1079_Company> companies;
  for (const FundCompany& company : m_fundOffice.companies) {
    tagAns_Fun1079_Company& record = companies.emplace_back();
    win::CopyToField(record.szCustomer, connection.customer);
    win::CopyToField(record.szFundAccount, fundsAccount);
    win::CopyToField(record.szCompany, company.code);
    win::CopyToField(record.szCompanyName, company.name);
    // Without an account at the company the three fields below stay empty, which is what tells
    // such a company from one already opened.
    if (const TaAccount* account = m_fundOffice.FindAccount(fundsAccount, company.code)) {
      win::CopyToField(record.szTaAccount, account->account);
      win::CopyToField(record.szTradeAccount, account->tradeAccount);
      win::CopyToField(record.szAttribute, "正常");
    }
  }
  std::vector<tagAns_Fun1079_Fund> funds;
  for (const OpenFund& fund : m_fundOffice.funds) {
    tagAns_Fun1079_Fund& record = funds.emplace_back();
    win::CopyToField(record.szCompany, fund.company);
    win::CopyToField(record.szFund, fund.code);
    win::CopyToField(record.szFundInner, fund.inner);
    win::CopyToField(record.szFundName, fund.name);
    record.cCurrency = fund.currency;
    record.cCharge = fund.charge;
    record.cDividend = fund.dividend;
    record.cSubscribeMode = fund.subscribeMode;
    record.cStatus = fund.status;
    win::CopyToField(record.szStatusText, fund.statusText);
    // Prices go out as integers in units of 1/10000. The casts fit because ReadFund refuses prices
    // above INT32_MAX.
    record.nIssuePrice = static_cast<int>(fund.issuePrice);
    record.nNetValue = static_cast<int>(fund.netValue);
    record.dTotalShares = AsDouble(fund.totalShares);
  }
  return Success(request, "查询成功", {SetOf(companies), SetOf(funds)});
}

AnswerFrame TradeServerStandIn::FundQuote(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1082 asked;
  if (!As(request, asked)) return Refusal(request, "100", kBadRecord);
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  // The quote request has its own layout, so its fields are gathered into an order head and pass
  // the same checks as an order.
  tagFundOrderHead head{};
  head.account = asked.account;
  std::memcpy(head.szCompany, asked.szCompany, sizeof head.szCompany);
  std::memcpy(head.szTaAccount, asked.szTaAccount, sizeof head.szTaAccount);
  std::memcpy(head.szTradeAccount, asked.szTradeAccount, sizeof head.szTradeAccount);
  std::memcpy(head.szFund, asked.szFund, sizeof head.szFund);
  std::memcpy(head.szFundInner, asked.szFundInner, sizeof head.szFundInner);
  FundParty party;
  if (auto refusal = CheckFundHead(connection, request, head, party)) return *std::move(refusal);
  std::vector<tagAns_Fun1082> answer(1);
  const int tolerance = m_fundOffice.RiskToleranceOf(connection.customer);
  // The zero case must come first: fund risk starts at 1, so an unevaluated customer would
  // otherwise count as unmatched. With tolerance 3, a fund of risk 3 matches and one of risk 4
  // does not.
  answer[0].cRiskMatch = tolerance == 0             ? kRiskNotEvaluated
                         : party.fund->risk > tolerance ? kRiskUnmatched
                                                        : kRiskMatched;
  // Indexing adds a zero entry when the account holds none of this fund; FundShares skips such
  // entries.
  answer[0].dRedeemable = AsDouble(m_fundOffice.shares[party.fundsAccount][party.fund->code]);
  answer[0].dAvailable = AsDouble(party.money->available);
  return Success(request, "查询成功", {SetOf(answer)});
}

// Carried out at once: money is taken, shares are credited and the order is recorded as done.
// Nothing changes until the last check has passed.
AnswerFrame TradeServerStandIn::FundBuy(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1070 order;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.nKind != kFundKindSubscribe && order.nKind != kFundKindPurchase)
    return Refusal(request, "106", "委托类别不正确");
  std::int64_t amount = 0;
  if (!TakeAmount(order.dAmount, amount)) return Refusal(request, "107", "委托金额不正确");
  // Subscribing is priced at the issue price, purchasing at the net value.
  const std::int64_t price = order.nKind == kFundKindSubscribe ? party.fund->issuePrice : party.fund->netValue;
  // Catches funds stored with an issue price of 0, and so also keeps SharesFor from dividing by
  // zero.
  if (price <= 0) return Refusal(request, "143", "该基金不在认购期");
  if (amount > party.money->available)
    return Refusal(request, "110", "可用资金不足，可用" + Money(party.money->available));
  party.money->available -= amount;
  // 1000.00 at a price of 1.25 is 10000000 * 10000 / 12500 = 8000000, or 800 shares. A remainder
  // below 1/10000 share is dropped.
  const std::int64_t shares = SharesFor(amount, price);
  m_fundOffice.shares[party.fundsAccount][party.fund->code] += shares;
  const std::string contract =
      RecordFundOrder({{}, party.fundsAccount, party.fund->code, order.nKind, amount, shares, 0, true});
  return Success(request, "委托已受理", {ContractSet<133>(contract)});
}

// Reads and checks a share count without deducting it. Redeeming and converting subtract it
// themselves; an appointment leaves the holding as it is.
std::optional<AnswerFrame> TradeServerStandIn::TakeShares(const RequestFrame& request, const FundParty& party,
                                                          double asked, std::int64_t& shares) {
  // The count goes through the same conversion as money, so it is rounded to two decimals before
  // it is compared with the holding.
  if (!TakeAmount(asked, shares)) return Refusal(request, "107", "委托份额不正确");
  if (shares > m_fundOffice.shares[party.fundsAccount][party.fund->code])
    return Refusal(request, "111", "可用份额不足");
  return std::nullopt;
}

// The reverse of FundBuy, priced at the net value and credited to the available balance at once.
// 800 shares at 1.25 bring back 1000.00.
AnswerFrame TradeServerStandIn::FundRedeem(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1071 order;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.nKind != kFundKindRedeem) return Refusal(request, "106", "委托类别不正确");
  std::int64_t shares = 0;
  if (auto refusal = TakeShares(request, party, order.dShares, shares)) return *std::move(refusal);
  m_fundOffice.shares[party.fundsAccount][party.fund->code] -= shares;
  const std::int64_t value = ValueOf(shares, party.fund->netValue);
  party.money->available += value;
  const std::string contract =
      RecordFundOrder({{}, party.fundsAccount, party.fund->code, order.nKind, value, shares, 0, true});
  return Success(request, "赎回已受理", {ContractSet<134>(contract)});
}

AnswerFrame TradeServerStandIn::FundConvert(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1073 order;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.nKind != kFundKindConvert) return Refusal(request, "106", "委托类别不正确");
  const OpenFund* target = m_fundOffice.FindFund(win::FieldText(order.szTargetFund));
  // Both pointers come from the same list, so comparing them is enough to refuse a conversion of a
  // fund into itself.
  if (!target || target->company != party.fund->company || target == party.fund ||
      target->inner != win::FieldText(order.szTargetInner))
    return Refusal(request, "144", "转入基金不正确");
  // The choice is checked for validity but has no effect on the conversion, which is carried out
  // in full.
  if (order.cLargeRedemption != kLargeRedemptionCancel && order.cLargeRedemption != kLargeRedemptionDefer)
    return Refusal(request, "106", "巨额赎回方式不正确");
  std::int64_t shares = 0;
  if (auto refusal = TakeShares(request, party, order.dShares, shares)) return *std::move(refusal);
  auto& held = m_fundOffice.shares[party.fundsAccount];
  held[party.fund->code] -= shares;
  const std::int64_t value = ValueOf(shares, party.fund->netValue);
  // The value moves straight from one fund to the other and the cash balance is untouched. 100
  // shares at 2.00 are worth 200.00, which at 1.25 gives 160 shares of the target.
  held[target->code] += SharesFor(value, target->netValue);
  // Recorded once, under the fund converted from, with the shares given up and their value.
  const std::string contract =
      RecordFundOrder({{}, party.fundsAccount, party.fund->code, order.nKind, value, shares, 0, true});
  return Success(request, "转换已受理", {ContractSet<159>(contract)});
}

AnswerFrame TradeServerStandIn::FundDividendMode(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1074 order;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.nKind != kFundKindDividend) return Refusal(request, "106", "委托类别不正确");
  if (order.cDividendChoice != kDividendReinvest && order.cDividendChoice != kDividendCash)
    return Refusal(request, "106", "分红方式不正确");
  // One choice per money account and fund; a later request replaces it. Holding shares of the fund
  // is not required.
  m_fundOffice.dividendChoices[{party.fundsAccount, party.fund->code}] = order.cDividendChoice;
  // Recorded with zero amount and shares so that the request gets a contract number; it therefore
  // also shows up in the order queries.
  const std::string contract = RecordFundOrder({{}, party.fundsAccount, party.fund->code, order.nKind, 0, 0, 0, true});
  return Success(request, "分红方式已受理", {ContractSet<122>(contract)});
}

// Notes an appointment without carrying it out: no money is checked or set aside, and shares stay
// 0 because no price is applied yet.
AnswerFrame TradeServerStandIn::FundBookBuy(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1080 order;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.nKind != kFundKindBookSubscribe && order.nKind != kFundKindBookPurchase)
    return Refusal(request, "106", "委托类别不正确");
  if (!IsDate(order.nBookDate)) return Refusal(request, "145", "预约日期不正确");
  std::int64_t amount = 0;
  if (!TakeAmount(order.dAmount, amount)) return Refusal(request, "107", "委托金额不正确");
  // The final false marks the order as not done, which keeps it in the query for waiting
  // appointments and out of the fills.
  const std::string contract = RecordFundOrder(
      {{}, party.fundsAccount, party.fund->code, order.nKind, amount, 0, order.nBookDate, false});
  return Success(request, "预约已受理", {ContractSet<137>(contract)});
}

AnswerFrame TradeServerStandIn::FundBookRedeem(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1081 order;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.nKind != kFundKindBookRedeem) return Refusal(request, "106", "委托类别不正确");
  if (!IsDate(order.nBookDate)) return Refusal(request, "145", "预约日期不正确");
  std::int64_t shares = 0;
  // The holding must cover the count at the time of booking, yet it is not reduced.
  if (auto refusal = TakeShares(request, party, order.dShares, shares)) return *std::move(refusal);
  // The amount is left at 0, since the shares are not valued at booking.
  const std::string contract = RecordFundOrder(
      {{}, party.fundsAccount, party.fund->code, order.nKind, 0, shares, order.nBookDate, false});
  return Success(request, "预约已受理", {ContractSet<138>(contract)});
}

// 1075 the day's fund orders, 1076 the appointments still waiting, 1077 every fund order, 1078 the ones
// carried out (as fills).  Shares are shown whole.
AnswerFrame TradeServerStandIn::FundOrders(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", kBadRecord);
  const FundAccount* money = FundOf(connection, account);
  if (!money) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundsAccount = win::FieldText(account.szFundAccount);
  std::vector<tagOrdwinOrderRow> orders;
  std::vector<tagOrdwinFillRow> fills;
  for (const FundOrder& order : m_fundOffice.orders) {
    if (order.fundsAccount != fundsAccount) continue;
    // These two filters are opposites: waiting appointments against orders carried out. The other
    // two request codes pass both and get the account's orders in either state.
    if (request.requestCode == kFundCancellableQuery && order.done) continue;
    if (request.requestCode == kFundFillHistory && !order.done) continue;
    const OpenFund* fund = m_fundOffice.FindFund(order.fund);
    // Generic because the order row and the fill row are different types that share these field
    // names. A fund that can't be found leaves the name empty and the price 0.
    const auto fill = [&](auto& row) {
      win::CopyToField(row.szFundAccount, fundsAccount);
      win::CopyToField(row.szContract, order.contract);
      win::CopyToField(row.szStock, order.fund);
      win::CopyToField(row.szStockName, fund ? fund->name : "");
      row.cSide = IsBuyKind(order.kind) ? 'B' : 'S';
      // Carries the appointment date; it is 0 for orders carried out directly.
      row.nTime = order.bookDate;
      // Integer division drops the fraction, so 800.5 shares, stored as 8005000, show as 800.
      row.nQuantity = static_cast<int>(order.shares / kPriceUnit);
      // This is the fund's current net value, not the price at which the order was carried out,
      // since FundOrder is given no price.
      row.dPrice = fund ? AsDouble(fund->netValue) : 0;
    };
    if (request.requestCode == kFundFillHistory) {
      tagOrdwinFillRow& row = fills.emplace_back();
      fill(row);
      row.dAmount = AsDouble(order.amount);
    } else {
      tagOrdwinOrderRow& row = orders.emplace_back();
      fill(row);
      row.cState = order.done ? kOrderStateFilled : kOrderStateOpen;
      // Orders are either waiting or complete here, so the filled quantity is nothing or the
      // whole.
      row.nFilled = order.done ? row.nQuantity : 0;
      row.dFillPrice = order.done ? row.dPrice : 0;
    }
  }
  // Chosen by the request code and not by which list has rows, because both may be empty.
  AnswerSet rows = request.requestCode == kFundFillHistory ? SetOf(fills) : SetOf(orders);
  return Success(request, "查询成功", {SetOf(MoneyRecord(fundsAccount, *money)), std::move(rows)});
}

// 1083: the money record and the fund shares held, as holdings rows.
AnswerFrame TradeServerStandIn::FundShares(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", kBadRecord);
  const FundAccount* money = FundOf(connection, account);
  if (!money) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundsAccount = win::FieldText(account.szFundAccount);
  std::vector<tagAns_Fun1023> holdings;
  for (const auto& [code, shares] : m_fundOffice.shares[fundsAccount]) {
    const OpenFund* fund = m_fundOffice.FindFund(code);
    // Skips entries left at zero by a full redemption or added by a quote, and holdings whose fund
    // is unknown.
    if (shares <= 0 || !fund) continue;
    tagAns_Fun1023& holding = holdings.emplace_back();
    win::CopyToField(holding.szFundAccount, fundsAccount);
    win::CopyToField(holding.szStock, code);
    win::CopyToField(holding.szStockName, fund->name);
    // Whole shares alone are shown, so a holding of less than one share appears as a row with 0.
    holding.nShares = static_cast<int>(shares / kPriceUnit);
  }
  return Success(request, "查询成功", {SetOf(MoneyRecord(fundsAccount, *money)), SetOf(holdings)});
}

AnswerFrame TradeServerStandIn::PactQuery(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1084 asked;
  if (!As(request, asked)) return Refusal(request, "100", kBadRecord);
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  if (asked.cKind4 != kFundQueryKind4 || asked.cKind1 != kFundQueryKind1) return Refusal(request, "100", kBadRecord);
  if (!FundOf(connection, asked.account)) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundsAccount = win::FieldText(asked.account.szFundAccount);
  std::vector<tagAns_Fun1084> pacts;
  // Agreements of the other money accounts are passed over. An account without any gets a
  // successful answer with an empty set.
  for (const auto& [account, pact] : m_fundOffice.pacts)
    if (account == fundsAccount) pacts.push_back(pact);
  return Success(request, "查询成功", {SetOf(pacts)});
}

// Adds, changes or deletes an agreement. The head is checked for all three, so even a deletion has
// to name a valid company, fund account and fund.
AnswerFrame TradeServerStandIn::PactEdit(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1085 edit;
  FundParty party;
  if (auto refusal = ReadFundOrder(connection, request, edit, party)) return *std::move(refusal);
  auto& pacts = m_fundOffice.pacts;
  const std::string code = win::FieldText(edit.szPact);
  // The money account is part of the match, so an agreement code belonging to another account
  // counts as not found.
  const auto found = std::ranges::find_if(pacts, [&](const auto& pact) {
    return pact.first == party.fundsAccount && win::FieldText(pact.second.szPact) == code;
  });
  const bool adding = edit.cOperation == kPactAdd;
  if (!adding && edit.cOperation != kPactModify && edit.cOperation != kPactDelete)
    return Refusal(request, "106", "操作类别不正确");
  // Must precede the uses of found below: erasing or following the end iterator would be
  // undefined. When adding, the search result is ignored.
  if (!adding && found == pacts.end()) return Refusal(request, "146", "协议不存在");
  std::vector<tagAns_Fun1085> answer(1);
  win::CopyToField(answer[0].szContract, NextContract());
  // Returns before the amount and period checks, as a deletion doesn't use those fields.
  if (edit.cOperation == kPactDelete) {
    pacts.erase(found);
    return Success(request, "协议已删除", {SetOf(answer)});
  }
  std::int64_t amount = 0;
  if (!TakeAmount(edit.dAmount, amount)) return Refusal(request, "107", "委托金额不正确");
  if (edit.nPeriodCount <= 0 || !IsDate(edit.nNextDebitDate)) return Refusal(request, "147", "扣款周期或日期不正确");
  // Comes after the last refusal, so a rejected addition leaves no blank agreement behind. From
  // here on, adding and modifying fill the same record.
  tagAns_Fun1084& pact = adding ? pacts.emplace_back(party.fundsAccount, tagAns_Fun1084{}).second : found->second;
  // A new agreement gets the next number, 7 becoming P000007; a modified one keeps the code it was
  // found by.
  if (adding) {
    char number[16];
    std::snprintf(number, sizeof number, "P%06d", m_nextPact++);
    win::CopyToField(pact.szPact, number);
  }
  // Not null, since CheckFundHead has already found this company and matched the fund to it.
  const FundCompany* company = m_fundOffice.FindCompany(party.fund->company);
  win::CopyToField(pact.szCustomer, connection.customer);
  win::CopyToField(pact.szFundAccount, party.fundsAccount);
  win::CopyToField(pact.szCompany, company->code);
  win::CopyToField(pact.szCompanyName, company->name);
  // Account and fund details are copied from the office's own records, not from the request. A
  // modification may thus move the agreement to another fund.
  win::CopyToField(pact.szTaAccount, party.account->account);
  win::CopyToField(pact.szTradeAccount, party.account->tradeAccount);
  win::CopyToField(pact.szFund, party.fund->code);
  win::CopyToField(pact.szFundInner, party.fund->inner);
  win::CopyToField(pact.szFundName, party.fund->name);
  win::CopyToField(pact.szBroker, win::FieldText(edit.szBroker));
  win::CopyToField(pact.szAgency, win::FieldText(edit.szAgency));
  win::CopyToField(pact.szRemark, win::FieldText(edit.szRemark));
  pact.cPactKind = edit.cPactKind;
  pact.cCurrency = edit.cCurrency;
  pact.cCharge = edit.cCharge;
  pact.cPeriodType = edit.cPeriodType;
  pact.nPeriodCount = edit.nPeriodCount;
  pact.nNextDebitDate = edit.nNextDebitDate;
  pact.nTerm = edit.nTerm;
  pact.nAllowedFailures = edit.nAllowedFailures;
  pact.nValidYears = edit.nValidYears;
  pact.nTradeKind = edit.nTradeKind;
  // Stores the amount after rounding to the cent, not the raw number of the request.
  pact.dAmount = AsDouble(amount);
  // A discount of NaN or infinity is stored as 0, so it can't reach later query answers.
  pact.dDiscount = std::isfinite(edit.dDiscount) ? edit.dDiscount : 0;
  return Success(request, adding ? "协议已增加" : "协议已修改", {SetOf(answer)});
}

AnswerFrame TradeServerStandIn::RiskCheck(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1087 asked;
  if (!As(request, asked)) return Refusal(request, "100", kBadRecord);
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  if (!FundOf(connection, asked.account)) return Refusal(request, "103", "资金账号不属于本客户");
  std::vector<tagAns_Fun1087> answer(1);
  // Despite its name the field carries one of two codes, evaluated or unevaluated. The tolerance
  // belongs to the customer, so the answer is the same for each of the customer's money accounts.
  answer[0].cNotEvaluated = m_fundOffice.RiskToleranceOf(connection.customer) > 0 ? kRiskEvaluated : kRiskUnevaluated;
  return Success(request, "查询成功", {SetOf(answer)});
}

AnswerFrame TradeServerStandIn::AccountOpen(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1086 opening;
  if (!As(request, opening)) return Refusal(request, "100", kBadRecord);
  Wipe(opening.account.szPassword, sizeof opening.account.szPassword);
  // Ownership is decided and the needed texts are copied out before the whole record is wiped
  // below; opening must not be read after that. The refusals come later and work from the copies.
  const bool owned = FundOf(connection, opening.account) != nullptr;
  const std::string fundsAccount = win::FieldText(opening.account.szFundAccount);
  const std::string company = win::FieldText(opening.szCompany);
  std::string taAccount = win::FieldText(opening.szTaAccount);
  Wipe(&opening, sizeof opening);
  if (!owned) return Refusal(request, "103", "资金账号不属于本客户");
  if (!m_fundOffice.FindCompany(company)) return Refusal(request, "140", "基金公司不存在");
  // Keeps to one fund account per money account and company, the same rule ReadAccount applies to
  // the fixture.
  if (m_fundOffice.FindAccount(fundsAccount, company)) return Refusal(request, "148", "已在该基金公司开户");
  // Opening requires a risk evaluation, whereas the order handlers do not look at the tolerance.
  if (m_fundOffice.RiskToleranceOf(connection.customer) == 0)
    return Refusal(request, "149", "尚未进行风险承受能力评估");
  char number[16];
  std::snprintf(number, sizeof number, "%06d", m_nextTaAccount++);
  // A number sent by the customer is kept and one is made up only when the field is empty. With
  // the counter at 42 the accounts are TA000042 and JY000042, and the trade account is formed that
  // way in either case.
  if (taAccount.empty()) taAccount = "TA" + std::string(number);
  m_fundOffice.accounts.push_back({fundsAccount, company, taAccount, "JY" + std::string(number)});
  // The fund account number goes back in the answer, which is how the customer learns a number
  // made up here.
  return Success(request, "基金开户成功", {PlainSet(kFundAccountOpenAnswerSize, taAccount)});
}

AnswerFrame TradeServerStandIn::CustomerData(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1005 asked;
  if (!As(request, asked)) return Refusal(request, "100", kBadRecord);
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  if (!FundOf(connection, asked.account)) return Refusal(request, "103", "资金账号不属于本客户");
  // Profiles are kept by money account, so two accounts of one customer can have different data.
  const auto profile = m_fundOffice.profiles.find(win::FieldText(asked.account.szFundAccount));
  if (profile == m_fundOffice.profiles.end()) return Refusal(request, "150", "没有客户资料");
  return Success(request, "查询成功", {SetOf(std::vector<tagAns_Fun1005>{profile->second})});
}

// The document stays as the back office has it: a change that does not hand it back unchanged is refused,
// so a form that never read the customer's data cannot blank it.
AnswerFrame TradeServerStandIn::CustomerDataChange(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1006 change;
  if (!As(request, change)) return Refusal(request, "100", kBadRecord);
  // The work is done in a separate function so that its several returns all lead back here, where
  // the record with the password and personal data is wiped.
  AnswerFrame answer = ChangeCustomerData(connection, request, change);
  Wipe(&change, sizeof change);
  return answer;
}

// Makes its checks before the first write, so a refused change leaves the stored profile as it
// was.
AnswerFrame TradeServerStandIn::ChangeCustomerData(const Connection& connection, const RequestFrame& request,
                                                   const tagReq_Fun1006& change) {
  if (!FundOf(connection, change.account)) return Refusal(request, "103", "资金账号不属于本客户");
  const auto found = m_fundOffice.profiles.find(win::FieldText(change.account.szFundAccount));
  if (found == m_fundOffice.profiles.end()) return Refusal(request, "150", "没有客户资料");
  tagAns_Fun1005& profile = found->second;
  if (change.cIdKind != profile.cIdKind || win::FieldText(change.szIdNumber) != win::FieldText(profile.szIdNumber))
    return Refusal(request, "151", "证件信息不符");
  // The contact address is the one text that must be filled in; the others may be sent empty and
  // then replace the stored value.
  if (win::FieldText(change.szAddress).empty()) return Refusal(request, "152", "联系地址不能为空");
  // The same digit ranges as ReadProfile accepts for method and frequency.
  if (change.cContactMethod < '0' || change.cContactMethod > '6' || change.cContactFrequency < '0' ||
      change.cContactFrequency > '3')
    return Refusal(request, "153", "联络方式或频率不正确");
  // Writes straight into the stored profile. Document kind and number were compared above and are
  // not written, and the sex code is neither compared nor changed.
  win::CopyToField(profile.szIdAddress, win::FieldText(change.szIdAddress));
  profile.cContactMethod = change.cContactMethod;
  profile.cContactFrequency = change.cContactFrequency;
  win::CopyToField(profile.szAddress, win::FieldText(change.szAddress));
  win::CopyToField(profile.szPostcode, win::FieldText(change.szPostcode));
  win::CopyToField(profile.szPhone, win::FieldText(change.szPhone));
  win::CopyToField(profile.szMobile, win::FieldText(change.szMobile));
  win::CopyToField(profile.szPager, win::FieldText(change.szPager));
  win::CopyToField(profile.szFax, win::FieldText(change.szFax));
  win::CopyToField(profile.szEmail, win::FieldText(change.szEmail));
  // The answer is a single record of zero bytes, as there is nothing to report beyond success.
  return Success(request, "客户资料修改成功", {PlainSet(kCustomerDataChangeAnswerSize)});
}

}  // namespace tradesvc
