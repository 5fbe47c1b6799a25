/*
 * Drives the chart module and its chart view the way a host would, by window messages, data reads
 * and writes and resource calls, then compares the recorder's list with what was sent. The
 * recorder outlives a single test, so the fixture empties it before starting the module, and
 * table-driven tests empty it again for each case. Small helpers build and decode the security
 * record by raw offsets, so a shifted field makes a test fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylVandChart.h"
#include "win/gdi.h"
#include "zylfc/HostRegistrations.h"

namespace {

using vandcore::CallKind;
using vandcore::RecordedCall;
using Record = std::array<std::uint8_t, vandcore::kStockDataRecordSize>;

// A StockDataRecord as the workbench reads it: little-endian words, zero-terminated texts.
struct StockDataFields {
  std::uint32_t size, dataId, first, second;
  std::string code, market;
  std::int32_t flag;
};

// Combines four bytes, lowest first, whatever the host's byte order or the offset's alignment: C8
// 00 00 00 gives 200. The top byte is widened to unsigned before its shift, because 0x80 or more
// shifted by 24 does not fit a signed int.
std::uint32_t WordAt(const std::uint8_t* bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

StockDataFields Decode(const Record& record) {
  const auto text = [&](std::size_t offset, std::size_t size) {
    const char* field = reinterpret_cast<const char*>(record.data() + offset);
    // strnlen stops at the field's end, so a text that fills its field without a terminator is
    // still read within bounds.
    return std::string(field, strnlen(field, size));
  };
  return {WordAt(record.data(), 0),  WordAt(record.data(), 4), WordAt(record.data(), 8), WordAt(record.data(), 12),
          text(16, 8),               text(24, 4),              static_cast<std::int32_t>(WordAt(record.data(), 28))};
}

// Sets only the size 200, the data id 1000 and the two texts; the rest stays zero. Each text must
// fit its field with the terminator: at most 7 characters for the code and 3 for the market.
Record Encode(const char* code, const char* market) {
  Record record{};
  const std::uint32_t words[] = {200, 1000};
  std::memcpy(record.data(), words, sizeof words);
  std::strcpy(reinterpret_cast<char*>(record.data() + 16), code);
  std::strcpy(reinterpret_cast<char*>(record.data() + 24), market);
  return record;
}

class VandChartTest : public testing::Test {
 protected:
  void SetUp() override {
    vandcore::ClearRecordedCalls();
    // View() dereferences the pointer that must exist after this call, so a failure here has to
    // stop the test.
    ASSERT_EQ(chart_.OnInitResource(), 1);
    ASSERT_NE(chart_.GetChartView(), nullptr);
  }
  void TearDown() override { zylfc::ReleaseHostRegistrations(); }

  vandcore::CZylVandChartView& View() { return *chart_.GetChartView(); }
  // Keeps the recorded order, so a test can index the calls of one kind without the other kinds
  // getting in between.
  static std::vector<RecordedCall> ChartViewCalls(CallKind kind) {
    std::vector<RecordedCall> calls;
    for (RecordedCall& call : vandcore::RecordedCallsOf("分析图表"))
      if (call.kind == kind) calls.push_back(std::move(call));
    return calls;
  }

  vandcore::CZylVandChart chart_;
};

TEST_F(VandChartTest, TheWorkbenchFindsTheChartViewByItsCaption) {
  CWnd* window = nullptr;
  DWORD first = 0, second = 1;
  ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(vandcore::kChartViewId));
  ASSERT_TRUE(CZylDataChannelCtrl::GetActiveZylDocumentView("分析图表", &window, &first, &second, 1, 1, 1));
  EXPECT_EQ(window, &View());
  // The two words given to the lookup by address serve here as the message's destination; the
  // single request recorded for the view shows that they lead to it.
  EXPECT_EQ(CZylDataChannelCtrl::SendMessageTo(first, second, WM_USER + 1, 0x20006E, -1), 1);
  const std::vector<RecordedCall> requests = ChartViewCalls(CallKind::ViewRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, 0x20006E);
  EXPECT_EQ(requests[0].lParam, -1);
  // -1 is a value and no address, so nothing may be read through it.
  EXPECT_TRUE(requests[0].bytes.empty());
}

TEST_F(VandChartTest, RequestsThatCarryARecordHaveItsBytesRecorded) {
  std::array<std::uint8_t, 144> request{};
  // Byte i holds the value i, so a copy that is cut short or shifted shows in the comparison.
  for (std::size_t i = 0; i < request.size(); ++i) request[i] = static_cast<std::uint8_t>(i);
  const LPARAM address = reinterpret_cast<LPARAM>(request.data());
  const struct {
    const char* what;
    unsigned code;
    LPARAM lParam;
    // How many bytes the recorder must hold for the case. The code decides this as well as lParam:
    // the last case passes a valid address, yet nothing is copied because its code takes a plain
    // value.
    std::size_t recorded;
  } cases[] = {
      {"chart request F1", 0x70002019, address, 144},
      {"index request F3", 0x70002013, address, 144},
      {"identifier request Alt+F2", 0x70002012, address, 144},
      {"reset record Alt+F1", 0, address, 144},
      {"security reference", 0x70002000, address, 120},
      {"chart request without record", 0x70002019, 0, 0},
      {"chart command with -1", 32312, -1, 0},
      {"processor code with a value", 0x200898, address, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vandcore::ClearRecordedCalls();
    EXPECT_EQ(View().SendMessage(WM_USER + 1, c.code, c.lParam), 1);
    const std::vector<RecordedCall> requests = ChartViewCalls(CallKind::ViewRequest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(static_cast<unsigned>(requests[0].code), c.code);
    EXPECT_EQ(requests[0].bytes, std::vector<std::uint8_t>(request.begin(), request.begin() + c.recorded));
  }
}

TEST_F(VandChartTest, CurrentSecurityIsReadAsAStockDataRecordAndHandedInRecordsReplaceIt) {
  Record record;
  // A filler other than zero tells the bytes the call cleared from those it never touched.
  record.fill(0x55);
  ASSERT_EQ(View().GetZylData(1000, record.data(), 200), 200);
  const StockDataFields fields = Decode(record);
  EXPECT_EQ(fields.size, 200u);
  EXPECT_EQ(fields.dataId, 1000u);
  // The third word carries the view's window handle, cut to 32 bits.
  EXPECT_EQ(fields.first, HandleToUlong(View().GetSafeHwnd()));
  EXPECT_EQ(fields.second, 0u);
  EXPECT_EQ(fields.code, "600000");
  EXPECT_EQ(fields.market, "SH");
  EXPECT_EQ(fields.flag, 0);
  EXPECT_EQ(record[199], 0) << "the rest is zero";

  record.fill(0x55);
  EXPECT_EQ(View().GetZylData(1000, record.data(), 199), 0) << "short buffer";
  EXPECT_EQ(View().GetZylData(1001, record.data(), 200), 0) << "other id";
  // Both refusals above must leave the buffer alone, so the filler is still there.
  EXPECT_EQ(record[0], 0x55);

  Record handed = Encode("000001", "SZ");
  EXPECT_EQ(View().SetZylData(1000, handed.data(), 200), 200);
  EXPECT_EQ(View().GetSecurity().code, "000001");
  EXPECT_EQ(View().SetZylData(7, "abc", 3), 3) << "other data is kept as handed";
  EXPECT_EQ(View().SetZylData(7, nullptr, 3), 0);
  ASSERT_EQ(View().GetZylData(1000, record.data(), 200), 200);
  EXPECT_EQ(Decode(record).market, "SZ");

  // Two answered reads and two refused ones: a refused read is recorded as well.
  EXPECT_EQ(ChartViewCalls(CallKind::DataRead).size(), 4u);
  const std::vector<RecordedCall> writes = ChartViewCalls(CallKind::DataWrite);
  // Of the three writes, the one with a null pointer is not recorded.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].bytes, std::vector<std::uint8_t>(handed.begin(), handed.end()));
  EXPECT_EQ(writes[1].code, 7);
}

// The picture shows the security on the first line and each request on a line of its own below.
TEST_F(VandChartTest, PaintsTheSecurityAndTheRequestsItGot) {
  // Lists the text lines that hold a pixel other than black. Each pixel row adds its line number
  // at most once, and the scan runs downwards, so equal numbers are neighbours and unique can drop
  // the repeats. A failed rendering gives an empty list, which matches neither expectation below.
  const auto textRows = [this] {
    const std::optional<win::Picture> picture = win::RenderWindow(View().GetSafeHwnd());
    std::vector<int> rows;
    if (!picture) return rows;
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < 200; ++x)
        if (picture->Pixel(x, y) != RGB(0, 0, 0)) {
          rows.push_back((y - 4) / 16);  // lines of 16 pixels below a margin of 4
          break;
        }
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
  };
  EXPECT_EQ(textRows(), std::vector<int>{0}) << "only the security";
  View().SendMessage(WM_USER + 1, 32312, -1);
  View().SendMessage(WM_USER + 1, 0x70002000, 0);
  EXPECT_EQ(textRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(VandChartTest, ChartModuleCallsAreRecordedAndScripted) {
  // 0x80000003 does not fit a signed int, so the script and the call below convert it the same way
  // to match.
  vandcore::SetAnswer("ZylVandChart", CallKind::ResourceData, static_cast<int>(0x80000003), {9});
  EXPECT_EQ(chart_.ResourceData(static_cast<int>(0x80000003), 0, 0, nullptr, 0, nullptr), 9);
  EXPECT_EQ(chart_.DoResourceAppStudioMenu(0, 0x200003), 1);
  // Drops the scripted answers but not the recorded calls, which are read next.
  vandcore::ResetAnswers();
  const std::vector<RecordedCall> calls = vandcore::RecordedCallsOf("ZylVandChart");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].kind, CallKind::AppStudioMenu);
  EXPECT_EQ(calls[1].code, 0x200003);
}

TEST_F(VandChartTest, AStockChartIsRecordedWithItsCodeAndMarket) {
  // The texts are built with explicit lengths because a view made from the bare literal would end
  // at its first zero. Code, separating zero and market give 6 + 1 + 2 = 9 bytes; without a
  // market, only the code and its zero remain, 5 + 1 = 6.
  const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  const struct {
    const char* name;
    const char* code;
    const char* market;
    std::vector<std::uint8_t> recorded;
  } cases[] = {
      {"an A side", "601939", "SH", bytes(std::string_view("601939\0SH", 9))},
      {"an H side asked in the A market", "H00939", "SH", bytes(std::string_view("H00939\0SH", 9))},
      {"no market", "00939", nullptr, bytes(std::string_view("00939\0", 6))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vandcore::ClearRecordedCalls();
    chart_.ResourceData(vandcore::kOpenStockChart, reinterpret_cast<WPARAM>(c.code),
                        reinterpret_cast<LPARAM>(c.market), nullptr, 0, nullptr);
    const std::vector<RecordedCall> calls = vandcore::RecordedCallsOf("ZylVandChart");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].bytes, c.recorded);
  }
}

}  // namespace
