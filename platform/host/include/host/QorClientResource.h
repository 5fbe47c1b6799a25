// The host's server connection "ZylQorClient" (calls and codes: zylfc/ZylQorClient.h), as a scriptable
// stand-in: its servers are configured, and requests are answered by handlers registered by route (a server
// program of our own) or else by operation name, from tests or from a folder of answer files.
//
// Answer files: "<operation>.xml" (the operation name as the file name, "Service!QueryList.xml") holds
// the answer tree; a file whose root element is "Failure" gives a failed answer with the root's text.
// "<operation>@<element path>=<value>.xml", the path's levels joined by '.'
// ("Service!QueryList@Service.Type=信息资讯.xml"), answers only a request whose body holds that value at that
// path (its first node); such files are tried in name order, then the plain one; a request none fits fails.
// A handler set for a value of the body (SetBodyHandler) comes before the operation's answers, a route's handler
// before both.
//
// Threads: safe to call from any thread; a handler runs on the thread of the call.  A thread's requests are given
// up once the event it named with code 900 (zylfc/ZylQorClient.h) is signalled, from any thread: the connection
// looks at the event before it calls the handler and after the handler returns, and a handler that waits (on a
// socket) waits on GiveUpEventOfThisThread() beside it and returns as soon as the event is signalled.  A
// given-up request fails with kQorClientGivenUp whatever its handler answered, so nothing of a late answer
// reaches the caller.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "win/cstring.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylResource.h"

class CClntRequest;
class CResponse;

namespace zylhost {

class HostLog;

constexpr int kZylQorClientId = 10;
// The operation of the server list's answer (the trading servers under "Services/Service").
inline constexpr char kServerListOperation[] = "Service!QueryList";

// An answer tree, or the text of a failure (GBK).
using QorAnswer = std::variant<std::unique_ptr<CQorNode>, std::string>;
using QorRequestHandler = std::function<QorAnswer(const CClntRequest& request)>;

// The give-up event the calling thread named (code 900), or null: for a handler that waits.
HANDLE GiveUpEventOfThisThread();

struct QorServer {
  std::string caption;
  std::string route;
  std::string userId;
  std::string messagingServer;  // code 500's address text
  bool linkUp = true;
};

class CZylQorClientResource : public CZylResource {
  DECLARE_DYNAMIC(CZylQorClientResource)

 public:
  // log (may be null) hears each request and its outcome.
  explicit CZylQorClientResource(HostLog* log = nullptr);
  ~CZylQorClientResource() override;

  // The server list; the first server added becomes the current one.
  void AddServer(QorServer server);
  void SetLinkUp(std::string_view route, bool up);
  // The messaging address of the route's server from now on (code 500): another user's, after a new login.
  void SetMessagingServer(std::string_view route, std::string address);
  void SetAccessTypes(std::vector<std::string> accessTypes);
  // Replaces the handler of an operation.
  void SetHandler(std::string operation, QorRequestHandler handler);
  // Requests whose route is route go to this handler, whatever their operation (the workroom's server:
  // host/QorServerLink.h); an empty handler takes the route's away.
  void SetRouteHandler(std::string route, QorRequestHandler handler);
  // Requests of the operation whose body holds value at path (levels joined by '/', its first node) go to this
  // handler, before the operation's own (the news viewer's service query to the workroom's server, the
  // operation's other requests to its answer files).
  void SetBodyHandler(std::string operation, std::string path, std::string value, QorRequestHandler handler);
  // Handlers for every answer file in folder; returns how many.  Each mark of marks in an answer's text is
  // replaced by its value (GBK), as the runner names its stand-ins' ports ("{websvc-port}").
  int LoadAnswerFolder(const std::filesystem::path& folder, const std::map<std::string, std::string>& marks = {});
  // A server push: the answer posted (0x1401) to the reply window of the operation's last posted request,
  // with that request's context, as its answer was.  False, with the reason (GBK), when the operation had no
  // posted request or the window is gone.
  bool Push(const std::string& operation, QorAnswer answer, std::string& reason);
  // The server list's answer, which no module's request asks for: posted (0x1401) as the answer of
  // kServerListOperation to window with the context (the trading frame takes 2 and 3).  False, with the reason
  // (GBK), when the window is gone.
  bool PostServerList(HWND window, DWORD_PTR context, QorAnswer answer, std::string& reason);

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  LONG SendRequest(CClntRequest* request, DWORD* status, char* buffer, int length);
  // Fails the request as given up, and logs it.
  LONG GiveUp(const CClntRequest& request, const std::string& operation, char* buffer, int length) const;
  // Why the request can't be sent as it is; empty when it can.
  static std::string ProblemOf(const CClntRequest& request);
  // Wait mode: into the request; posted modes: to the reply window.
  static LONG Deliver(CClntRequest& request, std::unique_ptr<CResponse> response, char* buffer, int length);
  static bool Post(HWND replyWindow, std::unique_ptr<CResponse> response);
  static std::unique_ptr<CResponse> MakeResponse(const std::string& operation, QorAnswer answer, DWORD_PTR context);
  LONG ServerList(CBranchServerArray* servers, int* currentIndex) const;
  LONG LinkState(LPCSTR route) const;
  LONG MessagingServer(LPCSTR route, char* buffer, int length) const;
  LONG AccessTypes(CStringArray* accessTypes) const;
  const QorServer* FindServer(std::string_view route) const;  // callers hold m_mutex
  // The handler of the request: its route's, its body's, its operation's; empty when none.  Callers hold m_mutex.
  QorRequestHandler HandlerOf(const CClntRequest& request, const std::string& operation) const;
  void Note(std::string_view text) const;

  HostLog* m_log;
  mutable std::mutex m_mutex;
  std::vector<QorServer> m_servers;
  std::vector<std::string> m_accessTypes;
  std::map<std::string, QorRequestHandler, std::less<>> m_handlers;
  std::map<std::string, QorRequestHandler, std::less<>> m_routeHandlers;
  struct BodyHandler {
    std::string operation;
    std::string path;
    std::string value;
    QorRequestHandler handler;
  };
  std::vector<BodyHandler> m_bodyHandlers;
  struct PostedRequest {
    HWND replyWindow;
    DWORD_PTR context;
  };
  std::map<std::string, PostedRequest, std::less<>> m_lastPosted;  // by operation
};

}  // namespace zylhost
