#include "host/QorServerLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "qorframes/QorFrames.h"
#include "win/clock.h"
#include "win/sync.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylhost {
namespace {

constexpr char kNoServer[] = "无法连接服务器";
constexpr char kLinkBusyTooLong[] = "等待服务器连接超时";
constexpr char kNoAnswerInTime[] = "服务器应答超时";

// One request's time on the link: the calling thread's give-up event (or none) and the request's deadline on the
// platform clock.
class Exchange {
 public:
  explicit Exchange(const CClntRequest& request)
      : m_giveUp(GiveUpEventOfThisThread()),
        m_deadlineMs(win::CurrentClock().MonotonicMs() + std::uint64_t{1000} * TimeOutSeconds(request)) {}

  HANDLE GiveUpEvent() const { return m_giveUp; }
  // What is left of the request's time, for a timed wait (never INFINITE).
  DWORD RemainingMs() const {
    const std::uint64_t now = win::CurrentClock().MonotonicMs();
    return now >= m_deadlineMs ? 0 : static_cast<DWORD>(std::min<std::uint64_t>(m_deadlineMs - now, INFINITE - 1));
  }
  bool TimeIsUp() const { return RemainingMs() == 0; }

 private:
  static int TimeOutSeconds(const CClntRequest& request) {
    return request.m_nTimeOut > 0 ? request.m_nTimeOut : CClntRequest::kDefaultTimeOut;
  }

  HANDLE m_giveUp;
  std::uint64_t m_deadlineMs;
};

class QorServerLink {
 public:
  QorServerLink(std::filesystem::path socketPath, std::string userId, const std::string& password)
      : m_socketPath(std::move(socketPath)),
        m_userId(std::move(userId)),
        m_passwordDigest(CZylDataChannelCtrl::GetMD5(password.c_str()).GetString()),
        m_linkFree(::CreateEventA(nullptr, FALSE, TRUE, nullptr)) {}
  QorServerLink(const QorServerLink&) = delete;
  QorServerLink& operator=(const QorServerLink&) = delete;
  ~QorServerLink() {
    Close();
    ::CloseHandle(m_linkFree);
  }

  QorAnswer Send(const CClntRequest& request) {
    const Exchange exchange(request);
    if (std::optional<std::string> whyNot = TakeTurn(exchange)) return *whyNot;
    const Turn turn(m_linkFree);
    return SendInTurn(request, exchange);
  }

 private:
  // Frees the link when the request that holds it is done.
  class Turn {
   public:
    explicit Turn(HANDLE linkFree) : m_linkFree(linkFree) {}
    ~Turn() { ::SetEvent(m_linkFree); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    HANDLE m_linkFree;
  };

  // Waits until the link is free and takes it; nullopt once taken, else why not (the time ran out, or the
  // thread's request was given up).  The give-up event comes first, so a given-up request never takes the link.
  std::optional<std::string> TakeTurn(const Exchange& exchange) {
    std::vector<HANDLE> objects;
    if (exchange.GiveUpEvent()) objects.push_back(exchange.GiveUpEvent());
    objects.push_back(m_linkFree);
    const DWORD count = static_cast<DWORD>(objects.size());
    const DWORD outcome = ::WaitForMultipleObjects(count, objects.data(), FALSE, exchange.RemainingMs());
    if (outcome == WAIT_OBJECT_0 + count - 1) return std::nullopt;
    if (outcome == WAIT_TIMEOUT) return std::string(kLinkBusyTooLong);
    return std::string(outcome == WAIT_OBJECT_0 ? kQorClientGivenUp : kNoServer);
  }
  QorAnswer SendInTurn(const CClntRequest& request, const Exchange& exchange) {
    if (m_socket < 0) {
      if (std::optional<std::string> whyNot = Open(exchange)) return *whyNot;
    }
    const std::string body = request.m_pBody ? std::string(request.m_pBody->ConvertToXML()) : "<Business/>";
    const qorframes::RequestFrame frame{++m_lastId, win::FieldText(request.m_szOperation),
                                        "<Request>" + body + "</Request>"};
    std::optional<std::string> answer;
    if (BoundWrites(exchange) && qorframes::WriteFrame(m_socket, qorframes::EncodeRequest(frame)))
      answer = Receive(exchange);
    if (!answer) {
      Close();
      return std::string(exchange.TimeIsUp() ? kNoAnswerInTime : kNoServer);
    }
    return AnswerOfKernelText(*answer);
  }
  // Connects and logs in; nullopt once logged in, else why not (the server's refusal, no server, or the time ran
  // out).
  std::optional<std::string> Open(const Exchange& exchange) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = m_socketPath.string();
    if (path.size() >= sizeof address.sun_path) return std::string(kNoServer);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::optional<std::string> verdict;
    if (m_socket >= 0 && BoundWrites(exchange) &&
        ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
      verdict = LogIn(exchange);
    if (verdict == qorframes::kLoginAccepted) return std::nullopt;
    Close();
    if (verdict && !verdict->empty()) return *verdict;
    return std::string(exchange.TimeIsUp() ? kNoAnswerInTime : kNoServer);
  }
  // Answers the server's challenge; the server's verdict, nullopt when the connection failed.  A server that
  // takes no more connections writes its refusal in place of the challenge: that is its verdict.
  std::optional<std::string> LogIn(const Exchange& exchange) {
    const std::optional<std::string> nonce = Receive(exchange);
    if (!nonce || nonce->size() != qorframes::kNonceBytes) return nonce;
    const qorframes::LoginFrame login{m_userId, qorframes::LoginProof(*nonce, m_userId, m_passwordDigest)};
    if (!qorframes::WriteFrame(m_socket, qorframes::EncodeLogin(login))) return std::nullopt;
    return Receive(exchange);
  }
  // Connecting and writing block the thread in the kernel, on the real clock: the socket's send time-out ends
  // them with the rest of the request's time.  False when nothing is left of it.
  bool BoundWrites(const Exchange& exchange) const {
    const DWORD remainingMs = exchange.RemainingMs();
    const timeval limit{static_cast<time_t>(remainingMs / 1000), static_cast<suseconds_t>(remainingMs % 1000 * 1000)};
    return remainingMs > 0 && ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
  }
  // The server's next frame; nullopt when the connection failed, the request's time ran out or the calling
  // thread's request was given up first (the caller then closes the link, so an answer still on its way is never
  // taken for a later request's).
  std::optional<std::string> Receive(const Exchange& exchange) {
    return qorframes::ReadFrame(m_socket, [this, &exchange] {
      return win::WaitForObjectOrDescriptor(exchange.GiveUpEvent(), m_socket, POLLIN, exchange.RemainingMs()) ==
             WAIT_OBJECT_0 + 1;
    });
  }
  void Close() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
  }

  std::filesystem::path m_socketPath;
  std::string m_userId;
  std::string m_passwordDigest;  // what the server keeps of the password: its MD5 text
  HANDLE m_linkFree;             // an auto-reset event, signalled while no request holds the link
  int m_socket = -1;             // the connection, or -1; only the request that holds the link touches it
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
