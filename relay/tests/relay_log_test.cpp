// The relay's log names every packet it receives by its command, and command 0 by the service type.
#include <gtest/gtest.h>

#include <string>

#include "MsgTransmitter.h"
#include "relay_harness.h"

namespace relaytest {
namespace {

TEST(RelayLogTest, EveryReceivedCommandIsLoggedWithItsNumber) {
  const struct {
    const char* name;
    std::vector<BYTE> packet;
    const char* line;
  } cases[] = {
      {"service address", RequestPacket(kCmdSetServiceUrl, ServiceAddressPayload(ServiceType::Forum, "http://h/b"), true),
       "ferrywell: packet: command 0 (type 2), 35 bytes, urgent\n"},
      {"request", RequestPacket(kCmdGetAllMonitorUser, TextPayload("")), "ferrywell: packet: command 517, 21 bytes\n"},
  };
  for (const auto& c : cases) {
    CMsgTransmitter transmitter(QuickSettings(), [] {});
    testing::internal::CaptureStderr();
    transmitter.Receive(OwnedCopy(c.packet), static_cast<int>(c.packet.size()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.line), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace relaytest
