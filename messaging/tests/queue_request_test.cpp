/*
 * Tests a request queue that keeps one request in flight, the send that waits for its answer, and
 * the building of request bodies. Handlers registered on the host's client resource log what
 * reaches them in sent_, while a requester window logs notices and answers in heard. QueueRequest
 * sends at once when nothing is in flight; the answer stays a posted message until Pump runs, then
 * the requester posts kMsgNextRequest to its panel, whose handler calls OnNextRequest. Time-outs
 * depend on a manual clock that the tests advance themselves. The body tests use no host and call
 * BuildRequestBody directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "murmelo_test_support.h"
#include "queue/RequestBody.h"
#include "queue/RequestQueue.h"
#include "queue/SyncRequest.h"
#include "ticklon/ZuZavuNode.h"
#include "win/clock.h"
#include "win/window.h"
#include "win/wnd.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"

namespace {

using zylhost::QorAnswer;

constexpr char kRoute[] = "000001";

// A requesting window as the module's windows are: it hears the notices, and on an answer it posts
// kMsgNextRequest to the panel (here: straight to the queue) unless told to stay silent.
class RequesterWnd : public CWnd {
 public:
  explicit RequesterWnd(CRequestQueue& queue) : m_queue(queue) {
    CreateEx(0, nullptr, "requester", WS_OVERLAPPED, RECT{}, nullptr, 0);
  }
  std::vector<std::string> heard;
  bool postsNext = true;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_QOR_RESPONSE) {
      auto* answer = reinterpret_cast<CResponse*>(wParam);
      // The context is logged because it must come back unchanged: a record queued with 7 is heard
      // as "answer First 7".
      heard.push_back(std::string("answer ") + answer->m_szName + " " + std::to_string(answer->m_dwContext));
      // Posted rather than called, so this handler has finished with the answer before the queue
      // moves on to the next record.
      if (postsNext) m_panel.PostMessage(kMsgNextRequest);
      // The flag decides ownership: with kDeletedByReceiver set this window has to free the
      // answer, otherwise it leaves the pointer alone.
      if (answer->m_dwFlags & CResponse::kDeletedByReceiver) delete answer;
      return 0;
    }
    if (message == kMsgRequestNotify) {
      const auto* record = reinterpret_cast<const CZuZavuNode*>(lParam);
      // A zero wParam marks a failed send, and only then is the failure text added. The text is
      // copied into heard, so nothing here keeps the record pointer.
      heard.push_back((wParam ? "sent " : "failed ") + std::string(record->m_szName) +
                      (wParam ? "" : " " + std::string(RequestFailureText(*record).GetString())));
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  // The panel's handler of kMsgNextRequest.
  class PanelWnd : public CWnd {
   public:
    explicit PanelWnd(CRequestQueue& queue) : m_queue(queue) {
      CreateEx(0, nullptr, "panel", WS_OVERLAPPED, RECT{}, nullptr, 0);
    }

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message != kMsgNextRequest) return CWnd::WindowProc(message, wParam, lParam);
      m_queue.OnNextRequest();
      return 0;
    }

   private:
    CRequestQueue& m_queue;
  };

  CRequestQueue& m_queue;
  // Has to stay below m_queue: members are built in declaration order and this initialiser reads
  // the reference.
  PanelWnd m_panel{m_queue};
};

class RequestQueueTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    MurmeloRootTest::SetUp();
    clock_ = &win::UseManualClock();
    auto client = std::make_unique<zylhost::CZylQorClientResource>();
    // The raw pointer is taken before the move hands the resource to the host, so the tests can
    // still add handlers through it.
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "服务器连接", std::move(client)));
    client_->AddServer({"演示服务器", kRoute, "me", "127.0.0.1:8702", true});
    // The loop variable points at string literals, so the handlers can capture it by value and use
    // it long after the loop has ended. An operation outside this list has no handler, which is
    // how the failure tests provoke a refused send.
    for (const char* operation : {"First", "Second", "Third"})
      client_->SetHandler(operation, [this, operation](const CClntRequest& request) -> QorAnswer {
        sent_.push_back(operation + std::string(" ") + request.m_pBody->ConvertToXML().GetString());
        return std::make_unique<CQorNode>("Answer");
      });
  }
  void TearDown() override {
    // The host goes down first, while the manual clock and the base fixture are still in place.
    host_.Shutdown();
    win::UseRealClock();
    MurmeloRootTest::TearDown();
  }

  // Builds a heap record whose body repeats the operation name, so an entry in sent_ shows whose
  // body was sent. The tests pass the pointer to QueueRequest and do not delete it themselves.
  CZuZavuNode* Record(const char* operation, DWORD_PTR context = 0) {
    auto* record = new CZuZavuNode;
    record->SetName(operation);
    record->SetRoute(kRoute);
    record->SetErrorPrefix("发送失败");
    record->m_hReplyWnd = requester_.GetSafeHwnd();
    record->m_dwContext = context;
    record->AddMultiLevelNode("User/UserID", operation);
    return record;
  }
  void Pump() { win::PumpMessages(); }
  // Removes the answer on its way, as a server that never answers.
  static void LoseTheAnswerInTransit() {
    MSG message{};
    // The equal lower and upper filter values take out just one WM_QOR_RESPONSE and leave other
    // posted messages in place. Once removed, the message reaches no window, so the answer it
    // carries has to be deleted here.
    ASSERT_TRUE(::PeekMessageA(&message, nullptr, WM_QOR_RESPONSE, WM_QOR_RESPONSE, PM_REMOVE));
    delete reinterpret_cast<CResponse*>(message.wParam);
  }

  win::ManualClock* clock_ = nullptr;
  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
  std::vector<std::string> sent_;
  CRequestQueue queue_;
  // Declared after queue_ because it holds a reference to it; destruction runs in reverse, so the
  // window goes before the queue.
  RequesterWnd requester_{queue_};
};

TEST_F(RequestQueueTest, OneRequestInFlightAdvancingOnEachAnswer) {
  queue_.QueueRequest(Record("First", 7));
  queue_.QueueRequest(Record("Second", 8));
  queue_.QueueRequest(Record("Third", 9));
  queue_.QueueRequest(nullptr);
  EXPECT_EQ(sent_, std::vector<std::string>{"First <Business><User><UserID>First</UserID></User></Business>"});
  // The count includes the request in flight: one sent and two waiting make 3, and the null
  // pointer adds nothing.
  EXPECT_EQ(queue_.GetCount(), 3);
  queue_.OnNextRequest();  // a stray advance before any answer moves nothing
  EXPECT_EQ(queue_.GetCount(), 3);
  Pump();
  EXPECT_EQ(sent_.size(), 3u);
  EXPECT_EQ(queue_.GetCount(), 0);
  EXPECT_EQ(requester_.heard, (std::vector<std::string>{"sent First", "answer First 7", "sent Second",
                                                          "answer Second 8", "sent Third", "answer Third 9"}));
  queue_.OnNextRequest();  // with an empty queue: nothing
}

TEST_F(RequestQueueTest, ARecordQueuedAgainIsRefusedAndSentOnce) {
  CZuZavuNode* first = Record("First");
  CZuZavuNode* second = Record("Second");
  queue_.QueueRequest(first);
  queue_.QueueRequest(second);
  queue_.QueueRequest(first);   // in flight
  queue_.QueueRequest(second);  // waiting
  // Two records and not four: neither repeated pointer was taken in a second time.
  EXPECT_EQ(queue_.GetCount(), 2);
  Pump();
  EXPECT_EQ(requester_.heard,
            (std::vector<std::string>{"sent First", "answer First 0", "sent Second", "answer Second 0"}));
  EXPECT_EQ(queue_.GetCount(), 0);
}

TEST_F(RequestQueueTest, FailingSendsAreNotifiedAndDropped) {
  // No handler exists for this name, so the send fails inside QueueRequest and the record is gone
  // before any message is pumped.
  queue_.QueueRequest(Record("Unknown1"));
  EXPECT_EQ(queue_.GetCount(), 0);
  CZuZavuNode* quiet = Record("Unknown2");
  // With notices off, the failure of this record leaves no entry in heard, yet the queue must
  // still pass over it to reach Second.
  quiet->m_bNotify = FALSE;
  queue_.QueueRequest(Record("First"));
  queue_.QueueRequest(quiet);
  queue_.QueueRequest(Record("Second"));
  Pump();
  // The failure text is the record's error prefix, a colon and line break, then the reason closed
  // by an exclamation mark.
  EXPECT_EQ(requester_.heard, (std::vector<std::string>{"failed Unknown1 发送失败：\n服务器不能处理请求：Unknown1！",
                                                          "sent First", "answer First 0", "sent Second",
                                                          "answer Second 0"}));
  EXPECT_EQ(queue_.GetCount(), 0);
}

TEST_F(RequestQueueTest, AnAnswerThatNeverComesFailsAfterTheTimeOut) {
  queue_.QueueRequest(Record("First"));
  queue_.QueueRequest(Record("Second"));
  // This works before any Pump because the answer to First is already in the message queue when
  // QueueRequest returns.
  LoseTheAnswerInTransit();
  // One second short of the limit nothing may happen; the next 1000 ms reach it exactly, and that
  // is enough to fail First and send Second.
  clock_->Advance(CRequestQueue::kAnswerTimeOutMs - 1000);
  Pump();
  EXPECT_EQ(sent_.size(), 1u);
  clock_->Advance(1000);
  Pump();
  EXPECT_EQ(requester_.heard, (std::vector<std::string>{"sent First", "failed First 发送失败：\n请求超时！",
                                                          "sent Second", "answer Second 0"}));
  EXPECT_EQ(queue_.GetCount(), 0);
}

TEST_F(RequestQueueTest, AnAnswerThatMovesNothingIsDroppedAfterTheTimeOut) {
  requester_.postsNext = false;
  queue_.QueueRequest(Record("First"));
  queue_.QueueRequest(Record("Second"));
  Pump();
  // Both answers would need an advance that never comes: First has been answered but still counts
  // as in flight, with Second waiting behind it.
  EXPECT_EQ(queue_.GetCount(), 2);
  clock_->Advance(CRequestQueue::kAnswerTimeOutMs);
  Pump();
  EXPECT_EQ(sent_.size(), 2u);
  // Second was sent when First was dropped. Its own answer moves nothing either, and the clock has
  // not run on, so it remains.
  EXPECT_EQ(queue_.GetCount(), 1);
}

TEST_F(RequestQueueTest, AGoneReplyWindowDoesNotStallTheQueue) {
  RequesterWnd dialog(queue_);
  CZuZavuNode* first = Record("First");
  first->m_hReplyWnd = dialog.GetSafeHwnd();
  queue_.QueueRequest(first);
  queue_.QueueRequest(Record("Second"));
  // The window disappears after First was sent but before its answer is delivered. The clock is
  // not advanced, so the queue has to go on to Second without the help of the time-out.
  dialog.DestroyWindow();
  Pump();
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(requester_.heard, (std::vector<std::string>{"sent Second", "answer Second 0"}));
  EXPECT_EQ(queue_.GetCount(), 0);
}

TEST_F(RequestQueueTest, RawBodiesGoAsTheyAre) {
  client_->SetHandler("Raw", [this](const CClntRequest& request) -> QorAnswer {
    sent_.push_back(std::string(request.m_strRawText.GetString()) + " " + std::to_string(request.m_dwFlags));
    return std::make_unique<CQorNode>("Answer");
  });
  auto* raw = new CZuZavuNode;
  raw->SetName("Raw");
  raw->SetRoute(kRoute);
  raw->m_hReplyWnd = requester_.GetSafeHwnd();
  // The text has 29 characters, so the given 1000 must be cut down to them.
  raw->SetRawBody("<Business><A>1</A></Business>", 1000);  // a length past the text is read as the text
  queue_.QueueRequest(raw);
  EXPECT_EQ(sent_, std::vector<std::string>{"<Business><A>1</A></Business> 65"});
}

TEST_F(RequestQueueTest, WaitRequestsGiveTheReasonOfAFailure) {
  // A handler answers with either a node or a string; the string is taken as the reason for a
  // refusal.
  client_->SetHandler("Refused", [](const CClntRequest&) -> QorAnswer { return std::string("没有权限"); });
  const struct {
    const char* operation;
    bool answered;
    const char* reason;
  } cases[] = {{"First", true, ""}, {"Refused", false, "没有权限"}, {"Unknown", false, "服务器不能处理请求：Unknown"}};
  for (const auto& c : cases) {
    CQorNode body("Business");
    CClntRequest request;
    request.SetOperation(c.operation);
    request.SetRoute(kRoute);
    request.m_pBody = &body;
    // Starts filled so that the successful case proves the reason is emptied, not merely left
    // untouched.
    CString reason = "stale";
    EXPECT_EQ(SendWaitRequest(request, reason), c.answered) << c.operation;
    EXPECT_EQ(reason, c.reason);
  }
}

// Returns the XML built from path and value pairs, added in the given order. No queue takes this
// record, so it can live on the stack.
CString BodyOf(const std::vector<std::pair<const char*, const char*>>& entries, int layout = 0) {
  CZuZavuNode record;
  record.m_nLayout = layout;
  for (const auto& [path, value] : entries) record.AddMultiLevelNode(path, value);
  CQorNode body("Business");
  BuildRequestBody(record, body);
  return body.ConvertToXML();
}

TEST(RequestBodyTest, Layouts) {
  EXPECT_EQ(BodyOf({{"Group/GroupID", "g1"}, {"Group/IsRoot", "true"}, {"Role/RoleID", "r"}, {"Rand", "true"}}),
            "<Business><Group><GroupID>g1</GroupID><IsRoot>true</IsRoot></Group><Role><RoleID>r</RoleID></Role>"
            "<Rand>true</Rand></Business>");
  // In the file list layout a repeated FileName opens a new File element, so b.txt does not join
  // a.txt and its ModifyTime. The Other/Thing entry does not appear in the result.
  EXPECT_EQ(BodyOf({{"InfoSort/InfoSortID", "5"},
                    {"Files/File/FileName", "a.txt"},
                    {"Files/File/ModifyTime", "2026-01-01"},
                    {"Other/Thing", "x"},
                    {"Files/File/FileName", "b.txt"}},
                   CZuZavuNode::kFileListLayout),
            "<Business><InfoSort><InfoSortID>5</InfoSortID></InfoSort><Files><File><FileName>a.txt</FileName>"
            "<ModifyTime>2026-01-01</ModifyTime></File><File><FileName>b.txt</FileName></File></Files></Business>");
}

}  // namespace
