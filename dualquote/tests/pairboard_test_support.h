// What the A+H list's tests share: a market-data module "ZylVandData" of the tests' own that hands out pair
// records and quotes from tables the test fills and records the subscriptions, and a list made under a parent
// window with the user's document folder set.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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

class PairDataStandIn : public CZylResource {
  DECLARE_DYNCREATE(PairDataStandIn)

 public:
  struct Subscription {
    std::vector<pairboard::SubscriptionItem> items;
    std::string id;
  };

  LONG serving = 1;
  std::vector<pairboard::PairRecord> pairs;
  float rate = 1.0f;
  std::map<std::string, LONG> measures = {{"HK", 3}, {"SH", 3}};
  LONG state = 2;
  std::map<std::string, TestQuote> quotes;  // by market and code, "HK00902"
  std::vector<Subscription> subscriptions;
  std::vector<LPARAM> unsubscribed;

  void AddPair(const char* h, const char* a, const char* name) {
    pairboard::PairRecord record{};
    std::strncpy(record.h, h, sizeof record.h);
    std::strncpy(record.a, a, sizeof record.a);
    std::strncpy(record.name, name, sizeof record.name);
    pairs.push_back(record);
  }

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    using namespace pairboard;
    switch (code) {
      case kCodeServing: return serving;
      case kCodePairs: return HandOutPairs(reinterpret_cast<std::int32_t*>(wParam), reinterpret_cast<float*>(lParam), out);
      case kCodeMarketMeasure: return measures[reinterpret_cast<const char*>(wParam)];
      case kCodeMarketState: return state;
      case kCodeQuote:
        return FillQuote(std::string(reinterpret_cast<const char*>(lParam)) + reinterpret_cast<const char*>(wParam),
                         buffer, length);
      case kCodeSubscribe: {
        const auto* items = reinterpret_cast<const SubscriptionItem*>(wParam);
        subscriptions.push_back({{items, items + lParam}, std::string(buffer, length)});
        return 1;
      }
      case kCodeUnsubscribe: unsubscribed.push_back(lParam); return 1;
      default: return -1;
    }
  }

 private:
  LONG HandOutPairs(std::int32_t* count, float* outRate, char** out) {
    *count = static_cast<std::int32_t>(pairs.size());
    *outRate = rate;
    if (pairs.empty()) return 0;
    *out = static_cast<char*>(std::malloc(pairs.size() * sizeof pairs[0]));
    std::memcpy(*out, pairs.data(), pairs.size() * sizeof pairs[0]);
    return *count;
  }

  LONG FillQuote(const std::string& stock, char* buffer, int length) {
    const auto found = quotes.find(stock);
    if (found == quotes.end() || length < pairboard::kQuoteSize) return -1;
    const TestQuote& q = found->second;
    std::strncpy(buffer + pairboard::kQuoteCodeOffset, stock.c_str() + 2, 8);
    std::strncpy(buffer + pairboard::kQuoteNameOffset, q.name.c_str(), pairboard::kQuoteNameSize - 1);
    buffer[pairboard::kQuoteDecimalsOffset] = static_cast<char>(q.decimals);
    buffer[pairboard::kQuoteDirectionOffset] = q.direction;
    std::memcpy(buffer + pairboard::kQuotePrevCloseOffset, &q.prevClose, sizeof(double));
    std::memcpy(buffer + pairboard::kQuotePriceOffset, &q.price, sizeof(double));
    std::memcpy(buffer + pairboard::kQuoteVolumeOffset, &q.volume, sizeof(double));
    std::memcpy(buffer + pairboard::kQuoteChangeOffset, &q.change, sizeof(double));
    return 1;
  }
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

// A list under a parent window, the stand-in attached as "ZylVandData" and the user's folder set; the
// platform clock is manual.
class PairboardListTest : public zyltest::ClientHomeRootTest {
 protected:
  PairboardListTest() : ClientHomeRootTest("pairboard") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    ASSERT_TRUE(zylfc::SetUserFolders("R00001", "U00001"));
    std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(100, pairboard::kMarketDataName, "market data",
                                                          RUNTIME_CLASS(PairDataStandIn)));
    ASSERT_TRUE(zylfc::AttachResourceObject(pairboard::kMarketDataName, &data_));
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
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  void MakeList() {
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
  PairDataStandIn data_;
  AnalysisStandIn analysis_;
  CWnd parent_;
  std::unique_ptr<CPairboardList> list_;
};

}  // namespace pairboard_test
