// The module's relay packets: the header the relay reads, the payload left to the caller.
#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "ticklon/RelayPacket.h"
#include "ticklon/TransmitPacket.h"

namespace {

// Builds relay packets from a command, a total and an urgent flag, then reads the header back and
// checks that the remaining bytes are zero.
TEST(RelayPacketTest, HeaderIsWrittenAndThePayloadZeroed) {
  const struct {
    const char* name;
    int command;
    int total;
    int urgent;
    BYTE urgentByte;
  } cases[] = {
      {"urgent", 0, 45, 1, 1},
      {"not urgent", 512, 100, 0, 0},
      {"the urgent byte is the low byte", 128, 30, 0x1FF, 0xFF},
      {"a total below the header still gets all of it", 1, 4, 1, 1},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<BYTE[]> packet(MakeTransmitPacket(c.command, c.total, c.urgent));
    // The buffer is sized by the larger of total and header, plus the spare bytes, so a total of 4
    // still leaves a whole header to read.
    const std::size_t size = static_cast<std::size_t>(std::max(c.total, kTransmitHeaderSize)) + kTransmitSpareBytes;
    const std::span<const BYTE> bytes(packet.get(), size);
    const TransmitPacketHeader header = ReadTransmitHeader(bytes);
    EXPECT_EQ(header.nHeaderSize, 20) << c.name;
    EXPECT_EQ(header.nVersion, 1) << c.name;
    EXPECT_EQ(header.nCommand, c.command) << c.name;
    EXPECT_EQ(header.nTotalLength, c.total) << c.name;
    EXPECT_EQ(header.bUrgent, c.urgentByte) << c.name;
    EXPECT_EQ(header.bFailed, 0) << c.name;
    // Starts behind the flag bytes checked above and runs through the payload and the spare bytes.
    for (std::size_t i = 18; i < size; ++i) EXPECT_EQ(bytes[i], 0) << c.name << ", byte " << i;
  }
}

}  // namespace
