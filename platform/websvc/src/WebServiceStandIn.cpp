/*
 * Runs an HTTP server on the loopback address that answers SOAP posts and page requests, and
 * records both for its owner. A post is parsed and then answered by the first that applies: a
 * planned failure, the mail, outline or forum store, and last a fixture file. The server's threads
 * and the owner share the planned failures, the held operations and the records under m_mutex,
 * with one condition variable for newly recorded calls and one for released answers. The port is
 * known between a successful Start and Stop, which the destructor also calls.
 */
#include "websvc/WebServiceStandIn.h"

#include <httplib.h>

#include <algorithm>

#include "websvc/AnswerFixture.h"
#include "websvc/PageFixtures.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"
#include "win/path.h"

namespace zylwebsvc {
namespace {

constexpr int kOk = 200;
constexpr int kFault = 500;
constexpr int kNotFound = 404;
constexpr char kXmlType[] = "text/xml; charset=utf-8";
constexpr auto kStartPoll = std::chrono::milliseconds(1);

}  // namespace

WebServiceStandIn::WebServiceStandIn(std::filesystem::path fixtureFolder)
    : m_fixtureFolder(std::move(fixtureFolder)) {}

WebServiceStandIn::~WebServiceStandIn() { Stop(); }

bool WebServiceStandIn::Start() {
  // A second Start while the server exists keeps the server and its port.
  if (m_server) return true;
  m_server = std::make_unique<httplib::Server>();
  m_server->set_payload_max_length(kMaxRequestBytes);
  // A post is taken on whatever path it comes: the operation is read from the body, and the path
  // is just recorded. The handlers hold this, so the server must be gone before the object's
  // members are, which Stop in the destructor sees to.
  m_server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Serve(request, response);
  });
  m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    ServePage(request, response);
  });
  // Binding happens here and not on the thread, so that the caller learns of a failure and the
  // port is known before the first request.
  const int port = m_server->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    m_server.reset();
    return false;
  }
  // The thread gets the plain server pointer, which stays valid because Stop joins the thread
  // before it resets m_server.
  m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
  // A server stopped before it listens would listen on for ever, so Stop may only come once it runs; the
  // thread marks it running as soon as it starts listening.
  while (!m_server->is_running()) std::this_thread::sleep_for(kStartPoll);
  m_port = port;
  return true;
}

void WebServiceStandIn::Stop() {
  if (!m_server) return;
  {
    // Held handlers must be let go first: the server waits for its running handlers when it stops,
    // so one still held would block the join for ever. The lock ends before stop() because those
    // handlers need the mutex to finish.
    std::lock_guard lock(m_mutex);
    m_heldOperations.clear();
    m_released.notify_all();
  }
  m_server->stop();
  m_thread.join();
  m_server.reset();
  m_port = 0;
}

int WebServiceStandIn::Port() const { return m_port; }

std::string WebServiceStandIn::Address(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/" + std::string(path);
}

void WebServiceStandIn::FailOperation(const std::string& operation, std::string faultText) {
  std::lock_guard lock(m_mutex);
  // No count means that the operation fails until StopFailing or a new plan; a plan set earlier is
  // replaced.
  m_failures[operation] = {std::move(faultText), std::nullopt};
}

void WebServiceStandIn::FailNextCalls(const std::string& operation, std::string faultText, int count) {
  std::lock_guard lock(m_mutex);
  // A count of zero or less withdraws the plan, as StopFailing does.
  if (count > 0)
    m_failures[operation] = {std::move(faultText), count};
  else
    m_failures.erase(operation);
}

// Uses up one planned failure, if there is one. With a count of 2 the first call leaves 1, the
// second reaches 0 and erases the plan, and the third finds none.
std::optional<std::string> WebServiceStandIn::TakeFailure(const std::string& operation) {
  std::lock_guard lock(m_mutex);
  const auto failure = m_failures.find(operation);
  if (failure == m_failures.end()) return std::nullopt;
  // Copied before the entry may be erased below.
  std::string faultText = failure->second.faultText;
  if (std::optional<int>& callsLeft = failure->second.callsLeft; callsLeft && --*callsLeft == 0)
    m_failures.erase(failure);
  return faultText;
}

void WebServiceStandIn::StopFailing(const std::string& operation) {
  std::lock_guard lock(m_mutex);
  m_failures.erase(operation);
}

void WebServiceStandIn::HoldAnswers(const std::string& operation) {
  std::lock_guard lock(m_mutex);
  m_heldOperations.insert(operation);
}

void WebServiceStandIn::ReleaseAnswers(const std::string& operation) {
  std::lock_guard lock(m_mutex);
  m_heldOperations.erase(operation);
  // Handlers of different operations wait on the same condition variable, so all are woken and
  // each checks its own operation again.
  m_released.notify_all();
}

// The caller must hold the lock. The wait gives it up while sleeping, so other calls can still be
// recorded and ReleaseAnswers can get in; an operation that isn't held returns at once.
void WebServiceStandIn::WaitWhileHeld(std::unique_lock<std::mutex>& lock, const std::string& operation) {
  m_released.wait(lock, [&] { return !m_heldOperations.contains(operation); });
}

std::vector<WebServiceCall> WebServiceStandIn::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

// Counts the calls of all operations since the object was made, malformed ones included, and not
// just those that come after this call. False means that the limit passed first.
bool WebServiceStandIn::WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_recorded.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
}

// The answer is worked out and the call recorded before the hold, and the response goes out when
// the handler returns. So WaitForCalls sees a held call, whose effect on the stores is already
// done, while its client still waits.
void WebServiceStandIn::Serve(const httplib::Request& request, httplib::Response& response) {
  Answer answer = AnswerFor(request);
  response.status = answer.status;
  response.set_content(answer.body, kXmlType);
  std::unique_lock lock(m_mutex);
  m_calls.push_back({answer.operation, request.path, request.body, response.status, response.body});
  m_recorded.notify_all();
  WaitWhileHeld(lock, answer.operation);
}

bool WebServiceStandIn::LoadMailbox(const std::filesystem::path& file, std::string& reason) {
  return m_mail.Load(file, reason);
}

void WebServiceStandIn::SetMailTokenWord(std::string word) { m_mail.SetTokenWord(std::move(word)); }

void WebServiceStandIn::SetMailClock(std::function<std::time_t()> timeOfDay) {
  m_mail.SetClock(std::move(timeOfDay));
}

std::vector<MailboxMail> WebServiceStandIn::WaitingMails(std::string_view userId) const {
  return m_mail.Waiting(userId);
}

std::vector<MailboxMail> WebServiceStandIn::MailHistory(std::string_view userId) const {
  return m_mail.History(userId);
}

void WebServiceStandIn::FailChunk(std::string title, int chunkIndex, int times) {
  m_mail.FailChunk(std::move(title), chunkIndex, times);
}

std::optional<UploadedFile> WebServiceStandIn::Upload(std::string_view serverName) const {
  return m_mail.Upload(serverName);
}

std::vector<UploadedFile> WebServiceStandIn::Uploads() const { return m_mail.Uploads(); }

std::vector<ChunkCall> WebServiceStandIn::ChunkCalls() const { return m_mail.ChunkCalls(); }

bool WebServiceStandIn::LoadOutlines(const std::filesystem::path& file, std::string& reason) {
  return m_outlines.Load(file, reason);
}

std::vector<OutlineRecord> WebServiceStandIn::OutlineRecords() const { return m_outlines.Records(); }

void WebServiceStandIn::KeepForumPosts() { m_forum.Keep(); }

std::vector<std::string> WebServiceStandIn::ForumPosts() const { return m_forum.Posts(); }

std::vector<WebPageRequest> WebServiceStandIn::PageRequests() const {
  std::lock_guard lock(m_mutex);
  return m_pageRequests;
}

// Leaves the response untouched when there is no file or it can't be read, so the status set by
// the caller stands.
void WebServiceStandIn::AnswerWithFile(const std::optional<std::filesystem::path>& file,
                                       httplib::Response& response) {
  if (std::optional<std::string> content = file ? win::ReadWholeFile(file->string()) : std::nullopt) {
    response.status = kOk;
    response.set_content(*content, PageContentType(*file, *content));
  }
}

void WebServiceStandIn::ServePage(const httplib::Request& request, httplib::Response& response) {
  // The default for unknown paths and missing files; AnswerWithFile replaces it on success.
  response.status = kNotFound;
  if (request.path.starts_with(kPagePath)) {
    const std::string_view name = std::string_view(request.path).substr(kPagePath.size());
    // The query is cut from the raw target: "id=3" from a target ending in "?id=3", and empty
    // without a question mark.
    const std::size_t queryStart = request.target.find('?');
    const std::string_view query =
        queryStart == std::string::npos ? std::string_view() : std::string_view(request.target).substr(queryStart + 1);
    AnswerWithFile(FindPageFixture(m_fixtureFolder / kPageFolder, name, query), response);
  } else if (request.path.starts_with(kNewsPath)) {
    const std::string_view path = std::string_view(request.path).substr(kNewsPath.size());
    AnswerWithFile(FindSiteFile(m_fixtureFolder / kNewsFolder, path), response);
  }
  std::lock_guard lock(m_mutex);
  // Recorded last, so that the status is the final one.
  m_pageRequests.push_back({request.target, response.status});
}

WebServiceStandIn::Answer WebServiceStandIn::AnswerFor(const httplib::Request& request) {
  std::string reason;
  const std::optional<SoapCall> call = ReadSoapCall(request.get_header_value("SOAPAction"), request.body, reason);
  if (!call) return {kFault, FaultBody("malformed request: " + reason), ""};
  // A planned failure comes before the stores, so a call that fails this way changes nothing in
  // them. A malformed request has no operation and uses up no failure.
  if (const std::optional<std::string> faultText = TakeFailure(call->operation))
    return {kFault, FaultBody(*faultText), call->operation};
  if (std::optional<Answer> answer = ServiceAnswer(*call)) return std::move(*answer);
  return FixtureAnswer(*call);
}

// The stores are asked in turn until one answers; no answer from the three sends the call on to
// the fixture files.
std::optional<WebServiceStandIn::Answer> WebServiceStandIn::ServiceAnswer(const SoapCall& call) {
  std::optional<MailAnswer> answer = m_mail.Answer(call);
  if (!answer) answer = m_outlines.Answer(call);
  if (!answer) answer = m_forum.Answer(call);
  if (!answer) return std::nullopt;
  if (answer->fault) return Answer{kFault, FaultBody(*answer->fault), call.operation};
  return Answer{kOk, AnswerBody(call.operation, answer->outputs), call.operation};
}

// Picks the most specific fixture. For GetX with Id=5 and Kind=a it tries GetX@Id=5.xml, then
// GetX@Kind=a.xml, then GetX.xml; parameters are tried in the request's order and aren't combined.
std::optional<std::string> WebServiceStandIn::FixtureOf(const SoapCall& call) const {
  // The operation is letters, digits and '_' only (IsOperationName), and a parameter's part of a name is used
  // only when name and value are of IsFixtureWord's letters, so every file is one of the folder's own.
  for (const auto& [name, value] : call.parameters) {
    if (!IsFixtureWord(name) || !IsFixtureWord(value)) continue;
    const std::string file = call.operation + "@" + name + "=" + value + ".xml";
    if (std::optional<std::string> fixture = win::ReadWholeFile((m_fixtureFolder / file).string())) return fixture;
  }
  return win::ReadWholeFile((m_fixtureFolder / (call.operation + ".xml")).string());
}

WebServiceStandIn::Answer WebServiceStandIn::FixtureAnswer(const SoapCall& call) const {
  const std::string& operation = call.operation;
  const std::optional<std::string> fixture = FixtureOf(call);
  // No file at all means an unknown operation, while a file that can't be parsed gives its own
  // fault with the reason, so a broken fixture isn't taken for a missing one.
  if (!fixture) return {kFault, FaultBody("unknown operation " + operation), operation};
  std::string reason;
  const std::optional<std::vector<SoapOutput>> outputs = ReadAnswerFixture(*fixture, reason);
  if (!outputs) return {kFault, FaultBody("the answer of " + operation + " can't be read: " + reason), operation};
  return {kOk, AnswerBody(operation, *outputs), operation};
}

}  // namespace zylwebsvc
