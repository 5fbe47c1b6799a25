// What the A+H list's tests share: a market-data module "ZylVandData" of the tests' own that hands out pair
// records and quotes from tables the test fills and records the subscriptions, and a list made under a parent
// window with the user's document folder set.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/PairboardRecords.h"
#include "list/PairboardList.h"
#include "win/clock.h"
#include "win/menu.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandData.h"
#include "win/gbk.h"
#include "zylfc/ZylResource.h"
#include "zyltest/ClientHomeRoot.h"

namespace pairboard_test {

struct TestQuote {
  double price = 0;
  double prevClose = 0;
  double volume = 0;
  double change = 0;
  char direction = 0;
  std::string name;
  int decimals = 2;
};

inline TestQuote Quote(double price, double prevClose, double volume = 0, double change = 0, char direction = 0,
                       std::string name = "") {
  return TestQuote{price, prevClose, volume, change, direction, std::move(name), 2};
}

// The market-data module "ZylVandData" of the platform with its pairs and quotes tables filled from here (GBK
// texts; the tables are UTF-8), and what the list subscribed and ended as it recorded them.
class PairMarket {
 public:
  vandcore::CZylVandData data;
  std::string rate = "1.0";
  std::string markets = "market HK 3\nmarket SH 3 2\n";  // mode 1
  std::string serving;                                 // "serving 0\n" stops the quotes

  void AddPair(const std::string& h, const std::string& a, const std::string& name) {
    m_pairs += "pair " + h + " " + a + " " + win::GbkToUtf8(name) + "\n";
  }
  void ClearPairs() { m_pairs.clear(); }
  void UseModeZero(int shClass = 2) { markets = "market HK 3\nmarket SH 4 " + std::to_string(shClass) + "\n"; }
  // Hands the pairs out from now on.
  void ServePairs() { data.LoadPairText("rate " + rate + "\n" + markets + serving + m_pairs); }
  // The stock's quote ("SH600011") from now on.
  void SetQuote(const std::string& stock, const TestQuote& q) {
    char line[256];
    std::snprintf(line, sizeof line, "%s %s %d %c %.6f %.6f %.6f %.6f\n", stock.c_str(),
                  q.name.empty() ? "-" : win::GbkToUtf8(q.name).c_str(), q.decimals, q.direction ? q.direction : '-',
                  q.prevClose, q.price, q.volume, q.change);
    data.LoadPairQuoteText(line);
  }
  // The items of each subscription, as "code@market".
  std::vector<std::vector<std::string>> Subscriptions() const {
    std::vector<std::vector<std::string>> all;
    for (const vandcore::RecordedCall& call : Calls(pairboard::kCodeSubscribe)) {
      std::vector<std::string> items;
      for (std::size_t at = 16; at + sizeof(pairboard::SubscriptionItem) <= call.bytes.size();
           at += sizeof(pairboard::SubscriptionItem)) {
        pairboard::SubscriptionItem item;
        std::memcpy(&item, call.bytes.data() + at, sizeof item);
        items.push_back(std::string(item.code, ::strnlen(item.code, sizeof item.code)) + "@" +
                        std::string(item.market, sizeof item.market));
      }
      all.push_back(items);
    }
    return all;
  }
  // The counters of the subscriptions ended.
  std::vector<LPARAM> Unsubscribed() const {
    std::vector<LPARAM> counters;
    for (const vandcore::RecordedCall& call : Calls(pairboard::kCodeUnsubscribe)) counters.push_back(call.lParam);
    return counters;
  }

 private:
  static std::vector<vandcore::RecordedCall> Calls(int code) {
    std::vector<vandcore::RecordedCall> calls;
    for (const vandcore::RecordedCall& call : vandcore::RecordedCallsOf(vandcore::kZylVandDataName))
      if (call.code == code) calls.push_back(call);
    return calls;
  }

  std::string m_pairs;
};

// The chart module "ZylVandChart" and the analysis module "ZylVandIndex" as the list calls them: charts
// opened as "code@market"; own-stock submenus filled with two groups from 0x100000; a chosen group's call
// recorded with the first stock item and the request record.
class AnalysisStandIn : public CZylResource {
  DECLARE_DYNCREATE(AnalysisStandIn)

 public:
  static constexpr int kChartCode = 0x70002201;
  static constexpr int kFillMenu = 0x60000008;
  static constexpr UINT kFirstGroup = 0x100000;

  struct Forwarded {
    int command = 0;
    std::string firstItem;  // 120 bytes
    std::string request;    // 32 bytes
  };

  std::vector<std::string> charts;
  std::vector<Forwarded> forwarded;

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char**) override {
    if (code == kChartCode) {
      charts.push_back(std::string(reinterpret_cast<const char*>(wParam)) + "@" + reinterpret_cast<const char*>(lParam));
      return 1;
    }
    if (code == kFillMenu) {
      auto* menu = reinterpret_cast<CMenu*>(wParam);
      const std::string side = length == 1 ? "H" : "A";
      menu->AppendMenu(MF_STRING, kFirstGroup, (side + "自选一").c_str());
      menu->AppendMenu(MF_STRING, kFirstGroup + 1, (side + "自选二").c_str());
      return 1;
    }
    forwarded.push_back({code, std::string(reinterpret_cast<const char*>(wParam), 120), std::string(buffer, 32)});
    return 42;
  }
};

// A list under a parent window, the market-data module and the analysis modules attached and the user's folder
// set; the platform clock is manual.
class PairboardListTest : public zyltest::ClientHomeRootTest {
 protected:
  PairboardListTest() : ClientHomeRootTest("pairboard") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    ASSERT_TRUE(zylfc::SetUserFolders("R00001", "U00001"));
    std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
    vandcore::ClearRecordedCalls();
    using vandcore::CZylVandData;
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(vandcore::kZylVandDataId, pairboard::kMarketDataName,
                                                          "market data", RUNTIME_CLASS(CZylVandData)));
    ASSERT_TRUE(zylfc::AttachResourceObject(pairboard::kMarketDataName, &market_.data));
    for (const char* name : {"ZylVandChart", "ZylVandIndex"}) {
      ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(name[7] == 'C' ? 101 : 102, name, name,
                                                            RUNTIME_CLASS(AnalysisStandIn)));
      ASSERT_TRUE(zylfc::AttachResourceObject(name, &analysis_));
    }
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 600), nullptr, 0));
  }

  void TearDown() override {
    DestroyList();
    parent_.DestroyWindow();
    for (const char* name : {pairboard::kMarketDataName, "ZylVandChart", "ZylVandIndex"}) zylfc::UnregisterResource(name);
    vandcore::ClearRecordedCalls();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  void MakeList() {
    market_.ServePairs();
    list_ = std::make_unique<CPairboardList>();
    ASSERT_TRUE(list_->Create("A+H", &parent_, 1, CRect(0, 0, 1200, 600)));
  }
  void DestroyList() {
    if (list_ && list_->GetSafeHwnd()) list_->DestroyWindow();
    list_.reset();
  }
  // The rows in display order, by A side.
  std::vector<std::string> ShownASides() {
    std::vector<std::string> sides;
    for (int line = 0; line < list_->GetRowCount(); ++line)
      sides.emplace_back(pairboard::RowA(*list_->GetRow(list_->RowAtLine(line))));
    return sides;
  }
  // Three timer steps of 500 ms.
  void StepTimer(int steps) {
    for (int i = 0; i < steps; ++i) {
      clock_->Advance(CPairboardList::kRefreshMs);
      win::PumpMessages();
    }
  }

  win::ManualClock* clock_ = nullptr;
  PairMarket market_;
  AnalysisStandIn analysis_;
  CWnd parent_;
  std::unique_ptr<CPairboardList> list_;
};

}  // namespace pairboard_test
