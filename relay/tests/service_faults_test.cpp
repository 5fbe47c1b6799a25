// What the relay makes of the ways a web service can answer, or fail to: the call fails with its failure
// answer, and the relay goes on serving.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/Socket.h"
#include "transmitter_fixture.h"
#include "zylxml/XmlShape.h"
#include "zylxml/XmlTestShapes.h"

namespace relaytest {
namespace {

constexpr std::size_t kAnswerLimit = 4096;

RelaySettings FaultSettings() {
  RelaySettings settings = QuickSettings();
  settings.soap.timeoutMs = 300;
  settings.soap.maxAnswerBytes = kAnswerLimit;
  return settings;
}

class ServiceFaultsTest : public TransmitterTest {
 protected:
  ServiceFaultsTest() : TransmitterTest(FaultSettings()) { RegisterAll(); }

  // Command 517 answered by the script; its answer.
  ReceivedAnswer AskForMonitoredUsers(const ScriptedAnswer& script) {
    m_services.Script("GetAllMonitorUser", script);
    m_window.answers.clear();
    Send(kCmdGetAllMonitorUser, {0}, m_window);
    return m_window.answers.empty() ? ReceivedAnswer{} : m_window.answers.front();
  }
};

const std::string kFailure = "获取监控组用户失败，原因：发送WebService调用过程失败！";

TEST_F(ServiceFaultsTest, AnswersOfEveryFormAreReadOrRefused) {
  const std::string withEntities =
      "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY f SYSTEM \"file:///etc/passwd\">]>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<GetAllMonitorUserResponse "
      "xmlns=\"http://tempuri.org/\"><GetAllMonitorUserResult>&a;&f;</GetAllMonitorUserResult>"
      "</GetAllMonitorUserResponse></soap:Body></soap:Envelope>";
  struct Case {
    const char* name;
    ScriptedAnswer script;
    bool failed;
    std::string text;  // GBK
  };
  const std::vector<Case> cases = {
      {"chunked",
       {200, AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", "<U>1</U>"}}), true},
       false,
       "<U>1</U>"},
      {"nil result",
       {200, AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", std::nullopt}, {"Error", std::nullopt}})},
       false,
       ""},
      {"service error",
       {200, AnswerBody("GetAllMonitorUser", {{"Error", "busy"}})},
       true,
       "获取监控组用户失败，原因：busy"},
      {"fault", {500, FaultBody("Server was unable to process request.")}, true, kFailure + "801901f4"},
      {"not found", {404, "no such service"}, true, kFailure + "80190194"},
      {"not xml", {200, "<<<"}, true, kFailure + "80004005"},
      {"another operation's answer",
       {200, AnswerBody("GetOutLineInfo", {{"GetOutLineInfoResult", "x"}})},
       true,
       kFailure + "80004005"},
      {"a document type with entities", {200, withEntities}, true, kFailure + "80004005"},
      {"too large",
       {200, AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", std::string(kAnswerLimit, 'x')}})},
       true,
       kFailure + "80004005"},
      {"too large in chunks",
       {200, AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", std::string(kAnswerLimit, 'x')}}), true},
       true,
       kFailure + "80004005"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto answer = AskForMonitoredUsers(testCase.script);
    EXPECT_EQ(answer.command, kCmdGetAllMonitorUser);
    EXPECT_EQ(answer.failed, testCase.failed);
    EXPECT_EQ(Utf8(answer.text), Utf8(testCase.text));
  }
}

// A call that changes something is of unknown fate when a gateway before the service lost its answer (502,
// 504): the service may have done it.  The service's own refusal (a fault) and a call that reached no
// operation (404) are plain failures.
TEST_F(ServiceFaultsTest, AnAnswerAGatewayLostIsOfUnknownFateAndARefusalIsNot) {
  std::vector<BYTE> mail =
      Record(5688).Text(0, "001000000002").Text(5048, "t").Text(5560, "001000000001").Text(5640, "1").Bytes();
  const std::vector<BYTE> body = TextPayload("<p>x</p>");
  mail.insert(mail.end(), body.begin(), body.end());
  const struct {
    const char* name;
    ScriptedAnswer script;
    bool fateUnknown;
  } cases[] = {
      {"fault", {500, FaultBody("Server was unable to process request.")}, false},
      {"not found", {404, "no such service"}, false},
      {"bad gateway", {502, "upstream answered nothing usable"}, true},
      {"gateway time-out", {504, "upstream timed out"}, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    m_services.Script("InsertAllEmailInfo", testCase.script);
    m_window.answers.clear();
    Send(kCmdInsertAllEmailInfo, mail, m_window);
    ASSERT_EQ(m_window.answers.size(), 1u);
    const std::optional<RelayAnswer> answer = ReadRelayAnswer(m_window.answers[0].bytes);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->bFailed);
    EXPECT_EQ(answer->bFateUnknown, testCase.fateUnknown) << answer->strText;
  }
}

TEST_F(ServiceFaultsTest, NilIsNotAnAnswer) {
  m_services.Script(
      "GetMailboxInfo",
      {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", std::nullopt}, {"Error", std::nullopt}})});
  Send(kCmdGetMailboxInfo, TextPayload("u1"), m_window);
  ASSERT_EQ(m_window.answers.size(), 1u);
  EXPECT_TRUE(m_window.answers[0].failed);
  EXPECT_EQ(Utf8(m_window.answers[0].text), Utf8("未取得任何信息"));
}

TEST_F(ServiceFaultsTest, AServiceThatHangsFailsAfterTheTimeOutAndTheRelayGoesOn) {
  const auto hung = AskForMonitoredUsers({200, AnswerBody("GetAllMonitorUser", {}), false, true});
  EXPECT_TRUE(hung.failed);
  EXPECT_EQ(Utf8(hung.text), Utf8(kFailure + "8007274c"));

  const auto next = AskForMonitoredUsers({200, AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", "ok"}})});
  EXPECT_FALSE(next.failed);
  EXPECT_EQ(next.text, "ok");
}

TEST_F(ServiceFaultsTest, AServiceThatResetsTheConnectionFailsAndTheRelayGoesOn) {
  ResettingServer resetting;
  Send(kCmdSetServiceUrl,
       ServiceAddressPayload(ServiceType::OfflineInformation,
                             "http://127.0.0.1:" + std::to_string(resetting.Port()) + "/OutlineInfo.asmx"),
       nullptr);
  Send(kCmdGetAllMonitorUser, {0}, m_window);
  ASSERT_EQ(m_window.answers.size(), 1u);
  EXPECT_TRUE(m_window.answers[0].failed);
  EXPECT_EQ(Utf8(m_window.answers[0].text.substr(0, kFailure.size())), Utf8(kFailure));

  RegisterAll();
  const auto next = AskForMonitoredUsers({200, AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", "ok"}})});
  EXPECT_FALSE(next.failed);
}

// A listener whose one place in its backlog is taken: a connect to it is never answered.
class FullListener {
 public:
  FullListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(m_listener, 0);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    ::connect(m_queued, reinterpret_cast<sockaddr*>(&address), length);
  }
  ~FullListener() {
    ::close(m_queued);
    ::close(m_listener);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;
  int Port() const { return m_port; }

 private:
  int m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int m_queued = ::socket(AF_INET, SOCK_STREAM, 0);
  int m_port = 0;
};

RelaySettings TwoSecondCalls() {
  RelaySettings settings = QuickSettings();
  settings.soap.timeoutMs = 2000;
  return settings;
}

class OneTimeOutTest : public TransmitterTest {
 protected:
  OneTimeOutTest() : TransmitterTest(TwoSecondCalls()) {}
  ~OneTimeOutTest() override { SockSetResolver(nullptr); }
};

// A call has one time-out for all of it, which the relay counts on when it decides whether an answer can still
// come within its requester's wait: a name server that takes most of it leaves only the rest for the connect,
// so a service whose name is slow to find and whose connect hangs fails within that one time-out.
TEST_F(OneTimeOutTest, ASlowNameAndAHangingConnectShareOneTimeOut) {
  constexpr std::chrono::milliseconds kNamePace{1800};
  SockSetResolver([=](const std::string&) -> std::optional<std::uint32_t> {
    std::this_thread::sleep_for(kNamePace);  // the name server's pace
    return htonl(INADDR_LOOPBACK);
  });
  const FullListener listener;
  Send(kCmdSetServiceUrl,
       ServiceAddressPayload(ServiceType::OfflineInformation,
                             "http://slow.example:" + std::to_string(listener.Port()) + "/OutlineInfo.asmx"),
       nullptr);

  const auto start = std::chrono::steady_clock::now();
  Send(kCmdGetAllMonitorUser, {0}, m_window);
  const auto took = std::chrono::steady_clock::now() - start;

  ASSERT_EQ(m_window.answers.size(), 1u);
  EXPECT_TRUE(m_window.answers[0].failed);
  // One time-out is 2 s; a connect given a time-out of its own would end no earlier than the name's pace and a
  // whole time-out after it, however fast the machine.
  EXPECT_LT(took, kNamePace + std::chrono::milliseconds(TwoSecondCalls().soap.timeoutMs));
}

// The answer to command 517 with attributes written into the start tag of an element.
std::string MonitoredUsersAnswer(const std::string& result, const std::string& element, const std::string& attributes) {
  std::string body = AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", result}});
  return body.insert(body.find("<" + element) + 1 + element.size(), attributes);
}

// Answers up to the size limit: their shape is what bounds the reading.
class AnswerShapesTest : public TransmitterTest {
 protected:
  AnswerShapesTest() { RegisterAll(); }
};

TEST_F(AnswerShapesTest, ShapesThatParseSuperlinearlyAreRefusedAndThoseAtTheLimitsRead) {
  using zylxml::testing::Attributes;
  // The envelope declares two namespaces and the response element one.
  const std::string namespacesUpToTheLimit =
      zylxml::testing::NamespaceDeclarations(zylxml::kMaxNamespaceDeclarations - 3);
  std::string gbkAnswer = AnswerBody("GetAllMonitorUser", {{"GetAllMonitorUserResult", "用户"}});
  gbkAnswer.replace(gbkAnswer.find("utf-8"), 5, "GB2312");
  const struct {
    const char* name;
    std::string body;
    bool failed;
    std::string text;  // GBK
  } cases[] = {
      {"forty thousand attributes", MonitoredUsersAnswer("ok", "GetAllMonitorUserResult", Attributes(40000)), true,
       kFailure + "80004005"},
      {"attributes at the limit",
       MonitoredUsersAnswer("ok", "GetAllMonitorUserResult", Attributes(zylxml::kMaxAttributesPerElement)), false,
       "ok"},
      {"namespace declarations at the limit",
       MonitoredUsersAnswer("ok", "GetAllMonitorUserResponse", namespacesUpToTheLimit), false, "ok"},
      {"one namespace declaration over the limit",
       MonitoredUsersAnswer("ok", "GetAllMonitorUserResponse", namespacesUpToTheLimit + " xmlns:over='urn:o'"), true,
       kFailure + "80004005"},
      {"an answer in GBK", gbkAnswer, false, "用户"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_services.Script("GetAllMonitorUser", {200, c.body});
    m_window.answers.clear();
    Send(kCmdGetAllMonitorUser, {0}, m_window);
    ASSERT_EQ(m_window.answers.size(), 1u);
    EXPECT_EQ(m_window.answers[0].failed, c.failed);
    EXPECT_EQ(Utf8(m_window.answers[0].text), Utf8(c.text));
  }
}

}  // namespace
}  // namespace relaytest
