// The receive road end to end: the module under a host of the test's own, the built relay program started as
// the runner starts it (in a windows folder of the test's own), and the web-service stand-in answering the mail
// operations from a mailbox of the test's.  The module runs on the manual clock; the relay and the service
// answer in real time, so the test waits (bounded) for what they bring.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/PostwickResource.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailBaseWnd.h"
#include "host/ZylHost.h"
#include "mail_road_support.h"
#include "views/ZylMailInfoView.h"
#include "websvc/WebServiceStandIn.h"
#include "win/copydata.h"
#include "win/path.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace postwick_test;

constexpr char kServicePath[] = "EmailWebService";
constexpr char kStoreFailedText[] = "邮件保存失败，未收取的邮件仍留在服务器上";

struct FixtureMail {
  int infoId;
  const char* inputTime;
  const char* title;  // UTF-8
};

// A mailbox fixture (UTF-8) with the mails waiting for owner.
std::string MailboxFixture(const std::string& owner, const std::vector<FixtureMail>& mails) {
  std::string xml = "<Mailbox>";
  for (const FixtureMail& mail : mails) {
    xml += "<Mail Owner=\"" + owner + "\">" + Element("InfoID", std::to_string(mail.infoId)) +
           Element("SendToID", owner) + "<ChaoSender></ChaoSender>" + Element("FromUserID", "001001000003") +
           Element("FromUserName", "lilei@zylmar") + Element("InputTime", mail.inputTime) +
           Element("Title", mail.title) + Element("InfoSize", "64") + Element("DtCount", "0") +
           Element("ShortContent", std::string(Utf8(u8"<![CDATA[<p>正文 <b>")) + std::to_string(mail.infoId) +
                                             "</b></p>]]>") + "</Mail>";
  }
  return xml + "</Mailbox>";
}

const std::vector<FixtureMail> kThreeMails = {
    {301, "2025-12-31T24:00:00", Utf8(u8"季度报告")},  // hour 24 of the year's last day
    {302, "2026-01-01T08:15:00", Utf8(u8"会议通知")},
    {303, "2026-01-01T09:40:30", "Weekly figures"},
};

class ReceiveRoadTest : public MailRoadTest {
 protected:
  // The mailbox and the service word, then the module started and logged in with the stand-in as mail service.
  void StartModule(const std::string& mailbox, const std::string& serviceWord = kTokenWord) {
    ASSERT_NO_FATAL_FAILURE(LoadMailbox(mailbox, serviceWord));
    ASSERT_NO_FATAL_FAILURE(MailRoadTest::StartModule());
  }

  void Press() {
    frame_->SendMessage(WM_COMMAND, postwick::kReceiveCommand, 0);
    win::PumpMessages();
  }
  void Advance(std::uint64_t milliseconds) {
    clock_->Advance(milliseconds);
    win::PumpMessages();
  }
  template <class Condition>
  void PumpUntil(Condition condition, const char* what) {
    ASSERT_TRUE(zyltest::PumpUntil(condition)) << what;
  }

  std::size_t CountOf(const std::string& operation) const {
    return std::ranges::count(Operations(), operation);
  }
  std::string Status() const {
    return std::string(frame_->m_pStatusToolBar->GetButtonText(postwick::kStatusButton));
  }
  std::string ReceiveCaption() const {
    return std::string(frame_->m_pMainToolBar->GetButtonText(postwick::kReceiveCommand));
  }
  std::vector<std::string> StoredSubjects() const {
    std::vector<std::string> subjects;
    for (const MailRecord& mail : frame_->m_pInfoView->m_MailDb.QueryMails("SELECT * FROM MailInfo ORDER BY MAIL_ID"))
      subjects.push_back(std::string(mail.strSubject) + " " + std::string(mail.strDate));
    return subjects;
  }
  // Everything the module had sent before reaches the service before this: the relay serves in order.
  void WaitForAllSent() {
    const std::size_t before = CountOf("GetMailboxInfo");
    frame_->RequestMailboxInfo();
    PumpUntil([&] { return CountOf("GetMailboxInfo") == before + 1 && Status() == "邮件列表已成功获取"; },
              "the mailbox asked once more");
  }
};

TEST_F(ReceiveRoadTest, ThreeWaitingMailsAreFetchedASecondApartStoredAndDeleted) {
  ASSERT_NO_FATAL_FAILURE(StartModule(MailboxFixture(kUserId, kThreeMails)));
  Press();
  PumpUntil([&] { return frame_->PendingMailIds().size() == 3; }, "login and mailbox");
  EXPECT_EQ(Operations(), (std::vector<std::string>{"ChenkUserPwd", "GetMailboxInfo"}));
  for (std::size_t fetched = 1; fetched <= 3; ++fetched) {
    SCOPED_TRACE(fetched);
    EXPECT_EQ(CountOf("GetMailInfoList"), fetched - 1) << "nothing before the second is up";
    Advance(1000);
    // The service records a call after it has answered it, so the delete is waited for by its record too.
    PumpUntil(
        [&] { return service_->WaitingMails(kUserId).size() == 3 - fetched && CountOf("DeleteEmailInfo") == fetched; },
        "fetched, stored, deleted");
    EXPECT_EQ(frame_->m_pInfoView->m_Mails.size(), fetched);
  }
  EXPECT_EQ(Operations(), (std::vector<std::string>{"ChenkUserPwd", "GetMailboxInfo", "GetMailInfoList",
                                                    "DeleteEmailInfo", "GetMailInfoList", "DeleteEmailInfo",
                                                    "GetMailInfoList", "DeleteEmailInfo"}));
  EXPECT_EQ(Status(), "邮件已接收完毕");
  EXPECT_EQ(ReceiveCaption(), "接收");
  EXPECT_EQ(service_->MailHistory(kUserId).size(), 3u);
  EXPECT_EQ(StoredSubjects(), (std::vector<std::string>{"季度报告 2026-01-01 00:00:00", "会议通知 2026-01-01 08:15:00",
                                                        "Weekly figures 2026-01-01 09:40:30"}));
  Advance(10000);
  WaitForAllSent();
  EXPECT_EQ(CountOf("ChenkUserPwd"), 1u) << "no new login after the last mail";
}

TEST_F(ReceiveRoadTest, AnEmptyMailboxEndsTheCycle) {
  ASSERT_NO_FATAL_FAILURE(StartModule(MailboxFixture("001001000009", kThreeMails)));
  Press();
  PumpUntil([&] { return CountOf("GetMailboxInfo") == 1 && frame_->m_bReceiving == 0; }, "the mailbox answer");
  EXPECT_EQ(Status(), "邮件列表已成功获取");
  EXPECT_EQ(ReceiveCaption(), "接收");
  Advance(5000);
  WaitForAllSent();
  EXPECT_EQ(CountOf("GetMailInfoList"), 0u);
}

TEST_F(ReceiveRoadTest, AWrongTokenIsRefusedAndTheRefusalShown) {
  ASSERT_NO_FATAL_FAILURE(StartModule(MailboxFixture(kUserId, kThreeMails), "OTHER"));
  Press();
  PumpUntil([&] { return frame_->m_bReceiving == 0; }, "the login answer");
  EXPECT_EQ(Status(), "用户登录邮箱失败");
  EXPECT_EQ(Operations(), std::vector<std::string>{"ChenkUserPwd"});
  EXPECT_EQ(service_->WaitingMails(kUserId).size(), 3u);
}

TEST_F(ReceiveRoadTest, StopWhileAMailIsOutFetchesNothingMoreAndLogsInNoMore) {
  ASSERT_NO_FATAL_FAILURE(StartModule(MailboxFixture(kUserId, kThreeMails)));
  Press();
  PumpUntil([&] { return frame_->PendingMailIds().size() == 3; }, "login and mailbox");
  Advance(1000);
  Press();  // stop, while the first mail's request is out
  EXPECT_EQ(ReceiveCaption(), "接收");
  PumpUntil([&] { return service_->WaitingMails(kUserId).size() == 2; }, "the mail on its way stored and deleted");
  Advance(10000);
  WaitForAllSent();
  EXPECT_EQ(CountOf("GetMailInfoList"), 1u);
  EXPECT_EQ(CountOf("ChenkUserPwd"), 1u);
  EXPECT_EQ(frame_->m_pInfoView->m_Mails.size(), 1u);
}

TEST_F(ReceiveRoadTest, AStoreThatCannotWriteSendsNoDeleteAndTheMailStaysOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartModule(MailboxFixture(kUserId, kThreeMails)));
  AdoConnection holder;
  ASSERT_TRUE(holder.Open(win::MapPath(std::string(frame_->m_pInfoView->m_MailDb.Path()))));
  Press();
  PumpUntil([&] { return frame_->PendingMailIds().size() == 3; }, "login and mailbox");
  Advance(1000);
  PumpUntil([&] { return Status() == kStoreFailedText; }, "the mail answer");
  EXPECT_EQ(ReceiveCaption(), "接收");
  Advance(5000);
  WaitForAllSent();
  EXPECT_EQ(CountOf("DeleteEmailInfo"), 0u);
  EXPECT_EQ(CountOf("GetMailInfoList"), 1u);
  EXPECT_EQ(service_->WaitingMails(kUserId).size(), 3u);
}

}  // namespace
