// What an HTTP test server was asked, kept across its threads.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

namespace nettest {

class RequestLog {
 public:
  struct Entry {
    std::string path;
    httplib::Headers headers;

    // The field's value, or "(none)" when the request had no such field.
    std::string Field(const std::string& name) const {
      const auto found = headers.find(name);
      return found == headers.end() ? "(none)" : found->second;
    }
  };

  void Add(const httplib::Request& request) {
    const std::lock_guard lock(m_mutex);
    m_entries.push_back({request.path, request.headers});
  }
  std::vector<Entry> Entries() const {
    const std::lock_guard lock(m_mutex);
    return m_entries;
  }
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

}  // namespace nettest
