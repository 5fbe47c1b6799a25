#include "host/QorServerLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "qorframes/QorFrames.h"
#include "win/sync.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylhost {
namespace {

constexpr char kNoServer[] = "无法连接服务器";

class QorServerLink {
 public:
  QorServerLink(std::filesystem::path socketPath, std::string userId, const std::string& password)
      : m_socketPath(std::move(socketPath)),
        m_userId(std::move(userId)),
        m_passwordDigest(CZylDataChannelCtrl::GetMD5(password.c_str()).GetString()) {}
  QorServerLink(const QorServerLink&) = delete;
  QorServerLink& operator=(const QorServerLink&) = delete;
  ~QorServerLink() { Close(); }

  QorAnswer Send(const CClntRequest& request) {
    std::lock_guard lock(m_mutex);
    if (m_socket < 0) {
      if (std::optional<std::string> whyNot = Open()) return *whyNot;
    }
    const std::string body = request.m_pBody ? std::string(request.m_pBody->ConvertToXML()) : "<Business/>";
    const qorframes::RequestFrame frame{++m_lastId, win::FieldText(request.m_szOperation),
                                        "<Request>" + body + "</Request>"};
    std::optional<std::string> answer;
    if (qorframes::WriteFrame(m_socket, qorframes::EncodeRequest(frame))) answer = Receive();
    if (!answer) {
      Close();
      return std::string(kNoServer);
    }
    return AnswerOfKernelText(*answer);
  }

 private:
  // Connects and logs in; nullopt once logged in, else why not (the server's refusal, or no server).
  std::optional<std::string> Open() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_socketPath.string();
    if (path.size() >= sizeof address.sun_path) return std::string(kNoServer);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::optional<std::string> verdict;
    if (m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      verdict = LogIn();
    if (verdict == qorframes::kLoginAccepted) return std::nullopt;
    Close();
    return verdict && !verdict->empty() ? *verdict : std::string(kNoServer);
  }
  // Answers the server's challenge; the server's verdict, nullopt when the connection failed.
  std::optional<std::string> LogIn() {
    const std::optional<std::string> nonce = Receive();
    if (!nonce || nonce->size() != qorframes::kNonceBytes) return std::nullopt;
    const qorframes::LoginFrame login{m_userId, qorframes::LoginProof(*nonce, m_userId, m_passwordDigest)};
    if (!qorframes::WriteFrame(m_socket, qorframes::EncodeLogin(login))) return std::nullopt;
    return Receive();
  }
  // The server's next frame; nullopt when the connection failed or the calling thread's request was given up
  // first (the caller then closes the link, so an answer still on its way is never taken for a later request's).
  std::optional<std::string> Receive() {
    const HANDLE giveUp = GiveUpEventOfThisThread();
    return qorframes::ReadFrame(m_socket, [this, giveUp] {
      return !giveUp || win::WaitForObjectOrDescriptor(giveUp, m_socket, POLLIN) == WAIT_OBJECT_0 + 1;
    });
  }
  void Close() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
  }

  std::mutex m_mutex;
  std::filesystem::path m_socketPath;
  std::string m_userId;
  std::string m_passwordDigest;  // what the server keeps of the password: its MD5 text
  int m_socket = -1;
  std::uint32_t m_lastId = 0;
};

}  // namespace

QorAnswer AnswerOfKernelText(const std::string& text) {
  CQorNode response;
  CString reason;
  if (!response.LoadXML(CString(text.c_str()), &reason)) return "应答无法解析：" + std::string(reason);
  if (std::atoi(response.GetValue("Head/Code")) < 0) return std::string(response.GetValue("Head/Msg"));
  CQorNode* business = nullptr;
  auto answer = std::make_unique<CQorNode>("Business");
  if (response.SelectSingleNode("Business", &business)) answer->LoadXML(business->ConvertToXML());
  return answer;
}

QorRequestHandler LinkToQorServer(std::filesystem::path socketPath, std::string userId, const std::string& password) {
  auto link = std::make_shared<QorServerLink>(std::move(socketPath), std::move(userId), password);
  return [link](const CClntRequest& request) { return link->Send(request); };
}

}  // namespace zylhost
