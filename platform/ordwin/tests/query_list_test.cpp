// The trading library's road, query lists and tab strip against the trading control's stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ordwin/ZylDockViewTab.h"
#include "ordwin/ZylQueryList.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ResourceRegistry.h"
#include "zyltest/TradeCtrlStandIn.h"

#include "support/ControlHostTest.h"

namespace {

using zyltest::CTradeCtrlStandIn;
using zyltest::ScriptedAnswerSet;

constexpr int kQueryConnectId = 7;

tagAns_Fun1020_Ext Account(const char* fundAccount, const char* password = "secret") {
  tagAns_Fun1020_Ext record{};
  record.nConnectID = kQueryConnectId;
  record.cMarket = 11;
  win::CopyToField(record.szFundAccount, fundAccount);
  win::CopyToField(record.szPassword, password);
  win::CopyToField(record.szRoute, "R1");
  win::CopyToField(record.szHolder, "A123");
  return record;
}

// Packs the rows into one byte string, as a scripted answer carries them. The length is passed
// explicitly because the rows contain NUL bytes, and recordSize must be set to the same
// sizeof(Row) for the bytes to divide into rows again.
template <class Row>
std::string Rows(const std::vector<Row>& rows) {
  return std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(Row));
}

class QueryListTest : public ordwin::testing::ControlHostTest {
 protected:
  template <class List>
  void Make(List& list) {
    ASSERT_TRUE(list.Create("list", &owner_, 100, RECT{0, 0, 700, 400}));
    // The requests must name this window as their reply window, and the status texts are read from
    // it.
    list.SetOwnerWnd(owner_.GetSafeHwnd());
  }
  // The answer of the latest request of the code for the account index reaches the list.
  int Answer(CZylList_Query& list, int requestCode, int accountIndex = 0) {
    // Gives 1 when the list took the answer and 0 when it left it alone.
    return list.OnZylProcessor(ordwin::kProcessorAnswer, control_.Announcement(accountIndex, requestCode));
  }
};

TEST_F(QueryListTest, EveryAccountIsQueriedWithItsBlockAndItsRowsShowInAccountOrder) {
  CZylList_Order list;
  Make(list);
  const tagAns_Fun1020_Ext accounts[] = {Account("F1"), Account("F2")};
  list.OnSetHoldInfo(accounts, 2, 1, 0);
  ASSERT_EQ(control_.sent.size(), 2u);
  for (short index = 0; index < 2; ++index) {
    const zyltest::SentRequest& sent = control_.sent[static_cast<std::size_t>(index)];
    EXPECT_EQ(sent.block.nRequestCode, tradectrl::kOrdersQuery);
    EXPECT_EQ(sent.block.nAccountIndex, index);
    EXPECT_EQ(sent.block.nReplyWnd, static_cast<int>(HandleToUlong(owner_.GetSafeHwnd())));
    EXPECT_EQ(win::FieldText(sent.block.szRoute), "R1");
    ASSERT_EQ(sent.record.size(), sizeof(tagReq_Fun1023));
    // The account block starts four bytes into the account record, and it must reach the request
    // byte for byte, fillers and NULs included.
    EXPECT_EQ(sent.record.compare(0, sizeof(tagTradeAccount),
                                  reinterpret_cast<const char*>(&accounts[index]) + 4, sizeof(tagTradeAccount)),
              0);
  }
  std::vector<tagOrdwinOrderRow> rows(3);
  win::CopyToField(rows[0].szStock, "600000");
  rows[0].cState = tradectrl::kOrderStateOpen;
  win::CopyToField(rows[2].szStock, "000001");
  ScriptedAnswerSet set;
  set.recordSize = sizeof(tagOrdwinOrderRow);
  set.records = Rows(rows);
  // Both accounts get this one answer of three rows, so the list grows from 3 lines to 6 as the
  // second is read.
  control_.SetAnswer(kQueryConnectId, tradectrl::kOrdersQuery, 1, set);

  EXPECT_EQ(Answer(list, tradectrl::kFillsQuery), 0) << "not the list's query";
  // The second account is answered first: answers are matched by account index, not by the order
  // of sending.
  EXPECT_EQ(Answer(list, tradectrl::kOrdersQuery, 1), 1);
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(Answer(list, tradectrl::kOrdersQuery, 1), 0) << "answered already";
  EXPECT_EQ(Answer(list, tradectrl::kOrdersQuery, 0), 1);
  EXPECT_EQ(list.GetItemCount(), 6);
  EXPECT_EQ(list.GetCellText(2, 0), "600000");
  EXPECT_EQ(list.GetCellText(9, 0), "未成交") << "the state column the list draws itself";
}

TEST_F(QueryListTest, AnAnswerWithMoreRowsThanRoomGivesTheRoomAndARefusalShowsItsMessage) {
  CZylList_HoldStock list;
  Make(list);
  const tagAns_Fun1020_Ext account = Account("F1");
  list.OnSetHoldInfo(&account, 1, 1, 0, 0);
  std::vector<tagAns_Fun1023> rows(ordwin::kMaxRows + 1);
  // Fills the whole field and leaves no NUL, so a reader that looks for the end of the text would
  // run into the next field.
  for (tagAns_Fun1023& row : rows) std::memset(row.szStockName, 'N', sizeof row.szStockName);
  ScriptedAnswerSet set;
  set.recordSize = sizeof(tagAns_Fun1023);
  set.records = Rows(rows);
  // Any code but 000 is a refusal, yet the rows that came with it are still shown, and the status
  // is kStatusAnswered with the control's message, not kStatusFailed.
  set.code = "001";
  set.message = "资金不足";
  control_.SetAnswer(kQueryConnectId, tradectrl::kHoldingsQuery, 1, set);
  ASSERT_EQ(Answer(list, tradectrl::kHoldingsQuery), 1);
  EXPECT_EQ(list.GetItemCount(), ordwin::kMaxRows);
  EXPECT_EQ(list.GetCellText(2, 0), std::string(16, 'N')) << "a text filling its field is read with its width";
  ASSERT_FALSE(owner_.statuses.empty());
  EXPECT_EQ(owner_.statuses.back(), std::make_pair(int{ordwin::kStatusAnswered}, std::string("资金不足")));
}

TEST_F(QueryListTest, ARefusedSendSaysSoAndAnUnansweredQueryTimesOut) {
  // Time now moves only by Advance, so the time-out is reached without waiting.
  win::ManualClock& clock = win::UseManualClock();
  CZylList_Made list;
  Make(list);
  list.SetTimeOut(5);
  const tagAns_Fun1020_Ext account = Account("F1");
  control_.sendResult = 0;
  list.OnSetHoldInfo(&account, 1, 1, 0);
  EXPECT_EQ(owner_.statuses.back(), std::make_pair(int{ordwin::kStatusFailed}, std::string("发送失败...")));
  control_.sendResult = 1;
  // Sends again for the account already set; the first attempt failed at the send and left nothing
  // to time out.
  list.QueryAll();
  // 6000 milliseconds pass the limit of 5 seconds set above.
  clock.Advance(6000);
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) win::HandleMessage(msg);
  EXPECT_EQ(owner_.statuses.back(), std::make_pair(int{ordwin::kStatusFailed}, std::string("请求响应超时...")));
  EXPECT_EQ(Answer(list, tradectrl::kFillsQuery), 0) << "a timed-out query's late answer is not read";
  // The clock is shared by the whole program, so it is put back for the tests that follow.
  win::UseRealClock();
}

TEST_F(QueryListTest, AnAnswerCodeSucceedsOnlyAsThreeZerosAndItsNul) {
  const std::pair<const char*, bool> cases[] = {{"000", true}, {"000 ", false}, {"001", false}, {"", false}};
  for (const auto& [code, succeeded] : cases) {
    tagTradeAnsHead head{};
    // Copies the characters without their NUL; the zeroed head supplies it. For "000" the fourth
    // byte stays 0, while "000 " puts a blank there and fails.
    std::memcpy(head.szCode, code, std::strlen(code));
    EXPECT_EQ(ordwin::AnswerSucceeded(head), succeeded) << '"' << code << '"';
  }
}

TEST_F(QueryListTest, SavedColumnsKeepWidthsAndOrderAndAForeignTableIsRefused) {
  CZylList_Made list;
  Make(list);
  const int count = list.CurrentFieldSet()->columnCount;
  std::vector<ZylLISTCTRL_HEAD> saved(static_cast<std::size_t>(count));
  ASSERT_EQ(list.GetSavedColumns(saved.data(), count), count);
  // Place 1 now holds column 2 and place 2 holds column 1; the width set next therefore belongs to
  // column 2, which is how it is looked up below.
  std::swap(saved[1], saved[2]);
  saved[1].nWidth = 123;
  ASSERT_TRUE(list.ApplySavedColumns(saved.data(), count - 1)) << "a table saved shorter than the list";
  EXPECT_EQ(list.GetDisplayColumnHead(1), 2);
  EXPECT_EQ(list.GetHeadDef(2)->nWidth, 123);

  // Each refused table is the accepted one with a single change, so the refusal can come only from
  // that change.
  std::vector<ZylLISTCTRL_HEAD> foreign = saved;
  foreign[3].nOffset = 4000;
  EXPECT_FALSE(list.ApplySavedColumns(foreign.data(), count)) << "a field outside the row";
  foreign = saved;
  foreign[4].bColumn = foreign[5].bColumn;
  EXPECT_FALSE(list.ApplySavedColumns(foreign.data(), count)) << "a column twice";
  // The vector holds just count entries, so this table has to be refused by its number, before any
  // entry is read.
  EXPECT_FALSE(list.ApplySavedColumns(saved.data(), count + 1)) << "more columns than the list has";
  EXPECT_EQ(list.GetHeadDef(2)->nWidth, 123) << "refused tables leave the columns";
}

TEST_F(QueryListTest, CancellingAnOpenOrderSendsItsContractAfterTheConfirmation) {
  CZylList_Order list;
  Make(list);
  const tagAns_Fun1020_Ext account = Account("F1");
  // With 1 as the last argument, where the query tests pass 0, no query goes out; the one request
  // counted below is the cancel.
  list.OnSetHoldInfo(&account, 1, 1, 1);
  std::vector<tagOrdwinOrderRow> rows(2);
  for (tagOrdwinOrderRow& row : rows) {
    win::CopyToField(row.szFundAccount, "F1");
    win::CopyToField(row.szStock, "600000");
  }
  win::CopyToField(rows[0].szContract, "C1");
  rows[0].cState = tradectrl::kOrderStateFilled;
  win::CopyToField(rows[1].szContract, "C2");
  rows[1].cState = tradectrl::kOrderStateOpen;
  list.SetListData(rows.data(), 2);
  list.SetCursorLine(1);
  // The reply to the box is set up before the call that opens it. The cancel goes out on Yes, for
  // the cursor line's order C2.
  win::UiDriver::Instance().ExpectMessageBox(IDYES);
  EXPECT_EQ(list.CancelSelected(), 1);
  ASSERT_EQ(control_.sent.size(), 1u);
  const auto& cancel = *reinterpret_cast<const tagReq_Fun1011*>(control_.sent[0].record.data());
  EXPECT_EQ(control_.sent[0].block.nRequestCode, tradectrl::kCancel);
  EXPECT_EQ(win::FieldText(cancel.szContract), "C2");
  EXPECT_TRUE(win::FieldText(cancel.account.szPassword) == "secret") << "where the control reads it";

  list.SetCursorLine(0);
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  EXPECT_EQ(list.CancelSelected(), 0) << "a filled order is not cancellable";
}

TEST_F(QueryListTest, TheTabKeysPickTheirTabsAndTellTheParent) {
  CZylDockViewTab tabs;
  ASSERT_TRUE(tabs.Create(&owner_, 1001, RECT{0, 0, 400, 26}));
  for (int index = 0; index < CZylDockViewTab::kTabCount; ++index) {
    EXPECT_TRUE(tabs.OnRepondKey(CZylDockViewTab::kTabKeys[index], 1));
    EXPECT_EQ(tabs.GetCurTab(), index);
  }
  EXPECT_FALSE(tabs.OnRepondKey(120, 1)) << "F9";
  // One code for each tab, in the order of the keys; the key that is no tab's adds none.
  EXPECT_EQ(owner_.codes, (std::vector<int>{47001, 47002, 47003, 47004}));
}

}  // namespace
