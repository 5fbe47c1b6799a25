// Watching for an event a little while before sleeping on it.
//
// A thread of a messaging link that expects its next event soon (the next frame on its socket, the answer to
// a frame it just sent, the next delivery) watches for it up to kBriefSpin before it sleeps: on loopback or a
// fast network the event mostly comes within that time, and the sleep and the wake-up it saves cost more than
// the trip itself (tens of microseconds each on a virtual machine).  Watching keeps a processor busy, so a
// watching thread gives it up between looks to any thread ready to run there (the one that brings the event,
// on a machine of one processor), and only so many threads of a process watch at once: the processors it may
// use but three, and one where it may use four or fewer.
#pragma once

#include <chrono>
#include <thread>

namespace kivnet {

inline constexpr std::chrono::microseconds kBriefSpin{100};

// Sets how many threads may watch at once (tests); the number before.
int SetSpinPlaces(int places);

// A place among the threads that watch, held for its lifetime when one was free.
class SpinPlace {
 public:
  SpinPlace();
  ~SpinPlace();
  SpinPlace(const SpinPlace&) = delete;
  SpinPlace& operator=(const SpinPlace&) = delete;
  explicit operator bool() const { return m_taken; }

 private:
  bool m_taken = false;
};

// Asks ready() until it answers true or watchFor has passed, if a place to watch is free; ready()'s last
// answer.  Without a place, ready() is asked once.
template <class Ready>
bool SpinBriefly(Ready ready, std::chrono::microseconds watchFor = kBriefSpin) {
  const SpinPlace place;
  if (!place) return ready();
  const auto until = std::chrono::steady_clock::now() + watchFor;
  do {
    if (ready()) return true;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < until);
  return ready();
}

}  // namespace kivnet
