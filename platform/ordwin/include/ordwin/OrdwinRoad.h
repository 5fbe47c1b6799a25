// The road of the trading library's forms and lists: every request goes to the trading control "ZylTradCtrl"
// (tradectrl/TradeCtrl.h) with the owner window the plug-in handed over as the reply window, so the answer comes
// back through the owner, which passes it on as processor code kProcessorAnswer (lParam: the control's
// tradectrl::AnswerAnnouncement: the request code in the high word, the account index in the low word, above
// them the request's number).  Each request the road sends is known by its number (AwaitedRequests.h): an
// answer is the road's only when it names a request the road waits for, and reads name the number, so that
// every request reads its own answer.  The status of each request goes to the owner as
// kStatusTextMessage (wParam the text, lParam the state), which it shows in its status line.
//
// Account blocks: the request records open with bytes 4 to 148 of a shareholder record, the account password
// included, as the control reads it.  Every record that holds one is wiped before it is freed (WipeBytes).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ordwin/AwaitedRequests.h"
#include "ordwin/OrderRun.h"
#include "tradectrl/TradeRecords.h"
#include "win/messages.h"
#include "win/types.h"

namespace ordwin {

// Messages and processor codes (WM_USER+1 with the code as wParam).
inline constexpr UINT kProcessorMessage = WM_USER + 1;
inline constexpr UINT kStatusTextMessage = 0x4f02;
inline constexpr UINT kQuotePickMessage = 0x4F01;
inline constexpr int kProcessorAnswer = 20993;
inline constexpr int kProcessorRefresh = 47012;
inline constexpr int kProcessorStockChanged = 47015;
inline constexpr int kProcessorOrderCommand = 47009;
inline constexpr int kProcessorHoldingsDoubleClick = 47026;
inline constexpr int kProcessorFirstTab = 47001;
inline constexpr int kProcessorSelect = 32188;

// Status states as the owner's status line knows them.
inline constexpr int kStatusSending = 0;
inline constexpr int kStatusAnswered = 1;
inline constexpr int kStatusFailed = 2;

inline constexpr char kSendFailedText[] = "发送失败...";
inline constexpr char kTimedOutText[] = "请求响应超时...";
// The request time-out timer of a form or list and its period.
inline constexpr UINT_PTR kTimeOutTimer = 1001;
inline constexpr UINT kTimeOutCheckMs = 1000;

// Bytes 4 to 148 of a shareholder record: the account block a request record opens with.
inline constexpr std::size_t kAccountBlockOffset = 4;
tagTradeAccount AccountBlock(const tagAns_Fun1020_Ext& holder);

// Overwrites size bytes so that the compiler keeps the writes (passwords of freed copies).
void WipeBytes(void* data, std::size_t size);

// Shareholder records a form or list keeps: a copy that is wiped when it changes or goes.
class HolderCopy {
 public:
  HolderCopy() = default;
  ~HolderCopy() { Clear(); }
  HolderCopy(const HolderCopy&) = delete;
  HolderCopy& operator=(const HolderCopy&) = delete;

  // Copies count records (none for null or count <= 0).
  void Assign(const tagAns_Fun1020_Ext* records, int count);
  void Clear();
  int Count() const { return static_cast<int>(m_records.size()); }
  bool Empty() const { return m_records.empty(); }
  const tagAns_Fun1020_Ext* Data() const { return m_records.empty() ? nullptr : m_records.data(); }
  // Null outside.
  const tagAns_Fun1020_Ext* At(int index) const;

 private:
  std::vector<tagAns_Fun1020_Ext> m_records;
};

// An answer code is a success only when it is exactly "000" and its NUL.
bool AnswerSucceeded(const tagTradeAnsHead& head);

class Road {
 public:
  void SetOwner(HWND owner) { m_owner = owner; }
  HWND Owner() const { return m_owner; }
  void SetTimeOut(int seconds) { m_nTimeOut = seconds; }
  int TimeOut() const { return m_nTimeOut; }

  // Sends one record of the account's connection and route: status 0 first; a refused send gives "发送失败..."
  // with state 2.  The request's number when the control took it (the request is awaited), else 0.
  short Send(const tagAns_Fun1020_Ext& account, short accountIndex, int requestCode, const void* record, int size);
  // The send block of a request of size bytes for the account's connection and route, the owner replying.
  tagTradeSendReq SendBlock(const tagAns_Fun1020_Ext& account, short accountIndex, int requestCode, int size) const;
  // The run's next order sent as Send sends a record (the same statuses); what OrderRun::SendNext gives.
  std::optional<OrderRun::Handed> SendNext(OrderRun& run) const;
  // The run's orders past the time-out at nowSeconds given up (OrderRun::GiveUpOverdue), with
  // "请求响应超时..." in state 2; their number.
  int CheckTimeOuts(OrderRun& run, std::int64_t nowSeconds) const;
  // Reads answer set setNumber of the request numbered number into most records of recordSize bytes (a null
  // destination: the count); number 0 reads the latest answer of the account index and code held.  The header,
  // when given, is zeroed with its first int 96.
  int Read(int connectId, short accountIndex, int requestCode, int setNumber, tagTradeAnsHead* head, int recordSize,
           void* destination, int most, short number) const;
  // The announcement (kProcessorAnswer's lParam) names a request of this road: it is awaited no more and is the
  // result, its answer to be read on its own connection by its number.  Empty when the road was not waiting for
  // it (another's, or given up).
  AwaitedRequest Answered(LPARAM announcement) { return m_awaited.Answered(announcement); }
  bool IsWaiting(int requestCode, int accountIndex) const { return m_awaited.IsWaiting(requestCode, accountIndex); }
  // The road's owner goes: the requests still awaited, which it awaits no more, for another to show their answers.
  std::vector<AwaitedRequest> HandOver() { return m_awaited.TakeAll(); }
  bool IsWaitingForAny() const { return !m_awaited.IsEmpty(); }
  // The requests past the time-out at nowSeconds (platform clock) are given up (the control is told, so their
  // answers come as late ones) and give "请求响应超时..." with state 2; their number.
  int CheckTimeOuts(std::int64_t nowSeconds);
  // The owner's status line.
  void Status(int state, LPCSTR text) const;

 private:
  HWND m_owner = nullptr;
  int m_nTimeOut = 30;
  AwaitedRequests m_awaited;
};

// The trading control "ZylTradCtrl" reached directly, as the library's road reaches it.
RequestChannel& TradeCtrlChannel();

}  // namespace ordwin
