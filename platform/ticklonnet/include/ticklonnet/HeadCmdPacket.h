// The head-command packet: the short command packets peers and the messaging server send each other.
//
// Layout, little-endian, offsets in bytes:
//    0  4  header size H (at least 72); the payload starts at offset H
//    4  4  version, 1
//    8  4  command number
//   12  4  payload length
//   16 40  sender account, NUL-terminated GBK
//   56 16  sender user id, NUL-terminated GBK
//    H  .  payload, by command
//
// Payloads the session builds itself (all ints 32-bit little-endian):
//   11 chat:        six ints (text offset T = 24, type, flags, time, text length, stored length), the text at T and a NUL
//   256 online:     four ints (greet-by-message flag, face, status, text length L), the status text at 16 and a NUL
//   texts (20, 258, 270, 271, system messages):  the text and its NUL
//   one number (sendqqcmd, 259):       the value as one int
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

struct QQMsg;

namespace kivnet {

constexpr std::size_t kHeadCmdHeaderSize = 72;
constexpr DWORD kHeadCmdVersion = 1;
constexpr std::size_t kAccountSize = 40;
constexpr std::size_t kUserIDSize = 16;
constexpr std::size_t kChatPayloadHeaderSize = 24;

// Command numbers the session sends itself.
constexpr int kCmdChatMessage = 11;
constexpr int kCmdAskFile = 20;
constexpr int kCmdScreenFrame = 27;
constexpr int kCmdUserOnline = 256;
constexpr int kCmdUserOffline = 257;
constexpr int kCmdUserOfflineWithText = 258;
constexpr int kCmdTyping = 259;
constexpr int kCmdChartCommand = 267;
constexpr int kCmdSenderAborted = 270;    // the sender stopped a file transfer: payload the sender's path
constexpr int kCmdReceiverAborted = 271;  // the receiver stopped it: the same payload

struct HeadCmdHeader {
  DWORD nHeaderSize = kHeadCmdHeaderSize;
  DWORD nVersion = kHeadCmdVersion;
  DWORD nCommand = 0;
  DWORD nPayloadLength = 0;
  std::string strAccount;  // cut to 39 bytes at a character boundary when encoded
  std::string strUserID;   // cut to 15 bytes likewise
};

enum class HeadCmdError {
  None,
  ShorterThanHeader,    // fewer than 72 bytes
  HeaderSizeTooSmall,   // H below 72
  HeaderBeyondPacket,   // H past the end of the packet
  BadVersion,           // version other than 1
};

// The packet: the header (H bytes, zero beyond the fields when H > 72) and the payload.  The header's
// payload length is replaced by the payload's size; H below 72 is raised to 72.
std::vector<BYTE> EncodeHeadCmd(const HeadCmdHeader& header, std::string_view payload);

// Reads the header of a packet of `length` bytes.  On success the payload is the bytes from H to the end.
HeadCmdError DecodeHeadCmd(const BYTE* packet, std::size_t length, HeadCmdHeader& header);

// Replaces the sender's account and user id of a packet that holds at least a whole header, cut and NUL-filled
// as EncodeHeadCmd writes them; every other byte stays.  False, changing nothing, for a shorter packet.
bool WriteHeadCmdSender(std::vector<BYTE>& packet, std::string_view account, std::string_view userID);

std::string EncodeChatPayload(const QQMsg& message);
std::string EncodeOnlinePayload(int nGreetByMessage, int nFace, int nStatus, std::string_view statusText);
std::string EncodeIntPayload(int value);
std::string EncodeTextPayload(std::string_view text);

// Little-endian fields of packets.
DWORD ReadLE32(const BYTE* bytes);
void AppendLE32(std::string& out, DWORD value);

}  // namespace kivnet
