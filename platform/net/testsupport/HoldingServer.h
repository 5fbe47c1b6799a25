// A TCP server on loopback that reads each request, writes the first bytes of its answer and then holds the
// connection open without a word more until the server is destroyed, for downloads that only an abort ends.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "loopback.h"
#include "zyltest/WaitUntil.h"

namespace nettest {

class HoldingServer {
 public:
  using RequestReader = std::function<void(Peer&)>;

  // sentFirst: what the server writes once it has read the request (by default an HTTP request's head).
  explicit HoldingServer(std::string sentFirst = "", RequestReader readRequest = ReadHttpHead)
      : m_sentFirst(std::move(sentFirst)),
        m_readRequest(std::move(readRequest)),
        m_server([this](Peer& peer) { Hold(peer); }) {}
  ~HoldingServer() { m_released = true; }
  HoldingServer(const HoldingServer&) = delete;
  HoldingServer& operator=(const HoldingServer&) = delete;

  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_server.Port()) + std::string(path);
  }
  WORD Port() const { return m_server.Port(); }
  // Whether a request has come.
  bool Asked() const { return m_asked; }

  static void ReadHttpHead(Peer& peer) { peer.ReadUntil("\r\n\r\n"); }

 private:
  // Longer than any deadline of the tests, so that only the client can end a held connection.
  static constexpr std::chrono::minutes kHoldLimit{3};

  void Hold(Peer& peer) {
    m_readRequest(peer);
    peer.Write(m_sentFirst);
    m_asked = true;
    zyltest::WaitUntil([this] { return m_released.load(); }, kHoldLimit);
  }

  const std::string m_sentFirst;
  const RequestReader m_readRequest;
  std::atomic<bool> m_asked = false;
  std::atomic<bool> m_released = false;
  RawServer m_server;  // last, so that it stops before the flags go
};

}  // namespace nettest
