// An order run knows its orders by connection and number: the trading control numbers each connection's requests
// on their own, so order 7 of one connection and order 7 of another are two orders, each answered once.
#include <gtest/gtest.h>

#include "ordwin/OrderRun.h"

namespace {

using tradectrl::AnswerAnnouncement;
using tradectrl::kOrder;

TEST(OrderRunKeyTest, OneNumberOnTwoConnectionsIsTwoOrdersEachAnsweredOnce) {
  ordwin::OrderRun run;
  ASSERT_TRUE(run.BeginUnasked({}));
  run.CountSend(ordwin::OrderSentNow(1, 0, 7));
  run.CountSend(ordwin::OrderSentNow(2, 0, 7));
  EXPECT_EQ(run.Sent(), 2);
  EXPECT_EQ(run.Rejected(), 0) << "the second order 7 is another connection's, not a repeat";

  const LPARAM ofTheSecond = AnswerAnnouncement(0, kOrder, 7, false, 2);
  EXPECT_EQ(run.TakeAnswer(ofTheSecond).connectId, 2);
  EXPECT_FALSE(run.TakeAnswer(ofTheSecond)) << "taken once";
  EXPECT_TRUE(run.IsAwaiting()) << "the first connection's order 7";
  EXPECT_EQ(run.TakeAnswer(AnswerAnnouncement(0, kOrder, 7, false, 1)).connectId, 1);
  EXPECT_FALSE(run.IsAwaiting());

  run.CountSend(ordwin::OrderSentNow(1, 0, 8));
  run.CountSend(ordwin::OrderSentNow(1, 0, 8));
  EXPECT_EQ(run.Rejected(), 1) << "one number twice on one connection is a repeat";
}

}  // namespace
