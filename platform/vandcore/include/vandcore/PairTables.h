// The dual-listing tables of "ZylVandData" (ZylVandData.h): the pairs of A and H shares of one company with the
// HKD/RMB rate, and the quotes of both sides.  Both are UTF-8 texts, one entry a line; blank lines and lines
// starting with '#' are skipped.
//
// Pairs table:
//   rate <RMB per HKD>                      the rate handed out with the pairs (1.0 without a line)
//   market <market> <measure> [<class>]     what 0x10003019 (measure) and 0x10000037 (class) answer for the
//                                           market (0 for a market without a line)
//   serving <0 or 1>                        what 0x30001006 answers (without a line: 1 when any quote is known)
//   [@<ms>] pair <H side> <A side> <name>   a pair: each side the market's two letters and the code ("HK00939",
//                                           "SH601939"), at most 9 bytes; the name at most 30 bytes GBK
// A side or name as long as its field is handed out without a NUL, as a module may hand it.
//
// Quotes table:
//   [@<ms>] <market><code> <name> <decimals> <direction> <previous close> <latest> <volume> <change>
// the stock as the caller names it ("HK00939", "SHH00939", "SH601939"; a code of at most 7 bytes), the name
// ("-" for none; at most 15 bytes GBK), decimals 0 to 6, the direction 'u' rising, 'd' falling or '-', then four
// numbers.
//
// "@<ms>" puts off a pair or quote line: it is served from that many milliseconds after its table was loaded,
// on the platform clock.  The pairs served are those due; a stock's quote is its latest due line (the later
// line of two due at the same time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandcore {

// One pair as code 0x10000074 hands it out (48 bytes each, in an array).
struct PairRecord {
  char szHSide[9];   // +0: "HK" and the code
  char szASide[9];   // +9: "SH" and the code
  char szName[30];   // +18: GBK
};
static_assert(sizeof(PairRecord) == 48);
static_assert(offsetof(PairRecord, szASide) == 9 && offsetof(PairRecord, szName) == 18);

struct TimedPair {
  std::uint64_t fromMs = 0;  // after the table was loaded
  PairRecord record{};
};

struct MarketAnswers {
  std::int32_t measure = 0;  // 0x10003019
  std::int32_t klass = 0;    // 0x10000037
};

struct PairTable {
  std::vector<TimedPair> pairs;
  float rate = 1.0f;
  std::map<std::string, MarketAnswers, std::less<>> markets;  // by market ("HK")
  std::optional<std::int32_t> serving;
};

struct PairQuote {
  std::string name;  // GBK
  int decimals = 2;
  char direction = 0;  // 'u', 'd' or 0
  double previousClose = 0;
  double latest = 0;
  double volume = 0;
  double change = 0;
};

struct TimedQuote {
  std::uint64_t fromMs = 0;  // after the table was loaded
  std::string stock;         // "HK00939": the market in capitals, then the code
  PairQuote quote;
};

// Reads a table; each line that can't be read is skipped, with its reason in problems.
PairTable ReadPairTable(std::string_view utf8, std::vector<std::string>& problems);
std::vector<TimedQuote> ReadPairQuotes(std::string_view utf8, std::vector<std::string>& problems);

}  // namespace vandcore
