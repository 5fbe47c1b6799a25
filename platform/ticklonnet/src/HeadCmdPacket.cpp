/*
 * Builds and reads command packets: four little-endian 32-bit numbers, the account and user id in
 * fixed-size fields, then the payload at the offset the header size gives. The payload encoders
 * make the bytes that EncodeHeadCmd puts after the header, and DecodeHeadCmd reads back the header
 * alone. WriteHeadCmdSender changes the sender of a finished packet in place.
 */
#include "ticklonnet/HeadCmdPacket.h"

#include <algorithm>

#include "ticklonnet/KivNetRecords.h"
#include "win/textfield.h"

namespace kivnet {

namespace {

constexpr std::size_t kHeaderSizeOffset = 0;
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kCommandOffset = 8;
constexpr std::size_t kPayloadLengthOffset = 12;
constexpr std::size_t kAccountOffset = 16;
// Follows the account field directly, so a change of kAccountSize moves it and changes the packet
// layout.
constexpr std::size_t kUserIDOffset = kAccountOffset + kAccountSize;

// Shifts instead of copying memory, so the byte order does not depend on the machine: 0x12345678
// is written as 78 56 34 12.
void WriteLE32(BYTE* bytes, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

// Checks no size itself: the caller must pass at least kHeadCmdHeaderSize bytes.
void WriteSenderFields(BYTE* header, std::string_view account, std::string_view userID) {
  win::CopyToField(reinterpret_cast<char*>(header + kAccountOffset), kAccountSize, account);
  win::CopyToField(reinterpret_cast<char*>(header + kUserIDOffset), kUserIDSize, userID);
}

}  // namespace

DWORD ReadLE32(const BYTE* bytes) {
  DWORD value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

void AppendLE32(std::string& out, DWORD value) {
  BYTE bytes[4];
  WriteLE32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The payload length comes from the payload, not from header.nPayloadLength. A larger nHeaderSize
// is kept and the extra header bytes are zero; a smaller one is raised to kHeadCmdHeaderSize so
// the fields fit.
std::vector<BYTE> EncodeHeadCmd(const HeadCmdHeader& header, std::string_view payload) {
  const std::size_t headerSize = std::max<std::size_t>(header.nHeaderSize, kHeadCmdHeaderSize);
  std::vector<BYTE> packet(headerSize + payload.size(), 0);
  WriteLE32(&packet[kHeaderSizeOffset], static_cast<DWORD>(headerSize));
  WriteLE32(&packet[kVersionOffset], header.nVersion);
  WriteLE32(&packet[kCommandOffset], header.nCommand);
  WriteLE32(&packet[kPayloadLengthOffset], static_cast<DWORD>(payload.size()));
  WriteSenderFields(packet.data(), header.strAccount, header.strUserID);
  std::copy(payload.begin(), payload.end(), packet.begin() + static_cast<std::ptrdiff_t>(headerSize));
  return packet;
}

// The length is checked before any field is read, and header is written only after every check has
// passed, so a refused packet leaves it unchanged. nPayloadLength is passed on as the packet
// states it, without comparing it with length.
HeadCmdError DecodeHeadCmd(const BYTE* packet, std::size_t length, HeadCmdHeader& header) {
  if (packet == nullptr || length < kHeadCmdHeaderSize) return HeadCmdError::ShorterThanHeader;
  const DWORD headerSize = ReadLE32(packet + kHeaderSizeOffset);
  if (headerSize < kHeadCmdHeaderSize) return HeadCmdError::HeaderSizeTooSmall;
  if (headerSize > length) return HeadCmdError::HeaderBeyondPacket;
  const DWORD version = ReadLE32(packet + kVersionOffset);
  if (version != kHeadCmdVersion) return HeadCmdError::BadVersion;
  header.nHeaderSize = headerSize;
  header.nVersion = version;
  header.nCommand = ReadLE32(packet + kCommandOffset);
  header.nPayloadLength = ReadLE32(packet + kPayloadLengthOffset);
  header.strAccount = win::FieldText(reinterpret_cast<const char*>(packet + kAccountOffset), kAccountSize);
  header.strUserID = win::FieldText(reinterpret_cast<const char*>(packet + kUserIDOffset), kUserIDSize);
  return HeadCmdError::None;
}

// Leaves the numbers and the payload as they are. A packet too short for a header is not touched.
bool WriteHeadCmdSender(std::vector<BYTE>& packet, std::string_view account, std::string_view userID) {
  if (packet.size() < kHeadCmdHeaderSize) return false;
  WriteSenderFields(packet.data(), account, userID);
  return true;
}

// Six numbers (24 bytes), the text, then a zero byte that neither length counts: "hello" gives two
// lengths of 5 and a payload of 30 bytes.
std::string EncodeChatPayload(const QQMsg& message) {
  const std::string_view text(message.strMessage.GetString(), static_cast<std::size_t>(message.strMessage.GetLength()));
  std::string payload;
  AppendLE32(payload, kChatPayloadHeaderSize);
  AppendLE32(payload, static_cast<DWORD>(message.nType));
  AppendLE32(payload, static_cast<DWORD>(message.nFlags));
  AppendLE32(payload, static_cast<DWORD>(message.nTime));
  AppendLE32(payload, static_cast<DWORD>(text.size()));
  AppendLE32(payload, static_cast<DWORD>(text.size()));
  payload.append(text);
  payload.push_back('\0');
  return payload;
}

// Four numbers (16 bytes) come before the text, and its length again leaves out the closing zero,
// so a two-byte text makes 19 bytes.
std::string EncodeOnlinePayload(int nGreetByMessage, int nFace, int nStatus, std::string_view statusText) {
  std::string payload;
  AppendLE32(payload, static_cast<DWORD>(nGreetByMessage));
  AppendLE32(payload, static_cast<DWORD>(nFace));
  AppendLE32(payload, static_cast<DWORD>(nStatus));
  AppendLE32(payload, static_cast<DWORD>(statusText.size()));
  payload.append(statusText);
  payload.push_back('\0');
  return payload;
}

// A negative value keeps its two's complement bits: -1 becomes four FF bytes.
std::string EncodeIntPayload(int value) {
  std::string payload;
  AppendLE32(payload, static_cast<DWORD>(value));
  return payload;
}

// Carries no length of its own; an empty text still gives one zero byte.
std::string EncodeTextPayload(std::string_view text) {
  std::string payload(text);
  payload.push_back('\0');
  return payload;
}

}  // namespace kivnet
