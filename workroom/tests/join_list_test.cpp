// The join applications' rows: the query's filter elements, the rows read from an answer, the cell texts and
// the exported names, types and lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "join/ChannelCode.h"
#include "join/JoinWorkroomItem.h"
#include "zylfc/QorNode.h"

namespace {

using atelion::JoinQueryChoice;

struct FilterCase {
  const char* name;
  // By position: the approval state, the trust range, the contribution range and the category's
  // id. A zero or an empty id adds no filter.
  JoinQueryChoice choice;
  const char* elements;  // the filter elements as "name=value;" in order; doubles in their shortest text
};

std::string Elements(const CQorNode& join) {
  std::string text;
  // GetChild gives null past the last child, which ends the loop.
  for (int index = 0; const CQorNode* child = join.GetChild(index); ++index)
    text += std::string(child->GetName()) + "=" + std::string(child->GetValue()) + ";";
  return text;
}

TEST(JoinListTest, QueryFilters) {
  const FilterCase cases[] = {
      {"所有记录", {0, 0, 0, ""}, ""},
      {"未审批", {1, 0, 0, ""}, "Dealed=Fa;"},
      {"已审批", {2, 0, 0, ""}, "Dealed=Tr;"},
      {"已通过", {3, 0, 0, ""}, "Dealed=Tr;Accept=Tr;"},
      {"已驳回", {4, 0, 0, ""}, "Dealed=Tr;Accept=Fa;"},
      {"100万~300万", {0, 2, 0, ""}, "MinTrustCapital=1000000;MaxTrustCapital=3000000;"},
      {"10万以下", {0, 0, 1, ""}, "MinContributeIncome=0;MaxContributeIncome=100000;"},
      {"100万以上", {0, 0, 5, ""}, "MinContributeIncome=1000000;"},
      {"a category", {0, 0, 0, "001001G00009"}, "BelongGroupID=001001G00009;"},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    CQorNode join("JoinWorkroom");
    // One choice can add two elements: state 3 gives both Dealed and Accept. A range open at the
    // top, such as contribution 5, gives a minimum and no maximum.
    atelion::AddJoinChoiceFilters(join, c.choice);
    EXPECT_EQ(Elements(join), c.elements);
  }
}

TEST(JoinListTest, TrustAboveTenMillionIsADoubleWithoutMaximum) {
  CQorNode join("JoinWorkroom");
  atelion::AddJoinChoiceFilters(join, {0, 5, 0, ""});
  ASSERT_EQ(join.GetChildCount(), 1);
  EXPECT_EQ(join.GetChild(0)->GetName(), "MinTrustCapital");
  // Compared as a number, because the text of a double this large may be written in more than one
  // way.
  EXPECT_EQ(std::strtod(join.GetValue("MinTrustCapital"), nullptr), 10000000.0);
}

tagJoinWorkroomItem RowOf(const std::string& elements) {
  CQorNode row;
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(row.LoadXML(CString("<JoinWorkroom>" + elements + "</JoinWorkroom>")));
  return atelion::JoinItemOf(row);
}

TEST(JoinListTest, RowsOfTheAnswer) {
  const tagJoinWorkroomItem item = RowOf(
      "<ID>17</ID><UserID>001001000104</UserID><UserAccount>zhang</UserAccount><UserName>张三</UserName>"
      "<Op>申请加入</Op><Remark>第一行\n第二行</Remark><Answer></Answer><UserBelong>个人用户</UserBelong>"
      "<TrustCapital>35000000</TrustCapital><ContributeIncome>99999</ContributeIncome>"
      "<Time>2010-08-13 09:30:15.123</Time><ReplyTime></ReplyTime><Accept></Accept>");
  EXPECT_EQ(item.ID, 17);
  EXPECT_STREQ(item.UserAccount, "zhang");
  // The line break in the remark becomes a space, so the text fits a single row.
  EXPECT_STREQ(item.Remark, "第一行 第二行");
  // Amounts are kept in units of ten thousand and cut, not rounded: 35000000 gives 3500 and 99999
  // gives 9.
  EXPECT_EQ(item.TrustCapital, 3500);
  EXPECT_EQ(item.ContributeIncome, 9);
  // The flag adds the seconds; the milliseconds are dropped either way.
  EXPECT_EQ(atelion::JoinStampText(item.Time, true), "2010-08-13 09:30:15");
  EXPECT_EQ(atelion::JoinStampText(item.Time, false), "2010-08-13 09:30");
  EXPECT_EQ(atelion::JoinStampText(item.ReplyTime, false), "");
  // An empty Accept means that no decision was made yet.
  EXPECT_EQ(item.State, atelion::kJoinPending);
  EXPECT_STREQ(atelion::JoinStateText(item.State), "待审");
}

TEST(JoinListTest, BadRowValuesReadAsNothing) {
  struct Case {
    const char* elements;
    std::int32_t id;
    std::int32_t state;
    bool timeSet;
  };
  // Accept counts as accepted only for Tr. TRUE is read as rejected, and an absent element as
  // pending. A date without a time is valid, but 30 February and hour 24 leave the time unset. An
  // id that is absent or not a number reads as 0, while -3 is kept.
  const Case cases[] = {
      {"<ID>x</ID><Accept>Tr</Accept><Time>.5</Time>", 0, atelion::kJoinAccepted, false},
      {"<Accept>TRUE</Accept><Time>2010-02-30 10:00:00</Time>", 0, atelion::kJoinRejected, false},
      {"<ID>-3</ID><Accept>Fa</Accept><Time>yesterday</Time>", -3, atelion::kJoinRejected, false},
      {"<Time>2010-08-13</Time>", 0, atelion::kJoinPending, true},
      {"<Time>2010-08-13 24:00:00</Time>", 0, atelion::kJoinPending, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    const tagJoinWorkroomItem item = RowOf(c.elements);
    EXPECT_EQ(item.ID, c.id);
    EXPECT_EQ(item.State, c.state);
    EXPECT_EQ(atelion::IsStampSet(item.Time), c.timeSet);
  }
}

TEST(JoinListTest, LongTextsAreCutAtACharacterBoundary) {
  std::string answer;
  for (int i = 0; i < 120; ++i) answer += "审";  // 240 bytes for a field of 199
  const tagJoinWorkroomItem item = RowOf("<Answer>" + answer + "</Answer><UserName>张三李四王五赵六</UserName>");
  // Each character takes two bytes, so 199 bytes would split the hundredth one. 99 whole
  // characters make 198.
  EXPECT_EQ(std::strlen(item.Answer), 198u);
  EXPECT_STREQ(item.UserName, "张三李四王五赵六");
}

TEST(JoinListTest, ExportNamesTypesAndLines) {
  const std::vector<ZylLISTCTRL_HEAD> columns = atelion::JoinColumns(atelion::JoinList::Applications, false);
  EXPECT_EQ(atelion::ExportNames(columns),
            "操作;申报时间;用户ID;用户名/资金帐号;托管资产;贡献度;用户类别;申请记述;审批结果;审批时间;审批意见;");
  EXPECT_EQ(atelion::ExportTypes(columns), "TEXT;datetime;TEXT;TEXT;int;int;TEXT;TEXT;TEXT;datetime;TEXT;");

  // The tab and the carriage return in the remark would break the exported line, where a tab ends
  // each cell, so both are written as spaces.
  tagJoinWorkroomItem pending = RowOf(
      "<UserID>001001000104</UserID><UserAccount>zhang</UserAccount><Op>申请加入</Op><Remark>a\tb\rc</Remark>"
      "<TrustCapital>35000000</TrustCapital><Time>2010-08-13 09:30:15</Time>");
  // An empty text is written as one space, as for the user's category and the reply, while an
  // unset reply time leaves its cell with nothing in it.
  EXPECT_EQ(atelion::ExportLine(pending, columns, 1),
            "申请加入\t2010-08-13 09:30:15\t001001000104\tzhang\t3500\t0\t \ta b c\t待审\t\t \t\n");
  pending.State = atelion::kJoinRejected;
  pending.ReplyTime = pending.Time;
  EXPECT_EQ(atelion::ExportLine(pending, columns, 1),
            "申请加入\t2010-08-13 09:30:15\t001001000104\tzhang\t3500\t0\t \ta b c\t驳回\t2010-08-13 09:30:15\t \t\n");
}

TEST(JoinListTest, ResultsColumnsInTheFundAccountEdition) {
  const std::vector<ZylLISTCTRL_HEAD> columns = atelion::JoinColumns(atelion::JoinList::Results, true);
  EXPECT_EQ(atelion::ExportNames(columns),
            "申报时间;资金帐号;姓名;托管资产;贡献度;用户类别;申请加入;申请记述;审批结果;审批时间;审批意见;");
  // A column finds its value by the byte offset of a field in the row's struct, so this ties the
  // heading 资金帐号 to UserAccount. The cast avoids comparing a signed with an unsigned number.
  EXPECT_EQ(columns[1].nOffset, static_cast<int>(offsetof(tagJoinWorkroomItem, UserAccount)));
  EXPECT_EQ(columns[2].nWidth, 70);
  EXPECT_EQ(columns[6].nOffset, static_cast<int>(offsetof(tagJoinWorkroomItem, Name)));
  EXPECT_EQ(columns[10].bColumn, 10);
}

TEST(JoinListTest, QueryHeadAndTitlePerList) {
  // The third field of SYSTEMTIME is the day of the week, so 5 is Friday and the day is 6. The end
  // below is likewise 13 August at 15:20.
  const SYSTEMTIME start = {2010, 8, 5, 6, 0, 0, 0, 0};
  const SYSTEMTIME end = {2010, 8, 5, 13, 15, 20, 0, 0};
  CQorNode applications("JoinWorkroom");
  atelion::AddJoinDates(applications, start, end);
  atelion::AddApplicationFilters(applications, "001001W00001", "");
  atelion::AddJoinChoiceFilters(applications, {1, 0, 0, ""});
  // The elements follow the order of the three calls above. The end is stretched from 15:20 to
  // 23:59:59 so that the whole last day counts, and an empty Op is still sent.
  EXPECT_EQ(Elements(applications),
            "StartTime=2010-08-06;EndTime=2010-08-13 23:59:59;WorkroomID=001001W00001;Op=;Dealed=Fa;");
  EXPECT_EQ(atelion::JoinExportTitle(atelion::JoinList::Applications, start, end), "从20100806到20100813申请结果列表");

  CQorNode results("JoinWorkroom");
  atelion::AddResultFilters(results, "001001G00003");
  atelion::AddJoinChoiceFilters(results, {0, 0, 0, ""});
  // The results were given no dates, so none appear, and their Op is fixed.
  EXPECT_EQ(Elements(results), "BelongGroupID=001001G00003;Op=申请加入;");
  EXPECT_EQ(atelion::JoinExportTitle(atelion::JoinList::Results, start, end), "从20100806到20100813申请列表");
}

TEST(JoinListTest, ApplicationRemark) {
  EXPECT_EQ(atelion::ApplicationRemark(true, true, "老客户"), "通道及软件;VIP;老客户");
  // Each option brings its own semicolon and the remark none, so an empty remark leaves one at the
  // end.
  EXPECT_EQ(atelion::ApplicationRemark(false, true, ""), "VIP;");
  EXPECT_EQ(atelion::ApplicationRemark(false, false, "x"), "x");
}

TEST(ChannelCodeTest, RequestBytes) {
  const std::array<char, atelion::kChannelRequestSize> request = atelion::ChannelCodeRequest("A01", "张三");
  // Zero-filled, so the comparison also demands zeros in all bytes that are not set below.
  std::array<char, atelion::kChannelRequestSize> expected = {};
  expected[60] = 91;
  expected[75] = '1';
  std::memcpy(&expected[76], "A01", 3);
  // Two characters of two bytes each.
  std::memcpy(&expected[128], "张三", 4);
  EXPECT_EQ(request, expected);

  const std::string longName(80, 'n');
  // A code of 60 characters starting at 76 would run to 136, into the name at 128. It is cut so
  // that byte 127 stays zero and ends it. The name keeps 71 of its 80 characters, bytes 128 to
  // 198, and the zero after them ends the text read below.
  const auto cut = atelion::ChannelCodeRequest(CString(std::string(60, 'c')), CString(longName));
  EXPECT_EQ(cut[127], '\0') << "the code ends before the user's name";
  EXPECT_EQ(std::string(&cut[128]), std::string(71, 'n')) << "the name ends within the request";
}

TEST(ChannelCodeTest, AnswerStatus) {
  std::array<char, atelion::kChannelAnswerSize> answer = {};
  // No value differs from false: '1' means yes, '0' means no, and a zero byte or any other
  // character, such as x, means that the answer cannot be read.
  EXPECT_EQ(atelion::ChannelCodeStatus(answer), std::nullopt);
  answer[470] = '1';
  EXPECT_EQ(atelion::ChannelCodeStatus(answer), true);
  answer[470] = '0';
  EXPECT_EQ(atelion::ChannelCodeStatus(answer), false);
  answer[470] = 'x';
  EXPECT_EQ(atelion::ChannelCodeStatus(answer), std::nullopt);
}

}  // namespace
