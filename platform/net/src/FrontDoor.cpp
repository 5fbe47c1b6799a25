/*
 * Accepts connections on a thread of its own and limits how many may stay unproved, and for how
 * long. Run polls an eventfd and the listener; AcceptOne enters each new socket in the shared
 * Admissions table and passes it to the admit callback with a Ticket. Releasing the ticket frees
 * the place, while an entry still there at its deadline has its socket shut down by Run. Tickets
 * share ownership of the table, so they may outlive the FrontDoor. Close wakes the thread through
 * the eventfd and joins it.
 */
#include "net/FrontDoor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Errors of the one connection accept4 tried to take (Linux passes a connection's pending network errors on to
// accept): the next connection may do well.
bool IsTheConnectionsOwn(int error) {
  // True lets Run poll again at once. Errors outside the list, such as EMFILE, leave the
  // connection queued, so the listener would stay readable and Run would spin without a pause.
  switch (error) {
    case EAGAIN:
    case EINTR:
    case ECONNABORTED:
    case EPERM:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

// A poll's time-out until the time, -1 for none.
int MillisecondsUntil(const std::optional<Clock::time_point>& until, Clock::time_point now) {
  if (!until) return -1;
  // Rounded up: 0.4 ms left gives 1, where rounding down would give 0 and make poll return again
  // and again until the time came.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

}  // namespace

// The tickets out, with their sockets and deadlines.
class FrontDoor::Admissions {
 public:
  explicit Admissions(std::size_t cap) : m_cap(cap) {}

  // The number of a new ticket for the socket; 0 at the cap.
  std::uint64_t Admit(SOCKET socket, Clock::time_point deadline) {
    std::lock_guard guard(m_lock);
    if (m_tickets.size() >= m_cap) return 0;
    const std::uint64_t number = m_next++;
    m_tickets.emplace(number, Entry{socket, deadline});
    return number;
  }

  // A holder must release before it closes the socket: otherwise the descriptor number may be
  // reused, and EndOverdue would shut down a stranger's connection.
  void Release(std::uint64_t number) {
    std::lock_guard guard(m_lock);
    m_tickets.erase(number);
  }

  // Shuts down the sockets whose deadline passed (under the lock, so never one whose ticket was released);
  // the next deadline still ahead.
  std::optional<Clock::time_point> EndOverdue(Clock::time_point now) {
    std::lock_guard guard(m_lock);
    std::optional<Clock::time_point> next;
    for (auto& [number, entry] : m_tickets) {
      // An entry already shut down keeps its past deadline; counted here, it would make every poll
      // return at once.
      if (entry.bShutDown) continue;
      if (entry.deadline <= now) {
        ::shutdown(entry.socket, SHUT_RDWR);
        entry.bShutDown = true;
      } else if (!next || entry.deadline < *next) {
        next = entry.deadline;
      }
    }
    return next;
  }

 private:
  struct Entry {
    SOCKET socket;
    Clock::time_point deadline;
    bool bShutDown = false;  // it counts until its holder releases it
  };

  const std::size_t m_cap;
  std::mutex m_lock;
  // Starts at 1 because Admit returns 0 for a refusal.
  std::uint64_t m_next = 1;
  std::map<std::uint64_t, Entry> m_tickets;
};

FrontDoor::Ticket::Ticket(std::shared_ptr<Admissions> admissions, std::uint64_t number)
    : m_admissions(std::move(admissions)), m_number(number) {}

FrontDoor::Ticket::Ticket(Ticket&& other) noexcept
    : m_admissions(std::move(other.m_admissions)), m_number(other.m_number) {}

FrontDoor::Ticket& FrontDoor::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    // Gives back the place this ticket held before taking over the other's.
    Release();
    m_admissions = std::move(other.m_admissions);
    m_number = other.m_number;
  }
  return *this;
}

void FrontDoor::Ticket::Release() {
  // The exchange empties the ticket, so a second Release, or one on a moved-from ticket, does
  // nothing.
  if (const std::shared_ptr<Admissions> admissions = std::exchange(m_admissions, nullptr)) {
    admissions->Release(m_number);
  }
}

FrontDoor::FrontDoor(Setup setup)
    : m_setup(std::move(setup)), m_admissions(std::make_shared<Admissions>(m_setup.limits.maxUnproved)) {}

FrontDoor::~FrontDoor() { Close(); }

bool FrontDoor::Open(SOCKET listener, std::string& whyNot) {
  m_stop = ::eventfd(0, EFD_CLOEXEC);
  // Non-blocking, so an accept after a connection that went away meanwhile never waits for the next one.
  const int flags = ::fcntl(listener, F_GETFL);
  if (m_stop < 0 || flags < 0 || ::fcntl(listener, F_SETFL, flags | O_NONBLOCK) != 0) {
    whyNot = std::string("the front door cannot open: ") + std::strerror(errno);
    Close();
    return false;
  }
  m_listener = listener;
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error& error) {
    whyNot = std::string("the front door's thread cannot start: ") + error.what();
    Close();
    return false;
  }
  return true;
}

void FrontDoor::Close() {
  // Harmless when repeated or after a failed Open. It must not be called from the admit or report
  // callbacks: they run on this thread, which cannot join itself.
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    // Nothing reads the counter back, so the eventfd stays readable and the stop is seen even if
    // Run is not yet in poll.
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_thread.join();
  }
  if (m_stop >= 0) ::close(m_stop);
  m_stop = -1;
}

void FrontDoor::Run() {
  std::optional<Clock::time_point> pausedUntil;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (pausedUntil && now >= *pausedUntil) pausedUntil.reset();
    std::optional<Clock::time_point> wake = m_admissions->EndOverdue(now);
    // Sleeps until the earlier of the next deadline and the pause's end, so deadlines are still
    // kept while accepting is paused.
    if (pausedUntil && (!wake || *pausedUntil < *wake)) wake = pausedUntil;
    // While paused, the listener is left out (a negative descriptor is not watched).
    pollfd watched[2] = {{m_stop, POLLIN, 0}, {pausedUntil ? -1 : m_listener, POLLIN, 0}};
    if (::poll(watched, 2, MillisecondsUntil(wake, now)) < 0) {
      if (errno != EINTR) pausedUntil = Clock::now() + kRetryPause;
      continue;
    }
    if (watched[0].revents != 0) return;
    if (watched[1].revents != 0 && !AcceptOne()) pausedUntil = Clock::now() + kRetryPause;
  }
}

bool FrontDoor::AcceptOne() {
  const SOCKET socket = ::accept4(m_listener, nullptr, nullptr, m_setup.acceptFlags);
  if (socket < 0) {
    const int error = errno;
    if (IsTheConnectionsOwn(error)) return true;
    if (!std::exchange(m_failing, true) && m_setup.report) {
      m_setup.report(std::string("accepting connections failed (") + std::strerror(error) + "); trying again");
    }
    return false;
  }
  if (std::exchange(m_failing, false) && m_setup.report) m_setup.report("accepting connections again");
  const std::uint64_t number = m_admissions->Admit(socket, Clock::now() + m_setup.limits.loginDeadline);
  if (number == 0) {
    // Reported once per full spell; the next admitted connection clears the flag.
    if (!std::exchange(m_full, true) && m_setup.report) {
      m_setup.report(std::to_string(m_setup.limits.maxUnproved) +
                     " connections have not proved their user yet: refusing more until they do or end");
    }
    Refuse(socket);
    return true;
  }
  m_full = false;
  // Runs on the accepting thread, so a slow callback delays both new connections and deadlines. On
  // false the socket is still closed here.
  if (!m_setup.admit(socket, Ticket(m_admissions, number))) Refuse(socket);
  return true;
}

void FrontDoor::Refuse(SOCKET socket) {
  if (!m_setup.refusal.empty()) {
    // Sent without waiting, so a client that does not read cannot hold up the thread; a partial or
    // failed send is ignored.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket, m_setup.refusal.data(), m_setup.refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  ::close(socket);
}

}  // namespace net
