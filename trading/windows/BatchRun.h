// What the batch windows share about a run of orders (ordwin::OrderRun: fixed at its confirmation, its own
// request numbers, stop and give-up): the summary at the end, the multi-account round that sends every order of
// the ticked accounts at once, and the end of a run in the session.
//
// Owner thread: the host's user-interface thread, as the windows'.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ordwin/OrderRun.h"
#include "road/OrderSteps.h"

class CKestro_FunView;
class CZylWnd_TreeGroup;

namespace kestro {

using BatchRun = ordwin::OrderRun;

// The language text of a batch window's text (group 4500, id 0): the text itself while none is loaded.
std::string BatchText(const char* text);

// The summary box's text of a run: the headline, the orders requested and the accepted ones.
std::string RunSummary(const BatchRun& run, const char* headline);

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
