#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "mail_service_support.h"
#include "websvc/MailService.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/WebServiceStandIn.h"
#include "win/clock.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace mailtest;
using zylwebsvc::AnswerBody;
using zylwebsvc::MailboxMail;

// The bare & before UserID is legal in the fixture only because MailElement wraps the content in a
// CDATA section. This constant has to stay above kWaitingMailbox: globals of one file are
// initialised in the order of their definitions, and the mailbox copies this text.
const std::string kAttachmentContent =
    Utf8(u8"<p>报表</p><p><a href=\"http://h/mail/show.aspx?InfoDtID=a.doc&UserID=001001000005\">a.doc</a></p>");

// Three mails waiting for kUser, one for kOtherUser, one in kUser's history.
const std::string kWaitingMailbox = MailboxFixture(
    MailElement("Mail", kUser, 11, Utf8(u8"第四季度策略"), 100, 0, "<p>1</p>") +
    MailElement("Mail", kUser, 12, Utf8(u8"报表 &amp; 数据"), 200, 2, kAttachmentContent, "2026-12-14T10:15:00") +
    MailElement("Mail", kUser, 13, "plain", 300, 0, "<p>3</p>") +
    MailElement("Mail", kOtherUser, 21, "other", 50, 0, "<p>21</p>") +
    MailElement("HistoryMail", kUser, 9, "old", 10, 0, "<p>9</p>", "{today}T08:15:00"));

// The count and the total size are passed as text, not worked out from `ids`, so each test states
// them itself and a wrong sum in the service can't be mirrored here.
std::string MailboxDocument(const std::string& items, const std::string& size, const std::vector<int>& ids) {
  std::string document =
      "<NewDataSet><EmailBox><Items>" + items + "</Items><InfoSize>" + size + "</InfoSize></EmailBox>";
  // With no ids the document is the EmailBox block alone, which is what a user without mail gets.
  for (int id : ids) document += "<EmailInfo><InfoID>" + std::to_string(id) + "</InfoID></EmailInfo>";
  return document + "</NewDataSet>";
}

// Only the user varies; the tests expect all the user's waiting mails back for this InfoID of 0.
std::string MailboxRequest(const std::string& userId) {
  return Field("UserID", userId) + Field("InfoID", "0") + Field("EmailType", Utf8(u8"已收邮件"));
}

// Serves both GetMailInfoList and DeleteEmailInfo. The id is text, not a number, so that a test
// can also send "twelve", an empty id or one too large for an int.
std::string MailRequest(const std::string& userId, const std::string& infoId) {
  return Field("UserID", userId) + Field("InfoID", infoId);
}

// Field doesn't escape its text, so the user id and the token must hold no XML markup characters.
std::string LoginRequest(const std::string& userId, const std::string& token) {
  return Field("UserID", userId) + Field("strMD5", token);
}

// Error is null for a refused login too: a wrong token is a normal answer of "false", not an
// error.
std::string LoginAnswer(bool passed) {
  return AnswerBody("ChenkUserPwd", {{"ChenkUserPwdResult", passed ? "true" : "false"}, {"Error", std::nullopt}});
}

std::string MailboxAnswer(const std::string& document) {
  return AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", document}, {"Error", std::nullopt}});
}

// The reverse of a successful answer: the result is null and Error holds the text. It comes with
// status 200, so a caller has to look at Error to notice the failure.
std::string NoSuchMailAnswer() {
  return AnswerBody("GetMailInfoList",
                    {{"GetMailInfoListResult", std::nullopt}, {"Error", std::string(zylwebsvc::kNoSuchMail)}});
}

// A started stand-in serving kWaitingMailbox, with kWord as the token's word, on 2026-12-15 (local).
class MailServiceTest : public MailStandInTest {
 protected:
  MailServiceTest() : MailStandInTest("zylwebsvc_mail", kWaitingMailbox) {}
};

// The refused tokens include near misses: one right but for the user, one right but for the day,
// one right but for the case of its letters. A check that left out one of these would let its case
// pass.
TEST_F(MailServiceTest, ALoginPassesOnlyWithTheUsersTokenOfTheDay) {
  const struct {
    const char* what;
    std::string userId;
    std::string token;
    bool passed;
  } cases[] = {
      {"the user's token", kUser, kUserToken, true},
      {"the other user's own token", kOtherUser, kOtherUserToken, true},
      {"a wrong token", kUser, "00000000000000000000000000000000", false},
      {"another user's token", kUser, kOtherUserToken, false},
      {"the token of another day", kUser, kUserTokenNextDay, false},
      {"the token in capitals", kUser, "5D6EB0DF99834712BE8C836D477C0658", false},
      {"an empty token", kUser, "", false},
  };
  for (const auto& c : cases) {
    const Reply reply = Call("ChenkUserPwd", LoginRequest(c.userId, c.token));
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(reply.body, LoginAnswer(c.passed)) << c.what;
  }
  // Moves the clock under the running service, with no reload or restart. The token refused above
  // as another day's now passes, so the date is taken at each login and not kept from the start.
  // now_ is atomic because the service reads it while the test's own thread waits for the answer.
  now_ = LocalTime(2026, 12, 16);
  EXPECT_EQ(Call("ChenkUserPwd", LoginRequest(kUser, kUserTokenNextDay)).body, LoginAnswer(true)) << "the next day";
}

// The word is the service's own: without it no token can be checked, so none passes.
TEST_F(MailServiceTest, WithoutAWordNoTokenPasses) {
  standIn_.SetMailTokenWord("");
  EXPECT_EQ(Call("ChenkUserPwd", LoginRequest(kUser, kUserToken)).body, LoginAnswer(false));
  // This token is made with the same word the service now has, so a plain comparison of tokens
  // would let it pass. The refusal must come from the lack of a word itself.
  EXPECT_EQ(Call("ChenkUserPwd", LoginRequest(kUser, zylwebsvc::MailToken("15/12/2026", kUser, ""))).body,
            LoginAnswer(false));
}

// The total covers the user's waiting mails alone: 100 + 200 + 300 = 600 for kUser. Counting his
// history mail would give 610, and counting the other user's mail 650. An unknown user gets an
// empty mailbox, not an error.
TEST_F(MailServiceTest, TheMailboxListsTheUsersWaitingMailsInOrder) {
  const struct {
    const char* what;
    std::string userId;
    std::string document;
  } cases[] = {
      {"three mails", kUser, MailboxDocument("3", "600", {11, 12, 13})},
      {"one mail", kOtherUser, MailboxDocument("1", "50", {21})},
      {"a user without mail", "001001000099", MailboxDocument("0", "0", {})},
  };
  for (const auto& c : cases) {
    const Reply reply = Call("GetMailboxInfo", MailboxRequest(c.userId));
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(reply.body, MailboxAnswer(c.document)) << c.what;
  }
}

TEST_F(MailServiceTest, AMailsDocumentHoldsItsFields) {
  // The HTML read from the CDATA section comes back as escaped text, quotes included, and the
  // empty ChaoSender as an open and close pair. As the body is compared whole, the order of the
  // elements counts as well.
  const std::string document =
      "<NewDataSet><EmailInfoList><InfoID>12</InfoID><SendToID>001001000001</SendToID><ChaoSender></ChaoSender>"
      "<FromUserID>001001000005</FromUserID><FromUserName>chenjing@zylmar</FromUserName>"
      "<InputTime>2026-12-14T10:15:00</InputTime><Title>" +
      Utf8(u8"报表 &amp; 数据") + "</Title><InfoSize>200</InfoSize><DtCount>2</DtCount><ShortContent>" +
      Utf8(
          u8"&lt;p&gt;报表&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;http://h/mail/show.aspx?InfoDtID=a.doc&amp;"
          u8"UserID=001001000005&quot;&gt;a.doc&lt;/a&gt;&lt;/p&gt;") +
      "</ShortContent></EmailInfoList></NewDataSet>";
  const Reply reply = Call("GetMailInfoList", MailRequest(kUser, "12"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, AnswerBody("GetMailInfoList", {{"GetMailInfoListResult", document}, {"Error", std::nullopt}}));
}

// Only the user's own waiting mails are served; anything else is the error the relay reports as a failure.
TEST_F(MailServiceTest, AMailThatIsNotTheUsersIsRefused) {
  // Mail 9 does belong to kUser but is already in his history, and 21 exists but is another
  // user's; both get the same answer as an id that doesn't exist. "-12" is a valid number, so it
  // ends as an unknown mail and not as the fault that "twelve" gets.
  const struct {
    const char* what;
    std::string userId;
    std::string infoId;
  } cases[] = {
      {"another user's mail", kUser, "21"},
      {"an unknown id", kUser, "99"},
      {"a mail of the history", kUser, "9"},
      {"a negative id", kUser, "-12"},
  };
  for (const auto& c : cases) {
    const Reply reply = Call("GetMailInfoList", MailRequest(c.userId, c.infoId));
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(reply.body, NoSuchMailAnswer()) << c.what;
  }
}

TEST_F(MailServiceTest, DeletingMovesTheMailToTheUsersHistory) {
  // Unlike GetMailInfoList, a failed delete has the result "false" beside the error text, not a
  // null. The explicit optional gives both branches of the conditional one type.
  const auto deleteAnswer = [](bool moved) {
    return AnswerBody("DeleteEmailInfo",
                      {{"DeleteEmailInfoResult", moved ? "true" : "false"},
                       {"Error", moved ? std::nullopt : std::optional<std::string>(zylwebsvc::kNoSuchMail)}});
  };
  EXPECT_EQ(Call("DeleteEmailInfo", MailRequest(kUser, "12")).body, deleteAnswer(true));
  // Without mail 12 the total falls from 600 to 600 - 200 = 400.
  EXPECT_EQ(Call("GetMailboxInfo", MailboxRequest(kUser)).body, MailboxAnswer(MailboxDocument("2", "400", {11, 13})));
  EXPECT_EQ(Call("GetMailInfoList", MailRequest(kUser, "12")).body, NoSuchMailAnswer());
  EXPECT_EQ(IdsOf(standIn_.WaitingMails(kUser)), (std::vector<int>{11, 13}));
  const std::vector<MailboxMail> history = standIn_.MailHistory(kUser);
  // The deleted mail goes behind the one already in the history, so back() below is mail 12.
  EXPECT_EQ(IdsOf(history), (std::vector<int>{9, 12}));
  // The fixture's &amp; is an XML escape; in memory the title holds the bare character, and it is
  // escaped again when the mail is answered.
  EXPECT_EQ(history.back().title, Utf8(u8"报表 & 数据"));

  EXPECT_EQ(Call("DeleteEmailInfo", MailRequest(kUser, "12")).body, deleteAnswer(false)) << "deleted before";
  // Mail 11 is still waiting, but for kUser. The two checks below make sure that the refused
  // deletes neither took it from him nor put it in the other user's history.
  EXPECT_EQ(Call("DeleteEmailInfo", MailRequest(kOtherUser, "11")).body, deleteAnswer(false)) << "not his";
  EXPECT_EQ(IdsOf(standIn_.WaitingMails(kUser)), (std::vector<int>{11, 13}));
  EXPECT_TRUE(standIn_.MailHistory(kOtherUser).empty());
}

TEST_F(MailServiceTest, MailCallsAreRecordedAndCanBeFailed) {
  Call("ChenkUserPwd", LoginRequest(kUser, kUserToken));
  // Only the named operation fails; the failed call is still recorded, with its status of 500.
  standIn_.FailOperation("GetMailboxInfo", "the mail store is down");
  const Reply failed = Call("GetMailboxInfo", MailboxRequest(kUser));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, zylwebsvc::FaultBody("the mail store is down"));
  const std::vector<zylwebsvc::WebServiceCall> calls = standIn_.Calls();
  // An ASSERT, because the lines below index the first two calls.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].operation, "ChenkUserPwd");
  EXPECT_EQ(calls[0].path, "/mail/EmailInfo.asmx");
  EXPECT_EQ(calls[0].body, Request("ChenkUserPwd", LoginRequest(kUser, kUserToken)));
  EXPECT_EQ(calls[0].status, 200);
  EXPECT_EQ(calls[1].status, 500);
}

// An empty UserID counts as missing, while an empty InfoID is reported as a bad number. 4294967308
// is 2^32 + 12: cut to 32 bits it would be 12, a mail kUser does have, and the delete would move
// it. The count at the end shows that nothing was moved.
TEST_F(MailServiceTest, RequestsLackingTheirInputsGetAFault) {
  ExpectFaults({
      {"no UserID", "GetMailboxInfo", Field("InfoID", "0"), "GetMailboxInfo: UserID is missing"},
      {"an empty UserID", "ChenkUserPwd", LoginRequest("", kUserToken), "ChenkUserPwd: UserID is missing"},
      {"no token", "ChenkUserPwd", Field("UserID", kUser), "ChenkUserPwd: strMD5 is missing"},
      {"no InfoID", "GetMailInfoList", Field("UserID", kUser), "GetMailInfoList: InfoID is missing"},
      {"a word for InfoID", "GetMailInfoList", MailRequest(kUser, "twelve"),
       "GetMailInfoList: InfoID &quot;twelve&quot; is no 32-bit decimal number"},
      {"an InfoID past 32 bits", "DeleteEmailInfo", MailRequest(kUser, "4294967308"),
       "DeleteEmailInfo: InfoID &quot;4294967308&quot; is no 32-bit decimal number"},
      {"an empty InfoID", "DeleteEmailInfo", MailRequest(kUser, ""),
       "DeleteEmailInfo: InfoID &quot;&quot; is no 32-bit decimal number"},
  });
  EXPECT_EQ(standIn_.WaitingMails(kUser).size(), 3u);
}

// "{today}" in an InputTime is the mail clock's local date when the mailbox is loaded.
TEST_F(MailServiceTest, AHistoryMailOfTodayHasTheDateOfTheLoad) {
  ASSERT_EQ(standIn_.MailHistory(kUser).size(), 1u);
  EXPECT_EQ(standIn_.MailHistory(kUser)[0].inputTime, "2026-12-15T08:15:00");
}

// Without a loaded mailbox the mail operations are answered from fixtures like any other.
TEST(MailServiceWithoutMailbox, AnswersFromFixtures) {
  zyltest::TempFolder folder("zylwebsvc_nomail");
  // A fixture is found by the name of its operation, and its nil Error becomes the null Error of
  // the answer.
  WriteFile(folder.Path() / "GetMailboxInfo.xml",
            "<Outputs><GetMailboxInfoResult>fixture</GetMailboxInfoResult><Error nil=\"true\"/></Outputs>");
  WriteFile(folder.Path() / "Mailbox.xml", "<Mailbox><Mail/></Mailbox>");
  zylwebsvc::WebServiceStandIn standIn(folder.Path());
  std::string reason;
  EXPECT_FALSE(standIn.LoadMailbox(folder.Path() / "Mailbox.xml", reason));
  ASSERT_TRUE(standIn.Start());
  EXPECT_EQ(Post(standIn, "GetMailboxInfo", MailboxRequest(kUser)).body, MailboxAnswer("fixture"));
  EXPECT_EQ(Post(standIn, "GetMailInfoList", MailRequest(kUser, "1")).status, 500) << "no fixture, no mailbox";
  EXPECT_TRUE(standIn.WaitingMails(kUser).empty());
}

// The date of the token is the platform clock's until the owner sets another clock, so a test on the manual
// clock agrees with the mail module.
TEST(MailServiceClock, IsThePlatformClockByDefault) {
  struct RealClockAfterwards {
    ~RealClockAfterwards() { win::UseRealClock(); }
  } realClockAfterwards;
  win::ManualClock& clock = win::UseManualClock(LocalTime(2026, 12, 15));
  zyltest::TempFolder folder("zylwebsvc_clock");
  // A mailbox without mails is valid, and enough for logins to be checked by token instead of
  // answered from fixtures.
  WriteFile(folder.Path() / "Mailbox.xml", "<Mailbox/>");
  zylwebsvc::WebServiceStandIn standIn(folder.Path());
  standIn.SetMailTokenWord(kWord);
  std::string reason;
  ASSERT_TRUE(standIn.LoadMailbox(folder.Path() / "Mailbox.xml", reason)) << reason;
  ASSERT_TRUE(standIn.Start());
  EXPECT_EQ(Post(standIn, "ChenkUserPwd", LoginRequest(kUser, kUserToken)).body, LoginAnswer(true));
  clock.SetTimeOfDay(LocalTime(2026, 12, 16));
  EXPECT_EQ(Post(standIn, "ChenkUserPwd", LoginRequest(kUser, kUserToken)).body, LoginAnswer(false));
  standIn.Stop();
}

const std::string kValidMail = MailElement("Mail", kUser, 1, "t", 10, 0, "<p/>");

// A mailbox of kValidMail with the first `what` in it replaced by `by`.
std::string ChangedMailbox(const std::string& what, const std::string& by) {
  // `what` must occur in kValidMail, or the replace throws std::out_of_range. It has to be long
  // enough to hit the right place first: 001001000001 with its closing quote is found in the Owner
  // attribute and not in SendToID.
  return "<Mailbox>" + Replaced(kValidMail, what, by) + "</Mailbox>";
}

// Most cases spoil one thing in a valid mail, so the reason can only come from that change.
// 2147483648 is one more than the largest 32-bit signed number. An InfoID must be unique in the
// whole mailbox: the last case repeats it for another owner and in the history, and is still
// refused.
TEST(MailboxFixture, WhatDoesNotLoadIsRefusedWithTheReason) {
  const struct {
    const char* what;
    std::string fixture;
    std::string reason;
  } cases[] = {
      {"no XML", "<Mailbox><Mail>", "no XML (line 1)"},
      {"another root", "<Outputs/>", "the root element is not <Mailbox>"},
      {"another element", "<Mailbox><Mails/></Mailbox>", "line 1: <Mails> is neither <Mail> nor <HistoryMail>"},
      {"no owner", ChangedMailbox(" Owner=\"001001000001\"", ""),
       "line 1: the mail's Owner \"\" is no user id (decimal digits)"},
      {"an owner that is no id", ChangedMailbox("001001000001\"", "u1\""),
       "line 1: the mail's Owner \"u1\" is no user id (decimal digits)"},
      {"a field missing", ChangedMailbox("<Title>t</Title>", ""), "line 1: the mail lacks <Title>"},
      {"an InfoID that is no number", ChangedMailbox("<InfoID>1<", "<InfoID>1a<"),
       "line 1: InfoID \"1a\" is no positive 32-bit decimal number"},
      {"an InfoID of 0", ChangedMailbox("<InfoID>1<", "<InfoID>0<"),
       "line 1: InfoID \"0\" is no positive 32-bit decimal number"},
      {"an InfoID past 32 bits", ChangedMailbox("<InfoID>1<", "<InfoID>2147483648<"),
       "line 1: InfoID \"2147483648\" is no positive 32-bit decimal number"},
      {"a negative size", ChangedMailbox("<InfoSize>10<", "<InfoSize>-10<"),
       "line 1: InfoSize \"-10\" is no non-negative 32-bit decimal number"},
      {"a count with blanks", ChangedMailbox("<DtCount>0<", "<DtCount> 2<"),
       "line 1: DtCount \" 2\" is no non-negative 32-bit decimal number"},
      {"a sender that is no id", ChangedMailbox("<FromUserID>001001000005<", "<FromUserID>chenjing<"),
       "line 1: FromUserID \"chenjing\" is no user id (decimal digits)"},
      {"a field twice", ChangedMailbox("<Title>t</Title>", "<Title>t</Title><Title/>"),
       "line 1: <Title> comes twice in one mail"},
      {"an unknown field", ChangedMailbox("<Title>", "<Subject/><Title>"), "line 1: <Subject> is no field of a mail"},
      {"HTML not in CDATA", ChangedMailbox("<![CDATA[<p/>]]>", "<p>body</p>"),
       "line 1: <ShortContent> holds elements; write HTML as a CDATA section"},
      {"an id twice",
       "<Mailbox>" + kValidMail + MailElement("HistoryMail", kOtherUser, 1, "h", 1, 0, "") + "</Mailbox>",
       "line 2: InfoID 1 names another mail too"},
  };
  for (const auto& c : cases) {
    zyltest::TempFolder folder("zylwebsvc_badmail");
    WriteFile(folder.Path() / "Mailbox.xml", c.fixture);
    zylwebsvc::WebServiceStandIn standIn(folder.Path());
    std::string reason;
    EXPECT_FALSE(standIn.LoadMailbox(folder.Path() / "Mailbox.xml", reason)) << c.what;
    const std::string prefix = "the mailbox " + (folder.Path() / "Mailbox.xml").string() + " is refused: ";
    // Only the start of the reason is compared, so it may go on with further detail after the
    // expected text. A reason that is too short simply compares unequal.
    EXPECT_EQ(reason.substr(0, prefix.size() + c.reason.size()), prefix + c.reason) << c.what << ": " << reason;
  }
}

// A mailbox that does not load leaves the one loaded before served whole; a file that can't be read says so.
TEST_F(MailServiceTest, AMailboxThatDoesNotLoadChangesNothing) {
  // Overwrites the very file the served mailbox came from, so the full answer at the end shows
  // that the service works from what it loaded and doesn't read the file again.
  WriteFile(mailboxFile_, ChangedMailbox("<Title>t</Title>", ""));
  std::string reason;
  EXPECT_FALSE(standIn_.LoadMailbox(mailboxFile_, reason));
  EXPECT_FALSE(standIn_.LoadMailbox(folder_.Path() / "missing.xml", reason));
  // The second load replaces the reason left by the first. A file that can't be read has its own
  // wording, without "is refused".
  EXPECT_EQ(reason, "the mailbox " + (folder_.Path() / "missing.xml").string() + " can't be read");
  EXPECT_EQ(Call("GetMailboxInfo", MailboxRequest(kUser)).body,
            MailboxAnswer(MailboxDocument("3", "600", {11, 12, 13})));
}

// The runner's mailbox: three mails for its user from two contacts, one with attachments, one with a link, and a
// mail of the day in his history.
TEST(RunnerMailbox, HoldsTheMailsTheRunnerReceives) {
  zylwebsvc::WebServiceStandIn standIn(zyltest::InBuildFolder(ZYL_WEBSERVICE_FIXTURES));
  // The time is taken once and used for both the clock and the expected date below, so the test
  // holds even when midnight passes while it runs.
  const std::time_t now = std::time(nullptr);
  standIn.SetMailClock([now] { return now; });
  std::string reason;
  ASSERT_TRUE(standIn.LoadMailbox(
      std::filesystem::path(zyltest::InBuildFolder(ZYL_WEBSERVICE_FIXTURES)) / "Mailbox.xml", reason)) << reason;
  const std::vector<MailboxMail> mails = standIn.WaitingMails(kUser);
  ASSERT_EQ(mails.size(), 3u);
  EXPECT_NE(mails[0].title.find(Utf8(u8"季度")), std::string::npos);
  EXPECT_EQ(mails[1].dtCount, 2);
  EXPECT_NE(mails[1].shortContent.find("show.aspx?InfoDtID="), std::string::npos);
  // The & is bare here because shortContent holds the HTML as written, before any escaping for an
  // answer.
  EXPECT_NE(mails[1].shortContent.find("&UserID=001001000005"), std::string::npos);
  EXPECT_NE(mails[2].shortContent.find("href=\"http://"), std::string::npos);
  for (const MailboxMail& mail : mails)
    EXPECT_TRUE(mail.fromUserId == "001001000003" || mail.fromUserId == "001001000005");
  const std::vector<MailboxMail> history = standIn.MailHistory(kUser);
  ASSERT_EQ(history.size(), 1u);
  // The date takes 10 characters and the terminating null, as in 2026-12-15, so 16 is enough.
  char today[16];
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  // Only the date part is compared; the time of day after it is the fixture's own.
  EXPECT_EQ(history[0].inputTime.substr(0, 10), today);
}

}  // namespace
