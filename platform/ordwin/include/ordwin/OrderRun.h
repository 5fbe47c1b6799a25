// A run of orders: what one confirmation of a window sends (a batch, a basket, the parts of a split order, a
// multi-account round).  The run is fixed at the confirmation: its whole plan (every order's send block and
// record: account, connection, stock, side, price and quantity) is copied then, and nothing the user changes or
// confirms afterwards changes what goes out.  The run keeps its orders by connection and number (AwaitedRequests):
// an answer is the run's only when it names one of them, and each is taken once, so another window's answer, a
// stopped run's, or one that comes twice never drives the run.
//
// A window either hands the run its orders and sends them through it one at a time (SendNext, the next when
// the answer to the one before has come), or sends its orders itself and counts each (CountSend).  A stopped
// run sends nothing more; the order it has in flight is still its own, so its answer reaches the row it was
// sent for, and no new run begins before that answer has come or the order was given up at its time-out: a
// window never has two orders of its runs in flight one after another.  An order given up is counted rejected;
// one whose answer was already in when it was to be given up stays the run's and is read as any.
//
// A run begins on the Yes of its window's question (Ask, Begin; ordwin::ConfirmedSends): the window asks no
// second question while one is up, and a Yes is refused once a run of the window began after its question was
// asked, however fast the server answered that run.  One confirmation, one question, one run.
//
// Order records hold the account's password: every copy the run keeps is wiped when the run is replaced or
// goes.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ordwin/AwaitedRequests.h"
#include "ordwin/ConfirmedSends.h"
#include "tradectrl/TradeRecords.h"

namespace ordwin {

// One order of a run: the send block (connection, account index, request code, route, reply window) and the
// record it carries.
struct RunOrder {
  tagTradeSendReq block{};
  tagReq_Fun1010 record{};
};

// The request of an order (1010) the control took now under number: empty for number 0, refused.
AwaitedRequest OrderSentNow(int connectId, short accountIndex, short number);

class OrderRun {
 public:
  OrderRun() = default;
  ~OrderRun();
  OrderRun(const OrderRun&) = delete;
  OrderRun& operator=(const OrderRun&) = delete;

  // The question a window asks before it begins a run (ConfirmedSends::Ask): none while another is up.
  using Question = ConfirmedSends::Question;
  std::optional<Question> Ask() { return m_begun.Ask(); }
  // A run of this window began after the question was asked.
  bool BegunSince(const Question& asked) const { return m_begun.TakenSince(asked); }
  // A new run of orders (none for a window that sends its own), active, nothing sent, on the Yes of the
  // question.  False, and the run before is kept, while that one still awaits an answer or when it began after
  // the question was asked: the Yes belongs to a plan that is no longer the window's latest.
  bool Begin(const Question& asked, std::vector<RunOrder> orders = {});
  // The same for a window that asks no question before its run (the basket form).
  bool BeginUnasked(std::vector<RunOrder> orders);
  // The run sends nothing more; the answer of its order in flight is still its own.
  void Stop() { m_bActive = false; }
  bool IsActive() const { return m_bActive; }
  // An order of the run is in flight.
  bool IsAwaiting() const { return !m_awaited.IsEmpty(); }
  // Orders left to send, or the answer of one awaited: the run is not done.
  bool IsBusy() const { return HasNext() || IsAwaiting(); }

  // The next order of an active run handed to the control: its index among the run's orders and its request
  // (empty when the control refused it: it is counted rejected).  None when the run is stopped or every order
  // went.
  struct Handed {
    int index = -1;
    AwaitedRequest request;
  };
  std::optional<Handed> SendNext(RequestChannel& channel);
  bool HasNext() const { return m_bActive && m_nNext < static_cast<int>(m_orders.size()); }
  // The order SendNext hands over next (HasNext() must hold).
  const RunOrder& NextOrder() const { return m_orders[static_cast<std::size_t>(m_nNext)]; }
  const std::vector<RunOrder>& Orders() const { return m_orders; }

  // An order the window sent itself: its request, empty when the control refused it.
  void CountSend(const AwaitedRequest& request);
  // The announcement (kProcessorAnswer's lParam) names an order of the run not yet answered: it is answered
  // now (the request, to read its answer by number).  Empty for any other announcement.
  AwaitedRequest TakeAnswer(LPARAM announcement);
  // The index among the run's orders of an order SendNext handed over; -1 for another.
  int IndexOf(const AwaitedRequest& request) const;
  // The outcome of an order TakeAnswer took.
  void CountAnswer(bool accepted);
  // Gives up the run's orders in flight past the time-out (AwaitedRequests::GiveUpOverdue), each counted
  // rejected, and stops the run when any was: what became of it is not known.  The orders given up.
  std::vector<AwaitedRequest> GiveUpOverdue(RequestChannel& channel, std::int64_t nowSeconds, int timeoutSeconds);

  // The run's window goes: the run sends nothing more and hands over its orders in flight, which it awaits no
  // more, for another to read their answers and show what became of them.
  std::vector<AwaitedRequest> HandOver() {
    Stop();
    return m_awaited.TakeAll();
  }

  // Every order sent has its outcome: taken ones their answer, refused and given-up ones at once.
  bool AllAnswered() const { return m_nSent > 0 && m_nAccepted + m_nRejected >= m_nSent; }
  int Sent() const { return m_nSent; }
  int Accepted() const { return m_nAccepted; }
  int Rejected() const { return m_nRejected; }
  bool AnyTaken() const { return m_nTaken > 0; }

 private:
  void WipeOrders();
  void Start(std::vector<RunOrder> orders);

  bool m_bActive = false;
  ConfirmedSends m_begun;  // the runs begun, each on its question's Yes
  std::vector<RunOrder> m_orders;
  int m_nNext = 0;
  int m_nSent = 0;
  int m_nTaken = 0;
  int m_nAccepted = 0;
  int m_nRejected = 0;
  AwaitedRequests m_awaited;
  std::map<RequestKey, int> m_indexes;  // the order's index
};

}  // namespace ordwin
