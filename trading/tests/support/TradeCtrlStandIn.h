// The trading tests' side of the host: the recording stand-in of the trading control "ZylTradCtrl"
// (zyltest::CTradeCtrlStandIn), registered under the control's name for one test, and a session over it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/KestroTradeCtrl.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/clock.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"
#include "zyltest/TradeCtrlStandIn.h"

namespace kestrotest {

using zyltest::CTradeCtrlStandIn;
using zyltest::ScriptedAnswerSet;
using zyltest::SentRequest;

// A shareholder record of a connection.
inline tagAns_Fun1020_Ext Holder(int connectId, char market, char board, const char* holderCode,
                                 const char* route = "R1") {
  tagAns_Fun1020_Ext record{};
  record.nConnectID = connectId;
  record.cMarket = market;
  record.cBoard = board;
  std::strncpy(record.szHolder, holderCode, sizeof record.szHolder - 1);
  std::strncpy(record.szRoute, route, sizeof record.szRoute);
  std::strncpy(record.szFundAccount, "F1", sizeof record.szFundAccount - 1);
  return record;
}

// The control's stand-in that also answers a connection's record (code 4), state (41), logged-in test (13) and
// stored text read back (17) from what the test sets; a connection without them answers 0.
class ConnectionStandIn : public CTradeCtrlStandIn {
 public:
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override {
    const int connectId = static_cast<int>(wParam);
    if (code == tradectrl::kConnectionRecord) {
      calls.push_back({code, wParam, lParam});
      const auto found = connections.find(connectId);
      if (found == connections.end() || !buffer || length < static_cast<int>(sizeof(tagTradeConnect))) return 0;
      std::memcpy(buffer, &found->second, sizeof(tagTradeConnect));
      return 1;
    }
    if (code == tradectrl::kState) {
      calls.push_back({code, wParam, lParam});
      const auto found = states.find(connectId);
      return found == states.end() ? 0 : found->second;
    }
    if (code == tradectrl::kLoggedIn) {
      calls.push_back({code, wParam, lParam});
      return loggedIn.count(connectId);
    }
    if (code == tradectrl::kConnectionText && lParam == 0) {
      calls.push_back({code, wParam, lParam});
      const auto found = texts.find(connectId);
      if (found == texts.end() || !buffer || length < 1) return 0;
      win::CopyToField(buffer, static_cast<std::size_t>(length), found->second);
      return 1;
    }
    return CTradeCtrlStandIn::ResourceData(code, wParam, lParam, buffer, length, out);
  }

  std::map<int, tagTradeConnect> connections;
  std::map<int, int> states;
  std::set<int> loggedIn;
  std::map<int, std::string> texts;
};

// Registers the stand-in as "ZylTradCtrl" for the test (before the session or view is made, which find it by
// name) and forgets it afterwards.
class TradeCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(kTradeCtrlId, CKestro_TradeCtrl::kModuleName, "",
                                                          RUNTIME_CLASS(CZylResource)));
    ASSERT_TRUE(zylfc::AttachResourceObject(CKestro_TradeCtrl::kModuleName, &control_));
  }
  void TearDown() override { zylfc::UnregisterResource(CKestro_TradeCtrl::kModuleName); }

  static constexpr int kTradeCtrlId = 4590;
  ConnectionStandIn control_;
};

// A function view with its window and a current session of connection kConnectId, on the manual clock.
class SessionTest : public TradeCtrlTest {
 protected:
  static constexpr int kConnectId = 5;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TradeCtrlTest::SetUp());
    clock_ = &win::UseManualClock();
    view_ = std::make_unique<CKestro_FunView>();
    ASSERT_TRUE(view_->CreateEx(0, nullptr, "view", WS_POPUP, RECT{0, 0, 400, 300}, nullptr, 0));
    session_ = std::make_unique<CZylWnd_TreeGroup>();
    session_->SetFunView(view_.get());
    session_->AddConnectID(kConnectId);
    view_->m_pCurSession = session_.get();
  }
  void TearDown() override {
    // As the connections view does when it closes a session: the view forgets it first.
    if (view_) view_->m_pCurSession = nullptr;
    session_.reset();
    if (view_) view_->DestroyWindow();
    view_.reset();
    win::UseRealClock();
    TradeCtrlTest::TearDown();
  }

  // The processor codes posted to the view's window since the last call: (code, lParam).
  std::vector<std::pair<WPARAM, LPARAM>> TakeProcessors() {
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    MSG msg{};
    while (PeekMessage(&msg, view_->GetSafeHwnd(), kestro::kMsgZylProcessor, kestro::kMsgZylProcessor, PM_REMOVE))
      posted.emplace_back(msg.wParam, msg.lParam);
    return posted;
  }

  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<CKestro_FunView> view_;
  std::unique_ptr<CZylWnd_TreeGroup> session_;
};

}  // namespace kestrotest
