/*
 * Turns tick text into quote changes ordered by time and hands them out as a clock passes them.
 * Each line is parsed on its own, so a bad one becomes a numbered problem while the others still
 * load. The tape keeps an index of the next tick that only moves forward, so a tick is handed out
 * once.
 */
#include "tradesvc/Ticks.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "tradesvc/BackOffice.h"

namespace tradesvc {
namespace {

constexpr std::size_t kTickWords = 5;
constexpr std::size_t kMostTickStockBytes = 7;  // the stock code field holds 8 bytes with its NUL

// The reason a tick line can't be read, or "".
std::string ReadTick(std::string_view line, Tick& tick) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.size() != kTickWords || words[0] != "tick") return "not a tick line";
  std::uint32_t atMs = 0;
  const std::string& time = words[1];
  const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), atMs);
  if (error != std::errc() || end != time.data() + time.size()) return "bad time";
  if (words[2].size() > kMostTickStockBytes) return "bad stock code";
  if (!ParseAmount(words[3], tick.bid) || !ParseAmount(words[4], tick.ask) || tick.bid <= 0 || tick.ask < tick.bid)
    return "bad bid or ask";
  tick.atMs = atMs;
  tick.stock = words[2];
  return {};
}

}  // namespace

std::vector<Tick> ReadTicks(std::string_view utf8, std::vector<std::string>& problems) {
  std::vector<Tick> ticks;
  int number = 0;
  while (!utf8.empty()) {
    ++number;
    const std::size_t end = std::min(utf8.find('\n'), utf8.size());
    std::string_view line = utf8.substr(0, end);
    // The min covers a last line without a newline, where end + 1 would step past the view.
    utf8.remove_prefix(std::min(end + 1, utf8.size()));
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) continue;
    Tick tick;
    const std::string problem = ReadTick(line, tick);
    if (problem.empty()) ticks.push_back(std::move(tick));
    else problems.push_back("line " + std::to_string(number) + ": " + problem);
  }
  // TakeDue stops at the first tick not yet due, so the order must be by time. A stable sort keeps
  // ticks of the same time in file order.
  std::ranges::stable_sort(ticks, {}, &Tick::atMs);
  return ticks;
}

TickTape::TickTape(std::vector<Tick> ticks, std::uint64_t startMs) : m_ticks(std::move(ticks)), m_startMs(startMs) {}

std::vector<Tick> TickTape::TakeDue(std::uint64_t nowMs) {
  std::vector<Tick> due;
  while (m_next < m_ticks.size() && m_startMs + m_ticks[m_next].atMs <= nowMs) due.push_back(m_ticks[m_next++]);
  return due;
}

// -1 means the tape is used up, 0 that a tick is due; with start 1000, a tick at 500 and now 1200
// it gives 300.
std::int64_t TickTape::MsToNext(std::uint64_t nowMs) const {
  if (m_next == m_ticks.size()) return -1;
  const std::uint64_t at = m_startMs + m_ticks[m_next].atMs;
  return at <= nowMs ? 0 : static_cast<std::int64_t>(at - nowMs);
}

}  // namespace tradesvc
