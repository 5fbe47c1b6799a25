/*
 * Connects the forms to the trade control, which is looked up by name and reached through a single
 * call with a code. Road fills the request block, reports progress to its owner window and leaves
 * the awaited numbers to a tracker, or to an OrderRun when orders go out in sequence. Answers come
 * back as messages to the owner, whose handle and message number travel in each block. Account
 * records are held in a copy that wipes itself when cleared.
 */
#include "ordwin/OrdwinRoad.h"

#include <cstring>
#include <string.h>

#include "win/window.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

namespace ordwin {
namespace {

constexpr char kTradeCtrlName[] = "ZylTradCtrl";

struct SendingText {
  int requestCode;
  const char* text;
};
constexpr SendingText kSendingTexts[] = {
    {tradectrl::kOrder, "正在委托,请稍候..."},
    {tradectrl::kCancel, "正在撤单,请稍候..."},
    {tradectrl::kAvailable, "正在请求可用金额,请稍候..."},
    {tradectrl::kHoldingsQuery, "正在进行持仓查询,请稍候..."},
    {tradectrl::kOrdersQuery, "正在进行委托查询,请稍候..."},
    {tradectrl::kCancellableQuery, "正在进行委托查询,请稍候..."},
    {tradectrl::kFillsQuery, "正在进行成交查询,请稍候..."},
};
constexpr char kOtherSendingText[] = "正在查询,请稍候...";

// Codes without an entry fall back to the general query text, so a new request code works without
// a change to the table.
const char* SendingTextOf(int requestCode) {
  for (const SendingText& entry : kSendingTexts)
    if (entry.requestCode == requestCode) return entry.text;
  return kOtherSendingText;
}

LONG CallTradeCtrl(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length) {
  CZylResource* control = CZylDataChannelCtrl::GetResourceClass(kTradeCtrlName);
  // A missing control gives 0, which the callers treat like a refused request.
  return control ? control->ResourceData(code, wParam, lParam, buffer, length, nullptr) : 0;
}

// The control reached by name.
class TradeCtrl final : public RequestChannel {
 public:
  short SendBlock(tagTradeSendReq& block, const void* record) override {
    const bool taken = CallTradeCtrl(tradectrl::kSend, reinterpret_cast<WPARAM>(&block),
                                     reinterpret_cast<LPARAM>(record), nullptr, 0) != 0;
    // Needs both a nonzero result and a positive number in nOut; otherwise 0 tells the caller that
    // nothing is awaited.
    return taken && block.nOut > 0 ? block.nOut : 0;
  }
  int ReadBlock(tagTradeReadReq& block, void* destination, int most) override {
    return CallTradeCtrl(tradectrl::kRead, reinterpret_cast<WPARAM>(&block), 0, static_cast<char*>(destination),
                         most);
  }
  bool GiveUpRequest(int connectId, short number) override {
    return CallTradeCtrl(tradectrl::kGiveUp, static_cast<WPARAM>(connectId), number, nullptr, 0) == 1;
  }
};

}  // namespace

RequestChannel& TradeCtrlChannel() {
  // Built on the first call and shared by all roads; it holds no state of its own.
  static TradeCtrl channel;
  return channel;
}

tagTradeAccount AccountBlock(const tagAns_Fun1020_Ext& holder) {
  tagTradeAccount block{};
  // Copied byte by byte because the block lies at a fixed offset inside the record, where a cast
  // pointer could break alignment or aliasing rules.
  std::memcpy(&block, reinterpret_cast<const char*>(&holder) + kAccountBlockOffset, sizeof block);
  return block;
}

void WipeBytes(void* data, std::size_t size) {
  // Unlike memset, explicit_bzero is not removed by the optimizer when the memory is released
  // right afterwards.
  if (data && size) explicit_bzero(data, size);
}

void HolderCopy::Assign(const tagAns_Fun1020_Ext* records, int count) {
  // The old records are wiped before the new ones are read, so the argument must not point into
  // this object's own storage.
  Clear();
  if (records && count > 0) m_records.assign(records, records + count);
}

void HolderCopy::Clear() {
  WipeBytes(m_records.data(), m_records.size() * sizeof(tagAns_Fun1020_Ext));
  m_records.clear();
}

const tagAns_Fun1020_Ext* HolderCopy::At(int index) const {
  return index >= 0 && index < Count() ? &m_records[static_cast<std::size_t>(index)] : nullptr;
}

bool AnswerSucceeded(const tagTradeAnsHead& head) {
  // Compares the full width of the code field, so no terminator is needed.
  return std::memcmp(head.szCode, tradectrl::kAnswerSucceeded, sizeof head.szCode) == 0;
}

short Road::Send(const tagAns_Fun1020_Ext& account, short accountIndex, int requestCode, const void* record,
                int size) {
  // The status is sent synchronously, so the owner has handled the sending text before the request
  // goes out. A failure replaces it below.
  Status(kStatusSending, SendingTextOf(requestCode));
  tagTradeSendReq block = SendBlock(account, accountIndex, requestCode, size);
  // SendBlock sets the flag to 1 for use with a record; here a null record clears it.
  block.nDataFlag = record ? 1 : 0;
  const short number = m_awaited.Send(TradeCtrlChannel(), block, record);
  if (!number) Status(kStatusFailed, kSendFailedText);
  return number;
}

tagTradeSendReq Road::SendBlock(const tagAns_Fun1020_Ext& account, short accountIndex, int requestCode,
                                int size) const {
  tagTradeSendReq block{};
  block.nSize = sizeof block;
  block.nConnectID = account.nConnectID;
  block.nAccountIndex = accountIndex;
  block.nRequestCode = requestCode;
  block.nDataFlag = 1;
  block.nDataSize = size;
  std::memcpy(block.szRoute, account.szRoute, sizeof block.szRoute);
  block.nReplyMsg = static_cast<int>(tradectrl::kAnswerMessage);
  // Window handles carry only 32 significant bits on 64 bit Windows, so the handle fits this
  // field.
  block.nReplyWnd = static_cast<int>(HandleToUlong(m_owner));
  return block;
}

std::optional<OrderRun::Handed> Road::SendNext(OrderRun& run) const {
  if (!run.HasNext()) return std::nullopt;
  Status(kStatusSending, SendingTextOf(run.NextOrder().block.nRequestCode));
  const std::optional<OrderRun::Handed> handed = run.SendNext(TradeCtrlChannel());
  // An order that was handed over but got no number has an empty request. The handed value is
  // still returned, so the caller knows which index failed.
  if (handed && !handed->request) Status(kStatusFailed, kSendFailedText);
  return handed;
}

int Road::Read(int connectId, short accountIndex, int requestCode, int setNumber, tagTradeAnsHead* head,
               int recordSize, void* destination, int most, short number) const {
  return ReadAnswerOf(TradeCtrlChannel(), {number, connectId, accountIndex, requestCode, 0}, setNumber, head,
                      recordSize, destination, most);
}

int Road::CheckTimeOuts(std::int64_t nowSeconds) {
  // Requests older than m_nTimeOut seconds are given up together, and the owner gets one message
  // however many there were.
  const std::size_t late = m_awaited.GiveUpOverdue(TradeCtrlChannel(), nowSeconds, m_nTimeOut).size();
  if (late) Status(kStatusFailed, kTimedOutText);
  return static_cast<int>(late);
}

int Road::CheckTimeOuts(OrderRun& run, std::int64_t nowSeconds) const {
  const std::size_t late = run.GiveUpOverdue(TradeCtrlChannel(), nowSeconds, m_nTimeOut).size();
  if (late) Status(kStatusFailed, kTimedOutText);
  return static_cast<int>(late);
}

void Road::Status(int state, LPCSTR text) const {
  // SendMessage returns only after the owner has handled the text, so the pointer has to stay
  // valid just for this call. Without a live owner window the status is dropped.
  if (m_owner && ::IsWindow(m_owner))
    ::SendMessage(m_owner, kStatusTextMessage, reinterpret_cast<WPARAM>(text), static_cast<LPARAM>(state));
}

}  // namespace ordwin
