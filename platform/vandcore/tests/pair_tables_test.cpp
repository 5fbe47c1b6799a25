// "ZylVandData"'s dual-listing codes: the pairs with the rate, the market answers, the quotes table with its
// timed lines on the platform clock, and the recorded subscriptions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tradectrl/TradeRecords.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandData.h"
#include "win/clock.h"
#include "win/gbk.h"

namespace {

using vandcore::CZylVandData;
using vandcore::PairRecord;

// The pairs table as a fixture file would hold it (UTF-8).
const std::string kPairs = win::GbkToUtf8(
    "# pairs\n"
    "rate 0.8123\n"
    "market HK 2\n"
    "market sh 2 2\n"
    "pair HK00939 SH601939 建设银行\n"
    "pair HK0000001 SZ0000002 一二三四五六七八九十一二三四ab\n"
    "@600000 pair HK01398 SH601398 工商银行\n"
    "pair HK1 SH2\n"
    "pair HK00000001 SH601939 太长\n"
    "rate x\n"
    "@soon pair HK00939 SH601939 坏时间\n");

// Five lines are good and the three for HK00005 are refused, for the name, the decimals and the
// direction in turn. A "-" stands for an empty name or for no direction, and "@1000" delays a line
// by 1000 ms.
const std::string kQuotes = win::GbkToUtf8(
    "HK00939 建设银行H 3 u 6.20 6.25 1200 0.05\n"
    "SHH00939 - 2 - 5.00 0 0 0\n"
    "SH601939 建设银行 2 d 7.10 7.00 35000 -0.10\n"
    "@1000 HK00939 建设银行H 3 d 6.20 6.15 1300 -0.05\n"
    "@2000 SH601939 建设银行 2 - 7.10 7.10 36000 0\n"
    "HK00005 名字超过十五个字节了啊 2 u 1 1 1 1\n"
    "HK00005 汇丰 9 u 1 1 1 1\n"
    "HK00005 汇丰 2 x 1 1 1 1\n");

// The count starts at -7, which no answer gives, so a count left unwritten shows up in a failed
// check.
struct PairAnswer {
  LONG result = 0;
  std::int32_t count = -7;
  float rate = 1.0f;
  std::vector<PairRecord> records;
};

class PairTablesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The manual clock goes in before the tables load, so their "@" delays run on it and move only
    // when a test advances it. The listener must also precede the loads, or the notes on refused
    // lines would be missed.
    clock_ = &win::UseManualClock();
    vandcore::ClearRecordedCalls();
    vandcore::SetStandInListener([this](const std::string&, const std::string& text) { notes_.push_back(text); });
    pairs_ = data_.LoadPairText(kPairs);
    quotes_ = data_.LoadPairQuoteText(kQuotes);
  }
  void TearDown() override {
    // The listener captures this fixture, so it has to be gone before the fixture is destroyed.
    vandcore::SetStandInListener(nullptr);
    win::UseRealClock();
  }

  // The answer comes back three ways: the count through wParam, the rate through lParam and the
  // record array through the last argument. The array belongs to the caller, so it is copied into
  // the vector and then released.
  PairAnswer AskPairs() {
    PairAnswer answer;
    char* out = nullptr;
    answer.result = data_.ResourceData(vandcore::kVandDataPairs, reinterpret_cast<WPARAM>(&answer.count),
                                       reinterpret_cast<LPARAM>(&answer.rate), nullptr, 0, &out);
    const auto* records = reinterpret_cast<const PairRecord*>(out);
    if (records) answer.records.assign(records, records + answer.count);
    // The block comes from malloc and needs free, not delete; a null pointer is fine here.
    std::free(out);
    return answer;
  }
  LONG AskQuote(const char* code, const char* market, VandQuote& quote) {
    // Clearing first means a field the module doesn't fill reads as zero or empty instead of as
    // leftover stack bytes.
    std::memset(&quote, 0, sizeof quote);
    return data_.ResourceData(vandcore::kVandDataQuote, reinterpret_cast<WPARAM>(code),
                              reinterpret_cast<LPARAM>(market), reinterpret_cast<char*>(&quote), sizeof quote, nullptr);
  }

  win::ManualClock* clock_ = nullptr;
  CZylVandData data_;
  std::vector<std::string> notes_;
  int pairs_ = 0;
  int quotes_ = 0;
};

TEST_F(PairTablesTest, PairsDueAreHandedOutAsMallocedRecordsWithTheRate) {
  // Only pair lines count: two are due at once and one is delayed. The rate and market lines are
  // applied without being counted.
  EXPECT_EQ(pairs_, 3) << "the short pair, the long side, the bad rate and the bad time refused";
  EXPECT_EQ(notes_.size(), 7u) << "four pair lines and three quote lines noted";
  PairAnswer answer = AskPairs();
  ASSERT_EQ(answer.result, 2) << "the delayed pair is not due yet";
  ASSERT_EQ(answer.count, 2);
  EXPECT_FLOAT_EQ(answer.rate, 0.8123f);
  const auto* first = reinterpret_cast<const char*>(answer.records.data());
  EXPECT_STREQ(first, "HK00939");
  // The two sides take 9 bytes each, so the second starts at 9 and the name at 18.
  EXPECT_STREQ(first + 9, "SH601939");
  EXPECT_STREQ(first + 18, "建设银行");
  const PairRecord& full = answer.records[1];
  EXPECT_EQ(std::string(full.szHSide, 9), "HK0000001") << "a side that fills its field has no NUL";
  // Fourteen two-byte characters and "ab" make exactly 30 bytes, so the name has no NUL either and
  // must be read by length.
  EXPECT_EQ(std::string(full.szName, 30), "一二三四五六七八九十一二三四ab");

  // This is the full delay of the "@600000" line, which now joins the pairs after the two earlier
  // ones.
  clock_->Advance(600000);
  answer = AskPairs();
  ASSERT_EQ(answer.count, 3);
  EXPECT_STREQ(answer.records[2].szHSide, "HK01398");

  char* out = nullptr;
  EXPECT_EQ(data_.ResourceData(vandcore::kVandDataPairs, 0, 0, nullptr, 0, &out), -1) << "no count pointer";
  EXPECT_EQ(out, nullptr);
}

TEST_F(PairTablesTest, WithoutAPairsTableTheCountIsZeroAndTheRateOne) {
  CZylVandData empty;
  std::int32_t count = -1;
  float rate = 5.0f;
  // The pointer starts as a non-null address, so the null check below proves that the call cleared
  // it.
  char* out = reinterpret_cast<char*>(&count);
  EXPECT_EQ(empty.ResourceData(vandcore::kVandDataPairs, reinterpret_cast<WPARAM>(&count),
                               reinterpret_cast<LPARAM>(&rate), nullptr, 0, &out),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rate, 1.0f);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(empty.ResourceData(vandcore::kVandDataQuotesServed, 0, 0, nullptr, 0, nullptr), 0) << "no quotes";
}

// In a market line the first number is the measure and the second the class. "market HK 2" gives
// no class, so that answer is 0, the same as for an unlisted or null market.
TEST_F(PairTablesTest, MarketAnswersAndServingComeFromTheTable) {
  const struct {
    const char* name;
    int code;
    const char* market;
    LONG expected;
  } cases[] = {
      {"measure of HK", vandcore::kVandDataMarketMeasure, "HK", 2},
      {"measure of SH, written in small letters", vandcore::kVandDataMarketMeasure, "SH", 2},
      {"class of SH", vandcore::kVandDataMarketClass, "SH", 2},
      {"class of HK, not given", vandcore::kVandDataMarketClass, "HK", 0},
      {"market without a line", vandcore::kVandDataMarketMeasure, "SZ", 0},
      {"no market", vandcore::kVandDataMarketClass, nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data_.ResourceData(c.code, reinterpret_cast<WPARAM>(c.market), 0, nullptr, 0, nullptr), c.expected)
        << c.name;
  EXPECT_EQ(data_.ResourceData(vandcore::kVandDataQuotesServed, 0, 0, nullptr, 0, nullptr), 1) << "quotes known";
  // The quotes stay loaded, so the 0 that follows comes from this line and not from an empty
  // table.
  data_.LoadPairText("serving 0\n");
  EXPECT_EQ(data_.ResourceData(vandcore::kVandDataQuotesServed, 0, 0, nullptr, 0, nullptr), 0);
}

// The result carries the market's number in its upper half: 2 << 16 is 131072 for HK and 1 << 16
// is 65536 for SH. Market and code together select the line, so "sh" with "H00939" finds SHH00939,
// whatever the letter case.
TEST_F(PairTablesTest, AQuoteOfTheTableFillsItsFieldsAtTheirOffsets) {
  EXPECT_EQ(quotes_, 5) << "a name too long, decimals out of range and an unknown direction refused";
  const struct {
    const char* name;
    const char* code;
    const char* market;
    LONG board;
    const char* quoteName;
    int decimals;
    char direction;
    double previousClose, latest, volume, change;
  } cases[] = {
      {"H side in its own market", "00939", "HK", 2 << 16, "建设银行H", 3, 'u', 6.20, 6.25, 1200, 0.05},
      {"H side asked in the A market", "H00939", "sh", 1 << 16, "", 2, 0, 5.00, 0, 0, 0},
      {"A side", "601939", "SH", 1 << 16, "建设银行", 2, 'd', 7.10, 7.00, 35000, -0.10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VandQuote quote;
    ASSERT_EQ(AskQuote(c.code, c.market, quote), c.board);
    const auto* bytes = reinterpret_cast<const char*>(&quote);
    EXPECT_STREQ(bytes + 32, c.code);
    EXPECT_STREQ(bytes + 41, c.quoteName);
    EXPECT_EQ(bytes[63], c.decimals);
    EXPECT_EQ(bytes[136], c.direction);
    // The double is copied out bytewise, which needs neither alignment nor a double object at that
    // offset.
    const auto price = [&](std::size_t offset) {
      double value = 0;
      std::memcpy(&value, bytes + offset, sizeof value);
      return value;
    };
    EXPECT_DOUBLE_EQ(price(296), c.previousClose);
    EXPECT_DOUBLE_EQ(price(328), c.latest);
    EXPECT_DOUBLE_EQ(price(344), c.volume);
    EXPECT_DOUBLE_EQ(price(376), c.change);
  }
  VandQuote quote;
  EXPECT_EQ(AskQuote("00005", "HK", quote), -1) << "its lines were all refused";
  // 00939 is listed under HK, and under SH only as H00939, so this pair of arguments matches
  // nothing.
  EXPECT_EQ(AskQuote("00939", "SH", quote), -1) << "another market's";
}

TEST_F(PairTablesTest, TimedLinesAndReloadsChangeTheQuoteOnThePlatformClock) {
  // The result code is ignored on purpose: AskQuote has cleared the quote, so a failed lookup
  // would give 0 and miss the expected price.
  const auto latest = [this](const char* code, const char* market) {
    VandQuote quote;
    AskQuote(code, market, quote);
    return quote.dPrices[tradectrl::kQuoteLast];
  };
  // The passes add up, so the steps run at 0, 999, 1000, 2000, 2000, 2000 and 2500 ms. A delay
  // counts from the moment its line is loaded: "@500" loaded at 2000 is due at 2500. A reload of
  // one code leaves the other code's quote as it was.
  const struct {
    const char* name;
    std::uint64_t pass;
    const char* reload;
    double h, a;
  } steps[] = {
      {"as loaded", 0, nullptr, 6.25, 7.00},
      {"just before the first change", 999, nullptr, 6.25, 7.00},
      {"the H line of 1000 ms", 1, nullptr, 6.15, 7.00},
      {"the A line of 2000 ms", 1000, nullptr, 6.15, 7.10},
      {"a line loaded now", 0, "HK00939 建设银行H 3 u 6.20 6.40 1400 0.20\n", 6.40, 7.10},
      {"a delayed reload not yet due", 0, "@500 SH601939 建设银行 2 u 7.10 7.30 37000 0.20\n", 6.40, 7.10},
      {"and then due", 500, nullptr, 6.40, 7.30},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Time moves before the reload, so a reload's delay starts at this step's time.
    clock_->Advance(step.pass);
    if (step.reload) {
      EXPECT_EQ(data_.LoadPairQuoteText(win::GbkToUtf8(step.reload)), 1);
    }
    EXPECT_DOUBLE_EQ(latest("00939", "HK"), step.h);
    EXPECT_DOUBLE_EQ(latest("601939", "SH"), step.a);
  }
}

TEST_F(PairTablesTest, ASubscriptionIsRecordedWithItsIdentifierAndEntriesAndTheEndWithItsCounter) {
  vandcore::ZylSubscribeEntry entries[2] = {{"00939", "HK"}, {"601939", "SH"}};
  unsigned char identifier[16];
  // Sixteen different values, 0xA0 to 0xAF, make a shifted or reordered copy visible.
  for (int i = 0; i < 16; ++i) identifier[i] = static_cast<unsigned char>(0xA0 + i);
  data_.ResourceData(vandcore::kVandDataSubscribeMany, reinterpret_cast<WPARAM>(entries), 2,
                     reinterpret_cast<char*>(identifier), 16, nullptr);
  data_.ResourceData(vandcore::kVandDataUnsubscribe, 0, 0, nullptr, 0, nullptr);
  const std::vector<vandcore::RecordedCall> calls = vandcore::RecordedCallsOf("ZylVandData");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].lParam, 2);
  // The recorded bytes are the identifier followed directly by the raw entries, whose number is
  // the lParam of 2.
  std::vector<std::uint8_t> expected(identifier, identifier + 16);
  const auto* entryBytes = reinterpret_cast<const std::uint8_t*>(entries);
  expected.insert(expected.end(), entryBytes, entryBytes + sizeof entries);
  EXPECT_EQ(calls[0].bytes, expected);
  EXPECT_EQ(calls[1].code, vandcore::kVandDataUnsubscribe);
  EXPECT_EQ(calls[1].lParam, 0) << "the counter";
}

}  // namespace
