/*
 * Lets requests run side by side and a change run alone, each for the lifetime of its Turn, or not
 * at all if the wait times out. A waiting change holds back later requests, and a finished one
 * first lets through those already waiting, so neither kind starves the other. ChangeClaim is
 * separate: it marks a user as having a change under way, and never waits.
 */
#include "qorserver/RequestOrder.h"

namespace qorserver {

RequestOrder::Turn::Turn(RequestOrder& order, Kind kind, DWORD milliseconds) : m_order(order), m_kind(kind) {
  using keelbrin::CClockWaiters;
  std::unique_lock lock(order.m_mutex);
  if (kind == Kind::kRequest) {
    const std::uint64_t arrival = order.m_arrivals++;
    ++order.m_requestsWaiting;
    m_taken = order.m_turns.WaitUntil(lock, milliseconds, [&] {
      return !order.m_changing && (order.m_changesWaiting == 0 || arrival < order.m_admittedBefore);
    }) == CClockWaiters::WaitResult::Ready;
    --order.m_requestsWaiting;
    // A request that timed out is counted off too, or the next change would wait for it in vain.
    if (arrival < order.m_admittedBefore) {
      --order.m_admittedWaiting;
      order.m_turns.NotifyAll();  // the last of them lets the next change start
    }
    if (m_taken) ++order.m_requests;
    return;
  }
  ++order.m_changesWaiting;
  m_taken = order.m_turns.WaitUntil(lock, milliseconds, [&] {
    return !order.m_changing && order.m_requests == 0 && order.m_admittedWaiting == 0;
  }) == CClockWaiters::WaitResult::Ready;
  --order.m_changesWaiting;
  if (m_taken) {
    order.m_changing = true;
  } else {
    order.m_turns.NotifyAll();  // the requests that waited behind this change may go
  }
}

RequestOrder::Turn::~Turn() {
  if (!m_taken) return;
  const std::lock_guard lock(m_order.m_mutex);
  if (m_kind == Kind::kRequest) {
    --m_order.m_requests;
  } else {
    m_order.m_changing = false;
    // If requests 5 and 6 wait when a change ends, m_arrivals is 7 and two are admitted; request 7
    // waits behind the next waiting change.
    m_order.m_admittedBefore = m_order.m_arrivals;
    m_order.m_admittedWaiting = m_order.m_requestsWaiting;
  }
  m_order.m_turns.NotifyAll();
}

RequestOrder::ChangeClaim::ChangeClaim(RequestOrder& order, std::string user) : m_order(order), m_user(std::move(user)) {
  const std::lock_guard lock(order.m_mutex);
  m_held = order.m_claimedChanges.insert(m_user).second;
}

RequestOrder::ChangeClaim::~ChangeClaim() {
  // A claim that lost to an earlier one must not erase it.
  if (!m_held) return;
  const std::lock_guard lock(m_order.m_mutex);
  m_order.m_claimedChanges.erase(m_user);
}

std::size_t RequestOrder::RequestsWaiting() const {
  const std::lock_guard lock(m_mutex);
  return m_requestsWaiting;
}

std::size_t RequestOrder::ChangesWaiting() const {
  const std::lock_guard lock(m_mutex);
  return m_changesWaiting;
}

}  // namespace qorserver
