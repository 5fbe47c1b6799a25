/*
 * Converts request, answer and notice frames to and from bytes: a four-byte length, lowest byte
 * first, then a kind byte and the fields in a fixed order. WriteFrame picks the WriteBody overload
 * by the type the variant holds and then puts the length in front. FrameReader collects received
 * bytes, cuts out one body at a time and has ReadFrameBody parse it. Nothing in the bytes names a
 * field, so a WriteBody and its reader must change together.
 */
#include "tradesvc/TradeFrame.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace tradesvc {
namespace {

class BodyWriter {
 public:
  void Byte(std::uint8_t value) { m_bytes.push_back(value); }
  // Lowest byte first whatever the machine's own order: 0x0102 goes out as 02 01 00 00.
  void Int(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<std::uint8_t>(value >> shift));
  }
  void Short(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
  }
  // The text cut to width bytes and NUL-padded to them.
  void Field(std::string_view text, std::size_t width) {
    const std::size_t taken = std::min(text.size(), width);
    Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), taken});
    m_bytes.insert(m_bytes.end(), width - taken, 0);
  }
  void Bytes(std::span<const std::uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }

  // A body over the bound gives no bytes at all, not even a length, because FrameReader would
  // break for good on such a length.
  WipedBytes Framed() const {
    if (m_bytes.size() > kMaxFrameBody) return {};
    BodyWriter framed;
    framed.Int(static_cast<std::uint32_t>(m_bytes.size()));
    framed.Bytes(m_bytes);
    return framed.m_bytes;
  }

 private:
  WipedBytes m_bytes;
};

// Reads a body front to back; every read fails once the body is short.
class BodyReader {
 public:
  explicit BodyReader(std::span<const std::uint8_t> body) : m_body(body) {}

  bool Byte(std::uint8_t& value) {
    if (!Has(1)) return false;
    value = m_body[m_at++];
    return true;
  }
  bool Int(std::uint32_t& value) {
    if (!Has(4)) return false;
    value = 0;
    // The cast comes before the shift so that a top byte of 0x80 or more isn't shifted into the
    // sign bit of an int.
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(m_body[m_at++]) << (8 * i);
    return true;
  }
  bool SignedInt(int& value) {
    std::uint32_t raw = 0;
    if (!Int(raw)) return false;
    value = static_cast<int>(raw);
    return true;
  }
  bool Short(std::uint16_t& value) {
    if (!Has(2)) return false;
    value = static_cast<std::uint16_t>(m_body[m_at] | m_body[m_at + 1] << 8);
    m_at += 2;
    return true;
  }
  // A NUL-padded field of width bytes, as text up to its first NUL.
  bool Field(std::size_t width, std::string& text) {
    if (!Has(width)) return false;
    const auto* start = reinterpret_cast<const char*>(m_body.data() + m_at);
    // A field filled to its whole width has no NUL, so the search must stop at the width.
    text.assign(start, strnlen(start, width));
    m_at += width;
    return true;
  }
  bool Text(std::size_t size, std::string& text) {
    if (!Has(size)) return false;
    text.assign(reinterpret_cast<const char*>(m_body.data() + m_at), size);
    m_at += size;
    return true;
  }
  bool Bytes(std::size_t size, WipedBytes& bytes) {
    if (!Has(size)) return false;
    bytes.assign(m_body.begin() + static_cast<std::ptrdiff_t>(m_at),
                 m_body.begin() + static_cast<std::ptrdiff_t>(m_at + size));
    m_at += size;
    return true;
  }
  bool AtEnd() const { return m_at == m_body.size(); }

 private:
  // Written as a subtraction because m_at + size could wrap. Reads move m_at only after this test,
  // so it stays within the body and the difference can't wrap either.
  bool Has(std::size_t size) const { return size <= m_body.size() - m_at; }

  std::span<const std::uint8_t> m_body;
  std::size_t m_at = 0;
};

// The account index goes before the request code here, while an answer has them the other way
// round.
void WriteBody(BodyWriter& out, const RequestFrame& request) {
  out.Byte(static_cast<std::uint8_t>(FrameKind::Request));
  out.Int(request.number);
  out.Int(static_cast<std::uint32_t>(request.accountIndex));
  out.Int(static_cast<std::uint32_t>(request.requestCode));
  out.Field(request.route, kRouteBytes);
  out.Int(static_cast<std::uint32_t>(request.record.size()));
  out.Bytes(request.record);
}

void WriteBody(BodyWriter& out, const AnswerFrame& answer) {
  out.Byte(static_cast<std::uint8_t>(FrameKind::Answer));
  out.Int(answer.number);
  out.Int(static_cast<std::uint32_t>(answer.requestCode));
  out.Int(static_cast<std::uint32_t>(answer.accountIndex));
  out.Field(answer.code, kAnswerCodeBytes);
  // The size travels in two bytes, so a longer message is cut to 65535 bytes.
  const std::string_view message(answer.message.data(), std::min<std::size_t>(answer.message.size(), 0xFFFF));
  out.Short(static_cast<std::uint16_t>(message.size()));
  out.Field(message, message.size());
  // Sets past the limit are left out, since ReadAnswer refuses a frame that announces more.
  const std::size_t sets = std::min(answer.sets.size(), kMostAnswerSets);
  out.Byte(static_cast<std::uint8_t>(sets));
  for (std::size_t i = 0; i < sets; ++i) {
    const AnswerSet& set = answer.sets[i];
    // No byte count is sent: the reader takes recordSize * count as the length, so records must
    // hold exactly that many bytes or whatever follows is misread.
    out.Int(set.recordSize);
    out.Int(set.count);
    out.Bytes(set.records);
  }
}

void WriteBody(BodyWriter& out, const NoticeFrame& notice) {
  out.Byte(static_cast<std::uint8_t>(FrameKind::Notice));
  out.Int(static_cast<std::uint32_t>(notice.kind));
  out.Int(static_cast<std::uint32_t>(notice.value));
}

bool ReadRequest(BodyReader& in, RequestFrame& request) {
  std::uint32_t size = 0;
  return in.Int(request.number) && in.SignedInt(request.accountIndex) && in.SignedInt(request.requestCode) &&
         in.Field(kRouteBytes, request.route) && in.Int(size) && in.Bytes(size, request.record);
}

bool ReadSet(BodyReader& in, AnswerSet& set, std::string& reason) {
  if (!in.Int(set.recordSize) || !in.Int(set.count)) return false;
  // Multiplied in 64 bits: 65536 records of 65536 bytes would wrap to 0 in 32 bits and pass the
  // bound.
  const std::uint64_t size = std::uint64_t{set.recordSize} * set.count;
  if (size > kMaxFrameBody) {
    reason = "answer set larger than the frame";
    return false;
  }
  return in.Bytes(static_cast<std::size_t>(size), set.records);
}

bool ReadAnswer(BodyReader& in, AnswerFrame& answer, std::string& reason) {
  std::uint16_t messageSize = 0;
  std::uint8_t sets = 0;
  if (!in.Int(answer.number) || !in.SignedInt(answer.requestCode) || !in.SignedInt(answer.accountIndex) ||
      !in.Field(kAnswerCodeBytes, answer.code) || !in.Short(messageSize) || !in.Text(messageSize, answer.message) ||
      !in.Byte(sets))
    return false;
  if (sets > kMostAnswerSets) {
    reason = "too many answer sets";
    return false;
  }
  answer.sets.resize(sets);
  return std::ranges::all_of(answer.sets, [&](AnswerSet& set) { return ReadSet(in, set, reason); });
}

bool ReadNotice(BodyReader& in, NoticeFrame& notice) { return in.SignedInt(notice.kind) && in.SignedInt(notice.value); }

}  // namespace

void Wipe(void* data, std::size_t size) {
  // Unlike a memset of a buffer that is never read again, this call isn't optimised away.
  if (data && size) OPENSSL_cleanse(data, size);
}

WipedBytes WriteFrame(const Frame& frame) {
  BodyWriter out;
  std::visit([&out](const auto& body) { WriteBody(out, body); }, frame);
  return out.Framed();
}

// The frame is filled in place, so after a failed read it may hold a partial body; use it only
// when the result is true.
bool ReadFrameBody(std::span<const std::uint8_t> body, Frame& frame, std::string& reason) {
  BodyReader in(body);
  std::uint8_t kind = 0;
  if (!in.Byte(kind)) {
    reason = "empty frame";
    return false;
  }
  bool read = false;
  switch (static_cast<FrameKind>(kind)) {
    case FrameKind::Request: read = ReadRequest(in, frame.emplace<RequestFrame>()); break;
    case FrameKind::Answer: read = ReadAnswer(in, frame.emplace<AnswerFrame>(), reason); break;
    case FrameKind::Notice: read = ReadNotice(in, frame.emplace<NoticeFrame>()); break;
    default: reason = "unknown frame kind " + std::to_string(kind); return false;
  }
  if (!read) {
    if (reason.empty()) reason = "short frame";
    return false;
  }
  // Leftover bytes mean that the two sides disagree about the layout, so the frame is refused even
  // though every field could be read.
  if (!in.AtEnd()) {
    reason = "bytes after the frame's content";
    return false;
  }
  return true;
}

void FrameReader::Append(std::span<const std::uint8_t> bytes) {
  if (!m_broken) m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

// A dropped frame leaves the buffer just as a read one does, because its length still tells where
// the next frame starts. An overlong length gives no such place to go on from, so the reader stays
// broken and Append ignores later bytes.
FrameReader::Status FrameReader::Next(Frame& frame, std::string& reason) {
  if (m_broken) return Status::Broken;
  if (m_buffer.size() < kFrameLengthBytes) return Status::NeedMore;
  const std::size_t length = m_buffer[0] | m_buffer[1] << 8 | m_buffer[2] << 16 | std::size_t{m_buffer[3]} << 24;
  if (length > kMaxFrameBody) {
    m_broken = true;
    m_buffer.clear();
    reason = "frame of " + std::to_string(length) + " bytes is over the bound";
    return Status::Broken;
  }
  // The length stays in the buffer until its whole body is there and is read again on the next
  // call.
  if (m_buffer.size() < kFrameLengthBytes + length) return Status::NeedMore;
  const bool read = ReadFrameBody({m_buffer.data() + kFrameLengthBytes, length}, frame, reason);
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(kFrameLengthBytes + length));
  return read ? Status::Read : Status::Dropped;
}

}  // namespace tradesvc
