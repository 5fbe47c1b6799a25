#include "websvc/WebServiceStandIn.h"

#include <httplib.h>

#include "websvc/AnswerFixture.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"
#include "win/path.h"

namespace zylwebsvc {
namespace {

constexpr int kOk = 200;
constexpr int kFault = 500;
constexpr char kXmlType[] = "text/xml; charset=utf-8";
constexpr auto kStartPoll = std::chrono::milliseconds(1);

}  // namespace

WebServiceStandIn::WebServiceStandIn(std::filesystem::path fixtureFolder)
    : m_fixtureFolder(std::move(fixtureFolder)) {}

WebServiceStandIn::~WebServiceStandIn() { Stop(); }

bool WebServiceStandIn::Start() {
  if (m_server) return true;
  m_server = std::make_unique<httplib::Server>();
  m_server->set_payload_max_length(kMaxRequestBytes);
  m_server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Serve(request, response);
  });
  const int port = m_server->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    m_server.reset();
    return false;
  }
  m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
  // A server stopped before it listens would listen on for ever, so Stop may only come once it runs; the
  // thread marks it running as soon as it starts listening.
  while (!m_server->is_running()) std::this_thread::sleep_for(kStartPoll);
  m_port = port;
  return true;
}

void WebServiceStandIn::Stop() {
  if (!m_server) return;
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
  m_failures[operation] = std::move(faultText);
}

void WebServiceStandIn::StopFailing(const std::string& operation) {
  std::lock_guard lock(m_mutex);
  m_failures.erase(operation);
}

std::vector<WebServiceCall> WebServiceStandIn::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

bool WebServiceStandIn::WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_recorded.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
}

void WebServiceStandIn::Serve(const httplib::Request& request, httplib::Response& response) {
  Answer answer = AnswerFor(request);
  response.status = answer.status;
  response.set_content(answer.body, kXmlType);
  std::lock_guard lock(m_mutex);
  m_calls.push_back({std::move(answer.operation), request.path, request.body, response.status});
  m_recorded.notify_all();
}

WebServiceStandIn::Answer WebServiceStandIn::AnswerFor(const httplib::Request& request) const {
  std::string reason;
  const std::optional<std::string> operation =
      OperationOfRequest(request.get_header_value("SOAPAction"), request.body, reason);
  if (!operation) return {kFault, FaultBody("malformed request: " + reason), ""};
  {
    std::lock_guard lock(m_mutex);
    if (const auto failure = m_failures.find(*operation); failure != m_failures.end())
      return {kFault, FaultBody(failure->second), *operation};
  }
  return FixtureAnswer(*operation);
}

WebServiceStandIn::Answer WebServiceStandIn::FixtureAnswer(const std::string& operation) const {
  // The name is letters, digits and '_' only (IsOperationName), so the file is one of the folder's own.
  const std::optional<std::string> fixture = win::ReadWholeFile((m_fixtureFolder / (operation + ".xml")).string());
  if (!fixture) return {kFault, FaultBody("unknown operation " + operation), operation};
  std::string reason;
  const std::optional<std::vector<SoapOutput>> outputs = ReadAnswerFixture(*fixture, reason);
  if (!outputs) return {kFault, FaultBody("the answer of " + operation + " can't be read: " + reason), operation};
  return {kOk, AnswerBody(operation, *outputs), operation};
}

}  // namespace zylwebsvc
