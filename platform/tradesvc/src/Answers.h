// The pieces the trading server stand-in's request handlers build their answers from (private to the library).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <unistd.h>

#include "tradectrl/TradeRecords.h"
#include "tradesvc/BackOffice.h"
#include "tradesvc/TradeFrame.h"
#include "tradesvc/TradeServerStandIn.h"
#include "win/textfield.h"

namespace tradesvc {

struct TradeServerStandIn::Connection {
  explicit Connection(int socket) : socket(socket) {}
  ~Connection() { ::close(socket); }

  const int socket;
  std::mutex writeMutex;
  std::string customer;  // the logged-in customer's number; empty before the login (under the server's lock)
};

namespace answers {

inline constexpr char kSucceeded[] = "000";

inline AnswerFrame Refusal(const RequestFrame& request, std::string code, std::string message) {
  return {request.requestCode, request.accountIndex, std::move(code), std::move(message), {}, request.number};
}

inline AnswerFrame Success(const RequestFrame& request, std::string message, std::vector<AnswerSet> sets = {}) {
  return {request.requestCode, request.accountIndex, kSucceeded, std::move(message), std::move(sets), request.number};
}

template <class Record>
AnswerSet SetOf(const std::vector<Record>& records) {
  return MakeAnswerSet<Record>(records);
}

// The request's record as its layout; false when its size is not the layout's.
template <class Record>
bool As(const RequestFrame& request, Record& record) {
  if (request.record.size() != sizeof(Record)) return false;
  std::memcpy(&record, request.record.data(), sizeof(Record));
  return true;
}

// The account block a query opens with, its password wiped; false when the record is shorter.
inline bool AccountOf(const RequestFrame& request, tagTradeAccount& account) {
  if (request.record.size() < sizeof account) return false;
  std::memcpy(&account, request.record.data(), sizeof account);
  Wipe(account.szPassword, sizeof account.szPassword);
  return true;
}

inline std::string Money(std::int64_t amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(amount / kPriceUnit),
                static_cast<long long>(amount % kPriceUnit / 100));
  return text;
}

inline double AsDouble(std::int64_t amount) { return static_cast<double>(amount) / kPriceUnit; }

// The money record of a fund account (renminbi), without its total.
inline std::vector<tagAns_Fun1023_Money> MoneyRecord(const std::string& fundAccount, const FundAccount& fund) {
  std::vector<tagAns_Fun1023_Money> money(1);
  win::CopyToField(money[0].szFundAccount, fundAccount);
  money[0].cCurrency = '0';
  money[0].dAvailable = AsDouble(fund.available);
  money[0].dFrozen = AsDouble(fund.frozen);
  money[0].dTotal = AsDouble(fund.available + fund.frozen);
  return money;
}

// Whether the NUL-padded password field holds the stored password, compared in constant time.
template <std::size_t Size>
bool PasswordMatches(const WipedBytes& stored, const char (&field)[Size]) {
  const std::size_t given = strnlen(field, Size);
  return stored.size() == given && CRYPTO_memcmp(stored.data(), field, given) == 0;
}

}  // namespace answers
}  // namespace tradesvc
