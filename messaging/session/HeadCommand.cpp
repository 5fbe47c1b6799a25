/*
 * Turns raw packet bytes into values the session can use: first the header, then the payload
 * layouts of chat messages, forwarded questions and online notices. Integers are read at fixed
 * offsets once the fixed record is known to be present, and texts stored at a variable offset go
 * through one helper that checks where they lie and unpacks them if needed. A payload that does
 * not fit comes back as an empty optional, which the caller has to test before use. The spans in a
 * command point into the caller's packet, while texts are handed out as CString objects.
 */
#include "session/HeadCommand.h"

#include <algorithm>
#include <vector>

#include "faces/FaceNumbering.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace murmelo {

namespace {

using Bytes = std::span<const BYTE>;

// Chat payload (command 11): six ints, the text at offset T.
constexpr std::size_t kChatTextOffset = 0;
constexpr std::size_t kChatType = 4;
constexpr std::size_t kChatFlags = 8;
constexpr std::size_t kChatTime = 12;
constexpr std::size_t kChatTextLength = 16;
constexpr std::size_t kChatStoredLength = 20;
constexpr std::size_t kChatRecordSize = 24;

// Forwarded-question payload (command 28): a 144-byte record, the text at offset T.
constexpr std::size_t kQuestionTextOffset = 0;
constexpr std::size_t kQuestionTextLength = 4;
constexpr std::size_t kQuestionStoredLength = 8;
constexpr std::size_t kQuestionNetAddress = 12;
constexpr std::size_t kQuestionNetAddressSize = 64;
constexpr std::size_t kQuestionAskerId = 76;
constexpr std::size_t kQuestionAskerIdSize = 16;
constexpr std::size_t kQuestionAskerName = 92;
constexpr std::size_t kQuestionAskerNameSize = 52;
// The fields fill the record without gaps: 12 + 64 = 76, 76 + 16 = 92 and 92 + 52 = 144. Changing
// one size moves every offset after it.
constexpr std::size_t kQuestionRecordSize = 144;

// Online-notice payload (command 256): four ints, the status text after them.
constexpr std::size_t kOnlineGreet = 0;
constexpr std::size_t kOnlineFace = 4;
constexpr std::size_t kOnlineStatus = 8;
constexpr std::size_t kOnlineTextLength = 12;
constexpr std::size_t kOnlineText = 16;

// Does no bounds check itself; its callers test the payload's size first.
int IntAt(Bytes bytes, std::size_t offset) { return static_cast<int>(kivnet::ReadLE32(bytes.data() + offset)); }

// The text of a field of the bytes: up to its first NUL or its end.
CString FieldAt(Bytes bytes, std::size_t offset, std::size_t size) {
  return CString(win::FieldText(reinterpret_cast<const char*>(bytes.data() + offset), size));
}

CString TextOf(Bytes bytes) { return FieldAt(bytes, 0, bytes.size()); }

// A text stored at `offset` of the payload in `stored` bytes, packed when that differs from its length.
std::optional<CString> StoredText(Bytes payload, DWORD offset, DWORD length, DWORD stored) {
  // The offset is tested first so that the unsigned subtraction cannot wrap. Offsets count from
  // the start of the payload: in one of 100 bytes, offset 24 leaves room for 76 stored bytes, and
  // 77 are refused.
  if (offset > payload.size() || stored > payload.size() - offset) return std::nullopt;
  const Bytes bytes = payload.subspan(offset, stored);
  if (length == stored) return TextOf(bytes);
  // Tested before the buffer is allocated, because the length comes from the packet and sets the
  // size of the allocation. The limit also keeps the length within int for the casts below.
  if (length > kMaxExpandedText) return std::nullopt;
  std::vector<BYTE> expanded(length);
  const int expandedLength = CZylDataChannelCtrl::DecompressData(bytes.data(), static_cast<int>(bytes.size()),
                                                                 expanded.data(), static_cast<int>(length));
  // An expansion to another size than announced counts as malformed, so a partly filled buffer is
  // not passed on as text.
  if (expandedLength != static_cast<int>(length)) return std::nullopt;
  return TextOf(expanded);
}

}  // namespace

std::optional<std::span<const BYTE>> HeadCommand::DeclaredPayload() const {
  if (declaredLength > payload.size()) return std::nullopt;
  return payload.first(declaredLength);
}

CString HeadCommand::Text() const { return TextOf(payload); }

std::optional<int> HeadCommand::FirstInt() const {
  if (payload.size() < sizeof(DWORD)) return std::nullopt;
  return IntAt(payload, 0);
}

void ReportMalformedHeadCmd(const HeadCommand& command) {
  CString text;
  text.Format("HeadCmd:%d dropped: malformed payload from %s", command.number, command.netAddress);
  CZylDataChannelCtrl::SetDebugInfo(text);
}

std::optional<HeadCommand> ReadHeadCommand(LPCSTR netAddress, const BYTE* packet, std::size_t length,
                                           kivnet::HeadCmdError& error) {
  kivnet::HeadCmdHeader header;
  error = kivnet::DecodeHeadCmd(packet, length, header);
  if (error != kivnet::HeadCmdError::None) return std::nullopt;
  HeadCommand command;
  command.number = static_cast<int>(header.nCommand);
  // A null address becomes an empty string, so handlers can format and assign it without a test.
  command.netAddress = netAddress ? netAddress : "";
  command.account = header.strAccount;
  command.userId = header.strUserID;
  command.packet = Bytes(packet, length);
  // The subspan is defined only while the header size lies within the packet, so this has to stay
  // behind the DecodeHeadCmd check.
  command.payload = command.packet.subspan(header.nHeaderSize);
  // Kept as the header claims it, without a comparison here; DeclaredPayload compares it with the
  // payload when asked.
  command.declaredLength = header.nPayloadLength;
  return command;
}

std::optional<ChatPayload> ReadChatPayload(std::span<const BYTE> payload) {
  if (payload.size() < kChatRecordSize) return std::nullopt;
  const auto text = StoredText(payload, kivnet::ReadLE32(&payload[kChatTextOffset]),
                               kivnet::ReadLE32(&payload[kChatTextLength]),
                               kivnet::ReadLE32(&payload[kChatStoredLength]));
  if (!text) return std::nullopt;
  return ChatPayload{IntAt(payload, kChatType), IntAt(payload, kChatFlags), IntAt(payload, kChatTime), *text};
}

std::optional<ForwardedQuestion> ReadForwardedQuestion(std::span<const BYTE> payload) {
  if (payload.size() < kQuestionRecordSize) return std::nullopt;
  const auto text = StoredText(payload, kivnet::ReadLE32(&payload[kQuestionTextOffset]),
                               kivnet::ReadLE32(&payload[kQuestionTextLength]),
                               kivnet::ReadLE32(&payload[kQuestionStoredLength]));
  if (!text) return std::nullopt;
  return ForwardedQuestion{*text, FieldAt(payload, kQuestionNetAddress, kQuestionNetAddressSize),
                           FieldAt(payload, kQuestionAskerId, kQuestionAskerIdSize),
                           FieldAt(payload, kQuestionAskerName, kQuestionAskerNameSize)};
}

std::optional<OnlineNotice> ReadOnlineNotice(std::span<const BYTE> payload) {
  if (payload.size() < kOnlineText) return std::nullopt;
  OnlineNotice notice{IntAt(payload, kOnlineGreet), FaceOfNumber(IntAt(payload, kOnlineFace)),
                      IntAt(payload, kOnlineStatus), {}};
  const int textLength = IntAt(payload, kOnlineTextLength);
  // A length outside 1 to 50 leaves the status text empty but keeps the notice. A length in range
  // that runs past the packet is cut: with 50 declared and 30 bytes left, at most 30 are read.
  if (textLength > 0 && textLength <= kMaxOnlineText) {
    const Bytes rest = payload.subspan(kOnlineText);
    notice.statusText = TextOf(rest.first(std::min<std::size_t>(rest.size(), static_cast<std::size_t>(textLength))));
  }
  return notice;
}

}  // namespace murmelo
