// The send dialog's road end to end: the marquee goes through the built relay program to the web-service
// stand-in, which keeps it; a service that keeps failing brings the one question.  The relay answers in real
// time while the dialog's loop moves the manual clock on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ModuleResources.h"
#include "core/ZylQorBrevResource.h"
#include "marquee_road_support.h"
#include "publish/MarqueeRecords.h"
#include "senddlg/SendDtDlg.h"
#include "tickerra_test_support.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/Texts.h"

namespace {

using win::UiKind;
using zyltest::Utf8;

constexpr char kInsertOperation[] = "InsertOutLineByXml";
// A marquee with markup in its text, as the publishing view writes it.
const tickerra::MarqueeDocument kMarquee{.userId = "001001000001",
                                         .userName = "zmduser",
                                         .groupList = "G1,",
                                         .displayKind = 1,
                                         .beginTime = "2026-01-01 00:00:00",
                                         .endTime = "2026-01-01 23:59:59",
                                         .text = "开盘提示 <http://www.zylmar.example/agenda> & 问答",
                                         .time = "2026-01-01 12:00:00"};

class MarqueeSendRoadTest : public TickerraRootTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TickerraRootTest::SetUp());
    driver_.Reset();
    zylfc::ClearNotices();
    ASSERT_NO_FATAL_FAILURE(road_.Start(relayOptions_));
    ASSERT_NO_FATAL_FAILURE(road_.LoadOutlines(""));
    resource_.m_strServiceUrl = road_.Address().c_str();
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    zylfc::ClearNotices();
    TickerraRootTest::TearDown();
  }

  // Runs the dialog over the marquee until it ends by itself, the clock moving on with its loop; the user
  // gives these answers to the questions.
  INT_PTR Send(CSendDtDlg& dialog, const std::vector<int>& answers = {}) {
    dialog.m_strBody = tickerra::MakeMarqueeXml(kMarquee);
    driver_.ExpectDialog(CSendDtDlg::kTemplateId, {tickerra_test::RunUntilTheRelayEndsIt(*clock_)});
    for (int answer : answers) driver_.ExpectMessageBox(answer);
    return dialog.DoModal();
  }
  std::size_t InsertCalls() {
    std::size_t count = 0;
    for (const zylwebsvc::WebServiceCall& call : road_.Service().Calls()) count += call.operation == kInsertOperation;
    return count;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  std::vector<std::string> relayOptions_;  // set before SetUp
  tickerra_test::OutlineRoad road_;
  const tickerra::ModuleResourceScope resources_;
  CZylQorBrevResource resource_;
};

TEST_F(MarqueeSendRoadTest, TheServiceKeepsTheMarqueeAndTheDialogEndsWithItsAnswer) {
  CSendDtDlg dialog;

  ASSERT_EQ(Send(dialog), IDOK);
  EXPECT_EQ(dialog.m_strResult, "消息发送成功");
  const std::vector<zylwebsvc::OutlineRecord> records = road_.Service().OutlineRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type, Utf8(u8"走马灯"));
  EXPECT_EQ(records[0].senderId, "001001000001");
  EXPECT_EQ(records[0].title, "1");
  EXPECT_EQ(records[0].content, Utf8(u8"开盘提示 <http://www.zylmar.example/agenda> & 问答")) << "the text, unescaped once";
}

TEST_F(MarqueeSendRoadTest, AServiceThatKeepsFailingIsTriedNineTimesThenTheUserDecides) {
  road_.Service().FailOperation(kInsertOperation, "disk full");
  CSendDtDlg dialog;

  EXPECT_EQ(Send(dialog, {IDCANCEL}), IDCANCEL);
  EXPECT_EQ(InsertCalls(), 9u);
  EXPECT_TRUE(road_.Service().OutlineRecords().empty());
  EXPECT_EQ(driver_.Records(UiKind::MessageBox).size(), 1u);
  const std::vector<zylfc::HostNotice> notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].text.starts_with("消息发送失败")) << notices[0].text;
}

// The service keeps the marquee and holds its answer until the relay has given up on the call (one second):
// whether it is published is unknown.  The dialog sends it again only when the user says so, and the service,
// which keeps one record per document, takes the re-send without publishing it twice.
class LateMarqueeServiceTest : public MarqueeSendRoadTest {
 protected:
  LateMarqueeServiceTest() { relayOptions_ = {"--soap-timeout=1000"}; }
};

TEST_F(LateMarqueeServiceTest, AMarqueeAnsweredLateIsKeptOnceAndSentAgainOnlyWhenTheUserSaysSo) {
  road_.Service().HoldAnswers(kInsertOperation);
  CSendDtDlg declined;
  EXPECT_EQ(Send(declined, {IDCANCEL}), IDCANCEL);
  EXPECT_TRUE(declined.m_bFateUnknown);
  EXPECT_EQ(InsertCalls(), 1u) << "nothing was sent again unasked";
  EXPECT_EQ(road_.Service().OutlineRecords().size(), 1u);
  const std::vector<win::UiRecord> questions = driver_.Records(UiKind::MessageBox);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "走马灯服务没有及时应答，走马灯可能已经发布。是否再发送一次？");

  // Asked again, the user lets it go once more, by which time the service answers at once.
  CSendDtDlg resent;
  resent.m_strBody = tickerra::MakeMarqueeXml(kMarquee);
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {tickerra_test::RunUntilTheRelayEndsIt(*clock_)});
  driver_.ExpectMessageBox({win::ui::Call([this] { road_.Service().ReleaseAnswers(kInsertOperation); }),
                            win::ui::Press(IDOK)});
  EXPECT_EQ(resent.DoModal(), IDOK);
  EXPECT_FALSE(resent.m_bFateUnknown);
  EXPECT_EQ(InsertCalls(), 3u);
  EXPECT_EQ(road_.Service().OutlineRecords().size(), 1u) << "the same marquee is published once";
}

// The publisher logs off while the question is up and the next user logs in; an OK given then is nobody's: the
// marquee does not go out again in the next user's session.  The relay serves packets in order, so the next
// publish's call comes after any re-send.
TEST_F(LateMarqueeServiceTest, AnOkAfterTheUserChangedSendsNothingInTheNextUsersSession) {
  resource_.m_strUserID = "001001000001";
  road_.Service().HoldAnswers(kInsertOperation);
  CSendDtDlg asked;
  asked.m_strBody = tickerra::MakeMarqueeXml(kMarquee);
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {tickerra_test::RunUntilTheRelayEndsIt(*clock_)});
  driver_.ExpectMessageBox({win::ui::Call([this] {
                              resource_.OnCloseUserDocument();
                              resource_.m_strUserID = "001001000002";
                              resource_.m_strServiceUrl = road_.Address().c_str();
                            }),
                            win::ui::Press(IDOK)});
  EXPECT_EQ(asked.DoModal(), IDCANCEL);

  road_.Service().ReleaseAnswers(kInsertOperation);
  CSendDtDlg next;
  EXPECT_EQ(Send(next), IDOK);
  EXPECT_EQ(InsertCalls(), 2u) << "the first user's marquee went again in the next user's session";
}

// A marquee of unknown fate, sent again at the user's word and refused then until he gives up: the first one may
// still be published (it is), so the dialog ends with its fate unknown, never as a plain failure.
TEST_F(LateMarqueeServiceTest, AMarqueeRefusedAfterAnUnknownFateEndsWithItsFateUnknown) {
  road_.Service().HoldAnswers(kInsertOperation);
  CSendDtDlg dialog;
  dialog.m_strBody = tickerra::MakeMarqueeXml(kMarquee);
  driver_.ExpectDialog(CSendDtDlg::kTemplateId, {tickerra_test::RunUntilTheRelayEndsIt(*clock_)});
  driver_.ExpectMessageBox({win::ui::Call([this] {
                              road_.Service().ReleaseAnswers(kInsertOperation);
                              road_.Service().FailOperation(kInsertOperation, "disk full");
                            }),
                            win::ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDCANCEL);  // refused nine times in a row: go on? no
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(road_.Service().OutlineRecords().size(), 1u);
  EXPECT_TRUE(dialog.m_bFateUnknown);
}

}  // namespace
