// The conversion view under the host: the worker with recording converters, stopping and the editing
// commands, the lists and their progress reports, and the view's end while the worker reports.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/SifterraResource.h"
#include "host/ZylHost.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "worker/ZylTrans_Thread.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zyltest/ClientHomeRoot.h"
#include "zyltest/WaitUntil.h"

namespace {

using sifterra::SifterraItem;
using View = CZylSifterra_View;

// 2026-03-16 10:00:00 UTC.
constexpr std::time_t kMonday = 1773655200;
constexpr char kRoute[] = "R00001";

// The server connection as the module uses it: one branch, the link up or down, and the codes it heard.
class CRecordingQorClient : public CZylResource {
 public:
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char*, int, char**) override {
    {
      std::lock_guard lock(mutex);
      codes.push_back(code);
    }
    if (code == kQorClientServerList) {
      auto& branches = *reinterpret_cast<CBranchServerArray*>(wParam);
      branches.assign(1, tagBranchServer{});
      win::CopyToField(branches[0].szRoute, kRoute);
      *reinterpret_cast<int*>(lParam) = 0;
      return 1;
    }
    return linkUp ? 1 : 0;
  }
  int Count(int code) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  std::mutex mutex;
  std::vector<int> codes;
  std::atomic<bool> linkUp{true};
};

// A converter that notes its runs, may hold the worker inside the run, and notes runs that overlap.
struct RecordingConverter {
  void Run(View& view, int row, int force) {
    if (++running > 1) overlapped = true;
    {
      std::lock_guard lock(mutex);
      runs.push_back({row, force});
    }
    while (hold && !(view.Worker() && view.Worker()->QuitRequested())) {
      view.m_Progress = {};
      view.m_Progress.row = row;
      view.m_Progress.total = 1;
      view.ReportProgress(sifterra::kProgressRunning);
    }
    --running;
    view.m_Progress = {};
    view.m_Progress.row = row;
    view.m_Progress.total = 1;
    view.ReportProgress(sifterra::kProgressEndNow);
  }
  int Runs() {
    std::lock_guard lock(mutex);
    return static_cast<int>(runs.size());
  }
  std::mutex mutex;
  std::vector<std::pair<int, int>> runs;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> hold{false};
};

class SifterraViewTest : public zyltest::ClientHomeRootTest {
 protected:
  SifterraViewTest() : ClientHomeRootTest("sifterra-view") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock(kMonday);
    auto client = std::make_unique<CRecordingQorClient>();
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(10, kZylQorClientName, "", std::move(client)));
    auto resource = std::make_unique<CZylResource_Sifterra>();
    resource_ = resource.get();
    ASSERT_TRUE(host_.AddHostResource(4033, "Sifterra", "信息转换", std::move(resource)));
    host_.Start();
    for (int type : {1, 100, 101, 102, 103, 105, 106, 107, 108, 201, 202, 203, 300})
      View::RegisterConverter(type, [this](View& view, int row, int force) { converter_.Run(view, row, force); });
    view_ = dynamic_cast<View*>(CZylDataChannelCtrl::GetZylView(4034));
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(4034));
  }
  void TearDown() override {
    converter_.hold = false;
    host_.Shutdown();
    for (int type : {1, 100, 101, 102, 103, 105, 106, 107, 108, 201, 202, 203, 300}) View::RegisterConverter(type, nullptr);
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // Only the item of this type stays ticked, and it is due.
  int KeepOnly(int type) {
    int kept = -1;
    for (int row = 0; row < view_->ItemList().GetItemCount(); ++row) {
      SifterraItem* item = view_->ItemList().Item(row);
      const bool keep = item->type == type;
      view_->ItemList().SetCheck(view_->ItemList().GetRecordLine(row), keep);
      if (keep) {
        item->lastDate = 20200101;
        kept = row;
      }
    }
    return kept;
  }
  void Command(UINT id) { view_->SendMessage(WM_COMMAND, id); }
  // Lets the worker wake until condition holds.
  template <class Condition>
  bool RunUntil(Condition condition) {
    return zyltest::PumpUntil([&] {
      if (condition()) return true;
      clock_->Advance(CZylTrans_Thread::kWakeMs);
      return false;
    });
  }

  zylhost::ZylHost host_;
  win::ManualClock* clock_ = nullptr;
  CRecordingQorClient* client_ = nullptr;
  CZylResource_Sifterra* resource_ = nullptr;
  View* view_ = nullptr;
  RecordingConverter converter_;
};

TEST_F(SifterraViewTest, FirstActivationGivesTheListTheItemsAndTheRoute) {
  EXPECT_EQ(view_->ItemList().GetItemCount(), 15);
  EXPECT_STREQ(resource_->Route(), kRoute);
  EXPECT_TRUE(view_->CanEditItems());
  EXPECT_EQ(resource_->m_bStopped.load(), 1);
}

TEST_F(SifterraViewTest, TheWorkerRunsDueItemsAndStampsThem) {
  const int row = KeepOnly(1);
  Command(View::kCmdStart);
  EXPECT_FALSE(view_->CanEditItems());
  ASSERT_TRUE(RunUntil([&] { return converter_.Runs() >= 1; }));
  EXPECT_EQ(converter_.runs[0], std::make_pair(row, 0));
  ASSERT_TRUE(RunUntil([&] { return resource_->ItemAt(row)->lastDate == 20260316; }));
  EXPECT_FLOAT_EQ(resource_->ItemAt(row)->progress, 100.0f);
  EXPECT_FALSE(converter_.overlapped);
}

TEST_F(SifterraViewTest, ATypeWithoutConverterReportsNotProvided) {
  const int row = KeepOnly(104);
  Command(View::kCmdStart);
  ASSERT_TRUE(RunUntil([&] { return resource_->ItemAt(row)->lastDate == 20260316; }));
  EXPECT_EQ(win::FieldText(resource_->ItemAt(row)->progressText), "暂不提供...");
  EXPECT_FLOAT_EQ(resource_->ItemAt(row)->progress, 0.0f);
}

TEST_F(SifterraViewTest, StopWaitsForTheConversionInProgressWithoutBlocking) {
  KeepOnly(1);
  converter_.hold = true;
  Command(View::kCmdStart);
  ASSERT_TRUE(RunUntil([&] { return converter_.running.load() == 1; }));
  Command(View::kCmdStop);
  EXPECT_TRUE(view_->StopRequested());
  // The conversion goes on; until the worker has paused nothing edits the items, and the commands return.
  for (int turn = 0; turn < 3; ++turn) {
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
  ASSERT_TRUE(RunUntil([&] { return client_->Count(kQorClientLinkState) >= 2; }));
  EXPECT_EQ(converter_.Runs(), 0);
  EXPECT_EQ(resource_->ItemAt(row)->lastDate, 20200101);
}

TEST_F(SifterraViewTest, TheViewEndsWhileTheWorkerReports) {
  KeepOnly(1);
  converter_.hold = true;
  Command(View::kCmdStart);
  ASSERT_TRUE(RunUntil([&] { return converter_.running.load() == 1; }));
  host_.Shutdown();
  EXPECT_EQ(converter_.running.load(), 0);
}

}  // namespace
