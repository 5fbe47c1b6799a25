// The mail module's requests to the relay (the packet format: ticklon/TransmitPacket.h): one encoder per
// command, each giving the whole packet, built by MakeTransmitPacket, with its total length.
//
//   command  total            payload
//   0        address + 25     service type 1 at 0, the address with its NUL at 4; urgent
//   128      user id + 21     the user id with its NUL
//   129      100              user id at 0 (16 bytes), mail token at 16 (64 bytes)
//   130, 131 40               user id at 0 (16 bytes), the mail id (32-bit) at 16
//
// Texts of fixed fields are NUL-terminated and cut at a character boundary to fit.
#pragma once

#include <memory>
#include <optional>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/cstring.h"
#include "win/types.h"

namespace postwick {

// A packet that is owned until it is sent; an empty request (no packet) is never sent.
struct RelayRequest {
  std::unique_ptr<BYTE[]> packet;
  int length = 0;

  explicit operator bool() const { return packet != nullptr; }
};

// What the module shows when it cannot reach the relay.
inline constexpr char kRelayUnreachableText[] = "无法连接邮件中转程序";

RelayRequest ServiceAddressRequest(const CString& address);                 // 0
RelayRequest MailboxInfoRequest(const CString& userId);                    // 128
RelayRequest LoginRequest(const CString& userId, const CString& token);    // 129
RelayRequest MailRequest(int command, const CString& userId, int infoId);  // 130, 131
// 130 or 131 for a mail id as the mailbox answer gives it; an empty request for an id text that is empty or
// not a decimal number, so no mail is fetched or deleted by a made-up id.
RelayRequest MailRequest(int command, const CString& userId, const CString& infoIdText);

// The mail id of an id text: a decimal number in 32 bits, nothing otherwise.
std::optional<int> MailIdOfText(const CString& infoIdText);

// Hands the packet to CZylQorQQBaseFunction::SendCopyDataMsg as a mail request (service type 1); the relay
// answers replyWindow (null: no answer).  An empty request sends nothing and gives InvalidPacket.
RelaySendResult SendRelayRequest(RelayRequest request, HWND replyWindow, const CString& serviceUrl);

}  // namespace postwick
