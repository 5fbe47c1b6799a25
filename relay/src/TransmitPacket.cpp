/*
 * Converts packet headers between a struct and little-endian bytes, and allocates outgoing
 * packets. The readers and writers do no bounds checks: the caller must supply 18 bytes to read a
 * header and 20 to write one.
 */
#include "TransmitPacket.h"

#include <algorithm>
#include <cstring>

std::int32_t ReadInt32(std::span<const BYTE> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Built from unsigned bytes, so the result is the same on any host: 01 02 00 00 gives 1 + 2 *
  // 256 = 513.
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(value);
}

void WriteInt32(std::span<BYTE> bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(bits >> (8 * i));
}

TransmitPacketHeader ReadTransmitHeader(std::span<const BYTE> packet) {
  return {ReadInt32(packet, 0),  ReadInt32(packet, 4), ReadInt32(packet, 8),
          ReadInt32(packet, 12), packet[16],           packet[17]};
}

void WriteTransmitHeader(std::span<BYTE> packet, const TransmitPacketHeader& header) {
  WriteInt32(packet, 0, header.nHeaderSize);
  WriteInt32(packet, 4, header.nVersion);
  WriteInt32(packet, 8, header.nCommand);
  WriteInt32(packet, 12, header.nTotalLength);
  packet[16] = header.bUrgent;
  packet[17] = header.bFailed;
  packet[18] = 0;
  packet[19] = 0;
}

std::unique_ptr<BYTE[]> MakeTransmitPacket(int command, int totalLength, int failed) {
  // A totalLength below the header size still gets room for a header, though the header records
  // the length as given. make_unique zeroes the buffer, which is what ends an answer's text with a
  // NUL.
  const auto size = static_cast<std::size_t>(std::max(totalLength, kTransmitHeaderSize)) + kTransmitSpareBytes;
  auto packet = std::make_unique<BYTE[]>(size);
  TransmitPacketHeader header;
  header.nCommand = command;
  header.nTotalLength = totalLength;
  header.bFailed = failed != 0 ? 1 : 0;
  WriteTransmitHeader(std::span(packet.get(), size), header);
  return packet;
}

std::unique_ptr<BYTE[]> MakeAnswerPacket(int command, std::string_view text, bool failed, int* totalLength) {
  *totalLength = static_cast<int>(text.size()) + kTransmitHeaderSize + 1;
  auto packet = MakeTransmitPacket(command, *totalLength, failed ? 1 : 0);
  std::memcpy(packet.get() + kTransmitHeaderSize, text.data(), text.size());
  return packet;
}
