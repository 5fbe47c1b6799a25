// The request road end to end: a handler on a registered processor, answers pulled as the frame does.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>

#include <functional>
#include <memory>
#include <stdexcept>

#include "FakeDatabase.h"
#include "KernelTest.h"
#include "ServerHarness.h"
#include "keelbrin/DataConnectionPool.h"
#include "keelbrin/DealBase.h"
#include "win/window.h"
#include "zylxml/XmlTestShapes.h"

namespace keelbrin::testing {
namespace {

// A handler whose work and rights the test decides; it records what the road handed to it.
class ProbeHandler : public CDealBase {
 public:
  // The default work sends one success answer and reports the request as done. Tests replace it to
  // answer differently, throw, or keep the request.
  std::function<int(ProbeHandler&, int*)> work = [](ProbeHandler& self, int*) {
    self.ResponseUserReq(self.m_pRequest, "<Ok/>", 0, 1);
    return 1;
  };
  std::function<int(ProbeHandler&)> rights = [](ProbeHandler&) { return 1; };
  int dealReqCalls = 0;

  // Counts before calling the work, so a handler that throws is still recorded as having run.
  int DealReq(int* finished) override {
    ++dealReqCalls;
    return work(*this, finished);
  }
  int IsHasRight() override { return rights(*this); }

  using CDealBase::AssembleXML;
  using CDealBase::m_bGetTotal;
  using CDealBase::m_bNeedCheckRight;
  using CDealBase::m_nPageNo;
  using CDealBase::m_nPageSize;
  using CDealBase::m_pRequest;
  using CDealBase::ResponseDealReqFailed;
  using CDealBase::ResponseUserReq;
  using CDealBase::SendData;
};

class DealRoadTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    m_processor = m_server.Connect();
  }

  // Starts the kernel as the server program does, which empties the registry: the connection registers again.
  void InitKernel(CDataConnectionPool* pool, HWND monitor) {
    CDealBase::Init(pool, nullptr, monitor);
    CDealBase::AddProcessor(m_processor);
  }

  // Sets only the XML and leaves the other request fields at their defaults, which is where the
  // user U1 and the operation User!Qry in the expected texts come from.
  int Submit(ProbeHandler& handler, const std::string& xml) {
    ClientRequest request;
    request.xml = xml;
    return m_server.Submit(handler, m_processor, request);
  }

  // The only answer the request got.
  FrameBlock OnlyAnswer() {
    // Pulling takes the answers away, so a test that submits several requests can call this after
    // each one and see only the newest answer. A second answer to the same request fails the
    // count.
    std::vector<FrameBlock> answers = m_server.PullAll(m_processor);
    EXPECT_EQ(answers.size(), 1u);
    // Taking the front of an empty vector is undefined, so a missing answer is reported by the
    // count above and an empty block is returned.
    return answers.empty() ? FrameBlock() : answers.front();
  }

  static std::string Field(const FrameBlock& answer, const char* path) {
    return LoadAnswer(answer.bytes)->SelectSingleNode(path).GetText();
  }
  static std::string Attribute(const FrameBlock& answer, const char* name) {
    // The replacement text keeps a missing attribute distinguishable from one that is present but
    // empty.
    return LoadAnswer(answer.bytes)->SelectSingleNode("Response").GetAttribute(name).value_or("(none)");
  }

  ServerHarness m_server;
  CQorProcessor* m_processor = nullptr;
};

constexpr const char* kPlainRequest = "<Request><Business/></Request>";

TEST_F(DealRoadTest, BinaryBlockReachesTheHandlerAndComesBackBehindTheAnswer) {
  ProbeHandler handler;
  // The explicit length of 11 keeps the zero byte in the middle; built from the literal alone, the
  // string would end after "BINARY".
  const std::string block("BINARY\0DATA", 11);
  handler.work = [&](ProbeHandler& self, int*) {
    CSvrRequest* request = self.m_pRequest;
    // The block is not copied out for the handler: pData points into the request's own buffer, at
    // the content offset counted from the start of the XML.
    EXPECT_EQ(request->pData, request->pXML + 600);
    EXPECT_EQ(std::string(request->pData, static_cast<std::size_t>(request->nDataLen)), block);
    char* answer = nullptr;
    // The length returned by AssembleXML covers text, padding and block, and SendData needs it
    // because the block contains a zero byte. The buffer is passed on and not released here.
    const int length = self.AssembleXML(request, "<Echo/>", request->pData, request->nDataLen, &answer, 0, 1);
    EXPECT_EQ(self.SendData(answer, length, 1, 1), 1);
    return 1;
  };
  ClientRequest request;
  request.xml = "<Request incdata=\"true\" contentoffset=\"600\"><Business/></Request>";
  request.block = block;
  request.blockOffset = 600;
  EXPECT_EQ(m_server.Submit(handler, m_processor, request), 1);
  EXPECT_EQ(handler.IsSucceeded(), 1);

  const FrameBlock answer = OnlyAnswer();
  const std::size_t textLength = std::strlen(answer.bytes.c_str());
  const int length = std::stoi(Attribute(answer, "length"));
  EXPECT_EQ(Attribute(answer, "incdata"), "true");
  // The offset of the answer does not follow the 600 of the request. The answer's XML is short, so
  // its block starts at the lower bound of 512, and 11 bytes follow.
  EXPECT_EQ(Attribute(answer, "contentoffset"), "512");
  EXPECT_EQ(answer.bytes.size(), 512u + 11u);
  EXPECT_GT(static_cast<std::size_t>(length), textLength);  // the placeholders were longer than the numbers
  EXPECT_EQ(answer.bytes.substr(textLength, 512 - textLength), std::string(512 - textLength, '\0'));
  EXPECT_EQ(answer.bytes.substr(512), block);
  EXPECT_EQ(answer.id, 7u);
  EXPECT_EQ(answer.name, "ans");
  EXPECT_EQ(Field(answer, "Response/Head/Code"), "1");
}

TEST_F(DealRoadTest, MalformedRequestGetsOneFailureAnswerWithLineAndColumn) {
  ProbeHandler handler;
  // Submit returns 1 because the request is finished, even though it failed; the outcome has to be
  // read from IsSucceeded.
  EXPECT_EQ(Submit(handler, "<Request>\n<Business></Request>"), 1);
  EXPECT_EQ(handler.IsSucceeded(), 0);
  EXPECT_EQ(handler.dealReqCalls, 0);
  const FrameBlock answer = OnlyAnswer();
  EXPECT_EQ(Field(answer, "Response/Head/Code"), "-1");
  const std::string message = Field(answer, "Response/Head/Msg");
  // Comparing the result of rfind with 0 is a prefix test. Both tags on the second line are ten
  // characters long, so the error is reported at column 21, just behind the closing tag.
  EXPECT_EQ(message.rfind("解析用户请求失败！\n行: 2 列: 21 ", 0), 0u) << Utf8(message);
  EXPECT_NE(message.find("mismatch"), std::string::npos);
  EXPECT_EQ(answer.bytes.back(), '\0');
  EXPECT_EQ(answer.bytes.size(), std::strlen(answer.bytes.c_str()) + 1);
  EXPECT_EQ(ReadLog(), "");  // a thrown text is answered, not logged
}

// One element with 40,000 attributes kept libxml2 busy for seconds before any right was checked.
TEST_F(DealRoadTest, RequestOutsideTheShapeLimitsGetsTheMalformedRequestAnswerUnparsed) {
  ProbeHandler handler;
  int rightChecks = 0;
  // The counter is returned after being raised, so the callback would grant the right if it were
  // asked. A count of 0 then shows that the request was turned away before that step.
  handler.rights = [&rightChecks](ProbeHandler&) { return ++rightChecks; };
  EXPECT_EQ(Submit(handler, zylxml::testing::FortyThousandAttributes("Request")), 1);
  EXPECT_EQ(handler.IsSucceeded(), 0);
  EXPECT_EQ(handler.dealReqCalls, 0);
  EXPECT_EQ(rightChecks, 0);
  const FrameBlock answer = OnlyAnswer();
  EXPECT_EQ(Field(answer, "Response/Head/Code"), "-1");
  const std::string message = Field(answer, "Response/Head/Msg");
  // Line and column are both 0 because the document was refused before the parser had any position
  // to report.
  EXPECT_EQ(message.rfind("解析用户请求失败！\n行: 0 列: 0 ", 0), 0u) << Utf8(message);
  EXPECT_NE(message.find("attributes"), std::string::npos);
}

struct EnvelopeCase {
  const char* xml;
  const char* message;  // the failure answered; null when the handler runs
};

// Runs the request's outer element through the road. Each case ends in exactly one answer: either
// the given failure text with the handler untouched, or the handler's own answer with no data
// pointer set.
class EnvelopeTest : public DealRoadTest, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeTest, AnswersEnvelopeFailuresWithoutRunningTheHandler) {
  ProbeHandler handler;
  Submit(handler, GetParam().xml);
  const FrameBlock answer = OnlyAnswer();
  if (GetParam().message == nullptr) {
    EXPECT_EQ(handler.dealReqCalls, 1);
    EXPECT_EQ(m_server.LastRequest().pData, nullptr);
    EXPECT_EQ(Field(answer, "Response/Head/Code"), "1");
  } else {
    EXPECT_EQ(handler.dealReqCalls, 0);
    EXPECT_EQ(Field(answer, "Response/Head/Msg"), GetParam().message);
  }
}

// The flag is compared exactly, so "TRUE" counts as no data and its bad offset is not even looked
// at. With "true", a missing offset has its own message, while zero, negative, non-numeric and too
// large ones share another.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeTest,
    ::testing::Values(EnvelopeCase{"<Other/>", "无法找到标志“Request”"},
                      EnvelopeCase{"<Request incdata=\"true\"/>", "包含数据的XML请求必须指定数据偏移量！"},
                      EnvelopeCase{"<Request incdata=\"true\" contentoffset=\"0\"/>", "无效的数据偏移量！"},
                      EnvelopeCase{"<Request incdata=\"true\" contentoffset=\"-5\"/>", "无效的数据偏移量！"},
                      EnvelopeCase{"<Request incdata=\"true\" contentoffset=\"abc\"/>", "无效的数据偏移量！"},
                      EnvelopeCase{"<Request incdata=\"true\" contentoffset=\"99999\"/>", "无效的数据偏移量！"},
                      EnvelopeCase{"<Request incdata=\"TRUE\" contentoffset=\"-5\"/>", nullptr},
                      EnvelopeCase{"<Request incdata=\"false\"/>", nullptr}));

struct PageCase {
  const char* business;
  int pageNo;
  int pageSize;
  bool getTotal;
};

class PageTest : public DealRoadTest, public ::testing::WithParamInterface<PageCase> {};

// The paging fields are read by the road before the handler works, so they can be inspected on the
// handler after the submit.
TEST_P(PageTest, ReadsPagingOnlyWithAPageNumber) {
  ProbeHandler handler;
  Submit(handler, std::string("<Request><Business>") + GetParam().business + "</Business></Request>");
  EXPECT_EQ(handler.m_nPageNo, GetParam().pageNo);
  EXPECT_EQ(handler.m_nPageSize, GetParam().pageSize);
  EXPECT_EQ(handler.m_bGetTotal, GetParam().getTotal);
}

// Without a page number the size and the total flag are ignored, which leaves -1, 0 and false.
// With one, a missing size is 0, and only "Tr" turns the total on; "true" does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTest,
    ::testing::Values(PageCase{"", -1, 0, false},
                      PageCase{"<Page><PageNo>3</PageNo><PageSize>20</PageSize><GetTotal>Tr</GetTotal></Page>", 3, 20, true},
                      PageCase{"<Page><PageNo>2</PageNo><GetTotal>true</GetTotal></Page>", 2, 0, false},
                      PageCase{"<Page><PageSize>20</PageSize><GetTotal>Tr</GetTotal></Page>", -1, 0, false}));

TEST_F(DealRoadTest, RightsOnlyRequestAnswersTheRightsAndSkipsTheHandler) {
  ProbeHandler handler;
  // The value has three bits set: 0x10000, 0x20 and 0x1. They appear as the three "Tr" entries
  // below, while a clear bit such as the one for CanRead is written as "Fa" and not left out.
  handler.rights = [](ProbeHandler&) { return 0x10021; };
  Submit(handler, "<Request><Business><CheckRight>Tr</CheckRight></Business></Request>");
  EXPECT_EQ(handler.dealReqCalls, 0);
  const FrameBlock answer = OnlyAnswer();
  EXPECT_EQ(Field(answer, "Response/Business/Rights/CanCommit"), "Tr");
  EXPECT_EQ(Field(answer, "Response/Business/Rights/CanReply"), "Tr");
  EXPECT_EQ(Field(answer, "Response/Business/Rights/CanSee"), "Tr");
  EXPECT_EQ(Field(answer, "Response/Business/Rights/CanRead"), "Fa");
  EXPECT_EQ(LoadAnswer(answer.bytes)->SelectNodes("Response/Business/Rights/*").size(), 18u);

  ProbeHandler notRightsOnly;
  // The flag must be exactly "Tr". With "true" the request is an ordinary one, and since
  // m_bNeedCheckRight is not set here, the throwing callback is not reached and the handler runs.
  notRightsOnly.rights = [](ProbeHandler&) -> int { throw std::logic_error("the rights are not asked"); };
  Submit(notRightsOnly, "<Request><Business><CheckRight>true</CheckRight></Business></Request>");
  EXPECT_EQ(notRightsOnly.dealReqCalls, 1);
  EXPECT_EQ(Field(OnlyAnswer(), "Response/Business/Ok"), "");
}

// Check runs the road up to the rights and no further: a request its user may make goes on, unanswered and its
// work not done; a refusal, a failure and a rights-only request are answered as Deal answers them.
TEST_F(DealRoadTest, CheckStopsAtTheRightsAndAnswersOnlyWhatEndsTheRequest) {
  const struct {
    const char* name;
    const char* xml;
    int rights;
    int goesOn;
    const char* answered;  // the text at path of its one answer; null: no answer
    const char* path;
  } cases[] = {
      {"allowed", kPlainRequest, 1, 1, nullptr, ""},
      {"refused", kPlainRequest, 0, 0, "您没有权限进行Probe操作！", "Response/Head/Msg"},
      {"rights only", "<Request><Business><CheckRight>Tr</CheckRight></Business></Request>", 0x20, 0, "Tr",
       "Response/Business/Rights/CanSee"},
      {"malformed", "<Request><Business>", 1, 0, "-1", "Response/Head/Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeHandler handler;
    // Without this flag an ordinary request passes without asking for the rights, and the refused
    // case would go on.
    handler.m_bNeedCheckRight = 1;
    handler.rights = [&](ProbeHandler&) { return c.rights; };
    ClientRequest request;
    request.xml = c.xml;
    request.objectName = "Probe";
    // The result says whether the caller may carry on with the request. A 0 goes along with
    // exactly one answer already queued, so the caller must not send another.
    EXPECT_EQ(m_server.Check(handler, m_processor, request), c.goesOn);
    EXPECT_EQ(handler.dealReqCalls, 0);
    const std::vector<FrameBlock> answers = m_server.PullAll(m_processor);
    ASSERT_EQ(answers.size(), c.answered != nullptr ? 1u : 0u);
    // A request that goes on must leave the queue empty, because its answer is still to come from
    // the actual work.
    if (c.answered == nullptr) continue;
    EXPECT_EQ(LoadAnswer(answers.front().bytes)->SelectSingleNode(c.path).GetText(), c.answered);
  }
}

TEST_F(DealRoadTest, RefusedRightIsAnsweredWithTheEscapedOperationName) {
  ProbeHandler handler;
  handler.m_bNeedCheckRight = 1;
  handler.rights = [](ProbeHandler&) { return 0; };
  ClientRequest request;
  request.xml = kPlainRequest;
  // The name holds characters that are special in XML and ends up both in an attribute and in the
  // message text. If either place left them unescaped, the answer could not be loaded below.
  request.objectName = "A<B&\"C";
  m_server.Submit(handler, m_processor, request);
  EXPECT_EQ(handler.dealReqCalls, 0);
  const FrameBlock answer = OnlyAnswer();
  EXPECT_EQ(Attribute(answer, "name"), "A<B&\"C!Qry");
  EXPECT_EQ(Field(answer, "Response/Head/Msg"), "您没有权限进行A<B&\"C操作！");
}

TEST_F(DealRoadTest, OnlyTheFirstFailureOfARequestIsAnswered) {
  ProbeHandler refusedByCheck;
  refusedByCheck.m_bNeedCheckRight = 1;
  // The rights check sends its own refusal and then returns 0, which would normally make the road
  // send its standard one. Only the answer with code -100 may arrive.
  refusedByCheck.rights = [](ProbeHandler& self) {
    self.ResponseDealReqFailed(self.m_pRequest, CDealBase::kRefusedRightCode, "您没有权限！", nullptr, 0, 1);
    return 0;
  };
  Submit(refusedByCheck, kPlainRequest);
  FrameBlock answer = OnlyAnswer();
  EXPECT_EQ(Field(answer, "Response/Head/Code"), "-100");
  EXPECT_EQ(refusedByCheck.GetLastError(), "您没有权限！");

  ProbeHandler failsTwice;
  // The handler answers with a failure and then throws, so the road catches an error for a request
  // that already has its answer. The second text must not reach the client.
  failsTwice.work = [](ProbeHandler& self, int*) -> int {
    self.ResponseDealReqFailed(self.m_pRequest, CDealBase::kFailureCode, "first", nullptr, 0, 1);
    throw CDealError("second");
  };
  Submit(failsTwice, kPlainRequest);
  EXPECT_EQ(Field(OnlyAnswer(), "Response/Head/Msg"), "first");
  EXPECT_EQ(failsTwice.IsSucceeded(), 0);
}

TEST_F(DealRoadTest, ThrownTextsBecomeTheFailureAnswer) {
  // Covers both ways a handler can throw a text: a plain character pointer and a CDealError
  // object. Each becomes the message unchanged.
  for (const bool bare : {false, true}) {
    ProbeHandler handler;
    handler.work = [bare](ProbeHandler&, int* finished) -> int {
      *finished = 0;
      if (bare) throw "裸文本";
      throw CDealError("对象文本");
    };
    // The work sets finished to 0 before throwing, yet the result is 1: a thrown failure ends the
    // request whatever the handler had stored there.
    EXPECT_EQ(Submit(handler, kPlainRequest), 1);
    EXPECT_EQ(handler.IsSucceeded(), 0);
    EXPECT_EQ(Field(OnlyAnswer(), "Response/Head/Msg"), bare ? "裸文本" : "对象文本");
  }
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(DealRoadTest, OtherFailuresAreAnsweredAsUnknownAndLoggedWithTheStep) {
  ProbeHandler handler;
  // The text "boom" does not go to the client, which sees only the general message. The log names
  // the user, the operation and the step that was reached.
  handler.work = [](ProbeHandler&, int*) -> int { throw std::runtime_error("boom"); };
  EXPECT_EQ(Submit(handler, kPlainRequest), 1);
  EXPECT_EQ(handler.IsSucceeded(), 0);
  EXPECT_EQ(Field(OnlyAnswer(), "Response/Head/Msg"), "未知的错误");
  EXPECT_NE(ReadLog().find(Utf8("用户U1进行操作User!Qry时当步骤时：准备处理 产生错误: 未知的错误！\r\n")), std::string::npos)
      << ReadLog();
}

TEST_F(DealRoadTest, DatabaseFailuresAreAnsweredWithTheErrorTextAndTheConnectionGoesBack) {
  FakeDatabase database;
  database.SetFailure("dbo.spQryX", {{"deadlock victim"}, {"statement rolled back"}}, false);
  CDataConnectionPool pool(database.Connector());
  // The pool holds a single connection, so if the failing handler kept it, the borrow at the end
  // of the test would be refused.
  ASSERT_EQ(pool.Open("fake", 1, 1), 1);
  InitKernel(&pool, nullptr);
  ProbeHandler handler;
  handler.work = [](ProbeHandler&, int*) {
    // The connection is held by a local object, whose destructor gives it back while the exception
    // leaves the handler.
    CPooledConnection connection(CDealBase::m_pConnPool);
    connection->CallProcedure("dbo.spQryX", {std::string("U1")});
    return 1;
  };
  Submit(handler, kPlainRequest);
  EXPECT_EQ(handler.IsSucceeded(), 0);
  // The raw bytes are searched because an XML parser turns a carriage return and line feed into a
  // single line feed, which would hide the exact line ends.
  EXPECT_NE(OnlyAnswer().bytes.find("<Msg>1: deadlock victim\r\n2: statement rolled back\r\n</Msg>"),
            std::string::npos);
  EXPECT_NE(ReadLog().find(Utf8("产生错误: 1: deadlock victim")), std::string::npos) << ReadLog();
  CDataConnectionEx* again = nullptr;
  EXPECT_EQ(pool.GetDataConnection(again, 1), 1);  // given back despite the failure
  pool.CloseDataConnection(again);
}

TEST_F(DealRoadTest, HandlerThatKeepsTheRequestLeavesItLinked) {
  ProbeHandler handler;
  // A return value of 1 does not end the request when finished is set to 0. Submit then returns 0,
  // and the request keeps its pointer to the handler, which must outlive that link.
  handler.work = [](ProbeHandler&, int* finished) {
    *finished = 0;
    return 1;
  };
  EXPECT_EQ(Submit(handler, kPlainRequest), 0);
  EXPECT_EQ(m_server.LastRequest().pDeal, &handler);
  EXPECT_EQ(handler.GetReqType(), "query");
  EXPECT_EQ(handler.GetReqName(), "User - Qry");

  ProbeHandler finishing;
  EXPECT_EQ(Submit(finishing, kPlainRequest), 1);
  // Once a request is finished the link is cleared, and the handler can no longer name the
  // request's type.
  EXPECT_EQ(m_server.LastRequest().pDeal, nullptr);
  EXPECT_EQ(finishing.GetReqType(), "");
}

// The traditional form of a GBK text (GBK has the traditional characters too) in BIG5.
std::string Big5Of(std::string traditional) {
  // The deleter closes the converter on every path out of the function.
  const std::unique_ptr<void, int (*)(iconv_t)> toBig5(iconv_open("BIG5", "GB18030"), iconv_close);
  std::string big5(traditional.size() * 2, '\0');
  char* in = traditional.data();
  char* out = big5.data();
  std::size_t inLeft = traditional.size(), outLeft = big5.size();
  // On a conversion error a readable marker is returned, which cannot match the answer and so
  // makes the comparison in the test fail visibly.
  if (iconv(toBig5.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return "(not BIG5)";
  // iconv lowers outLeft by what it wrote, so the buffer is cut to the bytes actually used.
  big5.resize(big5.size() - outLeft);
  return big5;
}

TEST_F(DealRoadTest, FailureMessagesGoInBig5ToCodePage950) {
  const std::string expected = Big5Of("您沒有權限進行User操作！");

  // The same refusal is sent twice: code page 950 gets the text with traditional characters in
  // BIG5, while 936 gets the simplified text as it stands.
  for (const int codePage : {950, 936}) {
    ProbeHandler handler;
    handler.m_bNeedCheckRight = 1;
    handler.rights = [](ProbeHandler&) { return 0; };
    ClientRequest request;
    request.xml = kPlainRequest;
    request.codePage = codePage;
    m_server.Submit(handler, m_processor, request);
    const FrameBlock answer = OnlyAnswer();
    const std::string bytes = answer.bytes;
    // The two branches differ in value category, so the expression makes a temporary string, and
    // binding it to a const reference keeps it alive to the end of the loop body.
    const std::string& message = codePage == 950 ? expected : std::string("您没有权限进行User操作！");
    EXPECT_NE(bytes.find("<Msg>" + message + "</Msg>"), std::string::npos) << codePage;
  }
}

// A window procedure is a plain function and cannot capture the test's variables, so the messages
// are collected in a global that the test has to clear itself.
std::vector<MSG> g_monitorMessages;

// Keeps only the two request messages, so others sent to the window, such as those for its
// creation, do not disturb the count. All of them still go to the default procedure.
LRESULT RecordMonitorMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CDealBase::kDealStartMessage || message == CDealBase::kDealEndMessage)
    g_monitorMessages.push_back(MSG{window, message, wParam, lParam, 0, {}});
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(DealRoadTest, TracedUserRequestsAreAnnouncedToTheMonitorWindow) {
  static const WNDCLASS monitorClass{0, RecordMonitorMessage, "KeelbrinMonitor"};
  RegisterClass(&monitorClass);
  const HWND monitor = CreateWindowEx(0, "KeelbrinMonitor", "monitor", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
  // The window has to exist first, because its handle is given to the kernel at the start.
  InitKernel(nullptr, monitor);
  CDealBase::SetIsSendDealMsg(1, "U1");
  g_monitorMessages.clear();

  ProbeHandler traced;
  Submit(traced, kPlainRequest);
  // One request gives exactly a start and an end message, in that order, and both have been
  // delivered by the time Submit returns.
  ASSERT_EQ(g_monitorMessages.size(), 2u);
  EXPECT_EQ(g_monitorMessages[0].message, CDealBase::kDealStartMessage);
  EXPECT_EQ(g_monitorMessages[1].message, CDealBase::kDealEndMessage);
  for (const MSG& message : g_monitorMessages) {
    // The messages carry the addresses of the request and of the handler. They are only compared
    // here, not followed, since the handler is a local object of the test.
    EXPECT_EQ(message.wParam, reinterpret_cast<WPARAM>(&m_server.LastRequest()));
    EXPECT_EQ(message.lParam, reinterpret_cast<LPARAM>(&traced));
  }

  g_monitorMessages.clear();
  ProbeHandler other;
  ClientRequest request;
  request.xml = kPlainRequest;
  // Differs from the traced user U1 only in case, which is enough for the request not to be
  // announced.
  request.userID = "u1";
  m_server.Submit(other, m_processor, request);
  EXPECT_TRUE(g_monitorMessages.empty());
  m_server.PullAll(m_processor);
  DestroyWindow(monitor);
}

}  // namespace
}  // namespace keelbrin::testing
