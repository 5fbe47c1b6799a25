// The trading server stand-in's back office: customers, fund accounts with their money, shareholder codes,
// holdings, quotes and orders, read from a fixture text and changed by the requests the server answers.
//
// Fixture (UTF-8 lines; blank lines and lines starting with '#' are skipped; fields separated by blanks):
//   branch <id> <name> [<market bits> <account-type bits>]   (bits in hex, "0xA0"; without them every
//          market and account type the branch query tells)
//   customer <customer number> <password> <name>
//   fund <customer number> <fund account> <money available>
//   holder <fund account> <SHA|SZA|SHB|SZB|PTA|PTB> <shareholder code> [credit]
//   holding <fund account> <stock code> <shares>
//          (a credit account's debts start at zero: money borrowed by margin buys, shares owed by short sales)
//   quote <stock code> <SH|SZ|PT> <bid> <ask> <name>
//   functions <function number>...
//   bank <fund account> <bank code> <bank password> <bank balance> <bank name>
//   etf <fund code> <SH|SZ|PT> <shares of one creation unit> <cash component of one unit> <name>
//   component <fund code> <stock code> <shares in one unit> <0 delivered|1 may be cash|2 must be cash>
// Money and prices are decimals with at most 4 places ("10.01").  A line that can't be read is skipped with
// its reason; a fund account, holder or holding whose owner is not declared before it is skipped too.
//
// Threads: not guarded; the server holds its lock around every use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tradesvc/TradeFrame.h"

namespace tradesvc {

struct MarketText {
  std::string_view text;
  char market;
  char board;
};

// The markets of the holder lines, in the order of the branch query's market entries.
inline constexpr MarketText kMarkets[] = {{"SZA", 11, 0}, {"SHA", 11, 1}, {"PTA", 11, 2},
                                          {"SZB", 12, 0}, {"SHB", 13, 1}, {"PTB", 12, 2}};

// Every market entry of kMarkets, and the three account types (shareholder code, fund account, operator).
inline constexpr unsigned char kAllMarketBits = 0xFC;
inline constexpr unsigned char kAllAccountTypeBits = 0xE0;

struct Branch {
  std::string id;
  std::string name;  // GBK
  unsigned char marketBits = kAllMarketBits;  // 0x80 the first market entry, down to 0x01 the eighth
  unsigned char accountTypeBits = kAllAccountTypeBits;
};

struct Customer {
  std::string number;
  WipedBytes password;
  std::string name;  // GBK
};

struct Holder {
  std::string fundAccount;
  char market = 11;  // 11 A shares; 12, 13 B shares
  char board = 0;    // tradectrl::Board
  std::string code;
  bool credit = false;
};

struct FundAccount {
  std::string customer;
  std::int64_t available = 0;  // 1/10000 of the currency unit
  std::int64_t frozen = 0;
  std::map<std::string, int> shares;  // by stock code
  std::int64_t debt = 0;                   // money borrowed by margin buys, 1/10000
  std::map<std::string, int> shortShares;  // shares owed by short sales, by stock code
};

struct BankAccount {
  std::string fundAccount;
  std::string bank;  // the bank's code
  WipedBytes password;
  std::int64_t balance = 0;  // 1/10000
  std::string name;          // GBK
};

struct Transfer {
  std::string serial;
  std::string fundAccount;
  std::string bank;
  char direction = '1';  // tradectrl::TransferDirection
  std::int64_t amount = 0;
};

struct EtfComponent {
  std::string stock;
  int shares = 0;  // in one creation unit
  char cashFlag = '0';  // '0' delivered, '1' may be cash, '2' must be cash
};

struct Etf {
  std::string code;
  char board = 0;
  int unit = 0;            // shares of one creation unit
  std::int64_t cash = 0;   // cash component of one unit, 1/10000
  std::string name;        // GBK
  std::vector<EtfComponent> components;
};

struct Quote {
  std::string stock;
  char board = 0;
  std::int64_t bid = 0;  // 1/10000
  std::int64_t ask = 0;
  std::string name;  // GBK
};

struct Order {
  std::string contract;
  std::string fundAccount;
  std::string stock;
  char side = 'B';
  int quantity = 0;
  std::int64_t price = 0;
  bool filled = false;
  std::string holder;
  char board = 0;
  int time = 0;                // hhmmss, the order's own time
  std::int64_t fillPrice = 0;  // the ask of a filled buy, the bid of a filled sell
  bool cancelled = false;

  bool IsOpen() const { return !filled && !cancelled; }
};

inline constexpr std::int64_t kPriceUnit = 10000;

struct BackOffice {
  std::vector<Branch> branches;
  std::vector<Customer> customers;
  std::map<std::string, FundAccount> funds;  // by fund account
  std::vector<Holder> holders;
  std::map<std::string, Quote> quotes;  // by stock code
  std::vector<int> functions;
  std::vector<Order> orders;
  std::vector<BankAccount> banks;
  std::vector<Transfer> transfers;
  std::map<std::string, Etf> etfs;  // by fund code

  const Customer* FindCustomer(std::string_view number) const;
  // The customer that owns the account, given as customer number, fund account or shareholder code; null
  // when none does.
  const Customer* FindByAccount(std::string_view account) const;
  std::vector<const Holder*> HoldersOf(std::string_view customer) const;
};

// Reads a fixture text; problems hears one line per skipped line ("line 3: ...").
BackOffice ReadBackOffice(std::string_view utf8, std::vector<std::string>& problems);

// Hands read the blank-separated words and the text of each fixture line that is neither blank nor starts with
// '#'; a reason read gives back goes to problems as "<label><line number>: <reason>".
void ReadFixtureLines(std::string_view utf8, std::string_view label, std::vector<std::string>& problems,
                      const std::function<std::string(const std::vector<std::string>&, std::string_view)>& read);

// A whole number in decimal; false for anything else (an empty text too).
bool ParseInt(std::string_view text, int& value);
// A decimal with at most 4 places in 1/10000; false for anything else.
bool ParseAmount(std::string_view text, std::int64_t& amount);

}  // namespace tradesvc
