#include "net/Ipx.h"

#include <netinet/in.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <optional>

#include "SocketError.h"

namespace {

std::mutex g_networksMutex;
std::map<IpxNetwork, std::uint32_t> g_networks;

bool IsIpx(const sockaddr* address, socklen_t length) {
  return address && length >= static_cast<socklen_t>(sizeof(SOCKADDR_IPX)) && address->sa_family == AF_IPX;
}

// The UDP address standing for an IPX address: the mapped network's address, the socket number as the port.
sockaddr_in UdpAddressOf(const SOCKADDR_IPX& ipx, std::optional<std::uint32_t> host) {
  const auto* socketBytes = reinterpret_cast<const BYTE*>(&ipx.sa_socket);
  sockaddr_in udp{};
  udp.sin_family = AF_INET;
  udp.sin_port = htons(static_cast<std::uint16_t>(socketBytes[0] | socketBytes[1] << 8));
  if (host) {
    udp.sin_addr.s_addr = *host;
  } else {
    IpxNetwork network{};
    for (std::size_t i = 0; i < network.size(); ++i) network[i] = static_cast<BYTE>(ipx.sa_netnum[i]);
    udp.sin_addr.s_addr = SockIpxNetworkAddress(network);
  }
  return udp;
}

}  // namespace

void SockMapIpxNetwork(const IpxNetwork& network, std::uint32_t ipv4) {
  const std::lock_guard lock(g_networksMutex);
  g_networks[network] = ipv4;
}

void SockClearIpxNetworks() {
  const std::lock_guard lock(g_networksMutex);
  g_networks.clear();
}

std::uint32_t SockIpxNetworkAddress(const IpxNetwork& network) {
  const std::lock_guard lock(g_networksMutex);
  const auto found = g_networks.find(network);
  return found == g_networks.end() ? kIpxDefaultBroadcast : found->second;
}

int SockSetOption(SOCKET socket, int level, int name, int value) {
  if (::setsockopt(socket, level, name, &value, sizeof value) == 0) return 0;
  SetSockErrorFromErrno(errno);
  return SOCKET_ERROR;
}

int SockBind(SOCKET socket, const sockaddr* address, socklen_t addressLength) {
  int bound = 0;
  if (IsIpx(address, addressLength)) {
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
  sockaddr_in udp{};
  if (IsIpx(address, addressLength)) {
    udp = UdpAddressOf(*reinterpret_cast<const SOCKADDR_IPX*>(address), std::nullopt);
    address = reinterpret_cast<const sockaddr*>(&udp);
    addressLength = sizeof udp;
  }
  const std::size_t length = std::min<std::size_t>(bytes.size(), INT_MAX);
  for (;;) {
    const ssize_t sent = ::sendto(socket, bytes.data(), length, MSG_NOSIGNAL, address, addressLength);
    if (sent >= 0) return static_cast<int>(sent);
    if (errno != EINTR) {
      SetSockErrorFromErrno(errno);
      return SOCKET_ERROR;
    }
  }
}
