// A UDP receiver on loopback: the workstation end of the local-network broadcast in the tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace nettest {

class UdpReceiver {
 public:
  // Bound to the address (dotted, "0.0.0.0" for any) and the port (0: a free one).
  explicit UdpReceiver(const char* address = "0.0.0.0", std::uint16_t port = 0)
      : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::inet_addr(address);
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
      throw std::runtime_error("no UDP receiver");
    m_port = ntohs(local.sin_port);
  }
  ~UdpReceiver() { ::close(m_socket); }
  UdpReceiver(const UdpReceiver&) = delete;
  UdpReceiver& operator=(const UdpReceiver&) = delete;

  std::uint16_t Port() const { return m_port; }

  // The next datagram, or nullopt when none came within the wait.
  std::optional<std::string> Receive(int waitMs = 2000) const {
    pollfd watched{m_socket, POLLIN, 0};
    if (::poll(&watched, 1, waitMs) != 1) return std::nullopt;
    std::string datagram(65536, '\0');
    const ssize_t received = ::recv(m_socket, datagram.data(), datagram.size(), 0);
    if (received < 0) return std::nullopt;
    datagram.resize(static_cast<std::size_t>(received));
    return datagram;
  }

 private:
  int m_socket;
  std::uint16_t m_port = 0;
};

}  // namespace nettest
