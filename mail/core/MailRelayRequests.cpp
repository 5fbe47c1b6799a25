/*
 * Encodes each relay command into one owned packet and sends it. NewRequest allocates the packet
 * with its full length, the encoders fill fields at fixed offsets behind the header, and
 * SendRelayRequest gives the packet away. A mail id that cannot be parsed becomes an empty
 * request, which the send step turns into InvalidPacket.
 */
#include "core/MailRelayRequests.h"

#include <charconv>
#include <cstring>
#include <span>

#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"
#include "win/textfield.h"

namespace postwick {
namespace {

// Offsets from the start of the packet.
constexpr int kServiceTypeOffset = kTransmitHeaderSize;
constexpr int kServiceAddressOffset = kTransmitHeaderSize + 4;
constexpr int kUserIdOffset = kTransmitHeaderSize, kUserIdWidth = 16;
constexpr int kTokenOffset = kTransmitHeaderSize + 16, kTokenWidth = 64;
constexpr int kLoginTotal = kTransmitHeaderSize + 80;
constexpr int kMailIdOffset = kTransmitHeaderSize + 16;
constexpr int kMailTotal = kTransmitHeaderSize + 20;

RelayRequest NewRequest(int command, int total, int urgent) {
  // The unique_ptr takes over the array at once, so a request dropped before sending frees it.
  return {std::unique_ptr<BYTE[]>(MakeTransmitPacket(command, total, urgent)), total};
}

char* FieldAt(RelayRequest& request, int offset) { return reinterpret_cast<char*>(request.packet.get() + offset); }

// A text with its NUL from offset to the end of the packet.
RelayRequest TextRequest(int command, int offset, const CString& text, int urgent) {
  // The extra byte is the NUL, which the copy below includes: with the 20-byte header, a
  // 12-character user id gives 33 bytes.
  RelayRequest request = NewRequest(command, offset + text.GetLength() + 1, urgent);
  std::memcpy(FieldAt(request, offset), text.GetString(), static_cast<std::size_t>(text.GetLength()) + 1);
  return request;
}

}  // namespace

RelayRequest ServiceAddressRequest(const CString& address) {
  RelayRequest request = TextRequest(kCmdSetServiceUrl, kServiceAddressOffset, address, 1);
  request.packet[kServiceTypeOffset] = static_cast<BYTE>(ServiceType::Mail);
  return request;
}

RelayRequest MailboxInfoRequest(const CString& userId) {
  return TextRequest(kCmdGetMailboxInfo, kUserIdOffset, userId, 0);
}

RelayRequest LoginRequest(const CString& userId, const CString& token) {
  RelayRequest request = NewRequest(kCmdChenkUserPwd, kLoginTotal, 0);
  win::CopyToField(FieldAt(request, kUserIdOffset), kUserIdWidth, userId.GetString());
  win::CopyToField(FieldAt(request, kTokenOffset), kTokenWidth, token.GetString());
  return request;
}

RelayRequest MailRequest(int command, const CString& userId, int infoId) {
  RelayRequest request = NewRequest(command, kMailTotal, 0);
  win::CopyToField(FieldAt(request, kUserIdOffset), kUserIdWidth, userId.GetString());
  // The span carries the packet's real length along with the offset; the id fills the last four
  // bytes, 36 to 39 of 40.
  WriteInt32(std::span(request.packet.get(), static_cast<std::size_t>(request.length)), kMailIdOffset, infoId);
  return request;
}

RelayRequest MailRequest(int command, const CString& userId, const CString& infoIdText) {
  const std::optional<int> infoId = MailIdOfText(infoIdText);
  return infoId ? MailRequest(command, userId, *infoId) : RelayRequest{};
}

std::optional<int> MailIdOfText(const CString& infoIdText) {
  const char* first = infoIdText.GetString();
  const char* last = first + infoIdText.GetLength();
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be consumed: "12a" stops early, " 5" and "+5" do not start a number for
  // from_chars, and "2147483648" is out of range. "-5" is accepted.
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return value;
}

RelaySendResult SendRelayRequest(RelayRequest request, HWND replyWindow, const CString& serviceUrl) {
  if (!request) return RelaySendResult::InvalidPacket;
  // release ends the ownership here, so the packet is not freed when request goes out of scope.
  // The request is taken by value, so a caller has to move a named one in.
  return CZylQorQQBaseFunction::SendCopyDataMsg(request.packet.release(), request.length, replyWindow,
                                                static_cast<int>(ServiceType::Mail), serviceUrl);
}

}  // namespace postwick
