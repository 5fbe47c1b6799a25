#include "websvc/WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <string>

#include "websvc/SoapAnswerWriter.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace std::chrono_literals;

constexpr char kPath[] = "outline/OutlineInfo.asmx";

std::string Request(const std::string& operation) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" + operation +
         " xmlns=\"http://tempuri.org/\"><strXml>&lt;Business/&gt;</strXml></" + operation +
         "></soap:Body></soap:Envelope>";
}

struct Reply {
  int status = 0;
  std::string body;
};

// A stand-in whose fixture folder holds InsertOutLineByXml.xml, started.
class WebServiceStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.Path() / "InsertOutLineByXml.xml")
        << "<Outputs><InsertOutLineByXmlResult>true</InsertOutLineByXmlResult><InfoID>12</InfoID>"
           "<Error nil=\"true\"/></Outputs>";
    ASSERT_TRUE(standIn_.Start());
  }

  Reply Post(const std::string& operation, const std::string& body, const std::string& path = kPath) const {
    httplib::Client client("127.0.0.1", standIn_.Port());
    const httplib::Headers headers{{"SOAPAction", "\"http://tempuri.org/" + operation + "\""}};
    const httplib::Result result = client.Post("/" + path, headers, body, "text/xml; charset=utf-8");
    return result ? Reply{result->status, result->body} : Reply{};
  }

  static std::string Answer() {
    return zylwebsvc::AnswerBody("InsertOutLineByXml",
                                 {{"InsertOutLineByXmlResult", "true"}, {"InfoID", "12"}, {"Error", std::nullopt}});
  }

  zyltest::TempFolder folder_{"zylwebsvc"};
  zylwebsvc::WebServiceStandIn standIn_{folder_.Path()};
};

TEST_F(WebServiceStandInTest, AnswersFromTheFixtureAndRecordsTheCall) {
  EXPECT_EQ(standIn_.Address(kPath), "http://127.0.0.1:" + std::to_string(standIn_.Port()) + "/" + kPath);
  const Reply reply = Post("InsertOutLineByXml", Request("InsertOutLineByXml"), "outline/OutlineInfo.asmx?x=1");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, Answer());
  const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, "InsertOutLineByXml");
  EXPECT_EQ(calls[0].path, "/outline/OutlineInfo.asmx");
  EXPECT_EQ(calls[0].body, Request("InsertOutLineByXml"));
  EXPECT_EQ(calls[0].status, 200);
}

// Failing an operation answers a fault until the owner stops it; other operations answer as before.
TEST_F(WebServiceStandInTest, FailsAnOperationWhenTold) {
  standIn_.FailOperation("InsertOutLineByXml", "the store is down");
  EXPECT_EQ(Post("InsertOutLineByXml", Request("InsertOutLineByXml")).status, 500);
  EXPECT_EQ(Post("InsertOutLineByXml", Request("InsertOutLineByXml")).body,
            zylwebsvc::FaultBody("the store is down"));
  standIn_.StopFailing("InsertOutLineByXml");
  EXPECT_EQ(Post("InsertOutLineByXml", Request("InsertOutLineByXml")).body, Answer());
  const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].status, 500);
  EXPECT_EQ(calls[0].operation, "InsertOutLineByXml");
  EXPECT_EQ(calls[2].status, 200);
}

// A parameter's value picks a fixture of its own when there is one; values that can't name a file never do.
TEST_F(WebServiceStandInTest, AParameterValuePicksItsOwnFixture) {
  std::ofstream(folder_.Path() / "GetOutLineInfo.xml") << "<Outputs><R>all</R></Outputs>";
  std::ofstream(folder_.Path() / "GetOutLineInfo@UserID=001001000003.xml") << "<Outputs><R>lilei</R></Outputs>";
  const auto call = [](const std::string& parameters) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<GetOutLineInfo xmlns=\"http://tempuri.org/\">" +
           parameters + "</GetOutLineInfo></soap:Body></soap:Envelope>";
  };
  const struct {
    const char* what;
    std::string parameters;
    std::string answer;
  } cases[] = {
      {"the user's own", "<InfoID>0</InfoID><UserID>001001000003</UserID>", "lilei"},
      {"another user", "<UserID>001001000005</UserID>", "all"},
      {"no user", "<UserID/>", "all"},
      {"a value naming another folder", "<UserID>../GetOutLineInfo</UserID>", "all"},
      {"a parameter holding elements", "<UserID><x>001001000003</x></UserID>", "all"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Post("GetOutLineInfo", call(c.parameters)).body, zylwebsvc::AnswerBody("GetOutLineInfo", {{"R", c.answer}}))
        << c.what;
}

TEST_F(WebServiceStandInTest, WhatCantBeAnsweredGetsAFaultAndIsRecorded) {
  std::ofstream(folder_.Path() / "Broken.xml") << "<Answer/>";
  const struct {
    const char* what;
    std::string operation;
    std::string body;
    std::string fault;
    std::string recordedOperation;
  } cases[] = {
      {"an operation without a fixture", "GetAllMonitorUser", Request("GetAllMonitorUser"),
       "unknown operation GetAllMonitorUser", "GetAllMonitorUser"},
      {"a fixture that can't be read", "Broken", Request("Broken"),
       "the answer of Broken can't be read: the root element is not &lt;Outputs&gt;", "Broken"},
      {"a body that is no XML", "InsertOutLineByXml", "<soap:Envelope><soap:Body>",
       "malformed request: the body is no XML", ""},
      {"an action naming another operation", "GetOutLineInfo", Request("InsertOutLineByXml"),
       "malformed request: the SOAPAction", ""},
  };
  for (const auto& c : cases) {
    const Reply reply = Post(c.operation, c.body);
    EXPECT_EQ(reply.status, 500) << c.what;
    EXPECT_NE(reply.body.find("<faultstring>" + c.fault), std::string::npos) << c.what << ": " << reply.body;
    const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().operation, c.recordedOperation) << c.what;
    EXPECT_EQ(calls.back().body, c.body) << c.what;
    EXPECT_EQ(calls.back().status, 500) << c.what;
  }
}

// A body past the bound is refused before it is answered or recorded.
TEST_F(WebServiceStandInTest, RefusesABodyPastTheBound) {
  const std::string request = Request("InsertOutLineByXml");
  std::string tooLong = request;
  tooLong.insert(tooLong.find("</strXml>"), zylwebsvc::WebServiceStandIn::kMaxRequestBytes - request.size() + 1, 'x');
  EXPECT_EQ(Post("InsertOutLineByXml", tooLong).status, 413);
  EXPECT_TRUE(standIn_.Calls().empty());
}

// Stopping ends the server and keeps what it recorded; a new start listens again.
TEST_F(WebServiceStandInTest, StopsAndStartsAgain) {
  ASSERT_EQ(Post("InsertOutLineByXml", Request("InsertOutLineByXml")).status, 200);
  const int port = standIn_.Port();
  standIn_.Stop();
  EXPECT_EQ(standIn_.Port(), 0);
  EXPECT_EQ(standIn_.Calls().size(), 1u);
  httplib::Client client("127.0.0.1", port);
  EXPECT_FALSE(client.Post("/x", Request("InsertOutLineByXml"), "text/xml"));
  ASSERT_TRUE(standIn_.Start());
  EXPECT_EQ(Post("InsertOutLineByXml", Request("InsertOutLineByXml")).status, 200);
  EXPECT_TRUE(standIn_.WaitForCalls(2, 0ms));
}

}  // namespace
