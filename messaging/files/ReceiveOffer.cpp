/*
 * Hands one offer between two threads and brings back an integer. Ask posts and then sleeps on a
 * condition variable, and Answer stores the result and wakes it. One mutex guards the answer and
 * the abandoned flag, so an offer is either listed or given up, not both.
 */
#include "files/ReceiveOffer.h"

#include <chrono>

#include "win/window.h"

namespace murmelo {

namespace {

// How often a waiting network thread looks whether its session is still connected.
constexpr std::chrono::milliseconds kConnectionCheck{50};

}  // namespace

void ReceiveOffer::Answer(const std::function<int(const FILE_LIST_ITEM&)>& list) {
  {
    std::lock_guard guard(m_lock);
    if (m_abandoned) return;
    m_answer = list(m_row);
  }
  m_answered.notify_all();
}

int ReceiveOffer::Ask(const std::shared_ptr<ReceiveOffer>& offer, HWND window, UINT message,
                      const std::function<bool()>& connected) {
  // The message carries a heap copy of the shared pointer. A failed post frees it here; after a
  // successful one, release() leaves it to the window's handler.
  auto posted = std::make_unique<std::shared_ptr<ReceiveOffer>>(offer);
  if (!window || !::PostMessageA(window, message, 0, reinterpret_cast<LPARAM>(posted.get()))) return kRefused;
  posted.release();
  std::unique_lock guard(offer->m_lock);
  while (!offer->m_answer) {
    if (!connected()) {
      offer->m_abandoned = true;
      return kRefused;
    }
    offer->m_answered.wait_for(guard, kConnectionCheck);
  }
  return *offer->m_answer;
}

}  // namespace murmelo
