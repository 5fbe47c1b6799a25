// The tick fixture: how the quotes of the back office move over time, read alike by the trading server
// stand-in (the prices its orders fill at) and by the market-data stand-in (the quotes it shows and pushes),
// so both follow the same prices.
//
// Fixture (UTF-8 lines; blank lines and lines starting with '#' are skipped; fields separated by blanks):
//   tick <milliseconds> <stock code> <bid> <ask>
// From that many milliseconds after the tape started on the platform clock, the stock's bid and ask are
// those.  Prices are decimals with at most 4 places, the bid above 0 and the ask not below it; times fit
// 32 bits.  Lines may come in any order; ticks of one time apply in the order of their lines.  A line that
// can't be read is skipped with its reason.
//
// Threads: not guarded; each user holds its own lock around its tape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tradesvc {

inline constexpr char kTickFixture[] = "trading/ticks.txt";

struct Tick {
  std::uint64_t atMs = 0;  // after the tape's start
  std::string stock;
  std::int64_t bid = 0;  // 1/10000
  std::int64_t ask = 0;
};

// Reads a tick fixture, in time order; problems hears one line per skipped line ("line 3: ...").
std::vector<Tick> ReadTicks(std::string_view utf8, std::vector<std::string>& problems);

// Ticks handed out as their time comes.
class TickTape {
 public:
  TickTape() = default;
  // The tape starts at startMs (platform clock, monotonic).
  TickTape(std::vector<Tick> ticks, std::uint64_t startMs);

  // The ticks that fell due up to nowMs and were not handed out before, in order.
  std::vector<Tick> TakeDue(std::uint64_t nowMs);
  // Milliseconds from nowMs until the next tick, or -1 when none is left.
  std::int64_t MsToNext(std::uint64_t nowMs) const;

 private:
  std::vector<Tick> m_ticks;
  std::size_t m_next = 0;
  std::uint64_t m_startMs = 0;
};

}  // namespace tradesvc
