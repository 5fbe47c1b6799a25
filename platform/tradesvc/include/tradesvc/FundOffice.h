// The trading server stand-in's open-end funds and customer data: fund companies and their funds, the
// customers' fund accounts at the companies, their fund shares, their risk tolerance, their agreements
// (standing plans of periodic purchases) and the customer data record of each funds account.  Read from a
// fixture text beside the back office and changed by the requests the server answers.
//
// Fixture (UTF-8 lines; blank lines and lines starting with '#' are skipped; fields separated by blanks):
//   company <company code> <name>
//   fund <company code> <fund code> <internal code> <codes> <issue price> <net value> <total shares>
//        <risk level 1-5> <name> [<status text>]
//        (codes: five characters, the currency, charge type, dividend mode, subscription mode and status
//        codes in that order, "00000")
//   taaccount <funds account> <company code> <fund account at the company> <trading account>
//   shares <funds account> <fund code> <shares>
//   risk <customer number> <risk tolerance: 0 not evaluated, 1 to 5>
//   pact <funds account> <agreement code> <fund code> <amount> <period type> <period count> <next debit date>
//   profile <funds account> <field> <value, the rest of the line>
//        (fields: idkind, idnumber, idaddress, sex, method, frequency, address, postcode, phone, mobile,
//        pager, fax, email; a value longer than its record field is refused)
// Prices, amounts and shares are decimals with at most 4 places; a date is yyyymmdd.  A line that can't be
// read is skipped with its reason; a fund, fund account, holding or agreement whose company or fund is not
// declared before it is skipped too.  Which customer a funds account belongs to is the back office's.
//
// Threads: not guarded; the server holds its lock around every use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tradectrl/TradeRecords.h"

namespace tradesvc {

inline constexpr char kFundFixture[] = "trading/funds.txt";

struct FundCompany {
  std::string code;
  std::string name;  // GBK
};

struct OpenFund {
  std::string company;
  std::string code;
  std::string inner;  // the internal code
  std::string name;   // GBK
  char currency = '0';
  char charge = '0';
  char dividend = '0';
  char subscribeMode = '0';
  char status = '0';
  std::string statusText;    // GBK
  std::int64_t issuePrice = 0;  // 1/10000
  std::int64_t netValue = 0;    // 1/10000
  std::int64_t totalShares = 0;  // 1/10000 of a share
  int risk = 1;                  // 1 to 5
};

// A customer's fund account at a fund company.
struct TaAccount {
  std::string fundsAccount;
  std::string company;
  std::string account;
  std::string tradeAccount;
};

// A fund order the server took: a subscription, purchase, redemption, conversion, dividend choice or an
// appointment (booked, not yet carried out).
struct FundOrder {
  std::string contract;
  std::string fundsAccount;
  std::string fund;
  int kind = 0;  // tradectrl::FundOrderKind
  std::int64_t amount = 0;  // money, 1/10000
  std::int64_t shares = 0;  // 1/10000 of a share
  int bookDate = 0;         // yyyymmdd of an appointment
  bool done = false;        // carried out (an appointment waits)
};

struct FundOffice {
  std::vector<FundCompany> companies;
  std::vector<OpenFund> funds;
  std::vector<TaAccount> accounts;
  std::map<std::string, std::map<std::string, std::int64_t>> shares;  // by funds account, then fund code
  std::map<std::string, int> riskTolerance;                           // by customer number; 0 not evaluated
  std::vector<std::pair<std::string, tagAns_Fun1084>> pacts;          // (funds account, the agreement)
  std::map<std::string, tagAns_Fun1005> profiles;                     // by funds account
  std::vector<FundOrder> orders;
  // A dividend choice per (funds account, fund code).
  std::map<std::pair<std::string, std::string>, char> dividendChoices;

  const FundCompany* FindCompany(std::string_view code) const;
  const OpenFund* FindFund(std::string_view code) const;
  const TaAccount* FindAccount(std::string_view fundsAccount, std::string_view company) const;
  int RiskToleranceOf(const std::string& customer) const;
};

// A yyyymmdd date from 1900 on, its month 1 to 12 and its day 1 to 31.
bool IsDate(int date);

// Reads a fixture text; problems hears one line per skipped line ("funds line 3: ...").
FundOffice ReadFundOffice(std::string_view utf8, std::vector<std::string>& problems);

}  // namespace tradesvc
