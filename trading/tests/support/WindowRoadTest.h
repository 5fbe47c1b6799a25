// A case of the trading windows on the trading road: the plug-in's resource in place with its request time-out
// of kTimeOutSeconds, the shell's requests cleared after; the customer logged in at set-up, or by the case
// itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/KestroResource.h"
#include "RoadTest.h"
#include "win/shell.h"

namespace kestrotest {

class WindowRoadTest : public RoadTest {
 protected:
  static constexpr int kTimeOutSeconds = 20;
  enum class LogIn { kAtSetUp, kByCase };

  WindowRoadTest(std::string_view prefix, std::string fixtures, LogIn logIn)
      : RoadTest(prefix, std::move(fixtures)), logIn_(logIn) {}

  void SetUp() override {
    resource_.m_nTimeOut = kTimeOutSeconds;
    g_pKestroResource = &resource_;
    ASSERT_NO_FATAL_FAILURE(RoadTest::SetUp());
    if (logIn_ == LogIn::kAtSetUp) {
      ASSERT_GT(road_->LogIn(), 0);
    }
  }
  void TearDown() override {
    win::ClearShellRequests();
    RoadTest::TearDown();
    g_pKestroResource = nullptr;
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

  CKestro_Resource resource_;

 private:
  LogIn logIn_;
};

}  // namespace kestrotest
