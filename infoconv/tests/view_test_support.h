// What the tests of the conversion view and its lists share: the module under a host with a recording server
// connection, recording converters, and the manual clock the worker wakes on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/SifterraResource.h"
#include "host/ZylHost.h"
#include "hosted_module.h"
#include "mapping_scope.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/textfield.h"
#include "worker/ZylTrans_Thread.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zyltest/ClientHomeRoot.h"

namespace sifterra_test {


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
    PrepareHome();
    auto client = std::make_unique<CRecordingQorClient>();
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(10, kZylQorClientName, "", std::move(client)));
    auto resource = std::make_unique<CZylResource_Sifterra>();
    resource_ = resource.get();
    ASSERT_TRUE(host_.AddHostResource(4033, "Sifterra", "信息转换", std::move(resource)));
    host_.Start();
    for (int type : {1, 100, 101, 102, 103, 105, 106, 107, 108, 201, 202, 203, 300})
      View::RegisterConverter(type, [this](View& view, int row, int force) { converter_.Run(view, row, force); });
    view_ = ActivateView();
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    converter_.hold = false;
    host_.Shutdown();
    for (int type : {1, 100, 101, 102, 103, 105, 106, 107, 108, 201, 202, 203, 300}) View::RegisterConverter(type, nullptr);
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // Files the view finds at its first activation.
  virtual void PrepareHome() {}
  // Writes a file of the client home's drive, making its folders first.
  static void WriteHomeFile(const char* windowsPath, std::string_view bytes) {
    const std::filesystem::path path = win::MapPathForCreate(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    return RunWorkerUntil(*clock_, condition);
  }

  PrivateMappingScope mappingScope_;  // before the host, whose view maps the store
  zylhost::ZylHost host_;
  win::ManualClock* clock_ = nullptr;
  CRecordingQorClient* client_ = nullptr;
  CZylResource_Sifterra* resource_ = nullptr;
  View* view_ = nullptr;
  RecordingConverter converter_;
};

}  // namespace sifterra_test
