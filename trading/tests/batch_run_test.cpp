// A batch run's counts and summary, its end in the session, and the multi-account round against the trading
// server: every order out at once, the answers in any order, refused sends counted as rejected.
#include "windows/BatchRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TradingRoad.h"
#include "win/clock.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

using namespace tradectrl;
using kestro::BatchRun;
using kestro::RoundRow;
using kestro::RunSummary;

constexpr int kConnection = 1;

// An order of account index 0 the control took under number.
ordwin::AwaitedRequest Taken(short number, short accountIndex = 0) {
  // Builds the record of a sent order without sending one, so the counting can be tested without a
  // server. A default-made record, `{}`, stands for a send that was refused.
  return ordwin::OrderSentNow(kConnection, accountIndex, number);
}

TEST(BatchRunTest, TheSummaryComesOnlyWhenEveryOrderHasItsOutcome) {
  const struct {
    const char* name;
    std::vector<bool> answers;  // accepted or not, in the order they come
  } cases[] = {
      {"all accepted", {true, true, true}},
      {"a refusal first", {false, true, true}},
      {"a refusal last", {true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchRun run;
    run.BeginUnasked({});
    // All the orders are sent before the first answer is counted. Numbers start at 1 and differ,
    // as the run tells its orders apart by them.
    for (std::size_t i = 0; i < c.answers.size(); ++i) run.CountSend(Taken(static_cast<short>(i + 1)));
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      // Asked before each answer, so a run that reports itself complete one answer too early, for
      // example after a refusal, fails here.
      EXPECT_FALSE(run.AllAnswered());
      run.CountAnswer(c.answers[i]);
    }
    EXPECT_TRUE(run.AllAnswered());
    EXPECT_EQ(run.Accepted() + run.Rejected(), 3);
  }
}

TEST(BatchRunTest, ANewRunCountsOnlyItsOwnAnswers) {
  BatchRun run;
  run.BeginUnasked({});
  run.CountSend(Taken(1));
  // A refused send still counts as sent, and as rejected straight away, since no answer will ever
  // come for it. That gives the 2 requests of the first summary from one real order.
  run.CountSend({});  // refused: rejected at once
  EXPECT_EQ(run.Rejected(), 1);
  // Taking the answer is what ends order 1's time in flight, and CountAnswer adds its outcome.
  // Without the take, the next BeginUnasked would be refused.
  ASSERT_TRUE(run.TakeAnswer(AnswerAnnouncement(0, kOrder, 1, false, kConnection)));
  run.CountAnswer(false);
  EXPECT_TRUE(run.AllAnswered());
  EXPECT_EQ(RunSummary(run, "本次批量委托完成"), "本次批量委托完成\n共请求:  2\n  成功:  0\n");

  ASSERT_TRUE(run.BeginUnasked({}));
  run.CountSend(Taken(2));
  run.CountSend(Taken(3));
  run.CountAnswer(true);
  // The first run ended with 2 rejections. Had they been carried over, the 2 orders of this run
  // would already look answered here.
  EXPECT_FALSE(run.AllAnswered()) << "the rejections of the run before do not count";
  run.CountAnswer(true);
  EXPECT_TRUE(run.AllAnswered());
  EXPECT_EQ(RunSummary(run, "本次批量委托完成"), "本次批量委托完成\n共请求:  2\n  成功:  2\n");
}

// A stopped run's order in flight is its own still: no new run begins until its answer came.
TEST(BatchRunTest, NoRunBeginsWhileTheStoppedRunsOrderIsInFlight) {
  BatchRun run;
  run.BeginUnasked({});
  run.CountSend(Taken(4));
  // Stop ends the run but does not forget the order in flight. Its answer must still be recognised
  // as this run's, and taking it is enough to let a new run begin.
  run.Stop();
  EXPECT_FALSE(run.BeginUnasked({})) << "order 4 is unanswered";
  EXPECT_TRUE(run.TakeAnswer(AnswerAnnouncement(0, kOrder, 4, false, kConnection))) << "the stopped run's answer";
  EXPECT_TRUE(run.BeginUnasked({}));
}

// One confirmation, one question, one run: no second question while one is up, and a question's Yes begins
// nothing once a run began after it was asked, even one whose orders were all answered already.
TEST(BatchRunTest, AQuestionIsAskedOnceAndItsYesBeginsNothingAfterAnotherRunBegan) {
  BatchRun run;
  {
    // The question lasts as long as this object. The block around it ends its life, and only then
    // can Ask give another one.
    const std::optional<BatchRun::Question> asked = run.Ask();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(run.Ask()) << "the window's question is up";
    ASSERT_TRUE(run.BeginUnasked({})) << "a run that asks nothing begins meanwhile";
    run.CountSend(Taken(5));
    ASSERT_TRUE(run.TakeAnswer(AnswerAnnouncement(0, kOrder, 5, false, kConnection)));
    run.CountAnswer(true);
    EXPECT_FALSE(run.IsBusy());
    // Nothing is in flight any more, so this refusal comes from the run that began after the
    // question was asked. Otherwise a late Yes would wipe the counts of that run.
    EXPECT_FALSE(run.Begin(*asked));
    EXPECT_EQ(run.Sent(), 1) << "the run that went is kept";
  }
  const std::optional<BatchRun::Question> now = run.Ask();
  ASSERT_TRUE(now) << "the question went";
  EXPECT_TRUE(run.Begin(*now));
  // A question is used up by its first Begin, even though the object still exists. A Yes handled
  // twice must not send the batch twice.
  EXPECT_FALSE(run.Begin(*now)) << "one Yes, one run";
}

TEST(BatchRunTest, OnlyTheAnswersOfTheRunsOwnOrdersAreTakenEachOnce) {
  BatchRun run;
  run.BeginUnasked({});
  run.CountSend(Taken(7));
  // Order 9 belongs to account index 3, so its answer is announced with that index and not with 0.
  run.CountSend(Taken(9, 3));
  const struct {
    const char* name;
    LPARAM announcement;
    // The rows share one run and depend on their order: the same announcement for order 7 is taken
    // the first time and refused the second.
    bool taken;
  } cases[] = {
      {"another window's order", AnswerAnnouncement(0, kOrder, 8, false, kConnection), false},
      {"the order's number on another connection", AnswerAnnouncement(0, kOrder, 7, false, kConnection + 1), false},
      {"the run's order", AnswerAnnouncement(0, kOrder, 7, false, kConnection), true},
      {"the same answer again", AnswerAnnouncement(0, kOrder, 7, false, kConnection), false},
      {"another code under the order's number", AnswerAnnouncement(0, kAvailable, 9, false, kConnection), false},
      {"an announcement without a number", MAKELPARAM(0, kOrder), false},
      {"the run's other order, of another account", AnswerAnnouncement(3, kOrder, 9, false, kConnection), true},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(run.TakeAnswer(c.announcement)), c.taken) << c.name;
}

TEST(BatchRunTest, AnAcceptedRunMarksTheQueriesOfEveryLoginAccountStale) {
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "all rejected");
    CZylWnd_TreeGroup session;
    session.m_nLoginAccountCount = 3;
    session.m_strHandOver1 = "1000";
    session.m_strHandOver3 = "300";
    // Four cached answers for three login accounts. Index 3 lies beyond the count and must stay
    // valid even when an order was accepted.
    for (short index = 0; index < 4; ++index) {
      tagTradeReqItem item{};
      item.nAccountIndex = index;
      item.nRequestCode = kOrdersQuery;
      item.bAnswerValid = 1;
      ASSERT_TRUE(session.SetRequestItem(item));
    }
    BatchRun run;
    run.BeginUnasked({});
    run.CountSend(Taken(1));
    run.CountAnswer(accepted);
    // The handed-over values are cleared either way, but the cached order queries go stale only
    // when the run had an accepted order, since rejected orders changed nothing that a query would
    // show.
    kestro::FinishBatch(session, run, session.m_nLoginAccountCount);

    EXPECT_TRUE(session.m_strHandOver1.IsEmpty() && session.m_strHandOver3.IsEmpty());
    for (short index = 0; index < 4; ++index) {
      tagTradeReqItem item{};
      ASSERT_TRUE(session.GetRequestItem(index, kOrdersQuery, &item));
      const bool stale = accepted && index < 3;
      EXPECT_EQ(item.bAnswerValid, stale ? 0 : 1) << index;
    }
  }
}

// The round against the trading server, logged in as the fixtures' customer (Shanghai and Shenzhen accounts).
class BatchRoundTest : public zyltest::ClientHomeRootTest {
 protected:
  BatchRoundTest() : ClientHomeRootTest("kestro-batch-round") {}

  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone. The wrapper makes this
    // one stop too, before it builds on a half-made folder.
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    // Set before the road is made, so that the road runs on the manual clock from its start.
    // TearDown goes the other way and drops the road before the real clock returns.
    win::UseManualClock();
    road_ = std::make_unique<kestrotest::TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    ASSERT_TRUE(road_->IsReady());
    id_ = road_->LogIn();
    ASSERT_GT(id_, 0);
    // The tests rely on this count: records 0 and 1 are used by index, and a copy of a record
    // added at the end gets index 4.
    ASSERT_EQ(road_->Session().m_nHolderCount, 4);
  }
  void TearDown() override {
    road_.reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // The round's row of the session's shareholder record at index.
  RoundRow Row(int index, bool ticked, std::int64_t quantity) const {
    // The row carries the record's shareholder code as well as its index, so the round can notice
    // that the record at that index is another one by the time it sends.
    return {index, road_->Session().m_pHolders[index].szHolder, ticked, quantity};
  }
  bool SendRound(std::initializer_list<RoundRow> rows, std::int64_t limit, char side = 'B') {
    const kestro::OrderTerms terms{"600000", side, 0, 100100, 'B', 93000};
    return kestro::SendBatchRound(road_->View(), road_->Session(), std::vector<RoundRow>(rows), limit, terms, run_);
  }
  // Reads each order answer as it comes, as the batch windows do, until the run has every outcome; false when
  // answers stop coming.
  bool AnswerAll() {
    while (!run_.AllAnswered()) {
      // Gives up when no order answer comes, so a lost answer fails the test instead of hanging
      // it.
      if (!road_->AwaitAnswer(kOrder)) return false;
      const LPARAM announcement = road_->LastAnswer();
      // An answer that is not one of this run's is skipped and not counted. Counting it would
      // complete the run too early.
      if (!run_.TakeAnswer(announcement)) continue;
      // The low word of the announcement is the account index. Together with the number it finds
      // the one answer meant, as several orders of the same account may be in flight.
      run_.CountAnswer(kestro::ReadOrderAnswer(road_->View(), id_, static_cast<short>(LOWORD(announcement)),
                                               tradectrl::AnnouncedNumber(announcement))
                           .accepted);
    }
    return true;
  }
  int OrdersAtServer() const {
    int orders = 0;
    // Counts what reached the server. Sent() of the run also includes refused sends, so the two
    // differ whenever a send was refused.
    for (const auto& call : road_->Server().Calls()) orders += call.requestCode == kOrder;
    return orders;
  }

  std::unique_ptr<kestrotest::TradingRoad> road_;
  int id_ = -1;
  BatchRun run_;
};

TEST_F(BatchRoundTest, EveryOrderOfTheTickedRowsGoesOutAtOnce) {
  run_.BeginUnasked({});
  // 1000 shares by 300 give 300, 300, 300 and 100. The unticked row's 500 shares would add two
  // more orders if they were counted.
  ASSERT_TRUE(SendRound({Row(0, true, 1000), Row(1, false, 500)}, 300));
  EXPECT_EQ(run_.Sent(), 4);
  ASSERT_TRUE(AnswerAll());
  EXPECT_EQ(OrdersAtServer(), 4);
  EXPECT_EQ(RunSummary(run_, "本次批量委托完成"), "本次批量委托完成\n共请求:  4\n  成功:  4\n");
}

TEST_F(BatchRoundTest, EachOrderOfOneAccountInFlightCountsItsOwnAnswer) {
  // The Shanghai account holds 1000 shares of 600000; each round sells more than are left.
  const struct {
    const char* name;
    std::int64_t quantity;
    std::int64_t limit;
    // The rows build on each other. 2100 by 700 sells 700 of the 1000 shares and has two orders
    // rejected, leaving 300. 450 by 150 then sells 150 twice and has the third rejected. Reading
    // one answer for all three would give 0 or 3.
    int accepted;
  } cases[] = {
      {"one of three accepted", 2100, 700, 1},  // 300 left
      {"two of three accepted", 450, 150, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run_.BeginUnasked({});
    ASSERT_TRUE(SendRound({Row(0, true, c.quantity)}, c.limit, 'S'));
    ASSERT_EQ(run_.Sent(), 3);
    ASSERT_TRUE(AnswerAll());
    EXPECT_EQ(run_.Accepted(), c.accepted);
    EXPECT_EQ(run_.Rejected(), 3 - c.accepted);
    EXPECT_EQ(RunSummary(run_, "本次批量委托完成"),
              "本次批量委托完成\n共请求:  3\n  成功:  " + std::to_string(c.accepted) + "\n");
  }
}

TEST_F(BatchRoundTest, EachRowOrdersOnItsOwnRecordWhenRecordsShareAShareholderCode) {
  CZylWnd_TreeGroup& session = road_->Session();
  // Writes the copy into the slot after the last record before raising the count. Records 0 and 4
  // now have the same code, so the index alone tells the two rows apart.
  session.m_pHolders[session.m_nHolderCount] = session.m_pHolders[0];  // the Shanghai account once more
  ++session.m_nHolderCount;
  run_.BeginUnasked({});
  ASSERT_TRUE(SendRound({Row(0, true, 200), Row(4, true, 100)}, 100));
  EXPECT_EQ(run_.Sent(), 3) << "two orders for the first row, one for the second";
  ASSERT_TRUE(AnswerAll());
  EXPECT_EQ(OrdersAtServer(), 3);
}

TEST_F(BatchRoundTest, ARowWhoseRecordChangedSendsNothing) {
  run_.BeginUnasked({});
  RoundRow row = Row(0, true, 200);
  // The index still points at a real record, but its code no longer matches the row's. Both
  // orders, 200 by 100, are counted as sent and rejected, and none reaches the server.
  row.holderCode = road_->Session().m_pHolders[1].szHolder;  // made for another record than the one now at 0
  EXPECT_FALSE(SendRound({row}, 100));
  EXPECT_EQ(run_.Sent(), 2);
  EXPECT_EQ(run_.Rejected(), 2);
  EXPECT_EQ(OrdersAtServer(), 0);
}

TEST_F(BatchRoundTest, ARefusedSendIsRejectedAndTheSummaryStillComes) {
  // The first row's 2 orders go out and the second row's 2 are refused. The round returns true
  // because something went out, and the 2 rejections are counted before any answer arrives.
  road_->Session().m_pHolders[1].nConnectID = id_ + 100;  // no connection of the control
  run_.BeginUnasked({});
  ASSERT_TRUE(SendRound({Row(0, true, 200), Row(1, true, 200)}, 100))
      << "orders went out, though the last send was refused";
  EXPECT_EQ(run_.Sent(), 4);
  EXPECT_EQ(run_.Rejected(), 2);
  ASSERT_TRUE(AnswerAll());
  EXPECT_EQ(run_.Accepted(), 2);
  EXPECT_EQ(OrdersAtServer(), 2);
}

TEST_F(BatchRoundTest, ARoundWithEverySendRefusedSaysNothingWentOut) {
  road_->Session().m_pHolders[0].nConnectID = id_ + 100;
  run_.BeginUnasked({});
  // False tells the caller that no answer will come. The run is complete at once, so waiting for
  // an answer to show the summary would wait for ever.
  EXPECT_FALSE(SendRound({Row(0, true, 200)}, 100));
  EXPECT_EQ(run_.Sent(), 2);
  EXPECT_TRUE(run_.AllAnswered());
  EXPECT_EQ(run_.Accepted(), 0);
}

}  // namespace
