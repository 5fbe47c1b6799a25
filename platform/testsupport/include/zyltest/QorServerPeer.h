// A server program of the test's own on a Unix socket, speaking the frames of the workroom's server
// (qorframes/QorFrames.h), for the host's link to it (host/QorServerLink.h): it takes connections one after the
// other, challenges each and accepts the user whose password is kQorPeerPassword, and answers each request with
// what its answer function gives.  An answer of nullopt holds the request: no answer comes, and the connection
// ends when the client closes it (or sends anything) or when kPatience has passed.
//
// Told a refusal (RefuseConnections), it writes that in place of each challenge and ends the connection, as a
// server that takes no more connections does.
//
// It notes, in order: each login ("login <user> proven" or "login <user> refused"), each request
// ("<id> <operation> <xml>") and the end of each hold ("<id> given up by the client" or "<id> held past the
// limit").
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qorframes/QorFrames.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/WaitUntil.h"

namespace zyltest {

inline constexpr char kQorPeerPassword[] = "user001";

class QorServerPeer {
 public:
  // The kernel's answer to a request (the XML text of a success or failure answer), or nullopt to hold it.
  using Answer = std::function<std::optional<std::string>(const qorframes::RequestFrame& request)>;

  QorServerPeer(const std::filesystem::path& socketPath, Answer answer) : m_answer(std::move(answer)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_listening = ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_listener, 1) == 0;
    m_thread = std::thread([this] { Serve(); });
  }
  ~QorServerPeer() {
    {
      // Ends the accept, and a connection still open (a held request's included).
      const std::lock_guard lock(m_mutex);
      ::shutdown(m_listener, SHUT_RDWR);
      if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
    }
    m_thread.join();
    ::close(m_listener);
  }
  QorServerPeer(const QorServerPeer&) = delete;
  QorServerPeer& operator=(const QorServerPeer&) = delete;

  bool IsListening() const { return m_listening; }
  void RefuseConnections(std::string refusal) {
    const std::lock_guard lock(m_mutex);
    m_refusal = std::move(refusal);
  }
  std::vector<std::string> Heard() const {
    const std::lock_guard lock(m_mutex);
    return m_heard;
  }
  bool HasHeard(const std::string& note) const {
    const std::vector<std::string> heard = Heard();
    return std::find(heard.begin(), heard.end(), note) != heard.end();
  }

 private:
  void Serve() {
    for (int client = ::accept(m_listener, nullptr, nullptr); client >= 0;
         client = ::accept(m_listener, nullptr, nullptr)) {
      SetClient(client);
      if (LogIn(client)) AnswerRequests(client);
      SetClient(-1);
      ::close(client);
    }
  }
  void SetClient(int client) {
    const std::lock_guard lock(m_mutex);
    m_client = client;
  }
  void Note(std::string note) {
    const std::lock_guard lock(m_mutex);
    m_heard.push_back(std::move(note));
  }
  bool LogIn(int client) {
    if (const std::string refusal = Refusal(); !refusal.empty()) {
      qorframes::WriteFrame(client, refusal);
      return false;
    }
    const std::string nonce(qorframes::kNonceBytes, 'n');
    qorframes::WriteFrame(client, nonce);
    const std::optional<std::string> frame = qorframes::ReadFrame(client);
    const std::optional<qorframes::LoginFrame> login = frame ? qorframes::DecodeLogin(*frame) : std::nullopt;
    if (!login) return false;
    const std::string digest = CZylDataChannelCtrl::GetMD5(kQorPeerPassword).GetString();
    const bool proven = qorframes::SameProof(login->proof, qorframes::LoginProof(nonce, login->userID, digest));
    Note("login " + login->userID + (proven ? " proven" : " refused"));
    qorframes::WriteFrame(client, proven ? qorframes::kLoginAccepted : "用户或密码错误");
    return proven;
  }
  std::string Refusal() const {
    const std::lock_guard lock(m_mutex);
    return m_refusal;
  }
  void AnswerRequests(int client) {
    for (std::optional<std::string> frame = qorframes::ReadFrame(client); frame; frame = qorframes::ReadFrame(client)) {
      const std::optional<qorframes::RequestFrame> request = qorframes::DecodeRequest(*frame);
      Note(request ? std::to_string(request->id) + " " + request->operation + " " + request->xml : *frame);
      if (!request) continue;
      const std::optional<std::string> answer = m_answer(*request);
      if (!answer) return Hold(client, request->id);
      qorframes::WriteFrame(client, *answer);
    }
  }
  // Waits, answering nothing, until the client closes the connection or the patience has passed.
  void Hold(int client, std::uint32_t id) {
    pollfd wait{client, POLLIN, 0};
    const bool ended = ::poll(&wait, 1, static_cast<int>(kPatience.count())) > 0;
    Note(std::to_string(id) + (ended ? " given up by the client" : " held past the limit"));
  }

  Answer m_answer;
  int m_listener = -1;
  bool m_listening = false;
  mutable std::mutex m_mutex;
  int m_client = -1;  // the connection being served, or -1
  std::vector<std::string> m_heard;
  std::string m_refusal;  // written in place of the challenge, when set
  std::thread m_thread;
};

}  // namespace zyltest
