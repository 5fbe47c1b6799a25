/*
 * Sends datagrams through an AF_IPX socket and picks them up with ordinary UDP receivers on the
 * loopback addresses. The network number selects an IPv4 address from a table filled by
 * SockMapIpxNetwork, and the socket number becomes the UDP port. That table belongs to no single
 * socket, so a mapping must be made before the send that needs it and is cleared after each
 * fixture test. The broadcast address check is tested apart, without the fixture.
 */
#include "net/Ipx.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <string>

#include "UdpReceiver.h"

namespace {

class IpxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SockStartup(), 0);
    m_socket = SockCreate(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
    ASSERT_NE(m_socket, INVALID_SOCKET);
    // Network 1 is mapped to a broadcast address below, and the system refuses such a send on a
    // UDP socket without this option.
    ASSERT_EQ(SockSetOption(m_socket, SOL_SOCKET, SO_BROADCAST, 1), 0);
    const SOCKADDR_IPX any{AF_IPX, {}, {}, 0};
    ASSERT_EQ(SockBind(m_socket, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  }
  void TearDown() override {
    SockClose(m_socket, true);
    SockClearIpxNetworks();
  }

  // Only the network and the socket number vary; the node is filled with 0xff bytes. Returns what
  // SockSendTo returns: the byte count, or SOCKET_ERROR.
  int SendTo(const IpxNetwork& network, std::uint16_t socketNumber, const std::string& datagram) const {
    SOCKADDR_IPX to{AF_IPX, {}, {}, 0};
    for (std::size_t i = 0; i < network.size(); ++i) to.sa_netnum[i] = static_cast<char>(network[i]);
    for (char& node : to.sa_nodenum) node = static_cast<char>(0xff);
    // The socket number's two bytes low first, as the callers store it.
    auto* socketBytes = reinterpret_cast<BYTE*>(&to.sa_socket);
    // Port 0x1F90 is stored as 0x90, 0x1F whatever the byte order of the machine.
    socketBytes[0] = static_cast<BYTE>(socketNumber & 0xff);
    socketBytes[1] = static_cast<BYTE>(socketNumber >> 8);
    return SockSendTo(m_socket, datagram, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  SOCKET m_socket = INVALID_SOCKET;
};

TEST_F(IpxTest, AMappedNetworkGoesToItsAddressOnTheSocketNumbersPort) {
  const nettest::UdpReceiver broadcast("127.255.255.255");
  // Shares the port of the first receiver, so the mapped address alone decides which of the two
  // gets a datagram.
  const nettest::UdpReceiver mapped("127.0.0.10", broadcast.Port());
  SockMapIpxNetwork({0, 0, 0, 0x01}, ::inet_addr("127.255.255.255"));
  SockMapIpxNetwork({0, 0, 0, 0x0a}, ::inet_addr("127.0.0.10"));
  EXPECT_EQ(SockIpxNetworkAddress({0, 0, 0, 0x0a}), ::inet_addr("127.0.0.10"));
  // The length is given because the text contains zero bytes. The literal is split so that "ab"
  // isn't taken into the preceding hex escape.
  const std::string datagram("\x01\x05\x00\xff\x05\x00" "ab\0cd", 11);
  ASSERT_EQ(SendTo({0, 0, 0, 0x01}, broadcast.Port(), datagram), 11);
  EXPECT_EQ(broadcast.Receive(), datagram);
  ASSERT_EQ(SendTo({0, 0, 0, 0x0a}, mapped.Port(), "to ten"), 6);
  EXPECT_EQ(mapped.Receive(), "to ten");
  EXPECT_EQ(broadcast.Receive(200), std::nullopt);
}

TEST_F(IpxTest, AnUnmappedNetworkGetsNothing) {
  const nettest::UdpReceiver anywhere;
  EXPECT_EQ(SockIpxNetworkAddress({0, 0, 0, 0x0b}), std::nullopt);
  EXPECT_EQ(SendTo({0, 0, 0, 0x0b}, anywhere.Port(), "elsewhere"), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAENETUNREACH);
  EXPECT_EQ(anywhere.Receive(200), std::nullopt);
}

TEST(IpxBroadcastAddressTest, TheLimitedTheLoopbackAndTheInterfacesBroadcastsOnly) {
  EXPECT_TRUE(SockIsBroadcastAddress(::inet_addr("255.255.255.255")));
  EXPECT_TRUE(SockIsBroadcastAddress(::inet_addr("127.255.255.255")));
  EXPECT_FALSE(SockIsBroadcastAddress(::inet_addr("127.0.0.5")));
  EXPECT_FALSE(SockIsBroadcastAddress(::inet_addr("0.0.0.0")));
  ifaddrs* interfaces = nullptr;
  ASSERT_EQ(::getifaddrs(&interfaces), 0);
  for (const ifaddrs* at = interfaces; at; at = at->ifa_next) {
    // The flag is tested first because ifa_broadaddr shares its storage with the peer address of
    // point-to-point interfaces.
    if (!(at->ifa_flags & IFF_BROADCAST) || !at->ifa_broadaddr || at->ifa_broadaddr->sa_family != AF_INET) continue;
    const auto* broadcast = reinterpret_cast<const sockaddr_in*>(at->ifa_broadaddr);
    const auto* own = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
    EXPECT_TRUE(SockIsBroadcastAddress(broadcast->sin_addr.s_addr)) << at->ifa_name;
    // An interface may have no address, or one equal to its broadcast address, and then there is
    // nothing to refute.
    if (own && own->sin_addr.s_addr != broadcast->sin_addr.s_addr) {
      EXPECT_FALSE(SockIsBroadcastAddress(own->sin_addr.s_addr)) << at->ifa_name;
    }
  }
  ::freeifaddrs(interfaces);
}

TEST_F(IpxTest, SendingWithoutASocketFails) {
  // With network 0 mapped, the address lookup can succeed, so the error has to come from the
  // socket: WSAEBADF and not WSAENETUNREACH.
  SockMapIpxNetwork({0, 0, 0, 0}, ::inet_addr("127.255.255.255"));
  const SOCKADDR_IPX to{AF_IPX, {}, {}, 1};
  EXPECT_EQ(SockSendTo(INVALID_SOCKET, "x", reinterpret_cast<const sockaddr*>(&to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAEBADF);
}

}  // namespace
