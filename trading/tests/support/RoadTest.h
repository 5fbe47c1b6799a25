// A case on the trading road of fixtures: the manual clock and the UI driver's expectations cleared before
// and after, the road opened at set-up and closed at tear-down; the log-in is the deriving fixture's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "TradingRoad.h"
#include "win/clock.h"
#include "win/uidriver.h"
#include "zyltest/ClientHomeRoot.h"

namespace kestrotest {

class RoadTest : public zyltest::ClientHomeRootTest {
 protected:
  RoadTest(std::string_view prefix, std::string fixtures)
      : ClientHomeRootTest(prefix), fixtures_(std::move(fixtures)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    win::UiDriver::Instance().Reset();
    road_ = std::make_unique<TradingRoad>(fixtures_);
    ASSERT_TRUE(road_->IsReady());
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

  const std::string& Fixtures() const { return fixtures_; }

  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<TradingRoad> road_;

 private:
  std::string fixtures_;
};

}  // namespace kestrotest
