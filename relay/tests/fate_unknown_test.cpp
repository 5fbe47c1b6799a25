// A service call that changes something and gets no answer in time may still have been carried out.  The relay
// answers such a call as failed with its fate unknown (failed byte 2), and tells it apart from a call the
// service refused or one that never reached it.  The service here is the stand-in on its socket, holding its
// answers until the test releases them, so they come after the relay gave up however fast the machine is.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "MsgTransmitter.h"
#include "relay_harness.h"
#include "websvc/WebServiceStandIn.h"
#include "zyltest/TempFolder.h"

namespace relaytest {
namespace {

constexpr char kSenderId[] = "001000000001";
constexpr char kRecipientId[] = "001000000002";

RelaySettings ImpatientSettings() {
  RelaySettings settings = QuickSettings();
  settings.soap.timeoutMs = 300;
  return settings;
}

// Command 132's record from the sender to the recipient, stamped, with its body.
std::vector<BYTE> StampedMail(std::string_view stamp) {
  std::vector<BYTE> bytes =
      Record(5688).Text(0, kRecipientId).Text(5048, "周报").Text(5560, kSenderId).Text(5640, stamp).Bytes();
  const std::vector<BYTE> body = TextPayload("<p>正文</p>");
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

class RelayFateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(serviceFolder_.Path() / "Mailbox.xml") << "<Mailbox/>";
    std::ofstream(serviceFolder_.Path() / "Outlines.xml") << "<Outlines/>";
    std::string reason;
    ASSERT_TRUE(service_.LoadMailbox(serviceFolder_.Path() / "Mailbox.xml", reason)) << reason;
    ASSERT_TRUE(service_.LoadOutlines(serviceFolder_.Path() / "Outlines.xml", reason)) << reason;
    service_.KeepForumPosts();
    ASSERT_TRUE(service_.Start());
    for (const ServiceType type : {ServiceType::Mail, ServiceType::Forum, ServiceType::InvestmentManagement,
                                   ServiceType::OfflineInformation})
      Send(kCmdSetServiceUrl, ServiceAddressPayload(type, service_.Address("svc.asmx")));
  }
  void TearDown() override { service_.Stop(); }

  // The request's answer, as its requester reads it.
  RelayAnswer Ask(int command, const std::vector<BYTE>& payload) {
    window_.answers.clear();
    Send(command, payload);
    EXPECT_EQ(window_.answers.size(), 1u);
    if (window_.answers.empty()) return {};
    return ReadRelayAnswer(window_.answers.front().bytes).value_or(RelayAnswer{});
  }

  void Send(int command, const std::vector<BYTE>& payload) {
    const std::vector<BYTE> packet = RequestPacket(command, payload);
    transmitter_.Receive(OwnedCopy(packet), static_cast<int>(packet.size()), window_.GetSafeHwnd());
  }

  std::size_t CallsOf(const std::string& operation) const {
    std::size_t count = 0;
    for (const zylwebsvc::WebServiceCall& call : service_.Calls()) count += call.operation == operation ? 1 : 0;
    return count;
  }

  TestFolder folder_;
  zyltest::TempFolder serviceFolder_{"fate-service"};
  zylwebsvc::WebServiceStandIn service_{serviceFolder_.Path()};
  CAnswerWindow window_;
  CMsgTransmitter transmitter_{ImpatientSettings(), [] {}};
};

// Every command whose call changes something and is answered: the call goes out once, its answer is held past
// the relay's time-out, and the requester hears the fate is unknown, never a plain failure.
TEST_F(RelayFateTest, EveryChangingCallAnsweredLateIsOfUnknownFate) {
  const std::string upload = folder_.WriteFileOnC("up\\plan.doc", "PLAN");
  const struct {
    int command;
    std::string operation;
    std::vector<BYTE> payload;
  } rows[] = {
      {kCmdModifyUser, "ModifyUser", Record(96).Text(0, kSenderId).Text(16, "李四").Bytes()},
      {kCmdInsertAllEmailInfo, "InsertAllEmailInfo", StampedMail("2026121811")},
      {kCmdCreateFile, "CreateFile", Record(276).Text(0, kSenderId).Text(16, "a.doc").Int32(272, 4).Bytes()},
      {kCmdAppendFile, "AppendFile",
       Record(102680).Text(0, kSenderId).Text(16, "DT000001.doc").Fill(272, 4, 'x').Int32(102672, 4).Bytes()},
      {kCmdSendMsgToSvr, "SendMsgToSvr", TextPayload("<Business><Note>帖子</Note></Business>")},
      {kCmdInsertMsgDt, "InsertMsgDt", Record(276).Text(0, kSenderId).Text(16, upload).Bytes()},
      {kCmdInsertOutLineByXml, "InsertOutLineByXml",
       TextPayload("<Business><UserID>001000000001</UserID><Title>t</Title></Business>")},
      {kCmdInsertOutLineDt, "InsertOutLineDt", Record(276).Text(0, kSenderId).Text(16, upload).Int32(272, 2).Bytes()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operation);
    service_.HoldAnswers(row.operation);
    const RelayAnswer answer = Ask(row.command, row.payload);
    EXPECT_EQ(answer.nCommand, row.command);
    EXPECT_TRUE(answer.bFailed);
    EXPECT_TRUE(answer.bFateUnknown) << answer.strText;
    EXPECT_EQ(CallsOf(row.operation), 1u);
    service_.ReleaseAnswers(row.operation);
  }
}

// The mail's stamp makes a re-send after an unknown fate harmless: the service keeps one mail per stamp.
TEST_F(RelayFateTest, AMailAnsweredLateIsStoredOnceAndItsResendIsTakenWithoutASecondCopy) {
  service_.HoldAnswers("InsertAllEmailInfo");
  const RelayAnswer late = Ask(kCmdInsertAllEmailInfo, StampedMail("2026121811"));
  EXPECT_TRUE(late.bFateUnknown);
  EXPECT_EQ(late.strText, "邮件服务没有及时应答，邮件可能已经发出");
  service_.ReleaseAnswers("InsertAllEmailInfo");
  EXPECT_EQ(service_.WaitingMails(kRecipientId).size(), 1u);

  const RelayAnswer again = Ask(kCmdInsertAllEmailInfo, StampedMail("2026121811"));
  EXPECT_FALSE(again.bFailed);
  EXPECT_EQ(again.strText, "成功");
  EXPECT_EQ(service_.WaitingMails(kRecipientId).size(), 1u) << "the same stamp delivers no second copy";

  EXPECT_FALSE(Ask(kCmdInsertAllEmailInfo, StampedMail("2026121812")).bFailed);
  EXPECT_EQ(service_.WaitingMails(kRecipientId).size(), 2u) << "another stamp is another mail";
}

// What is known is said so: a refusal and a call that never reached the service are plain failures.
TEST_F(RelayFateTest, ARefusalAndACallThatNeverWentOutAreNotOfUnknownFate) {
  service_.FailOperation("InsertAllEmailInfo", "busy");
  const RelayAnswer refused = Ask(kCmdInsertAllEmailInfo, StampedMail("1"));
  EXPECT_TRUE(refused.bFailed);
  EXPECT_FALSE(refused.bFateUnknown);
  EXPECT_EQ(refused.strText, "保存邮件正文失败");

  service_.Stop();
  const RelayAnswer unreached = Ask(kCmdInsertAllEmailInfo, StampedMail("2"));
  EXPECT_TRUE(unreached.bFailed);
  EXPECT_FALSE(unreached.bFateUnknown);
  EXPECT_EQ(unreached.strText, "保存邮件正文失败");
}

}  // namespace
}  // namespace relaytest
