// The queue of the module's background server requests: one request in flight at a time.
//
// A request is a CZuZavuNode record filled by its builder and queued here; the queue owns it from then on.
// The head is sent through "ZylQorClient" (code 12, posted mode); the others wait.  The queue's own hidden
// window receives every answer first and hands the answer of the head to the record's reply window, which
// (as every window that receives an answer) posts kMsgNextRequest to the main panel; the panel's handler
// calls OnNextRequest, which removes the head and sends the next.
//
// Messages to the record's reply window:
//   0x1401 (WM_QOR_RESPONSE)  the answer, wParam the CResponse, its context the record's
//   kMsgRequestNotify 0x3502  sent when the record's notify flag is set: wParam 1 sent, 0 failed (the
//                             record's failure text says why); lParam the record, valid during the call
//
// A request whose send fails is notified and dropped, and the next goes out at once.  So that nothing stalls
// the queue, the head fails after kAnswerTimeOutMs on the platform clock when its answer has not reached a
// window (the server never answered, or the reply window is gone): the same notice ("请求超时") and the next
// goes out.  An answer that comes after its request was dropped, and an answer whose reply window is gone,
// are deleted here; a stray kMsgNextRequest (no answer handed out) moves nothing.
//
// Used on the thread that made the queue (the user-interface thread) only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "win/cstring.h"
#include "win/types.h"
#include "zylfc/ClntRequest.h"

class CResponse;
class CWnd;
class CZuZavuNode;

constexpr UINT kMsgRequestNotify = 0x3502;
constexpr UINT kMsgNextRequest = 0x3503;

class CRequestQueue {
 public:
  // Longer than the server connection's own time-out, so its failed answer comes first when it has one.
  static constexpr std::uint64_t kAnswerTimeOutMs = (CClntRequest::kDefaultTimeOut + 10) * 1000ULL;
  static constexpr UINT kTimeOutCheckMs = 1000;

  CRequestQueue();
  ~CRequestQueue();
  CRequestQueue(const CRequestQueue&) = delete;
  CRequestQueue& operator=(const CRequestQueue&) = delete;

  // Takes the record (null: nothing) to the tail; into an empty queue it is sent at once.  A record the queue
  // holds already is refused: it keeps its one entry and stays the queue's.
  void QueueRequest(CZuZavuNode* record);
  // Sends the head unless it is in flight already; nothing for an empty queue.
  void SendNextRequest();
  // The answer of the head reached its window (kMsgNextRequest): the head goes and the next is sent.
  void OnNextRequest();
  // The user logged off: every record goes, unsent and unnotified, and the answer of one in flight is deleted
  // here when it comes, so nothing asked in his name is sent or shown after him.
  void Clear();

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The head record (the one in flight once sent); null for an empty queue.
  const CZuZavuNode* GetHead() const;

 private:
  class CAnswerWnd;
  struct Entry {
    std::unique_ptr<CZuZavuNode> record;
    DWORD_PTR tag = 0;              // the context the request travels with, to know its answer
    std::uint64_t deadline = 0;     // platform clock, while in flight
    bool sent = false;
    bool answerHandedOut = false;
  };

  bool Holds(const CZuZavuNode* record) const;
  // Sends the head; false when the send failed (the head is notified and dropped).
  bool SendHead();
  void OnAnswer(CResponse* response);
  void OnTimeOutCheck();
  void FailHead(LPCSTR reason);
  void DropHead();
  static void Notify(const CZuZavuNode& record, bool sent);

  std::deque<Entry> m_entries;
  DWORD_PTR m_nLastTag = 0;
  std::unique_ptr<CAnswerWnd> m_window;
};

// The text a requesting window shows for a failed record: "%s：\n%s！" with the record's error prefix and its
// failure text, the box title standing in for an empty failure text.
CString RequestFailureText(const CZuZavuNode& record);
