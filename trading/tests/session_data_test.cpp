#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "session/ZylWnd_TreeGroup.h"
#include "tests/support/TradeCtrlStandIn.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "zylfc/ResourceRegistry.h"

namespace {

using kestrotest::Holder;
using kestrotest::SessionTest;

class SessionDataTest : public SessionTest {
 protected:
  // Cuts the records down to their codes in stored order, so one vector comparison checks both
  // content and order. A count of zero reads nothing from the pointer.
  std::vector<std::string> HolderCodes(const tagAns_Fun1020_Ext* records, int count) {
    std::vector<std::string> codes;
    for (int i = 0; i < count; ++i) codes.emplace_back(records[i].szHolder);
    return codes;
  }
};

// Insertion order decides, not size: of -1, 7 and 3 the answer is 7. With no usable id the answer
// is -1, the same as for an empty list.
TEST_F(SessionDataTest, ConnectIdIsTheFirstNonNegative) {
  struct Case {
    const char* name;
    std::vector<int> ids;
    int expected;
  };
  const Case cases[] = {{"empty", {}, -1}, {"only -1", {-1}, -1}, {"first non-negative", {-1, 7, 3}, 7}};
  for (const Case& c : cases) {
    CZylWnd_TreeGroup session;
    for (const int id : c.ids) session.AddConnectID(id);
    EXPECT_EQ(session.GetConnectID(), c.expected) << c.name;
  }
  // The fixture's session already holds kConnectId, which is 5 in the expected calls further down.
  // Id 6 is absent until a test adds it.
  EXPECT_TRUE(session_->HasConnectID(kConnectId));
  EXPECT_FALSE(session_->HasConnectID(6));
}

TEST_F(SessionDataTest, RequestTableKeepsOneEntryPerKeyAndGrowsByFifty) {
  for (int i = 0; i < 201; ++i) {
    tagTradeReqItem item{};
    item.nAccountIndex = static_cast<short>(i % 3);
    // Every code differs, so all 201 items are new keys even though the account index only runs
    // through 0, 1 and 2. The last item is the one that no longer fits in 200 entries and takes
    // the room to 250.
    item.nRequestCode = 1000 + i;
    item.nValue85 = i;
    ASSERT_TRUE(session_->SetRequestItem(item));
  }
  EXPECT_EQ(session_->m_nReqItemCount, 201);
  EXPECT_EQ(session_->m_nReqItemMax, 250);

  tagTradeReqItem again{};
  // Index 0 with code 1000 is the key of the very first item stored above, so the count must stay
  // at 201.
  again.nAccountIndex = 0;
  again.nRequestCode = 1000;
  again.bAnswerValid = 1;
  ASSERT_TRUE(session_->SetRequestItem(again));
  EXPECT_EQ(session_->m_nReqItemCount, 201) << "the same key overwrites";

  tagTradeReqItem found{};
  ASSERT_TRUE(session_->GetRequestItem(0, 1000, &found));
  // The unary plus hands over a copy of the value, where EXPECT_EQ would otherwise bind a
  // reference to the record's field.
  EXPECT_EQ(+found.bAnswerValid, 1);
  // The item with i = 200 has index 200 % 3 = 2 and code 1200.
  ASSERT_TRUE(session_->GetRequestItem(2, 1200, &found));
  EXPECT_EQ(+found.nValue85, 200) << "the entry stored after the growth";

  tagTradeReqItem missing{};
  // The 55 is there to be overwritten: a failed lookup still writes the caller's record, leaving 0
  // here and 7 in nValue93. Code 1000 exists, but under index 0 only.
  missing.nValue85 = 55;
  EXPECT_FALSE(session_->GetRequestItem(1, 1000, &missing)) << "key is index and code together";
  EXPECT_EQ(+missing.nValue85, 0);
  EXPECT_EQ(+missing.nValue93, 7);
  // A lookup that misses also accepts a null result pointer.
  EXPECT_FALSE(session_->GetRequestItem(1, 9999, nullptr));
}

TEST_F(SessionDataTest, RefreshHoldersReplacesOneConnectionsRecords) {
  session_->AddConnectID(6);
  control_.holders[kConnectId] = {Holder(kConnectId, 11, 0, "A1"), Holder(kConnectId, 11, 1, "A2")};
  control_.holders[6] = {Holder(6, 11, 0, "B1")};
  session_->RefreshHolders(kConnectId);
  session_->RefreshHolders(6);
  ASSERT_EQ(HolderCodes(session_->m_pHolders, session_->m_nHolderCount),
            (std::vector<std::string>{"A1", "A2", "B1"}));

  struct Case {
    const char* name;
    int connectId;
    std::vector<tagAns_Fun1020_Ext> held;
    std::optional<int> countAnswered;  // none: as many as held
    std::vector<std::string> expected;
  };
  // The cases share one session and run in order, each starting from the list the one before left.
  // The first drops A1 and A2 and appends A3 behind B1; the fourth drops B1 and appends B2 behind
  // A3, although the count promised four records.
  const Case cases[] = {
      {"new records go after the others", kConnectId, {Holder(kConnectId, 12, 0, "A3")}, {}, {"B1", "A3"}},
      {"zero records keep the old", 6, {}, {}, {"B1", "A3"}},
      {"a negative count keeps the old", 6, {}, -5, {"B1", "A3"}},
      {"fewer than counted: only what came", 6, {Holder(6, 11, 0, "B2")}, 4, {"A3", "B2"}},
      {"an unknown connection changes nothing", 9, {Holder(9, 11, 0, "X")}, {}, {"A3", "B2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.holders[c.connectId] = c.held;
    // A forced count is erased when a case has none, so that an earlier case's number cannot carry
    // over to the same connection.
    if (c.countAnswered) control_.holderCountAnswered[c.connectId] = *c.countAnswered;
    else control_.holderCountAnswered.erase(c.connectId);
    // The result is the total over all connections, not the number just read: the first case reads
    // one record and returns 2.
    EXPECT_EQ(session_->RefreshHolders(c.connectId), static_cast<int>(c.expected.size()));
    EXPECT_EQ(HolderCodes(session_->m_pHolders, session_->m_nHolderCount), c.expected);
  }
  // A1, A2 and A3 were the first for 11/0, 11/1 and 12/0. B1 and B2 are also 11/0 and come too
  // late, and A1 stays the default even after its record has left the holder list.
  EXPECT_EQ(HolderCodes(session_->m_pDefHolders, session_->m_nDefHolderCount),
            (std::vector<std::string>{"A1", "A2", "A3"}))
      << "the first record met per market and board stays the default";
}

TEST_F(SessionDataTest, RefreshHoldersGrowsPastItsFirstRoom) {
  std::vector<tagAns_Fun1020_Ext> many;
  // All records share market 11 and the board cycles through 0, 1 and 2, so 250 records yield just
  // three defaults.
  for (int i = 0; i < 250; ++i) many.push_back(Holder(kConnectId, 11, static_cast<char>(i % 3), "H"));
  control_.holders[kConnectId] = many;
  EXPECT_EQ(session_->RefreshHolders(kConnectId), 250);
  EXPECT_EQ(session_->m_nHolderMax, 400);
  EXPECT_EQ(session_->m_nDefHolderCount, 3);
}

TEST_F(SessionDataTest, HostPasswordGoesIntoTheRecordsUnlessTheLoginTypeIsH) {
  struct Case {
    const char* type;
    const char* expected;
  };
  const Case cases[] = {{"S", "pw-1234"}, {"H", ""}};
  for (const Case& c : cases) {
    // The login is set before the refresh, because the password is looked for in the records that
    // the refresh brings in. The second pass replaces the record of the first.
    session_->SetHostLogin("pw-1234", c.type);
    control_.holders[kConnectId] = {Holder(kConnectId, 11, 0, "A1")};
    session_->RefreshHolders(kConnectId);
    EXPECT_EQ(win::FieldText(session_->m_pHolders[0].szPassword), c.expected) << c.type;
  }
}

TEST_F(SessionDataTest, FunctionIsOpenWhenTheLoginAnswerListsIt) {
  // A missing login answer gives the same 0 as a function that is not listed, so callers cannot
  // tell the two apart.
  EXPECT_EQ(session_->IsFunctionOpen(1260), 0) << "no login answer";
  control_.SetFunctions(kConnectId, {1002, 1020, 1260});
  EXPECT_EQ(session_->IsFunctionOpen(1260), 1);
  EXPECT_EQ(session_->IsFunctionOpen(1070), 0);
  // The last read shows where the list is looked up: set 2 of the answer to request 1002.
  EXPECT_EQ(control_.reads.back().nSet, 2);
  EXPECT_EQ(control_.reads.back().nRequestCode, 1002);
}

TEST_F(SessionDataTest, StatusInfoStampsTheCurrentAndTheHistoryCopy) {
  clock_->SetTimeOfDay(1767321000);  // 2026-01-02 02:30:00 UTC
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Dates and times are packed as decimal digits, so 2 January 2026 becomes 20260102. The expected
  // values come from GetLocalTime, which keeps the test independent of the machine's time zone.
  const int date = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
  const int time = now.wHour * 10000 + now.wMinute * 100 + now.wSecond;

  tagTradeStatus status{};
  status.nState = 3;
  std::strcpy(status.szText, "横幅");
  session_->SetStatusInfo(&status);
  EXPECT_EQ(+session_->m_Status.nDate, date);
  EXPECT_EQ(+session_->m_Status.nTime, time);
  ASSERT_EQ(session_->m_nStatusHistoryCount, 1);
  EXPECT_EQ(+session_->m_pStatusHistory[0].nDate, date) << "the stamped copy is kept";
  EXPECT_STREQ(session_->m_pStatusHistory[0].szText, "横幅");

  // With the first status this makes 101 calls for a history of 100. State 3 drops out, leaving
  // 100 at the front and 1 at the end.
  for (int i = 1; i <= 100; ++i) {
    status.nState = i;
    session_->SetStatusInfo(&status);
  }
  EXPECT_EQ(session_->m_nStatusHistoryCount, 100);
  EXPECT_EQ(+session_->m_pStatusHistory[0].nState, 100) << "newest first";
  EXPECT_EQ(+session_->m_pStatusHistory[99].nState, 1) << "the oldest fell out";

  // A null status is ignored and the current one stays.
  session_->SetStatusInfo(nullptr);
  EXPECT_EQ(+session_->m_Status.nState, 100);
}

TEST_F(SessionDataTest, TimeSpanIsSecondsBetweenTimesOfDay) {
  // Arguments are times written as HHMMSS, and the result is the first minus the second, with its
  // sign. Plain subtraction would fail across the hour: 100000 - 95959 is 4041, while the real gap
  // is one second.
  EXPECT_EQ(CZylWnd_TreeGroup::GetTimeSpan(93000, 92900), 60);
  EXPECT_EQ(CZylWnd_TreeGroup::GetTimeSpan(100000, 95959), 1);
  EXPECT_EQ(CZylWnd_TreeGroup::GetTimeSpan(90000, 100000), -3600);
}

// Answers the category calls as the analysis data module: rowCount rows, then fills them.
class CCategoryStandIn : public CZylResource {
  DECLARE_DYNCREATE(CCategoryStandIn)

 public:
  // Works in two steps, told apart by lParam: zero asks for the number of rows, otherwise it
  // points to the category block and the buffer is filled. Length counts rows, not bytes, and is
  // returned as the answer, whatever rowCount says.
  LONG ResourceData(int code, WPARAM, LPARAM lParam, char* buffer, int length, char**) override {
    if (code != kestro::kVandDataCategoryRows) return 0;
    if (!lParam) return rowCount;
    seenBlock = reinterpret_cast<const char*>(lParam);
    // Copies bytes 40 to 47 during the call, so the test sees the block as the module received it.
    std::memcpy(seenBytes, seenBlock + 40, sizeof seenBytes);
    std::memset(buffer, 'r', static_cast<std::size_t>(length) * kestro::kCategoryRowSize);
    return length;
  }
  int rowCount = 0;
  const char* seenBlock = nullptr;
  char seenBytes[8] = {};
};
IMPLEMENT_DYNCREATE(CCategoryStandIn, CZylResource)

TEST_F(SessionDataTest, StockCategoriesAskTheRowsAndFillABufferOfThatRoom) {
  session_->LoadStockCategories();
  EXPECT_EQ(session_->m_nCategoryCount, 0) << "no analysis data module";

  CCategoryStandIn data;
  ASSERT_TRUE(CZylDataChannelCtrl::RegistZylExtResource(4591, kestro::kVandDataName, "", RUNTIME_CLASS(CCategoryStandIn)));
  ASSERT_TRUE(zylfc::AttachResourceObject(kestro::kVandDataName, &data));
  // Painting the bytes with 0x7F tells cleared ones from untouched ones: 41 and 43 must still hold
  // it afterwards.
  std::memset(session_->m_StockCategories + 40, 0x7F, 8);
  data.rowCount = 3;
  session_->LoadStockCategories();
  EXPECT_EQ(session_->m_nCategoryBufSize, 3);
  EXPECT_EQ(session_->m_nCategoryCount, 3);
  EXPECT_EQ(data.seenBlock, session_->m_StockCategories);
  EXPECT_EQ(std::string(data.seenBytes, 8), std::string("\0\x7F\0\x7F\0\0\0\0", 8)) << "40, 42 and 44-47 cleared";

  data.rowCount = 2;
  session_->LoadStockCategories();
  EXPECT_EQ(session_->m_nCategoryBufSize, 3) << "a smaller category keeps the buffer";
  EXPECT_EQ(session_->m_nCategoryCount, 3) << "the module's answer";
  // The registered object is a local of this test, so its name leaves the registry before the
  // object is destroyed.
  zylfc::UnregisterResource(kestro::kVandDataName);
}

// Gives the session the ids 5, -1 and 6 in that order, with one holder record and route for each
// real connection. The -1 must never show up among the closes or logouts.
class CloseConnectsTest : public SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    win::UiDriver::Instance().Reset();
    session_->AddConnectID(-1);
    session_->AddConnectID(6);
    control_.holders[kConnectId] = {Holder(kConnectId, 11, 0, "A1", "RT5")};
    control_.holders[6] = {Holder(6, 11, 0, "B1", "RT6")};
    session_->RefreshHolders(kConnectId);
    session_->RefreshHolders(6);
    // Drops the calls made by the two refreshes, so that later checks see only what CloseConnects
    // did.
    control_.calls.clear();
  }
  void TearDown() override {
    win::UiDriver::Instance().Reset();
    SessionTest::TearDown();
  }
};

// The mode picks what is closed, but logouts go to every connection the walk passes. Asking for 6
// therefore logs out 5 as well, and an unknown id logs out both and closes neither. Code 2 always
// comes before code 9 for the same connection.
TEST_F(CloseConnectsTest, ClosesByModeAndOrderHandlerCount) {
  using Calls = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    int mode;
    int orderHandlers;
    Calls closes;  // (code, connection id) of codes 2 and 9
    int logouts;   // 8999 sent
  };
  const Case cases[] = {
      {"each, no order handlers: logout only", -1, 0, {{2, 5}, {2, 6}}, 2},
      {"each with an order handler: logout and delete", -1, 1, {{2, 5}, {9, 5}, {2, 6}, {9, 6}}, 2},
      {"all: logout and delete", -2, 0, {{2, 5}, {9, 5}, {2, 6}, {9, 6}}, 2},
      {"one id: the walk ends there", kConnectId, 0, {{2, 5}, {9, 5}}, 1},
      {"the second id", 6, 0, {{2, 6}, {9, 6}}, 2},
      {"an unknown id: logouts, no close", 42, 0, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.calls.clear();
    control_.sent.clear();
    const DWORD before = GetTickCount();
    EXPECT_EQ(session_->CloseConnects(c.mode, c.orderHandlers), 1);
    EXPECT_EQ(control_.CallsOf({tradectrl::kLogout, tradectrl::kDeleteConnection}), c.closes);
    EXPECT_EQ(static_cast<int>(control_.sent.size()), c.logouts);
    EXPECT_EQ(GetTickCount() - before, 600u * static_cast<DWORD>(c.logouts)) << "600 ms after each logout";
  }
}

TEST_F(CloseConnectsTest, LogoutCarriesTheAccountPartOfTheConnectionsFirstRecord) {
  // Listing 1260 makes a 1261 request go out ahead of the logout. Without it each connection gets
  // the logout alone.
  control_.SetFunctions(kConnectId, {1260});
  session_->CloseConnects(kConnectId);
  ASSERT_EQ(control_.sent.size(), 2u);
  const tagAns_Fun1020_Ext& holder = session_->m_pHolders[0];
  // The account part is 145 bytes long and starts after the record's first four bytes. The logout
  // carries all of it, the 1261 request only its first four bytes.
  const std::string account(reinterpret_cast<const char*>(&holder) + 4, 145);

  const kestrotest::SentRequest& withdraw = control_.sent[0];
  EXPECT_EQ(+withdraw.block.nRequestCode, 1261);
  EXPECT_EQ(withdraw.record, account.substr(0, 4));
  EXPECT_EQ(+withdraw.block.nReplyWnd, static_cast<int>(HandleToUlong(view_->GetSafeHwnd())));

  const kestrotest::SentRequest& logout = control_.sent[1];
  EXPECT_EQ(+logout.block.nSize, 50);
  EXPECT_EQ(+logout.block.nConnectID, kConnectId);
  EXPECT_EQ(+logout.block.nAccountIndex, 0);
  EXPECT_EQ(+logout.block.nRequestCode, 8999);
  EXPECT_EQ(+logout.block.nDataFlag, 1);
  EXPECT_EQ(+logout.block.nDataSize, 145);
  EXPECT_EQ(std::string(logout.block.szRoute), "RT5");
  EXPECT_EQ(+logout.block.nReplyMsg, 0x5013);
  EXPECT_EQ(+logout.block.nReplyWnd, 0);
  EXPECT_EQ(logout.record, account);
}

TEST_F(CloseConnectsTest, OtherOrderHandlersAskFirstUnlessTheDocumentCloses) {
  control_.clientModules = 2;
  // Answering no returns 0 before anything is sent, so the connections stay up.
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  EXPECT_EQ(session_->CloseConnects(-2), 0);
  EXPECT_TRUE(control_.sent.empty());
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "还有其它程序注册委托\n是否关闭连接？");
  EXPECT_EQ(boxes[0].caption, "提示");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  EXPECT_EQ(session_->CloseConnects(-2), 1);
  // The third argument says the document is closing and skips the question, which is why the box
  // count stays at two after three calls.
  EXPECT_EQ(session_->CloseConnects(-2, 0, true), 1);
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), 2u) << "no question while closing";

  CZylWnd_TreeGroup empty;
  EXPECT_EQ(empty.CloseConnects(-2), 0) << "no connections";
}

}  // namespace
