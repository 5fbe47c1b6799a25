/*
 * Sends queued records one by one and matches each answer to the head by a tag. An entry goes from
 * waiting to sent to handed out, and is removed by OnNextRequest, a failure or the time-out. Each
 * of these removals leads on to SendNextRequest, so the queue keeps moving. Window messages sent
 * from here can call back into the queue, so the entry's state is set before they go out.
 */
#include "queue/RequestQueue.h"

#include <algorithm>

#include "queue/RequestBody.h"
#include "queue/SyncRequest.h"
#include "ticklon/ZuZavuNode.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "win/window.h"
#include "win/wnd.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"

namespace {

constexpr UINT_PTR kTimeOutTimerId = 1;
constexpr char kTimeOutReason[] = "请求超时";

std::uint64_t NowMs() { return win::CurrentClock().MonotonicMs(); }

// A response without the flag is left alone, since this receiver does not own it.
void DeleteIfOurs(CResponse* response) {
  if (response && (response->m_dwFlags & CResponse::kDeletedByReceiver)) delete response;
}

// The request the record describes; body is its "Business" node unless the record carries a raw body.
void FillRequest(const CZuZavuNode& record, CQorNode& body, CClntRequest& request) {
  request.SetOperation(win::FieldText(record.m_szName).c_str());
  request.SetRoute(win::FieldText(record.m_szRoute).c_str());
  // The stated length is capped at the bytes really held: 500 stated with 200 present sends 200.
  const int rawLength = std::min<int>(record.m_nRawLength, static_cast<int>(record.m_strRawBody.size()));
  // Path entries win over a raw body; the raw text is used only when there are none.
  if (record.GetPathCount() == 0 && rawLength > 0) {
    request.SetRawText(record.m_strRawBody.c_str(), rawLength);
  } else {
    BuildRequestBody(record, body);
    // Only a pointer is stored, so the body must outlive the sending. SendHead keeps both as
    // locals for that reason.
    request.m_pBody = &body;
  }
  request.m_nMode = record.m_nMode;
}

}  // namespace

// The hidden window every queued request is answered to.
class CRequestQueue::CAnswerWnd : public CWnd {
 public:
  explicit CAnswerWnd(CRequestQueue& queue) : m_queue(queue) {
    CreateEx(0, nullptr, "RequestQueue", WS_OVERLAPPED, RECT{}, nullptr, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_QOR_RESPONSE) {
      m_queue.OnAnswer(reinterpret_cast<CResponse*>(wParam));
      return 0;
    }
    if (message == WM_TIMER && wParam == kTimeOutTimerId) {
      m_queue.OnTimeOutCheck();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CRequestQueue& m_queue;
};

CRequestQueue::CRequestQueue() : m_window(std::make_unique<CAnswerWnd>(*this)) {}

CRequestQueue::~CRequestQueue() {
  // Answers still on their way to the window would be lost with it.
  MSG pending{};
  while (::PeekMessageA(&pending, m_window->GetSafeHwnd(), WM_QOR_RESPONSE, WM_QOR_RESPONSE, PM_REMOVE))
    DeleteIfOurs(reinterpret_cast<CResponse*>(pending.wParam));
  m_window->DestroyWindow();
}

const CZuZavuNode* CRequestQueue::GetHead() const {
  return m_entries.empty() ? nullptr : m_entries.front().record.get();
}

bool CRequestQueue::Holds(const CZuZavuNode* record) const {
  return std::ranges::any_of(m_entries, [record](const Entry& entry) { return entry.record.get() == record; });
}

void CRequestQueue::QueueRequest(CZuZavuNode* record) {
  if (!record || Holds(record)) return;
  // Noted before the push: if other records were there, the head is in flight or about to be sent,
  // and this one has to wait.
  const bool wasEmpty = m_entries.empty();
  m_entries.push_back(Entry{std::unique_ptr<CZuZavuNode>(record)});
  if (wasEmpty) SendNextRequest();
}

void CRequestQueue::SendNextRequest() {
  // A failed SendHead has already removed its record, so the next pass sees the one behind it. The
  // loop ends with a head in flight or an empty queue.
  while (!m_entries.empty() && !m_entries.front().sent) {
    if (SendHead()) return;
  }
}

bool CRequestQueue::SendHead() {
  Entry& head = m_entries.front();
  CQorNode body("Business");
  CClntRequest request;
  FillRequest(*head.record, body, request);
  // Every send takes a new tag, starting at 1. If request 4 timed out and 5 is now the head, the
  // late answer tagged 4 does not match and cannot be taken for the answer to 5.
  head.tag = ++m_nLastTag;
  request.m_dwContext = head.tag;
  request.m_hReplyWnd = m_window->GetSafeHwnd();

  // Zeroed, so a failure that writes no reason yields an empty text.
  char reason[kReasonBufferSize] = {};
  const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                           reinterpret_cast<WPARAM>(&request), 0, reason,
                                                           kReasonBufferSize, nullptr);
  if (result < 0) {
    FailHead(reason);
    return false;
  }
  head.sent = true;
  head.deadline = NowMs() + kAnswerTimeOutMs;
  // The deadline is only looked at on these ticks, so a time-out is noticed up to about a second
  // late, or later if the thread is busy.
  m_window->SetTimer(kTimeOutTimerId, kTimeOutCheckMs);
  // Comes after sent is set: a handler that calls SendNextRequest would otherwise send the same
  // head twice.
  Notify(*head.record, true);
  return true;
}

void CRequestQueue::OnAnswer(CResponse* response) {
  if (!response) return;
  if (m_entries.empty() || !m_entries.front().sent || m_entries.front().answerHandedOut ||
      response->m_dwContext != m_entries.front().tag) {
    DeleteIfOurs(response);  // the answer of a request given up on
    return;
  }
  Entry& head = m_entries.front();
  // The request travelled with the queue's tag; the reply window expects the context its own
  // record was given.
  response->m_dwContext = head.record->m_dwContext;
  if (!::IsWindow(head.record->m_hReplyWnd)) {
    DeleteIfOurs(response);
    DropHead();
    SendNextRequest();
    return;
  }
  // Set before the message because the handler may lead to OnNextRequest before SendMessage
  // returns, and that call does nothing without the flag. It may also remove the entry, so head
  // must not be used after the call.
  head.answerHandedOut = true;
  ::SendMessage(head.record->m_hReplyWnd, WM_QOR_RESPONSE, reinterpret_cast<WPARAM>(response), 0);
}

void CRequestQueue::OnNextRequest() {
  if (m_entries.empty() || !m_entries.front().answerHandedOut) return;
  DropHead();
  SendNextRequest();
}

// The timer may still be running; its next tick finds the queue empty and stops it.
void CRequestQueue::Clear() { m_entries.clear(); }

void CRequestQueue::OnTimeOutCheck() {
  if (m_entries.empty() || !m_entries.front().sent) {
    m_window->KillTimer(kTimeOutTimerId);
    return;
  }
  const Entry& head = m_entries.front();
  if (NowMs() < head.deadline) return;
  if (head.answerHandedOut) {
    DropHead();  // answered, but its window never moved the queue on
  } else {
    FailHead(kTimeOutReason);
  }
  SendNextRequest();
}

void CRequestQueue::FailHead(LPCSTR reason) {
  CZuZavuNode& record = *m_entries.front().record;
  // The text is stored before the notice because the handler reads it from the record, which lives
  // until DropHead.
  record.SetFailureText(reason);
  Notify(record, false);
  DropHead();
}

void CRequestQueue::DropHead() {
  // A notify handler may have queued behind the head, never removed it: the head is still the front.
  m_entries.pop_front();
  if (m_entries.empty()) m_window->KillTimer(kTimeOutTimerId);
}

void CRequestQueue::Notify(const CZuZavuNode& record, bool sent) {
  if (!record.m_bNotify || !::IsWindow(record.m_hReplyWnd)) return;
  ::SendMessage(record.m_hReplyWnd, kMsgRequestNotify, sent ? 1 : 0,
                reinterpret_cast<LPARAM>(const_cast<CZuZavuNode*>(&record)));
}

CString RequestFailureText(const CZuZavuNode& record) {
  const std::string failure = win::FieldText(record.m_szFailureText);
  CString text;
  text.Format("%s：\n%s！", win::FieldText(record.m_szErrorPrefix).c_str(),
              failure.empty() ? win::FieldText(record.m_szBoxTitle).c_str() : failure.c_str());
  return text;
}
