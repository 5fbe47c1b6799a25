// Head commands as the session reads them: the checked header of a packet and the payloads of the commands
// the session reads itself (the packet layout is ticklonnet/HeadCmdPacket.h's).
//
// Every reader stays inside the packet: offsets and lengths are checked against it, texts end at their
// field's or the payload's end when no NUL comes first, and a packed text expands to kMaxExpandedText bytes
// at most.  A reader that finds the payload malformed answers nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "ticklonnet/HeadCmdPacket.h"
#include "win/cstring.h"
#include "win/types.h"

namespace murmelo {

// The command numbers the session dispatches.
enum HeadCmdNumber : int {
  kCmdChatMessage = 11,
  kCmdAddedAsFriend = 13,
  kCmdAnnouncement = 15,
  kCmdInformationNotice = 17,
  kCmdAskFile = 20,
  kCmdScreenInvitation = 24,
  kCmdScreenAccepted = 25,
  kCmdScreenCancelled = 26,
  kCmdScreenFrame = 27,
  kCmdForwardedQuestion = 28,
  kCmdScreenViewRequest = 29,
  kCmdScreenRefused = 30,
  kCmdMarqueeMessage = 31,
  kCmdInformationRefresh = 32,
  kCmdTaskAssigned = 33,
  kCmdTaskMessage = 34,
  kCmdUserOnline = 256,
  kCmdUserOffline = 257,
  kCmdUserOfflineWithText = 258,
  kCmdTyping = 259,
  kCmdNewMail = 263,
  kCmdFaceChanged = 266,
  kCmdChartCommand = 267,
  kCmdPersonalInfo = 269,
  kCmdSenderAborted = 270,
  kCmdReceiverAborted = 271,
};

// Message types (QQMsg::nType) the session and the panel tell apart.
constexpr int kMessagePlain = 0;
constexpr int kMessageAutoReply = 1;
constexpr int kMessageFriendAccepted = 2;  // the answer "ok" to a friend request
constexpr int kMessageNotice = 10;         // shown in the conversation as a notice
constexpr int kMessageQuestion = 11;
constexpr int kMessageDeliverOnly = 13;    // a chat message only shown in its conversation, never announced

// Commands from this number on are never dropped for their sender.
constexpr int kFirstUnfilteredCmd = 1280;
// The most a packed text may expand to.
constexpr std::size_t kMaxExpandedText = 1024 * 1024;

// A head command whose header checked out; the address and the spans are the caller's, valid for the call.
struct HeadCommand {
  int number = 0;
  LPCSTR netAddress = "";  // the sender's
  CString account;         // the header's sender fields; a peer's are the network's own for its link
  CString userId;
  std::span<const BYTE> packet;   // header and payload
  std::span<const BYTE> payload;  // from the header size to the end of the packet
  DWORD declaredLength = 0;       // the header's payload length

  // The first declaredLength bytes of the payload; none when the header claims more than the packet holds.
  std::optional<std::span<const BYTE>> DeclaredPayload() const;
  // The payload read as a NUL-terminated text; it ends with the packet at the latest.
  CString Text() const;
  // The payload's first 32-bit int; none for a shorter payload.
  std::optional<int> FirstInt() const;
};

// Tells the host's debug output that the command was dropped for its malformed payload.
void ReportMalformedHeadCmd(const HeadCommand& command);

// The packet as a head command; none, with the reason in error, when its header does not check out.
std::optional<HeadCommand> ReadHeadCommand(LPCSTR netAddress, const BYTE* packet, std::size_t length,
                                           kivnet::HeadCmdError& error);

// Command 11: a chat message.
struct ChatPayload {
  int type = 0;
  int flags = 0;
  int time = 0;
  CString text;
};
std::optional<ChatPayload> ReadChatPayload(std::span<const BYTE> payload);

// Command 28: a user's question that a colleague forwards.
struct ForwardedQuestion {
  CString text;
  CString netAddress;  // of the asking user; may be empty
  CString askerId;
  CString askerName;
};
std::optional<ForwardedQuestion> ReadForwardedQuestion(std::span<const BYTE> payload);

// Command 256: the sender came online.
struct OnlineNotice {
  int greetByMessage = 0;
  int face = 0;  // a face the face lists hold: the sender's number out of range reads as 0
  int status = 0;
  CString statusText;  // empty unless its length is 1 to kMaxOnlineText
};
constexpr int kMaxOnlineText = 50;
std::optional<OnlineNotice> ReadOnlineNotice(std::span<const BYTE> payload);

}  // namespace murmelo
