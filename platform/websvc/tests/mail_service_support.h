// What the mail service's tests share: requests written as the relay writes them, posted to a stand-in, and
// the pieces of mailbox fixtures.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "websvc/WebServiceStandIn.h"
#include "zyltest/TempFolder.h"

namespace mailtest {

inline constexpr char kUser[] = "001001000001";
inline constexpr char kOtherUser[] = "001001000003";
inline constexpr char kWord[] = "WORDS";
// MD5 of "15/12/2026" + user id + kWord, and of the next day for kUser.
inline constexpr char kUserToken[] = "5d6eb0df99834712be8c836d477c0658";
inline constexpr char kOtherUserToken[] = "4a7c174588df8fda243f2d7d3552f7fe";
inline constexpr char kUserTokenNextDay[] = "a0ca0f38cbfc235b2014ccdb6679a639";

inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Local time of the day, whatever the time zone.
inline std::time_t LocalTime(int year, int month, int day, int hour = 12) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

inline std::string Field(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

// A null input as the relay writes it.
inline std::string Nil(const std::string& name) { return "<" + name + " xsi:nil=\"1\"/>"; }

// A mail of a mailbox fixture, on a line of its own, sent to the owner by 001001000005.
inline std::string MailElement(const std::string& element, const std::string& owner, int infoId,
                               const std::string& title, int size, int dtCount, const std::string& content,
                               const std::string& inputTime = "2026-12-14T09:30:00") {
  return "<" + element + " Owner=\"" + owner + "\">" + Field("InfoID", std::to_string(infoId)) +
         Field("SendToID", owner) + Field("ChaoSender", "") + Field("FromUserID", "001001000005") +
         Field("FromUserName", "chenjing@zylmar") + Field("InputTime", inputTime) + Field("Title", title) +
         Field("InfoSize", std::to_string(size)) + Field("DtCount", std::to_string(dtCount)) +
         Field("ShortContent", "<![CDATA[" + content + "]]>") + "</" + element + ">\n";
}

inline std::string MailboxFixture(const std::string& mails) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Mailbox>\n" + mails + "</Mailbox>\n";
}

// A request as the relay writes it.
inline std::string Request(const std::string& operation, const std::string& parameters) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
         " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body><" +
         operation + " xmlns=\"http://tempuri.org/\">" + parameters + "</" + operation +
         "></soap:Body></soap:Envelope>";
}

struct Reply {
  int status = 0;
  std::string body;
};

inline Reply Post(const zylwebsvc::WebServiceStandIn& standIn, const std::string& operation,
                  const std::string& parameters) {
  httplib::Client client("127.0.0.1", standIn.Port());
  const httplib::Headers headers{{"SOAPAction", "\"http://tempuri.org/" + operation + "\""}};
  const httplib::Result result =
      client.Post("/mail/EmailInfo.asmx", headers, Request(operation, parameters), "text/xml; charset=utf-8");
  return result ? Reply{result->status, result->body} : Reply{};
}

// Whether the reply is a fault whose text is `fault` (as the answer escapes it).
inline bool IsFault(const Reply& reply, const std::string& fault) {
  return reply.status == 500 && reply.body.find("<faultstring>" + fault + "</faultstring>") != std::string::npos;
}

// The text with the first `what` in it replaced by `by`.
inline std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  return text.replace(text.find(what), what.size(), by);
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

template <typename Mail>
std::vector<int> IdsOf(const std::vector<Mail>& mails) {
  std::vector<int> ids;
  for (const Mail& mail : mails) ids.push_back(mail.infoId);
  return ids;
}

// A started stand-in serving a mailbox fixture on 2026-12-15 12:00 (local time, the clock now_), with kWord as
// the token's word unless the test says otherwise.
class MailStandInTest : public ::testing::Test {
 protected:
  MailStandInTest(std::string folderName, std::string mailbox, bool withWord = true)
      : folder_(std::move(folderName)), mailbox_(std::move(mailbox)), withWord_(withWord) {}

  void SetUp() override {
    WriteFile(mailboxFile_, mailbox_);
    if (withWord_) standIn_.SetMailTokenWord(kWord);
    standIn_.SetMailClock([this] { return now_.load(); });
    std::string reason;
    ASSERT_TRUE(standIn_.LoadMailbox(mailboxFile_, reason)) << reason;
    ASSERT_TRUE(standIn_.Start());
  }

  Reply Call(const std::string& operation, const std::string& parameters) const {
    return Post(standIn_, operation, parameters);
  }

  // A request the service must refuse with a fault.
  struct FaultCase {
    const char* what;
    std::string operation;
    std::string parameters;
    std::string fault;  // as the answer escapes it
  };

  void ExpectFaults(const std::vector<FaultCase>& cases) const {
    for (const FaultCase& c : cases) {
      const Reply reply = Call(c.operation, c.parameters);
      EXPECT_TRUE(IsFault(reply, c.fault)) << c.what << ": " << reply.body;
    }
  }

  zyltest::TempFolder folder_;
  const std::string mailbox_;
  const bool withWord_;
  const std::filesystem::path mailboxFile_ = folder_.Path() / "Mailbox.xml";
  std::atomic<std::time_t> now_ = LocalTime(2026, 12, 15);
  zylwebsvc::WebServiceStandIn standIn_{folder_.Path()};
};

}  // namespace mailtest
