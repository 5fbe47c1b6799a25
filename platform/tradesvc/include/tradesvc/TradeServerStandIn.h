// A stand-in for the trading server behind "ZylTradCtrl": a TCP server on 127.0.0.1 at a free port that
// speaks the trading frames (tradesvc/TradeFrame.h) and is the back office (tradesvc/BackOffice.h), read from
// "<fixtures>/trading/backoffice.txt" and changed by what it is asked.  Its quotes follow the tick fixture
// "<fixtures>/trading/ticks.txt" (tradesvc/Ticks.h) on the platform clock from the server's start: each request
// first takes the ticks that fell due, so orders fill at the prices the market-data stand-in shows.
//
// Each connection logs in with 1002 (account and password); the other requests but 1001 are refused until it
// did, and act on the logged-in customer's accounts only.  It answers
//   1001  the six market entries (set 0) and a row per branch with its market and account-type bits (set 1);
//         every branch of the fixture, so readers meet more rows than they keep
//   1002  the login record (set 0), the accounts (set 1, at most 12), the functions offered (set 2)
//   1020  the shareholder accounts (set 0, tagAns_Fun1020)
//   1004, 1260, 1261  success without records;  8999  logs the connection out
//   1010  an order: checked for account, board, price, quantity, and money (buy) or shares (sell); a buy at or
//         above the ask fills at once at the ask, a sell at or below the bid at the bid, others stay open (a
//         buy's money frozen, a sell's shares taken); the answer is the contract number, or a refusal with its
//         code and message
//   1011  cancels an open order of the account by its contract number: a buy's money and a sell's shares
//         come back
//   1015  the shares held of the stock and the money available
//   1023  the money records (set 0) and the holdings (set 1)
//   1024, 1025, 1026  the money records (set 0) and the account's orders of the day, its open orders, or its
//         fills (set 1, tagOrdwinOrderRow or tagOrdwinFillRow)
//   1013  an exercise, a conversion, or a listed fund's subscription or redemption: checked as 1010, paid or
//         delivered at once
//   1098  the password change: the old password must be the customer's
//   1007  moves an amount between two fund accounts of the customer;  1008  gathers the money of the customer's
//         other fund accounts into the chosen one; both check the password typed for the paying account
//   1040  the fund account's banks;  1042  a transfer in or out, checked with the bank password;  1043  the
//         bank balance, checked with the bank password;  1044  the day's transfers
//   1820  an order of a credit account (margin buy, short sale, buy to return, sell to repay, return held),
//         filled at once at the quote
//   2510  the exchange-traded funds;  2511  a fund's basket;  2512  a creation or redemption of whole units
//   open-end funds and customer data from "<fixtures>/trading/funds.txt" (tradesvc/FundOffice.h):
//   1079  every fund company (with the customer's fund account there, if any) and every fund;  1082  the
//         money available, the shares redeemable and the risk match of the customer and the fund
//   1070, 1071, 1073, 1074  a subscription or purchase (paid at once at the issue price or net value), a
//         redemption, a conversion within one company, a dividend choice;  1080, 1081  appointments, booked
//   1075, 1076, 1077, 1078  the fund orders of the day, the waiting appointments, all, the ones carried out;
//         1083  the fund shares held
//   1084  the agreements;  1085  adds, modifies or deletes one;  1087  whether the customer's risk tolerance
//         was evaluated;  1086  opens a fund account at a company (evaluated customers only, one a company)
//   1005  the customer data of the funds account;  1006  changes it: the document must come back unchanged
//   history, combination and credit queries (kEmptyQueries)  success with empty sets 0 and 1
// Other codes are refused with kUnknownRequestCode.  A request is one Handler; adding a code is one entry.
//
// Every request is recorded (Calls) with the passwords it carried overwritten.  Tests script what the next
// requests of a code get (Script): refused, unanswered, or held until ReleaseHeld (late); DropConnections
// closes every connection; Notify sends a notice to every connection.
//
// Threads: the owner makes and destroys it on one thread; the server runs threads of its own; every other
// member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tradesvc/BackOffice.h"
#include "tradesvc/FundOffice.h"
#include "tradesvc/Ticks.h"
#include "tradesvc/TradeFrame.h"

struct tagTradeAccount;
struct tagReq_Fun1010;
struct tagFundOrderHead;
struct tagReq_Fun1006;

namespace tradesvc {

// The queries the back office keeps no rows for: history (1030 to 1036), credit contracts (1808 to 1810),
// combination and basket orders (2301 to 2504).
inline constexpr int kEmptyQueries[] = {1030, 1031, 1032, 1033, 1034, 1035, 1036, 1808, 1809,
                                        1810, 2301, 2302, 2303, 2402, 2403, 2404, 2502, 2503, 2504};

inline constexpr char kBackOfficeFixture[] = "trading/backoffice.txt";
// The back office of a second server, for changing servers: its own branches, the same customers.
inline constexpr char kSecondBackOfficeFixture[] = "trading/backoffice_second.txt";
inline constexpr char kUnknownRequestCode[] = "901";
inline constexpr char kNotLoggedInCode[] = "902";

struct TradeCall {
  int requestCode = 0;
  int accountIndex = 0;
  std::string route;
  std::vector<std::uint8_t> record;  // passwords overwritten with zero bytes
};

enum class ScriptedFate {
  Answered,    // answered as the back office has it
  Refused,     // answered with the scripted code and message
  Unanswered,  // recorded, never answered
  Held,        // answered at ReleaseHeld
};

struct ScriptedAnswer {
  ScriptedFate fate = ScriptedFate::Answered;
  std::string code;     // Refused: the answer code text
  std::string message;  // Refused: the message (GBK)
};

class TradeServerStandIn {
 public:
  // Reads the back office (none when the file is missing) under the fixtures and starts listening.
  explicit TradeServerStandIn(const std::filesystem::path& fixtures, std::string_view backOffice = kBackOfficeFixture);
  ~TradeServerStandIn();
  TradeServerStandIn(const TradeServerStandIn&) = delete;
  TradeServerStandIn& operator=(const TradeServerStandIn&) = delete;

  bool IsListening() const { return m_listener >= 0; }
  int Port() const { return m_port; }
  // Lines of the fixture that were skipped, with their reasons.
  const std::vector<std::string>& FixtureProblems() const { return m_problems; }

  std::vector<TradeCall> Calls() const;
  // True once count requests were recorded; false when the limit passes first.
  bool WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const;
  int ConnectionCount() const;

  // What every later request of the code gets, until scripted again.
  void Script(int requestCode, ScriptedAnswer answer);
  // Every later answer of the code (answered or held, not refused) has each of its sets altered before it goes,
  // as a lying server would (a NaN for the money available); an empty one stops it.
  void Alter(int requestCode, std::function<void(AnswerSet&)> alter);
  // Sends the held answers, oldest first: every one, or the oldest most of them.
  void ReleaseHeld(std::size_t most = std::numeric_limits<std::size_t>::max());
  void DropConnections();
  void Notify(NoticeFrame notice);

  // The back office as it stands now (a copy).
  BackOffice Office() const;
  // The funds and customer data as they stand now (a copy).
  FundOffice Funds() const;
  // Whether the request is one of the funds and customer data (they all open with the account block).
  static bool IsFundRequest(int requestCode);

 private:
  struct Connection;
  using Handler = AnswerFrame (TradeServerStandIn::*)(Connection&, const RequestFrame&);

  void Accept();
  void Serve(std::shared_ptr<Connection> connection);
  void Handle(Connection& connection, RequestFrame request);
  AnswerFrame Answer(Connection& connection, const RequestFrame& request);
  static void Send(Connection& connection, const Frame& frame);

  AnswerFrame BranchQuery(Connection&, const RequestFrame&);
  AnswerFrame Login(Connection&, const RequestFrame&);
  AnswerFrame HoldersQuery(Connection&, const RequestFrame&);
  AnswerFrame Succeed(Connection&, const RequestFrame&);
  AnswerFrame Logout(Connection&, const RequestFrame&);
  AnswerFrame PlaceOrder(Connection&, const RequestFrame&);
  AnswerFrame Available(Connection&, const RequestFrame&);
  AnswerFrame Holdings(Connection&, const RequestFrame&);
  AnswerFrame Orders(Connection&, const RequestFrame&);
  AnswerFrame Fills(Connection&, const RequestFrame&);
  AnswerFrame Cancel(Connection&, const RequestFrame&);
  AnswerFrame EmptyQuery(Connection&, const RequestFrame&);
  AnswerFrame OtherOrder(Connection&, const RequestFrame&);
  AnswerFrame MarginOrder(Connection&, const RequestFrame&);
  AnswerFrame ChangePassword(Connection&, const RequestFrame&);
  AnswerFrame Banks(Connection&, const RequestFrame&);
  AnswerFrame BankTransfer(Connection&, const RequestFrame&);
  AnswerFrame BankBalance(Connection&, const RequestFrame&);
  AnswerFrame Transfers(Connection&, const RequestFrame&);
  AnswerFrame Etfs(Connection&, const RequestFrame&);
  AnswerFrame EtfComponents(Connection&, const RequestFrame&);
  AnswerFrame EtfCreation(Connection&, const RequestFrame&);
  AnswerFrame LedgerTransfer(Connection&, const RequestFrame&);
  AnswerFrame LedgerCollection(Connection&, const RequestFrame&);

  // The open-end funds and customer data (FundServices.cpp).
  static const std::map<int, Handler>& FundHandlers();
  struct FundParty;
  // The checks of every fund request's head: the customer's funds account, the company, the customer's fund
  // account there and the company's fund; the refusal when one fails.
  std::optional<AnswerFrame> CheckFundHead(const Connection& connection, const RequestFrame& request,
                                           const tagFundOrderHead& head, FundParty& party);
  // A fund order request's record (its password wiped) with its head checked; the refusal when either fails.
  template <class Order>
  std::optional<AnswerFrame> ReadFundOrder(const Connection& connection, const RequestFrame& request, Order& order,
                                           FundParty& party);
  // shares (1/10000) of a request's double, no more than held; the refusal when not.
  std::optional<AnswerFrame> TakeShares(const RequestFrame& request, const FundParty& party, double asked,
                                        std::int64_t& shares);
  // Keeps the order with a new contract number; the number.
  std::string RecordFundOrder(FundOrder order);
  AnswerFrame FundInfo(Connection&, const RequestFrame&);
  AnswerFrame FundQuote(Connection&, const RequestFrame&);
  AnswerFrame FundBuy(Connection&, const RequestFrame&);
  AnswerFrame FundRedeem(Connection&, const RequestFrame&);
  AnswerFrame FundConvert(Connection&, const RequestFrame&);
  AnswerFrame FundDividendMode(Connection&, const RequestFrame&);
  AnswerFrame FundBookBuy(Connection&, const RequestFrame&);
  AnswerFrame FundBookRedeem(Connection&, const RequestFrame&);
  AnswerFrame FundOrders(Connection&, const RequestFrame&);
  AnswerFrame FundShares(Connection&, const RequestFrame&);
  AnswerFrame PactQuery(Connection&, const RequestFrame&);
  AnswerFrame PactEdit(Connection&, const RequestFrame&);
  AnswerFrame RiskCheck(Connection&, const RequestFrame&);
  AnswerFrame AccountOpen(Connection&, const RequestFrame&);
  AnswerFrame CustomerData(Connection&, const RequestFrame&);
  AnswerFrame CustomerDataChange(Connection&, const RequestFrame&);
  // The checks and the change of 1006 (the caller wipes the record).
  AnswerFrame ChangeCustomerData(const Connection& connection, const RequestFrame& request,
                                 const tagReq_Fun1006& change);

  // What an order's checks found.
  struct OrderParty {
    std::string fundAccount;
    std::string holder;
    std::string stock;
    FundAccount* fund = nullptr;
    const Quote* quote = nullptr;
    bool credit = false;  // the shareholder code is a credit account's
  };
  // The checks of every order: the customer's fund account, the shareholder code on the order's board, the
  // stock on that board, a quantity and (priced) a price; the refusal when one fails.
  std::optional<AnswerFrame> CheckOrder(const Connection& connection, const RequestFrame& request,
                                        const tagReq_Fun1010& order, OrderParty& party, bool priced = true);
  // Keeps the order in the day's orders (filled when fillPrice is not 0); its contract number.
  std::string Record(const tagReq_Fun1010& order, const OrderParty& party, char side, std::int64_t fillPrice);
  std::string NextContract();
  static AnswerFrame Contract(const RequestFrame& request, const std::string& contract, std::string message);
  // The customer's fund account the request's account block names, or null.
  FundAccount* FundOf(const Connection& connection, const tagTradeAccount& account);
  // The net value of one creation unit at the bids, with its cash component.
  std::int64_t UnitValue(const Etf& etf) const;
  // The fund account's bank account at the bank, or null.
  BankAccount* BankOf(const std::string& fundAccount, const std::string& bank);
  std::string StockName(const std::string& stock) const;
  // The checks of 1007 and 1008: the customer's paying account, the password typed for it (the customer's),
  // the currency; payer is the account when it is the customer's.
  std::optional<AnswerFrame> CheckLedgerPayer(const Connection& connection, const RequestFrame& request,
                                              const tagTradeAccount& account, const char (&typed)[24], char currency,
                                              FundAccount*& payer);
  // Success with the next transfer number (tagAns_Fun1007).
  AnswerFrame LedgerAnswer(const RequestFrame& request, std::string message);

  static const std::map<int, Handler>& Handlers();
  // The quotes take the ticks that fell due (under m_mutex).
  void FollowTicks();

  std::vector<std::string> m_problems;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  BackOffice m_office;
  FundOffice m_fundOffice;
  int m_nextPact = 1;
  int m_nextTaAccount = 1;
  TickTape m_ticks;
  std::vector<TradeCall> m_calls;
  std::map<int, ScriptedAnswer> m_scripts;
  std::map<int, std::function<void(AnswerSet&)>> m_alterations;
  struct HeldAnswer {
    std::weak_ptr<Connection> connection;
    AnswerFrame answer;
  };
  std::vector<HeldAnswer> m_held;
  std::vector<std::shared_ptr<Connection>> m_connections;
  std::vector<std::thread> m_threads;
  int m_nextContract = 1;
  int m_nextTransfer = 1;
  int m_nextLedger = 1;

  int m_listener = -1;
  int m_port = 0;
  std::thread m_acceptor;
};

}  // namespace tradesvc
