// The trading server stand-in's requests beyond plain orders and queries: other orders, credit accounts'
// orders, the password change, bank transfers and exchange-traded funds (all under m_mutex).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include "Answers.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/TradeServerStandIn.h"
#include "win/textfield.h"

namespace tradesvc {

using namespace tradectrl;
using namespace answers;

namespace {

// The longest new password ChangePassword accepts, counted in bytes; ReadCustomer in
// BackOffice.cpp holds the passwords it reads to the same 15.
constexpr std::size_t kMostPasswordBytes = 15;
// EtfCreation takes 1 to this many units a request, which also keeps units times an int share
// count far inside 64 bits.
constexpr int kMostCreationUnits = 100;

// Whether shares held plus the change still fit the holding's int.
bool SharesFit(int shares, std::int64_t change) {
  // The int64 change makes the sum 64-bit, so 2147483647 held plus 1 becomes 2147483648 and is
  // refused instead of overflowing. A sum below zero is refused as well.
  const std::int64_t after = shares + change;
  return after >= 0 && after <= std::numeric_limits<int>::max();
}

// The order fields of a record laid out as 1010 (1013 keeps the same places).
template <class Record>
tagReq_Fun1010 AsOrder(const Record& record) {
  // The assert proves only that the sizes agree. That the fields also sit at the same offsets is
  // up to whoever picks the Record type.
  static_assert(sizeof(Record) == sizeof(tagReq_Fun1010));
  tagReq_Fun1010 order;
  std::memcpy(&order, &record, sizeof order);
  return order;
}

}  // namespace

// Runs CheckOrder on the record copied into the 1010 layout, then settles at once by kind, at the
// order's own price and without looking at a quote. Only what the customer gives up is booked
// here: money for the paying kinds, shares for the delivering ones, both for an exercise.
AnswerFrame TradeServerStandIn::OtherOrder(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1013 other;
  if (!As(request, other)) return Refusal(request, "100", "委托请求格式错误");
  // Wiped before AsOrder copies the record, so that the copy carries no password either.
  Wipe(other.account.szPassword, sizeof other.account.szPassword);
  const tagReq_Fun1010 order = AsOrder(other);
  OrderParty party;
  if (auto refusal = CheckOrder(connection, request, order, party)) return *std::move(refusal);
  // Exercise and subscription pay money; conversion and redemption hand in the shares.
  const bool pays = other.cKind == kExercise || (other.cKind == kFundOrder && other.cFundKind == 'G');
  const bool delivers = other.cKind == kConversion || (other.cKind == kFundOrder && other.cFundKind == 'H');
  // A kFundOrder whose cFundKind is neither 'G' nor 'H' sets neither flag and is refused here, as
  // is any unlisted kind.
  if (!pays && !delivers) return Refusal(request, "106", "委托类别不正确");
  // An exercise hands in the warrants too.
  const bool handsInShares = delivers || other.cKind == kExercise;
  FundAccount& fund = *party.fund;
  int& shares = fund.shares[party.stock];
  // The price is widened before multiplying: 100000 times 30000 is 3000000000, which an int can't
  // hold.
  const std::int64_t amount = std::int64_t{order.nPrice} * order.nQuantity;
  // Both checks come before either subtraction, so an exercise that has the shares but not the
  // money leaves the account untouched.
  if (handsInShares && order.nQuantity > shares) return Refusal(request, "111", "可用股份不足");
  if (pays && amount > fund.available) return Refusal(request, "110", "可用资金不足，可用" + Money(fund.available));
  if (pays) fund.available -= amount;
  if (handsInShares) shares -= order.nQuantity;
  // The order goes on record with one side only. An exercise both pays and delivers, and counts as
  // 'B'.
  return Contract(request, Record(order, party, pays ? 'B' : 'S', order.nPrice), "委托已受理");
}

// Fills a credit order in full at the current quote or refuses it; nothing stays waiting. Two
// liabilities are kept apart: fund.debt is money owed, and fund.shortShares is shares owed for
// each stock.
AnswerFrame TradeServerStandIn::MarginOrder(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1010 order;
  if (!As(request, order)) return Refusal(request, "100", "委托请求格式错误");
  Wipe(order.account.szPassword, sizeof order.account.szPassword);
  const char kind = order.cCreditKind;
  OrderParty party;
  // The last argument is false just for kReturnHeld, the one kind that finishes below without
  // reading party.quote.
  if (auto refusal = CheckOrder(connection, request, order, party, kind != kReturnHeld)) return *std::move(refusal);
  if (!party.credit) return Refusal(request, "114", "非信用账户");
  const bool buy = kind == kMarginBuy || kind == kBuyToReturn;
  // With other kinds refused here, the switch's default branch can only mean kSellToRepay.
  if (!buy && kind != kShortSell && kind != kSellToRepay && kind != kReturnHeld)
    return Refusal(request, "106", "信用委托类别不正确");
  FundAccount& fund = *party.fund;
  int& shares = fund.shares[party.stock];
  int& owed = fund.shortShares[party.stock];
  const int quantity = order.nQuantity;
  // These two kinds give up held shares, so the holding can't go below zero.
  if ((kind == kSellToRepay || kind == kReturnHeld) && quantity > shares) return Refusal(request, "111", "可用股份不足");
  // Both ways of returning reduce owed, which must not go below zero: with 300 owed, returning 400
  // is refused.
  if ((kind == kBuyToReturn || kind == kReturnHeld) && quantity > owed) return Refusal(request, "116", "还券数量超过负债");
  // Returning held shares moves no money and needs no price. With 500 held and 300 owed, returning
  // 200 leaves 300 held and 100 owed.
  if (kind == kReturnHeld) {
    shares -= quantity;
    owed -= quantity;
    return Contract(request, NextContract(), "还券成功");
  }
  const std::int64_t price = buy ? party.quote->ask : party.quote->bid;
  // The limit must reach the quote, and the fill then takes the quote's price. With bid 10.00 and
  // ask 10.01, a buy at 10.00 is refused, while one at 10.05 fills at 10.01.
  if (buy ? order.nPrice < price : order.nPrice > price) return Refusal(request, "115", "信用委托价格未达成交价");
  const std::int64_t amount = price * quantity;
  if (kind == kBuyToReturn && amount > fund.available)
    return Refusal(request, "110", "可用资金不足，可用" + Money(fund.available));
  // A margin buy adds to the holding and a short sale to the shares owed, so the count that will
  // grow is tested before the switch changes anything.
  if (!SharesFit(kind == kMarginBuy ? shares : owed, quantity)) return Refusal(request, "107", "委托数量不正确");
  switch (kind) {
    // The whole purchase is borrowed: debt rises by the amount and available stays as it was.
    case kMarginBuy:
      fund.debt += amount;
      shares += quantity;
      break;
    // Paid from the customer's own money. The bought shares go straight against what is owed and
    // never enter the holding.
    case kBuyToReturn:
      fund.available -= amount;
      owed -= quantity;
      break;
    case kShortSell:
      owed += quantity;
      fund.available += amount;
      break;
    default: {  // kSellToRepay: the proceeds pay the debt first
      shares -= quantity;
      // With a debt of 3000 and proceeds of 5000, 3000 is repaid and 2000 becomes available. With
      // a debt of 8000, all 5000 is repaid and available doesn't change.
      const std::int64_t repaid = std::min(fund.debt, amount);
      fund.debt -= repaid;
      fund.available += amount - repaid;
    }
  }
  return Contract(request, Record(order, party, buy ? 'B' : 'S', price), "委托成交");
}

// Replaces the password of the logged-in customer, not of a single fund account; the account in
// the request only has to belong to that customer. Everything needed from the record is taken out
// first, then the record is wiped, and only then is the outcome decided.
AnswerFrame TradeServerStandIn::ChangePassword(Connection& connection, const RequestFrame& request) {
  tagReq_ChangePassword change;
  if (!As(request, change)) return Refusal(request, "100", "请求格式错误");
  const auto customer = std::ranges::find(m_office.customers, connection.customer, &Customer::number);
  const bool owned = FundOf(connection, change.account) != nullptr;
  // The order of the conditions matters: customer is dereferenced only after the test against
  // end(). The assignment at the bottom relies on matches having proved the same.
  const bool matches = owned && customer != m_office.customers.end() &&
                       PasswordMatches(customer->password, change.account.szPassword);
  // Bounded by the field's size, since a full field may have no NUL.
  const std::size_t length = strnlen(change.szNewPassword, sizeof change.szNewPassword);
  WipedBytes newPassword(change.szNewPassword, change.szNewPassword + length);
  // Clears the old and the new password in one go, ahead of the refusals, so each return below
  // leaves the record wiped.
  Wipe(&change, sizeof change);
  if (!owned) return Refusal(request, "103", "资金账号不属于本客户");
  if (!matches) return Refusal(request, "101", "原密码错误");
  if (length == 0 || length > kMostPasswordBytes) return Refusal(request, "117", "新密码不符合要求");
  customer->password = std::move(newPassword);
  return Success(request, "密码修改成功");
}

// Both the fund account and the bank code must match, as one account may have several banks; the
// first match wins. The result points into m_office.banks, or is null when there is none.
BankAccount* TradeServerStandIn::BankOf(const std::string& fundAccount, const std::string& bank) {
  const auto found = std::ranges::find_if(m_office.banks, [&](const BankAccount& account) {
    return account.fundAccount == fundAccount && account.bank == bank;
  });
  return found == m_office.banks.end() ? nullptr : &*found;
}

// An account without banks still gets a success, with a set of no rows.
AnswerFrame TradeServerStandIn::Banks(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", "请求格式错误");
  if (!FundOf(connection, account)) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundAccount = win::FieldText(account.szFundAccount);
  std::vector<tagAns_Fun1040> rows;
  for (const BankAccount& bank : m_office.banks) {
    if (bank.fundAccount != fundAccount) continue;
    tagAns_Fun1040& row = rows.emplace_back();
    win::CopyToField(row.szBank, bank.bank);
    win::CopyToField(row.szBankName, bank.name);
    row.cCurrency = '0';
    win::CopyToField(row.szFundAccount, fundAccount);
  }
  return Success(request, "查询成功", {SetOf(rows)});
}

// Moves money between a bank account and a fund account, each looked up through the logged-in
// customer. The password compared here is the bank's; the fund account's is wiped without being
// compared.
AnswerFrame TradeServerStandIn::BankTransfer(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1042 transfer;
  if (!As(request, transfer)) return Refusal(request, "100", "转账请求格式错误");
  Wipe(transfer.account.szPassword, sizeof transfer.account.szPassword);
  FundAccount* fund = FundOf(connection, transfer.account);
  const std::string fundAccount = win::FieldText(transfer.account.szFundAccount);
  // Each step yields null or false when the one before failed. That lets the bank password be
  // wiped before the refusals report which step it was.
  BankAccount* bank = fund ? BankOf(fundAccount, win::FieldText(transfer.szBank)) : nullptr;
  const bool matches = bank && PasswordMatches(bank->password, transfer.szBankPassword);
  Wipe(transfer.szBankPassword, sizeof transfer.szBankPassword);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  if (!bank) return Refusal(request, "120", "银行账户不存在");
  if (!matches) return Refusal(request, "121", "银行密码错误");
  const std::int64_t amount = transfer.llAmount;
  const bool in = transfer.cDirection == kTransferIn;
  if (!in && transfer.cDirection != kTransferOut) return Refusal(request, "122", "转账方向不正确");
  // A negative amount would turn the direction round and pass both balance checks below, so it has
  // to stop here.
  if (amount <= 0) return Refusal(request, "123", "转账金额不正确");
  if (in && amount > bank->balance) return Refusal(request, "124", "银行余额不足");
  if (!in && amount > fund->available) return Refusal(request, "110", "可用资金不足，可用" + Money(fund->available));
  // One side loses exactly what the other gains: 500 in takes 500 from the bank balance and adds
  // 500 to available.
  bank->balance += in ? -amount : amount;
  fund->available += in ? amount : -amount;

  char serial[16];
  // Transfer 7 becomes "T00000007". Even a ten-digit number fits the 16 bytes.
  std::snprintf(serial, sizeof serial, "T%08d", m_nextTransfer++);
  // Logged only once the balances have changed, so Transfers lists no refused request.
  m_office.transfers.push_back({serial, fundAccount, bank->bank, transfer.cDirection, amount});
  std::vector<tagAns_Fun1042> answer(1);
  win::CopyToField(answer[0].szSerial, serial);
  answer[0].dAvailable = AsDouble(fund->available);
  answer[0].dBankBalance = AsDouble(bank->balance);
  return Success(request, "转账成功", {SetOf(answer)});
}

// Uses the transfer's request layout but ignores its amount and direction. The bank password is
// still required.
AnswerFrame TradeServerStandIn::BankBalance(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1042 asked;
  if (!As(request, asked)) return Refusal(request, "100", "请求格式错误");
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  const FundAccount* fund = FundOf(connection, asked.account);
  const BankAccount* bank =
      fund ? BankOf(win::FieldText(asked.account.szFundAccount), win::FieldText(asked.szBank)) : nullptr;
  const bool matches = bank && PasswordMatches(bank->password, asked.szBankPassword);
  Wipe(asked.szBankPassword, sizeof asked.szBankPassword);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  if (!bank) return Refusal(request, "120", "银行账户不存在");
  if (!matches) return Refusal(request, "121", "银行密码错误");
  std::vector<tagAns_Fun1042> answer(1);
  answer[0].dAvailable = AsDouble(fund->available);
  answer[0].dBankBalance = AsDouble(bank->balance);
  return Success(request, "查询成功", {SetOf(answer)});
}

// Answers with two sets in a fixed order: the account's money record, then its transfers, oldest
// first.
AnswerFrame TradeServerStandIn::Transfers(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", "请求格式错误");
  const FundAccount* fund = FundOf(connection, account);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundAccount = win::FieldText(account.szFundAccount);
  std::vector<tagAns_Fun1044> rows;
  for (const Transfer& transfer : m_office.transfers) {
    if (transfer.fundAccount != fundAccount) continue;
    tagAns_Fun1044& row = rows.emplace_back();
    win::CopyToField(row.szSerial, transfer.serial);
    win::CopyToField(row.szBank, transfer.bank);
    row.cDirection = transfer.direction;
    row.cState = '0';
    row.dAmount = AsDouble(transfer.amount);
  }
  return Success(request, "查询成功", {SetOf(MoneyRecord(fundAccount, *fund)), SetOf(rows)});
}

// The value of one creation unit at bid prices: cash of 500 plus 200 shares at 10 gives 2500. A
// component without a quote adds nothing.
std::int64_t TradeServerStandIn::UnitValue(const Etf& etf) const {
  std::int64_t value = etf.cash;
  for (const EtfComponent& component : etf.components)
    if (const auto quote = m_office.quotes.find(component.stock); quote != m_office.quotes.end())
      value += quote->second.bid * component.shares;
  return value;
}

AnswerFrame TradeServerStandIn::Etfs(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", "请求格式错误");
  if (!FundOf(connection, account)) return Refusal(request, "103", "资金账号不属于本客户");
  std::vector<tagAns_Fun2510> rows;
  for (const auto& [code, etf] : m_office.etfs) {
    tagAns_Fun2510& row = rows.emplace_back();
    win::CopyToField(row.szEtf, code);
    win::CopyToField(row.szEtfName, etf.name);
    row.cBoard = etf.board;
    row.nUnit = etf.unit;
    row.dCash = AsDouble(etf.cash);
    row.dUnitValue = AsDouble(UnitValue(etf));
    row.nComponents = static_cast<int>(etf.components.size());
  }
  return Success(request, "查询成功", {SetOf(rows)});
}

AnswerFrame TradeServerStandIn::EtfComponents(Connection& connection, const RequestFrame& request) {
  tagReq_Fun2511 asked;
  if (!As(request, asked)) return Refusal(request, "100", "请求格式错误");
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  if (!FundOf(connection, asked.account)) return Refusal(request, "103", "资金账号不属于本客户");
  const auto etf = m_office.etfs.find(win::FieldText(asked.szEtf));
  if (etf == m_office.etfs.end()) return Refusal(request, "130", "基金代码不存在");
  std::vector<tagAns_Fun2511> rows;
  for (const EtfComponent& component : etf->second.components) {
    tagAns_Fun2511& row = rows.emplace_back();
    win::CopyToField(row.szStock, component.stock);
    row.nShares = component.shares;
    row.cCashFlag = component.cashFlag;
    const auto quote = m_office.quotes.find(component.stock);
    // Without a quote the component keeps its row, but only with the fields filled above; name,
    // board and price stay as emplace_back made them.
    if (quote == m_office.quotes.end()) continue;
    win::CopyToField(row.szStockName, quote->second.name);
    row.cBoard = quote->second.board;
    row.dPrice = AsDouble(quote->second.bid);
  }
  return Success(request, "查询成功", {SetOf(rows)});
}

// Works in two passes. The first loop only adds up the cash and the shares to move; balances
// change after the last check, so a refusal leaves them as they were.
AnswerFrame TradeServerStandIn::EtfCreation(Connection& connection, const RequestFrame& request) {
  tagReq_Fun2511 asked;
  if (!As(request, asked)) return Refusal(request, "100", "请求格式错误");
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  FundAccount* fund = FundOf(connection, asked.account);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  const auto found = m_office.etfs.find(win::FieldText(asked.szEtf));
  if (found == m_office.etfs.end()) return Refusal(request, "130", "基金代码不存在");
  const Etf& etf = found->second;
  const bool creation = asked.cKind == 'G';
  if (!creation && asked.cKind != 'H') return Refusal(request, "106", "申赎方向不正确");
  if (asked.nUnits <= 0 || asked.nUnits > kMostCreationUnits) return Refusal(request, "107", "申赎份数不正确");
  const std::int64_t units = asked.nUnits;
  // A creation hands in the components it holds (cash for the others where cash may stand in) and the
  // cash component; a redemption hands in the fund's shares and gets both back.
  std::int64_t cash = etf.cash * units;
  // Keyed by stock, so a stock listed twice is summed. Lines of 300 and 200 each pass against 400
  // held, but the total of 500 fails SharesFit below.
  std::map<std::string, std::int64_t> moved;
  for (const EtfComponent& component : etf.components) {
    const std::int64_t shares = component.shares * units;
    const auto quote = m_office.quotes.find(component.stock);
    // A creation is priced at the ask and a redemption at the bid. A component without a quote
    // counts as 0 in the cash.
    const std::int64_t price = quote == m_office.quotes.end() ? 0 : (creation ? quote->second.ask : quote->second.bid);
    const bool held = fund->shares[component.stock] >= shares;
    // Flag '2' is settled in cash both ways, '1' only when a creation lacks the shares. Cash then
    // replaces the whole line: holding 150 of 200 pays for all 200.
    if (component.cashFlag == '2' || (creation && !held && component.cashFlag == '1'))
      cash += price * shares;
    else if (creation && !held)
      return Refusal(request, "111", "成分股不足：" + component.stock);
    else
      moved[component.stock] += shares;
  }
  int& fundShares = fund->shares[etf.code];
  const std::int64_t etfShares = etf.unit * units;
  if (creation && cash > fund->available) return Refusal(request, "110", "可用资金不足，可用" + Money(fund->available));
  if (!creation && etfShares > fundShares) return Refusal(request, "111", "可用份额不足");
  // The sign is that of the components and cash; the fund's own shares go the opposite way. A
  // creation of 2 units of 1000 takes components and cash out and adds 2000 fund shares.
  const int sign = creation ? -1 : 1;
  // Tests each resulting holding before the first is written. This is also what lets the casts to
  // int below keep their values.
  const bool fits = SharesFit(fundShares, -sign * etfShares) &&
                    std::ranges::all_of(moved, [&](const auto& stock) {
                      return SharesFit(fund->shares[stock.first], sign * stock.second);
                    });
  if (!fits) return Refusal(request, "107", "申赎份数不正确");
  for (const auto& [stock, shares] : moved) fund->shares[stock] += static_cast<int>(sign * shares);
  fund->available += sign * cash;
  fundShares -= static_cast<int>(sign * etfShares);
  return Contract(request, NextContract(), creation ? "申购成功" : "赎回成功");
}

}  // namespace tradesvc
