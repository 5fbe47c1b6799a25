// A case on the trading road with the quote stand-in beside its trading server and the customer logged in, on
// the manual clock, the UI driver's expectations cleared before and after; with what the order windows' cases
// look at: the orders the server got and the texts of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/VandDataResource.h"
#include "TradingRoad.h"
#include "win/clock.h"
#include "win/uidriver.h"
#include "zyltest/ClientHomeRoot.h"

namespace kestrotest {

class QuotedRoadTest : public zyltest::ClientHomeRootTest {
 protected:
  QuotedRoadTest(std::string_view prefix, const char* fixtures) : ClientHomeRootTest(prefix), fixtures_(fixtures) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    win::UiDriver::Instance().Reset();
    road_ = std::make_unique<TradingRoad>(fixtures_);
    ASSERT_TRUE(road_->IsReady());
    AddStandIns();
    ASSERT_GT(road_->LogIn(), 0);
  }
  void TearDown() override {
    road_.reset();
    win::UiDriver::Instance().Reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The window the view docks for wndType, of class Wnd; null when it docks none.
  template <class Wnd>
  Wnd* Docked(int wndType) {
    EXPECT_TRUE(road_->Dock(wndType));
    return road_->DockedWnd<Wnd>();
  }

  // The analysis stand-ins the host has before the log-in: the quotes.
  virtual void AddStandIns() { zylhost::AddVandDataStandIn(road_->Host(), fixtures_); }

  // The orders the server got.
  std::vector<tagReq_Fun1010> SentOrders() const {
    std::vector<tagReq_Fun1010> orders;
    for (const tradesvc::TradeCall& call : road_->Server().Calls()) {
      if (call.requestCode != tradectrl::kOrder) continue;
      orders.emplace_back();
      std::memcpy(&orders.back(), call.record.data(), sizeof orders.back());
    }
    return orders;
  }
  static std::vector<std::string> MessageBoxTexts() {
    std::vector<std::string> texts;
    for (const win::UiRecord& record : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(record.text);
    return texts;
  }
  // The view heard the answers of count orders.
  void AwaitOrders(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(road_->AwaitAnswer(tradectrl::kOrder)) << i;
  }

  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<TradingRoad> road_;

 private:
  const char* fixtures_;
};

}  // namespace kestrotest
