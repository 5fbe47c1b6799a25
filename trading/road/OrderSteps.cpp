/*
 * Carries an order or an available-amount query from building its record to reading its answer. A
 * fill step clears the record and copies the holder's account block into it, and SendTradeRequest
 * hands it to the view and gives back a number. The matching read step needs that number, with the
 * same connection and account index, to fetch the answer through ReadOneRecord. The view's status
 * line is set along the way, so the order of those calls decides what the user sees last. Once
 * orders are out, MarkQueriesStale invalidates the session's cached answers.
 */
#include "road/OrderSteps.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/textfield.h"
#include "zylfclng/ZylFCLng.h"

namespace kestro {

namespace {

// Where the account block lies in a shareholder record.
constexpr std::size_t kAccountBlockOffset = offsetof(tagAns_Fun1020_Ext, cMarket);
// CopyAccountBlock copies 145 raw bytes from offset 4, across field borders, so a change to either
// layout has to stop the build here.
static_assert(kAccountBlockOffset == 4 && kAccountBlockOffset + sizeof(tagTradeAccount) == 149);

// The queries whose cached answers orders make stale, in the order they are marked.
constexpr int kQueriesStaleAfterOrders[] = {tradectrl::kCancellableQuery, tradectrl::kOrdersQuery,
                                            tradectrl::kHoldingsQuery, tradectrl::kFillsQuery};

// The holder's route text: 8 bytes, NUL-terminated only when shorter.
std::string RouteOf(const tagAns_Fun1020_Ext& holder) { return win::FieldText(holder.szRoute); }

// Reads at most one record and returns the count ReadAnswer gives; the callers take anything below
// 1 as no record. The status is set to done before the read, so a caller can still replace it with
// a refusal's text afterwards.
int ReadOneRecord(CKestro_FunView& view, int connectId, short accountIndex, int requestCode, short number,
                  tagTradeAnsHead& head, int recordSize, void* record) {
  view.SetRequestStatus(kStatusDone, requestCode, nullptr);
  head = tagTradeAnsHead{};
  // The size goes in after the reset, which would otherwise clear it.
  head.nSize = sizeof head;
  return view.ReadAnswer(connectId, accountIndex, requestCode, 0, &head, recordSize, record, 1, number);
}

}  // namespace

std::optional<int> ScaledPrice(double price, double addend) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is turned
  // away together with negative prices.
  if (!(price >= 0)) return std::nullopt;
  // 12.34 becomes 12.34000005, then 123400.0005, and truncates to 123400. Even the larger addend
  // adds only 0.05 of a unit, so a price like 10.00996 still goes down to 100099 and is not
  // rounded up.
  const double scaled = std::trunc((price + addend) * kPriceScale);
  // Checked before the cast, because converting a double outside int's range is undefined.
  // Infinity ends here too.
  if (scaled > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(scaled);
}

int OrderTimeNow() { return LocalStampNow().time; }

void CopyAccountBlock(const tagAns_Fun1020_Ext& holder, tagTradeAccount& account) {
  std::memcpy(&account, reinterpret_cast<const char*>(&holder) + kAccountBlockOffset, sizeof account);
}

void FillOrderRequest(const tagAns_Fun1020_Ext& holder, const OrderTerms& terms, tagReq_Fun1010& order) {
  // Clearing comes first, since the account block and the other fields are then written over the
  // zeros.
  explicit_bzero(&order, sizeof order);
  CopyAccountBlock(holder, order.account);
  order.cSide = order.cSideCopy = terms.side;
  order.cBatchKind = terms.batchKind;
  // One byte longer than the field, so snprintf has room for its NUL beyond the bytes copied into
  // the record.
  char time[sizeof order.szOrderTime + 1];
  // Zero padding keeps morning times at six digits: 93005 becomes "093005".
  std::snprintf(time, sizeof time, "%06d", terms.orderTime);
  std::memcpy(order.szOrderTime, time, sizeof order.szOrderTime);
  order.cBoard = holder.cBoard;
  std::memcpy(order.szHolder, holder.szHolder, sizeof order.szHolder);
  win::CopyToField(order.szStock, terms.stock ? terms.stock : "");
  order.nQuantity = terms.quantity;
  order.nPrice = terms.scaledPrice;
}

void FillAvailableRequest(const tagAns_Fun1020_Ext& holder, const char* stock, tagReq_Fun1015& request) {
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(holder, request.account);
  request.cBoard = holder.cBoard;
  std::memcpy(request.szHolder, holder.szHolder, sizeof request.szHolder);
  win::CopyToField(request.szStock, stock ? stock : "");
}

bool IsAnswerSucceeded(const tagTradeAnsHead& head) {
  return std::memcmp(head.szCode, tradectrl::kAnswerSucceeded, sizeof head.szCode) == 0;
}

ordwin::RequestKey SendTradeRequest(CKestro_FunView& view, ordwin::AwaitedRequests& awaited,
                                    const tagAns_Fun1020_Ext& holder, short accountIndex, int requestCode,
                                    const void* record, int recordSize) {
  view.SetRequestStatus(kStatusSending, requestCode, nullptr);
  tagTradeSendReq block = MakeSendBlock(holder.nConnectID, accountIndex, requestCode, RouteOf(holder).c_str(), 1,
                                        recordSize, tradectrl::kAnswerMessage, view.GetSafeHwnd());
  // A number of 0 means the request was not taken; the status then changes from sending to failed
  // and the caller gets an empty key.
  const short number = awaited.Send(view, block, record);
  if (number) return ordwin::RequestKey::Of(holder.nConnectID, number);
  view.SetRequestStatus(kStatusFailed, requestCode, GetLngText(kLngGroup, kLngId, kSendFailedText).GetString());
  return {};
}

short SendTradeRequest(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex,
                       int requestCode, const void* record, int recordSize) {
  ordwin::AwaitedRequests keptByTheCaller;  // the caller knows the request by the number returned
  return SendTradeRequest(view, keptByTheCaller, holder, accountIndex, requestCode, record, recordSize).number;
}

OrderAnswer DecodeOrderAnswer(const tagTradeAnsHead& head, const tagAns_Fun1010& record, int read) {
  OrderAnswer answer;
  // A success code without a delivered record does not count as accepted; the answer then carries
  // the header's message and no contract number.
  answer.accepted = read > 0 && IsAnswerSucceeded(head);
  if (answer.accepted)
    answer.contract = win::FieldText(record.szContract);
  else
    answer.message = win::FieldText(head.szMessage);
  return answer;
}

OrderAnswer ReadOrderAnswer(CKestro_FunView& view, int connectId, short accountIndex, short number) {
  tagTradeAnsHead head;
  tagAns_Fun1010 record{};
  const int read =
      ReadOneRecord(view, connectId, accountIndex, tradectrl::kOrder, number, head, sizeof record, &record);
  OrderAnswer answer = DecodeOrderAnswer(head, record, read);
  // Replaces the done status that ReadOneRecord set without a text, so this call has to follow the
  // read.
  if (!answer.accepted) view.SetRequestStatus(kStatusDone, tradectrl::kOrder, answer.message.c_str());
  return answer;
}

bool ReadAvailableAnswer(CKestro_FunView& view, int connectId, short accountIndex, short number,
                         tagAns_Fun1015& answer) {
  tagTradeAnsHead head;
  tagAns_Fun1015 record{};
  if (ReadOneRecord(view, connectId, accountIndex, tradectrl::kAvailable, number, head, sizeof record, &record) < 1)
    return false;
  // Reached only once a record has arrived, so on false the caller's answer keeps its former
  // content.
  answer = record;
  return true;
}

void MarkQueriesStale(CZylWnd_TreeGroup& session, short accountIndex) {
  MarkQueriesStale(session, kQueriesStaleAfterOrders, accountIndex);
}

void MarkQueriesStale(CZylWnd_TreeGroup& session, std::span<const int> codes, short accountIndex) {
  for (const int code : codes) {
    tagTradeReqItem item{};
    // The item is fetched, changed in one flag and stored again, which keeps its other fields.
    // Without an entry there is nothing to invalidate, and storing the zeroed item would create a
    // false one.
    if (!session.GetRequestItem(accountIndex, code, &item)) continue;
    item.bAnswerValid = 0;
    session.SetRequestItem(item);
  }
}

}  // namespace kestro
