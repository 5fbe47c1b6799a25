// The server program's front door: a Unix stream socket (mode 0600) on which the host's server connection
// speaks the frames of qorframes/QorFrames.h.  Connections are accepted through a net::FrontDoor; each gets a
// thread of its own: it starts with the login, a challenge the client answers with a proof keyed by the user's
// password (CQorServer::Authenticate); the user proven is put online (CQorServer::Connect), and each later
// frame is a request, answered in order.  A connection that fails its login is logged and ended before any
// request is read.  Only a peer that runs as the same user is served.
//
// What a connection not logged in may cost is bounded: its login frame (qorframes::kMaxLoginFrameBytes), its
// time (FrontDoorLimits::loginDeadline) and the number of such connections at once (maxUnproved; beyond, a
// connection hears kServerFull and ends, as does one whose thread can't start).  So is what logged-in
// connections may cost: their number per user and in all (SessionLimits; beyond, a connection that proved its
// user hears kUserFull or kServerFull in place of kLoginAccepted and ends), and a request's bytes, which take
// memory only as they arrive (qorframes::ReadPayload).  A connection's thread is joined as soon as the next
// connection ends, or at Stop.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "net/FrontDoor.h"

namespace qorserver {

class CQorServer;

// How many connections that logged in are served at once.
struct SessionLimits {
  std::size_t perUser = 16;
  std::size_t total = 512;
};

class CQorSocketServer {
 public:
  // What a connection beyond a cap hears before it ends: of the connections at once, or of one user's.
  static constexpr std::string_view kServerFull = "服务器连接已满，请稍后再试";
  static constexpr std::string_view kUserFull = "该用户的连接已满，请先关闭其他连接";

  explicit CQorSocketServer(CQorServer& server, net::FrontDoorLimits limits = {}, SessionLimits sessions = {});
  CQorSocketServer(const CQorSocketServer&) = delete;
  CQorSocketServer& operator=(const CQorSocketServer&) = delete;
  ~CQorSocketServer();

  // Listens on socketPath (an old socket file there is replaced) and serves from a thread of its own.  False
  // with the reason in whyNot.
  bool Listen(const std::filesystem::path& socketPath, std::string& whyNot);
  // Stops listening, ends every connection (their users go offline) and waits for the threads.
  void Stop();

 private:
  struct Connection {
    int socket;
    std::thread thread;
  };
  using Connections = std::list<Connection>;

  // The front door's hand-over: serves the connection on a thread of its own; false when it can't start.
  bool Admit(int socket, net::FrontDoor::Ticket ticket);
  void Serve(Connections::iterator connection, net::FrontDoor::Ticket& ticket);
  // A user a connection proved, and the password digest he proved it with.
  struct Login {
    std::string userID;
    std::string digest;
  };
  // The user the connection proves, nullopt when it proves none (answered and logged).  The ticket is released
  // once the user is proved; the verdict of a login that proved its user is the caller's to send.
  std::optional<Login> LogIn(int socket, net::FrontDoor::Ticket& ticket);
  // A place among the logged-in connections for the user; empty when taken, else the refusal he hears.
  std::string_view TakeSession(const std::string& userID);
  void LeaveSession(const std::string& userID);
  // Puts the user online over the connection and answers its requests until it ends.
  void ServeRequests(int socket, const Login& login);
  // The connection's last step, on its thread: closes it and joins the thread of the one that ended before.
  void End(Connections::iterator connection);

  CQorServer& m_server;
  int m_listener = -1;
  std::filesystem::path m_socketPath;
  net::FrontDoor m_door;
  const SessionLimits m_sessionLimits;
  std::mutex m_mutex;  // guards the connections, the sessions and m_lastEnded
  std::map<std::string, std::size_t, std::less<>> m_sessions;  // logged-in connections by user
  std::size_t m_sessionCount = 0;
  std::condition_variable m_ended;
  Connections m_connections;
  std::thread m_lastEnded;  // the thread of the connection that ended last, until the next one or Stop joins it
};

}  // namespace qorserver
