/*
 * Allocates a zeroed packet and writes its header, leaving the payload to the caller.
 */
#include "core/RelayPacket.h"

#include <algorithm>
#include <span>

#include "ticklon/TransmitPacket.h"

BYTE* MakeTransmitPacket(int command, int total, int urgent) {
  // A total below the header size still gets room for the header.
  const auto size = static_cast<std::size_t>(std::max(total, kTransmitHeaderSize)) + kTransmitSpareBytes;
  BYTE* packet = new BYTE[size]();
  TransmitPacketHeader header;
  header.nCommand = command;
  header.nTotalLength = total;
  header.bUrgent = static_cast<BYTE>(urgent);
  WriteTransmitHeader(std::span(packet, size), header);
  return packet;
}
