#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/MailRelayRequests.h"
#include "ticklon/TransmitPacket.h"
#include "win/textfield.h"
#include "zyltest/RelayStandIn.h"

namespace {

using postwick::RelayRequest;

// The span borrows the request's buffer, so the request has to outlive it and must have been found
// true first.
std::span<const BYTE> PacketBytes(const RelayRequest& request) {
  return {request.packet.get(), static_cast<std::size_t>(request.length)};
}

std::string FieldAt(const RelayRequest& request, std::size_t offset, std::size_t width) {
  return win::FieldText(reinterpret_cast<const char*>(request.packet.get() + offset), width);
}

// The bytes of a field: what follows the text up to the field's end must be zero.
bool ZeroAfterText(const RelayRequest& request, std::size_t offset, std::size_t width) {
  const std::size_t text = FieldAt(request, offset, width).size();
  for (std::size_t i = offset + text; i < offset + width; ++i)
    if (request.packet[i] != 0) return false;
  return true;
}

// 25 is the 20-byte header, a 4-byte type and the closing NUL, so the 23-byte address makes 48. 21
// is header and NUL: 12 + 21 = 33. The fixed totals are 20 + 16 + 64 = 100 and 20 + 16 + 4 = 40,
// however short the texts are.
TEST(RelayRequestsTest, HeadersGiveCommandTotalAndUrgency) {
  const struct {
    const char* name;
    RelayRequest request;
    int command;
    int total;
    BYTE urgent;
  } cases[] = {
      {"0: address + 25", postwick::ServiceAddressRequest("http://m/EmailInfo.asmx"), 0, 23 + 25, 1},
      {"0: an empty address is still registered", postwick::ServiceAddressRequest(""), 0, 25, 1},
      {"128: user id + 21", postwick::MailboxInfoRequest("001001000001"), 128, 12 + 21, 0},
      {"129: 100", postwick::LoginRequest("001001000001", "0123456789abcdef0123456789abcdef"), 129, 100, 0},
      {"130: 40", postwick::MailRequest(kCmdGetMailInfoList, "001001000001", 7), 130, 40, 0},
      {"131: 40", postwick::MailRequest(kCmdDeleteEmailInfo, "001001000001", 7), 131, 40, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.request) << c.name;
    EXPECT_EQ(c.request.length, c.total) << c.name;
    const TransmitPacketHeader header = ReadTransmitHeader(PacketBytes(c.request));
    EXPECT_EQ(header.nHeaderSize, kTransmitHeaderSize) << c.name;
    EXPECT_EQ(header.nVersion, 1) << c.name;
    EXPECT_EQ(header.nCommand, c.command) << c.name;
    EXPECT_EQ(header.nTotalLength, c.total) << c.name;
    EXPECT_EQ(header.bUrgent, c.urgent) << c.name;
    EXPECT_EQ(header.bFailed, 0) << c.name;
  }
}

TEST(RelayRequestsTest, ServiceAddressIsTypeOneThenTheAddress) {
  const RelayRequest request = postwick::ServiceAddressRequest("http://m/EmailInfo.asmx");
  EXPECT_EQ(request.packet[20], 1) << "service type mail";
  // The type fills bytes 20 to 23, low byte first; the OR is zero only if the upper three are.
  EXPECT_EQ(request.packet[21] | request.packet[22] | request.packet[23], 0);
  EXPECT_EQ(FieldAt(request, 24, request.length - 24), "http://m/EmailInfo.asmx");
  EXPECT_EQ(request.packet[request.length - 1], 0) << "the NUL is inside the total";
}

TEST(RelayRequestsTest, MailboxInfoCarriesTheUserIdWithItsNul) {
  const RelayRequest request = postwick::MailboxInfoRequest("001001000001");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.packet.get() + 20)), "001001000001");
  EXPECT_EQ(request.packet[request.length - 1], 0);
}

// The fields hold 16 and 64 bytes with room kept for a NUL, so 15 and 63 bytes of text fit. After
// 11 digits the multi-byte character still fits; after 14 it would run past byte 15, so it is
// dropped whole rather than cut.
TEST(RelayRequestsTest, LoginFieldsAreCutAndZeroFilled) {
  const struct {
    const char* name;
    std::string userId;
    std::string token;
    std::string storedUserId;
    std::string storedToken;
  } cases[] = {
      {"a digest", "001001000001", "0123456789abcdef0123456789abcdef", "001001000001",
       "0123456789abcdef0123456789abcdef"},
      {"an empty token", "001001000001", "", "001001000001", ""},
      {"over-long texts keep room for the NUL", std::string(20, '1'), std::string(70, 'a'), std::string(15, '1'),
       std::string(63, 'a')},
      {"a character is never split", "00100100000张", "", "00100100000张", ""},
      {"a character at the field's end is left out", "00100100000012张", "", "00100100000012", ""},
  };
  for (const auto& c : cases) {
    const RelayRequest request = postwick::LoginRequest(CString(c.userId), CString(c.token));
    EXPECT_EQ(FieldAt(request, 20, 16), c.storedUserId) << c.name;
    EXPECT_EQ(FieldAt(request, 36, 64), c.storedToken) << c.name;
    EXPECT_TRUE(ZeroAfterText(request, 20, 16) && ZeroAfterText(request, 36, 64)) << c.name;
  }
}

// Sixteen counts within the payload: 20 + 16 puts the id at 36 of the packet. Text that isn't
// entirely a number gives no request, so "12a" is not taken as 12, and 4294967296 is refused
// instead of wrapping to 0 in 32 bits.
TEST(RelayRequestsTest, MailRequestsCarryTheIdAtSixteen) {
  const struct {
    const char* name;
    int command;
    const char* idText;
    bool sent;
    int id;
  } cases[] = {
      {"130", kCmdGetMailInfoList, "1234", true, 1234},
      {"131", kCmdDeleteEmailInfo, "1234", true, 1234},
      {"a large id", kCmdGetMailInfoList, "2147483647", true, 2147483647},
      {"131 with an empty id: nothing", kCmdDeleteEmailInfo, "", false, 0},
      {"130 with an empty id: nothing", kCmdGetMailInfoList, "", false, 0},
      {"not a number", kCmdDeleteEmailInfo, "12a", false, 0},
      {"beyond 32 bits", kCmdDeleteEmailInfo, "4294967296", false, 0},
      {"a blank before the number", kCmdDeleteEmailInfo, " 12", false, 0},
  };
  for (const auto& c : cases) {
    const RelayRequest request = postwick::MailRequest(c.command, "001001000001", CString(c.idText));
    // Stops the test if a request is unexpectedly missing, before the field checks below would
    // read its buffer.
    ASSERT_EQ(static_cast<bool>(request), c.sent) << c.name;
    if (!c.sent) continue;
    EXPECT_EQ(FieldAt(request, 20, 16), "001001000001") << c.name;
    EXPECT_TRUE(ZeroAfterText(request, 20, 16)) << c.name;
    EXPECT_EQ(ReadInt32(PacketBytes(request), 36), c.id) << c.name;
  }
}

TEST(RelayRequestsTest, SendingReachesTheRelayAndAnEmptyRequestSendsNothing) {
  CRelayStandIn relay;
  EXPECT_EQ(postwick::SendRelayRequest(postwick::MailRequest(kCmdDeleteEmailInfo, "001001000001", CString("")), nullptr,
                                       "http://m"),
            RelaySendResult::InvalidPacket);
  EXPECT_TRUE(relay.packets.empty());

  EXPECT_EQ(postwick::SendRelayRequest(postwick::MailRequest(kCmdDeleteEmailInfo, "001001000001", CString("9")),
                                       nullptr, "http://m"),
            RelaySendResult::Sent);
  ASSERT_EQ(relay.packets.size(), 1u);
  EXPECT_EQ(relay.packets[0].size(), 40u);
  EXPECT_EQ(ReadTransmitHeader(relay.packets[0]).nCommand, kCmdDeleteEmailInfo);
  EXPECT_EQ(ReadInt32(relay.packets[0], 36), 9);
}

}  // namespace
