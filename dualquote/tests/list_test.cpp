// The A+H list against the tests' market-data module: loading the pairs in both modes, the subscription,
// sorting by the header, the cell colours on the manual clock, the chart jumps and the saved settings.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pairboard_test_support.h"
#include "zylfc/ZylModule.h"
#include "zylfc/ZylView.h"

namespace pairboard_test {

// Runs the list against the tests' market-data module and checks which pairs it loads and
// subscribes in each mode, how header clicks order it, and which colours and icons its cells take
// as time passes. MakeList serves the pairs and creates the list, so pairs added later need
// ServePairs and LoadPairs, while a quote set later shows at the next cell read. Colour tests move
// time only through StepTimer, and reading a cell starts its flash, so the order of reads and
// steps matters. The macro defines the runtime class the shared fixture registers, and must appear
// in one source file only.
IMPLEMENT_DYNCREATE(AnalysisStandIn, CZylResource)

namespace {

class PairboardData : public PairboardListTest {};

TEST_F(PairboardData, ModeOneShowsEveryRecordInRecordOrder) {
  for (int i = 0; i < 80; ++i) {
    char a[16], h[16];
    // A codes fall from SZ000080 to SZ000001 while H codes rise, so a list sorted by A code could
    // not pass for one in record order.
    std::snprintf(a, sizeof a, "SZ%06d", 80 - i);
    std::snprintf(h, sizeof h, "HK%05d", i);
    market_.AddPair(h, a, "公司");
  }
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->GetMode(), 1);
  ASSERT_EQ(list_->GetRowCount(), 80);
  const std::vector<std::string> shown = ShownASides();
  EXPECT_EQ(shown.front(), "SZ000080");
  EXPECT_EQ(shown.back(), "SZ000001");
}

TEST_F(PairboardData, ModeZeroKeepsOnlyShanghaiASides) {
  market_.UseModeZero();
  market_.AddPair("HK00902", "SH600011", "华能");
  market_.AddPair("HK00038", "SZ000039", "中集");
  market_.AddPair("HK00168", "SH600600", "青啤");
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->GetMode(), 0);
  // The Shenzhen pair is dropped whole, so its H side is missing from the subscription too. The H
  // sides kept are asked for on SH with an H before the code: HK00902 becomes H00902@SH.
  EXPECT_EQ(ShownASides(), (std::vector<std::string>{"SH600011", "SH600600"}));
  ASSERT_EQ(market_.Subscriptions().size(), 1u);
  EXPECT_EQ(market_.Subscriptions()[0],
            (std::vector<std::string>{"H00902@SH", "H00168@SH", "600011@SH", "600600@SH"}));
}

TEST_F(PairboardData, NeitherModeGivesAnEmptyList) {
  // These market lines select neither mode, so no pair is loaded, and with no rows there is
  // nothing to subscribe.
  market_.markets = "market HK 0\nmarket SH 0 1\n";
  market_.AddPair("HK00902", "SH600011", "华能");
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->GetRowCount(), 0);
  EXPECT_TRUE(market_.Subscriptions().empty());
}

TEST_F(PairboardData, ModeOneSubscribesHSidesThenASides) {
  market_.AddPair("HK00902", "SH600011", "华能");
  market_.AddPair("HK00038", "SZ000039", "中集");
  ASSERT_NO_FATAL_FAILURE(MakeList());
  ASSERT_EQ(market_.Subscriptions().size(), 1u);
  EXPECT_EQ(market_.Subscriptions()[0],
            (std::vector<std::string>{"00902@HK", "00038@HK", "600011@SH", "000039@SZ"}));
  // Zero is the counter of a live first subscription; -1 is the value that means none.
  EXPECT_EQ(list_->GetSubscriptionCounter(), 0);
}

TEST_F(PairboardData, TheSameCountWithOtherRecordsKeepsTheRows) {
  market_.AddPair("HK00902", "SH600011", "华能");
  ASSERT_NO_FATAL_FAILURE(MakeList());
  market_.ClearPairs();
  market_.AddPair("HK00038", "SZ000039", "中集");
  // AddPair and ClearPairs change only the test's text; the module hands out the new records after
  // this call.
  market_.ServePairs();
  list_->LoadPairs();
  // One record replaced by another leaves the count at 1, and LoadPairs keeps the rows it has. The
  // second load finds 2 records against 1 row and rebuilds the list, so SH600011 is gone rather
  // than joined by the new pairs.
  EXPECT_EQ(ShownASides(), std::vector<std::string>{"SH600011"});
  market_.AddPair("HK00168", "SH600600", "青啤");
  market_.ServePairs();
  list_->LoadPairs();
  EXPECT_EQ(ShownASides(), (std::vector<std::string>{"SZ000039", "SH600600"}));
}

TEST_F(PairboardData, TitleShowsTheRate) {
  market_.rate = "0.8123";
  market_.AddPair("HK00902", "SH600011", "华能");
  ASSERT_NO_FATAL_FAILURE(MakeList());
  // The title shows the rate times 100 with two decimals: 0.8123 becomes 81.23.
  EXPECT_STREQ(list_->GetListTitle(), "港币/人民币=81.23");
}

TEST_F(PairboardData, WithoutTheModuleNothingLoadsAndTheRateIsOne) {
  // Has to come before MakeList, since the list loads and subscribes while it is created. With no
  // rate to read it uses 1, shown as 100.00, and with no subscription made its end sends nothing.
  zylfc::UnregisterResource(pairboard::kMarketDataName);
  ASSERT_NO_FATAL_FAILURE(MakeList());
  EXPECT_EQ(list_->GetRowCount(), 0);
  EXPECT_STREQ(list_->GetListTitle(), "港币/人民币=100.00");
  DestroyList();
  EXPECT_TRUE(market_.Unsubscribed().empty());
}

TEST_F(PairboardData, RecordTextsFillingTheirFieldsAreCopiedAsData) {
  // Only the field sizes are used. Texts as long as their fields leave no room for a terminator,
  // so a copy that looked for one would run on into the next field.
  pairboard::PairRecord record;
  market_.AddPair(std::string(sizeof record.h, 'X'), "SH" + std::string(sizeof record.a - 2, 'X'),
                  std::string(sizeof record.name, 'X'));
  ASSERT_NO_FATAL_FAILURE(MakeList());
  ASSERT_EQ(list_->GetRowCount(), 1);
  EXPECT_EQ(pairboard::RowA(*list_->GetRow(0)), "SHXXXXXXX");
  EXPECT_EQ(pairboard::RowName(*list_->GetRow(0)).size(), sizeof record.name);
  EXPECT_EQ(list_->GetCellText(3, 0), std::string(sizeof record.name, 'X'));
}

TEST_F(PairboardData, UnsubscribesOnceExactlyWhenSubscribed) {
  market_.AddPair("HK00902", "SH600011", "华能");
  ASSERT_NO_FATAL_FAILURE(MakeList());
  // The subscription ended here has counter 0, so a test for nonzero would miss it. Afterwards the
  // counter is -1, which keeps the list's destruction from ending it a second time.
  list_->SendMessage(kZylListProcessorMessage, static_cast<WPARAM>(CPairboardList::kCodeDropSubscription), 0);
  EXPECT_EQ(market_.Unsubscribed(), std::vector<LPARAM>{0}) << "the first subscription's counter is 0";
  EXPECT_EQ(list_->GetSubscriptionCounter(), -1);
  DestroyList();
  EXPECT_EQ(market_.Unsubscribed().size(), 1u) << "nothing more to end";
}

// A window of another module that takes the pushes of one stock, as an order window subscribes.
class OrderWindow : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> pushes;

  // A real window is needed because the module is given its handle to send pushes to.
  OrderWindow() { CreateEx(0, nullptr, "order", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0); }
  ~OrderWindow() override { DestroyWindow(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Keeps the push code and the subscription handle, so a test can tell whose subscription a
    // push belongs to.
    if (message == kZylProcessorMessage) pushes.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The list's end, after any number of its subscriptions, ends the list's own and leaves an order window's
// subscription beside it, whose handle the list's counter may equal.
TEST_F(PairboardData, ClosingTheListEndsOnlyItsOwnSubscriptions) {
  ASSERT_EQ(market_.data.LoadQuoteText(win::GbkToUtf8("quote 600000 SH 10.00 10.01 浦江银行\n")), 1);
  OrderWindow order;
  vandcore::ZylSecurityRecord record{};
  std::snprintf(record.szCode, sizeof record.szCode, "600000");
  // Subscribed before the list exists, so this handle is already taken when the list's counter
  // reaches the same number.
  const LONG handle = market_.data.ResourceData(vandcore::kVandDataSubscribe, reinterpret_cast<WPARAM>(order.GetSafeHwnd()),
                                                -1, reinterpret_cast<char*>(&record), 1, nullptr);
  ASSERT_GT(handle, 0);
  market_.AddPair("HK00902", "SH600011", "华能");
  market_.SetQuote("HK00902", Quote(6.10, 6.00));
  market_.SetQuote("SH600011", Quote(8.10, 8.00));
  ASSERT_NO_FATAL_FAILURE(MakeList());
  // Activation makes the list subscribe again and moves its counter on from 0 to the order's
  // handle. Ending by that number alone could then hit the order window's subscription.
  list_->SendMessage(kZylListProcessorMessage, static_cast<WPARAM>(CPairboardList::kCodeActivated), 0);
  ASSERT_EQ(list_->GetSubscriptionCounter(), handle) << "the counter the list ends with is the order's handle";
  // One for the order window plus the list's H and A sides; had the first pair been kept, there
  // would be 5.
  EXPECT_EQ(market_.data.OpenSubscriptions(), 3) << "the order's and the list's two sides, replaced, not added";

  DestroyList();
  EXPECT_EQ(market_.data.OpenSubscriptions(), 1) << "the list's own ended";
  // Pushed prices are scaled by 10000, so 10.10 goes in as 101000.
  ASSERT_TRUE(market_.data.PushTick("600000", 10.10 * 10000, 10.11 * 10000));
  EXPECT_NE(std::find(order.pushes.begin(), order.pushes.end(),
                      std::pair<WPARAM, LPARAM>(vandcore::kVandDataPushTrade, handle)),
            order.pushes.end())
      << "the order window still gets its quotes";
}

// ---- Sorting ------------------------------------------------------------------------------------------------

class PairboardSorting : public PairboardListTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairboardListTest::SetUp());
    market_.AddPair("HK00001", "SH600001", "乙");
    market_.AddPair("HK00002", "SH600002", "甲");
    market_.AddPair("HK00003", "SH600003", "丙");
    market_.SetQuote("SH600001", Quote(8.0, 7.0));
    // No price, only a close of 9.0, so the sort values are 8, 9 and 5. Record order, descending
    // order (2, 1, 3) and ascending order (3, 1, 2) all differ, and no click can pass by leaving
    // the rows alone.
    market_.SetQuote("SH600002", Quote(0, 9.0));
    market_.SetQuote("SH600003", Quote(5.0, 5.0));
    ASSERT_NO_FATAL_FAILURE(MakeList());
  }
  void ClickHeader(int col) { list_->OnSetListHeadSort(col); }
};

TEST_F(PairboardSorting, ThreeClicksGiveDescendingAscendingThenRecordOrder) {
  const int col = pairboard::kColAPrice;
  ClickHeader(col);
  EXPECT_EQ(ShownASides(), (std::vector<std::string>{"SH600002", "SH600001", "SH600003"}))
      << "the A close stands in for a missing price";
  ClickHeader(col);
  EXPECT_EQ(ShownASides(), (std::vector<std::string>{"SH600003", "SH600001", "SH600002"}));
  ClickHeader(col);
  EXPECT_EQ(ShownASides(), (std::vector<std::string>{"SH600001", "SH600002", "SH600003"}));
}

TEST_F(PairboardSorting, NameColumnSortsByTheNameShown) {
  // Renames the third pair from 丙 through its H quote. Two clicks then give ascending order, which
  // is what is_sorted expects.
  market_.SetQuote("HK00003", Quote(1, 1, 0, 0, 0, "丁"));
  ClickHeader(pairboard::kColName);
  ClickHeader(pairboard::kColName);
  std::vector<std::string> names;
  for (int line = 0; line < 3; ++line) names.push_back(list_->GetCellText(pairboard::kColName, line));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::count(names.begin(), names.end(), "丁"), 1) << "the H quote's name is shown and sorted by";
}

// ---- Colours on the manual clock ----------------------------------------------------------------------------

class PairboardColours : public PairboardListTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairboardListTest::SetUp());
    market_.AddPair("HK00902", "SH600011", "华能");
    market_.SetQuote("SH600011", Quote(8.0, 7.5, 100, 0.5, 'u'));
    ASSERT_NO_FATAL_FAILURE(MakeList());
  }
  COLORREF TextColor(int col, int line = 0) {
    char text[kZylListCellTextSize];
    COLORREF color = 0, b1 = 0, b2 = 0, iconColor = 0;
    int icon = 0;
    // Asking for a cell does what painting it does: the list compares the text with the last one
    // and starts a flash if it changed. The draw flags take no cell argument, so tests read them
    // right after this call.
    list_->OnGetListItemInfo(col, line, 0, text, &color, &b1, &b2, &icon, &iconColor);
    return color;
  }
  const pairboard::PairColumnColors& Colors(int column) { return list_->Settings().columns[column]; }
};

TEST_F(PairboardColours, ChangedTextFlashesThenShowsItsDirection) {
  const int col = pairboard::kColAPrice;
  EXPECT_EQ(TextColor(col), Colors(col).foreground[pairboard::kStateChanged]) << "first paint";
  EXPECT_TRUE(list_->GetCellDrawFlags() & kZylListCellHighlight) << "a changed text is highlighted";
  // The highlight ends before the changed colour does: after two steps the flag is off but the
  // colour stays, and the third step brings the direction's colour.
  StepTimer(2);
  EXPECT_EQ(TextColor(col), Colors(col).foreground[pairboard::kStateChanged]) << "kept until three steps";
  EXPECT_FALSE(list_->GetCellDrawFlags() & kZylListCellHighlight);
  StepTimer(1);
  EXPECT_EQ(TextColor(col), Colors(col).foreground[pairboard::kStateRising]);
  // Both the text and the direction change, so the cell must flash again for three steps before it
  // shows falling.
  market_.SetQuote("SH600011", Quote(7.0, 7.5, 100, -0.5, 'd'));
  EXPECT_EQ(TextColor(col), Colors(col).foreground[pairboard::kStateChanged]) << "a new text flashes";
  StepTimer(3);
  EXPECT_EQ(TextColor(col), Colors(col).foreground[pairboard::kStateFalling]);
}

TEST_F(PairboardColours, ReorderedColumnsKeepTheirColours) {
  // Set for the changed state because the cell's first read is in that state. Colours belong to
  // the column's id, so this one must follow the column to its new position.
  list_->Settings().columns[pairboard::kColAChange].foreground[pairboard::kStateChanged] = 0x123456;
  list_->OnAdjustHeadOrder(pairboard::kColAPrice, pairboard::kColAChange);
  EXPECT_EQ(list_->ColumnIdAt(pairboard::kColAPrice), pairboard::kColAChange);
  EXPECT_EQ(TextColor(pairboard::kColAPrice), 0x123456u);
}

TEST_F(PairboardColours, RowsBeyondTheCacheShowTheUnchangedState) {
  // Starts at 1 because SetUp added one pair, giving 520. The higher count is also what makes
  // LoadPairs rebuild the rows.
  for (int i = 1; i < 520; ++i) market_.AddPair("HK00902", "SH600011", "华能");
  market_.ServePairs();
  list_->LoadPairs();
  ASSERT_EQ(list_->GetRowCount(), 520);
  const int col = pairboard::kColAPrice;
  EXPECT_EQ(TextColor(col, 0), Colors(col).foreground[pairboard::kStateChanged]);
  // Row 510 has no remembered text to compare with, so it neither flashes nor takes the rising
  // colour, although its quote has direction u.
  EXPECT_EQ(TextColor(col, 510), Colors(col).foreground[pairboard::kStateUnchanged]);
  StepTimer(3);
  EXPECT_EQ(TextColor(col, 510), Colors(col).foreground[pairboard::kStateUnchanged]);
}

TEST_F(PairboardColours, PriceIconsFollowTheDirection) {
  struct Case {
    char direction;
    int icon;
  };
  for (const Case c : {Case{'u', 30}, Case{'d', 31}, Case{'-', 32}}) {
    // Price, close and change stay the same in each case, so the icon can only come from the
    // direction character.
    market_.SetQuote("SH600011", Quote(8.0, 7.5, 100, 0.5, c.direction));
    char text[kZylListCellTextSize];
    COLORREF color = 0, b1 = 0, b2 = 0, iconColor = 0;
    int icon = 0;
    list_->OnGetListItemInfo(pairboard::kColAPrice, 0, 0, text, &color, &b1, &b2, &icon, &iconColor);
    EXPECT_EQ(icon, c.icon) << c.direction;
  }
}

}  // namespace
}  // namespace pairboard_test
