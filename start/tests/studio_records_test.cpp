// The records the workbench exchanges with the analysis modules and other views: their bytes at the named
// offsets, and texts kept inside their fields.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/StudioRecords.h"

namespace {

using dawnpad::ChartRequest;
using dawnpad::SecurityRecord;
using dawnpad::SecurityReference;
using dawnpad::StockDataRecord;
using dawnpad::WindowList;
using dawnpad::WindowListEntry;

// N is deduced from the record, so the copy spans its full size and a comparison covers the bytes
// between the named fields too.
template <std::size_t N>
std::vector<BYTE> Bytes(const dawnpad::ByteRecord<N>& record) {
  return {record.data(), record.data() + N};
}

// Shifting gives the same bytes whatever the order of the machine: 1000 is 0x3E8 and becomes E8 03
// 00 00. Negative values are cast to unsigned first, so -2 becomes FE FF FF FF.
std::vector<BYTE> LittleEndian(std::uint32_t value) {
  return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
          static_cast<BYTE>(value >> 24)};
}

// Does no bounds check: offset + width must lie within the buffer.
std::vector<BYTE> Slice(const BYTE* bytes, std::size_t offset, std::size_t width) {
  return {bytes + offset, bytes + offset + width};
}

// All 200 bytes are compared, so a default that leaks into another field fails the test as surely
// as a wrong one.
TEST(StockDataRecordTest, MadeWithItsSizeDataIdAndNoSourceView) {
  const StockDataRecord record;
  std::vector<BYTE> expected(200, 0);
  const auto put = [&](std::size_t offset, std::uint32_t value) {
    const std::vector<BYTE> bytes = LittleEndian(value);
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  // The size lies at 0, the data id 1000 at 4, and the two source values at 8 and 12, where -1 in
  // both stands for no source view.
  put(0, 200);
  put(4, 1000);
  put(8, 0xFFFFFFFF);
  put(12, 0xFFFFFFFF);
  EXPECT_EQ(Bytes(record), expected);
}

TEST(StockDataRecordTest, FieldsLiveAtTheirOffsetsAndTextsStayInTheirFields) {
  StockDataRecord record;
  record.Clear();
  record.SetDataId(1000);
  record.SetSourceValues(7, 9);
  record.SetCode("600000123456");  // longer than the 8-byte field
  record.SetMarket("SHA");
  record.SetTransferFlag(-2);
  // The two source values lie side by side at 8 and 12, low byte first, in place of the -1 pair
  // the constructor leaves.
  EXPECT_EQ(Slice(record.data(), 8, 8), (std::vector<BYTE>{7, 0, 0, 0, 9, 0, 0, 0}));
  // The code field covers bytes 16 to 23. Seven characters fit before the NUL, so "600000123456"
  // is cut to "6000001".
  EXPECT_EQ(record.Code(), "6000001");
  EXPECT_EQ(record.data()[23], 0) << "the code field keeps its NUL";
  EXPECT_EQ(record.Market(), "SHA");
  EXPECT_EQ(Slice(record.data(), 28, 4), LittleEndian(static_cast<std::uint32_t>(-2)));
  EXPECT_EQ(record.TransferFlag(), -2);
}

TEST(WindowListEntryTest, EncodesTheOpenViewMarkerAndItsFields) {
  const WindowListEntry entry{.viewId = 3001, .pinyin = "ZYLMARPYX", .caption = "消息(窗口)", .secondValue = 42};
  std::array<BYTE, WindowListEntry::kSize> bytes;
  bytes.fill(0xCC);  // the encoder writes every byte
  dawnpad::EncodeWindowListEntry(entry, bytes.data());
  // The slices from here on cover bytes 0 to 143 without a gap: id at 0, zeroes from 4, marker at
  // 24, pinyin at 29, caption at 52, value at 100, zeroes from 104. Moving one field shifts its
  // neighbours' limits.
  EXPECT_EQ(Slice(bytes.data(), 0, 4), LittleEndian(3001));
  EXPECT_EQ(Slice(bytes.data(), 4, 20), std::vector<BYTE>(20, 0));
  EXPECT_EQ(Slice(bytes.data(), 24, 5), (std::vector<BYTE>{2, 0, '.', 2, '.'}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 29)), "ZYLMARPYX");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 52)), "消息(窗口)");
  EXPECT_EQ(Slice(bytes.data(), 100, 4), LittleEndian(42));
  EXPECT_EQ(Slice(bytes.data(), 104, 40), std::vector<BYTE>(40, 0));
  // The way back must give all the fields again, which holds for texts short enough not to be cut.
  EXPECT_EQ(dawnpad::DecodeWindowListEntry(bytes.data()), entry);
}

TEST(WindowListEntryTest, LongTextsAreCutOnWholeCharacters) {
  // 24 double-byte characters (48 bytes): the 48-byte caption field keeps 23 of them and its NUL; the pinyin
  // field ends where the caption begins.
  std::string caption;
  for (int i = 0; i < 24; ++i) caption += "窗";
  const WindowListEntry entry{.viewId = 1, .pinyin = std::string(30, 'C'), .caption = caption, .secondValue = 0};
  std::array<BYTE, WindowListEntry::kSize> bytes{};
  dawnpad::EncodeWindowListEntry(entry, bytes.data());
  const WindowListEntry decoded = dawnpad::DecodeWindowListEntry(bytes.data());
  // The pinyin field runs from 29 to 51, which is 23 bytes: 22 letters and the NUL.
  EXPECT_EQ(decoded.pinyin, std::string(22, 'C'));
  // A cut at 47 bytes would keep half of the 24th character, so the encoder stops at 46, the end
  // of the 23rd.
  EXPECT_EQ(decoded.caption, caption.substr(0, 46));
  EXPECT_EQ(Slice(bytes.data(), 100, 4), std::vector<BYTE>(4, 0)) << "the caption never runs into the value";
}

TEST(WindowListBufferTest, HoldsItsEntriesAndAClosingZeroEntry) {
  WindowList list;
  EXPECT_EQ(list.Data(), nullptr);
  EXPECT_EQ(list.Entry(0), nullptr);
  // Two entries are asked for and three are laid out, the third being the zero entry that ends the
  // list. That is why Entry(2) is valid though Count() is 2, and Entry(3) is null.
  list.Reset(2);
  ASSERT_NE(list.Data(), nullptr);
  EXPECT_EQ(list.Count(), 2);
  dawnpad::EncodeWindowListEntry({.viewId = 5, .pinyin = "A", .caption = "A", .secondValue = 1}, list.Entry(1));
  EXPECT_EQ(list.Entry(1), list.Data() + WindowListEntry::kSize);
  EXPECT_EQ(Slice(list.Entry(2), 0, WindowListEntry::kSize), std::vector<BYTE>(WindowListEntry::kSize, 0));
  EXPECT_EQ(list.Entry(3), nullptr);
  EXPECT_EQ(list.Entry(-1), nullptr);
  // A negative count is taken as 0. The list still has its closing entry, so a reader that stops
  // at the zero entry finds one at once. Release, in contrast, leaves no memory at all.
  list.Reset(-4);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Slice(list.Entry(0), 0, WindowListEntry::kSize), std::vector<BYTE>(WindowListEntry::kSize, 0));
  list.Release();
  EXPECT_EQ(list.Data(), nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ChartRequestTest, KindWritesItsMarkerAndFieldsTheirOffsets) {
  struct Case {
    ChartRequest::Kind kind;
    std::vector<BYTE> marker;
  };
  // The kind is held in the record itself, as the four bytes at 24; GetKind has to recognise each
  // marker that SetKind writes.
  for (const Case& c : {Case{ChartRequest::Kind::Chart, {1, 3, '.', 1}},
                        Case{ChartRequest::Kind::OpenView, {2, 3, '.', 2}},
                        Case{ChartRequest::Kind::ProcessorCode, {0xFF, 3, '.', 1}}}) {
    ChartRequest request;
    request.SetKind(c.kind);
    EXPECT_EQ(Slice(request.data(), 24, 4), c.marker);
    EXPECT_EQ(request.GetKind(), c.kind);
  }
  ChartRequest request;
  request.SetRequestCode(0x70002019);
  request.SetCommand(32304);
  request.SetSecurityValue(1);
  request.SetBlockName("MyStock");
  // 0x70002019 lies as 19 20 00 70, and 32304, which is 0x7E30, as 30 7E 00 00.
  EXPECT_EQ(Slice(request.data(), 0, 8), (std::vector<BYTE>{0x19, 0x20, 0x00, 0x70, 0x30, 0x7E, 0, 0}));
  EXPECT_EQ(Slice(request.data(), 104, 4), LittleEndian(1));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 112)), "MyStock");
  // Market and variant share bytes 112 to 119 with the block name, so the last writer wins: "SH"
  // with its zeroes replaces "MySt", and the 5 replaces "ock" and its NUL. A request can carry the
  // block name or this pair, not both.
  request.SetMarket("SH");
  request.SetVariant(5);
  EXPECT_EQ(Slice(request.data(), 112, 8), (std::vector<BYTE>{'S', 'H', 0, 0, 5, 0, 0, 0}));

  // A new request, because the identifier fills 104 to 119 and so overwrites the security value,
  // the market and the variant.
  ChartRequest identified;
  const std::array<BYTE, 16> identifier = {0xBC, 0x47, 0x76, 0x73, 0xC5, 0x88, 0xA8, 0x4C,
                                           0x2A, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6D, 0xFC};
  identified.SetIdentifier(identifier);
  EXPECT_EQ(Slice(identified.data(), 104, 16), std::vector<BYTE>(identifier.begin(), identifier.end()));
}

// The encoder starts from a clear record, writes each group of fields at its offsets and leaves the fields a
// request does not set alone, so that fields sharing bytes with them survive.
TEST(ChartRequestTest, EncoderWritesOneGroupOnAClearRecord) {
  using Fields = dawnpad::ChartRequestFields;
  using Part = std::pair<std::size_t, std::vector<BYTE>>;
  struct Case {
    const char* name;
    Fields fields;
    std::vector<Part> parts;  // besides code, command and the marker
  };
  const ChartRequest::Identifier identifier = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Each row lists just the bytes that differ from zero besides the common fields. The code
  // "600000123" is cut to seven digits and a NUL, 0x01020304 is stored as 4, 3, 2, 1, and the
  // variant -3 becomes FD FF FF FF.
  const Case cases[] = {
      {"security", {.code = 0x70002013, .command = 32312, .securityCode = "600000123", .market = "SHA"},
       {{104, {'6', '0', '0', '0', '0', '0', '1', 0}}, {112, {'S', 'H', 'A', 0}}}},
      {"block", {.code = 0x70002019, .command = 32304, .securityValue = 0x01020304, .blockName = "MyStock"},
       {{104, {4, 3, 2, 1}}, {112, {'M', 'y', 'S', 't', 'o', 'c', 'k', 0}}}},
      {"variant", {.code = 0x70002019, .command = 32320, .variant = -3}, {{116, LittleEndian(0xFFFFFFFD)}}},
      {"identifier",
       {.code = 0x70002012, .identifier = identifier, .extra = -1, .firstPair = 11, .secondPair = 12,
        .firstFlag = 1, .secondFlag = 2},
       {{104, std::vector<BYTE>(identifier.begin(), identifier.end())},
        {120, LittleEndian(0xFFFFFFFF)},
        {124, LittleEndian(11)},
        {128, LittleEndian(12)},
        {136, {1, 2}}}},
      {"processor code", {.kind = ChartRequest::Kind::ProcessorCode, .code = 0x200898}, {{24, {0xFF, 3, '.', 1}}}},
      {"open view", {.kind = ChartRequest::Kind::OpenView, .code = 1901}, {{24, {2, 3, '.', 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRequest request;
    std::memset(request.data(), 0xEE, ChartRequest::kSize);  // a request sent before
    dawnpad::EncodeChartRequest(c.fields, request);

    std::vector<BYTE> expected(ChartRequest::kSize, 0);
    // The chart marker stands here as the default. The row's parts are appended after it and
    // copied later, so the rows with another kind replace it at offset 24.
    std::vector<Part> parts = {{0, LittleEndian(c.fields.code)}, {4, LittleEndian(c.fields.command)},
                               {24, {1, 3, '.', 1}}};
    parts.insert(parts.end(), c.parts.begin(), c.parts.end());
    for (const auto& [offset, bytes] : parts) std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);
    EXPECT_EQ(Bytes(request), expected);
  }
}

TEST(SecurityRecordTest, TakesOnlyTheTwoTextsOfTheCallersRecord) {
  std::array<BYTE, 136> caller;
  caller.fill(0xAB);  // a pointer, counters: nothing of it may travel
  // The lengths 7 and 3 include the NUL; without it the 0xAB filling would run on as part of the
  // text.
  std::memcpy(caller.data() + 4, "600000", 7);
  std::memcpy(caller.data() + 76, "SH", 3);
  SecurityRecord record;
  record.TakeTexts(caller.data());
  EXPECT_EQ(record.Code(), "600000");
  EXPECT_EQ(record.Market(), "SH");
  // The index is set to -1 and not taken from the caller, whose bytes would have given 0xABABABAB.
  // The zeroes at 0 and 132 show the same for both ends of the record.
  EXPECT_EQ(record.I32(SecurityRecord::kIndexOffset), -1);
  EXPECT_EQ(Slice(record.data(), 132, 4), std::vector<BYTE>(4, 0));
  EXPECT_EQ(Slice(record.data(), 0, 4), std::vector<BYTE>(4, 0));
}

TEST(SecurityReferenceTest, MarketFirstThenCode) {
  const SecurityReference reference("000001", "SZ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reference.data())), "SZ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reference.data() + 8)), "000001");
  EXPECT_EQ(reference.Code(), "000001");
  EXPECT_EQ(reference.Market(), "SZ");
}

TEST(StudioBufferSetTest, ReleaseFreesEveryBufferAndZeroesTheCounts) {
  dawnpad::StudioBufferSet buffers;
  // The reference is needed to fill the set itself; a copy would not compile, as the buffers are
  // unique_ptrs.
  for (auto& pair : buffers.pairs) {
    pair.first = std::make_unique<BYTE[]>(8);
    pair.second = std::make_unique<BYTE[]>(8);
    pair.count = 8;
  }
  buffers.single.bytes = std::make_unique<BYTE[]>(4);
  buffers.single.count = 4;
  // The counts must fall to 0 together with the pointers, or a later reader would trust a length
  // with no bytes behind it.
  buffers.Release();
  for (const auto& pair : buffers.pairs) {
    EXPECT_EQ(pair.first, nullptr);
    EXPECT_EQ(pair.second, nullptr);
    EXPECT_EQ(pair.count, 0);
  }
  EXPECT_EQ(buffers.single.bytes, nullptr);
  EXPECT_EQ(buffers.single.count, 0);
}

}  // namespace
