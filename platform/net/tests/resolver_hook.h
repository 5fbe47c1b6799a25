// Resolvers the tests put in place of the system's, with nothing reaching a name server.
#pragma once

#include <arpa/inet.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/Socket.h"

namespace nettest {

// Holds lookups until opened; shared with the lookup threads, which may outlive the test's wait.
class Gate {
 public:
  void Open() {
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_opened.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_opened.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_opened;
  bool m_open = false;
};

using Addresses = std::map<std::string, std::string>;

// Answers from a fixed table for the lifetime of the object; other names are not found.  Names listed as
// slow wait for the gate first.
class FakeResolver {
 public:
  explicit FakeResolver(Addresses addresses = {}, std::string slowName = {})
      : m_calls(std::make_shared<std::atomic<int>>(0)), m_gate(std::make_shared<Gate>()) {
    SockSetResolver([addresses = std::move(addresses), slowName = std::move(slowName), calls = m_calls,
                     gate = m_gate](const std::string& host) -> std::optional<std::uint32_t> {
      ++*calls;
      if (host == slowName) gate->Wait();
      const auto found = addresses.find(host);
      if (found == addresses.end()) return std::nullopt;
      return ::inet_addr(found->second.c_str());
    });
  }
  ~FakeResolver() {
    m_gate->Open();
    SockSetResolver(nullptr);
  }
  FakeResolver(const FakeResolver&) = delete;
  FakeResolver& operator=(const FakeResolver&) = delete;

  int Calls() const { return *m_calls; }

 private:
  std::shared_ptr<std::atomic<int>> m_calls;
  std::shared_ptr<Gate> m_gate;
};

}  // namespace nettest
