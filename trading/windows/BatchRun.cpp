/*
 * Sends a multi-account round and closes a batch run in the session. SendBatchRound matches each
 * ticked row to its session record, splits its quantity and reports every order to the BatchRun,
 * sent or not. RunSummary and FinishBatch then read the counts kept by that run, so they belong
 * after the sending.
 */
#include "windows/BatchRun.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "windows/BatchRules.h"
#include "zylfclng/ZylFCLng.h"

namespace kestro {

std::string BatchText(const char* text) { return GetLngText(kLngGroup, kLngId, text).GetString(); }

std::string RunSummary(const BatchRun& run, const char* headline) {
  char text[256];
  // The temporary strings from BatchText live until the end of this statement, so their c_str
  // pointers stay valid throughout the call.
  std::snprintf(text, sizeof text, "%s\n%s:%3d\n  %s:%3d\n", headline, BatchText("共请求").c_str(), run.Sent(),
                BatchText("成功").c_str(), run.Accepted());
  return text;
}

namespace {

// The session's record the row stands for, or null when the record at its index is another now.
const tagAns_Fun1020_Ext* RowHolder(const CZylWnd_TreeGroup& session, const RoundRow& row) {
  // The index is checked before the record is read, because the session's list may have become
  // shorter since the row was made.
  if (row.holder < 0 || row.holder >= session.m_nHolderCount) return nullptr;
  const tagAns_Fun1020_Ext& holder = session.m_pHolders[row.holder];
  const bool same = holder.cAccountKind != '2' &&
                    std::strncmp(holder.szHolder, row.holderCode, sizeof holder.szHolder) == 0;
  return same ? &holder : nullptr;
}

// One order of the holder's account: its request number, 0 when the control did not take it.
short SendOrder(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex, int quantity,
                OrderTerms terms, WipedRecord<tagReq_Fun1010>& order) {
  // terms is a copy, so setting the quantity here does not change the caller's terms for the next
  // order.
  terms.quantity = quantity;
  FillOrderRequest(holder, terms, order.value);
  return SendTradeRequest(view, holder, accountIndex, tradectrl::kOrder, &order.value, sizeof order.value);
}

}  // namespace

bool SendBatchRound(CKestro_FunView& view, CZylWnd_TreeGroup& session, std::span<const RoundRow> rows,
                    std::int64_t limit, OrderTerms terms, BatchRun& run) {
  bool anyTaken = false;
  WipedRecord<tagReq_Fun1010> order;
  for (const RoundRow& row : rows) {
    if (!row.ticked) continue;
    const tagAns_Fun1020_Ext* holder = RowHolder(session, row);
    for (const std::int64_t quantity : batch::SplitRowOrders(row.quantity, limit)) {
      const short number =
          holder && quantity <= std::numeric_limits<int>::max()
              ? SendOrder(view, *holder, static_cast<short>(row.holder), static_cast<int>(quantity), terms, order)
              : 0;
      // Orders that were not sent are counted too, with an empty AwaitedRequest, so the run's
      // total covers the whole allocation.
      run.CountSend(number ? ordwin::OrderSentNow(holder->nConnectID, static_cast<short>(row.holder), number)
                           : ordwin::AwaitedRequest{});
      anyTaken = anyTaken || number;
    }
  }
  return anyTaken;
}

void FinishBatch(CZylWnd_TreeGroup& session, const BatchRun& run, int accountIndexes) {
  session.m_strHandOver1.Empty();
  session.m_strHandOver2.Empty();
  session.m_strHandOver3.Empty();
  // The texts above are emptied even when nothing was accepted; the cached queries are left as
  // they are in that case.
  if (run.Accepted() == 0) return;
  for (int index = 0; index < accountIndexes; ++index) MarkQueriesStale(session, static_cast<short>(index));
}

}  // namespace kestro
