/*
 * Answers coded calls for stock names, quotes, pairs and category rows, and pushes quote changes
 * to subscribed windows. The Load methods fill tables from text, AnswerResourceData picks the
 * method for a call's code, and that method copies its result out of the tables. Ticks change the
 * quotes as they fall due: a hidden window's timer applies them, sends the pushes and is set
 * again. One mutex guards the tables and subscriptions, and it is released before a window gets a
 * message, because the window may call back in. Load quotes before ticks, since a tick for a stock
 * without a quote has no effect.
 */
#include "vandcore/ZylVandData.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <iterator>
#include <tuple>

#include "VandText.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/BackOffice.h"
#include "tradesvc/Ticks.h"
#include "vandcore/ZylVandIndex.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/ZylView.h"

namespace vandcore {
namespace {

constexpr std::size_t kNumberLength = 6;

bool IsNumber(std::string_view number) {
  return number.size() == kNumberLength &&
         std::ranges::all_of(number, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Folds market and number into one integer: "SH" and "600000" give 1 * 1000000 + 600000 = 1600000.
// A market other than SZ or SH counts as 2. The number must be checked beforehand, as stoul throws
// when it finds no digits.
std::uint32_t StockKey(std::string_view market, std::string_view number) {
  const std::uint32_t marketPart = market == "SZ" ? 0 : market == "SH" ? 1 : 2;
  return marketPart * 1000000 + static_cast<std::uint32_t>(std::stoul(std::string(number)));
}

// The position is the market's number in StockKey and the board number of a quote, so QuoteByKey
// and Quote index this table directly. Reordering it would turn existing keys into stocks of
// another market.
constexpr char kBoardMarkets[][3] = {"SZ", "SH", "PT"};
constexpr int kQuoteDecimals = 2;
constexpr double kLevelStep = 0.01;
constexpr double kLimitRatio = 0.1;

double Units(std::int64_t amount) { return static_cast<double>(amount) / tradesvc::kPriceUnit; }
double Cents(double price) { return std::round(price * 100) / 100; }

// The market text a caller handed over ("SH", "SZ", "PT", any case), or "" for none or for what is no market
// text (the code entry's picked stock record).
std::string MarketTextOf(LPCSTR market) {
  if (!market) return {};
  const std::string text = Upper(win::FieldText(market, kMarketLength + 1));
  return std::ranges::find_if(kBoardMarkets, [&](const char* board) { return text == board; }) ==
                 std::end(kBoardMarkets)
             ? std::string()
             : text;
}

// Takes the optional "|<kind>" off the end of a code table line's name: the kind, 0 without one, none when it
// is no number.
std::optional<int> TakeKind(std::string_view& name) {
  // The last bar counts, so a name may hold bars itself: "A|B|3" gives the name "A|B" and kind 3.
  const std::size_t bar = name.rfind('|');
  if (bar == std::string_view::npos) return 0;
  const std::string digits(name.substr(bar + 1));
  name = name.substr(0, bar);
  char* end = nullptr;
  errno = 0;
  const long kind = std::strtol(digits.c_str(), &end, 0);
  // A bar with nothing after it, trailing text and overflow all count as no number. The INT32
  // comparison matters where long has 64 bits, as strtol reports no error there for 3000000000.
  if (digits.empty() || *end != '\0' || errno != 0 || kind < INT32_MIN || kind > INT32_MAX) return std::nullopt;
  return static_cast<int>(kind);
}

ZylSecurityRecord SecurityRecord(std::string_view key, const std::string& name, int kind) {
  ZylSecurityRecord record{};
  win::CopyToField(record.szMarket, key.substr(0, kMarketLength));
  win::CopyToField(record.szCode, key.substr(kMarketLength));
  win::CopyToField(record.szName, name);
  record.nKind = kind;
  return record;
}

}  // namespace

// A hidden window whose timer, on the platform clock, delivers the pushes on the thread that subscribed.
class CZylVandData::TickPump : public CWnd {
 public:
  static constexpr UINT_PTR kTimer = 1;

  // The window is not shown; it is there to own a timer. A window's messages arrive on the thread
  // that created it, so the thread that constructs the pump is the one the timed pushes run on.
  explicit TickPump(CZylVandData& data) : m_data(data) {
    CreateEx(0, nullptr, "ZylVandData ticks", WS_POPUP, RECT{0, 0, 0, 0}, nullptr, 0);
  }
  ~TickPump() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_TIMER || wParam != kTimer) return CWnd::WindowProc(message, wParam, lParam);
    // Stopping the timer first makes it one-shot. DeliverPushes ends by setting it again under the
    // same id, so killing it afterwards would cancel the next delivery.
    KillTimer(kTimer);
    m_data.DeliverPushes();
    return 0;
  }

 private:
  CZylVandData& m_data;
};

IMPLEMENT_DYNCREATE(CZylVandData, CZylRecordingResource)

CZylVandData::CZylVandData() : CZylRecordingResource(kZylVandDataName) {}

CZylVandData::~CZylVandData() = default;

// Refuses a bad market or number, and a name that is empty or leaves no room for the terminating
// zero in szName. Empty names must stay out because SecurityName takes one to mean an unknown
// code. Adding a code again replaces its name and kind.
bool CZylVandData::AddSecurity(std::string_view market, std::string_view number, std::string_view name, int kind) {
  if (!IsMarket(market) || !IsNumber(number) || name.empty() || name.size() >= sizeof(ZylSecurityRecord::szName))
    return false;
  std::lock_guard lock(m_mutex);
  m_securities[Upper(market) + std::string(number)] = {std::string(name), kind};
  // Dropping the cache makes the next SlotRecords call rebuild its records with this security in
  // them.
  m_slotRecords.clear();
  return true;
}

int CZylVandData::LoadCodeTable(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    NoteStandIn(kZylVandDataName, "code table " + win::Utf8ToGbk(file.string()) + " can't be read");
    return 0;
  }
  return LoadCodeText(*text);
}

// Takes lines such as "SH600000 Name|3", in which the kind is optional. Blank lines and those
// starting with # are skipped, and a refused line is noted without stopping the rest.
int CZylVandData::LoadCodeText(std::string_view utf8) {
  int added = 0;
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string_view code = line.substr(0, blank);
    std::string_view name = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    const std::optional<int> kind = TakeKind(name);
    // The size test comes before the substr calls, because substr throws when its start lies
    // beyond the text.
    if (kind && code.size() == kMarketLength + kNumberLength &&
        AddSecurity(code.substr(0, kMarketLength), code.substr(kMarketLength), win::Utf8ToGbk(name), *kind))
      ++added;
    else
      NoteStandIn(kZylVandDataName, "code table line refused: " + win::Utf8ToGbk(line));
  }
  return added;
}

int CZylVandData::LoadQuotes(const std::filesystem::path& backOffice) {
  const std::optional<std::string> text = win::ReadWholeFile(backOffice.string());
  if (!text) {
    NoteStandIn(kZylVandDataName, "quotes " + win::Utf8ToGbk(backOffice.string()) + " can't be read");
    return 0;
  }
  return LoadQuoteText(*text);
}

int CZylVandData::LoadQuoteText(std::string_view utf8) {
  std::vector<std::string> problems;
  const tradesvc::BackOffice office = tradesvc::ReadBackOffice(utf8, problems);
  for (const std::string& problem : problems) NoteStandIn(kZylVandDataName, "quotes, " + problem);
  std::lock_guard lock(m_mutex);
  // Keyed by the bare number, without the market, which Quote derives from the board. Stocks the
  // text doesn't name keep their earlier quotes.
  for (const auto& [stock, quote] : office.quotes) m_quotes[stock] = {quote.board, quote.bid, quote.ask, quote.name};
  return static_cast<int>(office.quotes.size());
}

int CZylVandData::LoadTicks(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    NoteStandIn(kZylVandDataName, "ticks " + win::Utf8ToGbk(file.string()) + " can't be read");
    return 0;
  }
  return LoadTickText(*text);
}

int CZylVandData::LoadTickText(std::string_view utf8) {
  std::vector<std::string> problems;
  std::vector<tradesvc::Tick> ticks = tradesvc::ReadTicks(utf8, problems);
  for (const std::string& problem : problems) NoteStandIn(kZylVandDataName, "ticks, " + problem);
  const int count = static_cast<int>(ticks.size());
  {
    std::lock_guard lock(m_mutex);
    m_tape = std::make_unique<tradesvc::TickTape>(std::move(ticks), win::CurrentClock().MonotonicMs());
  }
  // Called after the lock's block has ended, because ArmPump locks the same mutex.
  StartPump();
  return count;
}

int CZylVandData::LoadPairs(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    NoteStandIn(kZylVandDataName, "pairs " + win::Utf8ToGbk(file.string()) + " can't be read");
    return 0;
  }
  return LoadPairText(*text);
}

// Replaces the pair table as a whole, with its rate, serving value and markets. The load time is
// kept beside it because Pairs measures each pair's fromMs from that moment.
int CZylVandData::LoadPairText(std::string_view utf8) {
  std::vector<std::string> problems;
  PairTable table = ReadPairTable(utf8, problems);
  for (const std::string& problem : problems) NoteStandIn(kZylVandDataName, "pairs, " + problem);
  const int count = static_cast<int>(table.pairs.size());
  std::lock_guard lock(m_mutex);
  m_pairTable = std::move(table);
  m_pairsLoadedMs = win::CurrentClock().MonotonicMs();
  return count;
}

int CZylVandData::LoadPairQuotes(const std::filesystem::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    NoteStandIn(kZylVandDataName, "pair quotes " + win::Utf8ToGbk(file.string()) + " can't be read");
    return 0;
  }
  return LoadPairQuoteText(*text);
}

// Adds to the rows held from earlier loads. A row's time counts from the load in the text and
// becomes an absolute clock time here, so rows of separate loads can share one sorted vector per
// stock.
int CZylVandData::LoadPairQuoteText(std::string_view utf8) {
  std::vector<std::string> problems;
  std::vector<TimedQuote> rows = ReadPairQuotes(utf8, problems);
  for (const std::string& problem : problems) NoteStandIn(kZylVandDataName, "pair quotes, " + problem);
  const std::uint64_t now = win::CurrentClock().MonotonicMs();
  std::lock_guard lock(m_mutex);
  for (TimedQuote& row : rows) {
    // Loaded at 5000, a row for 2000 becomes 7000. A sum that would overflow stays at UINT64_MAX
    // instead of wrapping round to an early time.
    row.fromMs = row.fromMs > UINT64_MAX - now ? UINT64_MAX : row.fromMs + now;
    std::vector<TimedQuote>& lines = m_pairQuotes[row.stock];
    // Inserting after equal times keeps the vector sorted and lets the row read last win, as
    // DuePairQuote takes the last row that is due.
    const auto after = std::ranges::upper_bound(lines, row.fromMs, {}, &TimedQuote::fromMs);
    lines.insert(after, std::move(row));
  }
  return static_cast<int>(rows.size());
}

// The caller must hold the mutex. A changed bid gives a trade push even if the ask changed too, a
// changed ask alone gives a levels push, and 0 means no change or a stock without a quote.
UINT CZylVandData::ApplyTick(const std::string& stock, std::int64_t bid, std::int64_t ask) {
  const auto found = m_quotes.find(stock);
  if (found == m_quotes.end()) return 0;
  FixtureQuote& quote = found->second;
  const UINT push = quote.bid != bid ? kVandDataPushTrade : quote.ask != ask ? kVandDataPushLevels : 0;
  quote.bid = bid;
  quote.ask = ask;
  return push;
}

std::vector<std::pair<std::string, UINT>> CZylVandData::ApplyDueTicks() {
  std::vector<std::pair<std::string, UINT>> changes;
  if (!m_tape) return changes;
  for (const tradesvc::Tick& tick : m_tape->TakeDue(win::CurrentClock().MonotonicMs()))
    if (const UINT push = ApplyTick(tick.stock, tick.bid, tick.ask)) changes.emplace_back(tick.stock, push);
  return changes;
}

bool CZylVandData::PushTick(std::string_view stock, std::int64_t bid, std::int64_t ask) {
  if (bid <= 0 || ask < bid) return false;
  UINT push = 0;
  {
    std::lock_guard lock(m_mutex);
    // Checked apart from ApplyTick, whose 0 can't tell an unknown stock from unchanged prices.
    if (!m_quotes.contains(stock)) return false;
    push = ApplyTick(std::string(stock), bid, ask);
  }
  if (push) Push({{std::string(stock), push}});
  return true;
}

// Each push goes to the subscriptions still open when it is sent: a window may end one while it handles
// another.
void CZylVandData::Push(const std::vector<std::pair<std::string, UINT>>& changes) {
  // Handles and pushes are collected under the lock and then sent without it. A window may
  // subscribe or unsubscribe while it handles a push, which would upset a loop running over the
  // map itself.
  std::vector<std::pair<LONG, UINT>> due;
  {
    std::lock_guard lock(m_mutex);
    for (auto& [handle, subscription] : m_subscriptions) {
      // exchange reads and clears the flag, so a new subscription gets its first quote push once,
      // ahead of changes to its stock.
      if (std::exchange(subscription.quoteDue, false)) due.emplace_back(handle, kVandDataPushQuote);
      for (const auto& [stock, push] : changes)
        if (stock == subscription.stock) due.emplace_back(handle, push);
    }
  }
  for (const auto& [handle, push] : due) {
    HWND window = nullptr;
    {
      std::lock_guard lock(m_mutex);
      const auto open = m_subscriptions.find(handle);
      // Passes over an entry that an earlier handler ended, and one that SubscribeMany opened
      // without a valid window.
      if (open == m_subscriptions.end() || !open->second.window) continue;
      window = open->second.window;
      if (!::IsWindow(window)) {
        m_subscriptions.erase(open);
        continue;
      }
    }
    ::SendMessage(window, kZylProcessorMessage, push, handle);
  }
}

// Due ticks are applied before the first push goes out, so a window that asks for the board quote
// in its handler sees the new prices. Arming the pump comes last because the timer was stopped
// before this call.
void CZylVandData::DeliverPushes() {
  std::vector<std::pair<std::string, UINT>> changes;
  {
    std::lock_guard lock(m_mutex);
    changes = ApplyDueTicks();
  }
  Push(changes);
  ArmPump();
}

void CZylVandData::StartPump() {
  if (!m_pump) m_pump = std::make_unique<TickPump>(*this);
  ArmPump();
}

void CZylVandData::ArmPump() {
  std::int64_t delay = -1;
  {
    std::lock_guard lock(m_mutex);
    if (!m_pump || !m_pump->GetSafeHwnd()) return;
    const bool quoteDue = std::ranges::any_of(m_subscriptions, [](const auto& open) { return open.second.quoteDue; });
    // A waiting first quote makes the timer fire as soon as it can; otherwise the tape's next tick
    // sets the delay, and -1 leaves the timer alone.
    delay = quoteDue ? 0 : m_tape ? m_tape->MsToNext(win::CurrentClock().MonotonicMs()) : -1;
  }
  // Setting a timer under an id in use replaces it, so repeated calls don't pile up timers. The
  // delay has 64 bits and is capped to fit a UINT.
  if (delay >= 0) m_pump->SetTimer(TickPump::kTimer, static_cast<UINT>(std::min<std::int64_t>(delay, UINT_MAX)));
}

// Opens one subscription and ends the previous one if it belongs to the same window. The old one
// is gone even when the new stock turns out to be unknown and -1 is returned. Success gives the
// handle that Unsubscribe takes and the pushes carry.
LONG CZylVandData::Subscribe(HWND window, LPARAM previous, const char* record) {
  if (!::IsWindow(window) || !record) {
    NoteStandIn(kZylVandDataName, "subscribe: bad arguments");
    return -1;
  }
  const std::string stock = win::FieldText(record + offsetof(ZylSecurityRecord, szCode), sizeof(VandQuote::szCode));
  LONG handle = -1;
  {
    std::lock_guard lock(m_mutex);
    const auto old = m_subscriptions.find(static_cast<LONG>(previous));
    if (old != m_subscriptions.end() && old->second.window == window) m_subscriptions.erase(old);
    if (!m_quotes.contains(stock)) {
      NoteStandIn(kZylVandDataName, "subscribe: unknown stock " + stock);
      return -1;
    }
    handle = m_nextHandle++;
    // The set flag asks for a first quote push without waiting for a price change. Having no
    // identifier marks the entry as one that is closed by handle.
    m_subscriptions[handle] = {window, stock, true, std::nullopt};
  }
  StartPump();
  return handle;
}

// Replaces the subscriptions held under the identifier in the block's leading bytes and returns
// how many were started. A call with a block but no entries therefore just closes the earlier
// ones.
LONG CZylVandData::SubscribeMany(const ZylSubscribeEntry* entries, LPARAM count, const char* block) {
  if (!block) {
    NoteStandIn(kZylVandDataName, "subscribe many: no block");
    return -1;
  }
  Identifier identifier;
  std::memcpy(identifier.data(), block, identifier.size());
  ZylSubscriptionBlock subscriber;
  std::memcpy(&subscriber, block, sizeof subscriber);
  // With a window that doesn't exist the entries are still opened and counted, but no push is sent
  // for them.
  const HWND window = ::IsWindow(subscriber.hWindow) ? subscriber.hWindow : nullptr;
  LONG started = 0;
  {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_subscriptions, [&](const auto& entry) { return entry.second.identifier == identifier; });
    const LPARAM kept = entries ? std::clamp<LPARAM>(count, 0, kMaxSubscribeEntries) : 0;
    for (LPARAM i = 0; i < kept; ++i) {
      const std::string code = win::FieldText(entries[i].szCode);
      const std::string market = Upper(win::FieldText(entries[i].szMarket));
      // Either table will do. Board quotes are keyed by "600000" and pair quotes by "SH600000",
      // hence the two forms.
      if (!m_quotes.contains(code) && !m_pairQuotes.contains(market + code)) continue;
      m_subscriptions[m_nextHandle++] = {window, code, window != nullptr, identifier};
      ++started;
    }
  }
  if (started > 0 && window) StartPump();
  return started;
}

// An identifier ends each subscription opened under it; without one, the handle ends a single
// subscription. Returns 1 if something was closed, else 0.
LONG CZylVandData::Unsubscribe(LPARAM handle, const char* identifier, int length) {
  std::lock_guard lock(m_mutex);
  if (identifier) {
    if (length < static_cast<int>(sizeof(Identifier))) return 0;
    Identifier own;
    std::memcpy(own.data(), identifier, own.size());
    return std::erase_if(m_subscriptions, [&](const auto& entry) { return entry.second.identifier == own; }) ? 1 : 0;
  }
  const auto found = m_subscriptions.find(static_cast<LONG>(handle));
  // Entries opened by SubscribeMany can't be closed by handle; they need their identifier.
  if (found == m_subscriptions.end() || found->second.identifier) return 0;
  m_subscriptions.erase(found);
  return 1;
}

int CZylVandData::OpenSubscriptions() {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_subscriptions.size());
}

// The code decides what the other arguments mean: wParam is a window for a subscription, the
// address of a text for a quote and a plain number for a quote by key. Codes without a branch here
// go to the base class.
LONG CZylVandData::AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  if (code == kVandDataSubscribe) return Subscribe(reinterpret_cast<HWND>(wParam), lParam, buffer);
  if (code == kVandDataUnsubscribe) return Unsubscribe(lParam, buffer, length);
  if (code == kVandDataSubscribeMany)
    return SubscribeMany(reinterpret_cast<const ZylSubscribeEntry*>(wParam), lParam, buffer);
  if (code == kVandDataQuoteByKey) return QuoteByKey(wParam, buffer, length);
  if (code == kVandDataSecurityName)
    return SecurityName(reinterpret_cast<LPCSTR>(wParam), reinterpret_cast<LPCSTR>(lParam), buffer, length);
  if (code == kVandDataQuote)
    return Quote(reinterpret_cast<LPCSTR>(wParam), reinterpret_cast<LPCSTR>(lParam), buffer, length);
  if (code == kVandDataCategoryRows) return CategoryRows(reinterpret_cast<char*>(lParam), buffer, length);
  if (code == kVandDataSlotCodes || code == kVandDataSlotCodesAgain) return SlotRecords(wParam, out);
  if (code == kVandDataQuotesServed) return QuotesServed();
  if (code == kVandDataPairs) return Pairs(wParam, lParam, out);
  if (code == kVandDataMarketMeasure || code == kVandDataMarketClass)
    return MarketAnswer(code, reinterpret_cast<LPCSTR>(wParam));
  return CZylRecordingResource::AnswerResourceData(code, wParam, lParam, buffer, length, out);
}

// Copies the block and then the entries, with the count clamped as in SubscribeMany, so the record
// covers the same entries that call looks at.
std::vector<std::uint8_t> CZylVandData::RecordOfCall(int code, WPARAM wParam, LPARAM lParam, const char* buffer) {
  if (code != kVandDataSubscribeMany) return {};
  std::vector<std::uint8_t> bytes;
  if (buffer) bytes.assign(buffer, buffer + sizeof(ZylSubscriptionBlock));
  if (const auto* entries = reinterpret_cast<const std::uint8_t*>(wParam)) {
    const auto count = static_cast<std::size_t>(std::clamp<LPARAM>(lParam, 0, kMaxSubscribeEntries));
    bytes.insert(bytes.end(), entries, entries + count * sizeof(ZylSubscribeEntry));
  }
  return bytes;
}

LONG CZylVandData::QuotesServed() {
  std::lock_guard lock(m_mutex);
  if (m_pairTable.serving) return *m_pairTable.serving;
  return m_pairQuotes.empty() && m_quotes.empty() ? 0 : 1;
}

// Count and rate are addresses passed as integers, and rate may be 0. The records go into a block
// from malloc that isn't kept here, so the caller owns it and has to free it. With no pair due it
// gets a null pointer and a count of 0.
LONG CZylVandData::Pairs(WPARAM count, LPARAM rate, char** out) {
  if (!count || !out) {
    NoteStandIn(kZylVandDataName, "pairs: no count or out pointer");
    return -1;
  }
  std::vector<PairRecord> due;
  float dueRate = 1.0f;
  {
    std::lock_guard lock(m_mutex);
    const std::uint64_t now = win::CurrentClock().MonotonicMs();
    // A pair with fromMs 500 in a table loaded at 1000 is due from 1500 on. The first comparison
    // guards the unsigned subtraction, which would wrap to a huge number if now were smaller.
    for (const TimedPair& pair : m_pairTable.pairs)
      if (now >= m_pairsLoadedMs && now - m_pairsLoadedMs >= pair.fromMs) due.push_back(pair.record);
    dueRate = m_pairTable.rate;
  }
  void* records = nullptr;
  if (!due.empty()) {
    records = std::malloc(due.size() * sizeof(PairRecord));
    if (!records) return -1;
    std::memcpy(records, due.data(), due.size() * sizeof(PairRecord));
  }
  const auto pairs = static_cast<std::int32_t>(due.size());
  std::memcpy(reinterpret_cast<void*>(count), &pairs, sizeof pairs);
  if (rate) std::memcpy(reinterpret_cast<void*>(rate), &dueRate, sizeof dueRate);
  *out = static_cast<char*>(records);
  return pairs;
}

LONG CZylVandData::MarketAnswer(int code, LPCSTR market) {
  if (!market) return 0;
  std::lock_guard lock(m_mutex);
  const auto found = m_pairTable.markets.find(Upper(win::FieldText(market, kMarketLength + 1)));
  if (found == m_pairTable.markets.end()) return 0;
  return code == kVandDataMarketMeasure ? found->second.measure : found->second.klass;
}

std::optional<PairQuote> CZylVandData::DuePairQuote(const std::string& stock) {
  std::lock_guard lock(m_mutex);
  const auto found = m_pairQuotes.find(stock);
  if (found == m_pairQuotes.end()) return std::nullopt;
  const std::uint64_t now = win::CurrentClock().MonotonicMs();
  const std::vector<TimedQuote>& lines = found->second;
  // upper_bound finds the first row later than now, and the one before it is in force. With rows
  // at 1000 and 3000 and now at 2500, the row of 1000 is used; before 1000 there is none.
  const auto after = std::ranges::upper_bound(lines, now, {}, &TimedQuote::fromMs);
  if (after == lines.begin()) return std::nullopt;
  return std::prev(after)->quote;
}

// The buffer must have room for a VandQuote, which Quote has checked. The result is the board
// word, with the market number above the low 16 bits: SH gives 1 << 16 = 65536, and 0 is a valid
// answer for SZ.
LONG CZylVandData::FillPairQuote(const std::string& stock, const PairQuote& quote, char* buffer) {
  const std::string_view market = std::string_view(stock).substr(0, kMarketLength);
  VandQuote record{};
  record.nBoardWord = (market == "SZ" ? 0 : market == "SH" ? 1 : 2) << 16;
  win::CopyToField(record.szCode, std::string_view(stock).substr(kMarketLength));
  win::CopyToField(record.szName, quote.name);
  win::CopyToField(record.szMarket, market);
  record.cDecimals = static_cast<signed char>(quote.decimals);
  record.dPrices[tradectrl::kQuoteReference] = quote.previousClose;
  record.dPrices[tradectrl::kQuoteLast] = quote.latest;
  record.dPrices[kQuoteVolume] = quote.volume;
  record.dPrices[kQuoteChange] = quote.change;
  std::memcpy(buffer, &record, sizeof record);
  buffer[kQuoteDirectionOffset] = quote.direction;
  return record.nBoardWord;
}

// Returns copies, so the caller doesn't depend on the index keeping its category. None means that
// the index resource is absent or doesn't know the key in the block.
std::optional<std::pair<std::string, std::vector<std::string>>> CZylVandData::CategoryOfBlock(
    const char* block) const {
  ZylCategoryKey key;
  std::memcpy(&key, block + kCategoryKeyOffset, sizeof key);
  const auto* index = dynamic_cast<const CZylVandIndex*>(CZylDataChannelCtrl::GetResourceClass(kZylVandIndexName));
  const StockCategory* category = index ? index->CategoryOf(key) : nullptr;
  if (!category) return std::nullopt;
  return std::pair{category->name, category->stocks};
}

// Without a block this returns the largest number of rows a category can need at present. With one
// it writes the category's name into the block and the rows into the buffer, taking all securities
// when the category is unknown.
LONG CZylVandData::CategoryRows(char* block, char* buffer, int length) {
  if (!block) {
    const auto* index = dynamic_cast<const CZylVandIndex*>(CZylDataChannelCtrl::GetResourceClass(kZylVandIndexName));
    std::size_t room = 0;
    if (index)
      for (const StockCategory& category : index->GetCategories()) room = std::max(room, category.stocks.size());
    std::lock_guard lock(m_mutex);
    return static_cast<LONG>(std::max(room, m_securities.size()));
  }
  std::string name = kAllSecuritiesCategory;
  std::vector<std::string> stocks;
  if (auto category = CategoryOfBlock(block)) {
    std::tie(name, stocks) = std::move(*category);
  } else {
    std::lock_guard lock(m_mutex);
    for (const auto& [stock, security] : m_securities) stocks.push_back(stock);
  }
  // The key has been read from this block before the name is written to it. The name goes out even
  // when there is no buffer for rows.
  win::CopyToField(block + kCategoryNameOffset, kCategoryNameSize, name);
  if (!buffer || length <= 0) return 0;
  // length counts rows here, not bytes: with 30 stocks and a length of 20, 20 rows are written and
  // 20 is returned.
  const std::size_t most = std::min(stocks.size(), static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < most; ++i) {
    const std::string_view code = stocks[i];
    ZylCategoryRow row{};
    std::memcpy(row.szMarket, code.data(), kMarketLength);
    std::memcpy(row.szNumber, code.data() + kMarketLength, kNumberLength);
    row.dwStockKey = StockKey(code.substr(0, kMarketLength), code.substr(kMarketLength));
    std::memcpy(buffer + i * sizeof row, &row, sizeof row);
  }
  return static_cast<LONG>(most);
}

LONG CZylVandData::SecurityName(LPCSTR number, LPCSTR market, char* buffer, int length) {
  if (!number || !market || !buffer || length < static_cast<int>(sizeof(ZylSecurityRecord))) {
    NoteStandIn(kZylVandDataName, "security name: bad arguments");
    return -1;
  }
  const std::string key = Upper(market) + number;
  Security security;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_securities.find(key);
    if (found != m_securities.end()) security = found->second;
  }
  if (!IsMarket(market) || !IsNumber(number) || security.name.empty()) {
    NoteStandIn(kZylVandDataName, "security name: unknown code " + key);
    return -1;
  }
  const ZylSecurityRecord record = SecurityRecord(key, security.name, security.kind);
  std::memcpy(buffer, &record, sizeof record);
  return 0;
}

// Hands out a pointer into a cache that this object owns, so the caller must not free it, and it
// holds until AddSecurity next succeeds. The records are built when a slot is first asked for, and
// an empty result is remembered too.
LONG CZylVandData::SlotRecords(WPARAM slot, char** out) {
  if (slot >= kMarketSlots || !out || *kMarketOfSlot[slot] == '\0') return 0;
  const std::string_view market = kMarketOfSlot[slot];
  std::lock_guard lock(m_mutex);
  auto [made, isNew] = m_slotRecords.try_emplace(slot);
  std::vector<ZylSecurityRecord>& records = made->second;
  if (isNew) {
    for (const auto& [key, security] : m_securities)
      if (std::string_view(key).starts_with(market)) records.push_back(SecurityRecord(key, security.name, security.kind));
  }
  if (records.empty()) return 0;
  *out = reinterpret_cast<char*>(records.data());
  return static_cast<LONG>(records.size());
}

// Reverses StockKey: 1600000 / 1000000 = 1 gives SH, and the remainder 600000 is the number.
LONG CZylVandData::QuoteByKey(WPARAM key, char* buffer, int length) {
  const WPARAM board = key / 1000000;
  if (board >= std::size(kBoardMarkets)) {
    NoteStandIn(kZylVandDataName, "quote: no stock key " + std::to_string(key));
    return -1;
  }
  char number[kNumberLength + 1];
  // Padding restores the leading zeros an integer can't hold, so key 1 becomes "000001" of SZ.
  std::snprintf(number, sizeof number, "%06u", static_cast<unsigned>(key % 1000000));
  return Quote(number, kBoardMarkets[board], buffer, length);
}

// A pair quote that is due comes first when the caller names a market. Otherwise the board quote
// is used, found by number alone and then checked against the market asked for.
LONG CZylVandData::Quote(LPCSTR code, LPCSTR market, char* buffer, int length) {
  if (!code || !buffer || length < static_cast<int>(sizeof(VandQuote))) {
    NoteStandIn(kZylVandDataName, "quote: bad arguments");
    return -1;
  }
  const std::string stock = win::FieldText(code, sizeof(VandQuote::szCode));
  if (market) {
    const std::string named = Upper(win::FieldText(market, kMarketLength + 1));
    if (IsMarket(named))
      if (const std::optional<PairQuote> paired = DuePairQuote(named + stock)) return FillPairQuote(named + stock, *paired, buffer);
  }
  FixtureQuote quote;
  int kind = 0;
  const char* boardMarket = nullptr;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_quotes.find(stock);
    if (found == m_quotes.end()) {
      NoteStandIn(kZylVandDataName, "quote: unknown stock " + stock);
      return -1;
    }
    quote = found->second;
    // The remainder keeps the index inside the table, so a board of 3 reads as SZ.
    boardMarket = kBoardMarkets[static_cast<unsigned char>(quote.board) % std::size(kBoardMarkets)];
    const auto security = m_securities.find(std::string(boardMarket) + stock);
    if (security != m_securities.end()) kind = security->second.kind;
  }
  const std::string asked = MarketTextOf(market);
  if (!asked.empty() && asked != boardMarket) {
    NoteStandIn(kZylVandDataName, "quote: " + stock + " is not of market " + asked);
    return -1;
  }
  VandQuote record{};
  record.nBoardWord = quote.board << 16;
  record.nKind = kind;
  win::CopyToField(record.szCode, stock);
  win::CopyToField(record.szName, quote.name);
  win::CopyToField(record.szMarket, boardMarket);
  record.cDecimals = kQuoteDecimals;
  const double bid = Units(quote.bid);
  const double ask = Units(quote.ask);
  // The stored quote has a bid and an ask but no last or reference price, so the bid serves for
  // all four.
  record.dPrices[tradectrl::kQuoteLast] = record.dPrices[tradectrl::kQuoteReference] = bid;
  record.dPrices[tradectrl::kQuoteTickLast] = record.dPrices[tradectrl::kQuoteTickReference] = bid;
  // Deeper levels are derived from the best prices in steps of 0.01: bid 10.00 and ask 10.02 give
  // 9.99 and 10.03 on the second level.
  for (int level = 0; level < tradectrl::kQuoteLevels; ++level) {
    record.dPrices[tradectrl::kQuoteBid1 + level] = Cents(bid - level * kLevelStep);
    record.dPrices[tradectrl::kQuoteAsk1 + level] = Cents(ask + level * kLevelStep);
  }
  record.dPrices[tradectrl::kQuoteLimitUp] = Cents(bid * (1 + kLimitRatio));
  record.dPrices[tradectrl::kQuoteLimitDown] = Cents(bid * (1 - kLimitRatio));
  std::memcpy(buffer, &record, sizeof record);
  return record.nBoardWord;
}

}  // namespace vandcore
