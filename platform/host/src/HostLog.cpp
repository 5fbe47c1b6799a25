/*
 * Keeps the host's events in memory in the order they were added and passes each new one to a
 * single optional listener. One mutex guards both the list and the listener. Readers get copies,
 * so a later Add cannot disturb what they hold.
 */
#include "host/HostLog.h"

#include <algorithm>
#include <iterator>

namespace zylhost {

std::string_view KindName(HostEvent::Kind kind) {
  switch (kind) {
    case HostEvent::Kind::Loaded: return "loaded";
    case HostEvent::Kind::Refused: return "refused";
    case HostEvent::Kind::Registered: return "registered";
    case HostEvent::Kind::Lifecycle: return "lifecycle";
    case HostEvent::Kind::Notice: return "notice";
    case HostEvent::Kind::SystemMessage: return "system message";
    case HostEvent::Kind::Request: return "request";
    case HostEvent::Kind::Unloaded: return "unloaded";
    case HostEvent::Kind::Session: return "session";
  }
  return "?";
}

void HostLog::Add(HostEvent::Kind kind, std::string_view subject, std::string_view text) {
  HostEvent event{kind, std::string(subject), std::string(text)};
  std::function<void(const HostEvent&)> listener;
  {
    // The listener is copied under the lock but called after its release, so it may itself call
    // Add, Events or SetListener without deadlocking. A listener replaced at that moment can still
    // receive this one event.
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
    listener = m_listener;
  }
  if (listener) listener(event);
}

std::vector<HostEvent> HostLog::Events() const {
  std::lock_guard lock(m_mutex);
  return m_events;
}

std::vector<HostEvent> HostLog::EventsOf(HostEvent::Kind kind) const {
  std::lock_guard lock(m_mutex);
  std::vector<HostEvent> matching;
  std::ranges::copy_if(m_events, std::back_inserter(matching), [kind](const HostEvent& e) { return e.kind == kind; });
  return matching;
}

void HostLog::SetListener(std::function<void(const HostEvent&)> listener) {
  std::lock_guard lock(m_mutex);
  m_listener = std::move(listener);
}

}  // namespace zylhost
