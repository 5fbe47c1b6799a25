/*
 * Supplies the loopback servers, socket pairs and port helpers the network tests run on. RawServer
 * accepts on a thread of its own and lends each connection to its handler as a Peer, one after
 * another; HttpServer runs the HTTP library's server on a thread in the same way. Listeners bind
 * to port 0 and the port is read back, so tests need no fixed numbers. Failed set-up throws,
 * whereas a Peer whose connection fails just returns short data or stops writing.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "win/path.h"
#include "zyltest/WaitUntil.h"

namespace nettest {

namespace {

// Limits each single recv or send, not a whole transfer, so a client that falls silent cannot
// block a handler's call for good.
constexpr timeval kPeerPatience{5, 0};

}  // namespace

sockaddr_in Loopback(WORD port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

WORD BoundPort(int descriptor) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    throw std::runtime_error("getsockname failed");
  }
  return ntohs(bound.sin_port);
}

// The caller owns the descriptor. Clients can connect as soon as this returns, even before anyone
// accepts, because the kernel queues them.
int ListenOnFreePort() {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  return listener;
}

TestFolder::TestFolder() {
  std::filesystem::create_directory(m_path + "/c");
  win::SetFileSystemRoot(m_path);
}

// Takes over the descriptor, which the destructor closes.
Peer::Peer(int descriptor) : m_descriptor(descriptor) {
  ::setsockopt(m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &kPeerPatience, sizeof kPeerPatience);
  ::setsockopt(m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &kPeerPatience, sizeof kPeerPatience);
}

Peer::~Peer() { ::close(m_descriptor); }

// Loops because recv may deliver less than asked. The result is shorter than count after a close,
// an error or a time-out; a count of 0 returns without touching the socket.
std::string Peer::Read(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t received = ::recv(m_descriptor, bytes.data() + done, count - done, 0);
    if (received <= 0) break;
    done += static_cast<std::size_t>(received);
  }
  bytes.resize(done);
  return bytes;
}

// Reading single bytes takes nothing beyond the end marker, so a request's body is still there for
// a following Read. Without the marker, the result is what came before the close or time-out.
std::string Peer::ReadUntil(std::string_view end) {
  std::string bytes;
  char byte = 0;
  while (!bytes.ends_with(end) && ::recv(m_descriptor, &byte, 1, 0) == 1) bytes += byte;
  return bytes;
}

void Peer::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a client's hang-up into a failed send instead of a SIGPIPE that would end
    // the test process.
    const ssize_t sent = ::send(m_descriptor, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

// m_port is read from m_listener, so the class has to declare m_listener first.
RawServer::RawServer(Handler handler) : m_listener(ListenOnFreePort()), m_port(BoundPort(m_listener)) {
  m_thread = std::thread([this, handler = std::move(handler)] {
    for (;;) {
      const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      // The shutdown in Stop makes accept fail, which is how the thread ends.
      if (accepted < 0) return;
      ++m_connections;
      Peer peer(accepted);
      handler(peer);
    }
  });
}

RawServer::~RawServer() {
  // The thread must be gone before the close, or its accept could act on a descriptor number
  // already reused.
  Stop();
  ::close(m_listener);
}

void RawServer::Stop() {
  // Lets the destructor follow an explicit Stop. The join below waits for a handler still running.
  if (!m_thread.joinable()) return;
  ::shutdown(m_listener, SHUT_RDWR);
  m_thread.join();
}

HttpServer::~HttpServer() {
  if (!m_thread.joinable()) return;
  m_server.stop();
  m_thread.join();
}

void HttpServer::Start() {
  // Binding before the thread starts makes the port known to the caller and lets a failure throw
  // here.
  const int port = m_server.bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("the HTTP server cannot bind");
  m_port = static_cast<WORD>(port);
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  // The server's stop ends its accept only once it runs; before that it does nothing and the join would wait.
  if (!zyltest::WaitUntil([this] { return m_server.is_running(); })) {
    throw std::runtime_error("the HTTP server does not run");
  }
}

std::string HttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

SocketPair::SocketPair() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw std::runtime_error("socketpair");
  ours = ends[0];
  other = ends[1];
}

SocketPair::~SocketPair() {
  // A test that closes ours itself must set it negative, or it would be closed twice.
  if (ours >= 0) ::close(ours);
  CloseOther();
}

void SocketPair::Write(std::string_view bytes) const {
  // A partial send counts as failure, so a test never goes on with half its input.
  if (::send(other, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("socket pair write");
  }
}

// Never waits: it returns what has arrived so far, possibly nothing, so call it after the sender
// is done.
std::string SocketPair::ReadAvailable() const {
  std::string bytes;
  char chunk[4096];
  ssize_t received = 0;
  while ((received = ::recv(other, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) bytes.append(chunk, received);
  return bytes;
}

void SocketPair::CloseOther() {
  if (other >= 0) ::close(other);
  // Makes a repeated call harmless, including the destructor's.
  other = -1;
}

void UseChinaTimeZone() {
  ::setenv("TZ", "Asia/Shanghai", 1);
  ::tzset();
}

// The port is free on return but not reserved.
WORD FreeLoopbackPort() {
  const int listener = ListenOnFreePort();
  const WORD port = BoundPort(listener);
  ::close(listener);
  return port;
}

}  // namespace nettest
