// SOCKS proxy packets: SOCKS4 with its 4a extension, SOCKS5 (RFC 1928) and its user name and password
// authentication (RFC 1929).  Ports and IPv4 addresses go on the wire in network byte order.
//
//   kind               packet                                                           length
//   Socks4Connect      4, 1, port(2), IPv4(4), user id, 0                               9 + user id
//   Socks4aConnect     4, 1, port(2), 0.0.0.1, user id, 0, host name, 0                 10 + user id + host name
//   Socks5Greeting     5, method count, methods                                         2 + method count
//   Socks5UserPassword 1, user length, user, password length, password                  3 + user + password
//   Socks5Connect      5, 1, 0, address type, address, port(2)                          type 1: 10, 3: 7 + name,
//                                                                                       4: 22
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/LineReader.h"
#include "net/Socket.h"

enum class SocksRequestKind {
  Socks4Connect = 1,
  Socks4aConnect = 2,
  Socks5Greeting = 3,
  Socks5UserPassword = 4,
  Socks5Connect = 5,
};

enum class SocksReplyKind {
  Socks4,          // version, code, port(2), address(4)
  Socks5Greeting,  // version, chosen method
  Socks5Auth,      // version, status
  Socks5Connect,   // version, reply code, reserved, address type, and when the code is 0: address, port(2)
};

constexpr BYTE kSocks4Granted = 90;
constexpr BYTE kSocks5MethodNone = 0;
constexpr BYTE kSocks5MethodUserPassword = 2;
constexpr BYTE kSocks5AddressIPv4 = 1;
constexpr BYTE kSocks5AddressName = 3;
constexpr BYTE kSocks5AddressIPv6 = 4;

// What a request carries; each kind takes the fields it needs.
struct SocksRequest {
  WORD port = 0;                          // host byte order
  std::uint32_t ipv4 = 0;                 // network byte order
  BYTE addressType = kSocks5AddressIPv4;  // Socks5Connect
  std::array<BYTE, 16> ipv6{};
  std::string userId;         // SOCKS4: no NUL inside
  std::string hostName;       // SOCKS4a (no NUL inside) and Socks5Connect with a name (1-255 bytes)
  std::vector<BYTE> methods;  // Socks5Greeting: 1-255 methods
  std::string userName;       // Socks5UserPassword: each 1-255 bytes
  std::string password;
};

struct SocksReply {
  BYTE version = 0;
  BYTE code = 0;  // SOCKS4 code, SOCKS5 chosen method, authentication status or reply code
  BYTE reserved = 0;
  BYTE addressType = 0;
  std::vector<BYTE> boundAddress;
  WORD boundPort = 0;  // host byte order
};

// The packet's length in bytes; 0 when the request cannot be sent as that kind (a field too long, empty or
// holding a NUL where the packet ends texts with one).
std::size_t SocksRequestLength(const SocksRequest& request, SocksRequestKind kind);

// Sends the packet whole within the time-out; 0, or -1 (WSAEINVAL for a request that cannot be sent).
int SocksSendRequest(SOCKET socket, const SocksRequest& request, SocksRequestKind kind, DWORD timeout);

// Reads a reply byte by byte; 0, or -1 when a byte does not come.
int SocksParseReply(LineReader& reader, SocksReply& reply, SocksReplyKind kind, DWORD timeout);

// Whether the reply lets the caller go on: SOCKS4 code 90; SOCKS5 method 0, 1, 2 or 3; status 0; reply code 0.
bool SocksCheckReply(const SocksReply& reply, SocksReplyKind kind);
