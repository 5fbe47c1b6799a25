/*
 * Turns window requests and their replies into byte frames and back. On the way out each Encode
 * function pushes its fields through a FrameWriter, which patches the payload length in last. On
 * the way in FrameAssembler first fills the header, has DecodeHeader check it, then gathers the
 * payload until the frame is whole and Take hands it over. The Decode function for that kind then
 * reads all the fields through a PayloadReader and asks Good once at the end, because a failed
 * read leaves the reader failed.
 */
#include "crossprocess/copydata_protocol.h"

#include <algorithm>
#include <cstring>

namespace win::detail::copydata {
namespace {

// No real string can have this length: together with its own 4-byte length field it would overrun
// the header's u32 payload length.
constexpr std::uint32_t kNullString = 0xFFFFFFFFu;

// Builds one frame: the header first, its length filled in by Finish.
class FrameWriter {
 public:
  // payloadBytes is only a reservation, so a wrong or missing value costs a reallocation and not
  // correctness. The 4 + 2 + 2 bytes written here must add up to kHeaderBytes, which Finish
  // subtracts.
  explicit FrameWriter(FrameKind kind, std::size_t payloadBytes = 0) {
    m_bytes.reserve(kHeaderBytes + payloadBytes);
    PutUnsigned(0, 4);
    PutUnsigned(static_cast<std::uint16_t>(kind), 2);
    PutUnsigned(0, 2);
  }

  // Low byte first whatever the host's byte order: 0x0102 with width 4 becomes 02 01 00 00. Bits
  // above the width are dropped without notice.
  void PutUnsigned(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) m_bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
  }

  void PutBytes(std::span<const std::byte> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }

  // Null and empty stay distinct: null gives FF FF FF FF, "" gives 00 00 00 00, and "ab" gives 02
  // 00 00 00 61 62. The terminator is not sent.
  void PutString(LPCSTR text) {
    if (text == nullptr) {
      PutUnsigned(kNullString, 4);
      return;
    }
    const auto length = std::strlen(text);
    PutUnsigned(length, 4);
    PutBytes(std::as_bytes(std::span(text, length)));
  }

  // Overwrites the four zeros the constructor left with the length, header excluded: a FOUND frame
  // of 12 bytes gets 4. Callable only on an rvalue, since it moves the buffer out and leaves the
  // writer spent.
  std::vector<std::byte> Finish() && {
    const auto payloadBytes = m_bytes.size() - kHeaderBytes;
    for (int i = 0; i < 4; ++i) m_bytes[i] = static_cast<std::byte>(payloadBytes >> (8 * i));
    return std::move(m_bytes);
  }

 private:
  std::vector<std::byte> m_bytes;
};

// Reads fields in order.  A read past the end marks the reader failed and yields zeros; a payload is good
// only when the reader has not failed and took every byte.
template <typename Byte>
class PayloadReader {
 public:
  explicit PayloadReader(std::span<Byte> payload) : m_rest(payload) {}

  // After a failed Take the span is empty, the loop does not run and the result is 0. The width
  // may be at most 8.
  std::uint64_t Unsigned(std::size_t width) {
    const auto bytes = Take(width);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) value |= std::to_integer<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
  }

  std::span<Byte> Take(std::size_t count) {
    // Failure sticks: a later, smaller read fails too even if it would fit, so no field is read
    // from a shifted position.
    if (m_failed || count > m_rest.size()) {
      m_failed = true;
      return {};
    }
    const auto taken = m_rest.first(count);
    m_rest = m_rest.subspan(count);
    return taken;
  }

  // A failed length read gives 0 and hence an empty string, not nullopt, so the result means
  // something only once Good has been asked.
  std::optional<std::string> String() {
    const auto length = Unsigned(4);
    if (length == kNullString) return std::nullopt;
    const auto bytes = Take(length);
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // An embedded NUL would cut the text short wherever it is used as a C string.
    if (text.find('\0') != std::string::npos) m_failed = true;
    return text;
  }

  std::span<Byte> Rest() { return Take(m_rest.size()); }

  bool Good() const { return !m_failed && m_rest.empty(); }

 private:
  std::span<Byte> m_rest;
  bool m_failed = false;
};

// Relies on the FrameKind values running without gaps from 1 to 7; 0 and 8 are refused. A kind
// added after WindowCall needs the upper bound moved.
bool IsKnownKind(std::uint16_t kind) {
  return kind >= static_cast<std::uint16_t>(FrameKind::Find) && kind <= static_cast<std::uint16_t>(FrameKind::WindowCall);
}

}  // namespace

std::optional<FrameHeader> DecodeHeader(std::span<const std::byte, kHeaderBytes> header) {
  // The conversion to a span of dynamic extent lets the compiler deduce Byte; it could not from
  // the fixed-extent one.
  PayloadReader reader{std::span<const std::byte>(header)};
  const auto payloadBytes = reader.Unsigned(4);
  const auto kind = static_cast<std::uint16_t>(reader.Unsigned(2));
  const auto reserved = reader.Unsigned(2);
  // Good need not be asked: the three reads take exactly the 8 bytes the parameter's type
  // guarantees.
  if (payloadBytes > kMaxPayloadBytes || !IsKnownKind(kind) || reserved != 0) return std::nullopt;
  return FrameHeader{static_cast<FrameKind>(kind), static_cast<std::uint32_t>(payloadBytes)};
}

// Until the header is decoded only its own bytes count: with 3 of them in, the answer is 5. With
// 12 bytes in of an announced 20 it is 8.
std::size_t FrameAssembler::Missing() const {
  return m_header ? m_header->payloadBytes - m_payload.size() : kHeaderBytes - m_headerFilled;
}

// One call can finish the header and start the payload. With 6 header bytes held and 4 payload
// bytes announced, a piece of 10 gives 2 to the header and 4 to the payload; the result is 6 and
// the other 4 stay with the caller.
std::optional<std::size_t> FrameAssembler::Append(std::span<const std::byte> bytes) {
  std::size_t headerTaken = 0;
  if (!m_header) {
    headerTaken = std::min(bytes.size(), kHeaderBytes - m_headerFilled);
    std::copy_n(bytes.begin(), headerTaken, m_headerBytes.begin() + m_headerFilled);
    m_headerFilled += headerTaken;
    if (m_headerFilled < kHeaderBytes) return headerTaken;
    // After a refusal the header bytes stay full, so a later call takes nothing, decodes the same
    // bytes and is refused again.
    m_header = DecodeHeader(m_headerBytes);
    if (!m_header) return std::nullopt;
  }
  const auto payloadPart = bytes.subspan(headerTaken).first(std::min(bytes.size() - headerTaken, Missing()));
  ReserveFor(payloadPart.size());
  m_payload.insert(m_payload.end(), payloadPart.begin(), payloadPart.end());
  return headerTaken + payloadPart.size();
}

// Call only once IsWhole is true, as m_header is dereferenced. Assigning a fresh assembler clears
// the header and its fill count along with the moved-from payload.
Frame FrameAssembler::Take() {
  Frame frame{m_header->kind, std::move(m_payload)};
  *this = FrameAssembler();
  return frame;
}

// Doubles the room when it runs out, so that a payload costs linear time however it arrives.
void FrameAssembler::ReserveFor(std::size_t moreBytes) {
  const auto needed = m_payload.size() + moreBytes;
  if (needed <= m_payload.capacity()) return;
  // With 100000 announced, 40000 held and 10000 arriving, room grows to 80000; the next doubling
  // is capped at 100000. The cap cannot fall below needed, since Append passes on no more than
  // Missing().
  m_payload.reserve(std::min<std::size_t>(std::max(needed, 2 * m_payload.size()), m_header->payloadBytes));
}

std::vector<std::byte> EncodeFind(LPCSTR className, LPCSTR caption) {
  FrameWriter writer(FrameKind::Find);
  writer.PutString(className);
  writer.PutString(caption);
  return std::move(writer).Finish();
}

std::vector<std::byte> EncodeFound(DWORD window) {
  FrameWriter writer(FrameKind::Found, 4);
  writer.PutUnsigned(window, 4);
  return std::move(writer).Finish();
}

std::vector<std::byte> EncodeSendCopyData(DWORD target, DWORD sender, std::uint64_t dwData,
                                          std::span<const std::byte> data) {
  FrameWriter writer(FrameKind::SendCopyData, kSendCopyDataFixedBytes + data.size());
  writer.PutUnsigned(target, 4);
  writer.PutUnsigned(sender, 4);
  writer.PutUnsigned(dwData, 8);
  writer.PutBytes(data);
  return std::move(writer).Finish();
}

std::vector<std::byte> EncodeResult(LRESULT result) {
  FrameWriter writer(FrameKind::Result, 8);
  // The cast keeps the bit pattern: -1 travels as eight FF bytes and DecodeResult casts it back.
  writer.PutUnsigned(static_cast<std::uint64_t>(result), 8);
  return std::move(writer).Finish();
}

std::vector<std::byte> EncodeListWindows() { return FrameWriter(FrameKind::ListWindows).Finish(); }

std::vector<std::byte> EncodeWindowList(std::span<const DWORD> windows) {
  // Entries past the limit are dropped, because DecodeWindowList refuses a larger count outright.
  const auto listed = windows.first(std::min<std::size_t>(windows.size(), kMaxListedWindows));
  FrameWriter writer(FrameKind::WindowList, 4 + 4 * listed.size());
  writer.PutUnsigned(listed.size(), 4);
  for (const DWORD window : listed) writer.PutUnsigned(window, 4);
  return std::move(writer).Finish();
}

std::vector<std::byte> EncodeWindowCall(DWORD window, RemoteWindowCall call, int argument) {
  FrameWriter writer(FrameKind::WindowCall, 12);
  writer.PutUnsigned(window, 4);
  writer.PutUnsigned(static_cast<std::uint32_t>(call), 4);
  writer.PutUnsigned(static_cast<std::uint32_t>(argument), 4);
  return std::move(writer).Finish();
}

std::optional<FindRequest> DecodeFind(std::span<const std::byte> payload) {
  PayloadReader reader(payload);
  FindRequest request;
  request.className = reader.String();
  request.caption = reader.String();
  if (!reader.Good()) return std::nullopt;
  return request;
}

std::optional<DWORD> DecodeFound(std::span<const std::byte> payload) {
  PayloadReader reader(payload);
  const auto window = static_cast<DWORD>(reader.Unsigned(4));
  if (!reader.Good()) return std::nullopt;
  return window;
}

std::optional<SendCopyDataRequest> DecodeSendCopyData(std::span<std::byte> payload) {
  PayloadReader reader(payload);
  SendCopyDataRequest request{};
  request.target = static_cast<DWORD>(reader.Unsigned(4));
  request.sender = static_cast<DWORD>(reader.Unsigned(4));
  request.dwData = reader.Unsigned(8);
  // Takes whatever is left, possibly nothing, so only missing fixed fields can make Good fail. The
  // span points into the payload, which must outlive the request.
  request.data = reader.Rest();
  if (!reader.Good()) return std::nullopt;
  return request;
}

std::optional<LRESULT> DecodeResult(std::span<const std::byte> payload) {
  PayloadReader reader(payload);
  const auto result = static_cast<LRESULT>(reader.Unsigned(8));
  if (!reader.Good()) return std::nullopt;
  return result;
}

bool DecodeListWindows(std::span<const std::byte> payload) { return payload.empty(); }

std::optional<std::vector<DWORD>> DecodeWindowList(std::span<const std::byte> payload) {
  PayloadReader reader(payload);
  const auto count = reader.Unsigned(4);
  // Checked before the vector is sized, so a short payload cannot claim a big allocation. The
  // count's own 4 bytes are not allowed for here: count 5 in 20 bytes passes, then the reads run
  // short and Good refuses it.
  if (count > kMaxListedWindows || count * 4 > payload.size()) return std::nullopt;
  std::vector<DWORD> windows(count);
  for (DWORD& window : windows) window = static_cast<DWORD>(reader.Unsigned(4));
  if (!reader.Good()) return std::nullopt;
  return windows;
}

std::optional<WindowCallRequest> DecodeWindowCall(std::span<const std::byte> payload) {
  PayloadReader reader(payload);
  WindowCallRequest request{};
  request.window = static_cast<DWORD>(reader.Unsigned(4));
  const auto call = reader.Unsigned(4);
  request.argument = static_cast<int>(static_cast<std::uint32_t>(reader.Unsigned(4)));
  // The range is tested before the cast to the enum; a call numbered outside
  // IsIconic..SetForeground is refused until these bounds are changed.
  if (!reader.Good() || call < static_cast<std::uint32_t>(RemoteWindowCall::IsIconic) ||
      call > static_cast<std::uint32_t>(RemoteWindowCall::SetForeground))
    return std::nullopt;
  request.call = static_cast<RemoteWindowCall>(call);
  return request;
}

}  // namespace win::detail::copydata
