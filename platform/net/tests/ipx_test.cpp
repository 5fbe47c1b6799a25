#include "net/Ipx.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "UdpReceiver.h"

namespace {

class IpxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SockStartup(), 0);
    m_socket = SockCreate(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
    ASSERT_NE(m_socket, INVALID_SOCKET);
    ASSERT_EQ(SockSetOption(m_socket, SOL_SOCKET, SO_BROADCAST, 1), 0);
    const SOCKADDR_IPX any{AF_IPX, {}, {}, 0};
    ASSERT_EQ(SockBind(m_socket, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  }
  void TearDown() override {
    SockClose(m_socket, true);
    SockClearIpxNetworks();
  }

  int SendTo(const IpxNetwork& network, std::uint16_t socketNumber, const std::string& datagram) const {
    SOCKADDR_IPX to{AF_IPX, {}, {}, 0};
    for (std::size_t i = 0; i < network.size(); ++i) to.sa_netnum[i] = static_cast<char>(network[i]);
    for (char& node : to.sa_nodenum) node = static_cast<char>(0xff);
    // The socket number's two bytes low first, as the callers store it.
    auto* socketBytes = reinterpret_cast<BYTE*>(&to.sa_socket);
    socketBytes[0] = static_cast<BYTE>(socketNumber & 0xff);
    socketBytes[1] = static_cast<BYTE>(socketNumber >> 8);
    return SockSendTo(m_socket, datagram, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  SOCKET m_socket = INVALID_SOCKET;
};

TEST_F(IpxTest, AnUnmappedNetworkGoesToTheLoopbackBroadcastOnTheSocketNumbersPort) {
  const nettest::UdpReceiver workstation;
  const std::string datagram("\x01\x05\x00\xff\x05\x00" "ab\0cd", 11);
  ASSERT_EQ(SendTo({0, 0, 0, 1}, workstation.Port(), datagram), 11);
  EXPECT_EQ(workstation.Receive(), datagram);
}

TEST_F(IpxTest, AMappedNetworkGoesToItsAddressOnly) {
  const nettest::UdpReceiver mapped("127.0.0.10");
  SockMapIpxNetwork({0, 0, 0, 0x0a}, ::inet_addr("127.0.0.10"));
  EXPECT_EQ(SockIpxNetworkAddress({0, 0, 0, 0x0a}), ::inet_addr("127.0.0.10"));
  EXPECT_EQ(SockIpxNetworkAddress({0, 0, 0, 0x0b}), kIpxDefaultBroadcast);
  ASSERT_EQ(SendTo({0, 0, 0, 0x0a}, mapped.Port(), "to ten"), 6);
  EXPECT_EQ(mapped.Receive(), "to ten");
  ASSERT_EQ(SendTo({0, 0, 0, 0x0b}, mapped.Port(), "elsewhere"), 9);
  EXPECT_EQ(mapped.Receive(200), std::nullopt);
}

TEST_F(IpxTest, SendingWithoutASocketFails) {
  const SOCKADDR_IPX to{AF_IPX, {}, {}, 1};
  EXPECT_EQ(SockSendTo(INVALID_SOCKET, "x", reinterpret_cast<const sockaddr*>(&to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAEBADF);
}

}  // namespace
