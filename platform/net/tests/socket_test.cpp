#include "net/Socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "loopback.h"
#include "resolver_hook.h"

namespace {

using nettest::kWait;

TEST(SocketTest, DottedAddressesNeedNoLookup) {
  nettest::FakeResolver resolver;
  const auto address = SockResolveHost("10.1.2.3", kWait);
  ASSERT_TRUE(address);
  EXPECT_EQ(*address, ::inet_addr("10.1.2.3"));
  EXPECT_EQ(resolver.Calls(), 0);
}

TEST(SocketTest, NamesAreLookedUpOrReportedMissing) {
  nettest::FakeResolver resolver(nettest::Addresses{{"files.example", "192.0.2.7"}});
  EXPECT_EQ(SockResolveHost("files.example", kWait), ::inet_addr("192.0.2.7"));

  EXPECT_FALSE(SockResolveHost("missing.example", kWait));
  EXPECT_EQ(SockGetLastError(), WSAHOST_NOT_FOUND);
  EXPECT_FALSE(SockResolveHost("", kWait));
  EXPECT_EQ(SockGetLastError(), WSAHOST_NOT_FOUND);
}

TEST(SocketTest, ALookupThatHangsEndsAtItsTimeOut) {
  nettest::FakeResolver resolver(nettest::Addresses{{"slow.example", "192.0.2.8"}}, "slow.example");
  // The resolver stays blocked until the gate opens after the call, so only the time-out can end the wait.
  EXPECT_FALSE(SockResolveHost("slow.example", 50));
  EXPECT_EQ(SockGetLastError(), WSAETIMEDOUT);
}

TEST(SocketTest, ConnectsByNameAndReportsARefusal) {
  nettest::FakeResolver resolver(nettest::Addresses{{"files.example", "127.0.0.1"}});
  nettest::RawServer server([](nettest::Peer& peer) { peer.Write("hello"); });

  const SOCKET socket = SockCreate(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(socket, INVALID_SOCKET);
  ASSERT_EQ(SockConnectHost(socket, "files.example", server.Port(), kWait), 0);
  char greeting[5];
  EXPECT_EQ(SockRecv(socket, greeting, kWait), 5);
  EXPECT_EQ(SockClose(socket, false), 0);

  const SOCKET refused = SockCreate(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(SockConnectHost(refused, "127.0.0.1", nettest::FreeLoopbackPort(), kWait), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAECONNREFUSED);
  SockClose(refused, true);
}

TEST(SocketTest, ReceiveTimesOutAndSeesTheClose) {
  nettest::SocketPair pair;
  char buffer[16];
  EXPECT_EQ(SockRecv(pair.ours, buffer, 20), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAETIMEDOUT);

  pair.CloseOther();
  EXPECT_EQ(SockRecv(pair.ours, buffer, kWait), 0);
  // Sending to a closed peer is an error, not a signal that ends the process.
  EXPECT_EQ(SockSend(pair.ours, std::string_view("late"), kWait), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAECONNRESET);
}

}  // namespace
