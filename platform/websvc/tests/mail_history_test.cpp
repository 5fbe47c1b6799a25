// Fetching mails of the history from the stand-in's mail service by time range and by id, as the relay asks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "mail_service_support.h"
#include "websvc/MailService.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/WebServiceStandIn.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace mailtest;
using zylwebsvc::AnswerBody;

// kUser's history: mails of the 13th, the 14th at its last second, today (the 15th), and a waiting mail (11);
// kOtherUser has a history mail of today.
const std::string kMailbox = MailboxFixture(
    MailElement("HistoryMail", kUser, 8, "first", 10, 0, "<p>8</p>", "2026-12-13T00:00:00") +
    MailElement("HistoryMail", kUser, 7, "last second", 20, 1, "<p>7 &amp; more</p>", "2026-12-14T23:59:59") +
    MailElement("HistoryMail", kUser, 9, Utf8(u8"今天"), 30, 0, "<p>9</p>", "{today}T08:15:00") +
    MailElement("HistoryMail", kOtherUser, 21, "his", 40, 0, "<p>21</p>", "{today}T09:00:00") +
    MailElement("Mail", kUser, 11, "waiting", 100, 0, "<p>11</p>", "2026-12-15T07:00:00"));

// Begin and end are plain text and not times, so that the malformed cases can go through here too.
std::string RangeRequest(const std::string& userId, const std::string& token, const std::string& begin,
                         const std::string& end) {
  return Field("UserID", userId) + Field("sMD5", token) + Field("sBegTime", begin) + Field("sEndTime", end);
}

// The id is text for the same reason: a test sends "9a".
std::string MailRequest(const std::string& userId, const std::string& token, const std::string& infoId) {
  return Field("UserID", userId) + Field("sMD5", token) + Field("nInfoID", infoId);
}

// The InfoIDs of the EmailInfo elements of a range answer, in order.
std::vector<int> ListedIds(const std::string& body) {
  std::vector<int> ids;
  // The data set travels as text inside the result element, so its tags appear escaped in the body
  // and are searched for in that form.
  const std::string start = "&lt;EmailInfo&gt;&lt;InfoID&gt;";
  // stoi stops at the first character that is no digit, here the ampersand of the next escaped
  // tag, so the number needs no end of its own.
  for (std::size_t at = body.find(start); at != std::string::npos; at = body.find(start, at + 1))
    ids.push_back(std::stoi(body.substr(at + start.size())));
  return ids;
}

// A started stand-in serving kMailbox, with kWord as the token's word, on 2026-12-15 12:00 (local).
class MailHistoryTest : public MailStandInTest {
 protected:
  MailHistoryTest() : MailStandInTest("zylwebsvc_history", kMailbox) {}
};

// The clock stands on 2026-12-15, so mail 9 lies at 08:15:00 of that day. A range ending at
// 08:15:00 holds it and one ending at 08:14:59 doesn't. Mail 21 of the other user and the waiting
// mail 11 also fall on that day and must stay out of the lists.
TEST_F(MailHistoryTest, ARangeListsTheUsersHistoryMailsWithinIt) {
  const struct {
    const char* what;
    std::string begin, end;
    std::vector<int> ids;
  } cases[] = {
      {"today", "2026-12-15 00:00:00", "2026-12-15 23:59:59", {9}},
      {"two days before", "2026-12-13 00:00:00", "2026-12-14 23:59:59", {8, 7}},
      {"both ends included", "2026-12-14 23:59:59", "2026-12-15 08:15:00", {7, 9}},
      {"one second short", "2026-12-15 00:00:00", "2026-12-15 08:14:59", {}},
      {"reversed", "2026-12-15 23:59:59", "2026-12-13 00:00:00", {}},
      {"'T' between date and time", "2026-12-13T00:00:00", "2026-12-15T23:59:59", {8, 7, 9}},
  };
  for (const auto& c : cases) {
    const Reply reply = Call("GetHistoryMailByTime", RangeRequest(kUser, kUserToken, c.begin, c.end));
    EXPECT_EQ(reply.status, 200) << c.what;
    EXPECT_EQ(ListedIds(reply.body), c.ids) << c.what << ": " << reply.body;
  }
}

// A mail deleted from the mailbox is in the history with its own time; a waiting mail is not.
TEST_F(MailHistoryTest, AMailTakenFromTheMailboxJoinsTheHistory) {
  // The same request is sent before and after the deletion, so a difference can come from the
  // deletion alone.
  const std::string today = RangeRequest(kUser, kUserToken, "2026-12-15 00:00:00", "2026-12-15 23:59:59");
  EXPECT_EQ(ListedIds(Call("GetHistoryMailByTime", today).body), (std::vector<int>{9}));
  Call("DeleteEmailInfo", Field("UserID", kUser) + Field("InfoID", "11"));
  // Mail 11 keeps its time of 07:00, which is before mail 9's 08:15, yet it is listed after it: a
  // mail that joins the history goes to the end and isn't sorted in by time.
  EXPECT_EQ(ListedIds(Call("GetHistoryMailByTime", today).body), (std::vector<int>{9, 11}));
}

TEST_F(MailHistoryTest, TheAnswersHoldTheMailsFields) {
  // The content is itself markup, so it is escaped once as a field of the data set, as written
  // here, and AnswerBody escapes the whole data set once more. The ampersand, already an entity in
  // the content, therefore gains a further level each time.
  const std::string fields =
      "<EmailInfo><InfoID>7</InfoID><SendToID>001001000001</SendToID><ChaoSender></ChaoSender>"
      "<FromUserID>001001000005</FromUserID><FromUserName>chenjing@zylmar</FromUserName>"
      "<InputTime>2026-12-14T23:59:59</InputTime><Title>last second</Title><InfoSize>20</InfoSize>"
      "<DtCount>1</DtCount><ShortContent>&lt;p&gt;7 &amp;amp; more&lt;/p&gt;</ShortContent></EmailInfo>";
  // The whole body is compared, so the order of the fields, the empty ChaoSender and the nil
  // sError count as well.
  EXPECT_EQ(Call("GetHistoryMailByTime",
                 RangeRequest(kUser, kUserToken, "2026-12-14 00:00:00", "2026-12-14 23:59:59"))
                .body,
            AnswerBody("GetHistoryMailByTime",
                       {{"GetHistoryMailByTimeResult", "<NewDataSet>" + fields + "</NewDataSet>"},
                        {"sError", std::nullopt}}));
  // Fetching by id gives the same data set form as a range that holds one mail.
  EXPECT_EQ(Call("GetHistoryMailInfo", MailRequest(kUser, kUserToken, "7")).body,
            AnswerBody("GetHistoryMailInfo",
                       {{"GetHistoryMailInfoResult", "<NewDataSet>" + fields + "</NewDataSet>"},
                        {"sError", std::nullopt}}));
  // A range without mails is a success: an empty data set and a nil error, unlike a refused token,
  // which gives a nil result with an error.
  EXPECT_EQ(Call("GetHistoryMailByTime",
                 RangeRequest(kUser, kUserToken, "2026-12-01 00:00:00", "2026-12-01 23:59:59"))
                .body,
            AnswerBody("GetHistoryMailByTime",
                       {{"GetHistoryMailByTimeResult", "<NewDataSet></NewDataSet>"}, {"sError", std::nullopt}}))
      << "an empty range";
}

// Mail 21 is in the other user's history, 11 is the user's own but still waiting, and 99 doesn't
// exist. The three get the same answer, so a caller can't tell from it whether an id belongs to
// someone else.
TEST_F(MailHistoryTest, OnlyTheUsersOwnHistoryMailIsAnswered) {
  const struct {
    const char* what;
    std::string infoId;
  } cases[] = {
      {"another user's mail", "21"},
      {"a waiting mail", "11"},
      {"an unknown id", "99"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Call("GetHistoryMailInfo", MailRequest(kUser, kUserToken, c.infoId)).body,
              AnswerBody("GetHistoryMailInfo", {{"GetHistoryMailInfoResult", std::nullopt},
                                                {"sError", std::string(zylwebsvc::kNoSuchMail)}}))
        << c.what;
}

// User, range and id are good in each request: the range covers mails 8, 7 and 9, and 9 is asked
// for by id. So the token alone can cause the refusal, and both operations must check it against
// the user and the day.
TEST_F(MailHistoryTest, ATokenThatDoesNotPassGetsNoMail) {
  const struct {
    const char* what;
    std::string token;
  } cases[] = {
      {"another user's token", kOtherUserToken},
      {"the token of another day", kUserTokenNextDay},
      {"an empty token", ""},
  };
  const std::optional<std::string> refused = std::string(zylwebsvc::kTokenRefused);
  for (const auto& c : cases) {
    EXPECT_EQ(Call("GetHistoryMailByTime", RangeRequest(kUser, c.token, "2026-12-13 00:00:00", "2026-12-15 23:59:59"))
                  .body,
              AnswerBody("GetHistoryMailByTime", {{"GetHistoryMailByTimeResult", std::nullopt}, {"sError", refused}}))
        << c.what;
    EXPECT_EQ(Call("GetHistoryMailInfo", MailRequest(kUser, c.token, "9")).body,
              AnswerBody("GetHistoryMailInfo", {{"GetHistoryMailInfoResult", std::nullopt}, {"sError", refused}}))
        << c.what;
  }
  standIn_.SetMailTokenWord("");
  EXPECT_EQ(ListedIds(Call("GetHistoryMailInfo", MailRequest(kUser, kUserToken, "9")).body), std::vector<int>{})
      << "no word, no token passes";
}

// Input that can't be parsed gives a SOAP fault and not an sError in a normal answer. The expected
// texts hold escaped quotes because FaultBody escapes the fault string. An empty UserID counts as
// missing, and text after a valid time or number makes it invalid.
TEST_F(MailHistoryTest, RequestsWithMalformedInputsGetAFault) {
  const std::string day = "2026-12-15 00:00:00";
  ExpectFaults({
      {"a date without its time", "GetHistoryMailByTime", RangeRequest(kUser, kUserToken, "2026-12-15", day),
       "GetHistoryMailByTime: sBegTime &quot;2026-12-15&quot; is no time &quot;YYYY-MM-DD HH:MM:SS&quot;"},
      {"slashes", "GetHistoryMailByTime", RangeRequest(kUser, kUserToken, day, "2026/12/15 23:59:59"),
       "GetHistoryMailByTime: sEndTime &quot;2026/12/15 23:59:59&quot; is no time &quot;YYYY-MM-DD HH:MM:SS&quot;"},
      {"a time with more", "GetHistoryMailByTime", RangeRequest(kUser, kUserToken, day, day + ".5"),
       "GetHistoryMailByTime: sEndTime &quot;2026-12-15 00:00:00.5&quot; is no time &quot;YYYY-MM-DD HH:MM:SS&quot;"},
      {"no token", "GetHistoryMailByTime",
       Field("UserID", kUser) + Field("sBegTime", day) + Field("sEndTime", day),
       "GetHistoryMailByTime: sMD5 is missing"},
      {"no user", "GetHistoryMailInfo", MailRequest("", kUserToken, "9"), "GetHistoryMailInfo: UserID is missing"},
      {"an id that is no number", "GetHistoryMailInfo", MailRequest(kUser, kUserToken, "9a"),
       "GetHistoryMailInfo: nInfoID &quot;9a&quot; is no 32-bit decimal number"},
  });
}

}  // namespace
