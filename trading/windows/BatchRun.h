// What the batch windows share about a run of orders: the counts of sent, accepted and rejected orders with
// the summary at the end, the multi-account round that sends every order of the ticked accounts at once, and
// the end of a run in the session.
//
// A send the control refuses is counted as sent and rejected at once: no answer will come for it, so a round
// with one still reaches its summary, and it is never an accepted order.  The run knows its orders by their
// request numbers: only the answer of one of them counts, and each once, however many orders of one account
// are in flight.
//
// Owner thread: the host's user-interface thread, as the windows'.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "road/OrderSteps.h"

class CKestro_FunView;
class CZylWnd_TreeGroup;

namespace kestro {

// The language text of a batch window's text (group 4500, id 0): the text itself while none is loaded.
std::string BatchText(const char* text);

class BatchRun {
 public:
  // A new run: active, nothing sent.
  void Begin();
  // The run goes no further: answers still to come lead to no summary.
  void Stop() { m_bActive = false; }
  bool IsActive() const { return m_bActive; }

  // One order handed to the control: its request number, or 0 when it was refused.
  void CountSend(short number);
  // The announcement (kProcessorAnswer's lParam) names one of the run's orders not yet answered: it is answered
  // now.  False for any other answer.
  bool TakeAnswer(LPARAM announcement);
  // The outcome of an order TakeAnswer took.
  void CountAnswer(bool accepted);
  // Every order sent has its outcome: taken ones their answer, refused ones at once.
  bool AllAnswered() const { return m_nSent > 0 && m_nAccepted + m_nRejected >= m_nSent; }

  int Sent() const { return m_nSent; }
  int Accepted() const { return m_nAccepted; }
  int Rejected() const { return m_nRejected; }
  bool AnyTaken() const { return m_nTaken > 0; }

  // The summary box's text: the headline, the orders requested and the accepted ones.
  std::string Summary(const char* headline) const;

 private:
  bool m_bActive = false;
  int m_nSent = 0;
  int m_nTaken = 0;
  int m_nAccepted = 0;
  int m_nRejected = 0;
  std::set<short> m_awaited;  // the request numbers of the orders taken and not yet answered
};

// One row of a multi-account round: the session's shareholder record it stands for (its index and shareholder
// code) and its allocated quantity.
struct RoundRow {
  int holder;              // the record's index among the session's shareholder records
  const char* holderCode;  // a 16-byte field
  bool ticked;
  std::int64_t quantity;
};

// Sends every order of the ticked rows in one round: each row's quantity for the row's own shareholder record,
// in orders of at most limit (SplitRowOrders), so a shareholder code that two records share (one code under
// two fund accounts, one account on two connections) orders once per row. terms give the stock, side, price,
// batch kind and time; their quantity is each order's. The orders of a row whose record is no longer the one it
// was made for (the session's accounts changed), and an order beyond the record's quantity field, are counted
// refused without being sent. True when any order went out.
bool SendBatchRound(CKestro_FunView& view, CZylWnd_TreeGroup& session, std::span<const RoundRow> rows,
                    std::int64_t limit, OrderTerms terms, BatchRun& run);

// The end of a run in the session: the three batch texts emptied and, when an order was accepted, the cached
// queries of the account indexes 0 to accountIndexes - 1 marked stale.
void FinishBatch(CZylWnd_TreeGroup& session, const BatchRun& run, int accountIndexes);

}  // namespace kestro
