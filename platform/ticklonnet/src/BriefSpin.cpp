#include "ticklonnet/BriefSpin.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace kivnet {
namespace {

constexpr int kProcessorsLeftAlone = 3;

// The processors this process may run on, but kProcessorsLeftAlone; at least one.
int DefaultPlaces() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  const int count = ::sched_getaffinity(0, sizeof processors, &processors) == 0
                        ? CPU_COUNT(&processors)
                        : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, count - kProcessorsLeftAlone);
}

// The places free now; below zero while SetSpinPlaces has taken away places still held.
std::atomic<int>& FreePlaces() {
  static std::atomic<int> free{DefaultPlaces()};
  return free;
}

std::atomic<int>& AllPlaces() {
  static std::atomic<int> all{DefaultPlaces()};
  return all;
}

}  // namespace

int SetSpinPlaces(int places) {
  const int before = AllPlaces().exchange(places);
  FreePlaces().fetch_add(places - before);
  return before;
}

SpinPlace::SpinPlace() {
  std::atomic<int>& free = FreePlaces();
  int now = free.load(std::memory_order_relaxed);
  while (now > 0 && !free.compare_exchange_weak(now, now - 1, std::memory_order_acquire)) {
  }
  m_taken = now > 0;
}

SpinPlace::~SpinPlace() {
  if (m_taken) FreePlaces().fetch_add(1, std::memory_order_release);
}

}  // namespace kivnet
