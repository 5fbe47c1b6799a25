// The steps every order window takes on the request road for an order (1010) and the available amount (1015):
// building the records from a shareholder record, the price and order time they carry, sending them through
// the function view, reading their answers, and marking the session's cached queries stale after orders.
//
// The records open with the account block, which carries the account password where the control reads it: a
// window keeps them in a WipedRecord, and no step here logs or shows a byte of the block.
//
// Owner thread: the host's user-interface thread, as the function view's.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "ordwin/AwaitedRequests.h"
#include "tradectrl/TradeCtrl.h"
#include "tradectrl/TradeRecords.h"

class CKestro_FunView;
class CZylWnd_TreeGroup;

namespace kestro {

// What is added to a price before it is scaled, so that prices not exact in binary come out right (1.001 is
// 10010, not 10009); the multi-stock window adds the larger one.
inline constexpr double kPriceAddend = 0.00000005;
inline constexpr double kMultiStockPriceAddend = 0.000005;
inline constexpr int kPriceScale = 10000;

// The price (currency units) as the order's 1/10000 units, truncated; nothing when it is negative, not a
// number, or does not fit the 32-bit field.
std::optional<int> ScaledPrice(double price, double addend = kPriceAddend);

// hhmmss of the local time on the platform clock: taken once when the user confirms, for every order of it.
int OrderTimeNow();

// A record holding an account block, overwritten when it goes.  Not copyable, so no copy is left behind.
template <class Record>
struct WipedRecord {
  WipedRecord() = default;
  WipedRecord(const WipedRecord&) = delete;
  WipedRecord& operator=(const WipedRecord&) = delete;
  ~WipedRecord() { explicit_bzero(&value, sizeof value); }
  Record value{};
};

// The account block of a shareholder record: its bytes 4 to 148.
void CopyAccountBlock(const tagAns_Fun1020_Ext& holder, tagTradeAccount& account);

// What an order carries besides its account.
struct OrderTerms {
  const char* stock;  // the security code, at most 7 characters are kept
  char side;          // 'B' or 'S'
  int quantity;
  int scaledPrice;     // ScaledPrice
  char batchKind;      // the rule that made the order ('B', 'E', 'F', 'S', 'O', 'P'), or ' '
  int orderTime;       // hhmmss, OrderTimeNow
};

// Clears order and fills it for the holder's account.
void FillOrderRequest(const tagAns_Fun1020_Ext& holder, const OrderTerms& terms, tagReq_Fun1010& order);
// Clears request and fills it: the available amount of the stock for the holder's account.
void FillAvailableRequest(const tagAns_Fun1020_Ext& holder, const char* stock, tagReq_Fun1015& request);

// True only for the answer code "000" followed by its NUL.
bool IsAnswerSucceeded(const tagTradeAnsHead& head);

// Sends one request record of the holder's account through the view, the view's window taking the answer:
// the status shows the request being sent.  The request's number, by which its answer is announced and read;
// when the control does not take it, the status shows "发送失败..." (failed) and the result is 0.
short SendTradeRequest(CKestro_FunView& view, const tagAns_Fun1020_Ext& holder, short accountIndex,
                      int requestCode, const void* record, int recordSize);
// The same, the request kept in awaited until its answer is announced or it is given up
// (ordwin/AwaitedRequests.h): its key (connection and number), empty when the control did not take it.
ordwin::RequestKey SendTradeRequest(CKestro_FunView& view, ordwin::AwaitedRequests& awaited,
                                    const tagAns_Fun1020_Ext& holder, short accountIndex, int requestCode,
                                    const void* record, int recordSize);

// The answer to an order.
struct OrderAnswer {
  bool accepted = false;
  std::string contract;  // the contract number, when accepted
  std::string message;   // the answer's message, when refused
};

// What an order's answer header and record say, read records of it having been delivered: accepted only with a
// record and the success code.  The texts are read within their fields.
OrderAnswer DecodeOrderAnswer(const tagTradeAnsHead& head, const tagAns_Fun1010& record, int read);

// Reads the answer to the order numbered number of the account and shows it in the status: answered, or the
// refusal's message.  number: SendTradeRequest's result, or the announcement's (tradectrl::AnnouncedNumber).
OrderAnswer ReadOrderAnswer(CKestro_FunView& view, int connectId, short accountIndex, short number);
// Reads the answer to the available-amount request numbered number into answer; false when it delivered no
// record.
bool ReadAvailableAnswer(CKestro_FunView& view, int connectId, short accountIndex, short number,
                         tagAns_Fun1015& answer);

// After orders: the cached answers of the cancellable orders, orders, holdings and fills queries of the
// account index are marked stale, so the next visit asks again.  A query with no entry is left without one.
void MarkQueriesStale(CZylWnd_TreeGroup& session, short accountIndex = 0);
// The same for the queries of codes, in their order.
void MarkQueriesStale(CZylWnd_TreeGroup& session, std::span<const int> codes, short accountIndex);

}  // namespace kestro
