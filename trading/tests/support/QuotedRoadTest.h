// A case on the trading road with the quote stand-in beside its trading server and the customer logged in, on
// the manual clock, the UI driver's expectations cleared before and after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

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
    zylhost::AddVandDataStandIn(road_->Host(), fixtures_);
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
    EXPECT_TRUE(road_->View().SetZylWndDockMode(wndType));
    POSITION pos = road_->View().GetFirstZylMiniDockPosition();
    return pos ? dynamic_cast<Wnd*>(road_->View().GetNextZylMiniDock(pos)->pWnd) : nullptr;
  }

  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<TradingRoad> road_;

 private:
  const char* fixtures_;
};

}  // namespace kestrotest
