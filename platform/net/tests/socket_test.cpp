/*
 * Exercises host lookup, connecting, receiving and closing through the Sock functions, using
 * loopback, socket pairs and a resolver table held in memory. A test that passes a name builds its
 * FakeResolver first, because the object is the installed resolver for as long as it lives. An
 * expected failure is checked in two steps: the call's own result, then SockGetLastError straight
 * after it, before another call intervenes.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "loopback.h"
#include "resolver_hook.h"
#include "zyltest/WaitUntil.h"

namespace {

using nettest::kWait;

TEST(SocketTest, DottedAddressesNeedNoLookup) {
  nettest::FakeResolver resolver;
  const auto address = SockResolveHost("10.1.2.3", kWait);
  ASSERT_TRUE(address);
  EXPECT_EQ(*address, ::inet_addr("10.1.2.3"));
  // The empty table would answer not found, so the count of zero shows that the dotted text was
  // converted without asking the resolver.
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

// The resolver stays blocked until the gate opens after the calls, so only the time-out or the stop ends the
// wait.
TEST(SocketTest, ALookupThatHangsEndsAtItsTimeOutOrAtAStop) {
  // Long enough to tell the causes apart: a missed stop would end in WSAETIMEDOUT instead of
  // WSAEINTR.
  constexpr DWORD kMinute = 60000;
  const struct {
    const char* what;
    DWORD timeout;
    bool stopFirst;
    bool stopWhenAsked;
    int error;
  } cases[] = {
      {"the time-out", 50, false, false, WSAETIMEDOUT},
      {"a stop before the lookup", kMinute, true, false, WSAEINTR},
      {"a stop during the lookup", kMinute, false, true, WSAEINTR},
      {"a stop during a lookup without a time-out", INFINITE, false, true, WSAEINTR},
  };
  for (const auto& c : cases) {
    // A fresh resolver for each case starts with a count of 0 and a shut gate; its destructor
    // opens the gate, so a lookup thread still blocked can finish.
    nettest::FakeResolver resolver(nettest::Addresses{{"slow.example", "192.0.2.8"}}, "slow.example");
    std::stop_source stop;
    if (c.stopFirst) stop.request_stop();
    // Waiting for the count to rise puts the stop inside the lookup. In the other cases the thread
    // returns at once.
    std::thread stopper([&] {
      if (c.stopWhenAsked && zyltest::WaitUntil([&] { return resolver.Calls() > 0; })) stop.request_stop();
    });
    EXPECT_FALSE(SockResolveHost("slow.example", c.timeout, stop.get_token())) << c.what;
    EXPECT_EQ(SockGetLastError(), c.error) << c.what;
    // The thread refers to resolver and stop, so it must end before they do.
    stopper.join();
  }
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
  // FreeLoopbackPort has closed its listener by the time it returns, so the connection finds
  // nobody listening.
  EXPECT_EQ(SockConnectHost(refused, "127.0.0.1", nettest::FreeLoopbackPort(), kWait), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAECONNREFUSED);
  SockClose(refused, true);
}

TEST(SocketTest, ReceiveTimesOutAndSeesTheClose) {
  nettest::SocketPair pair;
  char buffer[16];
  // Nothing has been written to the pair, so the 20 ms can only run out.
  EXPECT_EQ(SockRecv(pair.ours, buffer, 20), SOCKET_ERROR);
  EXPECT_EQ(SockGetLastError(), WSAETIMEDOUT);

  pair.CloseOther();
  EXPECT_EQ(SockRecv(pair.ours, buffer, kWait), 0);
  // Sending to a closed peer is an error, not a signal that ends the process.
  EXPECT_EQ(SockSend(pair.ours, std::string_view("late"), kWait), SOCKET_ERROR);
  // On Linux this send fails with EPIPE, which is expected to be reported as a reset.
  EXPECT_EQ(SockGetLastError(), WSAECONNRESET);
}

}  // namespace
