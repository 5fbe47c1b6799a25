#include "crossprocess/copydata_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include "crossprocess/copydata_peer_check.h"
#include "win/log.h"
#include "windows/remote_window.h"

namespace win::detail::copydata {

// The connections being served.  Their threads are detached and share this with the listener, so that Stop
// can shut them and they can finish after the listener has gone.
class ServedConnections {
 public:
  ServedConnections(Listener::Handler handler, std::size_t limit) : m_handler(std::move(handler)), m_limit(limit) {}

  const Listener::Handler& Handler() const { return m_handler; }

  // False when as many connections as the limit allows are being served.
  bool TryAdd(int fd) {
    std::lock_guard lock(m_mutex);
    if (m_open.size() >= m_limit) return false;
    m_open.insert(fd);
    return true;
  }

  std::size_t Count() {
    std::lock_guard lock(m_mutex);
    return m_open.size();
  }

  void Close(UniqueFd connection) {
    std::lock_guard lock(m_mutex);
    m_open.erase(connection.Get());
    connection.Reset();
  }

  void ShutAll() {
    std::lock_guard lock(m_mutex);
    for (int fd : m_open) ::shutdown(fd, SHUT_RDWR);
  }

 private:
  const Listener::Handler m_handler;
  const std::size_t m_limit;
  std::mutex m_mutex;
  std::set<int> m_open;
};

namespace {

// A connection served by the owner thread of the window its requests go to.  The thread reads whatever has
// arrived whenever the connection is readable and answers once a request is whole, so a peer that stalls in
// the middle of a frame never holds the thread up; nor does one that stops reading its replies, whose
// connection is closed instead.
class OwnerServedConnection final : public WatchedDescriptor {
 public:
  OwnerServedConnection(std::shared_ptr<ServedConnections> connections, UniqueFd connection, pid_t peer)
      : m_connections(std::move(connections)), m_connection(std::move(connection)), m_peer(peer) {}

  int Fd() const override { return m_connection.Get(); }

  void OnReadable() override {
    switch (ReadArrived(m_connection.Get(), m_assembler)) {
      case FrameProgress::Waiting: return;
      case FrameProgress::Ended: return End();
      case FrameProgress::Whole: break;
    }
    Frame request = m_assembler.Take();
    const auto answer = m_connections->Handler()(request, m_peer);
    if (!answer || !WriteAllWithoutWaiting(m_connection.Get(), answer->reply)) End();
  }

  void OnOwnerEnded() override { m_connections->Close(std::move(m_connection)); }

  // The connection, when no thread took it.
  UniqueFd TakeBack() { return std::move(m_connection); }

 private:
  void End() {
    StopWatching(*this);
    m_connections->Close(std::move(m_connection));
  }

  const std::shared_ptr<ServedConnections> m_connections;
  UniqueFd m_connection;
  const pid_t m_peer;
  FrameAssembler m_assembler;
};

// Gives the connection to the owner thread of `window`; false, with the connection left in place, when
// there is none.
bool HandToOwnerThread(const std::shared_ptr<ServedConnections>& connections, UniqueFd& connection, pid_t peer,
                       HWND window) {
  auto served = std::make_shared<OwnerServedConnection>(connections, std::move(connection), peer);
  if (WatchOnOwnerThread(window, served)) return true;
  connection = served->TakeBack();
  return false;
}

void ServeConnection(const std::shared_ptr<ServedConnections>& connections, int fd, pid_t peer) {
  UniqueFd connection(fd);
  while (auto request = ReadFrameBlocking(fd)) {
    const auto answer = connections->Handler()(*request, peer);
    if (!answer || !WriteAll(fd, answer->reply)) break;
    if (answer->deliveredTo && HandToOwnerThread(connections, connection, peer, answer->deliveredTo)) return;
  }
  connections->Close(std::move(connection));
}

}  // namespace

Listener::Listener(Handler handler, std::size_t maxServedConnections)
    : m_connections(std::make_shared<ServedConnections>(std::move(handler), maxServedConnections)) {}

Listener::~Listener() { Stop(); }

std::size_t Listener::ServedConnectionCount() const { return m_connections->Count(); }

bool Listener::Start(const std::string& socketPath) {
  if (SomeoneListensAt(socketPath)) {
    Log(LogLevel::Error, "cannot listen at " + socketPath + ": another process listens there");
    return false;
  }
  ::unlink(socketPath.c_str());  // left by an ended process
  m_socket = ListenAt(socketPath);
  m_stopEvent = UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!m_socket || !m_stopEvent) {
    Log(LogLevel::Error, "cannot listen at " + socketPath + ": " + std::strerror(errno));
    m_socket.Reset();
    m_stopEvent.Reset();
    return false;
  }
  m_socketPath = socketPath;
  struct stat bound {};
  m_socketInode = ::stat(socketPath.c_str(), &bound) == 0 ? bound.st_ino : 0;
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

void Listener::Stop() {
  if (!IsRunning()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(m_stopEvent.Get(), &one, sizeof(one));
  m_acceptThread.join();
  RemoveOwnSocketName();
  m_socket.Reset();
  m_stopEvent.Reset();
  m_connections->ShutAll();
}

void Listener::RemoveOwnSocketName() const {
  struct stat named {};
  if (::lstat(m_socketPath.c_str(), &named) == 0 && named.st_ino == m_socketInode) ::unlink(m_socketPath.c_str());
}

void Listener::AcceptLoop() {
  std::array<pollfd, 2> waits{{{m_socket.Get(), POLLIN, 0}, {m_stopEvent.Get(), POLLIN, 0}}};
  while (true) {
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[1].revents != 0) return;
    UniqueFd connection(::accept4(m_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      break;
    }
    if (const auto peer = SameUserPeer(connection.Get(), "caller")) ServeOnNewThread(std::move(connection), *peer);
  }
  Log(LogLevel::Error, "stopped accepting at " + m_socketPath + ": " + std::strerror(errno));
}

void Listener::ServeOnNewThread(UniqueFd connection, pid_t peer) {
  const int fd = connection.Get();
  if (!m_connections->TryAdd(fd)) {
    Log(LogLevel::Warning, "refused process " + std::to_string(peer) + ": " +
                               std::to_string(ServedConnectionCount()) + " connections are being served already");
    return;
  }
  try {
    std::thread(ServeConnection, m_connections, fd, peer).detach();
    connection.Release();
  } catch (const std::system_error& error) {
    Log(LogLevel::Error, "cannot serve process " + std::to_string(peer) + ": " + error.what());
    m_connections->Close(std::move(connection));
  }
}

}  // namespace win::detail::copydata
