// The order steps the order windows share: the records as bytes, the price and the order time, the answer code,
// the stale marking of the cached queries, and sending and reading through the view against the trading server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "road/OrderSteps.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TradingRoad.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ClientHomeRoot.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace tradectrl;
using kestrotest::BytesAt;
using kestrotest::TradingRoad;

// Checks the shared order steps in two ways. The plain tests fill records in memory and compare
// raw bytes, so a field that moves by one byte fails. The OrderRoadTest fixture logs in to a
// running trading server and follows one path: a Fill function builds the record from a holder,
// SendTradeRequest returns a request number, AwaitAnswer waits for the answer's code, and the
// answer is read back with that same number. The session's status line is shared by these requests
// and shows the outcome of the latest step. Time stands still on a manual clock while the fixture
// runs.
template <class Record>
std::int32_t IntAt(const Record& record, std::size_t offset) {
  std::int32_t value;
  // Offsets such as 182 and 186 are not multiples of four, so the bytes are copied out rather than
  // read through an int pointer.
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
  return value;
}

// The account fields get distinct values that are not zero, so a block copied from the wrong place
// shows up in the byte comparisons. The route is copied by its field's whole width and not as
// text, so the literal must be at least that long.
tagAns_Fun1020_Ext SampleHolder() {
  tagAns_Fun1020_Ext holder{};
  holder.nConnectID = 7;
  holder.cMarket = 11;
  win::CopyToField(holder.szCustomer, "10086");
  win::CopyToField(holder.szFundAccount, "F10086");
  win::CopyToField(holder.szPassword, "246810");
  holder.cBoard = kBoardShanghai;
  std::memcpy(holder.szRoute, "ROUTE-08", sizeof holder.szRoute);
  win::CopyToField(holder.szHolder, "A123456789");
  return holder;
}

// A price becomes a whole number of ten-thousandths: 10.07 gives 100700. Binary fractions can land
// just under the whole number, which is what the addend makes up for. The upper limit is that of a
// 32-bit int: 214748.3647 gives 2147483647, and one step more no longer fits.
TEST(OrderStepsTest, PricesAreScaledToTenThousandthsWithTheSmallAddend) {
  struct Case {
    const char* name;
    double price;
    double addend;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"1.001", 1.001, kestro::kPriceAddend, 10010},
      {"10.07", 10.07, kestro::kPriceAddend, 100700},
      {"0.01", 0.01, kestro::kPriceAddend, 100},
      {"9.999", 9.999, kestro::kPriceAddend, 99990},
      {"1.001 in the multi-stock window", 1.001, kestro::kMultiStockPriceAddend, 10010},
      {"a market order's zero", 0.0, kestro::kPriceAddend, 0},
      {"the largest that fits", 214748.3647, kestro::kPriceAddend, std::numeric_limits<int>::max()},
      {"one step beyond", 214748.3648, kestro::kPriceAddend, std::nullopt},
      {"far beyond, never wrapped", 1e12, kestro::kPriceAddend, std::nullopt},
      {"negative", -0.01, kestro::kPriceAddend, std::nullopt},
      {"not a number", std::nan(""), kestro::kPriceAddend, std::nullopt},
  };
  // The optionals are compared whole, so a refused price (no value) is told apart from a market
  // order's valid 0.
  for (const Case& c : cases) EXPECT_EQ(kestro::ScaledPrice(c.price, c.addend), c.expected) << c.name;
}

// The expected offsets are written as plain numbers and not taken from the struct, so a change to
// the struct's layout or packing cannot move both sides of the comparison together.
TEST(OrderStepsTest, AnOrderRecordHasItsFieldsAtTheirBytes) {
  const tagAns_Fun1020_Ext holder = SampleHolder();
  kestro::WipedRecord<tagReq_Fun1010> order;
  std::memset(&order.value, 0x5A, sizeof order.value);  // bytes not written must come out cleared
  // The time goes in as a whole number, 90507, which has lost its leading zero; the record must
  // hold six digits, "090507".
  kestro::FillOrderRequest(holder, {"600000", 'S', 1500, 100700, 'B', 90507}, order.value);

  const std::string raw = BytesAt(order.value, 0, sizeof order.value);
  // The block is 145 bytes long, so the holder's bytes 4 to 148 land at 0 to 144 and the order's
  // own fields start at 145.
  EXPECT_EQ(raw.substr(0, 145), BytesAt(holder, 4, 145)) << "the account block: bytes 4 to 148 of the holder";
  struct Byte {
    const char* name;
    std::size_t offset;
    char expected;
  };
  const Byte bytes[] = {
      {"market", 0, 11},       {"side copy", 145, 'S'}, {"batch kind", 146, 'B'}, {"after the time", 153, 0},
      {"board", 157, 1},       {"code's NUL", 180, 0},  {"after the NUL", 181, 0}, {"side", 190, 'S'},
  };
  for (const Byte& b : bytes) EXPECT_EQ(raw[b.offset], b.expected) << b.name;
  EXPECT_EQ(raw.substr(147, 6), "090507") << "hhmmss without a NUL";
  // The length 11 takes in the literal's NUL: ten characters of the holder and the byte that ends
  // them.
  EXPECT_EQ(raw.substr(158, 11), std::string("A123456789", 11));
  EXPECT_EQ(raw.substr(174, 6), "600000");
  EXPECT_EQ(IntAt(order.value, 182), 1500);
  EXPECT_EQ(IntAt(order.value, 186), 100700);
  // This runs to the record's end, so it also fixes the size: 191 + 47 = 238 bytes.
  EXPECT_EQ(raw.substr(191), std::string(47, '\0'));
  EXPECT_EQ(raw.substr(153, 4), std::string(4, '\0'));
}

// The request is written through its fields and read as bytes; the answer goes the other way,
// bytes in and fields out. Both directions depend on the same fixed layout.
TEST(OrderStepsTest, AnAvailableAmountRecordHasItsFieldsAtTheirBytes) {
  const tagAns_Fun1020_Ext holder = SampleHolder();
  kestro::WipedRecord<tagReq_Fun1015> request;
  kestro::FillAvailableRequest(holder, "600036", request.value);
  const std::string raw = BytesAt(request.value, 0, sizeof request.value);
  EXPECT_EQ(raw.substr(0, 145), BytesAt(holder, 4, 145));
  EXPECT_EQ(raw[145], kBoardShanghai);
  EXPECT_EQ(raw.substr(146, 11), std::string("A123456789", 11));
  // Seven bytes, the six of the code and its NUL, from 162 to 168.
  EXPECT_EQ(raw.substr(162, 7), std::string("600036", 7));

  tagAns_Fun1015 answer{};
  const std::int32_t shares = 800;
  const double money = 1234.5;
  std::memcpy(reinterpret_cast<char*>(&answer) + 57, &shares, sizeof shares);
  std::memcpy(reinterpret_cast<char*>(&answer) + 65, &money, sizeof money);
  // The braces make a value copy. The field sits at the odd offset 57, and the macro takes its
  // arguments by reference, so it should get an aligned copy and not the field itself.
  EXPECT_EQ(int{answer.nShares}, 800);
  EXPECT_EQ(double{answer.dAvailable}, 1234.5);
}

// Each record starts zeroed and gets only the bytes under test, so a field read from a
// neighbouring offset would give zero or a broken value.
TEST(OrderStepsTest, TheHoldingsAndQuoteRecordsAreReadAtTheirBytes) {
  tagAns_Fun1023_Money money{};
  const double available = 99.5;
  std::memcpy(reinterpret_cast<char*>(&money) + 58, &available, sizeof available);
  reinterpret_cast<char*>(&money)[40] = '0';
  EXPECT_EQ(double{money.dAvailable}, 99.5);
  EXPECT_EQ(money.cCurrency, '0');

  tagAns_Fun1023 holding{};
  const std::int32_t shares = 300;
  std::memcpy(reinterpret_cast<char*>(&holding) + 134, &shares, sizeof shares);
  std::memcpy(reinterpret_cast<char*>(&holding) + 81, "000001", 7);
  EXPECT_EQ(int{holding.nShares}, 300);
  EXPECT_EQ(win::FieldText(holding.szStock), "000001");

  // make_unique zeroes the quote, so only the two values written below can be read back.
  auto quote = std::make_unique<VandQuote>();
  // The board sits in the upper 16 bits of this word: 0x00010000 shifted right by 16 is 1, the
  // Shanghai board.
  const std::int32_t boardWord = 0x00010000;
  const double last = 10.07;
  std::memcpy(reinterpret_cast<char*>(quote.get()) + 24, &boardWord, sizeof boardWord);
  std::memcpy(reinterpret_cast<char*>(quote.get()) + 328, &last, sizeof last);
  EXPECT_EQ(QuoteBoard(*quote), kBoardShanghai);
  EXPECT_EQ(double{quote->dPrices[kQuoteLast]}, 10.07) << "in currency units";
}

// The code field is four bytes and all four count. "000" followed by a blank or by another zero is
// no success, so comparing just the first three characters would break this test.
TEST(OrderStepsTest, OnlyZeroZeroZeroWithItsNulIsASuccess) {
  struct Case {
    const char* name;
    char code[4];
    bool succeeded;
  };
  const Case cases[] = {
      {"000 and NUL", {'0', '0', '0', 0}, true},  {"000 and a blank", {'0', '0', '0', ' '}, false},
      {"0000", {'0', '0', '0', '0'}, false},      {"00", {'0', '0', 0, 0}, false},
      {"a refusal", {'1', '1', '0', 0}, false},   {"empty", {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    tagTradeAnsHead head{};
    std::memcpy(head.szCode, c.code, sizeof head.szCode);
    EXPECT_EQ(kestro::IsAnswerSucceeded(head), c.succeeded) << c.name;
  }
}

// The fields are filled to the last byte with no NUL, and the bytes after them hold 'x'. A read
// that looked for a NUL instead of stopping at the field's width would bring those 'x' characters
// along.
TEST(OrderStepsTest, TextsFillingTheirFieldsAreReadWithTheirWidths) {
  tagTradeAnsHead head{};
  tagAns_Fun1010 record{};
  std::memset(record.szContract, '7', sizeof record.szContract);
  std::memset(record.reserved32, 'x', sizeof record.reserved32);
  std::memcpy(head.szCode, "000", 4);
  EXPECT_EQ(kestro::DecodeOrderAnswer(head, record, 1).contract, std::string(32, '7'));

  std::memcpy(head.szCode, "110", 4);
  std::memset(head.szMessage, 'm', sizeof head.szMessage);
  std::memset(head.reserved84, 'x', sizeof head.reserved84);
  const kestro::OrderAnswer refused = kestro::DecodeOrderAnswer(head, record, 1);
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.message, std::string(60, 'm'));
  EXPECT_TRUE(refused.contract.empty());

  std::memcpy(head.szCode, "000", 4);
  // The last argument is the number of records read. A code of "000" with 0 records must not count
  // as accepted, as there is no contract number to show.
  EXPECT_FALSE(kestro::DecodeOrderAnswer(head, record, 0).accepted) << "a success without its record";
}

// Marking stale clears just the valid flag, so the next look at a list asks the server again.
// Entries of other accounts and other queries keep their flag.
TEST(OrderStepsTest, OrdersMarkTheAccountsCachedQueriesStaleAndAddNoEntry) {
  CZylWnd_TreeGroup session;
  struct Entry {
    short accountIndex;
    int code;
    char validAfter;
  };
  const Entry entries[] = {
      {0, kCancellableQuery, 0}, {0, kOrdersQuery, 0}, {0, kFillsQuery, 0},
      {1, kHoldingsQuery, 1},  // another account's
      {0, kHoldersQuery, 1},   // another query
  };
  for (const Entry& entry : entries) {
    tagTradeReqItem item{};
    item.nAccountIndex = entry.accountIndex;
    item.nRequestCode = entry.code;
    item.bAnswerValid = 1;
    // A value unrelated to the flag; it would be lost if the entry were rebuilt instead of changed
    // in place.
    item.nValue85 = 42;
    ASSERT_TRUE(session.SetRequestItem(item));
  }

  kestro::MarkQueriesStale(session);

  EXPECT_EQ(session.m_nReqItemCount, 5) << "the holdings query of account 0 had no entry and gets none";
  for (const Entry& entry : entries) {
    tagTradeReqItem item{};
    ASSERT_TRUE(session.GetRequestItem(entry.accountIndex, entry.code, &item));
    EXPECT_EQ(item.bAnswerValid, entry.validAfter) << entry.accountIndex << "/" << entry.code;
    EXPECT_EQ(int{item.nValue85}, 42) << "the rest of the entry kept";
  }
}

// Sending and reading through the view, against the trading server.
class OrderRoadTest : public zyltest::ClientHomeRootTest {
 protected:
  OrderRoadTest() : ClientHomeRootTest("kestro-order-steps") {}

  // The base comes first and the manual clock goes in before the road is built, so that nothing in
  // the road starts on real time. Each step uses ASSERT because the tests read the session's
  // holders, which are there only after a login.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    win::UseManualClock();
    road_ = std::make_unique<TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    ASSERT_TRUE(road_->IsReady());
    id_ = road_->LogIn();
    ASSERT_GT(id_, 0);
  }
  // Taken down in reverse: the road goes while the manual clock is still in place and before the
  // base class takes down its own set-up.
  void TearDown() override {
    road_.reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The tests treat the session's first holder as account index 0 and as the Shanghai one; the
  // login must have filled the list before this is called.
  const tagAns_Fun1020_Ext& ShanghaiHolder() const { return road_->Session().m_pHolders[0]; }
  const tagTradeStatus& Status() const { return road_->Session().m_Status; }

  // Sends a buy of the Shanghai account: its request number, 0 when it was not taken.
  short SendBuy(const char* stock, int quantity, double price) {
    kestro::WipedRecord<tagReq_Fun1010> order;
    const std::optional<int> scaled = kestro::ScaledPrice(price);
    // A price that cannot be scaled goes out as 0, which is also a market order's price, so
    // callers must pass prices in range. The time 93000 stands for 09:30:00.
    kestro::FillOrderRequest(ShanghaiHolder(), {stock, 'B', quantity, scaled.value_or(0), ' ', 93000}, order.value);
    return kestro::SendTradeRequest(road_->View(), ShanghaiHolder(), 0, kOrder, &order.value, sizeof order.value);
  }
  // Sends a buy of the Shanghai account; its answer read once it came.
  std::optional<kestro::OrderAnswer> Buy(const char* stock, int quantity, double price) {
    const short number = SendBuy(stock, quantity, price);
    // The wait is for an order answer in general; the number picks out this order's answer in the
    // read that follows.
    if (!number || !road_->AwaitAnswer(kOrder)) return std::nullopt;
    return kestro::ReadOrderAnswer(road_->View(), id_, 0, number);
  }
  // Finds the order by its quantity and returns the first match, so a test that uses it must give
  // its orders different quantities. With no match the text is empty.
  std::string ContractOf(int quantity) const {
    for (const tradesvc::Order& order : road_->Server().Office().orders)
      if (order.quantity == quantity) return order.contract;
    return {};
  }

  std::unique_ptr<TradingRoad> road_;
  int id_ = -1;
};

TEST_F(OrderRoadTest, AnOrderAtTheAskIsAcceptedWithItsContractNumber) {
  const std::optional<kestro::OrderAnswer> answer = Buy("600000", 100, 10.01);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->accepted) << answer->message;
  EXPECT_FALSE(answer->contract.empty());
  EXPECT_EQ(Status().nState, kestro::kStatusDone);

  const tradesvc::TradeCall call = road_->Server().Calls().back();
  // The size is asserted before the copy below, which reads exactly that many bytes from the
  // call's record.
  ASSERT_EQ(call.record.size(), sizeof(tagReq_Fun1010));
  EXPECT_EQ(call.route, win::FieldText(ShanghaiHolder().szRoute));
  tagReq_Fun1010 sent{};
  std::memcpy(&sent, call.record.data(), sizeof sent);
  EXPECT_EQ(int{sent.nPrice}, 100100);
  EXPECT_EQ(int{sent.nQuantity}, 100);
}

// 100000 shares at 35.52 cost 3,552,000, far above the 100,000 the account has. A refusal is still
// a finished request, so the state is done and not failed; only the text tells of it.
TEST_F(OrderRoadTest, AnOrderRefusedForMoneyShowsTheAnswersMessage) {
  const std::optional<kestro::OrderAnswer> answer = Buy("600036", 100000, 35.52);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->accepted);
  EXPECT_FALSE(answer->message.empty());
  EXPECT_EQ(Status().nState, kestro::kStatusDone);
  EXPECT_EQ(win::FieldText(Status().szText), answer->message);
}

// The first buy costs 3,560 and fits the money, the second costs 3,560,000 and does not. Both are
// for the same stock, so a count of 1 in each list means that only the first left a row.
TEST_F(OrderRoadTest, AFilledBuyShowsInHoldingsAndFillsAndARefusedOneInNoList) {
  const std::optional<kestro::OrderAnswer> filled = Buy("600036", 100, 35.60);
  const std::optional<kestro::OrderAnswer> refused = Buy("600036", 100000, 35.60);
  ASSERT_TRUE(filled && filled->accepted && refused && !refused->accepted);

  // The lists ask again: the queries of the account, as their rows come back.
  const auto rowsOf = [&](int code, int rowSize, const auto& matches) {
    kestro::WipedRecord<tagReq_Fun1023> query;
    kestro::CopyAccountBlock(ShanghaiHolder(), query.value.account);
    // EXPECT and not ASSERT here, since a fatal assertion can only return from a function without
    // a result.
    EXPECT_TRUE(kestro::SendTradeRequest(road_->View(), ShanghaiHolder(), 0, code, &query.value, sizeof query.value));
    EXPECT_TRUE(road_->AwaitAnswer(code));
    // Room for 16 rows, the same limit as the last argument of ReadAnswer; the two must change
    // together.
    std::vector<char> rows(static_cast<std::size_t>(rowSize) * 16);
    tagTradeAnsHead head{};
    head.nSize = sizeof head;
    const int count = road_->View().ReadAnswer(id_, 0, code, 1, &head, rowSize, rows.data(), 16);
    int matching = 0;
    for (int i = 0; i < count; ++i) matching += matches(rows.data() + static_cast<std::size_t>(i) * rowSize);
    return matching;
  };
  const auto ofStock = [](std::size_t offset) {
    // The width 8 bounds the read to the stock field, as a row's text need not end in a NUL.
    return [offset](const char* row) { return win::FieldText(row + offset, 8) == "600036"; };
  };
  EXPECT_EQ(rowsOf(kHoldingsQuery, sizeof(tagAns_Fun1023), ofStock(offsetof(tagAns_Fun1023, szStock))), 1);
  EXPECT_EQ(rowsOf(kFillsQuery, sizeof(tagOrdwinFillRow), ofStock(offsetof(tagOrdwinFillRow, szStock))), 1);
  EXPECT_EQ(rowsOf(kOrdersQuery, sizeof(tagOrdwinOrderRow), ofStock(offsetof(tagOrdwinOrderRow, szStock))), 1)
      << "the refused order is in no list";
}

TEST_F(OrderRoadTest, ASendTheControlRefusesShowsSendFailedAndReachesNoServer) {
  tagAns_Fun1020_Ext holder = ShanghaiHolder();
  holder.nConnectID = id_ + 100;  // no connection of the control
  // Taken after the login, so the login's own calls do not count in the comparison at the end.
  const std::size_t callsBefore = road_->Server().Calls().size();
  kestro::WipedRecord<tagReq_Fun1015> request;
  kestro::FillAvailableRequest(holder, "600000", request.value);

  EXPECT_FALSE(kestro::SendTradeRequest(road_->View(), holder, 0, kAvailable, &request.value, sizeof request.value));
  EXPECT_EQ(Status().nState, kestro::kStatusFailed);
  EXPECT_EQ(win::FieldText(Status().szText), kestro::kSendFailedText);
  EXPECT_EQ(road_->Server().Calls().size(), callsBefore);
}

TEST_F(OrderRoadTest, TheAvailableAmountIsReadFromItsAnswer) {
  kestro::WipedRecord<tagReq_Fun1015> request;
  kestro::FillAvailableRequest(ShanghaiHolder(), "600000", request.value);
  const short number =
      kestro::SendTradeRequest(road_->View(), ShanghaiHolder(), 0, kAvailable, &request.value, sizeof request.value);
  ASSERT_GT(number, 0);
  ASSERT_TRUE(road_->AwaitAnswer(kAvailable));
  tagAns_Fun1015 answer{};
  ASSERT_TRUE(kestro::ReadAvailableAnswer(road_->View(), id_, 0, number, answer));
  EXPECT_EQ(int{answer.nShares}, 1000);
  EXPECT_EQ(double{answer.dAvailable}, 100000.0);
  // The request number alone is not enough: the same number under account index 1 finds nothing.
  EXPECT_FALSE(kestro::ReadAvailableAnswer(road_->View(), id_, 1, number, answer)) << "no answer for another account";
}

// Both answers are held so that their order is under the test's control. The first order is given
// up before the second is sent, so its answer must not be read as the second's.
TEST_F(OrderRoadTest, AnOrderGivenUpOnIsToldAsLateAndTheNextOrderShowsItsOwnResult) {
  road_->Server().Script(kOrder, {tradesvc::ScriptedFate::Held, {}, {}});
  const short first = SendBuy("600000", 100, 10.01);
  ASSERT_GT(first, 0);
  road_->View().GiveUpRequest(id_, first);  // the window's time-out passed
  const short second = SendBuy("600000", 200, 10.01);
  ASSERT_GT(second, 0);
  // Both orders must be at the server before the release; an order arriving later would be held
  // with nothing left to let it go.
  ASSERT_TRUE(road_->Server().WaitForCalls(5, zyltest::kPatience));
  road_->ForgetHeard();
  road_->Server().ReleaseHeld();

  // The held answers come oldest first: the late one is told before the one waited for arrives.
  ASSERT_TRUE(road_->AwaitAnswer(kOrder));
  EXPECT_EQ(tradectrl::AnnouncedNumber(road_->LastAnswer()), second) << "the late answer is passed to no window";
  EXPECT_EQ(win::FieldText(Status().szText), kestro::LateAnswerText(kOrder)) << "the status line tells of it";
  EXPECT_EQ(Status().nState, kestro::kStatusFailed);
  const kestro::OrderAnswer answer = kestro::ReadOrderAnswer(road_->View(), id_, 0, second);
  EXPECT_TRUE(answer.accepted) << answer.message;
  // The quantities 100 and 200 tell the orders apart at the server, so this proves whose contract
  // number was read.
  EXPECT_EQ(answer.contract, ContractOf(200));
  EXPECT_NE(answer.contract, ContractOf(100));
}

}  // namespace
