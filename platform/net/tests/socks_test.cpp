/*
 * Compares SOCKS4, SOCKS4a and SOCKS5 messages byte for byte over a socket pair, with no proxy
 * involved. Requests go out through SocksSendRequest and are read back at the other end. Replies
 * take the opposite way: they are written there, parsed through a line reader and then judged by
 * SocksCheckReply. Parsing only tells whether the reply was complete, so a proxy's refusal parses
 * successfully and is turned down in the second step.
 */
#include "net/Socks.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback.h"

namespace {

using nettest::Bytes;
using nettest::kWait;

// The kind selects the packet's layout, so one request can be valid under one kind and not under
// another: socks4 is sent as Socks4Connect but rejected as Socks4aConnect, having no host name.
struct PacketCase {
  const char* name;
  SocksRequestKind kind;
  SocksRequest request;
  std::string packet;  // empty: the request cannot be sent
};

// Builds valid requests first, then derives rejected ones by copying a valid request and spoiling
// one field, so that the field is what the rejection depends on.
std::vector<PacketCase> PacketCases() {
  SocksRequest socks4;
  // Ports are set in host order and sent high byte first: 8080 is 0x1F90 and goes out as 0x1F,
  // 0x90. Addresses from inet_addr are already in network order.
  socks4.port = 8080;
  socks4.ipv4 = ::inet_addr("192.0.2.1");
  socks4.userId = "bob";
  SocksRequest socks4a = socks4;
  socks4a.hostName = "files.example";
  SocksRequest greeting;
  greeting.methods = {0, 2};
  SocksRequest credentials;
  credentials.userName = "bob";
  credentials.password = "secret";
  SocksRequest connectIpv4;
  connectIpv4.port = 80;
  connectIpv4.ipv4 = ::inet_addr("10.0.0.2");
  SocksRequest connectName = connectIpv4;
  connectName.addressType = kSocks5AddressName;
  connectName.hostName = "ab.example";
  SocksRequest connectIpv6 = connectIpv4;
  connectIpv6.addressType = kSocks5AddressIPv6;
  connectIpv6.ipv6[15] = 1;

  SocksRequest nulInUserId = socks4;
  // The explicit length keeps the NUL; built from the literal alone, the string would be a valid
  // "b". On the wire a NUL ends the user id, so one inside it would cut the id short.
  nulInUserId.userId = std::string("b\0b", 3);
  SocksRequest longName = connectName;
  // One more than 255, the largest length the single length byte before a name can hold.
  longName.hostName.assign(256, 'a');
  SocksRequest noPassword = credentials;
  noPassword.password.clear();
  SocksRequest noMethods;
  SocksRequest unknownAddressType = connectIpv4;
  unknownAddressType.addressType = 2;

  const std::string name = "ab.example";
  return {
      {"SOCKS4", SocksRequestKind::Socks4Connect, socks4, Bytes({4, 1, 0x1F, 0x90, 192, 0, 2, 1}) + "bob" + Bytes({0})},
      {"SOCKS4a", SocksRequestKind::Socks4aConnect, socks4a,
       Bytes({4, 1, 0x1F, 0x90, 0, 0, 0, 1}) + "bob" + Bytes({0}) + "files.example" + Bytes({0})},
      {"greeting", SocksRequestKind::Socks5Greeting, greeting, Bytes({5, 2, 0, 2})},
      {"user and password", SocksRequestKind::Socks5UserPassword, credentials,
       Bytes({1, 3}) + "bob" + Bytes({6}) + "secret"},
      {"CONNECT IPv4", SocksRequestKind::Socks5Connect, connectIpv4, Bytes({5, 1, 0, 1, 10, 0, 0, 2, 0, 80})},
      {"CONNECT name", SocksRequestKind::Socks5Connect, connectName, Bytes({5, 1, 0, 3, 10}) + name + Bytes({0, 80})},
      {"CONNECT IPv6", SocksRequestKind::Socks5Connect, connectIpv6,
       Bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80})},
      {"NUL in a SOCKS4 user id", SocksRequestKind::Socks4Connect, nulInUserId, ""},
      {"SOCKS4a without a host name", SocksRequestKind::Socks4aConnect, socks4, ""},
      {"name of 256 bytes", SocksRequestKind::Socks5Connect, longName, ""},
      {"empty password", SocksRequestKind::Socks5UserPassword, noPassword, ""},
      {"no methods", SocksRequestKind::Socks5Greeting, noMethods, ""},
      {"unknown address type", SocksRequestKind::Socks5Connect, unknownAddressType, ""},
  };
}

TEST(SocksTest, RequestsGoOutByteForByte) {
  for (const auto& item : PacketCases()) {
    SCOPED_TRACE(item.name);
    nettest::SocketPair pair;
    // A request that cannot be sent has length 0, which matches the size of its empty packet.
    EXPECT_EQ(SocksRequestLength(item.request, item.kind), item.packet.size());
    if (item.packet.empty()) {
      EXPECT_EQ(SocksSendRequest(pair.ours, item.request, item.kind, kWait), SOCKET_ERROR);
      EXPECT_EQ(SockGetLastError(), WSAEINVAL);
    } else {
      EXPECT_EQ(SocksSendRequest(pair.ours, item.request, item.kind, kWait), 0);
    }
    // For a rejected request this also checks that no part of it was written before the error.
    EXPECT_EQ(pair.ReadAvailable(), item.packet);
  }
}

// parsed is the result of SocksParseReply, 0 for a complete reply and -1 for one cut short;
// accepted is compared only when it is 0. leftUnread counts the bytes still in the reader's
// buffer.
struct ReplyCase {
  const char* name;
  SocksReplyKind kind;
  std::string bytes;
  int parsed;
  bool accepted;
  std::size_t leftUnread;
};

TEST(SocksTest, RepliesAreReadToTheirEndAndJudged) {
  // A greeting reply is accepted for method 3 as well as 0, and refused for 0xFF: SocksCheckReply
  // gets only the reply and its kind, not the methods that were offered.
  const std::vector<ReplyCase> cases = {
      {"SOCKS4 granted", SocksReplyKind::Socks4, Bytes({0, 90, 0, 80, 1, 2, 3, 4}), 0, true, 0},
      {"SOCKS4 rejected", SocksReplyKind::Socks4, Bytes({0, 91, 0, 0, 0, 0, 0, 0}), 0, false, 0},
      {"SOCKS4 cut short", SocksReplyKind::Socks4, Bytes({0, 90, 0}), -1, false, 0},
      {"method none", SocksReplyKind::Socks5Greeting, Bytes({5, 0}), 0, true, 0},
      {"method 3", SocksReplyKind::Socks5Greeting, Bytes({5, 3}), 0, true, 0},
      {"no acceptable method", SocksReplyKind::Socks5Greeting, Bytes({5, 0xFF}), 0, false, 0},
      {"signed in", SocksReplyKind::Socks5Auth, Bytes({1, 0}), 0, true, 0},
      {"sign-in refused", SocksReplyKind::Socks5Auth, Bytes({1, 1}), 0, false, 0},
      {"connected, IPv4", SocksReplyKind::Socks5Connect, Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}), 0, true, 0},
      {"connected, name", SocksReplyKind::Socks5Connect, Bytes({5, 0, 0, 3, 2}) + "ab" + Bytes({0, 80}), 0, true, 0},
      {"connected, IPv6", SocksReplyKind::Socks5Connect, Bytes({5, 0, 0, 4}) + std::string(16, '\1') + Bytes({0, 80}),
       0, true, 0},
      // A refusal is judged after its fourth byte; whatever follows stays for the next reader.
      {"refused", SocksReplyKind::Socks5Connect, Bytes({5, 1, 0, 1, 9, 9, 9, 9, 9, 9}), 0, false, 6},
      {"connected, address cut short", SocksReplyKind::Socks5Connect, Bytes({5, 0, 0, 1, 127, 0}), -1, false, 0},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    nettest::SocketPair pair;
    auto reader = LineReaderCreate(pair.ours, 64);
    pair.Write(item.bytes);
    // Bytes already written stay readable after the close, and a truncated reply then meets the
    // end of the stream instead of waiting out kWait.
    pair.CloseOther();
    SocksReply reply;
    EXPECT_EQ(SocksParseReply(*reader, reply, item.kind, kWait), item.parsed);
    if (item.parsed == 0) {
      EXPECT_EQ(SocksCheckReply(reply, item.kind), item.accepted);
    }
    // In the refused case ten bytes arrive and four are parsed, which leaves six.
    EXPECT_EQ(reader->bytesAvailable, item.leftUnread);
  }
}

TEST(SocksTest, BoundAddressAndPortAreKept) {
  nettest::SocketPair pair;
  auto reader = LineReaderCreate(pair.ours, 64);
  pair.Write(Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}));
  SocksReply reply;
  ASSERT_EQ(SocksParseReply(*reader, reply, SocksReplyKind::Socks5Connect, kWait), 0);
  // The address stays as raw bytes in wire order, while the port becomes a number: 0x1F * 256 +
  // 0x90 = 7936 + 144 = 8080.
  EXPECT_EQ(reply.boundAddress, (std::vector<BYTE>{127, 0, 0, 1}));
  EXPECT_EQ(reply.boundPort, 8080);
}

}  // namespace
