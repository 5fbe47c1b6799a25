// The conversion view under the host: the worker with recording converters, stopping and the editing
// commands, convert-now, the hundredth-run refresh, and the view's end while the worker reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "data/SifterraSettings.h"
#include "lists/ZylList_Sifterra.h"
#include "view_test_support.h"
#include "win/uidriver.h"
#include "win/window.h"

namespace {

using namespace sifterra_test;

TEST_F(SifterraViewTest, FirstActivationGivesTheListTheItemsAndTheRoute) {
  EXPECT_EQ(view_->ItemList().GetItemCount(), 15);
  EXPECT_STREQ(resource_->Route(), kRoute);
  EXPECT_TRUE(view_->CanEditItems());
  // The stop flag is already set after activation, so nothing converts until a start command.
  EXPECT_EQ(resource_->m_bStopped.load(), 1);
}

TEST_F(SifterraViewTest, TheWorkerRunsDueItemsAndStampsThem) {
  const int row = KeepOnly(1);
  Command(View::kCmdStart);
  EXPECT_FALSE(view_->CanEditItems());
  // The converter records its run before the item is necessarily stamped, so the date gets a wait
  // of its own; checking it right after the first wait could fail on timing.
  ASSERT_TRUE(RunUntil([&] { return converter_.Runs() >= 1; }));
  EXPECT_EQ(converter_.runs[0], std::make_pair(row, 0));
  ASSERT_TRUE(RunUntil([&] { return resource_->ItemAt(row)->lastDate == 20260316; }));
  EXPECT_FLOAT_EQ(resource_->ItemAt(row)->progress, 100.0f);
  EXPECT_FALSE(converter_.overlapped);
}

class SifterraViewWithBrokerTest : public SifterraViewTest {
 protected:
  // The user's items at his login: the default ones and a broker's.
  void SetUp() override {
    // A fatal failure in the base set-up returns only from that function, so this macro is needed
    // to end the derived set-up too.
    ASSERT_NO_FATAL_FAILURE(SifterraViewTest::SetUp());
    // The file has to be in place before OnOpenUserDocument, which brings the broker's item in
    // from it.
    WriteHomeFile("C:\\ZylQor\\ZYLCONFIG\\Sifterra.INI", "[券商信息转出]\n转出数量=1\n[信息代码]\n信息0名=brkone\n");
    resource_->OnOpenUserDocument();
    // The list was filled at activation, so it is given the array and count again now that the
    // items have changed.
    view_->ItemList().SetListData(resource_->Items().data(), resource_->ItemCount());
  }
  // Reads the settings file afresh, so the checks see what was written and not the items in
  // memory; the global settings read along with them are dropped.
  static std::vector<SifterraItem> Saved() {
    sifterra::GlobalSettings settings{};
    return sifterra::ReadSettingsFile(sifterra::kSettingsFile, settings);
  }
};

// What the user changes in the item list is saved when he changes it, not with a later run's save that may
// never come.
TEST_F(SifterraViewWithBrokerTest, TheUsersChangesToTheItemsAreSavedAtOnce) {
  int broker = -1;
  for (int row = 0; row < resource_->ItemCount(); ++row)
    if (resource_->ItemAt(row)->category == sifterra::kBrokerCategory) broker = row;
  // Without a broker item the row stays -1, and the test ends here before using it as an index.
  ASSERT_GE(broker, 0);
  view_->ItemList().SetCursorLine(view_->ItemList().GetRecordLine(broker));
  // The answer must be queued before the command, because deleting asks for confirmation while the
  // command runs.
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  Command(View::kCmdDelete);
  std::vector<SifterraItem> saved = Saved();
  EXPECT_EQ(static_cast<int>(saved.size()), resource_->ItemCount());
  EXPECT_TRUE(std::none_of(saved.begin(), saved.end(),
                           [](const SifterraItem& item) { return item.category == sifterra::kBrokerCategory; }));

  // The test flips whatever state the item has, so it holds for either default.
  const bool enabled = resource_->ItemAt(0)->enabled != 0;
  view_->SetItemEnabled(0, !enabled);
  saved = Saved();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[0].enabled != 0, !enabled);
}

TEST_F(SifterraViewTest, ATypeWithoutConverterReportsNotProvided) {
  const int row = KeepOnly(104);
  Command(View::kCmdStart);
  // An item without a converter is stamped as well, though its progress stays at 0.
  ASSERT_TRUE(RunUntil([&] { return resource_->ItemAt(row)->lastDate == 20260316; }));
  EXPECT_EQ(win::FieldText(resource_->ItemAt(row)->progressText), "暂不提供...");
  EXPECT_FLOAT_EQ(resource_->ItemAt(row)->progress, 0.0f);
}

TEST_F(SifterraViewTest, StopWaitsForTheConversionInProgressWithoutBlocking) {
  KeepOnly(1);
  // Set before the start, so the conversion cannot finish before the stop command arrives.
  converter_.hold = true;
  Command(View::kCmdStart);
  ASSERT_TRUE(RunUntil([&] { return converter_.running.load() == 1; }));
  Command(View::kCmdStop);
  EXPECT_TRUE(view_->StopRequested());
  // The conversion goes on; until the worker has paused nothing edits the items, and the commands return.
  for (int turn = 0; turn < 3; ++turn) {
    // Both commands must come back without effect while the worker is still busy; a convert-now
    // that got through would make the run count 2 below.
    Command(View::kCmdSettings);
    Command(View::kCmdConvertNow);
    win::PumpMessages();
    EXPECT_FALSE(view_->CanEditItems());
  }
  EXPECT_EQ(view_->ItemList().GetItemCount(), 15);
  converter_.hold = false;
  ASSERT_TRUE(RunUntil([&] { return view_->CanEditItems(); }));
  EXPECT_EQ(converter_.Runs(), 1);
  EXPECT_FALSE(converter_.overlapped);
  EXPECT_TRUE(view_->Worker()->IsPaused());
}

TEST_F(SifterraViewTest, ConvertNowRunsOneItemWhileTheWorkerStaysPaused) {
  const int row = KeepOnly(202);
  view_->ItemList().SetCursorLine(view_->ItemList().GetRecordLine(row));
  Command(View::kCmdConvertNow);
  // There is no wait here: the run is complete when the command returns.
  ASSERT_EQ(converter_.Runs(), 1);
  EXPECT_EQ(converter_.runs[0], std::make_pair(row, 0));
  EXPECT_EQ(resource_->m_bStopped.load(), 1);
  EXPECT_TRUE(view_->Worker()->IsPaused());
  EXPECT_TRUE(view_->CanEditItems());
  EXPECT_EQ(resource_->ItemAt(row)->lastDate, 20260316);
}

TEST_F(SifterraViewTest, HostDataIsRefreshedOnTheFirstRunAndEveryHundredth) {
  std::vector<int> refreshed;
  for (int run = 1; run <= 201; ++run) {
    // A refresh is recognised by a rise in the keep-alive count; with a period of 100 counted from
    // the first run, that is runs 1, 101 and 201, not 100 and 200.
    const int before = client_->Count(kQorClientKeepAlive);
    view_->RefreshHostData();
    if (client_->Count(kQorClientKeepAlive) > before) refreshed.push_back(run);
  }
  EXPECT_EQ(refreshed, (std::vector<int>{1, 101, 201}));
}

TEST_F(SifterraViewTest, WithoutALinkTheItemIsSkippedAndStaysDue) {
  const int row = KeepOnly(1);
  client_->linkUp = false;
  Command(View::kCmdStart);
  // A second link query shows that the worker came round again after the first one without
  // converting; stopping at one would check too early.
  ASSERT_TRUE(RunUntil([&] { return client_->Count(kQorClientLinkState) >= 2; }));
  EXPECT_EQ(converter_.Runs(), 0);
  EXPECT_EQ(resource_->ItemAt(row)->lastDate, 20200101);
}

TEST_F(SifterraViewTest, TheViewEndsWhileTheWorkerReports) {
  KeepOnly(1);
  converter_.hold = true;
  Command(View::kCmdStart);
  ASSERT_TRUE(RunUntil([&] { return converter_.running.load() == 1; }));
  // The converter is still held at this point and no wait follows, so the conversion must have
  // ended by the time Shutdown returns.
  host_.Shutdown();
  EXPECT_EQ(converter_.running.load(), 0);
}

}  // namespace
