// The trading tests' side of the host: a recording stand-in of the trading control "ZylTradCtrl" that keeps every
// block it is handed and answers from a script, registered under the control's name for one test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <memory>

#include "core/KestroTradeCtrl.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/clock.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

namespace kestrotest {

// A send the control took: the block and the request record's bytes (nDataSize of them).
struct SentRequest {
  tagTradeSendReq block;
  std::string record;
};

// An answer set the control holds for (connection, request code, set).
struct ScriptedAnswerSet {
  std::string code = "000";
  std::string message;
  int recordSize = 0;
  std::string records;  // recordSize bytes each
  int countAnswered = -1;  // what a count read answers; -1: the number of records
};

class CTradeCtrlStandIn : public CZylResource {
  DECLARE_DYNCREATE(CTradeCtrlStandIn)

 public:
  struct Call {
    int code;
    WPARAM wParam;
    LPARAM lParam;
  };

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** /*out*/) override {
    calls.push_back({code, wParam, lParam});
    switch (code) {
      case tradectrl::kSend: return Send(*reinterpret_cast<tagTradeSendReq*>(wParam), lParam);
      case tradectrl::kRead:
        reads.push_back(*reinterpret_cast<tagTradeReadReq*>(wParam));
        return Read(reads.back(), buffer, length);
      case tradectrl::kHolders: return Holders(static_cast<int>(wParam), buffer, length);
      case tradectrl::kClientModules: return clientModules;
      default: return 0;
    }
  }

  // The codes called, in order.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Call& call : calls) codes.push_back(call.code);
    return codes;
  }
  // (code, connection id) of the calls of the given codes, in order.
  std::vector<std::pair<int, int>> CallsOf(std::initializer_list<int> wanted) const {
    std::vector<std::pair<int, int>> found;
    for (const Call& call : calls)
      if (std::find(wanted.begin(), wanted.end(), call.code) != wanted.end())
        found.emplace_back(call.code, static_cast<int>(call.wParam));
    return found;
  }

  void SetAnswer(int connectId, int requestCode, int set, ScriptedAnswerSet answer) {
    answers[{connectId, requestCode, set}] = std::move(answer);
  }
  // Answer set 2 of the login: the numbers of the functions the server offers.
  void SetFunctions(int connectId, const std::vector<int>& numbers) {
    ScriptedAnswerSet set;
    set.recordSize = sizeof(int);
    set.records.assign(reinterpret_cast<const char*>(numbers.data()), numbers.size() * sizeof(int));
    SetAnswer(connectId, 1002, 2, set);
  }

  std::vector<SentRequest> sent;
  std::vector<tagTradeReadReq> reads;
  short outValue = 77;
  std::vector<Call> calls;
  int sendResult = 1;
  int clientModules = 1;
  std::map<int, std::vector<tagAns_Fun1020_Ext>> holders;  // per connection id
  std::map<int, int> holderCountAnswered;                  // a count that differs from the records held
  std::map<std::tuple<int, int, int>, ScriptedAnswerSet> answers;

 private:
  LONG Send(tagTradeSendReq& block, LPARAM request) {
    block.nOut = outValue;
    SentRequest taken{block, {}};
    if (request && block.nDataSize > 0)
      taken.record.assign(reinterpret_cast<const char*>(request), static_cast<std::size_t>(block.nDataSize));
    sent.push_back(taken);
    return sendResult;
  }

  LONG Read(const tagTradeReadReq& block, char* destination, int most) {
    const auto found = answers.find({block.nConnectID, block.nRequestCode, block.nSet});
    if (found == answers.end()) return 0;
    const ScriptedAnswerSet& set = found->second;
    if (block.pHead) {
      std::strncpy(block.pHead->szCode, set.code.c_str(), sizeof block.pHead->szCode);
      std::strncpy(block.pHead->szMessage, set.message.c_str(), sizeof block.pHead->szMessage);
    }
    const int held = set.recordSize > 0 ? static_cast<int>(set.records.size()) / set.recordSize : 0;
    if (!destination) return set.countAnswered >= 0 ? set.countAnswered : held;
    const int copied = std::min(held, most);
    std::memcpy(destination, set.records.data(), static_cast<std::size_t>(copied * set.recordSize));
    return copied;
  }

  LONG Holders(int connectId, char* buffer, int most) {
    const std::vector<tagAns_Fun1020_Ext>& records = holders[connectId];
    if (!buffer) {
      const auto counted = holderCountAnswered.find(connectId);
      return counted != holderCountAnswered.end() ? counted->second : static_cast<LONG>(records.size());
    }
    const int copied = std::min(static_cast<int>(records.size()), most);
    std::memcpy(buffer, records.data(), static_cast<std::size_t>(copied) * sizeof(tagAns_Fun1020_Ext));
    return copied;
  }
};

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

// Registers the stand-in as "ZylTradCtrl" for the test (before the session or view is made, which find it by
// name) and forgets it afterwards.
class TradeCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(kTradeCtrlId, CKestro_TradeCtrl::kModuleName, "",
                                                          RUNTIME_CLASS(CTradeCtrlStandIn)));
    ASSERT_TRUE(zylfc::AttachResourceObject(CKestro_TradeCtrl::kModuleName, &control_));
  }
  void TearDown() override { zylfc::UnregisterResource(CKestro_TradeCtrl::kModuleName); }

  static constexpr int kTradeCtrlId = 4590;
  CTradeCtrlStandIn control_;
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
