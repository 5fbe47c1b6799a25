// The relay's log names the packets that set it up and close it by their command, command 0 with the service
// type; requests only in detail.
#include <gtest/gtest.h>

#include <string>

#include "MsgTransmitter.h"
#include "RelayLog.h"
#include "relay_harness.h"

namespace relaytest {
namespace {

TEST(RelayLogTest, SetUpAndCloseAreLoggedRequestsOnlyInDetail) {
  const struct {
    const char* name;
    std::vector<BYTE> packet;
    bool verbose;
    const char* line;  // null: no packet line
  } cases[] = {
      {"service address", RequestPacket(kCmdSetServiceUrl, ServiceAddressPayload(ServiceType::Forum, "http://h/b"), true),
       false, "ferrywell: packet: command 0 (type 2), 35 bytes, urgent\n"},
      {"request", RequestPacket(kCmdGetAllMonitorUser, TextPayload("")), false, nullptr},
      {"request in detail", RequestPacket(kCmdGetAllMonitorUser, TextPayload("")), true,
       "ferrywell: packet: command 517, 21 bytes\n"},
  };
  for (const auto& c : cases) {
    relaylog::SetVerbose(c.verbose);
    CMsgTransmitter transmitter(QuickSettings(), [] {});
    testing::internal::CaptureStderr();
    transmitter.Receive(OwnedCopy(c.packet), static_cast<int>(c.packet.size()), nullptr);
    const std::string logged = testing::internal::GetCapturedStderr();
    if (c.line) {
      EXPECT_NE(logged.find(c.line), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(logged.find("packet: command"), std::string::npos) << c.name;
    }
  }
  relaylog::SetVerbose(false);
}

}  // namespace
}  // namespace relaytest
