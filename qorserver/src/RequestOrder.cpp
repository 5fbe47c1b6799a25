#include "qorserver/RequestOrder.h"

namespace qorserver {

RequestOrder::Turn::Turn(RequestOrder& order, Kind kind) : m_order(order), m_kind(kind) {
  std::unique_lock lock(order.m_mutex);
  if (kind == Kind::kRequest) {
    order.m_turns.wait(lock, [&] { return !order.m_changing && order.m_changesWaiting == 0; });
    ++order.m_requests;
    return;
  }
  ++order.m_changesWaiting;
  order.m_turns.wait(lock, [&] { return !order.m_changing && order.m_requests == 0; });
  --order.m_changesWaiting;
  order.m_changing = true;
}

RequestOrder::Turn::~Turn() {
  {
    const std::lock_guard lock(m_order.m_mutex);
    if (m_kind == Kind::kRequest) {
      --m_order.m_requests;
    } else {
      m_order.m_changing = false;
    }
  }
  m_order.m_turns.notify_all();
}

std::size_t RequestOrder::ChangesWaiting() const {
  const std::lock_guard lock(m_mutex);
  return m_changesWaiting;
}

}  // namespace qorserver
