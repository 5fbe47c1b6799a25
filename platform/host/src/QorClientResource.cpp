/*
 * Plays the client side of the server connection for modules, which reach it through ResourceData
 * and a code. A request is checked, matched to a handler and answered; the answer, a tree for
 * success or a text for failure, becomes a CResponse that is stored in the request or posted to
 * its reply window. Handlers are set by code or built from a folder of XML files. One mutex guards
 * the servers, access types, handlers and last posted requests, and is released before a handler
 * runs. The give-up event belongs to the thread, so it must be set on the thread that sends.
 */
#include "host/QorClientResource.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/Fixtures.h"
#include "host/HostLog.h"
#include "win/gbk.h"
#include "win/sync.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

namespace zylhost {
namespace {

constexpr DWORD kLinkDownStatus = 0x01;
constexpr char kUndeliverable[] = "应答无法送达";

// The event the thread named with code 900; a signalled one gives up its requests.
thread_local HANDLE t_giveUpEvent = nullptr;

// The zero time-out makes this a poll that does not block. A thread that named no event has not
// given up.
bool ThisThreadGaveUp() { return t_giveUpEvent && ::WaitForSingleObject(t_giveUpEvent, 0) == WAIT_OBJECT_0; }

// Puts the reason in the caller's buffer and yields -1, so that an error path can end in a single
// return statement.
LONG Fail(char* buffer, int length, std::string_view reason) {
  zylfc::PutReplyText(buffer, length, reason);
  return -1;
}

std::string_view ModeName(const CClntRequest& request) { return request.IsWaitMode() ? "wait" : "posted"; }

// An answer file's handler: a fresh tree for every request.
QorRequestHandler AnswerFromText(CString xml) {
  // The text is parsed anew on each call because the response takes ownership of the tree it is
  // given. A root named "Failure" turns its value into the reason of a failed answer, and so does
  // text that does not parse.
  return [xml](const CClntRequest&) -> QorAnswer {
    auto tree = std::make_unique<CQorNode>();
    CString reason;
    if (!tree->LoadXML(xml, &reason)) return std::string(reason);
    if (tree->GetName() == "Failure") return std::string(tree->GetValue());
    return tree;
  };
}

// Whether the request's body holds value at path (its first node).
bool BodyHolds(const CClntRequest& request, const std::string& path, const std::string& value) {
  CString held;
  return request.m_pBody && request.m_pBody->GetValue(path.c_str(), held) && held == value.c_str();
}

// An answer file's name: the operation, and for a file that answers only some requests, the element path of
// the request body (levels joined by '.') and the value it must hold.
struct AnswerFileName {
  std::string operation;
  std::string path;  // "Service/Type"; empty for the operation's answer to any request
  std::string value;
};

std::optional<AnswerFileName> ParseAnswerFileName(const std::string& stem) {
  const std::size_t at = stem.find('@');
  if (at == std::string::npos) return AnswerFileName{stem, {}, {}};
  const std::size_t equals = stem.find('=', at);
  if (at == 0 || equals == std::string::npos || equals == at + 1) return std::nullopt;
  std::string path = stem.substr(at + 1, equals - at - 1);
  std::ranges::replace(path, '.', '/');
  return AnswerFileName{stem.substr(0, at), std::move(path), stem.substr(equals + 1)};
}

// The answers of one operation: those that ask for a value in the request body, in name order, then the one
// for any request (may be none).
struct OperationAnswers {
  std::vector<std::pair<AnswerFileName, QorRequestHandler>> byValue;
  QorRequestHandler otherwise;
};

// Folds an operation's answer files into one handler. The first matching body value wins, then the
// general answer; with neither, the returned text makes the response a failed one.
QorRequestHandler AnswerByBody(std::string operation, OperationAnswers answers) {
  return [operation = std::move(operation), answers = std::move(answers)](const CClntRequest& request) -> QorAnswer {
    for (const auto& [name, answer] : answers.byValue)
      if (BodyHolds(request, name.path, name.value)) return answer(request);
    if (answers.otherwise) return answers.otherwise(request);
    return "服务器不能处理请求：" + operation;
  };
}

}  // namespace

HANDLE GiveUpEventOfThisThread() { return t_giveUpEvent; }

IMPLEMENT_DYNAMIC(CZylQorClientResource, CZylResource)

CZylQorClientResource::CZylQorClientResource(HostLog* log) : m_log(log) {}

CZylQorClientResource::~CZylQorClientResource() = default;

// The order of adding matters: ServerList names the first server as the current one, and
// FindServer returns the first with a given route.
void CZylQorClientResource::AddServer(QorServer server) {
  std::lock_guard lock(m_mutex);
  m_servers.push_back(std::move(server));
}

void CZylQorClientResource::SetLinkUp(std::string_view route, bool up) {
  std::lock_guard lock(m_mutex);
  for (QorServer& server : m_servers)
    if (server.route == route) server.linkUp = up;
}

void CZylQorClientResource::SetMessagingServer(std::string_view route, std::string address) {
  std::lock_guard lock(m_mutex);
  for (QorServer& server : m_servers)
    if (server.route == route) server.messagingServer = address;
}

void CZylQorClientResource::SetAccessTypes(std::vector<std::string> accessTypes) {
  std::lock_guard lock(m_mutex);
  m_accessTypes = std::move(accessTypes);
}

// Replaces the operation's earlier handler. An empty handler leaves the operation unanswered by
// name, as if none had been set.
void CZylQorClientResource::SetHandler(std::string operation, QorRequestHandler handler) {
  std::lock_guard lock(m_mutex);
  m_handlers[std::move(operation)] = std::move(handler);
}

// A route handler takes precedence over body and operation handlers for requests on that route; an
// empty one removes it and lets those apply again.
void CZylQorClientResource::SetRouteHandler(std::string route, QorRequestHandler handler) {
  std::lock_guard lock(m_mutex);
  if (handler)
    m_routeHandlers[std::move(route)] = std::move(handler);
  else
    m_routeHandlers.erase(route);
}

void CZylQorClientResource::SetBodyHandler(std::string operation, std::string path, std::string value,
                                           QorRequestHandler handler) {
  std::lock_guard lock(m_mutex);
  // Appended, never replaced: when two entries match the same request, HandlerOf takes the one
  // added first.
  m_bodyHandlers.push_back({std::move(operation), std::move(path), std::move(value), std::move(handler)});
}

int CZylQorClientResource::LoadAnswerFolder(const std::filesystem::path& folder,
                                            const std::map<std::string, std::string>& marks) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  // Directory order is unspecified; sorting fixes which of several matching body values
  // AnswerByBody tries first.
  std::ranges::sort(files);
  std::map<std::string, OperationAnswers> answers;
  int loaded = 0;
  for (const std::filesystem::path& file : files) {
    // File names are UTF-8, whereas operation names and body values are compared in GBK.
    const std::string stem = win::Utf8ToGbk(file.stem().string());
    const std::optional<AnswerFileName> name = ParseAnswerFileName(stem);
    // This text stands when the name does not parse, since ReadXmlFixture is then not called.
    std::string reason = "the name is no <operation>@<element path>=<value>";
    const std::unique_ptr<CQorNode> tree = name ? ReadXmlFixture(file, reason) : nullptr;
    if (!tree) {
      Note("answer file " + stem + " refused: " + reason);
      continue;
    }
    CString xml = tree->ConvertToXML();
    // Marks are replaced in the XML text, wherever they occur, in the map's key order. A value
    // containing a later mark is therefore changed again, and values must already be escaped as
    // XML.
    for (const auto& [mark, value] : marks) xml.Replace(mark.c_str(), value.c_str());
    OperationAnswers& operation = answers[name->operation];
    if (name->path.empty())
      operation.otherwise = AnswerFromText(xml);
    else
      operation.byValue.emplace_back(*name, AnswerFromText(xml));
    ++loaded;
  }
  // One handler is set per operation once the files are read, so loading a second folder replaces
  // an operation's earlier answers as a whole instead of merging them.
  for (auto& [operation, its] : answers) SetHandler(operation, AnswerByBody(operation, std::move(its)));
  return loaded;
}

LONG CZylQorClientResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  // The code alone decides what wParam and lParam point to, so a caller must pair each code with
  // the types cast to here. Codes not listed go to the base class.
  switch (code) {
    case kQorClientSendRequest:
      return SendRequest(reinterpret_cast<CClntRequest*>(wParam), reinterpret_cast<DWORD*>(lParam), buffer, length);
    case kQorClientServerList:
      return ServerList(reinterpret_cast<CBranchServerArray*>(wParam), reinterpret_cast<int*>(lParam));
    case kQorClientLinkState:
    case kQorClientKeepAlive: return LinkState(reinterpret_cast<LPCSTR>(wParam));
    case kQorClientMessagingServer: return MessagingServer(reinterpret_cast<LPCSTR>(wParam), buffer, length);
    case kQorClientAccessTypes: return AccessTypes(reinterpret_cast<CStringArray*>(wParam));
    // Stored for the calling thread only and not owned here; null clears it. The handle must stay
    // open while that thread sends requests.
    case kQorClientGiveUpEvent: t_giveUpEvent = reinterpret_cast<HANDLE>(wParam); return 0;
    default: return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
  }
}

// Returns 0 once the response is stored or posted, or -1 with a reason in buffer. An answer that
// reports failure still counts as delivered and returns 0; the caller learns of it from the
// response.
LONG CZylQorClientResource::SendRequest(CClntRequest* request, DWORD* status, char* buffer, int length) {
  if (status) *status = 0;
  if (!request) return Fail(buffer, length, "没有请求");
  if (const std::string problem = ProblemOf(*request); !problem.empty()) return Fail(buffer, length, problem);
  const std::string operation = win::FieldText(request->m_szOperation);
  // Checked before a handler is looked up, so a request already given up neither reaches one nor
  // becomes a target for Push.
  if (ThisThreadGaveUp()) return GiveUp(*request, operation, buffer, length);
  QorRequestHandler handler;
  {
    std::lock_guard lock(m_mutex);
    const QorServer* server = FindServer(win::FieldText(request->m_szRoute));
    // Only a known server whose link is down stops the request. A route without a server goes on
    // to the handlers.
    if (server && !server->linkUp) {
      if (status) *status = kLinkDownStatus;
      return Fail(buffer, length, "与服务器的连接已中断");
    }
    // Copied under the lock and called after its release: a handler may block for a long time or
    // call back into this class, and replacing it meanwhile does not affect this call.
    handler = HandlerOf(*request, operation);
    if (!handler) return Fail(buffer, length, "服务器不能处理请求：" + operation);
    // Remembers where Push can send further answers. There is one target per operation, so a newer
    // posted request replaces the older one.
    if (request->IsPostMode()) m_lastPosted[operation] = {request->m_hReplyWnd, request->m_dwContext};
  }
  QorAnswer answer = handler(*request);
  // The handler may have run for long. If the thread gave up in the meantime, the answer is
  // dropped instead of delivered.
  if (ThisThreadGaveUp()) return GiveUp(*request, operation, buffer, length);
  std::unique_ptr<CResponse> response = MakeResponse(operation, std::move(answer), request->m_dwContext);
  // Noted before Deliver, which takes the response away.
  Note(operation + " (" + std::string(ModeName(*request)) + ") -> " +
       (response->IsSucceeded() ? "succeeded" : "failed"));
  return Deliver(*request, std::move(response), buffer, length);
}

LONG CZylQorClientResource::GiveUp(const CClntRequest& request, const std::string& operation, char* buffer,
                                   int length) const {
  Note(operation + " (" + std::string(ModeName(request)) + ") -> given up");
  return Fail(buffer, length, kQorClientGivenUp);
}

// The caller must hold m_mutex. The choice goes from route to body value to operation name, and an
// empty result means that none fits.
QorRequestHandler CZylQorClientResource::HandlerOf(const CClntRequest& request, const std::string& operation) const {
  if (const auto byRoute = m_routeHandlers.find(win::FieldText(request.m_szRoute)); byRoute != m_routeHandlers.end())
    return byRoute->second;
  for (const BodyHandler& byBody : m_bodyHandlers)
    if (byBody.operation == operation && BodyHolds(request, byBody.path, byBody.value)) return byBody.handler;
  if (const auto byOperation = m_handlers.find(operation); byOperation != m_handlers.end()) return byOperation->second;
  return {};
}

// Returns the first reason the request cannot be handled, or an empty string. The reply window is
// checked for posted requests alone, as a waiting caller gets its response in the request.
std::string CZylQorClientResource::ProblemOf(const CClntRequest& request) {
  if (win::FieldText(request.m_szOperation).empty()) return "请求没有操作名称";
  if (!request.IsWaitMode() && !request.IsPostMode()) return "不支持的请求方式：" + std::to_string(request.m_nMode);
  if (request.IsPostMode() && !IsWindow(request.m_hReplyWnd)) return "没有接收应答的窗口";
  return {};
}

LONG CZylQorClientResource::Deliver(CClntRequest& request, std::unique_ptr<CResponse> response, char* buffer,
                                    int length) {
  // A waiting request takes ownership of its response; a posted one leaves it to the receiving
  // window.
  if (request.IsWaitMode()) {
    request.SetResponse(std::move(response));
    return 0;
  }
  return Post(request.m_hReplyWnd, std::move(response)) ? 0 : Fail(buffer, length, kUndeliverable);
}

// Sends a further answer to whoever last posted this operation, with the same context. The target
// is kept, so several answers can be pushed for one request.
bool CZylQorClientResource::Push(const std::string& operation, QorAnswer answer, std::string& reason) {
  PostedRequest target{};
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_lastPosted.find(operation);
    if (found == m_lastPosted.end()) {
      reason = "没有等待应答的请求：" + operation;
      return false;
    }
    target = found->second;
  }
  std::unique_ptr<CResponse> response = MakeResponse(operation, std::move(answer), target.context);
  const bool succeeded = response->IsSucceeded();
  if (!Post(target.replyWindow, std::move(response))) {
    reason = kUndeliverable;
    return false;
  }
  Note(operation + " (pushed) -> " + (succeeded ? "succeeded" : "failed"));
  return true;
}

// Unlike Push, this needs no earlier request: the caller names the window and context itself.
bool CZylQorClientResource::PostServerList(HWND window, DWORD_PTR context, QorAnswer answer, std::string& reason) {
  std::unique_ptr<CResponse> response = MakeResponse(kServerListOperation, std::move(answer), context);
  const bool succeeded = response->IsSucceeded();
  if (!Post(window, std::move(response))) {
    reason = kUndeliverable;
    return false;
  }
  Note(std::string(kServerListOperation) + " (posted, context " + std::to_string(context) + ") -> " +
       (succeeded ? "succeeded" : "failed"));
  return true;
}

bool CZylQorClientResource::Post(HWND replyWindow, std::unique_ptr<CResponse> response) {
  // The flag tells the receiver that it must delete the response. It is set before posting,
  // because afterwards the receiver may already have freed the object.
  response->m_dwFlags |= CResponse::kDeletedByReceiver;
  CResponse* posted = response.release();
  if (PostMessage(replyWindow, WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(posted), 0)) return true;
  // The message was not queued, so no receiver will free the response and ownership is still here.
  delete posted;
  return false;
}

// The alternative held by the answer decides the outcome: text makes a failed response with that
// reason, a tree a succeeded one. The context lets the receiver match it to its request.
std::unique_ptr<CResponse> CZylQorClientResource::MakeResponse(const std::string& operation, QorAnswer answer,
                                                               DWORD_PTR context) {
  std::unique_ptr<CResponse> response =
      std::holds_alternative<std::string>(answer)
          ? CResponse::CreateFailed(operation.c_str(), std::get<std::string>(answer).c_str())
          : CResponse::CreateSucceeded(operation.c_str(), std::move(std::get<std::unique_ptr<CQorNode>>(answer)));
  response->m_dwContext = context;
  return response;
}

LONG CZylQorClientResource::ServerList(CBranchServerArray* servers, int* currentIndex) const {
  // Both outputs are required; without either one neither is touched. Otherwise the result is the
  // number of servers, with the current index at 0, or -1 for an empty list.
  if (!servers || !currentIndex) return -1;
  std::lock_guard lock(m_mutex);
  servers->clear();
  for (const QorServer& server : m_servers) {
    tagBranchServer record{};
    win::CopyToField(record.szServerName, server.caption);
    win::CopyToField(record.szRoute, server.route);
    win::CopyToField(record.szUserID, server.userId);
    servers->push_back(record);
  }
  *currentIndex = servers->empty() ? -1 : 0;
  return static_cast<LONG>(servers->size());
}

LONG CZylQorClientResource::LinkState(LPCSTR route) const {
  if (!route) return 0;
  std::lock_guard lock(m_mutex);
  const QorServer* server = FindServer(route);
  // An unknown route counts as down here, although SendRequest lets such a request through to the
  // handlers.
  return server && server->linkUp ? 1 : 0;
}

LONG CZylQorClientResource::MessagingServer(LPCSTR route, char* buffer, int length) const {
  if (!buffer || !route) return -1;
  // A length of zero or less means the caller relies on the fixed size, so its buffer must hold
  // kMessagingServerBufferSize bytes.
  const int size = length > 0 ? length : kMessagingServerBufferSize;
  std::lock_guard lock(m_mutex);
  const QorServer* server = FindServer(route);
  // On failure the buffer holds the reason instead of an address, so the caller must look at the
  // result before using the text.
  if (!server || server->messagingServer.empty()) return Fail(buffer, size, "没有这个服务器的消息服务");
  return static_cast<LONG>(win::CopyToField(buffer, static_cast<std::size_t>(size), server->messagingServer));
}

LONG CZylQorClientResource::AccessTypes(CStringArray* accessTypes) const {
  if (!accessTypes) return -1;
  std::lock_guard lock(m_mutex);
  accessTypes->RemoveAll();
  for (const std::string& type : m_accessTypes) accessTypes->Add(CString(type));
  return static_cast<LONG>(accessTypes->GetSize());
}

// The caller must hold m_mutex for as long as it uses the pointer, since AddServer can move the
// vector's elements.
const QorServer* CZylQorClientResource::FindServer(std::string_view route) const {
  auto found = std::ranges::find(m_servers, route, &QorServer::route);
  return found == m_servers.end() ? nullptr : &*found;
}

// The log is optional. Callers have released m_mutex by this point, so a log listener may call
// back into this class.
void CZylQorClientResource::Note(std::string_view text) const {
  if (m_log) m_log->Add(HostEvent::Kind::Request, kZylQorClientName, text);
}

}  // namespace zylhost
