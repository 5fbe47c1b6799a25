// The information records and the information service's queries: records read from answers against bytes
// worked out by hand, the request bodies, missing elements, the month window, lost links and the server's
// index files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/InfoAnswers.h"
#include "info_test_support.h"
#include "sifterra_test_support.h"
#include "win/textfield.h"
#include "zyltest/WaitUntil.h"
#include "zylfc/SystemInformation.h"

namespace {

using namespace sifterra_test;
using sifterra::tagInfoListItem;

// The expected numbers are literals, so a change in the packing shows here. For the ids ending in
// 2006 the key is 260000000 plus the leading sequence: 1234567 gives 261234567, 42 gives
// 260000042, and an id without a sequence gives 260000000 itself.
TEST(InfoRecordTest, IdTextsAndTimes) {
  const struct {
    const char* name;
    const char* id;
    std::int32_t key;
    const char* prefix;  // "" when the id names no folder
    // Compared just for the rows with a prefix; the 0 in the others is a filler. The three folders
    // in letters share 106000, so this key does not tell them apart.
    std::int32_t prefixKey;
  } ids[] = {
      {"sequence, year and folder", "1234567 10012006", 261234567, "..\\basedata\\info\\10012006\\id000123\\", 437339147},
      {"spaces and a sign before the sequence", "  +42 AbCd2006", 260000042, "..\\basedata\\info\\abcd2006\\id000000\\", 106000},
      {"a folder in letters is lower-cased", "9XYZW2006", 260000009, "..\\basedata\\info\\xyzw2006\\id000000\\", 106000},
      {"no sequence", "abc2006", 260000000, "..\\basedata\\info\\abc2006\\id000000\\", 106000},
      {"a folder that climbs out", "1 ..\\..\\x", 1674836479, "", 0},
      {"no id", "", 0, "", 0},
  };
  // The last folder of a prefix is the sequence divided by 10000, written with six digits: 1234567
  // gives id000123, while 42, 9 and no sequence give id000000. value_or turns a refused id into
  // the table's empty prefix.
  for (const auto& c : ids) {
    EXPECT_EQ(sifterra::InfoKeyOf(c.id), c.key) << c.name;
    EXPECT_EQ(sifterra::TextDirectoryPrefix(c.id).value_or(""), c.prefix) << c.name;
    if (*c.prefix) {
      EXPECT_EQ(sifterra::TextDirectoryKey(c.id), c.prefixKey) << c.name;
    }
  }

  // A stamp is packed into two decimal numbers, yyyymmdd and hhmmss, so 09:30:05 becomes 9 * 10000
  // + 30 * 100 + 5 = 93005. A fraction is dropped. A text without a time, or with a wrong
  // separator or digit, has to write 0 to both numbers, not a half-read date.
  const struct {
    const char* text;
    std::int32_t date, time;
  } stamps[] = {{"2006-07-14 09:30:05", 20060714, 93005},
                {"2006-07-14 09:30:05.123", 20060714, 93005},
                {"2006-07-14", 0, 0},
                {"2006/07/14 09:30:05", 0, 0},
                {"2006-07-1x 09:30:05", 0, 0},
                {"", 0, 0}};
  for (const auto& s : stamps) {
    std::int32_t date = -1, time = -1;
    sifterra::ReadPackedStamp(s.text, date, time);
    EXPECT_EQ(date, s.date) << s.text;
    EXPECT_EQ(time, s.time) << s.text;
  }

  const std::string banks = "浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行";  // 64 bytes
  // A title keeps at most 63 of the field's 64 bytes. The long one has 32 characters of two bytes,
  // and a cut at 63 would split the last of them, so 31 characters, 62 bytes, stay.
  const struct {
    const char* name;
    std::string title;
    std::string kept;
  } titles[] = {{"up to the bars", "公告||||摘要||||", "公告"},
                {"cut at 63 bytes between characters", banks, banks.substr(0, 62)},
                {"short and whole", "公告", "公告"}};
  for (const auto& t : titles) {
    sifterra::tagInfoIndex record{};
    // Filled with x so that bytes SetInfoTitle leaves untouched behind the title show when the
    // whole field is compared.
    std::memset(record.Title, 'x', sizeof record.Title);
    sifterra::SetInfoTitle(record, t.title);
    EXPECT_EQ(std::string(record.Title, sizeof record.Title), Field(t.kept, 64)) << t.name;
  }
}

// A reply window that takes posted answers.
struct ReplyWindow : CWnd {
  // The posted message carries the answer's pointer in wParam and the receiver owns it, so the
  // window deletes it; otherwise it would leak. Other messages go to the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kPostedAnswerMessage) return CWnd::WindowProc(message, wParam, lParam);
    delete reinterpret_cast<CResponse*>(wParam);
    ++answers;
    return 0;
  }
  static constexpr UINT kPostedAnswerMessage = 0x1401;
  int answers = 0;
};

class InfoQueryTest : public InfoServiceTest {
 protected:
  // A complete row with the 13 elements a list record is read from. The tests copy it and change
  // or erase elements by name, so a new element belongs here and in the table of absent elements.
  static Fields IndexElement() {
    return {{"ID", "7"},           {"InfoID", "1234567 10012006"},
            {"SubType", "52"},     {"Reserved", "研究报告"},
            {"OnK", "Tr"},         {"CodeType", "SH"},
            {"Code", "600000"},    {"Title", "浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行"},
            {"Offset", "0"},       {"Length", "0"},
            {"LinkTime", "2006-07-14 09:30:05"}, {"InputTime", "2006-07-14 09:31:00"},
            {"Status", "已过期"}};
  }
  static std::string Bytes(const tagInfoListItem& item) { return {reinterpret_cast<const char*>(&item), sizeof item}; }
};

TEST_F(InfoQueryTest, IndexAnswersBecomeListRecords) {
  Fields second = IndexElement();
  for (auto& [name, value] : second) {
    if (name == "Offset") value = "12";
    if (name == "Length") value = "300";
    if (name == "OnK") value = "Fa";
    if (name == "LinkTime") value = "昨天";
    if (name == "Title") value = "标题||||摘要";
  }
  Answer("InfoIndex!QueryList", "InfoIndexs/Idx", {IndexElement(), second});
  int count = 0;
  DWORD status = 1;
  const std::vector<tagInfoListItem> items = resource_->QueryInfoIndex(0, "2001", nullptr, nullptr, &count, nullptr,
                                                                       nullptr, nullptr, &status, nullptr, nullptr,
                                                                       nullptr);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(status, 0u);
  const std::string title62 = std::string("浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行浦发银行").substr(0, 62);
  // The record laid out by hand, 236 bytes. InputTime comes first, the key of InfoID at byte 8,
  // LinkTime at 16 and the title at 24. Offset and Length of 0 become -1 and 0 at bytes 156 and
  // 160, Tr becomes 01 at byte 167, and the subtype 52 appears both as text and as the number
  // 0x34.
  const std::string first = Le32(20060714) + Le32(93100) + Le32(261234567) + Le32(0) + Le32(20060714) + Le32(93005) +
                            Field(title62, 64) + Field("1234567.htt", 12) + Zeros(18) + Field("52", 16) +
                            Field("研究报告", 18) + Le32(7) + Le32(-1) + Le32(0) + Zeros(3) + Hex("01" "3400") +
                            Zeros(2) + Le32(0) + Field("1234567 10012006", 32) + Field("SH", 4) + Zeros(4) +
                            Field("600000", 8) + Field("已过期", 10) + Zeros(2);
  EXPECT_EQ(Bytes(items[0]), first);
  const std::string changed = Bytes(items[1]);
  EXPECT_EQ(ReadLe32(changed, 16), 0) << "a change time that is no time";
  EXPECT_EQ(ReadLe32(changed, 20), 0);
  EXPECT_EQ(changed.substr(24, 64), Field("标题||||摘要", 64)) << "an index answer's title is kept whole";
  // With a length of 300 the offset 12 is kept, where the first record had -1. Byte 167 is 0 for
  // Fa.
  EXPECT_EQ(ReadLe32(changed, 156), 12);
  EXPECT_EQ(ReadLe32(changed, 160), 300);
  EXPECT_EQ(changed[167], 0);
}

// Where the answer has two elements, a complete one stands before the incomplete one, so the empty
// result shows that one bad element discards the records already read. The count of -1 tells this
// failure from an answer without elements, whose count is 0.
TEST_F(InfoQueryTest, AMissingElementFailsTheQueryWithItsText) {
  const struct {
    const char* element;
    const char* text;
  } indexCases[] = {
      {"ID", "无法获取信息索引id节点！"},   {"InfoID", "无法获取信息分类代码节点！"},
      {"SubType", "无法获取信息类型节点！"}, {"Reserved", "无法获取信息门类节点！"},
      {"OnK", "无法获取信息类型节点！"},     {"CodeType", "无法获取信息类型节点！"},
      {"Code", "无法获取信息代码节点！"},    {"Title", "无法获取信息标题节点！"},
      {"Offset", "无法获取信息偏移量节点！"}, {"Length", "无法获取信息短语长度节点！"},
      {"LinkTime", "无法获取信息时间节点！"}, {"InputTime", "无法获取信息时间节点！"},
      {"Status", "无法获取信息状态节点！"},
  };
  for (const auto& c : indexCases) {
    Fields element = IndexElement();
    std::erase_if(element, [&](const auto& field) { return field.first == c.element; });
    Answer("InfoIndex!QueryList", "InfoIndexs/Idx", {IndexElement(), element});
    int count = 0;
    EXPECT_TRUE(resource_->QueryInfoIndex(1, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr)
                    .empty())
        << c.element;
    EXPECT_EQ(count, -1) << c.element;
    EXPECT_EQ(resource_->m_strQueryError, c.text) << c.element;
  }

  const Fields sortDef{{"ID", "11"}, {"Name", "研究报告"}, {"Type", "门类"}, {"ParentID", "0"}, {"ExportFlag", "1"}};
  const struct {
    const char* element;
    const char* text;
  } sortCases[] = {{"ID", "无法获取信息分类ID节点！"},
                   {"Name", "无法获取信息分类名称节点！"},
                   {"Type", "无法获取信息子类节点！"},
                   {"ParentID", "无法获取信息分类代码节点！"},
                   {"ExportFlag", "无法获取信息导出标志节点！"}};
  for (const auto& c : sortCases) {
    Fields element = sortDef;
    std::erase_if(element, [&](const auto& field) { return field.first == c.element; });
    Answer("SortDef!QueryList", "SortDefs/SortDef", {sortDef, element});
    std::vector<sifterra::tagSortDef> defs;
    EXPECT_EQ(resource_->QuerySortDefs(defs), -1) << c.element;
    EXPECT_TRUE(defs.empty()) << c.element;
    EXPECT_EQ(resource_->m_strQueryError, c.text) << c.element;
  }

  Fields pair{{"CodeType", "SH"}};
  Answer("InfoIndex!QueryList", "InfoIndexs/Idx", {pair});
  int count = 0;
  EXPECT_TRUE(resource_->QueryInfoCodes(nullptr, nullptr, 20060715, &count, nullptr).empty());
  EXPECT_EQ(count, -1);
  EXPECT_EQ(resource_->m_strQueryError, "无法获取信息代码节点！");
}

TEST_F(InfoQueryTest, IndexBodiesByMode) {
  sifterra::CodeRecord code{};
  // The first four bytes, in little-endian order, are 0x2a. The posted query further down has to
  // hand this word on as the request's context.
  std::memcpy(code.reserved0, "\x2a\x00\x00\x00", 4);
  win::CopyToField(code.code, "600000");
  win::CopyToField(code.market, "SH");
  // The part both bodies share. Its StartTime of 1991 is there even when the caller gives a start,
  // and the mode's own times follow behind the code. Bodies are compared as whole texts, so the
  // order of elements counts.
  const std::string head = "<Business><InfoIndex><InfoSortID>2001</InfoSortID><InfoID>88</InfoID>"
                           "<StartTime>1991-01-01 10:00:00</StartTime><CodeType>SH</CodeType><Code>600000</Code>";
  // Mode 0 puts the caller's times in StartTime and EndTime and asks for 2000 rows; mode 2 puts
  // them in InputStartTime and InputEndTime and asks for 1000 with OrderAsc Tr. A null start
  // becomes 1991-01-01 10:00:00.
  const struct {
    const char* name;
    int mode;
    const char* start;
    std::string body;
  } cases[] = {
      {"by change time", 0, "2006-07-01 00:00:00",
       head + "<StartTime>2006-07-01 00:00:00</StartTime><EndTime>2006-07-15 23:59:59</EndTime><Type>52</Type>"
              "<OnK>Tr</OnK><Status>已过期</Status></InfoIndex><Top>2000</Top><OrderAsc>Fa</OrderAsc></Business>"},
      {"by input time", 2, nullptr,
       head + "<StartTime>1991-01-01 10:00:00</StartTime><InputStartTime>1991-01-01 10:00:00</InputStartTime>"
              "<InputEndTime>2006-07-15 23:59:59</InputEndTime><Type>52</Type><OnK>Tr</OnK><Status>已过期</Status>"
              "</InfoIndex><Top>1000</Top><OrderAsc>Tr</OrderAsc></Business>"},
  };
  for (const auto& c : cases) {
    std::string body;
    Answer("InfoIndex!QueryList", "InfoIndexs/Idx", {}, &body);
    int count = -1;
    resource_->QueryInfoIndex(c.mode, "2001", "52", &code, &count, c.start, "2006-07-15 23:59:59", nullptr, nullptr,
                              "88", "Tr", "已过期");
    EXPECT_EQ(count, 0) << c.name;
    EXPECT_EQ(body, c.body) << c.name;
  }

  // Posted, with the code record's first word as the context.
  DWORD_PTR context = 0;
  int mode = -1;
  client_->SetHandler("InfoIndex!QueryList", [&](const CClntRequest& request) -> zylhost::QorAnswer {
    context = request.m_dwContext;
    mode = request.m_nMode;
    return ElementsAnswer("InfoIndexs/Idx", {});
  });
  ReplyWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "reply", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0));
  // Given a window, the query returns nothing and sets the count to 0; the answer reaches the
  // window as a message, so messages must be pumped before it is counted.
  int count = -1;
  EXPECT_TRUE(resource_->QueryInfoIndex(0, nullptr, nullptr, &code, &count, nullptr, nullptr, window.GetSafeHwnd(),
                                        nullptr, nullptr, nullptr, nullptr)
                  .empty());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(mode, CClntRequest::kPostMode);
  EXPECT_EQ(context, 0x2au);
  EXPECT_TRUE(zyltest::PumpUntil([&] { return window.answers == 1; }));
  window.DestroyWindow();
}

TEST_F(InfoQueryTest, CodesSinceTheMonthWindow) {
  // The window opens on the first of a month at 10:00:00. July goes back two months to May, but
  // February stops at January of the same year, and January goes back one month to December 2005.
  const struct {
    int date;
    const char* start;
  } cases[] = {{20060115, "2005-12-01 10:00:00"}, {20060215, "2006-01-01 10:00:00"}, {20060715, "2006-05-01 10:00:00"}};
  for (const auto& c : cases) {
    std::string body;
    Answer("InfoIndex!QueryList", "InfoIndexs/Idx", {{{"CodeType", "SH"}, {"Code", "600000"}}}, &body);
    int count = 0;
    const std::vector<sifterra::InfoCodePair> pairs = resource_->QueryInfoCodes("2001", nullptr, c.date, &count, nullptr);
    EXPECT_EQ(body, std::string("<Business><InfoIndex><InfoSortID>2001</InfoSortID><StartTime>") + c.start +
                        "</StartTime></InfoIndex><Top>2000</Top><OrderAsc>Fa</OrderAsc></Business>")
        << c.date;
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pairs[0]), 12), Field("SH", 4) + Field("600000", 8));
  }
}

TEST_F(InfoQueryTest, ALostLinkShowsItsMessageInARunTheUserStartedAndPausesOtherwise) {
  client_->SetLinkUp(kInfoRoute, false);
  const std::uint64_t before = clock_->MonotonicMs();
  resource_->m_bManualRun = 1;
  zylfc::ClearNotices();
  std::vector<sifterra::tagSortDef> defs;
  EXPECT_EQ(resource_->QuerySortDefs(defs), -1);
  ASSERT_EQ(zylfc::RecordedNotices().size(), 1u);
  EXPECT_EQ(zylfc::RecordedNotices()[0].text, "QOR连接中断...");
  EXPECT_EQ(clock_->MonotonicMs(), before);

  // Without the user's start the same failure adds no notice, so the earlier one is still alone,
  // and the clock moves by 5000 ms.
  resource_->m_bManualRun = 0;
  EXPECT_EQ(resource_->QuerySortDefs(defs), -1);
  EXPECT_EQ(zylfc::RecordedNotices().size(), 1u);
  EXPECT_EQ(clock_->MonotonicMs(), before + 5000);

  // The child query neither shows nor pauses.
  EXPECT_EQ(resource_->QueryChildSorts(), 0);
  EXPECT_EQ(clock_->MonotonicMs(), before + 5000);
  zylfc::ClearNotices();
}

TEST_F(InfoQueryTest, ServerIndexFilesAreReadOnlyWhenTheyHoldTheirCount) {
  // Builds a 32-bit count followed by 80-byte entries, 40 bytes of name and 40 of code. Count and
  // entries are separate arguments so that a file can claim more than it holds: 3 with two entries
  // is 164 bytes where 244 are needed.
  const auto indexFile = [](std::int32_t count, int entries) {
    std::string bytes = Le32(count);
    for (int i = 0; i < entries; ++i) bytes += Field("券商" + std::to_string(i), 40) + Field("S" + std::to_string(i), 40);
    return bytes;
  };
  const struct {
    const char* name;
    const char* childId;
    std::string file;  // "" for none
    // The entries expected after the read. A count of 99 is still accepted; 100 is refused
    // although the file holds them.
    int entries;
  } cases[] = {
      {"count 0", "S1", indexFile(0, 0), 0},
      {"count 1", "S1", indexFile(1, 1), 1},
      {"count 99", "S1", indexFile(99, 99), 99},
      {"count 100", "S1", indexFile(100, 100), 0},
      {"shorter than its count", "S1", indexFile(3, 2), 0},
      {"a negative count", "S1", indexFile(-1, 1), 0},
      {"less than a count", "S1", "\x01", 0},
      {"no file", "S1", "", 0},
      {"a category id that is no name", "S.1", indexFile(1, 1), 0},
  };
  for (const auto& c : cases) {
    server_.files.clear();
    if (!c.file.empty()) server_.Put(kRootCategory, std::string("Zyl") + c.childId + ".IDX", c.file);
    resource_->QueryServices();
    // One entry is put in beforehand, so a refused file has to clear the list and not merely add
    // nothing to it.
    resource_->m_arrChildSort = {{"券商", "", {sifterra::ServerIndexEntry{}}}};
    win::CopyToField(resource_->m_arrChildSort[0].InfoSortID, c.childId);
    // For S.1 the store does hold a file of that name with a matching count, so the 0 comes from
    // the id being refused. Failures return 0 here, not -1.
    EXPECT_EQ(resource_->ReadServerIndex(0), c.entries) << c.name;
    ASSERT_EQ(resource_->m_arrChildSort[0].IndexEntries.size(), static_cast<std::size_t>(c.entries)) << c.name;
    if (c.entries > 0) {
      const sifterra::ServerIndexEntry& last = resource_->m_arrChildSort[0].IndexEntries.back();
      EXPECT_EQ(win::FieldText(last.Code), "S" + std::to_string(c.entries - 1)) << c.name;
    }
  }
}

}  // namespace
