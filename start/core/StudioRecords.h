// The fixed-size records the workbench exchanges with the analysis modules and with other views: the current
// security of a chart view (StockDataRecord), the window list of the studio view, the request record sent to
// the active analysis chart (ChartRequest), the security reference passed with chart commands and the
// security record of the stock popup.  Each is little-endian bytes at named offsets; every field is read and
// written through the accessors here, never by casting the bytes to a structure.  Texts are GBK, stored as
// fixed-width fields (win/textfield.h): cut at a character boundary, NUL-padded, read up to the field's end.
//
// Plain values; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace dawnpad {

// Bytes of a record with little-endian integer and fixed-width text fields.  All zero when made.
template <std::size_t N>
class ByteRecord {
 public:
  static constexpr std::size_t kSize = N;

  BYTE* data() { return m_bytes.data(); }
  const BYTE* data() const { return m_bytes.data(); }
  static constexpr int size() { return static_cast<int>(N); }
  void Clear() { m_bytes.fill(0); }
  // Copies kSize bytes from a record the caller holds.
  void Assign(const BYTE* bytes) {
    for (std::size_t i = 0; i < N; ++i) m_bytes[i] = bytes[i];
  }
  bool operator==(const ByteRecord&) const = default;

  std::uint32_t U32(std::size_t offset) const;
  void SetU32(std::size_t offset, std::uint32_t value);
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  void SetI32(std::size_t offset, std::int32_t value) { SetU32(offset, static_cast<std::uint32_t>(value)); }
  BYTE Byte(std::size_t offset) const { return m_bytes[offset]; }
  void SetByte(std::size_t offset, BYTE value) { m_bytes[offset] = value; }
  std::string Text(std::size_t offset, std::size_t width) const;
  void SetText(std::size_t offset, std::size_t width, std::string_view text);

 private:
  std::array<BYTE, N> m_bytes{};
};

// The current security of a chart view, as views hand it to each other under data id 1000
// (GetZylData / SetZylData with 200 bytes).  Bytes 32 to 199 carry content of the view that filled it.
class StockDataRecord : public ByteRecord<200> {
 public:
  static constexpr std::size_t kSizeOffset = 0;
  static constexpr std::size_t kDataIdOffset = 4;
  static constexpr std::size_t kFirstValueOffset = 8;   // first identifying value of the source view
  static constexpr std::size_t kSecondValueOffset = 12;
  static constexpr std::size_t kCodeOffset = 16, kCodeWidth = 8;
  static constexpr std::size_t kMarketOffset = 24, kMarketWidth = 4;
  static constexpr std::size_t kTransferFlagOffset = 28;
  static constexpr std::uint32_t kDataId = 1000;

  // Size 200, data id 1000, both identifying values -1, everything else zero.
  StockDataRecord();

  std::uint32_t DataId() const { return U32(kDataIdOffset); }
  void SetDataId(std::uint32_t id) { SetU32(kDataIdOffset, id); }
  std::int32_t FirstValue() const { return I32(kFirstValueOffset); }
  std::int32_t SecondValue() const { return I32(kSecondValueOffset); }
  void SetSourceValues(std::int32_t first, std::int32_t second);
  std::string Code() const { return Text(kCodeOffset, kCodeWidth); }
  void SetCode(std::string_view code) { SetText(kCodeOffset, kCodeWidth, code); }
  std::string Market() const { return Text(kMarketOffset, kMarketWidth); }
  void SetMarket(std::string_view market) { SetText(kMarketOffset, kMarketWidth, market); }
  std::int32_t TransferFlag() const { return I32(kTransferFlagOffset); }
  void SetTransferFlag(std::int32_t flag) { SetI32(kTransferFlagOffset, flag); }
};

// One entry of the studio view's window list (start resource code 10): a view the user may open.
struct WindowListEntry {
  static constexpr std::size_t kSize = 144;
  static constexpr std::size_t kViewIdOffset = 0;
  static constexpr std::size_t kMarkerOffset = 24;  // bytes 2, 0, '.', 2, '.': "open a view"
  static constexpr std::size_t kPinyinOffset = 29, kPinyinWidth = 23;  // up to the caption: 22 bytes and the NUL
  static constexpr std::size_t kCaptionOffset = 52, kCaptionWidth = 48;
  static constexpr std::size_t kSecondValueOffset = 100;

  std::uint32_t viewId = 0;
  std::string pinyin;   // initials of the caption (CZylDataChannelCtrl::CreatePyCode)
  std::string caption;  // "<alias or name>(窗口)"
  std::uint32_t secondValue = 0;

  bool operator==(const WindowListEntry&) const = default;
};

// Writes the entry into kSize bytes at out; bytes of no field become zero.  Texts longer than their field
// are cut at a character boundary.
void EncodeWindowListEntry(const WindowListEntry& entry, BYTE* out);
// The fields of an entry's kSize bytes.
WindowListEntry DecodeWindowListEntry(const BYTE* bytes);

// The studio view's window list: entries followed by one zero entry that ends it, in one owned buffer.
class WindowList {
 public:
  // Drops the old buffer and makes count + 1 zero entries (count below 0 counts as 0).
  void Reset(int count);
  void Release();
  // Entry index (0 to Count()) of the buffer; null without a buffer or outside it.
  BYTE* Entry(int index);
  // The buffer as the start resource hands it out; null before Reset.
  const BYTE* Data() const { return m_bytes.get(); }
  int Count() const { return m_count; }

 private:
  std::unique_ptr<BYTE[]> m_bytes;
  int m_count = 0;
};

// The request record sent to the active analysis chart with the chart's processor message.  Texts and values
// after offset 104 share their bytes: a request carries either a security (code text and market), a block (a
// 32-bit value and a block name) or a 16-byte identifier with its tail.
class ChartRequest : public ByteRecord<144> {
 public:
  enum class Kind : BYTE { Chart = 1, OpenView = 2, ProcessorCode = 0xFF };

  static constexpr std::size_t kRequestCodeOffset = 0;  // chart code, view id (OpenView) or processor code
  static constexpr std::size_t kCommandOffset = 4;      // the studio command it stands for
  static constexpr std::size_t kKindOffset = 24;        // kind, 3, '.', 1 (2 for OpenView)
  static constexpr std::size_t kSecurityOffset = 104, kSecurityWidth = 8;
  static constexpr std::size_t kIdentifierOffset = 104, kIdentifierWidth = 16;
  static constexpr std::size_t kMarketOffset = 112, kMarketWidth = 4;
  static constexpr std::size_t kBlockNameOffset = 112, kBlockNameWidth = 8;
  static constexpr std::size_t kVariantOffset = 116;
  static constexpr std::size_t kExtraOffset = 120;
  static constexpr std::size_t kFirstPairOffset = 124;
  static constexpr std::size_t kSecondPairOffset = 128;
  static constexpr std::size_t kFirstFlagOffset = 136;
  static constexpr std::size_t kSecondFlagOffset = 137;

  using Identifier = std::array<BYTE, kIdentifierWidth>;

  std::uint32_t RequestCode() const { return U32(kRequestCodeOffset); }
  void SetRequestCode(std::uint32_t code) { SetU32(kRequestCodeOffset, code); }
  std::uint32_t Command() const { return U32(kCommandOffset); }
  void SetCommand(std::uint32_t command) { SetU32(kCommandOffset, command); }
  Kind GetKind() const { return static_cast<Kind>(Byte(kKindOffset)); }
  // Writes the kind and the marker bytes after it.
  void SetKind(Kind kind);
  std::string SecurityCode() const { return Text(kSecurityOffset, kSecurityWidth); }
  void SetSecurityCode(std::string_view code) { SetText(kSecurityOffset, kSecurityWidth, code); }
  // The 32-bit value some requests put where the security code goes.
  std::uint32_t SecurityValue() const { return U32(kSecurityOffset); }
  void SetSecurityValue(std::uint32_t value) { SetU32(kSecurityOffset, value); }
  void SetIdentifier(const Identifier& identifier);
  std::string Market() const { return Text(kMarketOffset, kMarketWidth); }
  void SetMarket(std::string_view market) { SetText(kMarketOffset, kMarketWidth, market); }
  std::string BlockName() const { return Text(kBlockNameOffset, kBlockNameWidth); }
  void SetBlockName(std::string_view name) { SetText(kBlockNameOffset, kBlockNameWidth, name); }
  std::int32_t Variant() const { return I32(kVariantOffset); }
  void SetVariant(std::int32_t variant) { SetI32(kVariantOffset, variant); }
};

// The fields of one chart request.  Of the fields that share bytes (see ChartRequest) a request sets one group;
// the others keep their defaults (an empty text, no value, variant 0), which are not written.
struct ChartRequestFields {
  ChartRequest::Kind kind = ChartRequest::Kind::Chart;
  std::uint32_t code = 0;
  std::uint32_t command = 0;
  std::string_view securityCode = {};          // 104
  std::string_view market = {};                // 112
  std::optional<std::uint32_t> securityValue = {};  // 104
  std::string_view blockName = {};             // 112
  std::int32_t variant = 0;                    // 116
  std::optional<ChartRequest::Identifier> identifier = {};  // 104 to 119
  std::int32_t extra = 0;                      // 120
  std::int32_t firstPair = 0;                  // 124
  std::int32_t secondPair = 0;                 // 128
  BYTE firstFlag = 0;                          // 136
  BYTE secondFlag = 0;                         // 137
};

// Clears the record and writes the fields at their offsets.
void EncodeChartRequest(const ChartRequestFields& fields, ChartRequest& out);

// The security passed as the argument of chart commands (120 bytes).
class SecurityReference : public ByteRecord<120> {
 public:
  static constexpr std::size_t kMarketOffset = 0, kMarketWidth = 8;
  static constexpr std::size_t kCodeOffset = 8, kCodeWidth = 112;

  SecurityReference() = default;
  SecurityReference(std::string_view code, std::string_view market);

  std::string Code() const { return Text(kCodeOffset, kCodeWidth); }
  std::string Market() const { return Text(kMarketOffset, kMarketWidth); }
};

// The security record a caller of the stock popup hands in (136 bytes).  The studio view keeps only its two
// texts: the caller's record may carry a pointer to a block the caller owns, which is never copied or freed.
class SecurityRecord : public ByteRecord<136> {
 public:
  static constexpr std::size_t kCodeOffset = 4, kCodeWidth = 72;
  static constexpr std::size_t kMarketOffset = 76, kMarketWidth = 32;
  static constexpr std::size_t kIndexOffset = 108;  // -1 when the record is made

  SecurityRecord();
  // Takes the two texts of the caller's kSize bytes; nothing else of it.
  void TakeTexts(const BYTE* callerRecord);

  std::string Code() const { return Text(kCodeOffset, kCodeWidth); }
  void SetCode(std::string_view code) { SetText(kCodeOffset, kCodeWidth, code); }
  std::string Market() const { return Text(kMarketOffset, kMarketWidth); }
  void SetMarket(std::string_view market) { SetText(kMarketOffset, kMarketWidth, market); }
};

// Buffers the studio view owns and frees at teardown: two pairs of buffers with a count each and one single
// buffer with its count.
class StudioBufferSet {
 public:
  struct Pair {
    std::unique_ptr<BYTE[]> first;
    std::unique_ptr<BYTE[]> second;
    int count = 0;
  };
  struct Single {
    std::unique_ptr<BYTE[]> bytes;
    int count = 0;
  };

  // Frees every buffer; every pointer becomes null and every count 0.
  void Release();

  Pair pairs[2];
  Single single;
};

// ---- template members ----------------------------------------------------------------------------------

template <std::size_t N>
std::uint32_t ByteRecord<N>::U32(std::size_t offset) const {
  return static_cast<std::uint32_t>(m_bytes[offset]) | static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(m_bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(m_bytes[offset + 3]) << 24;
}

template <std::size_t N>
void ByteRecord<N>::SetU32(std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

std::string ReadTextField(const BYTE* field, std::size_t width);
void WriteTextField(BYTE* field, std::size_t width, std::string_view text);

template <std::size_t N>
std::string ByteRecord<N>::Text(std::size_t offset, std::size_t width) const {
  return ReadTextField(m_bytes.data() + offset, width);
}

template <std::size_t N>
void ByteRecord<N>::SetText(std::size_t offset, std::size_t width, std::string_view text) {
  WriteTextField(m_bytes.data() + offset, width, text);
}

}  // namespace dawnpad
