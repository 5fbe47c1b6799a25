// A case of the trading windows on the trading road: the plug-in's resource in place with its request time-out
// of kTimeOutSeconds, on the manual clock, the UI driver's expectations and the shell's requests cleared before
// and after; the customer logged in at set-up, or by the case itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "core/KestroResource.h"
#include "TradingRoad.h"
#include "win/clock.h"
#include "win/shell.h"
#include "win/uidriver.h"
#include "zyltest/ClientHomeRoot.h"

namespace kestrotest {

class WindowRoadTest : public zyltest::ClientHomeRootTest {
 protected:
  static constexpr int kTimeOutSeconds = 20;
  enum class LogIn { kAtSetUp, kByCase };

  WindowRoadTest(std::string_view prefix, const char* fixtures, LogIn logIn)
      : ClientHomeRootTest(prefix), fixtures_(fixtures), logIn_(logIn) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    win::UiDriver::Instance().Reset();
    resource_.m_nTimeOut = kTimeOutSeconds;
    g_pKestroResource = &resource_;
    road_ = std::make_unique<TradingRoad>(fixtures_);
    ASSERT_TRUE(road_->IsReady());
    if (logIn_ == LogIn::kAtSetUp) {
      ASSERT_GT(road_->LogIn(), 0);
    }
  }
  void TearDown() override {
    win::ClearShellRequests();
    road_.reset();
    g_pKestroResource = nullptr;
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
  // The window the view docks for wndType, expected there.
  template <class Wnd>
  Wnd& Shown(int wndType) {
    Wnd* wnd = Docked<Wnd>(wndType);
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  // How many requests of the code reached the trading server.
  int CallsOf(int requestCode) const {
    const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const tradesvc::TradeCall& call) {
      return call.requestCode == requestCode;
    }));
  }

  win::ManualClock* clock_ = nullptr;
  CKestro_Resource resource_;
  std::unique_ptr<TradingRoad> road_;

 private:
  const char* fixtures_;
  LogIn logIn_;
};

}  // namespace kestrotest
