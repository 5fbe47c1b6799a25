// A case on the trading road with the quote stand-in beside its trading server and the customer logged in;
// with what the order windows' cases look at: the orders the server got and the texts of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/VandDataResource.h"
#include "RoadTest.h"
#include "win/uidriver.h"

namespace kestrotest {

class QuotedRoadTest : public RoadTest {
 protected:
  using RoadTest::RoadTest;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RoadTest::SetUp());
    AddStandIns();
    ASSERT_GT(road_->LogIn(), 0);
  }

  // The analysis stand-ins the host has before the log-in: the quotes.
  virtual void AddStandIns() { zylhost::AddVandDataStandIn(road_->Host(), Fixtures()); }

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
};

}  // namespace kestrotest
