/*
 * Turns messages into length-prefixed binary frames and back, with one table of field layouts as
 * the rule for both directions. A reader decodes the fixed-size header first, which bounds the
 * payload length, and then hands that header with exactly that many payload bytes to the second
 * decoder. A writer collects fields in call order and records their types as it goes, so finishing
 * can compare them with the table before a header is put in front.
 */
#include "ticklonnet/NetFrame.h"

#include <algorithm>

namespace kivnet {
namespace {

// Offsets of the header's fields.
constexpr std::size_t kLengthOffset = 0;
constexpr std::size_t kKindOffset = 4;
constexpr std::size_t kZeroOffset = 6;
constexpr std::size_t kSequenceOffset = 8;

struct Layout {
  FrameKind kind;
  std::string_view fields;  // 'i' a number, 't' a text
};

// The order of letters is the order on the wire. Decoding sorts fields into separate number and
// text lists, so in "ititt" the second 'i' is numbers[1] and the last 't' is texts[2]; changing a
// layout shifts the indexes its readers use.
constexpr Layout kLayouts[] = {
    {FrameKind::Hello, "ttt"},         {FrameKind::Proof, "t"},
    {FrameKind::HeadCmd, "tt"},        {FrameKind::Package, "titt"},
    {FrameKind::FileOffer, "ttiii"},   {FrameKind::FileChunk, "it"},
    {FrameKind::FileStop, "ii"},        {FrameKind::Taken, "i"},
    {FrameKind::FileAnswer, "ii"},     {FrameKind::ChunkTaken, "ii"},
    {FrameKind::ReceiveStop, "i"},     {FrameKind::AskOnline, "t"},
    {FrameKind::Untaken, "i"},
    {FrameKind::Challenge, "tti"},     {FrameKind::Welcome, "itt"},
    {FrameKind::Answer, "ii"},         {FrameKind::Deliver, "itt"},
    {FrameKind::DeliverPackage, "ititt"}, {FrameKind::DeliverFile, "ittiii"},
    {FrameKind::FileData, "it"},       {FrameKind::FileEnded, "ii"},
    {FrameKind::Delivered, "i"},       {FrameKind::Refused, "i"},
    {FrameKind::FileGo, "i"},          {FrameKind::FileProgress, "ii"},
    {FrameKind::ReceiverStopped, "i"}, {FrameKind::PeerGone, "t"},
    {FrameKind::Notice, "t"},          {FrameKind::OnlineAnswer, "ii"},
    {FrameKind::Unconfirmed, "i"},
};

std::optional<std::string_view> FindLayout(FrameKind kind) {
  const auto known = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                  [kind](const Layout& layout) { return layout.kind == kind; });
  if (known == std::end(kLayouts)) return std::nullopt;
  return known->fields;
}

std::uint32_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Each byte is widened to unsigned before shifting, since a byte of 128 or more shifted by 24
  // would not fit a signed int.
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void AppendWord(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

std::optional<std::string_view> FrameLayout(FrameKind kind) { return FindLayout(kind); }

FrameError DecodeFrameHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes, FrameHeader& header) {
  const auto kind = static_cast<FrameKind>(bytes[kKindOffset] | bytes[kKindOffset + 1] << 8);
  if (!FindLayout(kind)) return FrameError::UnknownKind;
  if (bytes[kZeroOffset] != 0 || bytes[kZeroOffset + 1] != 0) return FrameError::NotZero;
  const std::uint32_t length = ReadWord(bytes, kLengthOffset);
  if (length > kMaxFramePayload) return FrameError::TooLong;
  // Assigned only after every check passed, so a refused header leaves the caller's value
  // unchanged.
  header = FrameHeader{length, kind, ReadWord(bytes, kSequenceOffset)};
  return FrameError::None;
}

FrameError DecodeFrame(const FrameHeader& header, std::span<const std::uint8_t> payload, Frame& frame) {
  const std::optional<std::string_view> layout = FindLayout(header.kind);
  if (!layout) return FrameError::UnknownKind;
  if (payload.size() != header.nLength) return FrameError::BadPayload;
  Frame read{header.kind, header.nSequence, {}, {}};
  std::size_t at = 0;
  for (const char field : *layout) {
    // `at` never passes the payload's size, so this subtraction can't wrap.
    if (payload.size() - at < 4) return FrameError::BadPayload;
    const std::uint32_t word = ReadWord(payload, at);
    at += 4;
    if (field == 'i') {
      read.numbers.push_back(word);
      continue;
    }
    // Compared with what remains rather than as `at + word`, which could overflow for a huge
    // length. For layout "it" with a two-byte text, `at` goes 4, 8, 10.
    if (payload.size() - at < word) return FrameError::BadPayload;
    read.texts.emplace_back(reinterpret_cast<const char*>(payload.data() + at), word);
    at += word;
  }
  // Bytes left over after the last field make the frame invalid too.
  if (at != payload.size()) return FrameError::BadPayload;
  frame = std::move(read);
  return FrameError::None;
}

FrameWriter& FrameWriter::Number(std::uint32_t value) {
  AppendWord(m_payload, value);
  m_layout.push_back('i');
  return *this;
}

FrameWriter& FrameWriter::Text(std::string_view bytes) {
  // Clamped so that the cast can't wrap an oversized length to a small one.
  AppendWord(m_payload, static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX)));
  m_payload.append(bytes);
  m_layout.push_back('t');
  return *this;
}

std::optional<std::string> FrameWriter::Finish(std::uint32_t nSequence) const {
  // An unknown kind yields nullopt, which also compares unequal to the recorded layout and is
  // refused.
  if (m_payload.size() > kMaxFramePayload || FindLayout(m_kind) != std::string_view(m_layout)) return std::nullopt;
  std::string frame;
  frame.reserve(kFrameHeaderSize + m_payload.size());
  AppendWord(frame, static_cast<std::uint32_t>(m_payload.size()));
  const auto kind = static_cast<std::uint16_t>(m_kind);
  frame.push_back(static_cast<char>(kind & 0xFF));
  frame.push_back(static_cast<char>(kind >> 8));
  frame.append(2, '\0');
  AppendWord(frame, nSequence);
  frame += m_payload;
  return frame;
}

}  // namespace kivnet
