// Peers and places for the tests: a folder of each test's own, a raw TCP peer and an HTTP server on
// loopback, and connected socket pairs.
#pragma once

#include <httplib.h>
#include <netinet/in.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "win/types.h"
#include "zyltest/TempFolder.h"

namespace nettest {

// How long a test waits for its peer, in milliseconds.
constexpr DWORD kWait = 2000;

// A string of the given byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// A temporary folder, made the root of the Windows drives for the test's lifetime: "C:\name" is
// <folder>/c/name.
class TestFolder {
 public:
  TestFolder();

  const std::string& Path() const { return m_path; }
  // The Linux path of a name on drive C.
  std::string DriveC(std::string_view name) const { return m_path + "/c/" + std::string(name); }

 private:
  const zyltest::TempFolder m_folder{"ferrywell_net"};
  const std::string m_path = m_folder.Path().string();
};

// One accepted connection.  Reads give up after a few seconds, so a test that goes wrong fails instead of
// hanging.
class Peer {
 public:
  explicit Peer(int descriptor);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Exactly count bytes, or fewer when the other side closes first.
  std::string Read(std::size_t count);
  // Up to and including `end`, or what came before the other side closed.
  std::string ReadUntil(std::string_view end);
  void Write(std::string_view bytes);

 private:
  int m_descriptor;
};

// A TCP server on 127.0.0.1 at a free port that hands each connection, one after the other, to the handler.
class RawServer {
 public:
  using Handler = std::function<void(Peer&)>;
  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  WORD Port() const { return m_port; }
  int Connections() const { return m_connections; }
  // Takes no more connections and waits for the handler to finish, so what it recorded can be read.
  void Stop();

 private:
  int m_listener = -1;
  WORD m_port = 0;
  std::atomic<int> m_connections = 0;
  std::thread m_thread;
};

// An HTTP server on 127.0.0.1 at a free port.  Register routes on Routes(), then Start(), which returns once
// the server runs, so that it can always be stopped.
class HttpServer {
 public:
  HttpServer() = default;
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  httplib::Server& Routes() { return m_server; }
  void Start();
  WORD Port() const { return m_port; }
  std::string Url(std::string_view path) const;

 private:
  httplib::Server m_server;
  WORD m_port = 0;
  std::thread m_thread;
};

// Two connected stream sockets; either end works with the socket layer.
struct SocketPair {
  SocketPair();
  ~SocketPair();
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  void Write(std::string_view bytes) const;
  std::string ReadAvailable() const;
  void CloseOther();
  // Hands our end over to the caller, who closes it.
  int ReleaseOurs() { return std::exchange(ours, -1); }

  int ours = -1;
  int other = -1;
};

// Dates from servers are read as the local time of UTC+8; the tests pin that zone.
void UseChinaTimeZone();

// The address of the port on 127.0.0.1.
sockaddr_in Loopback(WORD port);
// A socket listening on 127.0.0.1 at a free port (throws when it can't), and the port a socket is bound to.
int ListenOnFreePort();
WORD BoundPort(int descriptor);

// A port on 127.0.0.1 that was free a moment ago, for servers that must be told their port.
WORD FreeLoopbackPort();

}  // namespace nettest
