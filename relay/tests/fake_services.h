// The web services as the tests play them: one HTTP server on 127.0.0.1 at a free port that records every
// SOAP request as it arrived and answers each operation as the test scripted it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "websvc/SoapAnswerWriter.h"

namespace relaytest {

struct ReceivedCall {
  std::string requestLine;  // "POST /path HTTP/1.1"
  std::string operation;    // from SOAPAction, without the namespace
  std::map<std::string, std::string, std::less<>> headers;
  std::string body;
  std::string Header(std::string_view name) const;
};

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  bool chunked = false;
  // The answer waits until the test opens the gate (or the server goes).
  bool waitForGate = false;
};

// Answers are written as every web service of the tests writes them (websvc/SoapAnswerWriter.h).
using Output = zylwebsvc::SoapOutput;
using zylwebsvc::AnswerBody;
using zylwebsvc::FaultBody;

class FakeServices {
 public:
  FakeServices();
  ~FakeServices();
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>/<path>"
  std::string Address(std::string_view path) const;

  // A file served to GET at "/<path>" (path unescaped, query ignored).
  void Publish(const std::string& path, std::string bytes);
  // The targets of the GET requests, in order.
  std::vector<std::string> Downloads() const;

  // How the operation is answered from now on; unscripted operations get 200 and an answer without outputs.
  void Script(const std::string& operation, ScriptedAnswer answer);
  std::vector<ReceivedCall> Calls() const;
  // Waits (bounded) until `count` requests have arrived.
  bool WaitForCalls(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  void OpenGate();
  void CloseGate();

 private:
  void Serve(const httplib::Request& request, httplib::Response& response);

  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::map<std::string, ScriptedAnswer> m_scripts;
  std::vector<ReceivedCall> m_calls;
  std::map<std::string, std::string> m_files;
  std::vector<std::string> m_downloads;
  bool m_gateOpen = false;
};

// A TCP server on 127.0.0.1 at a free port that resets every connection as soon as it has read a little.
class ResettingServer {
 public:
  ResettingServer();
  ~ResettingServer();
  ResettingServer(const ResettingServer&) = delete;
  ResettingServer& operator=(const ResettingServer&) = delete;

  int Port() const { return m_port; }

 private:
  int m_listener = -1;
  int m_port = 0;
  std::thread m_thread;
};

}  // namespace relaytest
