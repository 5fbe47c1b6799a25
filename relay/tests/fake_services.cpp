/*
 * Plays the remote side for the relay's tests: an HTTP server with scripted answers, and a bare
 * TCP listener that cuts its connections. A POST is logged, waiting tests are woken, and the
 * operation in its SOAPAction header picks the script, which may hold the answer at a gate; a GET
 * is logged and answered from the published files. One mutex guards logs, scripts, files and gate,
 * and one condition variable reports both a new call and an opened gate. Both servers start their
 * thread in the constructor and join it in the destructor.
 */
#include "fake_services.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "zyltest/WaitUntil.h"

namespace relaytest {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(30);
// Longer than any test holds an answer (the load tests hold one while a loaded machine queues 8000 packets);
// only a test that never opens the gate meets it.
constexpr auto kGateLimit = std::chrono::seconds(150);

std::string OperationOfAction(std::string action) {
  // The length is checked first because front() on an empty string is undefined, and a lone quote
  // would count as both ends and make size() - 2 wrap.
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"') action = action.substr(1, action.size() - 2);
  const auto slash = action.rfind('/');
  return slash == std::string::npos ? action : action.substr(slash + 1);
}

}  // namespace

std::string ReceivedCall::Header(std::string_view name) const {
  const auto found = headers.find(name);
  return found != headers.end() ? found->second : "";
}

FakeServices::FakeServices() {
  m_server.Post(".*",
                [this](const httplib::Request& request, httplib::Response& response) { Serve(request, response); });
  m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(m_mutex);
    // Logged before the lookup, so a request that ends in 404 is listed as well.
    m_downloads.push_back(request.target);
    const auto file = m_files.find(request.path);
    if (file == m_files.end()) {
      response.status = 404;
      return;
    }
    response.set_content(file->second, "application/octet-stream");
  });
  // Binding before the thread starts makes the port known when the constructor returns;
  // listen_after_bind then blocks until stop().
  m_port = m_server.bind_to_any_port("127.0.0.1");
  m_thread = std::thread([this] { m_server.listen_after_bind(); });
  // A server stopped before it runs would run on for ever.
  zyltest::WaitUntil([this] { return m_server.is_running(); }, kStartLimit);
}

// The gate opens first, since a handler still waiting there would hold up the join for as long as
// kGateLimit.
FakeServices::~FakeServices() {
  OpenGate();
  m_server.stop();
  m_thread.join();
}

std::string FakeServices::Address(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/" + std::string(path);
}

void FakeServices::Publish(const std::string& path, std::string bytes) {
  std::lock_guard lock(m_mutex);
  m_files["/" + path] = std::move(bytes);
}

std::vector<std::string> FakeServices::Downloads() const {
  std::lock_guard lock(m_mutex);
  return m_downloads;
}

void FakeServices::Script(const std::string& operation, ScriptedAnswer answer) {
  std::lock_guard lock(m_mutex);
  m_scripts[operation] = std::move(answer);
}

std::vector<ReceivedCall> FakeServices::Calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

// The count covers all calls since construction, not just new ones. Waiting releases the mutex, so
// Serve can log meanwhile; false means the limit passed first.
bool FakeServices::WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] { return m_calls.size() >= count; });
}

void FakeServices::OpenGate() {
  std::lock_guard lock(m_mutex);
  m_gateOpen = true;
  m_changed.notify_all();
}

// Nobody waits for a closed gate, so there is no notification. An answer that has not rechecked
// the flag since OpenGate stays held.
void FakeServices::CloseGate() {
  std::lock_guard lock(m_mutex);
  m_gateOpen = false;
}

void FakeServices::Serve(const httplib::Request& request, httplib::Response& response) {
  ReceivedCall call{request.method + " " + request.target + " " + request.version, "", {}, request.body};
  for (const auto& [name, value] : request.headers) call.headers.emplace(name, value);
  call.operation = OperationOfAction(call.Header("SOAPAction"));
  std::unique_lock lock(m_mutex);
  m_calls.push_back(call);
  // Waiters are told before the gate is reached, so WaitForCalls also sees a call whose answer is
  // still held.
  m_changed.notify_all();
  const auto script = m_scripts.find(call.operation);
  // A copy, because the wait below releases the mutex and Script may replace the entry meanwhile.
  ScriptedAnswer answer =
      script != m_scripts.end() ? script->second : ScriptedAnswer{200, AnswerBody(call.operation, {})};
  if (answer.waitForGate) m_changed.wait_for(lock, kGateLimit, [this] { return m_gateOpen; });
  lock.unlock();
  response.status = answer.status;
  if (answer.chunked) {
    // The provider runs after Serve has returned, so it owns its copy of the body.
    response.set_chunked_content_provider("text/xml; charset=utf-8",
                                          [body = answer.body](size_t offset, httplib::DataSink& sink) {
                                            // Small pieces, so the answer arrives in several chunks.
                                            const std::size_t piece = std::min<std::size_t>(7, body.size() - offset);
                                            if (piece > 0) sink.write(body.data() + offset, piece);
                                            // A body of 20 bytes goes out as 7, 7 and 6; an empty
                                            // one ends on the first call with nothing written.
                                            if (offset + piece == body.size()) sink.done();
                                            return true;
                                          });
  } else if (!answer.body.empty()) {
    response.set_content(answer.body, "text/xml; charset=utf-8");
  }
}

ResettingServer::ResettingServer() {
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the kernel picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(m_listener, 16);
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] {
    while (true) {
      const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      char scratch[64];
      pollfd wait{connection, POLLIN, 0};
      if (::poll(&wait, 1, 5000) == 1) [[maybe_unused]]
        auto got = ::read(connection, scratch, sizeof scratch);
      // Lingering for zero seconds makes close send a reset instead of an orderly end.
      const linger reset{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(connection);
    }
  });
}

// The shutdown wakes the blocked accept4, whose failure ends the loop. The descriptor is closed
// only after the join, so its number cannot be reused while the thread still accepts on it.
ResettingServer::~ResettingServer() {
  ::shutdown(m_listener, SHUT_RDWR);
  m_thread.join();
  ::close(m_listener);
}

}  // namespace relaytest
