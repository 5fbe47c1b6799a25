// IPX datagrams carried on UDP: Linux has no IPX family, so the layer takes the IPX calls of the local-network
// broadcast and sends UDP with broadcast on instead.
//
// A socket of SockCreate(AF_IPX, SOCK_DGRAM, NSPROTO_IPX) is a UDP socket.  SockBind and SockSendTo take
// SOCKADDR_IPX addresses: the IPX socket number is the UDP port, and the 4-byte network number is mapped to
// an IPv4 address by the process's network table (SockMapIpxNetwork); a datagram to a network the table does
// not name goes nowhere (WSAENETUNREACH).  The node is not used (every datagram is a broadcast on its
// network).  The UDP payload is exactly the datagram.  Errors follow the layer's model (net/Socket.h).
#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "net/Socket.h"

constexpr int NSPROTO_IPX = 1000;

// The IPX address, 14 bytes.  sa_socket holds the socket number as the host stores a 16-bit value (low byte
// first here), which is how the callers fill it.
#pragma pack(push, 1)
struct SOCKADDR_IPX {
  short sa_family;
  char sa_netnum[4];
  char sa_nodenum[6];
  unsigned short sa_socket;
};
#pragma pack(pop)
static_assert(sizeof(SOCKADDR_IPX) == 14);

using IpxNetwork = std::array<BYTE, 4>;

// Sends the network's datagrams to the IPv4 address (network byte order) from now on, for the whole process.
void SockMapIpxNetwork(const IpxNetwork& network, std::uint32_t ipv4);
// Forgets every mapped network.
void SockClearIpxNetworks();
// The IPv4 address (network byte order) the network's datagrams go to; nullopt for an unmapped network.
std::optional<std::uint32_t> SockIpxNetworkAddress(const IpxNetwork& network);
// Whether the IPv4 address (network byte order) is a broadcast address here: 255.255.255.255, the loopback
// network's 127.255.255.255, or the broadcast address of one of the machine's interfaces.
bool SockIsBroadcastAddress(std::uint32_t ipv4);

// setsockopt with an int value; 0, or -1.
int SockSetOption(SOCKET socket, int level, int name, int value);
// Binds to an IPX address (network and node ignored, socket 0 for any port) or any other the system takes;
// 0, or -1.
int SockBind(SOCKET socket, const sockaddr* address, socklen_t addressLength);
// Sends one datagram without waiting; the count sent, or -1 (WSAEWOULDBLOCK when the system had no room,
// WSAENETUNREACH for an IPX network without an address).
int SockSendTo(SOCKET socket, std::span<const char> bytes, const sockaddr* address, socklen_t addressLength);
