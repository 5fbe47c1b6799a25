/*
 * Packs studio values into fixed-layout byte records and unpacks them again. Encoders start from a
 * zeroed record and write through its offset accessors, so bytes that no field covers stay zero.
 * Texts pass through the two field helpers, which hand the width on to the win text functions. A
 * WindowList must be Reset before Entry returns a slot that EncodeWindowListEntry can fill.
 */
#include "core/StudioRecords.h"

#include <algorithm>

#include "win/textfield.h"

namespace dawnpad {

std::string ReadTextField(const BYTE* field, std::size_t width) {
  return win::FieldText(reinterpret_cast<const char*>(field), width);
}

void WriteTextField(BYTE* field, std::size_t width, std::string_view text) {
  win::CopyToField(reinterpret_cast<char*>(field), width, text);
}

StockDataRecord::StockDataRecord() {
  SetU32(kSizeOffset, static_cast<std::uint32_t>(kSize));
  SetDataId(kDataId);
  SetSourceValues(-1, -1);
}

void StockDataRecord::SetSourceValues(std::int32_t first, std::int32_t second) {
  SetI32(kFirstValueOffset, first);
  SetI32(kSecondValueOffset, second);
}

namespace {

constexpr BYTE kWindowListMarker[] = {2, 0, '.', 2, '.'};

}  // namespace

void EncodeWindowListEntry(const WindowListEntry& entry, BYTE* out) {
  ByteRecord<WindowListEntry::kSize> record;
  record.SetU32(WindowListEntry::kViewIdOffset, entry.viewId);
  for (std::size_t i = 0; i < std::size(kWindowListMarker); ++i)
    record.SetByte(WindowListEntry::kMarkerOffset + i, kWindowListMarker[i]);
  // The five marker bytes occupy 24 to 28, so this field starts right behind them at 29.
  record.SetText(WindowListEntry::kPinyinOffset, WindowListEntry::kPinyinWidth, entry.pinyin);
  record.SetText(WindowListEntry::kCaptionOffset, WindowListEntry::kCaptionWidth, entry.caption);
  record.SetU32(WindowListEntry::kSecondValueOffset, entry.secondValue);
  std::copy_n(record.data(), WindowListEntry::kSize, out);
}

WindowListEntry DecodeWindowListEntry(const BYTE* bytes) {
  ByteRecord<WindowListEntry::kSize> record;
  record.Assign(bytes);
  return {.viewId = record.U32(WindowListEntry::kViewIdOffset),
          .pinyin = record.Text(WindowListEntry::kPinyinOffset, WindowListEntry::kPinyinWidth),
          .caption = record.Text(WindowListEntry::kCaptionOffset, WindowListEntry::kCaptionWidth),
          .secondValue = record.U32(WindowListEntry::kSecondValueOffset)};
}

void WindowList::Reset(int count) {
  m_count = std::max(count, 0);
  // The extra entry is the closing zero one: Reset(3) allocates 4 * 144 = 576 bytes, and Reset(0)
  // still allocates 144.
  const std::size_t bytes = (static_cast<std::size_t>(m_count) + 1) * WindowListEntry::kSize;
  m_bytes = std::make_unique<BYTE[]>(bytes);  // value-initialised: all zero
}

void WindowList::Release() {
  m_bytes.reset();
  m_count = 0;
}

BYTE* WindowList::Entry(int index) {
  // An index equal to m_count is accepted and yields the closing entry; writing there removes the
  // end mark. After Reset(3), index 3 is at byte 432 and index 4 gives null.
  if (!m_bytes || index < 0 || index > m_count) return nullptr;
  return m_bytes.get() + static_cast<std::size_t>(index) * WindowListEntry::kSize;
}

// Chart gives the bytes 1, 3, '.', 1 and OpenView 2, 3, '.', 2; ProcessorCode ends in 1 like
// Chart.
void ChartRequest::SetKind(Kind kind) {
  SetByte(kKindOffset, static_cast<BYTE>(kind));
  SetByte(kKindOffset + 1, 3);
  SetByte(kKindOffset + 2, '.');
  SetByte(kKindOffset + 3, kind == Kind::OpenView ? 2 : 1);
}

void ChartRequest::SetIdentifier(const Identifier& identifier) {
  for (std::size_t i = 0; i < kIdentifierWidth; ++i) SetByte(kIdentifierOffset + i, identifier[i]);
}

void EncodeChartRequest(const ChartRequestFields& fields, ChartRequest& out) {
  out.Clear();
  out.SetKind(fields.kind);
  out.SetRequestCode(fields.code);
  out.SetCommand(fields.command);
  // The identifier covers bytes 104 to 119, so any security, market, block name or variant set as
  // well overwrites part of it. The order of these writes decides which one wins.
  if (fields.identifier) out.SetIdentifier(*fields.identifier);
  if (fields.securityValue) out.SetSecurityValue(*fields.securityValue);
  if (!fields.securityCode.empty()) out.SetSecurityCode(fields.securityCode);
  if (!fields.market.empty()) out.SetMarket(fields.market);
  if (!fields.blockName.empty()) out.SetBlockName(fields.blockName);
  // Writing a zero variant would wipe bytes 116 to 119, the tail of an identifier or of a block
  // name. The fields from 120 on share no bytes and are written unconditionally.
  if (fields.variant != 0) out.SetVariant(fields.variant);
  out.SetI32(ChartRequest::kExtraOffset, fields.extra);
  out.SetI32(ChartRequest::kFirstPairOffset, fields.firstPair);
  out.SetI32(ChartRequest::kSecondPairOffset, fields.secondPair);
  out.SetByte(ChartRequest::kFirstFlagOffset, fields.firstFlag);
  out.SetByte(ChartRequest::kSecondFlagOffset, fields.secondFlag);
}

SecurityReference::SecurityReference(std::string_view code, std::string_view market) {
  SetText(kCodeOffset, kCodeWidth, code);
  SetText(kMarketOffset, kMarketWidth, market);
}

SecurityRecord::SecurityRecord() { SetI32(kIndexOffset, -1); }

// Reads only bytes 4 to 107 of the caller's record; this record's index stays as it was.
void SecurityRecord::TakeTexts(const BYTE* callerRecord) {
  SetCode(ReadTextField(callerRecord + kCodeOffset, kCodeWidth));
  SetMarket(ReadTextField(callerRecord + kMarketOffset, kMarketWidth));
}

void StudioBufferSet::Release() {
  // Assigning a fresh Pair frees both old buffers and zeroes the count together, so a repeated
  // Release does nothing more.
  for (Pair& pair : pairs) pair = Pair{};
  single = Single{};
}

}  // namespace dawnpad
