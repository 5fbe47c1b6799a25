#include "ordwin/OrdwinRoad.h"

#include <algorithm>
#include <cstring>
#include <string.h>

#include "win/clock.h"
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

const char* SendingTextOf(int requestCode) {
  for (const SendingText& entry : kSendingTexts)
    if (entry.requestCode == requestCode) return entry.text;
  return kOtherSendingText;
}

LONG CallTradeCtrl(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length) {
  CZylResource* control = CZylDataChannelCtrl::GetResourceClass(kTradeCtrlName);
  return control ? control->ResourceData(code, wParam, lParam, buffer, length, nullptr) : 0;
}

}  // namespace

tagTradeAccount AccountBlock(const tagAns_Fun1020_Ext& holder) {
  tagTradeAccount block{};
  std::memcpy(&block, reinterpret_cast<const char*>(&holder) + kAccountBlockOffset, sizeof block);
  return block;
}

void WipeBytes(void* data, std::size_t size) {
  if (data && size) explicit_bzero(data, size);
}

void HolderCopy::Assign(const tagAns_Fun1020_Ext* records, int count) {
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
  return std::memcmp(head.szCode, tradectrl::kAnswerSucceeded, sizeof head.szCode) == 0;
}

tagTradeReadReq MakeReadBlock(int connectId, short accountIndex, int requestCode, int setNumber,
                              tagTradeAnsHead* head, int recordSize) {
  tagTradeReadReq block{};
  block.nSize = sizeof block;
  block.nConnectID = connectId;
  block.nAccountIndex = accountIndex;
  block.nSet = setNumber;
  block.nRequestCode = requestCode;
  block.nRecordSize = recordSize;
  block.pHead = head;
  block.nHeadSize = sizeof(tagTradeAnsHead);
  return block;
}

std::int64_t NowSeconds() { return static_cast<std::int64_t>(win::CurrentClock().MonotonicMs() / 1000); }

short Road::Send(const tagAns_Fun1020_Ext& account, short accountIndex, int requestCode, const void* record,
                int size) {
  Status(kStatusSending, SendingTextOf(requestCode));
  tagTradeSendReq block{};
  block.nSize = sizeof block;
  block.nConnectID = account.nConnectID;
  block.nAccountIndex = accountIndex;
  block.nRequestCode = requestCode;
  block.nDataFlag = record ? 1 : 0;
  block.nDataSize = size;
  std::memcpy(block.szRoute, account.szRoute, sizeof block.szRoute);
  block.nReplyMsg = static_cast<int>(tradectrl::kAnswerMessage);
  block.nReplyWnd = static_cast<int>(HandleToUlong(m_owner));
  const bool taken =
      CallTradeCtrl(tradectrl::kSend, reinterpret_cast<WPARAM>(&block), reinterpret_cast<LPARAM>(record), nullptr, 0) !=
      0;
  if (!taken || block.nOut <= 0) {
    Status(kStatusFailed, kSendFailedText);
    return 0;
  }
  m_sent[block.nOut] = {account.nConnectID, requestCode, accountIndex, NowSeconds()};
  return block.nOut;
}

int Road::Read(int connectId, short accountIndex, int requestCode, int setNumber, tagTradeAnsHead* head,
               int recordSize, void* destination, int most, short number) const {
  if (head) {
    *head = tagTradeAnsHead{};
    head->nSize = sizeof *head;
  }
  tagTradeReadReq block = MakeReadBlock(connectId, accountIndex, requestCode, setNumber, head, recordSize);
  block.nNumber = number;
  const LONG read = CallTradeCtrl(tradectrl::kRead, reinterpret_cast<WPARAM>(&block), 0,
                                  static_cast<char*>(destination), most);
  return read < 0 ? 0 : static_cast<int>(read);
}

short Road::Answered(LPARAM announcement) {
  const short number = tradectrl::AnnouncedNumber(announcement);
  const auto sent = m_sent.find(number);
  if (number == 0 || sent == m_sent.end() || sent->second.requestCode != HIWORD(announcement) ||
      sent->second.accountIndex != static_cast<short>(LOWORD(announcement)))
    return 0;
  m_sent.erase(sent);
  return number;
}

bool Road::IsWaiting(int requestCode, int accountIndex) const {
  return std::ranges::any_of(m_sent, [&](const auto& sent) {
    return sent.second.requestCode == requestCode && sent.second.accountIndex == accountIndex;
  });
}

int Road::CheckTimeOuts(std::int64_t nowSeconds) {
  const auto late = std::erase_if(m_sent, [&](const auto& sent) {
    if (nowSeconds - sent.second.seconds < m_nTimeOut) return false;
    CallTradeCtrl(tradectrl::kGiveUp, static_cast<WPARAM>(sent.second.connectId), sent.first, nullptr, 0);
    return true;
  });
  if (late) Status(kStatusFailed, kTimedOutText);
  return static_cast<int>(late);
}

void Road::Status(int state, LPCSTR text) const {
  if (m_owner && ::IsWindow(m_owner))
    ::SendMessage(m_owner, kStatusTextMessage, reinterpret_cast<WPARAM>(text), static_cast<LPARAM>(state));
}

}  // namespace ordwin
