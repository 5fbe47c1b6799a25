/*
 * Builds and reads the packets exchanged with the relay: a header of little-endian numbers, then a
 * text ended by a zero byte. MakeAnswerPacket fills a new buffer through WriteTransmitHeader;
 * ReadRelayAnswer goes the other way through ReadTransmitHeader and gives nothing when the header
 * does not fit. The functions that read and write single numbers check no bounds, so the length
 * has to be tested before they are called.
 */
#include "ticklon/TransmitPacket.h"

#include <algorithm>
#include <cstring>

std::int32_t ReadInt32(std::span<const BYTE> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // The lowest byte comes first: 2C 01 00 00 gives 0x2C + 0x100 = 300. The shifts are done
  // unsigned, so a high top byte cannot overflow a signed number.
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(value);
}

void WriteInt32(std::span<BYTE> bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(bits >> (8 * i));
}

TransmitPacketHeader ReadTransmitHeader(std::span<const BYTE> packet) {
  return {ReadInt32(packet, 0),
          ReadInt32(packet, 4),
          ReadInt32(packet, 8),
          ReadInt32(packet, 12),
          packet[16],
          packet[17],
          static_cast<std::uint16_t>(packet[kTransmitAnswerWaitOffset] | packet[kTransmitAnswerWaitOffset + 1] << 8)};
}

void SetTransmitAnswerWait(BYTE* packet, std::uint16_t seconds) {
  // 300 seconds is stored as 0x2C, then 0x01.
  packet[kTransmitAnswerWaitOffset] = static_cast<BYTE>(seconds & 0xFF);
  packet[kTransmitAnswerWaitOffset + 1] = static_cast<BYTE>(seconds >> 8);
}

void WriteTransmitHeader(std::span<BYTE> packet, const TransmitPacketHeader& header) {
  WriteInt32(packet, 0, header.nHeaderSize);
  WriteInt32(packet, 4, header.nVersion);
  WriteInt32(packet, 8, header.nCommand);
  WriteInt32(packet, 12, header.nTotalLength);
  packet[16] = header.bUrgent;
  packet[17] = header.bFailed;
  SetTransmitAnswerWait(packet.data(), header.nAnswerWaitSeconds);
}

std::unique_ptr<BYTE[]> MakeAnswerPacket(int command, std::string_view text, bool failed, int* totalLength) {
  return MakeAnswerPacket(command, text, failed ? AnswerOutcome::Failed : AnswerOutcome::Done, totalLength);
}

std::unique_ptr<BYTE[]> MakeAnswerPacket(int command, std::string_view text, AnswerOutcome outcome,
                                         int* totalLength) {
  *totalLength = static_cast<int>(text.size()) + kTransmitHeaderSize + 1;
  // The reported length covers header, text and ending zero, but not the spare bytes: "abc" gives
  // kTransmitHeaderSize + 4.
  const auto size = static_cast<std::size_t>(*totalLength) + kTransmitSpareBytes;
  // make_unique zeroes the buffer, which supplies both the ending zero and the spare bytes.
  auto packet = std::make_unique<BYTE[]>(size);
  TransmitPacketHeader header;
  header.nCommand = command;
  header.nTotalLength = *totalLength;
  header.bFailed = static_cast<BYTE>(outcome);
  WriteTransmitHeader(std::span(packet.get(), size), header);
  std::memcpy(packet.get() + kTransmitHeaderSize, text.data(), text.size());
  return packet;
}

std::optional<RelayAnswer> ReadRelayAnswer(std::span<const BYTE> received) {
  if (received.size() < static_cast<std::size_t>(kTransmitHeaderSize)) return std::nullopt;
  const TransmitPacketHeader header = ReadTransmitHeader(received);
  if (header.nHeaderSize != kTransmitHeaderSize || header.nTotalLength < kTransmitHeaderSize) return std::nullopt;
  // The smaller length wins: bytes after the announced end are left out, and a packet that arrived
  // short is read only as far as it goes.
  const std::size_t end = std::min(static_cast<std::size_t>(header.nTotalLength), received.size());
  const std::span<const BYTE> payload = received.subspan(kTransmitHeaderSize, end - kTransmitHeaderSize);
  // Without a zero byte the text runs to the end of the payload.
  const auto nul = std::ranges::find(payload, BYTE{0});
  // Any non-zero bFailed counts as failed; this flag singles out one of those values.
  const bool fateUnknown = header.bFailed == static_cast<BYTE>(AnswerOutcome::FateUnknown);
  return RelayAnswer{header.nCommand, header.bFailed != 0, fateUnknown, std::string(payload.begin(), nul)};
}
