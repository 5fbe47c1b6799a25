/*
 * Hands a list of orders to a request channel one at a time and counts how each ends. Begin or
 * BeginUnasked loads the list, SendNext sends the next order and remembers its index under the
 * request's key, and TakeAnswer and IndexOf lead an answer back to that order. Order memory is
 * wiped before it is released.
 */
#include "ordwin/OrderRun.h"

#include "ordwin/OrdwinRoad.h"

namespace ordwin {

AwaitedRequest OrderSentNow(int connectId, short accountIndex, short number) {
  // A number that is not positive yields an empty request, which CountSend counts as rejected.
  if (number <= 0) return {};
  return {number, connectId, accountIndex, tradectrl::kOrder, NowSeconds()};
}

OrderRun::~OrderRun() { WipeOrders(); }

void OrderRun::WipeOrders() {
  // Clearing a vector leaves its bytes in memory, so they are overwritten first.
  WipeBytes(m_orders.data(), m_orders.size() * sizeof(RunOrder));
  m_orders.clear();
}

bool OrderRun::Begin(const Question& asked, std::vector<RunOrder> orders) {
  // The waiting test comes first, so a question is not taken while answers are outstanding. The
  // refused list is this function's own copy and is wiped too.
  if (IsAwaiting() || !m_begun.Take(asked)) {
    WipeBytes(orders.data(), orders.size() * sizeof(RunOrder));
    return false;
  }
  Start(std::move(orders));
  return true;
}

bool OrderRun::BeginUnasked(std::vector<RunOrder> orders) {
  if (IsAwaiting()) {
    WipeBytes(orders.data(), orders.size() * sizeof(RunOrder));
    return false;
  }
  m_begun.TakeUnasked();
  Start(std::move(orders));
  return true;
}

void OrderRun::Start(std::vector<RunOrder> orders) {
  WipeOrders();
  m_orders = std::move(orders);
  m_nNext = m_nSent = m_nTaken = m_nAccepted = m_nRejected = 0;
  m_indexes.clear();
  m_bActive = true;
}

std::optional<OrderRun::Handed> OrderRun::SendNext(RequestChannel& channel) {
  if (!HasNext()) return std::nullopt;
  const int index = m_nNext++;
  RunOrder& order = m_orders[static_cast<std::size_t>(index)];
  // Works on a copy with nOut reset, so the stored order keeps its block unchanged.
  tagTradeSendReq block = order.block;
  block.nOut = 0;
  const short number = m_awaited.Send(channel, block, &order.record);
  AwaitedRequest request;
  if (number) {
    request = {number, block.nConnectID, static_cast<short>(block.nAccountIndex), block.nRequestCode, NowSeconds()};
    m_indexes[request.Key()] = index;
  }
  ++m_nSent;
  if (number)
    ++m_nTaken;
  else
    ++m_nRejected;
  return Handed{index, request};
}

void OrderRun::CountSend(const AwaitedRequest& request) {
  ++m_nSent;
  // A request whose key is already awaited is counted as rejected and not kept twice.
  if (request && !m_awaited.IsAwaited(request.Key())) {
    m_awaited.Keep(request);
    ++m_nTaken;
  } else {
    ++m_nRejected;
  }
}

AwaitedRequest OrderRun::TakeAnswer(LPARAM announcement) { return m_awaited.Answered(announcement); }

int OrderRun::IndexOf(const AwaitedRequest& request) const {
  const auto found = m_indexes.find(request.Key());
  return found == m_indexes.end() ? -1 : found->second;
}

void OrderRun::CountAnswer(bool accepted) {
  if (accepted)
    ++m_nAccepted;
  else
    ++m_nRejected;
}

std::vector<AwaitedRequest> OrderRun::GiveUpOverdue(RequestChannel& channel, std::int64_t nowSeconds,
                                                    int timeoutSeconds) {
  std::vector<AwaitedRequest> givenUp = m_awaited.GiveUpOverdue(channel, nowSeconds, timeoutSeconds);
  // Requests given up count as rejected, and a single one ends the whole run.
  m_nRejected += static_cast<int>(givenUp.size());
  if (!givenUp.empty()) Stop();
  return givenUp;
}

}  // namespace ordwin
