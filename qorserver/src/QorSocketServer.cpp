#include "qorserver/QorSocketServer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "keelbrin/DealBase.h"
#include "qorframes/QorFrames.h"
#include "qorserver/QorServer.h"

namespace qorserver {
namespace {

// What a connection whose login failed hears before it ends; it says nothing of why.
constexpr std::string_view kLoginRefused = "用户或密码错误";

bool PeerIsSameUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace

CQorSocketServer::CQorSocketServer(CQorServer& server) : m_server(server) {}

CQorSocketServer::~CQorSocketServer() { Stop(); }

bool CQorSocketServer::Listen(const std::filesystem::path& socketPath, std::string& whyNot) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  if (path.size() >= sizeof address.sun_path) {
    whyNot = "the socket's path is too long: " + path;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::unlink(path.c_str());
  const mode_t previous = umask(0177);
  const bool bound = m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(previous);
  if (!bound || listen(m_listener, 16) != 0) {
    whyNot = "cannot listen on " + path + ": " + std::strerror(errno);
    if (m_listener >= 0) ::close(m_listener);
    m_listener = -1;
    return false;
  }
  m_socketPath = socketPath;
  m_acceptor = std::thread([this] { AcceptLoop(); });
  return true;
}

void CQorSocketServer::Stop() {
  if (m_listener < 0) return;
  ::shutdown(m_listener, SHUT_RDWR);
  if (m_acceptor.joinable()) m_acceptor.join();
  ::close(m_listener);
  m_listener = -1;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(m_mutex);
    for (const int socket : m_sockets) ::shutdown(socket, SHUT_RDWR);
    threads.swap(m_threads);
  }
  for (std::thread& thread : threads) thread.join();
  ::unlink(m_socketPath.c_str());
}

void CQorSocketServer::AcceptLoop() {
  for (;;) {
    const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!PeerIsSameUser(socket)) {
      ::close(socket);
      continue;
    }
    std::lock_guard lock(m_mutex);
    m_sockets.push_back(socket);
    m_threads.emplace_back([this, socket] { Serve(socket); });
  }
}

std::optional<std::string> CQorSocketServer::LogIn(int socket) {
  std::string nonce(qorframes::kNonceBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1 ||
      !qorframes::WriteFrame(socket, nonce))
    return std::nullopt;
  const std::optional<std::string> frame = qorframes::ReadFrame(socket);
  if (!frame) return std::nullopt;
  const std::optional<qorframes::LoginFrame> login = qorframes::DecodeLogin(*frame);
  if (login && m_server.Authenticate(login->userID, nonce, login->proof)) {
    if (!qorframes::WriteFrame(socket, qorframes::kLoginAccepted)) return std::nullopt;
    return login->userID;
  }
  // The log names the user a well-formed login claimed, never its proof.
  const std::string line =
      login ? "用户" + login->userID + "的连接未通过身份验证" : std::string("连接发来的不是登录帧");
  CDealBase::write_DebugInfo(line.c_str(), 1);
  qorframes::WriteFrame(socket, kLoginRefused);
  return std::nullopt;
}

void CQorSocketServer::Serve(int socket) {
  if (const std::optional<std::string> userID = LogIn(socket)) {
    std::unique_ptr<QorConnection> connection = m_server.Connect(*userID);
    while (connection) {
      const std::optional<std::string> frame = qorframes::ReadFrame(socket);
      const std::optional<qorframes::RequestFrame> request = frame ? qorframes::DecodeRequest(*frame) : std::nullopt;
      if (!request) break;
      const std::string answer =
          m_server.Serve(*connection, request->operation, request->xml, static_cast<int>(request->id));
      if (!qorframes::WriteFrame(socket, answer)) break;
    }
    m_server.Disconnect(std::move(connection));
  }
  std::lock_guard lock(m_mutex);
  m_sockets.erase(std::ranges::find(m_sockets, socket));
  ::close(socket);
}

}  // namespace qorserver
