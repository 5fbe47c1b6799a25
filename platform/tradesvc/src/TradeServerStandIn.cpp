/*
 * Runs a trading server on the loopback address over fixture data. An acceptor thread starts a
 * Serve thread for each connection; Serve passes whole requests to Handle, which under m_mutex
 * records the call, applies any script for its code and has Answer find the handler. Handlers read
 * and change the in-memory offices with that lock held, while frames are sent after its release,
 * under the connection's writeMutex. Login ties a connection to a customer, and the account
 * handlers accept only that customer's fund accounts. Held answers wait for ReleaseHeld.
 */
#include "tradesvc/TradeServerStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Answers.h"
#include "tradectrl/TradeRecords.h"
#include "win/clock.h"
#include "win/textfield.h"

namespace tradesvc {

using namespace tradectrl;
using namespace answers;

namespace {

constexpr char kRoute[] = "HQ01";
// Used as an offset into the whole record, so it fits only requests that begin with
// tagTradeAccount.
constexpr std::size_t kPasswordStart = offsetof(tagTradeAccount, szPassword);

// One stretch of bytes to blank in a recorded request. A request with several passwords has a row
// for each, as kChangePassword does.
struct PasswordRange {
  int requestCode;
  std::size_t offset;
  std::size_t size;
};

// Where the requests carry passwords; Calls keep none of them.
constexpr PasswordRange kPasswordRanges[] = {
    {kLogin, offsetof(tagReq_Fun1002, szPassword), sizeof(tagReq_Fun1002::szPassword)},
    {kHoldersQuery, offsetof(tagReq_Fun1020, szPassword), sizeof(tagReq_Fun1020::szPassword)},
    {kAfterLogin, offsetof(tagReq_Fun1004, szPassword), sizeof(tagReq_Fun1004::szPassword)},
    {kOrder, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kAvailable, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kHoldingsQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kOrdersQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kCancellableQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kFillsQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kCancel, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kAnnounceAccounts, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kLogoutRequest, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kChangePassword, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kChangePassword, offsetof(tagReq_ChangePassword, szNewPassword),
     sizeof(tagReq_ChangePassword::szNewPassword)},
    {kOtherOrder, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kLedgerTransfer, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kLedgerTransfer, offsetof(tagReq_Fun1007, szPassword), sizeof(tagReq_Fun1007::szPassword)},
    {kLedgerTransfer, offsetof(tagReq_Fun1007, szToStoredPassword),
     offsetof(tagReq_Fun1007, szMemo) - offsetof(tagReq_Fun1007, szToStoredPassword)},
    {kLedgerCollection, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kLedgerCollection, offsetof(tagReq_Fun1008, szPassword), sizeof(tagReq_Fun1008::szPassword)},
    {kBanksQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kBankTransfer, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kBankTransfer, offsetof(tagReq_Fun1042, szBankPassword), sizeof(tagReq_Fun1042::szBankPassword)},
    {kBankBalance, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kBankBalance, offsetof(tagReq_Fun1042, szBankPassword), sizeof(tagReq_Fun1042::szBankPassword)},
    {kTransfersQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kMarginOrder, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kEtfQuery, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kEtfComponents, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
    {kEtfCreation, kPasswordStart, sizeof(tagTradeAccount::szPassword)},
};

bool IsEmptyQuery(int requestCode) { return std::ranges::find(kEmptyQueries, requestCode) != std::end(kEmptyQueries); }

// Empty queries and fund requests need no rows of their own: any row at kPasswordStart matches
// them as well. Many rows then match the same request, which only zeroes the same bytes again.
bool CarriesPassword(const PasswordRange& range, int requestCode) {
  return range.requestCode == requestCode ||
         (range.offset == kPasswordStart &&
          (IsEmptyQuery(requestCode) || TradeServerStandIn::IsFundRequest(requestCode)));
}

// Works on a copy, because the handler still needs the typed password. A short record is cleared
// only as far as it goes: with 10 bytes, an offset of 4 and a size of 24, min(24, 6) clears 6
// bytes, and a record that ends before the offset is left alone.
std::vector<std::uint8_t> WithoutPasswords(int requestCode, const WipedBytes& record) {
  std::vector<std::uint8_t> copy(record.begin(), record.end());
  for (const PasswordRange& range : kPasswordRanges)
    if (CarriesPassword(range, requestCode) && copy.size() > range.offset)
      std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(range.offset),
                  std::min(range.size, copy.size() - range.offset), 0);
  return copy;
}

// hhmmss of an order's six-digit time field; 0 when it holds anything else.
int OrderTime(const char (&field)[6]) {
  int time = 0;
  for (const char digit : field) {
    if (digit < '0' || digit > '9') return 0;
    // A leading zero disappears in the number: 093015 becomes 93015. Midnight, 000000, gives the
    // same 0 as a field that can't be read.
    time = time * 10 + (digit - '0');
  }
  return time;
}

// Order and fill rows share their first fields.
template <class Row>
void FillRowHead(const Order& order, const std::string& stockName, Row& row) {
  win::CopyToField(row.szFundAccount, order.fundAccount);
  win::CopyToField(row.szContract, order.contract);
  row.cBoard = order.board;
  win::CopyToField(row.szHolder, order.holder);
  win::CopyToField(row.szStock, order.stock);
  win::CopyToField(row.szStockName, stockName);
  row.cSide = order.side;
  row.nTime = order.time;
}

char StateOf(const Order& order) {
  if (order.cancelled) return kOrderStateCancelled;
  return order.filled ? kOrderStateFilled : kOrderStateOpen;
}

// send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL makes a
// write to a closed connection fail with an error instead of raising SIGPIPE, which by default
// ends the process.
bool SendAll(int socket, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

const std::map<int, TradeServerStandIn::Handler>& TradeServerStandIn::Handlers() {
  static const std::map<int, Handler> kHandlers = {
      {kBranchQuery, &TradeServerStandIn::BranchQuery},   {kLogin, &TradeServerStandIn::Login},
      {kHoldersQuery, &TradeServerStandIn::HoldersQuery}, {kAfterLogin, &TradeServerStandIn::Succeed},
      {kAnnounceAccounts, &TradeServerStandIn::Succeed},  {kWithdrawAccounts, &TradeServerStandIn::Succeed},
      {kLogoutRequest, &TradeServerStandIn::Logout},      {kOrder, &TradeServerStandIn::PlaceOrder},
      {kAvailable, &TradeServerStandIn::Available},       {kHoldingsQuery, &TradeServerStandIn::Holdings},
      {kOrdersQuery, &TradeServerStandIn::Orders},        {kCancellableQuery, &TradeServerStandIn::Orders},
      {kFillsQuery, &TradeServerStandIn::Fills},          {kCancel, &TradeServerStandIn::Cancel},
      {kOtherOrder, &TradeServerStandIn::OtherOrder},     {kChangePassword, &TradeServerStandIn::ChangePassword},
      {kBanksQuery, &TradeServerStandIn::Banks},          {kBankTransfer, &TradeServerStandIn::BankTransfer},
      {kBankBalance, &TradeServerStandIn::BankBalance},   {kTransfersQuery, &TradeServerStandIn::Transfers},
      {kMarginOrder, &TradeServerStandIn::MarginOrder},   {kEtfQuery, &TradeServerStandIn::Etfs},
      {kEtfComponents, &TradeServerStandIn::EtfComponents}, {kEtfCreation, &TradeServerStandIn::EtfCreation},
      {kLedgerTransfer, &TradeServerStandIn::LedgerTransfer}, {kLedgerCollection, &TradeServerStandIn::LedgerCollection},
  };
  // insert and emplace keep an entry that is already there, so a code listed above wins over the
  // same code in FundHandlers or kEmptyQueries. The map is built once, on first use.
  static const std::map<int, Handler> kWithEmptyQueries = [] {
    std::map<int, Handler> all = kHandlers;
    all.insert(FundHandlers().begin(), FundHandlers().end());
    for (const int code : kEmptyQueries) all.emplace(code, &TradeServerStandIn::EmptyQuery);
    return all;
  }();
  return kWithEmptyQueries;
}

// A fixture that can't be opened is passed over without a problem being noted here, and its office
// or tape stays as it was initialised. If the listening socket can't be set up, m_listener is -1,
// no thread is started and m_port isn't set.
TradeServerStandIn::TradeServerStandIn(const std::filesystem::path& fixtures, std::string_view backOffice) {
  std::ifstream file(fixtures / backOffice, std::ios::binary);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    m_office = ReadBackOffice(text.str(), m_problems);
  }
  std::ifstream funds(fixtures / kFundFixture, std::ios::binary);
  if (funds) {
    std::ostringstream text;
    text << funds.rdbuf();
    m_fundOffice = ReadFundOffice(text.str(), m_problems);
  }
  std::ifstream ticks(fixtures / kTickFixture, std::ios::binary);
  if (ticks) {
    std::ostringstream text;
    text << ticks.rdbuf();
    // Tick times count from this moment, so a tick with atMs 500 falls due half a second after the
    // fixture is loaded.
    m_ticks = TickTape(ReadTicks(text.str(), m_problems), win::CurrentClock().MonotonicMs());
  }
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, which lets the system choose a free one; getsockname then reads the chosen
  // port back into the same structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (m_listener >= 0) ::close(m_listener);
    m_listener = -1;
    return;
  }
  m_port = ntohs(address.sin_port);
  // Started last: from here on other threads use the offices and the tape, so these must be loaded
  // by now.
  m_acceptor = std::thread([this] { Accept(); });
}

// The order matters. Shutting down the listener wakes accept4 with an error, and once the acceptor
// is joined no new connection can slip in behind DropConnections. That call in turn ends the
// blocking recv of each Serve thread. The listener is closed at the very end, when no thread uses
// its descriptor any more.
TradeServerStandIn::~TradeServerStandIn() {
  if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  DropConnections();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(m_mutex);
    // Serve takes m_mutex once more before it ends, so joining with the lock held would deadlock.
    // The threads are moved out first and joined without it.
    threads.swap(m_threads);
  }
  for (std::thread& thread : threads) thread.join();
  if (m_listener >= 0) ::close(m_listener);
}

void TradeServerStandIn::Accept() {
  for (;;) {
    const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) return;
    auto connection = std::make_shared<Connection>(socket);
    std::lock_guard lock(m_mutex);
    // Listed before its thread starts, so that Handle can find the connection for a held answer
    // and Serve can erase it at the end. The thread's own shared pointer keeps it alive meanwhile.
    m_connections.push_back(connection);
    m_threads.emplace_back([this, connection] { Serve(connection); });
  }
}

// One recv may bring part of a frame or several frames, so the reader outlives the loop's turns
// and is drained after each recv. Dropped frames and frames other than requests get no answer; a
// broken stream ends the connection.
void TradeServerStandIn::Serve(std::shared_ptr<Connection> connection) {
  FrameReader reader;
  std::uint8_t bytes[4096];
  for (;;) {
    const ssize_t received = ::recv(connection->socket, bytes, sizeof bytes, 0);
    if (received <= 0) break;
    reader.Append({bytes, static_cast<std::size_t>(received)});
    Frame frame;
    std::string reason;
    FrameReader::Status status;
    while ((status = reader.Next(frame, reason)) != FrameReader::Status::NeedMore) {
      if (status == FrameReader::Status::Broken) break;
      if (status == FrameReader::Status::Read && std::holds_alternative<RequestFrame>(frame))
        Handle(*connection, std::move(std::get<RequestFrame>(frame)));
    }
    // The break above leaves only the inner loop, so the status is tested again to leave the outer
    // one.
    if (status == FrameReader::Status::Broken) break;
  }
  // The buffer may still hold a password from the last bytes received.
  Wipe(bytes, sizeof bytes);
  std::lock_guard lock(m_mutex);
  // Once off the list the connection is no longer picked for notices and ConnectionCount falls by
  // one. Threads waiting on m_changed wake and test their own condition again.
  std::erase(m_connections, connection);
  m_changed.notify_all();
}

void TradeServerStandIn::Handle(Connection& connection, RequestFrame request) {
  ScriptedAnswer script;
  AnswerFrame answer;
  {
    std::lock_guard lock(m_mutex);
    // Recorded before the script is looked at, so Calls and WaitForCalls also see requests that
    // are refused, held or never answered.
    m_calls.push_back({request.requestCode, request.accountIndex, request.route,
                       WithoutPasswords(request.requestCode, request.record)});
    m_changed.notify_all();
    if (const auto found = m_scripts.find(request.requestCode); found != m_scripts.end()) script = found->second;
    // Unanswered and scripted refusals never reach Answer, so they change nothing in the back
    // office. A held request is carried out at once and only its sending waits: a held order has
    // already moved its money.
    if (script.fate == ScriptedFate::Unanswered) return;
    answer = script.fate == ScriptedFate::Refused ? Refusal(request, script.code, script.message)
                                                  : Answer(connection, request);
    const auto alteration = m_alterations.find(request.requestCode);
    // A scripted refusal is sent as it is, while an answer from Answer has each of its sets passed
    // to the function. That function runs with m_mutex held, so it should not call methods that
    // take this lock.
    if (script.fate != ScriptedFate::Refused && alteration != m_alterations.end())
      for (AnswerSet& set : answer.sets) alteration->second(set);
    if (script.fate == ScriptedFate::Held) {
      // Only a reference is at hand here, so the shared pointer that owns the connection is found
      // in the list by its address.
      for (const auto& held : m_connections)
        if (held.get() == &connection) m_held.push_back({held, std::move(answer)});
      return;
    }
  }
  // Sent after m_mutex is released, so a client that is slow to read blocks its own thread but not
  // the requests of others.
  Send(connection, answer);
}

// Quotes move only when a request arrives: Answer calls this before it looks for a handler. The
// due ticks are applied in time order, so with ticks for one stock at 100 and 200 ms and a request
// at 250 ms, the handler sees the second one. Orders already placed aren't looked at, so one left
// open stays open when the quote reaches its price.
void TradeServerStandIn::FollowTicks() {
  for (const Tick& tick : m_ticks.TakeDue(win::CurrentClock().MonotonicMs())) {
    const auto quote = m_office.quotes.find(tick.stock);
    if (quote == m_office.quotes.end()) continue;
    quote->second.bid = tick.bid;
    quote->second.ask = tick.ask;
  }
}

AnswerFrame TradeServerStandIn::Answer(Connection& connection, const RequestFrame& request) {
  FollowTicks();
  const auto handler = Handlers().find(request.requestCode);
  if (handler == Handlers().end())
    return Refusal(request, kUnknownRequestCode, "不支持的请求" + std::to_string(request.requestCode));
  // Branch query and login are the two requests that work without a customer. Logout empties the
  // customer, so later requests stop here until the next login.
  const bool open = request.requestCode == kBranchQuery || request.requestCode == kLogin;
  if (!open && connection.customer.empty()) return Refusal(request, kNotLoggedInCode, "尚未登录");
  return (this->*handler->second)(connection, request);
}

// Answers, released answers and notices may be sent by different threads; without writeMutex the
// bytes of two frames could mix. The frame is built before the lock is taken. WriteFrame returns
// no bytes for a body over the bound, and then nothing is sent.
void TradeServerStandIn::Send(Connection& connection, const Frame& frame) {
  const WipedBytes bytes = WriteFrame(frame);
  std::lock_guard lock(connection.writeMutex);
  SendAll(connection.socket, bytes);
}

std::vector<TradeCall> TradeServerStandIn::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

// The count is compared with all the calls recorded so far, not with those that arrive after this
// one starts, so it returns true at once when there are enough. It returns false if the limit
// passes first.
bool TradeServerStandIn::WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
}

int TradeServerStandIn::ConnectionCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_connections.size());
}

// Replaces an earlier script for the same code. Handle doesn't use it up, so it applies to each
// later request with that code.
void TradeServerStandIn::Script(int requestCode, ScriptedAnswer answer) {
  std::lock_guard lock(m_mutex);
  m_scripts[requestCode] = std::move(answer);
}

// An empty function takes the alteration for that code away.
void TradeServerStandIn::Alter(int requestCode, std::function<void(AnswerSet&)> alter) {
  std::lock_guard lock(m_mutex);
  if (alter)
    m_alterations[requestCode] = std::move(alter);
  else
    m_alterations.erase(requestCode);
}

void TradeServerStandIn::ReleaseHeld(std::size_t most) {
  std::vector<HeldAnswer> held;
  {
    std::lock_guard lock(m_mutex);
    // The oldest answers go first, and a count above the number held releases them all.
    const auto end = m_held.begin() + static_cast<std::ptrdiff_t>(std::min(most, m_held.size()));
    held.assign(std::make_move_iterator(m_held.begin()), std::make_move_iterator(end));
    m_held.erase(m_held.begin(), end);
  }
  // Sent without m_mutex from answers already moved out of m_held. Each has only a weak hold on
  // its connection, so the answer for one that is gone is discarded.
  for (HeldAnswer& answer : held)
    if (const std::shared_ptr<Connection> connection = answer.connection.lock()) Send(*connection, answer.answer);
}

// This only shuts the sockets down. Each Serve thread then sees its recv end and takes its own
// connection off the list, so ConnectionCount may fall a little later.
void TradeServerStandIn::DropConnections() {
  std::lock_guard lock(m_mutex);
  for (const auto& connection : m_connections) ::shutdown(connection->socket, SHUT_RDWR);
}

// The copied pointers keep the connections alive while notices are sent without m_mutex.
// Connections that haven't logged in get the notice too.
void TradeServerStandIn::Notify(NoticeFrame notice) {
  std::vector<std::shared_ptr<Connection>> connections;
  {
    std::lock_guard lock(m_mutex);
    connections = m_connections;
  }
  for (const auto& connection : connections) Send(*connection, notice);
}

// Returns a copy, so the caller can read it while requests go on. Ticks that fell due since the
// last dispatched request aren't in it yet.
BackOffice TradeServerStandIn::Office() const {
  std::lock_guard lock(m_mutex);
  return m_office;
}

// ---- The requests (under m_mutex) ---------------------------------------------------------------------

AnswerFrame TradeServerStandIn::BranchQuery(Connection&, const RequestFrame& request) {
  std::vector<tagAns_Fun1001_Market> markets;
  for (const MarketText& text : kMarkets) {
    tagAns_Fun1001_Market& market = markets.emplace_back();
    market.cBoard = text.board;
    market.cMarket = text.market;
    win::CopyToField(market.szName, text.text);
  }
  std::vector<tagAns_Fun1001_Branch> rows(m_office.branches.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    win::CopyToField(rows[i].szBranchCode, m_office.branches[i].id);
    win::CopyToField(rows[i].szName, m_office.branches[i].name);
    rows[i].cMarketBits = m_office.branches[i].marketBits;
    rows[i].cAccountTypeBits = m_office.branches[i].accountTypeBits;
  }
  return Success(request, "营业部查询成功", {SetOf(markets), SetOf(rows)});
}

AnswerFrame TradeServerStandIn::Login(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1002 login;
  if (!As(request, login)) return Refusal(request, "100", "登录请求格式错误");
  // The two code fields are compared over their whole width, so bytes after a NUL count as well.
  if (std::memcmp(login.szCodeShown, login.szCodeTyped, sizeof login.szCodeShown) != 0) {
    Wipe(&login, sizeof login);
    return Refusal(request, "102", "验证码错误");
  }
  const Customer* customer = m_office.FindByAccount(win::FieldText(login.szAccount));
  const bool matches = customer && PasswordMatches(customer->password, login.szPassword);
  // Wiped before the result is looked at, so the typed password is gone on both paths.
  Wipe(&login, sizeof login);
  // An unknown account and a wrong password get the same refusal, so the answer doesn't tell which
  // it was.
  if (!matches) return Refusal(request, "101", "账号或密码错误");
  connection.customer = customer->number;

  std::vector<tagAns_Fun1002> record(1);
  tagAns_Fun1002& head = record[0];
  win::CopyToField(head.identity, "ID:" + customer->number);
  win::CopyToField(head.szRoute, kRoute);
  win::CopyToField(head.szCustomer, customer->number);
  std::vector<tagAns_Fun1002_Account> accounts;
  for (const Holder* holder : m_office.HoldersOf(customer->number)) {
    // The first holder with a fund account gives the customer's main one. This stands before the
    // limit test, so it doesn't depend on room in the account list.
    if (head.szFundAccount[0] == 0) win::CopyToField(head.szFundAccount, holder->fundAccount);
    // Holders past kMostLoginAccounts are left out of the answer; HoldersQuery sets no such limit.
    if (accounts.size() == kMostLoginAccounts) continue;
    tagAns_Fun1002_Account& account = accounts.emplace_back();
    account.cMarket = holder->market;
    account.cBoard = holder->board;
    win::CopyToField(account.szHolder, holder->code);
    win::CopyToField(account.szFundAccount, holder->fundAccount);
  }
  if (!m_office.branches.empty()) win::CopyToField(head.szBranchId, m_office.branches.front().id);
  head.cKind = '1';
  win::CopyToField(head.szName, customer->name);
  const std::vector<int> functions = m_office.functions;
  // The function codes go out as four bytes each, lowest first, so 1010 becomes F2 03 00 00.
  // kLoginFunctionSize has to match those four bytes, because the reader multiplies it by the
  // count.
  AnswerSet offered{kLoginFunctionSize, static_cast<std::uint32_t>(functions.size()), {}};
  for (int function : functions)
    for (int shift = 0; shift < 32; shift += 8) offered.records.push_back(static_cast<std::uint8_t>(function >> shift));
  return Success(request, "登录成功", {SetOf(record), SetOf(accounts), std::move(offered)});
}

AnswerFrame TradeServerStandIn::HoldersQuery(Connection& connection, const RequestFrame& request) {
  std::vector<tagAns_Fun1020> records;
  const Customer* customer = m_office.FindCustomer(connection.customer);
  for (const Holder* holder : m_office.HoldersOf(connection.customer)) {
    tagAns_Fun1020& record = records.emplace_back();
    record.cMarket = holder->market;
    record.cBoard = holder->board;
    record.cAccountKind = holder->credit ? '2' : '1';
    win::CopyToField(record.szCustomer, connection.customer);
    win::CopyToField(record.szFundAccount, holder->fundAccount);
    win::CopyToField(record.szHolder, holder->code);
    win::CopyToField(record.szRoute, kRoute);
    win::CopyToField(record.szCustomerName, customer ? customer->name : "");
  }
  return Success(request, "股东查询成功", {SetOf(records)});
}

// For requests that change nothing here; Answer has already made sure that the connection is
// logged in.
AnswerFrame TradeServerStandIn::Succeed(Connection&, const RequestFrame& request) { return Success(request, "成功"); }

// The connection itself stays open and can log in again.
AnswerFrame TradeServerStandIn::Logout(Connection& connection, const RequestFrame& request) {
  connection.customer.clear();
  return Success(request, "已退出");
}

// All refusals come before the first change to money or share counts, so a refused order leaves
// both as they were. An order fills at once and in full, or stays open. An open buy moves its
// amount from available to frozen; an open sell takes its shares out of the account until Cancel
// puts them back.
AnswerFrame TradeServerStandIn::PlaceOrder(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1010 order;
  if (!As(request, order)) return Refusal(request, "100", "委托请求格式错误");
  Wipe(order.account.szPassword, sizeof order.account.szPassword);
  OrderParty party;
  if (auto refusal = CheckOrder(connection, request, order, party)) return *std::move(refusal);
  if (order.cSide != 'B' && order.cSide != 'S') return Refusal(request, "106", "买卖方向不正确");

  FundAccount& money = *party.fund;
  // Widened before the multiplication: a price of 100000 times 100000 shares is 10000000000, more
  // than 32 bits hold.
  const std::int64_t amount = std::int64_t{order.nPrice} * order.nQuantity;
  // This adds an entry of 0 for a stock the account hasn't held, even if the order is then
  // refused; Holdings skips such entries.
  int& shares = money.shares[party.stock];
  const bool buy = order.cSide == 'B';
  if (buy && amount > money.available) return Refusal(request, "110", "可用资金不足，可用" + Money(money.available));
  if (!buy && order.nQuantity > shares) return Refusal(request, "111", "可用股份不足");

  // A buy meets the ask and a sell the bid. With bid 99 and ask 101, a buy at 102 fills at 101 and
  // one at 100 stays open; a sell at 98 fills at 99 and one at 100 stays open.
  const std::int64_t fillPrice = buy ? party.quote->ask : party.quote->bid;
  const bool fills = buy ? order.nPrice >= fillPrice : order.nPrice <= fillPrice;
  const std::int64_t filledAmount = fillPrice * order.nQuantity;
  if (buy) {
    if (fills) {
      // The funds were checked at the order's own price, and a buy fills only at that price or
      // below, so available can't drop under zero here.
      money.available -= filledAmount;
      shares += order.nQuantity;
    } else {
      // Frozen at the order's own price, since Cancel works out the amount to give back from the
      // price and quantity stored with the order.
      money.available -= amount;
      money.frozen += amount;
    }
  } else {
    // The shares leave the account whether or not the order fills, so the same shares can't be
    // sold twice while it is open.
    shares -= order.nQuantity;
    if (fills) money.available += filledAmount;
  }
  // A fill price of 0 tells Record that the order is still open.
  const std::string contract = Record(order, party, order.cSide, fills ? fillPrice : 0);
  return Contract(request, contract, fills ? "委托成交" : "委托已报");
}

// Fills party as the checks go on, so its pointers can be relied on only when nullopt comes back.
// They point into m_office and must be used under the same hold of m_mutex. The side isn't checked
// here, and priced set to false skips the price test.
std::optional<AnswerFrame> TradeServerStandIn::CheckOrder(const Connection& connection, const RequestFrame& request,
                                                          const tagReq_Fun1010& order, OrderParty& party,
                                                          bool priced) {
  party.fundAccount = win::FieldText(order.account.szFundAccount);
  party.holder = win::FieldText(order.szHolder);
  party.stock = win::FieldText(order.szStock);
  party.fund = FundOf(connection, order.account);
  if (!party.fund) return Refusal(request, "103", "资金账号不属于本客户");
  // Fund account, holder code and board must match in one holder. The quote's board is tested
  // against the order's too, so a holder of one board can't order a stock of another.
  const auto holder = std::ranges::find_if(m_office.holders, [&](const Holder& held) {
    return held.fundAccount == party.fundAccount && held.code == party.holder && held.board == order.cBoard;
  });
  if (holder == m_office.holders.end()) return Refusal(request, "104", "股东代码与板块不符");
  party.credit = holder->credit;
  const auto quote = m_office.quotes.find(party.stock);
  if (quote == m_office.quotes.end() || quote->second.board != order.cBoard)
    return Refusal(request, "105", "证券代码不存在");
  party.quote = &quote->second;
  if (order.nQuantity <= 0) return Refusal(request, "107", "委托数量不正确");
  if (priced && order.nPrice <= 0) return Refusal(request, "108", "委托价格不正确");
  return std::nullopt;
}

// Number 42 gives C00000042. The counter is shared by all connections, so this must run under
// m_mutex.
std::string TradeServerStandIn::NextContract() {
  char contract[16];
  std::snprintf(contract, sizeof contract, "C%08d", m_nextContract++);
  return contract;
}

std::string TradeServerStandIn::Record(const tagReq_Fun1010& order, const OrderParty& party, char side,
                                       std::int64_t fillPrice) {
  const std::string contract = NextContract();
  // The values are matched to Order's fields by position, so a change to that struct's order must
  // be made here too. The filled flag comes from the fill price, which must therefore not be 0 for
  // a filled order.
  m_office.orders.push_back({contract, party.fundAccount, party.stock, side, order.nQuantity, order.nPrice,
                             fillPrice != 0, party.holder, order.cBoard, OrderTime(order.szOrderTime), fillPrice,
                             false});
  return contract;
}

AnswerFrame TradeServerStandIn::Contract(const RequestFrame& request, const std::string& contract,
                                         std::string message) {
  std::vector<tagAns_Fun1010> answer(1);
  win::CopyToField(answer[0].szContract, contract);
  return Success(request, std::move(message), {SetOf(answer)});
}

AnswerFrame TradeServerStandIn::Available(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1015 asked;
  if (!As(request, asked)) return Refusal(request, "100", "请求格式错误");
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  const auto fund = m_office.funds.find(win::FieldText(asked.account.szFundAccount));
  if (fund == m_office.funds.end() || fund->second.customer != connection.customer)
    return Refusal(request, "103", "资金账号不属于本客户");
  std::vector<tagAns_Fun1015> answer(1);
  const auto held = fund->second.shares.find(win::FieldText(asked.szStock));
  // Looked up with find rather than by index, so a query doesn't add an entry for a stock that
  // isn't held.
  answer[0].nShares = held == fund->second.shares.end() ? 0 : held->second;
  answer[0].dAvailable = AsDouble(fund->second.available);
  return Success(request, "查询成功", {SetOf(answer)});
}

AnswerFrame TradeServerStandIn::Holdings(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1023 asked;
  if (!As(request, asked)) return Refusal(request, "100", "请求格式错误");
  Wipe(asked.account.szPassword, sizeof asked.account.szPassword);
  const std::string fundAccount = win::FieldText(asked.account.szFundAccount);
  const auto fund = m_office.funds.find(fundAccount);
  if (fund == m_office.funds.end() || fund->second.customer != connection.customer)
    return Refusal(request, "103", "资金账号不属于本客户");
  // The total counts frozen money as well, and each quoted holding at its bid: with 1000
  // available, 200 frozen and 10 shares at a bid of 50 it comes to 1700.
  std::int64_t total = fund->second.available + fund->second.frozen;
  std::vector<tagAns_Fun1023> holdings;
  for (const auto& [stock, shares] : fund->second.shares) {
    if (shares <= 0) continue;
    const auto quote = m_office.quotes.find(stock);
    tagAns_Fun1023& holding = holdings.emplace_back();
    win::CopyToField(holding.szFundAccount, fundAccount);
    win::CopyToField(holding.szStock, stock);
    holding.nShares = shares;
    // A stock without a quote is still listed with its share count, but has no board, name or
    // holder and adds nothing to the total.
    if (quote == m_office.quotes.end()) continue;
    holding.cBoard = quote->second.board;
    win::CopyToField(holding.szStockName, quote->second.name);
    total += quote->second.bid * shares;
    for (const Holder& holder : m_office.holders)
      if (holder.fundAccount == fundAccount && holder.board == quote->second.board)
        win::CopyToField(holding.szHolder, holder.code);
  }
  std::vector<tagAns_Fun1023_Money> money = MoneyRecord(fundAccount, fund->second);
  // Set after MoneyRecord has built the row, because the value of the holdings is known only here.
  money[0].dTotal = AsDouble(total);
  return Success(request, "查询成功", {SetOf(money), SetOf(holdings)});
}

// Null both for an unknown fund account and for one of another customer, so callers answer the two
// alike. The pointer leads into m_office and is good only while m_mutex is held.
FundAccount* TradeServerStandIn::FundOf(const Connection& connection, const tagTradeAccount& account) {
  const auto fund = m_office.funds.find(win::FieldText(account.szFundAccount));
  if (fund == m_office.funds.end() || fund->second.customer != connection.customer) return nullptr;
  return &fund->second;
}

AnswerFrame TradeServerStandIn::Orders(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", "请求格式错误");
  const FundAccount* fund = FundOf(connection, account);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundAccount = win::FieldText(account.szFundAccount);
  // The same handler serves both order queries; the request code alone decides whether orders that
  // are no longer open are left out.
  const bool openOnly = request.requestCode == kCancellableQuery;
  std::vector<tagOrdwinOrderRow> rows;
  for (const Order& order : m_office.orders) {
    if (order.fundAccount != fundAccount || (openOnly && !order.IsOpen())) continue;
    tagOrdwinOrderRow& row = rows.emplace_back();
    FillRowHead(order, StockName(order.stock), row);
    row.cState = StateOf(order);
    row.nQuantity = order.quantity;
    // Orders fill in full or not at all, so the filled quantity is either the whole or 0.
    row.nFilled = order.filled ? order.quantity : 0;
    row.dPrice = AsDouble(order.price);
    row.dFillPrice = AsDouble(order.fillPrice);
  }
  return Success(request, "查询成功", {SetOf(MoneyRecord(fundAccount, *fund)), SetOf(rows)});
}

AnswerFrame TradeServerStandIn::Fills(Connection& connection, const RequestFrame& request) {
  tagTradeAccount account;
  if (!AccountOf(request, account)) return Refusal(request, "100", "请求格式错误");
  const FundAccount* fund = FundOf(connection, account);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundAccount = win::FieldText(account.szFundAccount);
  std::vector<tagOrdwinFillRow> rows;
  for (const Order& order : m_office.orders) {
    if (order.fundAccount != fundAccount || !order.filled) continue;
    tagOrdwinFillRow& row = rows.emplace_back();
    FillRowHead(order, StockName(order.stock), row);
    row.nQuantity = order.quantity;
    // The price reached, not the order's own price that Orders puts in dPrice; the amount is
    // worked out from it as well.
    row.dPrice = AsDouble(order.fillPrice);
    row.dAmount = AsDouble(order.fillPrice * order.quantity);
  }
  return Success(request, "查询成功", {SetOf(MoneyRecord(fundAccount, *fund)), SetOf(rows)});
}

AnswerFrame TradeServerStandIn::Cancel(Connection& connection, const RequestFrame& request) {
  tagReq_Fun1011 cancel;
  if (!As(request, cancel)) return Refusal(request, "100", "撤单请求格式错误");
  Wipe(cancel.account.szPassword, sizeof cancel.account.szPassword);
  FundAccount* fund = FundOf(connection, cancel.account);
  if (!fund) return Refusal(request, "103", "资金账号不属于本客户");
  const std::string fundAccount = win::FieldText(cancel.account.szFundAccount);
  const std::string contract = win::FieldText(cancel.szContract);
  // The contract alone isn't enough: the fund account must match too, and FundOf has already tied
  // that to the logged-in customer.
  const auto order = std::ranges::find_if(m_office.orders, [&](const Order& placed) {
    return placed.fundAccount == fundAccount && placed.contract == contract;
  });
  if (order == m_office.orders.end()) return Refusal(request, "112", "委托不存在");
  // This also stops a second cancel of the same order, which would give its money or shares back
  // twice.
  if (!order->IsOpen()) return Refusal(request, "113", "委托已成交或已撤销，不能撤单");
  order->cancelled = true;
  if (order->side == 'B') {
    // The amount PlaceOrder froze for an open buy, moved back so that available and frozen
    // together stay the same.
    const std::int64_t amount = order->price * order->quantity;
    fund->frozen -= amount;
    fund->available += amount;
  } else {
    fund->shares[order->stock] += order->quantity;
  }
  return Success(request, "撤单成功");
}

// Answers with two sets, as Orders and Fills do, but without rows. The first still names the size
// of the money record with a count of 0.
AnswerFrame TradeServerStandIn::EmptyQuery(Connection&, const RequestFrame& request) {
  return Success(request, "查询成功", {AnswerSet{sizeof(tagAns_Fun1023_Money), 0, {}}, AnswerSet{}});
}

// An unknown stock gives an empty name, so an order row is still shown when its stock has no
// quote.
std::string TradeServerStandIn::StockName(const std::string& stock) const {
  const auto quote = m_office.quotes.find(stock);
  return quote == m_office.quotes.end() ? std::string() : quote->second.name;
}

}  // namespace tradesvc
