// The offline-information service of the stand-in: marquees and offline records kept by InsertOutLineByXml and
// selected by GetOutLineInfo, and the fixture answers that serve them while no store is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_service_support.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/WebServiceStandIn.h"
#include "win/clock.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempFolder.h"
#include "zylxml/XmlText.h"

namespace {

using namespace mailtest;

const std::string kMarquee = Utf8(u8"走马灯");
const std::string kOutlineSender = "001001000005";
const std::string kOtherSender = "001001000003";

// A marquee document as the publishing view writes it.
std::string MarqueeDocument(const std::string& sender, const std::string& content, const std::string& time,
                            const std::string& receiver = "") {
  // The values go in without escaping, so a caller passes markup characters already escaped, such
  // as "a &amp; b" for "a & b".
  return "<Business>" + Field("SubOperation", kMarquee) + Field("UserID", sender) + Field("UserName", "x") +
         Field("ReciverID", receiver) + Field("ReciverGroupID", "1,2,") + Field("Title", "3") +
         "<Info>" + Field("ShortContent", content) + Field("Time", time) + "</Info></Business>";
}

// The store: two marquees of kOutlineSender (one old), one of kOtherSender, and one offline record to kUser.
const std::string kStore =
    "<Outlines>" + MarqueeDocument(kOutlineSender, "old", "2026-12-10 08:00:00") +
    MarqueeDocument(kOutlineSender, "a &amp; b", "2026-12-14 09:00:00") +
    MarqueeDocument(kOtherSender, "c", "2026-12-14 10:00:00") +
    "<Business>" + Field("SubOperation", "offline") + Field("UserID", kOtherSender) + Field("ReciverID", kUser) +
    "<Info>" + Field("Time", "2026-12-14T11:00:00") + "</Info></Business></Outlines>";

// The cases fill this by position, in the order infoType, receiverId, userId, status, startTime,
// isAll. The first five are all strings, so a swapped pair still compiles.
struct Query {
  std::string infoType, receiverId, userId, status, startTime;
  // In the cases, false is answered with one row per sender and true with the records of the
  // sender in userId.
  bool isAll = false;
};

// Writes a parameter even when its value is empty, because a request that lacks InfoType is
// answered with a fault while an empty InfoType is accepted.
std::string QueryRequest(const Query& query) {
  return Field("InfoID", "0") + Field("UserID", query.userId) + Field("InfoType", query.infoType) +
         Field("ReciverID", query.receiverId) + Field("Level", "") + Field("Title", "") + Field("OrderAsc", "true") +
         Field("Status", query.status) + Field("InputStartTime", query.startTime) + Field("InputEndTime", "") +
         Field("CheckUserID", "") + Field("CheckStatus", "") + Field("IsAll", query.isAll ? "true" : "false");
}

// CDATA carries the document as text, so that its tags aren't read as elements of strXml. A
// document that holds "]]>" would end the section early.
std::string InsertRequest(const std::string& xml) { return Field("strXml", "<![CDATA[" + xml + "]]>"); }

// The result is an XML document sent as the text of one output, so AnswerBody escapes it as a
// whole: "a &amp; b" in a row travels as "a &amp;amp; b". Empty rows stand for an empty NewDataSet
// with a nil Error, and not for a fault.
std::string SelectAnswer(const std::string& rows) {
  const std::string document = "<NewDataSet>" + rows + "</NewDataSet>";
  return zylwebsvc::AnswerBody("GetOutLineInfo", {{"GetOutLineInfoResult", document}, {"Error", std::nullopt}});
}

std::string SenderRow(const std::string& sender) {
  return "<OutLineInfo>" + Field("UserID", sender) + "</OutLineInfo>";
}

// The answers are compared as whole strings, so the order of these fields counts. The time is
// given with a T, though the store writes a space: 2026-12-14 09:00:00 comes back as
// 2026-12-14T09:00:00.
std::string MarqueeRow(int infoId, const std::string& sender, const std::string& content, const std::string& time) {
  return "<OutLineInfo>" + Field("InfoID", std::to_string(infoId)) + Field("UserID", sender) +
         Field("Type", kMarquee) + Field("ReciverID", "") + Field("Title", "3") + Field("Content", content) +
         Field("InputTime", time) + "</OutLineInfo>";
}

// Each test starts from the four records of kStore, numbered in document order: the second marquee
// is InfoID 2 in the expected rows, and the next record inserted gets 5.
class OutlineServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(storeFile_, kStore);
    std::string reason;
    ASSERT_TRUE(standIn_.LoadOutlines(storeFile_, reason)) << reason;
    ASSERT_TRUE(standIn_.Start());
  }

  Reply Call(const std::string& operation, const std::string& parameters) const {
    return Post(standIn_, operation, parameters);
  }

  zyltest::TempFolder folder_{"zylwebsvc_outline"};
  const std::filesystem::path storeFile_ = folder_.Path() / "Outlines.xml";
  zylwebsvc::WebServiceStandIn standIn_{folder_.Path()};
};

// The marquees name no receiver and are still selected for kUser, while the offline record is
// found only by the receiver it names.
TEST_F(OutlineServiceTest, TheQuerySelectsSendersOrTheirMarquees) {
  // The start time is tried from both sides: 2026-12-13 lets the marquee of 2026-12-14 09:00:00
  // through and drops the one of 2026-12-10, while 09:00:01 is one second too late for both.
  // kOutlineSender has two marquees but gives one sender row. An empty status and 未读 select,
  // "read" doesn't.
  const struct {
    const char* name;
    Query query;
    std::string rows;
  } cases[] = {
      {"the senders of marquees, each once", {kMarquee, kUser, "", "", "", false},
       SenderRow(kOutlineSender) + SenderRow(kOtherSender)},
      {"the senders since a date", {kMarquee, kUser, "", "", "2026-12-14", false},
       SenderRow(kOutlineSender) + SenderRow(kOtherSender)},
      {"a sender's marquees since a date", {kMarquee, kUser, kOutlineSender, Utf8(u8"未读"), "2026-12-13", true},
       MarqueeRow(2, kOutlineSender, "a &amp; b", "2026-12-14T09:00:00")},
      {"a sender's marquees since a time", {kMarquee, kUser, kOutlineSender, "", "2026-12-14 09:00:01", true}, ""},
      {"another status", {kMarquee, kUser, kOutlineSender, "read", "", true}, ""},
      {"offline records to the user only", {"offline", kOtherSender, "", "", "", false}, ""},
      {"offline records of the user", {"offline", kUser, "", "", "", false}, SenderRow(kOtherSender)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call("GetOutLineInfo", QueryRequest(c.query)).body, SelectAnswer(c.rows)) << c.name;
}

TEST_F(OutlineServiceTest, AnInsertedMarqueeIsKeptWithANewIdAndSelected) {
  // The link is escaped once to be text within the document, and the answer then escapes the whole
  // result again; the row must come back with exactly the one layer it was stored with.
  const std::string link = "<a href=\"http://x/\">x</a>";
  const std::string document = MarqueeDocument(kUser, zylxml::EscapeXmlText(link), "2026-12-15 08:30:00");
  const Reply reply = Call("InsertOutLineByXml", InsertRequest(document));
  EXPECT_EQ(reply.body, zylwebsvc::AnswerBody("InsertOutLineByXml", {{"InsertOutLineByXmlResult", "true"},
                                                                      {"InfoID", "5"},
                                                                      {"Error", std::nullopt}}));
  const std::vector<zylwebsvc::OutlineRecord> records = standIn_.OutlineRecords();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records.back().document, document);
  EXPECT_EQ(Call("GetOutLineInfo", QueryRequest({kMarquee, kOutlineSender, kUser, "", "", true})).body,
            SelectAnswer(MarqueeRow(5, kUser, zylxml::EscapeXmlText(link), "2026-12-15T08:30:00")));
}

// A refused document is an ordinary answer, status 200 with the result false and InfoID 0, whereas
// a query without InfoType is a SOAP fault.
TEST_F(OutlineServiceTest, WhatIsNoRecordIsRefusedAndNothingIsKept) {
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"no XML", "<Business><UserID>1</Business>"},
      {"another root", "<Info><UserID>1</UserID></Info>"},
      {"no sender", "<Business><SubOperation>x</SubOperation></Business>"},
      {"a time that is no time", "<Business><UserID>1</UserID><Info><Time>yesterday</Time></Info></Business>"},
  };
  for (const auto& c : cases) {
    const Reply reply = Call("InsertOutLineByXml", InsertRequest(c.xml));
    EXPECT_EQ(reply.status, 200) << c.name;
    EXPECT_NE(reply.body.find("<InsertOutLineByXmlResult>false</InsertOutLineByXmlResult><InfoID>0</InfoID>"),
              std::string::npos)
        << c.name << ": " << reply.body;
  }
  EXPECT_EQ(standIn_.OutlineRecords().size(), 4u);
  EXPECT_TRUE(IsFault(Call("GetOutLineInfo", Field("InfoID", "0")), "GetOutLineInfo: InfoType is missing"))
      << Call("GetOutLineInfo", Field("InfoID", "0")).body;
  EXPECT_EQ(Call("GetOutLineInfo", QueryRequest({})).status, 200);
}

TEST(OutlineStoreFixture, WhatDoesNotLoadIsRefusedAndChangesNothing) {
  zyltest::TempFolder folder("zylwebsvc_outline_fixture");
  zylwebsvc::WebServiceStandIn standIn(folder.Path());
  const std::filesystem::path file = folder.Path() / "Outlines.xml";
  WriteFile(file, kStore);
  std::string reason;
  ASSERT_TRUE(standIn.LoadOutlines(file, reason)) << reason;
  const struct {
    const char* name;
    std::string fixture;
    std::string reason;
  } cases[] = {
      {"another root", "<Mailbox/>", "the root element is not <Outlines>"},
      {"another element", "<Outlines>\n<Mail/></Outlines>", "line 2: <Mail> is no <Business> document"},
      {"no sender", "<Outlines><Business/></Outlines>", "the document names no sender (UserID)"},
  };
  for (const auto& c : cases) {
    WriteFile(file, c.fixture);
    EXPECT_FALSE(standIn.LoadOutlines(file, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  EXPECT_FALSE(standIn.LoadOutlines(folder.Path() / "none.xml", reason));
  // Four loads have failed since the first one, three fixtures and a file that doesn't exist, and
  // the four records of kStore are still there.
  EXPECT_EQ(standIn.OutlineRecords().size(), 4u);
}

// A fixture's time may name the day it is loaded on, as the runner's store does for the marquees of the day.
TEST(OutlineStoreFixture, TodayInATimeIsTheDateOfThePlatformClock) {
  zyltest::TempFolder folder("zylwebsvc_outline_today");
  // Noon UTC falls on the same date in zones from UTC-12 to UTC+11, so the expected date doesn't
  // hang on the zone of the machine.
  win::UseManualClock(1767268800);  // 2026-01-01 12:00:00 UTC
  zylwebsvc::WebServiceStandIn standIn(folder.Path());
  const std::filesystem::path file = folder.Path() / "Outlines.xml";
  WriteFile(file, "<Outlines>" + MarqueeDocument(kOutlineSender, "today", "{today} 09:30:00") + "</Outlines>");
  std::string reason;
  const bool loaded = standIn.LoadOutlines(file, reason);
  // The manual clock would stay in force for later tests, so it is set back before the first
  // assertion that could leave this one. The date checked below then also shows that {today} was
  // replaced while loading.
  win::UseRealClock();
  ASSERT_TRUE(loaded) << reason;
  ASSERT_EQ(standIn.OutlineRecords().size(), 1u);
  EXPECT_EQ(standIn.OutlineRecords()[0].inputTime, "2026-01-01 09:30:00");
}

// The runner's store: the messaging module's offline records by sender, and the marquee of the day.
TEST(RunnersOutlineStore, AnswersTheRecordsOfASenderAndTheMarqueeSenders) {
  zylwebsvc::WebServiceStandIn standIn(zyltest::InBuildFolder(ZYL_WEBSERVICE_FIXTURES));
  std::string reason;
  ASSERT_TRUE(standIn.LoadOutlines(
      std::filesystem::path(zyltest::InBuildFolder(ZYL_WEBSERVICE_FIXTURES)) / "Outlines.xml", reason)) << reason;
  ASSERT_TRUE(standIn.Start());
  const Reply records =
      Post(standIn, "GetOutLineInfo", QueryRequest({Utf8(u8"离线记录"), kUser, kOutlineSender, "", "", true}));
  EXPECT_EQ(records.status, 200);
  // Text without markup characters looks the same before and after escaping, so it is searched as
  // it stands; the sender row further down has tags and must be escaped first.
  EXPECT_NE(records.body.find(Utf8(u8"报告里的第三张图表请再核对一下。")), std::string::npos) << records.body;
  const Reply senders = Post(standIn, "GetOutLineInfo", QueryRequest({kMarquee, kUser, "", "", "", false}));
  EXPECT_NE(senders.body.find(zylxml::EscapeXmlText(SenderRow(kOtherSender))), std::string::npos) << senders.body;
}

// Without a store the offline-information operations are answered from the answer files, as any operation.
TEST(OutlineServiceWithoutStore, TheAnswerFilesAnswer) {
  zyltest::TempFolder folder("zylwebsvc_outline_files");
  WriteFile(folder.Path() / "InsertOutLineByXml.xml",
            "<Outputs><InsertOutLineByXmlResult>true</InsertOutLineByXmlResult><InfoID>7</InfoID>"
            "<Error nil=\"true\"/></Outputs>");
  zylwebsvc::WebServiceStandIn standIn(folder.Path());
  ASSERT_TRUE(standIn.Start());
  // The answer comes from the file alone: id 7 is the one written there, and the marquee sent here
  // leaves no record.
  const Reply inserted = Post(standIn, "InsertOutLineByXml", InsertRequest(MarqueeDocument(kUser, "x", "")));
  EXPECT_NE(inserted.body.find("<InsertOutLineByXmlResult>true</InsertOutLineByXmlResult><InfoID>7</InfoID>"),
            std::string::npos)
      << inserted.body;
  EXPECT_TRUE(standIn.OutlineRecords().empty());
}

}  // namespace
