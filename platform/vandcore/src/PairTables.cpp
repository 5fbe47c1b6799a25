#include "vandcore/PairTables.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "VandText.h"
#include "win/gbk.h"

namespace vandcore {
namespace {

constexpr std::size_t kMaxQuoteCode = 7;
constexpr std::size_t kMaxQuoteName = 15;
constexpr int kMaxDecimals = 6;

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    words.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return words;
}

// Calls take(line) for every line that is neither blank nor a comment; a false answer notes the line.
template <typename Take>
void ForEachLine(std::string_view text, std::vector<std::string>& problems, Take take) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words.front().front() == '#') continue;
    if (!take(words)) problems.push_back("line refused: " + win::Utf8ToGbk(line));
  }
}

template <typename Integer>
std::optional<Integer> WholeNumber(std::string_view text) {
  Integer value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> Decimal(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Takes a leading "@<ms>" word off: its time, 0 without one, nullopt when it is no time.
std::optional<std::uint64_t> TakeTime(std::vector<std::string_view>& words) {
  if (!words.front().starts_with('@')) return 0;
  const std::optional<std::uint64_t> ms = WholeNumber<std::uint64_t>(words.front().substr(1));
  words.erase(words.begin());
  if (words.empty()) return std::nullopt;
  return ms;
}

// A market and a code of at most codeRoom bytes, printable.
bool IsStock(std::string_view text, std::size_t codeRoom) {
  return text.size() > kMarketLength && text.size() <= kMarketLength + codeRoom &&
         IsMarket(text.substr(0, kMarketLength)) &&
         std::ranges::all_of(text, [](char c) { return std::isgraph(static_cast<unsigned char>(c)) != 0; });
}

// Copies text into a field; false when it is longer than the field (a text as long as the field has no NUL).
bool FillField(char* field, std::size_t size, std::string_view text) {
  if (text.size() > size) return false;
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
  return true;
}

bool TakePair(std::vector<std::string_view> words, PairTable& table) {
  const std::optional<std::uint64_t> from = TakeTime(words);
  if (!from || words.size() < 4 || words[0] != "pair") return false;
  const std::size_t sideRoom = sizeof(PairRecord::szHSide);
  if (!IsStock(words[1], sideRoom - kMarketLength) || !IsStock(words[2], sideRoom - kMarketLength)) return false;
  const std::string name = win::Utf8ToGbk(std::string(words[3].data(), words.back().data() + words.back().size()));
  TimedPair pair{*from, {}};
  if (!FillField(pair.record.szHSide, sideRoom, words[1]) || !FillField(pair.record.szASide, sideRoom, words[2]) ||
      !FillField(pair.record.szName, sizeof pair.record.szName, name))
    return false;
  table.pairs.push_back(pair);
  return true;
}

bool TakePairTableLine(const std::vector<std::string_view>& words, PairTable& table) {
  const std::string_view kind = words.front();
  if (kind == "rate" && words.size() == 2) {
    const std::optional<double> rate = Decimal(words[1]);
    if (!rate) return false;
    table.rate = static_cast<float>(*rate);
    return true;
  }
  if (kind == "market" && (words.size() == 3 || words.size() == 4) && IsMarket(words[1])) {
    const std::optional<std::int32_t> measure = WholeNumber<std::int32_t>(words[2]);
    const std::optional<std::int32_t> klass = words.size() == 4 ? WholeNumber<std::int32_t>(words[3]) : 0;
    if (!measure || !klass) return false;
    table.markets[Upper(words[1])] = {*measure, *klass};
    return true;
  }
  if (kind == "serving" && words.size() == 2) {
    table.serving = WholeNumber<std::int32_t>(words[1]);
    return table.serving.has_value();
  }
  return TakePair(words, table);
}

bool TakeQuote(std::vector<std::string_view> words, std::vector<TimedQuote>& quotes) {
  const std::optional<std::uint64_t> from = TakeTime(words);
  if (!from || words.size() != 8 || !IsStock(words[0], kMaxQuoteCode)) return false;
  TimedQuote row{*from, Upper(words[0].substr(0, kMarketLength)) + std::string(words[0].substr(kMarketLength)), {}};
  PairQuote& quote = row.quote;
  if (words[1] != "-") quote.name = win::Utf8ToGbk(words[1]);
  const std::optional<int> decimals = WholeNumber<int>(words[2]);
  const std::string_view direction = words[3];
  const std::optional<double> previousClose = Decimal(words[4]);
  const std::optional<double> latest = Decimal(words[5]);
  const std::optional<double> volume = Decimal(words[6]);
  const std::optional<double> change = Decimal(words[7]);
  if (quote.name.size() > kMaxQuoteName || !decimals || *decimals < 0 || *decimals > kMaxDecimals ||
      (direction != "u" && direction != "d" && direction != "-") || !previousClose || !latest || !volume || !change)
    return false;
  quote.decimals = *decimals;
  quote.direction = direction == "-" ? 0 : direction.front();
  quote.previousClose = *previousClose;
  quote.latest = *latest;
  quote.volume = *volume;
  quote.change = *change;
  quotes.push_back(std::move(row));
  return true;
}

}  // namespace

PairTable ReadPairTable(std::string_view utf8, std::vector<std::string>& problems) {
  PairTable table;
  ForEachLine(utf8, problems, [&](const std::vector<std::string_view>& words) { return TakePairTableLine(words, table); });
  return table;
}

std::vector<TimedQuote> ReadPairQuotes(std::string_view utf8, std::vector<std::string>& problems) {
  std::vector<TimedQuote> quotes;
  ForEachLine(utf8, problems, [&](const std::vector<std::string_view>& words) { return TakeQuote(words, quotes); });
  return quotes;
}

}  // namespace vandcore
