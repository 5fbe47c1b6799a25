// What the host did, in order: modules loaded and refused, resources registered, lifecycle calls and their
// results, notices and system messages.  Tests assert it; the runner prints it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zylhost {

struct HostEvent {
  enum class Kind { Loaded, Refused, Registered, Lifecycle, Notice, SystemMessage, Request, Unloaded, Session };
  Kind kind;
  std::string subject;  // the module file, resource name or notice kind the event is about
  std::string text;     // GBK
};

std::string_view KindName(HostEvent::Kind kind);

// Safe to add to from any thread (notices may come from a module's worker).
class HostLog {
 public:
  void Add(HostEvent::Kind kind, std::string_view subject, std::string_view text);
  std::vector<HostEvent> Events() const;
  std::vector<HostEvent> EventsOf(HostEvent::Kind kind) const;
  // Called for each event as it is added, on the adding thread.
  void SetListener(std::function<void(const HostEvent&)> listener);

 private:
  mutable std::mutex m_mutex;
  std::vector<HostEvent> m_events;
  std::function<void(const HostEvent&)> m_listener;
};

}  // namespace zylhost
