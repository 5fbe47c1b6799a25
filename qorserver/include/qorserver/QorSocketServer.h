// The server program's front door: a Unix stream socket (mode 0600) on which the host's server connection
// speaks the frames of qorframes/QorFrames.h.  Each connection gets a thread of its own: it starts with the
// login, a challenge the client answers with a proof keyed by the user's password (CQorServer::Authenticate);
// the user proven is put online (CQorServer::Connect), and each later frame is a request, answered in order.
// A connection that fails its login is logged and ended before any request is read.  Only a peer that runs as
// the same user is served.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qorserver {

class CQorServer;

class CQorSocketServer {
 public:
  explicit CQorSocketServer(CQorServer& server);
  CQorSocketServer(const CQorSocketServer&) = delete;
  CQorSocketServer& operator=(const CQorSocketServer&) = delete;
  ~CQorSocketServer();

  // Listens on socketPath (an old socket file there is replaced) and serves from a thread of its own.  False
  // with the reason in whyNot.
  bool Listen(const std::filesystem::path& socketPath, std::string& whyNot);
  // Stops listening, ends every connection (their users go offline) and waits for the threads.
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int socket);
  // The user the connection proves, nullopt when it proves none (answered and logged).
  std::optional<std::string> LogIn(int socket);

  CQorServer& m_server;
  int m_listener = -1;
  std::filesystem::path m_socketPath;
  std::thread m_acceptor;
  std::mutex m_mutex;  // guards the two lists
  std::vector<int> m_sockets;
  std::vector<std::thread> m_threads;
};

}  // namespace qorserver
