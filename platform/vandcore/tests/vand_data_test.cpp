/*
 * Drives the data module through its ResourceData entry, where the first argument picks the
 * request and decides what the others mean. The fixtures load securities, quotes and ticks from
 * text, and later requests are answered from those tables. The push tests add a manual clock:
 * advancing it and then handling the waiting messages makes ticks fall due, which change the quote
 * table and reach subscriber windows as a push code with the subscription's handle. Calls,
 * refusals and bad lines are followed through a recorder and a listener that are set up and taken
 * down around the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vandcore/StandInRecorder.h"
#include "tradectrl/TradeRecords.h"
#include "vandcore/ZylVandData.h"
#include "vandcore/ZylVandIndex.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylView.h"
#include "zyltest/TempFolder.h"

namespace {

using vandcore::CZylVandIndex;
using vandcore::ZylSecurityRecord;

class VandDataTest : public testing::Test {
 protected:
  void SetUp() override {
    vandcore::ClearRecordedCalls();
    // The listener holds a pointer to this fixture, so TearDown must remove it before the fixture
    // is gone.
    vandcore::SetStandInListener([this](const std::string&, const std::string& text) { notes_.push_back(text); });
    // The table is UTF-8; narrow literals are GBK.
    std::ofstream(folder_.Path() / "codes.txt")
        << win::GbkToUtf8("# codes\nSH600000 浦江银行\r\nsz000001 平安示例\n\nSH60000 太短\n"
                          "SH600001\nSH60000X 坏号\nSH600002 名字太长名字太长名字太长名字太长名字太长\n");
    loaded_ = data_.LoadCodeTable(folder_.Path() / "codes.txt");
  }
  void TearDown() override { vandcore::SetStandInListener(nullptr); }

  // Number and market travel as pointers in the two integer arguments, and the record is the
  // output buffer. The answer is 0 when the security was found and negative when the request was
  // refused.
  LONG Ask(const char* number, const char* market, ZylSecurityRecord& record, int length = sizeof(ZylSecurityRecord)) {
    return data_.ResourceData(vandcore::kVandDataSecurityName, reinterpret_cast<WPARAM>(number),
                              reinterpret_cast<LPARAM>(market), reinterpret_cast<char*>(&record), length, nullptr);
  }

  zyltest::TempFolder folder_{"vand_data"};
  vandcore::CZylVandData data_;
  std::vector<std::string> notes_;
  int loaded_ = 0;
};

TEST_F(VandDataTest, KnownCodeFillsTheRecordWithTheNameAtByte11) {
  EXPECT_EQ(loaded_, 2) << "bad lines skipped";
  ZylSecurityRecord record;
  // The filler makes sure that terminators and zeros found later were written by the call and were
  // not there before.
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(Ask("600000", "SH", record), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&record) + 11, "浦江银行");
  EXPECT_STREQ(record.szMarket, "SH");
  EXPECT_STREQ(record.szCode, "600000");
  EXPECT_EQ(record.dwExtension, 0u) << "no extension block for the caller to free";
  ASSERT_EQ(Ask("000001", "SZ", record), 0) << "the table's market case doesn't matter";
  EXPECT_STREQ(record.szName, "平安示例");
  EXPECT_EQ(vandcore::RecordedCallsOf("ZylVandData").size(), 2u) << "answered calls are recorded too";
}

TEST_F(VandDataTest, UnknownCodesAndBadArgumentsAreRefusedWithTheRecordUntouched) {
  // 600001 does stand in the loaded text, but on the line without a name, so it was never stored.
  // The length 135 is one byte less than the record needs.
  const struct {
    const char* what;
    const char* number;
    const char* market;
    int length;
  } cases[] = {
      {"unknown number", "600001", "SH", 136},
      {"other market", "600000", "SZ", 136},
      {"number not six digits", "60000", "SH", 136},
      {"market too long", "600000", "SHA", 136},
      {"no number", nullptr, "SH", 136},
      {"no market", "600000", nullptr, 136},
      {"buffer too short", "600000", "SH", 135},
  };
  // Drops the notes made while the table was loaded, so the count at the end covers only these
  // refusals.
  notes_.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZylSecurityRecord record;
    std::memset(&record, 0x55, sizeof record);
    EXPECT_LT(Ask(c.number, c.market, record, c.length), 0);
    EXPECT_EQ(static_cast<unsigned char>(record.szName[0]), 0x55u);
  }
  // Seven cases with two notes each give 14.
  EXPECT_EQ(notes_.size(), 2 * std::size(cases)) << "each refusal: its reason and the recorded call";
}

TEST_F(VandDataTest, OtherCodesAreRecordedAndAnsweredFromTheTable) {
  vandcore::ResetAnswers();
  // A scripted answer holds for one code only: the next code has none and gets the unscripted
  // result.
  vandcore::SetAnswer("ZylVandData", vandcore::CallKind::ResourceData, 0x6000008C, {1});
  EXPECT_EQ(data_.ResourceData(0x6000008C, 0, 0, nullptr, 0, nullptr), 1);
  EXPECT_EQ(data_.ResourceData(0x6000008E, 0, 0, nullptr, 0, nullptr), vandcore::kUnscriptedResult);
  vandcore::ResetAnswers();
  const std::vector<vandcore::RecordedCall> calls = vandcore::RecordedCallsOf("ZylVandData");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, 0x6000008C);
  EXPECT_EQ(calls[1].code, 0x6000008E);
}

}  // namespace

TEST_F(VandDataTest, CategoryRowsAreTheTableInCodeOrderCutToTheRoomGiven) {
  // The block is input through its category key and output through the category name written into
  // it. The length argument counts rows here, not bytes.
  const auto ask = [this](char* block, vandcore::ZylCategoryRow* rows, int most) {
    return data_.ResourceData(vandcore::kVandDataCategoryRows, 0, reinterpret_cast<LPARAM>(block),
                              reinterpret_cast<char*>(rows), most, nullptr);
  };
  EXPECT_EQ(ask(nullptr, nullptr, 0), 2) << "without a block: the row count";

  // With 0x55 in every byte the key names no known category, so the answer is the whole table
  // under the name for all securities.
  std::vector<char> block(vandcore::kCategoryBlockSize, 0x55);
  vandcore::ZylCategoryRow rows[3] = {};
  ASSERT_EQ(ask(block.data(), rows, 3), 2);
  EXPECT_STREQ(block.data() + vandcore::kCategoryNameOffset, vandcore::kAllSecuritiesCategory);
  EXPECT_EQ(block[4], 0x55) << "the category key is the caller's";
  // Market and number are read as one text of 8 characters, since the two letters run straight on
  // into the digits without a terminator.
  EXPECT_EQ(std::string(rows[0].szMarket, 8), "SH600000");
  // The key is the board times 1000000 plus the number: 1 * 1000000 + 600000 for Shanghai, and 0 +
  // 1 for 000001 in Shenzhen.
  EXPECT_EQ(rows[0].dwStockKey, 1600000u);
  EXPECT_EQ(std::string(rows[1].szMarket, 8), "SZ000001");
  EXPECT_EQ(rows[1].dwStockKey, 1u);

  // The array has one row more than the call is told of, so a row written past the given room
  // would show in one[1].
  vandcore::ZylCategoryRow one[2] = {};
  EXPECT_EQ(ask(block.data(), one, 1), 1) << "no more rows than the room";
  EXPECT_EQ(one[1].dwStockKey, 0u);
}

TEST_F(VandDataTest, ABlockWhoseKeyTheIndexKnowsGetsThatCategorysStocks) {
  vandcore::CZylVandIndex index;
  ASSERT_EQ(index.LoadCategoryText(win::GbkToUtf8("category 0 银行板块: SZ000001 SH600036\n")), 1);
  // The data module gets at the index by its registered name, so the name is registered first and
  // this very object is then attached to it.
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(vandcore::kZylVandIndexId, vandcore::kZylVandIndexName, "",
                                                        RUNTIME_CLASS(CZylVandIndex)));
  ASSERT_TRUE(zylfc::AttachResourceObject(vandcore::kZylVandIndexName, &index));
  std::vector<char> block(vandcore::kCategoryBlockSize, 0);
  // The index writes the default category's key straight into the block's key field; this is how a
  // caller chooses the category whose stocks it wants.
  ASSERT_EQ(index.ResourceData(vandcore::kDefaultCategory, 0, 0, block.data() + vandcore::kCategoryKeyOffset,
                               sizeof(vandcore::ZylCategoryKey), nullptr),
            1);
  vandcore::ZylCategoryRow rows[3] = {};
  EXPECT_EQ(data_.ResourceData(vandcore::kVandDataCategoryRows, 0, reinterpret_cast<LPARAM>(block.data()),
                               reinterpret_cast<char*>(rows), 3, nullptr),
            2);
  EXPECT_STREQ(block.data() + vandcore::kCategoryNameOffset, "银行板块");
  // The rows keep the category's own order, SZ000001 before SH600036, whereas the whole table
  // lists Shanghai first.
  EXPECT_EQ(rows[0].dwStockKey, 1u);
  EXPECT_EQ(rows[1].dwStockKey, 1600036u) << "a stock the code table lacks keeps its row";
  // The index is a local object, so its name must not stay registered after the test ends.
  zylfc::UnregisterResource(vandcore::kZylVandIndexName);
}

namespace {

// The records lie in memory that the module provides through the out pointer; the tests only read
// them and free nothing.
struct SlotAnswer {
  LONG count = 0;
  const ZylSecurityRecord* records = nullptr;
};

SlotAnswer AskSlot(vandcore::CZylVandData& data, int code, WPARAM slot) {
  // Starts as null, so an answer without records is not mistaken for a list.
  char* out = nullptr;
  const LONG count = data.ResourceData(code, slot, 0, nullptr, 0, &out);
  return {count, reinterpret_cast<const ZylSecurityRecord*>(out)};
}

// Codes 0x10002001 and 0x10002002: the contiguous 136-byte records of a market slot, with the table's kind.
TEST(VandDataSlotTest, ASlotAnswersItsMarketsRecordsInCodeOrderWithTheirKind) {
  vandcore::CZylVandData data;
  // Four of the five lines load. A kind may be hexadecimal, decimal or left out, and 600036 stands
  // before 600000 so that the sorting is really tested.
  EXPECT_EQ(data.LoadCodeText(win::GbkToUtf8("SH600036 招远银行|0x10\nSH600000 浦 发|32\nSZ000001 平安示例\n"
                                             "SH600004 坏种类|x1\nHK000005 港股示例|7\n")),
            4)
      << "a kind that is no number refuses its line";
  for (const int code : {vandcore::kVandDataSlotCodes, vandcore::kVandDataSlotCodesAgain}) {
    SCOPED_TRACE(code);
    const SlotAnswer sh = AskSlot(data, code, 1);
    ASSERT_EQ(sh.count, 2);
    // Reads by raw byte offset check the layout itself, which the struct's member names alone
    // would not: number at 4, name at 11, market at 76 and the next record 136 bytes on.
    const auto* raw = reinterpret_cast<const char*>(sh.records);
    EXPECT_STREQ(raw + 4, "600000");
    EXPECT_STREQ(raw + 11, "浦 发");
    EXPECT_EQ(sh.records[0].nKind, 32);
    EXPECT_STREQ(raw + 76, "SH");
    EXPECT_EQ(sh.records[0].dwExtension, 0u);
    EXPECT_STREQ(raw + 136 + 4, "600036") << "records are contiguous";
    EXPECT_EQ(sh.records[1].nKind, 0x10);
    // Slot 0 holds the Shenzhen securities, slot 1 those of Shanghai and slot 6 those of Hong
    // Kong.
    EXPECT_EQ(AskSlot(data, code, 0).records[0].nKind, 0) << "no kind given";
    EXPECT_STREQ(AskSlot(data, code, 6).records[0].szMarket, "HK");
  }
  // The last case turns -1 into the largest WPARAM value, which must be refused like any other
  // slot out of range.
  const struct {
    const char* what;
    WPARAM slot;
  } empty[] = {{"market without securities", 2}, {"slot without a market", 4}, {"slot out of range", 12},
               {"negative slot", static_cast<WPARAM>(-1)}};
  for (const auto& c : empty) {
    // Starts at an address that is no record list, so finding it unchanged proves that an empty
    // answer leaves the out pointer alone.
    char* out = reinterpret_cast<char*>(&data);
    EXPECT_EQ(data.ResourceData(vandcore::kVandDataSlotCodes, c.slot, 0, nullptr, 0, &out), 0) << c.what;
    EXPECT_EQ(out, reinterpret_cast<char*>(&data)) << c.what;
  }
  EXPECT_EQ(data.ResourceData(vandcore::kVandDataSlotCodes, 1, 0, nullptr, 0, nullptr), 0) << "no out pointer";
  ZylSecurityRecord named{};
  ASSERT_EQ(data.ResourceData(vandcore::kVandDataSecurityName, reinterpret_cast<WPARAM>("600036"),
                              reinterpret_cast<LPARAM>("SH"), reinterpret_cast<char*>(&named), sizeof named, nullptr),
            0);
  EXPECT_EQ(named.nKind, 0x10) << "the security name's record has the same layout";
}

// Quotes come from the trading server's back-office fixture, so prices and fills agree.
class VandQuoteTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the load, because the notes on bad quote lines are checked later. The customer
    // line belongs to the fixture's format and is passed over without a note; the unknown board
    // and the bid above the ask cause one note each.
    vandcore::SetStandInListener([this](const std::string&, const std::string& text) { notes_.push_back(text); });
    loaded_ = data_.LoadQuoteText(win::GbkToUtf8(
        "customer 1 2 某人\nquote 600000 SH 10.00 10.01 浦江银行\nquote 000001 SZ 12.30 12.31 平海银行\n"
        "quote 000002 XX 1.00 1.01 坏板块\nquote 000003 SZ 2.00 1.00 买卖颠倒\n"));
  }
  void TearDown() override { vandcore::SetStandInListener(nullptr); }

  // A found stock is answered with its board, 0x00010000 for Shanghai and 0 for Shenzhen, so 0 is
  // a success here and only a negative answer is a refusal.
  LONG Ask(const char* code, const char* market, VandQuote& quote, int length = sizeof(VandQuote)) {
    return data_.ResourceData(vandcore::kVandDataQuote, reinterpret_cast<WPARAM>(code),
                              reinterpret_cast<LPARAM>(market), reinterpret_cast<char*>(&quote), length, nullptr);
  }

  vandcore::CZylVandData data_;
  std::vector<std::string> notes_;
  int loaded_ = 0;
};

TEST_F(VandQuoteTest, AKnownStockFillsTheQuoteRecordAndAnswersItsBoard) {
  EXPECT_EQ(loaded_, 2);
  EXPECT_EQ(notes_.size(), 2u) << "the two bad quote lines are noted";
  auto quote = std::make_unique<VandQuote>();
  std::memset(quote.get(), 0x55, sizeof *quote);
  ASSERT_EQ(Ask("600000", "SH", *quote), 0x00010000);
  const char* raw = reinterpret_cast<const char*>(quote.get());
  EXPECT_EQ(tradectrl::QuoteBoard(*quote), tradectrl::kBoardShanghai);
  EXPECT_STREQ(raw + 32, "600000");
  EXPECT_STREQ(raw + 41, "浦江银行");
  EXPECT_STREQ(raw + 58, "SH");
  EXPECT_EQ(raw[63], 2) << "price decimals";
  // The text gives just one bid and one ask, and the rest is derived. Levels move away by 0.01
  // each, so bid 5 is 10.00 - 0.04 = 9.96 and ask 5 is 10.01 + 0.04 = 10.05; the limits lie 10
  // percent around 10.00. Prices are 8 bytes wide, which puts bid 5 at 512 + 4 * 8 = 544.
  const struct {
    const char* name;
    std::size_t offset;
    double price;
  } prices[] = {
      {"last", 328, 10.00},  {"reference", 296, 10.00}, {"bid 1", 512, 10.00}, {"bid 5", 544, 9.96},
      {"ask 1", 552, 10.01}, {"ask 5", 584, 10.05},     {"upper limit", 920, 11.00}, {"lower limit", 928, 9.00},
  };
  for (const auto& price : prices) {
    double read;
    // Copied out because the price is taken from a raw byte offset, not through a pointer to
    // double.
    std::memcpy(&read, raw + price.offset, sizeof read);
    EXPECT_DOUBLE_EQ(read, price.price) << price.name;
  }
  EXPECT_EQ(raw[100], 0) << "the rest cleared";
  EXPECT_EQ(Ask("000001", nullptr, *quote), 0) << "without a market: the Shenzhen board";
  // The first bytes, 2 and 1, spell no market, so the code alone has to find the stock.
  const char pickedRecord[16] = "\x02\x01xyz";
  EXPECT_EQ(Ask("600000", pickedRecord, *quote), 0x00010000) << "a picked record in place of a market text";
  EXPECT_EQ(Ask("600000", "sh", *quote), 0x00010000);
}

TEST_F(VandQuoteTest, AnUnknownStockOrAnotherMarketGivesMinusOneAndLeavesTheBuffer) {
  const struct {
    const char* name;
    const char* code;
    const char* market;
    int length;
  } cases[] = {
      {"unknown stock", "600036", "SH", sizeof(VandQuote)},
      {"a bad line's stock", "000003", "SZ", sizeof(VandQuote)},
      {"another board's market", "600000", "SZ", sizeof(VandQuote)},
      {"short buffer", "600000", "SH", sizeof(VandQuote) - 1},
      {"no code", nullptr, "SH", sizeof(VandQuote)},
  };
  auto quote = std::make_unique<VandQuote>();
  for (const auto& c : cases) {
    std::memset(quote.get(), 0x55, sizeof *quote);
    EXPECT_EQ(Ask(c.code, c.market, *quote, c.length), -1) << c.name;
    // Byte 32 is where the code would begin, so a quote filled in by mistake would overwrite the
    // filler here.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(quote.get())[32], 0x55) << c.name;
  }
}

// A window that notes the pushes it is sent: (code, handle).
class Subscriber : public CWnd {
 public:
  std::vector<std::pair<UINT, LONG>> pushes;

  Subscriber() { CreateEx(0, nullptr, "subscriber", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0); }
  // Destroyed here while the object is still a Subscriber; in the base destructor this WindowProc
  // would no longer be called.
  ~Subscriber() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The push is noted and still passed on, so the base class handles every message as usual.
    if (message == kZylProcessorMessage) pushes.emplace_back(static_cast<UINT>(wParam), static_cast<LONG>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Subscriptions on the manual clock, with a tape of ticks.
class VandPushTest : public VandQuoteTest {
 protected:
  void SetUp() override {
    VandQuoteTest::SetUp();
    // Switched to manual before the ticks are loaded, so that their due times in milliseconds
    // follow the test's steps and not real time.
    clock_ = &win::UseManualClock();
    // The line for 1500 stands after the one for 2000 but falls due before it. 600036 has a tick
    // and no quote, so its line counts as loaded though no one can subscribe to that stock.
    ticks_ = data_.LoadTickText(
        "tick 1000 600000 10.01 10.02\ntick 2000 600000 10.01 10.03\ntick 1500 000001 12.31 12.32\n"
        "tick 2500 600000 10.01 10.03\ntick 3000 600036 1.00 1.01\ntick x 600000 1 2\n");
  }
  void TearDown() override {
    // Put back so that later tests run on real time again.
    win::UseRealClock();
    VandQuoteTest::TearDown();
  }

  // previous is the handle of a subscription that the new one replaces, with -1 for none. Only the
  // code of the record is filled in. A positive answer is the new handle, which the pushes then
  // carry.
  LONG Subscribe(Subscriber& window, const char* code, LONG previous = -1) {
    ZylSecurityRecord record{};
    std::strcpy(record.szCode, code);
    return data_.ResourceData(vandcore::kVandDataSubscribe, reinterpret_cast<WPARAM>(window.GetSafeHwnd()), previous,
                              reinterpret_cast<char*>(&record), 1, nullptr);
  }
  // The null buffer means that no identifier is given, so the handle names the one subscription to
  // end. The answer is 1 if it was open and 0 if not.
  LONG End(LONG handle) { return data_.ResourceData(vandcore::kVandDataUnsubscribe, 0, handle, nullptr, 0, nullptr); }
  // Moves the clock, then handles messages until none is left, since the first whole quote and the
  // timed ticks arrive that way. A step of 0 delivers what is already waiting.
  void Pass(std::uint64_t milliseconds) {
    clock_->Advance(milliseconds);
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) win::HandleMessage(msg);
  }

  win::ManualClock* clock_ = nullptr;
  int ticks_ = 0;
};

TEST_F(VandPushTest, ASubscriberGetsTheWholeQuoteThenEachTickOfItsStockAsItFallsDue) {
  EXPECT_EQ(ticks_, 5) << "the bad line skipped";
  Subscriber bank, other;
  const LONG bankHandle = Subscribe(bank, "600000");
  const LONG otherHandle = Subscribe(other, "000001");
  ASSERT_GT(bankHandle, 0);
  ASSERT_GT(otherHandle, 0);
  EXPECT_NE(bankHandle, otherHandle);
  using Pushes = std::vector<std::pair<UINT, LONG>>;
  // Each pass is added to the clock, which so stands at 0, 999, 1000, 1500, 2000, 2500 and 3000.
  // At 1000 the bid goes from 10.00 to 10.01 and gives a trade push; at 2000 only the ask goes
  // from 10.02 to 10.03 and gives a levels push; at 2500 both prices repeat and nothing is sent.
  const struct {
    const char* name;
    std::uint64_t pass;
    Pushes bank;
    Pushes other;
  } steps[] = {
      {"the whole quote first", 0, {{vandcore::kVandDataPushQuote, bankHandle}}, {{vandcore::kVandDataPushQuote, otherHandle}}},
      {"not yet due", 999, {}, {}},
      {"the bid moved", 1, {{vandcore::kVandDataPushTrade, bankHandle}}, {}},
      {"the other stock", 500, {}, {{vandcore::kVandDataPushTrade, otherHandle}}},
      {"only the ask moved", 500, {{vandcore::kVandDataPushLevels, bankHandle}}, {}},
      {"no change, no push", 500, {}, {}},
      {"a stock no one asked for", 500, {}, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Emptied for each step, so the comparison sees only the pushes of that step.
    bank.pushes.clear();
    other.pushes.clear();
    Pass(step.pass);
    EXPECT_EQ(bank.pushes, step.bank);
    EXPECT_EQ(other.pushes, step.other);
  }
  auto quote = std::make_unique<VandQuote>();
  ASSERT_EQ(Ask("600000", "SH", *quote), 0x00010000);
  EXPECT_DOUBLE_EQ(quote->dPrices[tradectrl::kQuoteBid1], 10.01) << "the quote table follows the ticks";
  EXPECT_DOUBLE_EQ(quote->dPrices[tradectrl::kQuoteAsk1], 10.03);
  EXPECT_DOUBLE_EQ(quote->dPrices[tradectrl::kQuoteTickLast], 10.01) << "the pushed quote's last price";
  EXPECT_DOUBLE_EQ(quote->dPrices[tradectrl::kQuoteTickReference], 10.01);
}

TEST_F(VandPushTest, AnEndedOrReplacedSubscriptionIsPushedNothing) {
  Subscriber window;
  const LONG first = Subscribe(window, "600000");
  // Delivers the first whole quote before the end, which accounts for the one push counted below.
  Pass(0);
  EXPECT_EQ(End(first), 1);
  EXPECT_EQ(End(first), 0) << "already ended";
  // PushTick takes prices in ten-thousandths, so 10.50 becomes 105000. It answers true for a known
  // stock even when no one is subscribed to it.
  EXPECT_TRUE(data_.PushTick("600000", 10.50 * 10000, 10.51 * 10000));
  // Long enough for all the loaded ticks to fall due, so none of them may reach the ended
  // subscription either.
  Pass(5000);
  EXPECT_EQ(window.pushes.size(), 1u) << "only the whole quote before the end";

  window.pushes.clear();
  const LONG second = Subscribe(window, "600000");
  // Replaces the second subscription before its whole quote was delivered, so that quote must not
  // arrive any more.
  const LONG third = Subscribe(window, "000001", second);
  Pass(0);
  ASSERT_TRUE(data_.PushTick("600000", 10.60 * 10000, 10.61 * 10000));
  ASSERT_TRUE(data_.PushTick("000001", 12.60 * 10000, 12.61 * 10000));
  using Pushes = std::vector<std::pair<UINT, LONG>>;
  // No Pass is needed after PushTick, which reaches the window at once. The tick of 600000 leaves
  // no trace, as its subscription was replaced.
  EXPECT_EQ(window.pushes, (Pushes{{vandcore::kVandDataPushQuote, third}, {vandcore::kVandDataPushTrade, third}}))
      << "the replaced subscription is over";

  const struct {
    const char* name;
    bool taken;
    bool pushed;
  } refusals[] = {
      {"unknown stock", Subscribe(window, "600036") > 0, data_.PushTick("600036", 10000, 10100)},
      {"bid above the ask", false, data_.PushTick("600000", 10100, 10000)},
      {"no bid", false, data_.PushTick("600000", 0, 10000)},
  };
  for (const auto& refusal : refusals) {
    EXPECT_FALSE(refusal.taken) << refusal.name;
    EXPECT_FALSE(refusal.pushed) << refusal.name;
  }
  EXPECT_EQ(data_.ResourceData(vandcore::kVandDataSubscribe, 0, -1, nullptr, 1, nullptr), -1) << "no window";
}

TEST_F(VandQuoteTest, AStockKeyNamesTheStockByBoardAndNumberWithTheCodeTablesKind) {
  // The quote lines carry no kind, so the code table has to supply the 16 that is checked at the
  // end.
  ASSERT_EQ(data_.LoadCodeText("SH600000 x|16\n"), 1);
  struct Case {
    const char* name;
    WPARAM key;
    LONG answer;
    const char* code;
  };
  // Keys are split into board and number: 1600000 is board 1 with 600000, while 600000 is board 0
  // with a number that only Shanghai has, so it finds nothing.
  const Case cases[] = {
      {"Shanghai", 1600000, 0x00010000, "600000"},
      {"Shenzhen", 1, 0, "000001"},
      {"the number on another board", 600000, -1, ""},
      {"no such board", 3000001, -1, ""},
      {"an unknown stock", 1600036, -1, ""},
  };
  for (const Case& c : cases) {
    // make_unique clears the new quote, so after a refused key the code must still read as an
    // empty text.
    auto quote = std::make_unique<VandQuote>();
    EXPECT_EQ(data_.ResourceData(vandcore::kVandDataQuoteByKey, c.key, 0, reinterpret_cast<char*>(quote.get()),
                                 sizeof *quote, nullptr),
              c.answer)
        << c.name;
    EXPECT_STREQ(quote->szCode, c.code) << c.name;
  }
  auto quote = std::make_unique<VandQuote>();
  data_.ResourceData(vandcore::kVandDataQuoteByKey, 1600000, 0, reinterpret_cast<char*>(quote.get()), sizeof *quote,
                     nullptr);
  EXPECT_EQ(quote->nKind, 16) << "the code table's kind";
  EXPECT_DOUBLE_EQ(quote->dPrices[tradectrl::kQuoteLast], 10.00);
}

TEST_F(VandPushTest, ManyStocksAreSubscribedForTheBlocksWindowAndDroppedWithNoEntries) {
  Subscriber window, other;
  // The window comes from the block, the entries through wParam and their count through lParam. An
  // empty list is sent as null with count 0, which drops what this window subscribed to in this
  // way and answers 0.
  const auto subscribe = [&](Subscriber& subscriber, std::vector<vandcore::ZylSubscribeEntry> entries) {
    vandcore::ZylSubscriptionBlock block{};
    block.hWindow = subscriber.GetSafeHwnd();
    return data_.ResourceData(vandcore::kVandDataSubscribeMany,
                              reinterpret_cast<WPARAM>(entries.empty() ? nullptr : entries.data()),
                              static_cast<LPARAM>(entries.size()), reinterpret_cast<char*>(&block), 0, nullptr);
  };
  const vandcore::ZylSubscribeEntry bank{"600000", "SH"}, shenzhen{"000001", "SZ"}, unknown{"600036", "SH"};
  EXPECT_EQ(subscribe(window, {bank, shenzhen, unknown}), 2) << "the unknown stock is passed over";
  EXPECT_EQ(subscribe(other, {bank}), 1);
  Pass(0);
  EXPECT_EQ(window.pushes.size(), 2u) << "each stock's whole quote";
  window.pushes.clear();
  ASSERT_TRUE(data_.PushTick("000001", 12.40 * 10000, 12.41 * 10000));
  ASSERT_EQ(window.pushes.size(), 1u);
  // The bid rose from 12.30 to 12.40, which makes this a trade push and not a levels push.
  EXPECT_EQ(window.pushes[0].first, vandcore::kVandDataPushTrade);

  EXPECT_EQ(subscribe(window, {}), 0);
  window.pushes.clear();
  other.pushes.clear();
  ASSERT_TRUE(data_.PushTick("600000", 10.40 * 10000, 10.41 * 10000));
  EXPECT_TRUE(window.pushes.empty()) << "dropped";
  EXPECT_EQ(other.pushes.size(), 1u) << "another window's stay";
  EXPECT_EQ(data_.ResourceData(vandcore::kVandDataSubscribeMany, 0, 0, nullptr, 0, nullptr), -1) << "no block";
}

// A caller ends only its own subscriptions: many stocks only by their identifier, one stock only by its handle.
TEST_F(VandPushTest, EachEndNamesItsOwnSubscriptions) {
  Subscriber order;
  const LONG orderHandle = Subscribe(order, "600000");
  ASSERT_GT(orderHandle, 0);
  // Fills the 16-byte identifier with a single value, so different ids act as different callers.
  const auto subscribeMany = [this](unsigned char id) {
    const vandcore::ZylSubscribeEntry entries[2] = {{"600000", "SH"}, {"000001", "SZ"}};
    unsigned char identifier[16];
    std::fill(std::begin(identifier), std::end(identifier), id);
    return data_.ResourceData(vandcore::kVandDataSubscribeMany, reinterpret_cast<WPARAM>(entries), 2,
                              reinterpret_cast<char*>(identifier), 16, nullptr);
  };
  // Here the buffer holds an identifier, so lParam must not be taken for a handle, although the
  // test passes the order's own handle in it.
  const auto endMany = [this](unsigned char id, LPARAM counter) {
    unsigned char identifier[16];
    std::fill(std::begin(identifier), std::end(identifier), id);
    return data_.ResourceData(vandcore::kVandDataUnsubscribe, 0, counter, reinterpret_cast<char*>(identifier), 16,
                              nullptr);
  };
  EXPECT_EQ(subscribeMany(0xA1), 2) << "an identifier that names no window";
  EXPECT_EQ(subscribeMany(0xA1), 2) << "replaces its own";
  EXPECT_EQ(subscribeMany(0xB2), 2);
  // One for the order and two for each identifier; had the second 0xA1 call added to the first,
  // there would be 7.
  EXPECT_EQ(data_.OpenSubscriptions(), 5);
  // Reckons with handles that count up by one: the first 0xA1 call took orderHandle + 1 and + 2,
  // so manyHandle + 2 is the first one of the call that replaced it.
  const LONG manyHandle = orderHandle + 1;
  EXPECT_EQ(End(manyHandle + 2), 0) << "a handle of many stocks is not ended by its number";
  EXPECT_EQ(endMany(0xA1, orderHandle), 1) << "its identifier ends them, whatever the counter";
  EXPECT_EQ(endMany(0xA1, orderHandle), 0) << "already ended";
  EXPECT_EQ(data_.OpenSubscriptions(), 3) << "the order's and the other identifier's stay";
  Pass(0);
  // Drops the order's whole quote, so only the push from the tick below is compared.
  order.pushes.clear();
  ASSERT_TRUE(data_.PushTick("600000", 10.50 * 10000, 10.51 * 10000));
  using Pushes = std::vector<std::pair<UINT, LONG>>;
  EXPECT_EQ(order.pushes, (Pushes{{vandcore::kVandDataPushTrade, orderHandle}}));
}

TEST_F(VandPushTest, AWindowThatIsGoneLosesItsSubscription) {
  auto window = std::make_unique<Subscriber>();
  const LONG handle = Subscribe(*window, "600000");
  // The window goes before its first whole quote is delivered, and no one ends the subscription;
  // the module has to notice this when it tries to push.
  window.reset();
  Pass(1000);
  EXPECT_EQ(End(handle), 0) << "ended when its push found no window";
}

}  // namespace
