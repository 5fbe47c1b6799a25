/*
 * Carries IPX addressing over UDP sockets. A table shared by all threads, guarded by a mutex, maps
 * IPX network numbers to IPv4 addresses, and it has to hold a network before anything can be sent
 * there. Binding and sending both turn the IPX socket number into the UDP port by the same
 * function, so the two ends agree on it. Addresses of other families go to the system unchanged,
 * and failures are stored as the thread's last socket error.
 */
#include "net/Ipx.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <optional>

#include "SocketError.h"

namespace {

// The broadcast address of the loopback network 127.0.0.0/8, in host byte order.
constexpr std::uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;

std::mutex g_networksMutex;
std::map<IpxNetwork, std::uint32_t> g_networks;

bool IsIpx(const sockaddr* address, socklen_t length) {
  // The length is tested before the family is read, and it must cover the whole structure, because
  // the callers cast the address to SOCKADDR_IPX on the strength of this answer.
  return address && length >= static_cast<socklen_t>(sizeof(SOCKADDR_IPX)) && address->sa_family == AF_IPX;
}

// The UDP address on the host (network byte order) standing for an IPX address: the socket number is the port.
sockaddr_in UdpAddressOf(const SOCKADDR_IPX& ipx, std::uint32_t host) {
  const auto* socketBytes = reinterpret_cast<const BYTE*>(&ipx.sa_socket);
  sockaddr_in udp{};
  udp.sin_family = AF_INET;
  // The byte that comes first in memory is the low one: 0x39 followed by 0x30 gives 0x3039, port
  // 12345.
  udp.sin_port = htons(static_cast<std::uint16_t>(socketBytes[0] | socketBytes[1] << 8));
  udp.sin_addr.s_addr = host;
  return udp;
}

IpxNetwork NetworkOf(const SOCKADDR_IPX& ipx) {
  IpxNetwork network{};
  for (std::size_t i = 0; i < network.size(); ++i) network[i] = static_cast<BYTE>(ipx.sa_netnum[i]);
  return network;
}

bool IsInterfaceBroadcast(std::uint32_t ipv4) {
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return false;
  bool found = false;
  for (const ifaddrs* at = interfaces; at && !found; at = at->ifa_next) {
    const sockaddr* broadcast = at->ifa_broadaddr;
    // The flag has to be tested too, because on Linux the broadcast address shares its storage
    // with the peer address of a point-to-point interface.
    found = (at->ifa_flags & IFF_BROADCAST) && broadcast && broadcast->sa_family == AF_INET &&
            reinterpret_cast<const sockaddr_in*>(broadcast)->sin_addr.s_addr == ipv4;
  }
  ::freeifaddrs(interfaces);
  return found;
}

}  // namespace

void SockMapIpxNetwork(const IpxNetwork& network, std::uint32_t ipv4) {
  const std::lock_guard lock(g_networksMutex);
  // Mapping a network again replaces its earlier address.
  g_networks[network] = ipv4;
}

void SockClearIpxNetworks() {
  const std::lock_guard lock(g_networksMutex);
  g_networks.clear();
}

std::optional<std::uint32_t> SockIpxNetworkAddress(const IpxNetwork& network) {
  const std::lock_guard lock(g_networksMutex);
  const auto found = g_networks.find(network);
  if (found == g_networks.end()) return std::nullopt;
  return found->second;
}

bool SockIsBroadcastAddress(std::uint32_t ipv4) {
  // The address is in network byte order. The interfaces are listed only when neither fixed
  // address matches.
  return ipv4 == htonl(INADDR_BROADCAST) || ipv4 == htonl(kLoopbackBroadcast) || IsInterfaceBroadcast(ipv4);
}

int SockSetOption(SOCKET socket, int level, int name, int value) {
  if (::setsockopt(socket, level, name, &value, sizeof value) == 0) return 0;
  SetSockErrorFromErrno(errno);
  return SOCKET_ERROR;
}

int SockBind(SOCKET socket, const sockaddr* address, socklen_t addressLength) {
  int bound = 0;
  if (IsIpx(address, addressLength)) {
    // The network number in the address is not used: the socket listens on all interfaces, at the
    // port of the IPX socket number.
    const sockaddr_in any = UdpAddressOf(*reinterpret_cast<const SOCKADDR_IPX*>(address), INADDR_ANY);
    bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any);
  } else {
    bound = ::bind(socket, address, addressLength);
  }
  if (bound == 0) return 0;
  SetSockErrorFromErrno(errno);
  return SOCKET_ERROR;
}

int SockSendTo(SOCKET socket, std::span<const char> bytes, const sockaddr* address, socklen_t addressLength) {
  // Declared outside the branch because address may point to it until sendto is done.
  sockaddr_in udp{};
  if (IsIpx(address, addressLength)) {
    const auto& ipx = *reinterpret_cast<const SOCKADDR_IPX*>(address);
    const std::optional<std::uint32_t> host = SockIpxNetworkAddress(NetworkOf(ipx));
    if (!host) {
      SetSockErrorFromErrno(ENETUNREACH);
      return SOCKET_ERROR;
    }
    udp = UdpAddressOf(ipx, *host);
    address = reinterpret_cast<const sockaddr*>(&udp);
    addressLength = sizeof udp;
  }
  const std::size_t length = std::min<std::size_t>(bytes.size(), INT_MAX);
  for (;;) {
    const ssize_t sent = ::sendto(socket, bytes.data(), length, MSG_NOSIGNAL, address, addressLength);
    if (sent >= 0) return static_cast<int>(sent);
    // Only an interrupted call is repeated. A full send buffer is not waited for but comes back as
    // an error.
    if (errno != EINTR) {
      SetSockErrorFromErrno(errno);
      return SOCKET_ERROR;
    }
  }
}
