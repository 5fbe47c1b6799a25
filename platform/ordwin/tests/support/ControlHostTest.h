// The ground the library's windows are tested on: the trading control's stand-in registered under its resource
// name and a popup owner window that notes what the windows send it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ordwin/OrdwinRoad.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylResource.h"
#include "zyltest/TradeCtrlStandIn.h"

namespace ordwin::testing {

// A window that notes the processor codes and status texts it is sent.
class CNotedParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kProcessorMessage) codes.push_back(static_cast<int>(wParam));
    if (message == kStatusTextMessage)
      statuses.emplace_back(static_cast<int>(lParam), reinterpret_cast<const char*>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> codes;
  std::vector<std::pair<int, std::string>> statuses;
};

class ControlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UiDriver::Instance().Reset();
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4591, zyltest::CTradeCtrlStandIn::kResourceName, "",
                                                          RUNTIME_CLASS(CZylResource)));
    ASSERT_TRUE(zylfc::AttachResourceObject(zyltest::CTradeCtrlStandIn::kResourceName, &control_));
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 0));
  }
  void TearDown() override {
    EXPECT_EQ(win::UiDriver::Instance().Finish(), std::vector<std::string>{});
    owner_.DestroyWindow();
    zylfc::UnregisterResource(zyltest::CTradeCtrlStandIn::kResourceName);
  }

  zyltest::CTradeCtrlStandIn control_;
  CNotedParent owner_;
};

}  // namespace ordwin::testing
