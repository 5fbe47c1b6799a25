// The orders the benchmarks on the trading road send in a row: each a buy of one share of 600000 at 0.01 for the
// fixtures' Shanghai account, far below the ask, so it stays open and freezes almost no money: every order is
// accepted, however many runs.
#pragma once

#include <benchmark/benchmark.h>

#include "tests/support/TradingRoad.h"

namespace kestrobench {

inline constexpr int kOrdersInARow = 1000;
inline constexpr int kHolderIndex = 0;  // the Shanghai account
inline constexpr char kStock[] = "600000";
inline constexpr int kPrice = 100;  // 0.01 in 1/10000

// Each iteration sends orders of them with CKestro_FunView::SendRequest, one at a time: the answer awaited, then
// read by readAnswer(), which gives the orders it accepted.  Sets the "accepted" counter and the items.
template <class ReadAnswer>
void SendOrdersInARow(benchmark::State& state, kestrotest::TradingRoad& road, int connectId, int orders,
                      ReadAnswer readAnswer) {
  const tagReq_Fun1010 order = road.Order(kHolderIndex, kStock, 'B', 1, kPrice);
  int accepted = 0;
  for (auto _ : state) {
    road.ForgetHeard();
    for (int i = 0; i < orders; ++i) {
      if (!road.SendOrder(connectId, kHolderIndex, order)) {
        state.SkipWithError("an order was not taken");
        return;
      }
      road.BlockForAnswer(tradectrl::kOrder);
      accepted += readAnswer();
    }
  }
  state.counters["accepted"] = accepted;
  state.SetItemsProcessed(state.iterations() * orders);
}

}  // namespace kestrobench
