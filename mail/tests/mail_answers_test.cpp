// The mail service's answer documents as the frame reads them, and the service time as the store keeps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/MailAnswers.h"
#include "frame/ZylMailBaseWnd.h"
#include "mail_element_support.h"

namespace {

using namespace postwick;
using namespace postwick_test;
using zyltest::Element;

// The Items text and the id list are given separately, so a case can state a count that disagrees
// with the ids, or text that is no number. Element takes its content as markup, which is what lets
// the calls nest.
std::string MailboxDocument(const std::string& items, const std::string& size, const std::vector<std::string>& ids) {
  std::string infos;
  for (const std::string& id : ids) infos += Element("EmailInfo", Element("InfoID", id));
  return Element("NewDataSet", Element("EmailBox", Element("Items", items) + Element("InfoSize", size)) + infos);
}

// Turns the answer's CStrings into std::strings, so that a whole list compares, order included,
// with the literals of a table.
std::vector<std::string> Texts(const std::vector<CString>& texts) { return {texts.begin(), texts.end()}; }

// Fields that overflow carry into the next larger one: 2026-12-31T24:10:00 lies 24 hours and ten
// minutes after the start of the 31st, hence 2027-01-01 00:10:00. The fraction and the +08:00 are
// dropped without shifting the hour. With a blank instead of the T the date is kept and the time
// reads as midnight; text without a number falls back to the start of 1970.
TEST(MailAnswersTest, ServiceTimesBecomeCalendarTimesRolledOver) {
  const struct {
    const char* name;
    const char* service;
    const char* stored;
  } cases[] = {
      {"in range", "2026-12-15T09:30:05", "2026-12-15 09:30:05"},
      {"hour 24 of a month's last day", "2026-01-31T24:00:00", "2026-02-01 00:00:00"},
      {"hour 24 of the year's last day", "2026-12-31T24:10:00", "2027-01-01 00:10:00"},
      {"hour 24 of February's last day", "2026-02-28T24:00:00", "2026-03-01 00:00:00"},
      {"hour 24 of a leap day", "2024-02-29T24:00:00", "2024-03-01 00:00:00"},
      {"the 29th of February of a common year", "2026-02-29T08:00:00", "2026-03-01 08:00:00"},
      {"second 60", "2026-06-30T23:59:60", "2026-07-01 00:00:00"},
      {"month 13", "2026-13-01T00:00:00", "2027-01-01 00:00:00"},
      {"fractions after the seconds", "2026-12-15T09:30:05.250+08:00", "2026-12-15 09:30:05"},
      {"date only", "2026-12-15", "2026-12-15 00:00:00"},
      {"a blank for the T", "2026-12-15 09:30:05", "2026-12-15 00:00:00"},
      {"no number", "yesterday", "1970-01-01 00:00:00"},
      {"empty", "", "1970-01-01 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(CZylMailBaseWnd::FormatInputTime(c.service)), c.stored);
  }
  // A null pointer gives the same fallback as the empty string.
  EXPECT_EQ(std::string(CZylMailBaseWnd::FormatInputTime(nullptr)), "1970-01-01 00:00:00");
}

// The optional keeps "no number" apart from a real 0. Blanks around the digits and a leading sign
// are allowed, but the rest must be digits to the end: "12a" and "1 2" fail as a whole instead of
// giving 12 or 1. 2147483647 is the largest int, and one more is refused, not wrapped.
TEST(MailAnswersTest, DecimalNumbersAreWhole32BitNumbers) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"17", 17},    {" 42\n", 42},   {"+7", 7},      {"-3", -3},   {"2147483647", 2147483647},
      {"2147483648", std::nullopt},   {"", std::nullopt},            {"  ", std::nullopt},
      {"12a", std::nullopt},          {"0x10", std::nullopt},        {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ParseDecimal(nullptr), std::nullopt);
}

// The count comes from Items and may disagree with the ids: in the row of six ids it stays 4
// though three are usable. There "+012" becomes 12, while "x8", the empty id and 99999999999, too
// large for an int, drop out without an error. Errors are left for a document that does not load
// and for a root other than NewDataSet. The entity row is well-formed XML and still counts as not
// loaded.
TEST(MailAnswersTest, TheMailboxGivesCountSizeAndTheNumericIds) {
  const struct {
    const char* name;
    std::string document;
    MailAnswerError error;
    int items;
    int size;
    std::vector<std::string> ids;
  } cases[] = {
      {"three mails", MailboxDocument("3", "6144", {"17", "18", "21"}), MailAnswerError::None, 3, 6144,
       {"17", "18", "21"}},
      {"empty mailbox", MailboxDocument("0", "0", {}), MailAnswerError::None, 0, 0, {}},
      {"count without ids", MailboxDocument("2", "10", {}), MailAnswerError::None, 2, 10, {}},
      {"numbers off the pattern read as 0", MailboxDocument("three", "1kB", {"5"}), MailAnswerError::None, 0, 0, {"5"}},
      {"ids off the pattern are skipped, the others as plain numbers",
       MailboxDocument("4", "40", {"7", "x8", "", " 9 ", "+012", "99999999999"}), MailAnswerError::None, 4, 40,
       {"7", "9", "12"}},
      {"no mailbox element", Element("NewDataSet", Element("EmailInfo", Element("InfoID", "3"))), MailAnswerError::None,
       0, 0, {"3"}},
      {"another root", Element("DataSet", Element("EmailBox", Element("Items", "1"))), MailAnswerError::NoInfoNode, 0, 0,
       {}},
      {"no XML", "登录成功", MailAnswerError::NotLoaded, 0, 0, {}},
      {"cut short", "<NewDataSet><EmailBox><Items>3</Items>", MailAnswerError::NotLoaded, 0, 0, {}},
      {"an entity", "<!DOCTYPE d [<!ENTITY e \"9\">]><NewDataSet><EmailBox><Items>&e;</Items></EmailBox></NewDataSet>",
       MailAnswerError::NotLoaded, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MailboxAnswer answer = ReadMailboxAnswer(c.document.c_str());
    EXPECT_EQ(answer.error, c.error);
    // Failed answers go through the same checks, so an error must leave count and size at 0 and
    // the ids empty.
    EXPECT_EQ(answer.nItems, c.items);
    EXPECT_EQ(answer.nSize, c.size);
    EXPECT_EQ(Texts(answer.infoIds), c.ids);
  }
}

TEST(MailAnswersTest, ErrorsHaveTheStatusTexts) {
  EXPECT_EQ(std::string(MailAnswerErrorText(MailAnswerError::NoDocument)), "无法创建XML文档！");
  EXPECT_EQ(std::string(MailAnswerErrorText(MailAnswerError::NotLoaded)), "无法加载XML！");
  EXPECT_EQ(std::string(MailAnswerErrorText(MailAnswerError::NoInfoNode)), "没有找到信息节点！");
  EXPECT_EQ(std::string(MailAnswerErrorText(MailAnswerError::None)), "");
}

// The second EmailInfoList, id 99, shows that the first one is read. The CDATA section keeps the
// HTML of ShortContent as text; without it the tags would parse as child elements. Hour 24 in
// InputTime sends the mail through the date roll-over as well.
std::string MailDocument(const std::string& infoId, const std::string& size = "2048", const std::string& count = "1") {
  return Element(
      "NewDataSet",
      Element("EmailInfoList",
              Element("InfoID", infoId) + Element("SendToID", "001001000001,001001000002") + SenderChildren() +
                  Element("InputTime", "2026-01-31T24:05:00") + Element("Title", "季度报告") +
                  Element("InfoSize", size) + Element("DtCount", count) +
                  Element("ShortContent", "<![CDATA[<p>报告<b>见附件</b> &amp; 数据</p>]]>")) +
          Element("EmailInfoList", Element("InfoID", "99")));
}

TEST(MailAnswersTest, AMailAnswerBecomesAnUnreadReceivedMail) {
  const MailAnswer answer = ReadMailAnswer(MailDocument(" 017 ").c_str());
  ASSERT_EQ(answer.error, MailAnswerError::None);
  // Needed besides the error check: an answer can carry no error and still hold no mail to
  // dereference.
  ASSERT_TRUE(answer.mail);
  const MailRecord& mail = *answer.mail;
  EXPECT_EQ(std::string(mail.strMsgId), "17") << "the first EmailInfoList, its id as a plain number";
  EXPECT_EQ(std::string(mail.strTo), "001001000001,001001000002");
  ExpectFromSender(mail);
  EXPECT_EQ(std::string(mail.strDate), "2026-02-01 00:05:00");
  EXPECT_EQ(std::string(mail.strSubject), "季度报告");
  EXPECT_EQ(std::string(mail.strContent), "<p>报告<b>见附件</b> &amp; 数据</p>");
  // strContent keeps the markup, while strText is its plain reading, with the tags gone and the
  // ampersand entity decoded.
  EXPECT_EQ(std::string(mail.strText), "报告见附件 & 数据");
  EXPECT_EQ(mail.nSize, 2048);
  EXPECT_EQ(mail.nAttachCount, 1);
  EXPECT_EQ(std::string(mail.strStatus), "未读");
  EXPECT_EQ(mail.nRead, 0);
  EXPECT_EQ(mail.nMailId, 0);
}

// Three outcomes must stay apart: an error, no error but no mail, and a mail. An unusable id costs
// the whole mail, whereas an unusable size or count is read as 0 and the mail is kept.
TEST(MailAnswersTest, AMailAnswerWithoutAUsableMailGivesNone) {
  const struct {
    const char* name;
    std::string document;
    MailAnswerError error;
    bool mail;
  } cases[] = {
      {"an id off the pattern", MailDocument("17a"), MailAnswerError::None, false},
      {"an empty id", MailDocument(""), MailAnswerError::None, false},
      {"no EmailInfoList", Element("NewDataSet", Element("EmailInfo", Element("InfoID", "3"))), MailAnswerError::None,
       false},
      {"another root", Element("EmailInfoList", Element("InfoID", "3")), MailAnswerError::NoInfoNode, false},
      {"no XML", "用户获取邮件信息失败", MailAnswerError::NotLoaded, false},
      {"size and count off the pattern", MailDocument("5", "big", "-"), MailAnswerError::None, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MailAnswer answer = ReadMailAnswer(c.document.c_str());
    EXPECT_EQ(answer.error, c.error);
    ASSERT_EQ(answer.mail.has_value(), c.mail);
    if (answer.mail) {
      // Of these rows only the last brings a mail, with "big" and "-" for its numbers; a row with
      // usable numbers would need expected values of its own here.
      EXPECT_EQ(answer.mail->nSize, 0) << "read as 0";
      EXPECT_EQ(answer.mail->nAttachCount, 0) << "read as 0";
    }
  }
}

}  // namespace
