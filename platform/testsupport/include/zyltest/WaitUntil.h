// Waiting for what other threads or processes bring about (I/O, delivery threads, a server's bookkeeping),
// which the platform clock does not drive: a condition is checked until it holds or a limit passes on the
// real clock.  Neither helper moves the platform clock; what runs on it is advanced by the test itself.
#pragma once

#include <chrono>
#include <thread>

#include "win/window.h"

namespace zyltest {

// Long enough for a loaded machine; a condition that still fails then will not hold.
inline constexpr std::chrono::milliseconds kPatience{10000};

namespace detail {

// Checks condition, doing step between checks, and sleeps a millisecond whenever step found nothing to do.
template <class Condition, class Step>
bool PollUntil(Condition& condition, Step step, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!step()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace detail

// True once condition holds; false when limit passes first.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kPatience) {
  return detail::PollUntil(condition, [] { return false; }, limit);
}

// The same, handling the calling thread's window messages between checks, for conditions that messages to
// this thread bring about.
template <class Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds limit = kPatience) {
  return detail::PollUntil(condition, [] { return win::PumpMessages() > 0; }, limit);
}

}  // namespace zyltest
