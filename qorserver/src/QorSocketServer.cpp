/*
 * Lets clients on the same machine reach the server through a Unix socket, with one thread for
 * each admitted connection. The front door hands a socket to Admit, whose thread logs the client
 * in, takes a session place, answers its requests in turn and finally removes its own entry from
 * the list. The list, the session counts and the handle of the last thread to end are guarded by
 * one mutex. Stop returns only once the threads of the connections have been joined.
 */
#include "qorserver/QorSocketServer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cstring>
#include <system_error>
#include <utility>

#include "keelbrin/DealBase.h"
#include "qorframes/QorFrames.h"
#include "qorserver/QorServer.h"

namespace qorserver {
namespace {

// What a connection whose login failed hears before it ends; it says nothing of why.
constexpr std::string_view kLoginRefused = "用户或密码错误";

// A getsockopt that fails counts as another user, so Admit turns the connection away.
bool PeerIsSameUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace

// The door gets its refusal already framed, a length word and then the text. The admit callback
// holds this, so the object must stay where it is while the door is open.
CQorSocketServer::CQorSocketServer(CQorServer& server, net::FrontDoorLimits limits, SessionLimits sessions)
    : m_server(server),
      m_door({.limits = limits,
              .refusal = qorframes::EncodeWord(static_cast<std::uint32_t>(kServerFull.size())) + std::string(kServerFull),
              .admit = [this](int socket, net::FrontDoor::Ticket ticket) { return Admit(socket, std::move(ticket)); },
              .report = [](const std::string& line) { CDealBase::write_DebugInfo(line.c_str(), 1); }}),
      m_sessionLimits(sessions) {}

CQorSocketServer::~CQorSocketServer() { Stop(); }

bool CQorSocketServer::Listen(const std::filesystem::path& socketPath, std::string& whyNot) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  // The terminating null needs a byte too: with the 108 bytes Linux gives sun_path, the longest
  // path is 107 bytes.
  if (path.size() >= sizeof address.sun_path) {
    whyNot = "the socket's path is too long: " + path;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::unlink(path.c_str());
  // bind fails on a path that exists, hence the unlink before it. The mask leaves the socket file
  // 0600 (0777 without 0177), and is put back at once because it applies to the whole process.
  const mode_t previous = umask(0177);
  const bool bound = m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(previous);
  if (!bound || listen(m_listener, 16) != 0) {
    whyNot = "cannot listen on " + path + ": " + std::strerror(errno);
  } else if (m_door.Open(m_listener, whyNot)) {
    m_socketPath = socketPath;
    return true;
  }
  // With m_listener back at -1, Stop has nothing to do after a failed Listen.
  if (m_listener >= 0) ::close(m_listener);
  m_listener = -1;
  return false;
}

void CQorSocketServer::Stop() {
  if (m_listener < 0) return;
  m_door.Close();
  ::close(m_listener);
  m_listener = -1;
  std::unique_lock lock(m_mutex);
  // Shutdown wakes the threads blocked on their sockets. Closing is left to End, which does it
  // under this mutex, so a socket still listed is still open.
  for (const Connection& connection : m_connections) ::shutdown(connection.socket, SHUT_RDWR);
  m_ended.wait(lock, [this] { return m_connections.empty(); });
  // An empty list shows only that the threads are past the locked part of End, so they may still
  // be returning. If A, B and C end in that order, B joins A, C joins B and this joins C.
  std::thread last = std::move(m_lastEnded);
  lock.unlock();
  if (last.joinable()) last.join();  // which joined the one before it, and so on
  ::unlink(m_socketPath.c_str());
}

// True means the socket has been dealt with, even if only by closing it; false leaves it open with
// the door.
bool CQorSocketServer::Admit(int socket, net::FrontDoor::Ticket ticket) {
  if (!PeerIsSameUser(socket)) {
    ticket.Release();
    ::close(socket);
    return true;
  }
  // The thread starts under the lock, so it finds itself in the list when it ends.
  std::lock_guard lock(m_mutex);
  // The thread keeps this iterator until End, so adding or erasing other connections must not
  // invalidate it.
  const Connections::iterator connection = m_connections.insert(m_connections.end(), Connection{socket, {}});
  try {
    connection->thread = std::thread([this, connection, ticket = std::move(ticket)]() mutable { Serve(connection, ticket); });
  } catch (const std::system_error&) {
    // No thread would ever erase this entry, and Stop would wait for it for ever.
    m_connections.erase(connection);
    CDealBase::write_DebugInfo("连接的线程无法启动，连接被拒绝", 1);
    return false;
  }
  return true;
}

// Sends a fresh random nonce and has the server check the client's proof against it. A failed read
// or write ends the login silently; a malformed frame and a wrong proof are logged and get the
// same refusal.
std::optional<CQorSocketServer::Login> CQorSocketServer::LogIn(int socket, net::FrontDoor::Ticket& ticket) {
  std::string nonce(qorframes::kNonceBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1 ||
      !qorframes::WriteFrame(socket, nonce))
    return std::nullopt;
  const std::optional<std::string> frame = qorframes::ReadLoginFrame(socket);
  if (!frame) return std::nullopt;
  const std::optional<qorframes::LoginFrame> login = qorframes::DecodeLogin(*frame);
  if (login) {
    if (std::optional<std::string> digest = m_server.Authenticate(login->userID, nonce, login->proof)) {
      ticket.Release();  // proved, before the client hears it: no longer bound by the login's limits
      return Login{login->userID, std::move(*digest)};
    }
  }
  // The log names the user a well-formed login claimed, never its proof.
  const std::string line =
      login ? "用户" + login->userID + "的连接未通过身份验证" : std::string("连接发来的不是登录帧");
  CDealBase::write_DebugInfo(line.c_str(), 1);
  qorframes::WriteFrame(socket, kLoginRefused);
  return std::nullopt;
}

// An empty result means a place was taken, anything else is the refusal to send. With a total of 3
// and 2 per user, a user's third session gets kUserFull although one place is free.
std::string_view CQorSocketServer::TakeSession(const std::string& userID) {
  std::lock_guard lock(m_mutex);
  if (m_sessionCount >= m_sessionLimits.total) return kServerFull;
  std::size_t& ofUser = m_sessions[userID];
  if (ofUser >= m_sessionLimits.perUser) return kUserFull;
  ++ofUser;
  ++m_sessionCount;
  return {};
}

// Call it once for each place TakeSession gave, and for no refusal. Erasing at zero keeps the map
// to users with open sessions.
void CQorSocketServer::LeaveSession(const std::string& userID) {
  std::lock_guard lock(m_mutex);
  --m_sessionCount;
  if (--m_sessions[userID] == 0) m_sessions.erase(userID);
}

void CQorSocketServer::ServeRequests(int socket, const Login& login) {
  std::unique_ptr<QorConnection> session = m_server.Connect(login.userID, login.digest);
  if (!session) qorframes::WriteFrame(socket, kLoginRefused);  // his account or password changed meanwhile
  if (session && qorframes::WriteFrame(socket, qorframes::kLoginAccepted)) {
    // The next frame is read only after the answer is written, so a connection has one request
    // running at a time. A failed read, an undecodable frame or a failed write ends the loop.
    for (;;) {
      const std::optional<std::string> frame = qorframes::ReadFrame(socket);
      const std::optional<qorframes::RequestFrame> request = frame ? qorframes::DecodeRequest(*frame) : std::nullopt;
      if (!request) break;
      const std::string answer =
          m_server.Serve(*session, request->operation, request->xml, static_cast<int>(request->id));
      if (!qorframes::WriteFrame(socket, answer)) break;
    }
  }
  m_server.Disconnect(std::move(session));
}

void CQorSocketServer::Serve(Connections::iterator connection, net::FrontDoor::Ticket& ticket) {
  const int socket = connection->socket;
  if (const std::optional<Login> login = LogIn(socket, ticket)) {
    if (const std::string_view refusal = TakeSession(login->userID); !refusal.empty()) {
      CDealBase::write_DebugInfo(("用户" + login->userID + "的连接超过上限，连接被拒绝").c_str(), 1);
      qorframes::WriteFrame(socket, refusal);
    } else {
      ServeRequests(socket, *login);
      LeaveSession(login->userID);
    }
  }
  ticket.Release();  // before the socket closes, so its deadline can never touch a descriptor reused
  End(connection);
}

void CQorSocketServer::End(Connections::iterator connection) {
  std::thread previous;
  {
    std::lock_guard lock(m_mutex);
    ::close(connection->socket);
    // A thread can't join itself, so it leaves its handle for the next one to end, or for Stop,
    // and takes over the handle left before it.
    previous = std::exchange(m_lastEnded, std::move(connection->thread));
    m_connections.erase(connection);
    m_ended.notify_all();
  }
  // The previous one has left the lock and is only returning, or joining the one before it.
  if (previous.joinable()) previous.join();
}

}  // namespace qorserver
