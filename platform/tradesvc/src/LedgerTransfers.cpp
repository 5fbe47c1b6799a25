// The trading server stand-in's transfers between the fund accounts of one customer (under m_mutex): 1007
// moves an amount from the paying account to the receiving one, 1008 gathers the money of the customer's other
// fund accounts into the chosen one.  Both check the password typed for the paying (chosen) account against
// the customer's, in constant time, and answer with the transfer's number.
#include <cmath>
#include <cstdio>

#include "Answers.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/TradeServerStandIn.h"
#include "win/textfield.h"

namespace tradesvc {

using namespace tradectrl;
using namespace answers;

namespace {

// The fixture's money is renminbi only.
constexpr char kOnlyCurrency = kRenminbi;

// The amount in 1/10000, rounded; 0 for anything that is not a positive finite amount a fund can hold.
std::int64_t LedgerAmount(double amount) {
  if (!std::isfinite(amount) || amount <= 0 || amount > 1e12) return 0;
  return std::llround(amount * kPriceUnit);
}

void WipePasswords(tagReq_Fun1007& transfer) {
  Wipe(transfer.account.szPassword, sizeof transfer.account.szPassword);
  Wipe(transfer.szPassword, sizeof transfer.szPassword);
  Wipe(transfer.szToStoredPassword, sizeof transfer.szToStoredPassword);
  Wipe(transfer.szToTypedPassword, sizeof transfer.szToTypedPassword);
}

void WipePasswords(tagReq_Fun1008& collection) {
  Wipe(collection.account.szPassword, sizeof collection.account.szPassword);
  Wipe(collection.szPassword, sizeof collection.szPassword);
}

}  // namespace

std::optional<AnswerFrame> TradeServerStandIn::CheckLedgerPayer(const Connection& connection,
                                                                 const RequestFrame& request,
                                                                 const tagTradeAccount& account,
                                                                 const char (&typed)[24], char currency,
                                                                 FundAccount*& payer) {
  payer = FundOf(connection, account);
  const Customer* customer = m_office.FindCustomer(connection.customer);
  const bool matches = customer && PasswordMatches(customer->password, typed);
  if (!payer) return Refusal(request, "103", "资金账号不属于本客户");
  if (!matches) return Refusal(request, "101", "资金密码错误");
  if (currency != kOnlyCurrency) return Refusal(request, "126", "币种不支持");
  return std::nullopt;
}

AnswerFrame TradeServerStandIn::LedgerAnswer(const RequestFrame& request, std::string message) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "L%08d", m_nextLedger++);
  std::vector<tagAns_Fun1007> answer(1);
  win::CopyToField(answer[0].szSerial, serial);
  return Success(request, std::move(message), {SetOf(answer)});
}

AnswerFrame TradeServerStandIn::LedgerTransfer(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1007 transfer;
  if (!As(request, transfer)) return Refusal(request, "100", "转账请求格式错误");
  FundAccount* payer = nullptr;
  auto refusal = CheckLedgerPayer(connection, request, transfer.account, transfer.szPassword, transfer.cCurrency, payer);
  WipePasswords(transfer);
  if (refusal) return *std::move(refusal);
  const auto receiver = m_office.funds.find(win::FieldText(transfer.szToFundAccount));
  if (receiver == m_office.funds.end() || receiver->second.customer != connection.customer)
    return Refusal(request, "103", "转入资金账号不属于本客户");
  if (&receiver->second == payer) return Refusal(request, "125", "转入转出账号相同");
  const std::int64_t amount = LedgerAmount(transfer.dAmount);
  if (amount <= 0) return Refusal(request, "123", "转账金额不正确");
  if (amount > payer->available) return Refusal(request, "110", "可用资金不足，可用" + Money(payer->available));
  payer->available -= amount;
  receiver->second.available += amount;
  return LedgerAnswer(request, "转账成功");
}

AnswerFrame TradeServerStandIn::LedgerCollection(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1008 collection;
  if (!As(request, collection)) return Refusal(request, "100", "归集请求格式错误");
  FundAccount* chosen = nullptr;
  auto refusal =
      CheckLedgerPayer(connection, request, collection.account, collection.szPassword, collection.cCurrency, chosen);
  WipePasswords(collection);
  if (refusal) return *std::move(refusal);
  for (auto& [number, fund] : m_office.funds) {
    if (fund.customer != connection.customer || &fund == chosen) continue;
    chosen->available += fund.available;
    fund.available = 0;
  }
  return LedgerAnswer(request, "归集成功");
}

}  // namespace tradesvc
