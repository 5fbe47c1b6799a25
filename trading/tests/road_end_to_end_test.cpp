// The request road against the host's trading control and the trading server stand-in: requests sent through the
// function view travel over a real socket, the server answers, the control announces the answer to the view and
// the view hands it on as processor code 20993, then the answer sets are read back through the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TradingRoad.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ClientHomeRoot.h"

namespace {

using namespace tradectrl;
using kestro::kProcessorAnswer;
using kestrotest::HeardAtView;
using kestrotest::TradingRoad;

// Holds the header's code and message as strings of its own, so they outlive the local header they
// were read from.
struct ReadBack {
  int count = 0;
  std::string code;
  std::string message;
};

class RoadEndToEndTest : public zyltest::ClientHomeRootTest {
 protected:
  RoadEndToEndTest() : ClientHomeRootTest("kestro-road") {}

  // The manual clock goes in before the road is built, so that the road runs on it from the start.
  // A fatal failure in the base class would only leave the base's SetUp, hence the wrapper that
  // stops here too.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    clock_ = &win::UseManualClock();
    road_ = std::make_unique<TradingRoad>(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
    ASSERT_TRUE(road_->IsReady());
  }
  // Undoes SetUp in reverse: the road is destroyed while the manual clock is still in place, and
  // the home folder goes last.
  void TearDown() override {
    road_.reset();
    win::UseRealClock();
    ClientHomeRootTest::TearDown();
  }

  // A read through the view with a zeroed header whose first int is 96.
  ReadBack Read(int id, int requestCode, int set, int recordSize, void* into = nullptr, int most = 0,
                short accountIndex = 0) {
    // A fresh zeroed header for each read, so a code or message from an earlier answer cannot pass
    // for this one's.
    tagTradeAnsHead head{};
    head.nSize = sizeof head;
    ReadBack read;
    read.count = road_->View().ReadAnswer(id, accountIndex, requestCode, set, &head, recordSize, into, most);
    read.code = win::FieldText(head.szCode);
    read.message = win::FieldText(head.szMessage);
    return read;
  }
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value. Tests that cannot
  // go on without a connection assert the ID themselves.
  int LoggedIn() {
    const int id = road_->LogIn();
    EXPECT_GT(id, 0);
    return id;
  }

  // Points to the clock that UseManualClock returns by reference; the fixture does not own it.
  win::ManualClock* clock_ = nullptr;
  std::unique_ptr<TradingRoad> road_;
};

TEST_F(RoadEndToEndTest, TheLoginRoadIsAnsweredByTheServerAndReadBackThroughTheView) {
  const int id = LoggedIn();
  ASSERT_GT(id, 0);

  const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
  // Logging in sends three requests in a fixed order: the branch query, the login and the
  // shareholder query. The later index checks rely on there being exactly three.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].requestCode, kBranchQuery);
  EXPECT_EQ(calls[0].route, "") << "the branch query carries no route";
  EXPECT_TRUE(calls[0].record.empty()) << "nor a record";
  EXPECT_EQ(calls[1].requestCode, kLogin);
  EXPECT_EQ(calls[1].record.size(), sizeof(tagReq_Fun1002));
  EXPECT_EQ(calls[2].requestCode, kHoldersQuery);

  const std::vector<HeardAtView> answers = road_->ProcessorCodes(kProcessorAnswer);
  ASSERT_EQ(answers.size(), 3u);
  const int codes[] = {kBranchQuery, kLogin, kHoldersQuery};
  // The requests are numbered from 1 in the order sent, so answer i carries number i + 1.
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i].lParam, AnswerAnnouncement(0, codes[i], static_cast<int>(i + 1), false, id))
        << "the announcement's lParam unchanged: each request's own number";

  // The shareholder records are the session's before any window hears of the 1020 answer.
  const auto announced = std::find_if(road_->Heard().begin(), road_->Heard().end(), [](const HeardAtView& heard) {
    return heard.message == kAnswerMessage && HIWORD(heard.lParam) == kHoldersQuery;
  });
  ASSERT_NE(announced, road_->Heard().end());
  EXPECT_EQ(HIWORD(announced->wParam), id);
  // The count is 0 when the control's announcement arrives and 4 when the processor code is heard,
  // so the view must have read the records between the two. Posting the code first would let
  // windows work with an empty account list.
  EXPECT_EQ(announced->holderCount, 0);
  EXPECT_EQ(answers[2].holderCount, 4);
  CZylWnd_TreeGroup& session = road_->Session();
  EXPECT_EQ(session.m_pHolders[0].nConnectID, id);
  EXPECT_EQ(win::FieldText(session.m_pHolders[0].szHolder), "A123456789");
  EXPECT_EQ(win::FieldText(session.m_pHolders[1].szRoute), "HQ01");
  // Four shareholder records give two defaults.
  EXPECT_EQ(session.m_nDefHolderCount, 2) << "one default per board and market";

  // Counting, then copying at most what is asked.
  const ReadBack markets = Read(id, kBranchQuery, 0, sizeof(tagAns_Fun1001_Market));
  EXPECT_EQ(markets.count, 6);
  EXPECT_EQ(markets.code, kAnswerSucceeded);
  // There is room for two branches but only one is asked for. The second element stays zero, which
  // shows that the limit is the count passed in and not the size of the array.
  tagAns_Fun1001_Branch branches[2] = {};
  EXPECT_EQ(Read(id, kBranchQuery, 1, sizeof branches[0], branches, 1).count, 1);
  EXPECT_EQ(win::FieldText(branches[0].szName), "总部营业部");
  EXPECT_EQ(branches[1].szName[0], 0) << "nothing beyond the most records asked";
  tagAns_Fun1002 login{};
  ASSERT_EQ(Read(id, kLogin, 0, sizeof login, &login, 1).count, 1);
  EXPECT_EQ(win::FieldText(login.szCustomer), kestrotest::kRoadCustomer);
  EXPECT_EQ(session.IsFunctionOpen(kAnnounceAccounts), 1) << "set 2 of the login read through the view";
  EXPECT_EQ(session.IsFunctionOpen(1999), 0);
}

TEST_F(RoadEndToEndTest, ASendOnAConnectionThatIsDownIsRefusedAndShownAsFailed) {
  struct DownCase {
    const char* name;
    // Takes the road and the connection ID, so one test body serves both ways of losing a
    // connection.
    std::function<void(TradingRoad&, int)> bringDown;
  };
  const DownCase cases[] = {
      {"closed by the server",
       [](TradingRoad& road, int id) {
         road.Server().DropConnections();
         // The control learns of the closed socket while messages are pumped. Sending before the
         // state has changed would test a connection the control still takes for open.
         EXPECT_TRUE(road.PumpUntil([&] { return road.Control().State(id) == kStateClosed; }));
       }},
      {"deleted", [](TradingRoad& road, int id) { road.Control().DeleteConnection(id); }},
  };
  for (const DownCase& down : cases) {
    SCOPED_TRACE(down.name);
    // Logs in anew for each case, since the previous case has brought its connection down.
    const int id = LoggedIn();
    down.bringDown(*road_, id);
    // The server's list of calls grows over both cases, so the check compares with the length
    // before the send and not with a fixed number.
    const std::size_t callsBefore = road_->Server().Calls().size();

    CKestro_FunView& view = road_->View();
    // Shows "sending" first, as a caller would, so that the final check proves the failure
    // replaced it.
    view.SetRequestStatus(kestro::kStatusSending, kAvailable, nullptr);
    const tagReq_Fun1015 request{};
    const int taken = road_->Send(id, kAvailable, &request, sizeof request);
    if (!taken) view.SetRequestStatus(kestro::kStatusFailed, kAvailable, kestro::kSendFailedText);

    EXPECT_EQ(taken, 0);
    EXPECT_EQ(road_->Session().m_Status.nState, kestro::kStatusFailed);
    EXPECT_EQ(win::FieldText(road_->Session().m_Status.szText), kestro::kSendFailedText);
    EXPECT_EQ(road_->Server().Calls().size(), callsBefore) << "nothing reached the server";
  }
}

TEST_F(RoadEndToEndTest, AnAnnouncementWithoutAConnectionOfTheSessionReachesNoWindow) {
  struct StrayCase {
    const char* name;
    std::function<void(TradingRoad&)> announce;
  };
  const StrayCase cases[] = {
      {"wParam 0",
       [](TradingRoad& road) {
         PostMessage(road.View().GetSafeHwnd(), kAnswerMessage, 0, MAKELONG(0, kBranchQuery));
       }},
      {"another session's connection",
       [](TradingRoad& road) {
         // A real second connection on the same control, made outside the session. Its query is
         // answered by the server and announced to the same view, so only the connection ID can
         // tell the view to drop it.
         const int other = road.Connect();
         ASSERT_GT(other, 0);
         ASSERT_NE(road.Send(other, kBranchQuery, nullptr, 0), 0);
       }},
  };
  for (const StrayCase& stray : cases) {
    SCOPED_TRACE(stray.name);
    // Clears what was heard before, so the wait below ends on this case's announcement and the
    // count of 1 is its alone.
    road_->ForgetHeard();
    stray.announce(*road_);
    ASSERT_TRUE(road_->PumpUntil([&] { return !road_->Heard().empty(); })) << "the announcement came";
    // Handles whatever is still waiting, so that a processor code posted late would be heard
    // before the checks below. The one message left is the announcement itself, as the view
    // received it.
    road_->HandleReady();
    EXPECT_EQ(road_->Heard().size(), 1u) << "nothing passed on";
    EXPECT_TRUE(road_->ProcessorCodes(kProcessorAnswer).empty());
  }
}

TEST_F(RoadEndToEndTest, OrdersAreAnsweredAndReadBackWithTheirAnswerHeaders) {
  struct OrderCase {
    const char* name;
    const char* stock;
    int quantity;
    int price;  // 1/10000
    const char* code;
  };
  // Prices are in 1/10000, so 100100 is 10.01 and the first order costs 100 x 10.01 = 1001. The
  // second costs 10000 x 35.52 = 355200, more than the account holds, and is refused with code
  // 110.
  const OrderCase cases[] = {
      {"a buy at the ask fills", "600000", 100, 100100, "000"},
      {"a buy beyond the money is refused", "600036", 10000, 355200, "110"},
  };
  const int id = LoggedIn();
  ASSERT_GT(id, 0);
  // Index into the session's shareholder records. The same index must be used to build, send and
  // read back the order.
  constexpr int kShanghaiHolder = 0;
  for (const OrderCase& order : cases) {
    SCOPED_TRACE(order.name);
    const std::size_t ordersBefore = road_->Server().Office().orders.size();
    const tagReq_Fun1010 request = road_->Order(kShanghaiHolder, order.stock, 'B', order.quantity, order.price);
    ASSERT_NE(road_->SendOrder(id, kShanghaiHolder, request), 0);
    // The send only hands the request over. Until the answer is announced there is nothing for the
    // reads below to find.
    ASSERT_TRUE(road_->AwaitAnswer(kOrder));

    // A counting read fetches the header as well, so the code can be checked before any record is
    // copied. A refused order has a code and a message but no records.
    const ReadBack counted = Read(id, kOrder, 0, sizeof(tagAns_Fun1010), nullptr, 0, kShanghaiHolder);
    EXPECT_EQ(counted.code, order.code) << counted.message;
    const std::vector<tradesvc::Order> orders = road_->Server().Office().orders;
    if (counted.code != kAnswerSucceeded) {
      EXPECT_EQ(counted.count, 0);
      EXPECT_FALSE(counted.message.empty()) << "the refusal says why";
      EXPECT_EQ(orders.size(), ordersBefore);
      continue;
    }
    ASSERT_EQ(counted.count, 1);
    tagAns_Fun1010 answer{};
    ASSERT_EQ(Read(id, kOrder, 0, sizeof answer, &answer, counted.count, kShanghaiHolder).count, 1);
    ASSERT_EQ(orders.size(), ordersBefore + 1);
    // Ties the answer to the server's books: the contract number read back must be that of the
    // order just added, which is the last one in the list.
    EXPECT_EQ(win::FieldText(answer.szContract), orders.back().contract);
    EXPECT_TRUE(orders.back().filled);
  }
}

TEST_F(RoadEndToEndTest, ClosingTheSessionsConnectionsWithdrawsTheAccountsAndLogsOutOnTheServer) {
  const int id = LoggedIn();
  ASSERT_GT(id, 0);
  // Copied before the close, so the comparison at the end does not depend on what closing leaves
  // in the session.
  const tagAns_Fun1020_Ext holder = road_->Session().m_pHolders[0];
  const std::uint64_t before = clock_->MonotonicMs();

  EXPECT_EQ(road_->Session().CloseConnects(kestro::kCloseEach), 1);

  // Calls 0 to 2 belong to the login. Closing adds the withdrawal as call 3 and the logout as call
  // 4, five in all.
  ASSERT_TRUE(road_->Server().WaitForCalls(5, zyltest::kPatience));
  const std::vector<tradesvc::TradeCall> calls = road_->Server().Calls();
  EXPECT_EQ(calls[3].requestCode, kWithdrawAccounts) << "the login offers 1260";
  EXPECT_EQ(calls[3].record.size(), 4u);
  EXPECT_EQ(calls[4].requestCode, kLogoutRequest);
  EXPECT_EQ(calls[4].route, "HQ01");
  ASSERT_EQ(calls[4].record.size(), 145u);
  // The logout record is the 145 bytes that follow the first 4 bytes of the shareholder record.
  EXPECT_EQ(std::memcmp(calls[4].record.data(), reinterpret_cast<const char*>(&holder) + 4, 145), 0)
      << "the account part of the connection's first shareholder record";
  EXPECT_GE(clock_->MonotonicMs() - before, std::uint64_t{kestro::kWaitAfterLogoutMs}) << "the wait after the logout is on the platform clock";
  EXPECT_EQ(road_->Control().State(id), kStateConnected) << "logged out, not deleted, without order handlers";
}

}  // namespace
