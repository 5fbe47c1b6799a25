// An HTTP server on loopback that answers every request with the bytes the fuzz target set last: the
// request's head and body (by its Content-Length) are read, the answer written, the connection closed.
#pragma once

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "loopback.h"

class LoopbackAnswer {
 public:
  LoopbackAnswer() : m_server([this](nettest::Peer& peer) { Serve(peer); }) {}

  void Set(std::string_view answer) {
    const std::lock_guard lock(m_mutex);
    m_answer = answer;
  }
  WORD Port() const { return m_server.Port(); }

 private:
  static std::size_t ContentLength(std::string_view head) {
    constexpr std::string_view kField = "\r\nContent-Length: ";
    const std::size_t field = head.find(kField);
    return field == std::string_view::npos ? 0 : std::strtoul(head.data() + field + kField.size(), nullptr, 10);
  }

  void Serve(nettest::Peer& peer) {
    const std::string head = peer.ReadUntil("\r\n\r\n");
    peer.Read(ContentLength(head));
    const std::lock_guard lock(m_mutex);
    peer.Write(m_answer);
  }

  std::mutex m_mutex;
  std::string m_answer;
  nettest::RawServer m_server;  // last, so that it stops before the answer goes
};
