#include "vandcore/ZylVandData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "tradectrl/TradeRecords.h"
#include "tradesvc/BackOffice.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"

namespace vandcore {
namespace {

constexpr std::size_t kMarketLength = 2;
constexpr std::size_t kNumberLength = 6;

bool IsMarket(std::string_view market) {
  return market.size() == kMarketLength &&
         std::ranges::all_of(market, [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

bool IsNumber(std::string_view number) {
  return number.size() == kNumberLength &&
         std::ranges::all_of(number, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::uint32_t StockKey(std::string_view market, std::string_view number) {
  const std::uint32_t marketPart = market == "SZ" ? 0 : market == "SH" ? 1 : 2;
  return marketPart * 1000000 + static_cast<std::uint32_t>(std::stoul(std::string(number)));
}

constexpr char kBoardMarkets[][3] = {"SZ", "SH", "PT"};
constexpr int kQuoteDecimals = 2;
constexpr double kLevelStep = 0.01;
constexpr double kLimitRatio = 0.1;

double Units(std::int64_t amount) { return static_cast<double>(amount) / tradesvc::kPriceUnit; }
double Cents(double price) { return std::round(price * 100) / 100; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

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

}  // namespace

IMPLEMENT_DYNCREATE(CZylVandData, CZylRecordingResource)

CZylVandData::CZylVandData() : CZylRecordingResource(kZylVandDataName) {}

bool CZylVandData::AddSecurity(std::string_view market, std::string_view number, std::string_view name) {
  if (!IsMarket(market) || !IsNumber(number) || name.empty() || name.size() >= sizeof(ZylSecurityRecord::szName))
    return false;
  std::lock_guard lock(m_mutex);
  m_names[Upper(market) + std::string(number)] = std::string(name);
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
    const std::string_view name = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    if (code.size() == kMarketLength + kNumberLength &&
        AddSecurity(code.substr(0, kMarketLength), code.substr(kMarketLength), win::Utf8ToGbk(name)))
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
  for (const auto& [stock, quote] : office.quotes) m_quotes[stock] = {quote.board, quote.bid, quote.ask, quote.name};
  return static_cast<int>(office.quotes.size());
}

LONG CZylVandData::AnswerResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  if (code == kVandDataSecurityName)
    return SecurityName(reinterpret_cast<LPCSTR>(wParam), reinterpret_cast<LPCSTR>(lParam), buffer, length);
  if (code == kVandDataQuote)
    return Quote(reinterpret_cast<LPCSTR>(wParam), reinterpret_cast<LPCSTR>(lParam), buffer, length);
  if (code == kVandDataCategoryRows) return CategoryRows(reinterpret_cast<char*>(lParam), buffer, length);
  return CZylRecordingResource::AnswerResourceData(code, wParam, lParam, buffer, length, out);
}

LONG CZylVandData::CategoryRows(char* block, char* buffer, int length) {
  std::lock_guard lock(m_mutex);
  if (!block) return static_cast<LONG>(m_names.size());
  win::CopyToField(block + kCategoryNameOffset, kCategoryNameSize, kAllSecuritiesCategory);
  if (!buffer || length <= 0) return 0;
  const std::size_t most = std::min(m_names.size(), static_cast<std::size_t>(length));
  auto security = m_names.begin();
  for (std::size_t i = 0; i < most; ++i, ++security) {
    const std::string_view code = security->first;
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
  std::string name;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_names.find(key);
    if (found != m_names.end()) name = found->second;
  }
  if (!IsMarket(market) || !IsNumber(number) || name.empty()) {
    NoteStandIn(kZylVandDataName, "security name: unknown code " + key);
    return -1;
  }
  ZylSecurityRecord record{};
  win::CopyToField(record.szMarket, Upper(market));
  win::CopyToField(record.szCode, number);
  win::CopyToField(record.szName, name);
  std::memcpy(buffer, &record, sizeof record);
  return 0;
}

LONG CZylVandData::Quote(LPCSTR code, LPCSTR market, char* buffer, int length) {
  if (!code || !buffer || length < static_cast<int>(sizeof(VandQuote))) {
    NoteStandIn(kZylVandDataName, "quote: bad arguments");
    return -1;
  }
  const std::string stock = win::FieldText(code, sizeof(VandQuote::szCode));
  FixtureQuote quote;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_quotes.find(stock);
    if (found == m_quotes.end()) {
      NoteStandIn(kZylVandDataName, "quote: unknown stock " + stock);
      return -1;
    }
    quote = found->second;
  }
  const char* boardMarket = kBoardMarkets[static_cast<unsigned char>(quote.board) % std::size(kBoardMarkets)];
  const std::string asked = MarketTextOf(market);
  if (!asked.empty() && asked != boardMarket) {
    NoteStandIn(kZylVandDataName, "quote: " + stock + " is not of market " + asked);
    return -1;
  }
  VandQuote record{};
  record.nBoardWord = quote.board << 16;
  win::CopyToField(record.szCode, stock);
  win::CopyToField(record.szName, quote.name);
  win::CopyToField(record.szMarket, boardMarket);
  record.cDecimals = kQuoteDecimals;
  const double bid = Units(quote.bid);
  const double ask = Units(quote.ask);
  record.dPrices[tradectrl::kQuoteLast] = record.dPrices[tradectrl::kQuoteReference] = bid;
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
