/*
 * Sends requests and reads answers through the function view, with a scripted trading control
 * behind it that records what it receives. On the way down, SendRequest and ReadAnswer pack their
 * arguments into fixed blocks, which the tests compare field by field. On the way back, the
 * control's answer message reaches the view, which checks the connection against the current
 * session, refreshes the shareholder records for code 1020 and then posts a processor code. Status
 * changes take a side path: they are stored in the session's m_Status and its address is posted.
 * Posted codes are taken with TakeProcessors after a step, before the next one adds its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "tests/support/TradeCtrlStandIn.h"

namespace {

using kestrotest::SessionTest;

// Copies the bytes out with memcpy, so the offset needs no alignment and the check does not depend
// on the struct's member names. The caller must keep offset + sizeof(T) within the object.
template <typename T>
T At(const void* bytes, int offset) {
  T value{};
  std::memcpy(&value, static_cast<const char*>(bytes) + offset, sizeof value);
  return value;
}

// Puts a connection ID or request code into bits 16 to 31 and leaves the low word 0, so
// HighWords(1010) is 0x03F20000.
LPARAM HighWords(int high) { return static_cast<LPARAM>(static_cast<std::uintptr_t>(high) << 16); }

class RequestRoadTest : public SessionTest {};

TEST_F(RequestRoadTest, SendBlockCarriesTheRequestAtItsFixedOffsets) {
  struct Case {
    const char* name;
    short accountIndex;
    int requestCode;
    const char* route;
    int dataFlag;
    int dataSize;
    std::string routeBytes;  // the 8 bytes at 32
  };
  // The route strings are built with an explicit length of 8, since a plain literal would end at
  // the first zero byte. "ROUTE12345" keeps "ROUTE123" and fills all 8 bytes, leaving no
  // terminator. Index -2 starts as a short and must arrive as the int -2, sign included.
  const Case cases[] = {
      {"order of account 3", 3, 1010, "SZR01", 1, 238, std::string("SZR01\0\0\0", 8)},
      {"negative index widened, long route cut", -2, 1015, "ROUTE12345", 1, 170, "ROUTE123"},
      {"branch query without a record", 0, 1001, "", 0, 0, std::string(8, '\0')},
  };
  const HWND reply = view_->GetSafeHwnd();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.sent.clear();
    // Two bytes larger than the longest data size in the table, 238, so the control can copy the
    // record without reading past it.
    const char record[240] = {'R'};
    short out = 0;
    EXPECT_EQ(view_->SendRequest(reply, tradectrl::kAnswerMessage, 0, kConnectId, c.accountIndex, c.requestCode, c.route,
                                 c.dataSize ? record : nullptr, c.dataFlag, c.dataSize, &out),
              1);
    EXPECT_EQ(out, control_.lastNumber) << "the block's out value, the request's number, comes back";
    ASSERT_EQ(control_.sent.size(), 1u);
    const tagTradeSendReq& block = control_.sent[0].block;
    EXPECT_EQ(At<int>(&block, 0), 50);
    EXPECT_EQ(At<int>(&block, 4), 0);
    EXPECT_EQ(At<int>(&block, 8), kConnectId);
    EXPECT_EQ(At<int>(&block, 12), c.accountIndex);
    EXPECT_EQ(At<int>(&block, 16), c.requestCode);
    EXPECT_EQ(At<int>(&block, 20), 0);
    EXPECT_EQ(At<int>(&block, 24), c.dataFlag);
    EXPECT_EQ(At<int>(&block, 28), c.dataSize);
    // Compared as 8 raw bytes, because a full-length route has no terminating zero and a string
    // read would run on into the message number at offset 40.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block) + 32, 8), c.routeBytes);
    // The reply message and the reply window travel in the block itself, the window as a 32-bit
    // value; the control needs both to announce the answer.
    EXPECT_EQ(At<int>(&block, 40), 0x5013);
    EXPECT_EQ(At<DWORD>(&block, 44), HandleToUlong(reply));
    EXPECT_EQ(control_.sent[0].record.size(), static_cast<std::size_t>(c.dataSize));
  }
}

TEST_F(RequestRoadTest, ReadAnswerCountsThenCopiesThroughTheReadBlock) {
  kestrotest::ScriptedAnswerSet set;
  set.recordSize = 4;
  // Three 4-byte little-endian records, 1, 2 and 3. The length 12 is given because the text holds
  // zero bytes.
  set.records = std::string("\1\0\0\0\2\0\0\0\3\0\0\0", 12);
  set.message = "ok";
  control_.SetAnswer(kConnectId, 1024, 1, set);

  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  // No buffer and room for 0 records asks for the count alone: 12 bytes / 4 per record = 3. The
  // header is still filled.
  EXPECT_EQ(view_->ReadAnswer(kConnectId, -1, 1024, 1, &head, 4, nullptr, 0), 3);
  EXPECT_STREQ(head.szCode, "000");
  ASSERT_EQ(control_.reads.size(), 1u);
  const tagTradeReadReq& block = control_.reads[0];
  // The unary plus yields a temporary, so the macro binds its reference to that and not to a block
  // member that may be unaligned.
  EXPECT_EQ(+block.nSize, static_cast<int>(sizeof(tagTradeReadReq)));
  EXPECT_EQ(+block.nAccountIndex, -1);
  EXPECT_EQ(+block.nSet, 1);
  EXPECT_EQ(+block.nRequestCode, 1024);
  EXPECT_EQ(+block.nRecordSize, 4);
  EXPECT_EQ(block.pHead, &head);
  EXPECT_EQ(+block.nHeadSize, 96);

  // Room for two of the three records: the first two are copied and the result is the number
  // copied, not the number held. The null header shows that a caller may do without one.
  int numbers[2] = {};
  EXPECT_EQ(view_->ReadAnswer(kConnectId, -1, 1024, 1, nullptr, 4, numbers, 2), 2) << "at most the room given";
  EXPECT_EQ(numbers[1], 2);
}

TEST_F(RequestRoadTest, WithoutTheControlNothingIsSentOrRead) {
  // A default-constructed control object stands for a control that was not created; both calls
  // must then return 0 without reaching the old one.
  view_->m_pTradeCtrl = CKestro_TradeCtrl();
  EXPECT_EQ(view_->SendRequest(nullptr, 0x5013, 0, kConnectId, 0, 1010, "R", nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(view_->ReadAnswer(kConnectId, 0, 1010, 0, nullptr, 87, nullptr, 0), 0);
  EXPECT_TRUE(control_.calls.empty());
}

TEST_F(RequestRoadTest, RefusedSendShowsTheFailureInTheStatus) {
  control_.sendResult = 0;
  char record[238] = {};
  // A refused send just returns 0. Showing the failure is the caller's part, which the next line
  // plays.
  ASSERT_EQ(view_->SendRequest(view_->GetSafeHwnd(), 0x5013, 0, kConnectId, 0, 1010, "R", record, 1, 238, nullptr), 0);
  EXPECT_NE(view_->SetRequestStatus(kestro::kStatusFailed, 1010, kestro::kSendFailedText), 0);
  EXPECT_EQ(+session_->m_Status.nState, 2);
  EXPECT_STREQ(session_->m_Status.szText, "发送失败...");
}

TEST_F(RequestRoadTest, StatusTextsFollowStateAndRequestCode) {
  // With two bytes per character the text is 200 bytes long. The expected 126 bytes are 63 whole
  // characters; a 127th byte would be half of the next one.
  const std::string hundredWide = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "中";
    return text;
  }();
  struct Case {
    const char* name;
    int state;
    int requestCode;
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"done leaves the banner", 1, 1023, nullptr, "股市有风险 入市需谨慎"},
      {"failed without text: banner", 2, 1010, nullptr, "股市有风险 入市需谨慎"},
      {"sending a known code", 0, 1023, nullptr, "正在进行持仓查询,请稍候..."},
      {"sending the branch query", 0, 1001, nullptr, "正在营业部信息查询,请稍候..."},
      {"sending any other code is numbered", 0, 1099, nullptr, "正在进行[1099]请求,请稍候..."},
      {"a given text wins", 0, 1023, "自定义", "自定义"},
      {"a long text is cut before a split character", 2, 1010, hundredWide.c_str(), hundredWide.substr(0, 126)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(view_->SetRequestStatus(c.state, c.requestCode, c.text), 0);
    EXPECT_EQ(+session_->m_Status.nState, c.state);
    EXPECT_EQ(std::string(session_->m_Status.szText), c.expected);
    const auto posted = TakeProcessors();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, kestro::kProcessorStatusChanged);
    // The message carries the address of the session's status, not a copy, so a window that
    // handles it reads the status as it is at that time.
    EXPECT_EQ(posted[0].second, reinterpret_cast<LPARAM>(&session_->m_Status));
  }

  view_->m_pCurSession = nullptr;
  EXPECT_EQ(view_->SetRequestStatus(0, 1023, nullptr), 0) << "no session, no status";
  EXPECT_TRUE(TakeProcessors().empty());
}

TEST_F(RequestRoadTest, AnswersReachTheViewOnlyForTheCurrentSessionsConnections) {
  struct Case {
    const char* name;
    WPARAM wParam;
    bool reaches;
  };
  // The connection ID sits in the high word of wParam. The low word, 3 in the last case, must not
  // disturb the match.
  const Case cases[] = {
      {"wParam 0 is ignored", 0, false},
      {"another session's connection", static_cast<WPARAM>(HighWords(9)), false},
      {"this session's connection", static_cast<WPARAM>(HighWords(kConnectId) | 3), true},
  };
  const LPARAM lParam = HighWords(1010) | 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view answers 1 in all three cases, so the sender cannot tell from the result whether the
    // answer was passed on.
    EXPECT_EQ(::SendMessage(view_->GetSafeHwnd(), tradectrl::kAnswerMessage, c.wParam, lParam), 1);
    const auto posted = TakeProcessors();
    if (!c.reaches) {
      EXPECT_TRUE(posted.empty());
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, kestro::kProcessorAnswer);
    EXPECT_EQ(posted[0].second, lParam) << "the answer's lParam unchanged";
  }
}

TEST_F(RequestRoadTest, HoldersAnswerRefreshesTheSessionBeforeTheWindowsHear) {
  control_.holders[kConnectId] = {kestrotest::Holder(kConnectId, 11, 0, "A001")};
  ::SendMessage(view_->GetSafeHwnd(), tradectrl::kAnswerMessage, static_cast<WPARAM>(HighWords(kConnectId)),
                HighWords(1020));
  EXPECT_EQ(session_->m_nHolderCount, 1) << "refreshed when the processor code is posted";
  ASSERT_EQ(TakeProcessors().size(), 1u);

  ::SendMessage(view_->GetSafeHwnd(), tradectrl::kAnswerMessage, static_cast<WPARAM>(HighWords(kConnectId)),
                HighWords(1010));
  // The 1020 answer already accounts for both calls, so a total of 2 after the 1010 answer means
  // that one added none.
  EXPECT_EQ(control_.CallsOf({tradectrl::kHolders}).size(), 2u) << "only 1020 reads the holders (count, copy)";
}

// wParam points to the text and lParam is the state. Without a text the message is dropped whole:
// state 1 in the second message must not replace state 2.
TEST_F(RequestRoadTest, StatusTextMessageSetsTheSessionStatus) {
  ::SendMessage(view_->GetSafeHwnd(), kestro::kMsgStatusText, reinterpret_cast<WPARAM>("外部状态"), 2);
  EXPECT_EQ(+session_->m_Status.nState, 2);
  EXPECT_STREQ(session_->m_Status.szText, "外部状态");
  EXPECT_EQ(TakeProcessors().size(), 1u);

  ::SendMessage(view_->GetSafeHwnd(), kestro::kMsgStatusText, 0, 1);
  EXPECT_EQ(+session_->m_Status.nState, 2) << "no text changes nothing";
  EXPECT_TRUE(TakeProcessors().empty());
}

}  // namespace
