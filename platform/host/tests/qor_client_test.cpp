/*
 * Drives the host's server-request resource through CZylDataChannelCtrl::GetResourceData and
 * checks the answers left in the request, posted to a window or written to the log. The fixture
 * adds the resource with one server and two handlers keyed by operation; tests then add handlers
 * by body value, by route or from answer files. Routes given to LinkToQorServer talk over a socket
 * to a peer inside the test, whose record of what it heard is compared at the end. Tests of giving
 * up and timing out send from threads of their own, so the order of waiting, signalling and
 * joining matters there.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/QorClientResource.h"
#include "host/QorServerLink.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "qorframes/QorFrames.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/window.h"
#include "zyltest/QorServerPeer.h"
#include "zyltest/TempFolder.h"
#include "zyltest/WaitUntil.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using zylhost::QorAnswer;

// The route of the fixture's one server, which Fill sets on a request; tests of the linked route
// set "001001" after it.
constexpr LPCSTR kRoute = "000001";

// A window that keeps the answers posted to it and deletes those it is told to.
struct ReplyWindow {
  // Static because the window procedure has no object to reach. An entry reads like
  // "Service!QueryList ok 100": operation, outcome, context.
  static inline std::vector<std::string> heard;
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_QOR_RESPONSE) return DefWindowProcA(window, message, wParam, lParam);
    auto* response = reinterpret_cast<CResponse*>(wParam);
    // The name and context are copied out before the response may be deleted below.
    heard.push_back(std::string(response->m_szName) + (response->IsSucceeded() ? " ok " : " failed ") +
                    std::to_string(response->m_dwContext));
    // With this flag set the response belongs to the window that receives it, so it is freed here,
    // after its last use.
    if (response->m_dwFlags & CResponse::kDeletedByReceiver) delete response;
    return 0;
  }
  ReplyWindow() {
    // The class is registered once per process, because registering the same name again fails;
    // later windows check the first outcome.
    static const bool registered = [] {
      const WNDCLASS windowClass{0, &ReplyWindow::Proc, "QorReplyWindow"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    // The list is shared by all reply windows, so an earlier test's answers must go before this
    // one listens.
    heard.clear();
    handle = CreateWindowExA(0, "QorReplyWindow", "reply", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
  }
  ~ReplyWindow() { DestroyWindow(handle); }
  HWND handle;
};

// Fixture that sends requests by the resource's registered name, as a module does, while client_
// reaches the same object directly to set up servers, links and handlers.
class QorClientTest : public HostRootTest {
 protected:
  void SetUp() override {
    HostRootTest::SetUp();
    auto client = std::make_unique<zylhost::CZylQorClientResource>(&host_.Log());
    // The host takes ownership two lines below, so the plain pointer is taken first; the tests
    // must not delete it.
    client_ = client.get();
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "服务器连接", std::move(client)));
    client_->AddServer({"演示服务器", kRoute, "zhang", "127.0.0.1:8702", true});
    client_->SetAccessTypes({"TCP", "HTTP"});
    // Answers with the service type the request asked for.
    client_->SetHandler("Service!QueryList", [](const CClntRequest& request) -> QorAnswer {
      // The body is used without a null check, so a request that reaches this handler must carry
      // one.
      auto answer = std::make_unique<CQorNode>("Answer");
      answer->AddMultiLevelNode("Services/Service/Name", request.m_pBody->GetValue("Service/Type"));
      return answer;
    });
    // A handler that answers a string instead of a node makes a failed response with that string
    // as m_szError; the request still counts as sent.
    client_->SetHandler("Workroom!Login", [](const CClntRequest&) -> QorAnswer { return std::string("密码错误"); });
  }
  void TearDown() override {
    // The host goes first, while the clock its requests ran on is still in place; then the real
    // clock returns for the tests that follow.
    host_.Shutdown();
    win::UseRealClock();
    HostRootTest::TearDown();
  }

  // What a send hands back: a negative result when no response was made, the reason text for that,
  // and the status bits.
  struct Sent {
    LONG result;
    std::string reason;
    DWORD status;
  };
  static Sent Send(CClntRequest* request) {
    char buffer[256] = {};
    // Starts as a value no test expects, so a status of 0 afterwards shows that the resource wrote
    // it.
    DWORD status = 0xFF;
    // The addresses of the request and of the status travel as integers in wParam and lParam.
    const LONG result = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientSendRequest,
                                                             reinterpret_cast<WPARAM>(request),
                                                             reinterpret_cast<LPARAM>(&status), buffer, 256, nullptr);
    return {result, buffer, status};
  }
  // Leaves body, reply window, context and time-out as the constructor set them. It overwrites the
  // route, so a test that needs another one calls SetRoute afterwards.
  static void Fill(CClntRequest& request, LPCSTR operation, int mode = CClntRequest::kWaitMode) {
    request.SetOperation(operation);
    request.SetRoute(kRoute);
    request.m_nMode = mode;
  }
  // Takes the same way as Send for the other codes. What wParam and lParam mean depends on the
  // code: a route, an array to fill or an event handle.
  static LONG Call(int code, WPARAM wParam, LPARAM lParam = 0, char* buffer = nullptr, int length = 0) {
    return CZylDataChannelCtrl::GetResourceData(kZylQorClientName, code, wParam, lParam, buffer, length, nullptr);
  }

  zylhost::ZylHost host_;
  zylhost::CZylQorClientResource* client_ = nullptr;
};

// The handler copies Service/Type into the answer, so getting the same text back shows that the
// body reached it and that the answer came back inside the request.
TEST_F(QorClientTest, WaitModeAnswersInTheRequest) {
  CQorNode body("Business");
  body.AddMultiLevelNode("Service/Type", "信息资讯");
  CClntRequest request;
  Fill(request, "Service!QueryList");
  request.m_pBody = &body;
  const Sent sent = Send(&request);
  ASSERT_GE(sent.result, 0) << sent.reason;
  EXPECT_EQ(sent.status, 0u);
  ASSERT_NE(request.GetResponse(), nullptr);
  EXPECT_TRUE(request.GetResponse()->IsSucceeded());
  EXPECT_TRUE(request.GetResponse()->IsResponseOf("Service!QueryList"));
  EXPECT_EQ(request.GetResponse()->GetAnswer()->GetValue("Services/Service/Name"), "信息资讯");

  // A refusal by the handler is not a failure to send: the result stays non-negative and the
  // response carries the error.
  CClntRequest refused;
  Fill(refused, "Workroom!Login");
  ASSERT_GE(Send(&refused).result, 0);
  EXPECT_FALSE(refused.GetResponse()->IsSucceeded());
  EXPECT_STREQ(refused.GetResponse()->m_szError, "密码错误");
}

// Requests that can't be sent fail at once with the reason in the buffer.
TEST_F(QorClientTest, RequestsThatCantBeSentFailWithAReason) {
  ReplyWindow window;
  const struct {
    const char* what;
    const char* operation;
    int mode;
    // Null in each row, but only the posted mode needs a window; the wait-mode rows fail for their
    // own reasons.
    HWND reply;
    const char* reason;
  } cases[] = {
      {"no handler", "Nobody!Here", CClntRequest::kWaitMode, nullptr, "服务器不能处理请求：Nobody!Here"},
      {"no operation", "", CClntRequest::kWaitMode, nullptr, "请求没有操作名称"},
      {"unknown mode", "Service!QueryList", 7, nullptr, "不支持的请求方式：7"},
      {"posted without a window", "Service!QueryList", CClntRequest::kPostMode, nullptr, "没有接收应答的窗口"},
  };
  for (const auto& c : cases) {
    CClntRequest request;
    Fill(request, c.operation, c.mode);
    request.m_hReplyWnd = c.reply;
    const Sent sent = Send(&request);
    EXPECT_LT(sent.result, 0) << c.what;
    EXPECT_EQ(sent.reason, c.reason) << c.what;
    EXPECT_EQ(request.GetResponse(), nullptr) << c.what;
  }
  // A null request has to be answered with a failure, not dereferenced.
  EXPECT_LT(Send(nullptr).result, 0);
  // Delivers anything that was posted in spite of the failures, so the empty list below means
  // something.
  win::PumpMessages();
  EXPECT_TRUE(ReplyWindow::heard.empty());
}

// Both posted modes return without a response in the request. Each request is destroyed at the end
// of its turn, before messages are pumped, so the later answer can't depend on it.
TEST_F(QorClientTest, PostedModesAnswerByMessageLater) {
  ReplyWindow window;
  CQorNode body("Business");
  for (int mode : {CClntRequest::kPostMode, CClntRequest::kPostModeAlt}) {
    CClntRequest request;
    // One mode gets the operation that succeeds and the other the refused one, so both outcomes
    // travel by message.
    Fill(request, mode == CClntRequest::kPostMode ? "Service!QueryList" : "Workroom!Login", mode);
    request.m_pBody = &body;
    request.m_hReplyWnd = window.handle;
    // The context comes back with the answer and tells the two apart: mode 0 gives 100 and mode 4
    // gives 104.
    request.m_dwContext = static_cast<DWORD_PTR>(mode + 100);
    ASSERT_GE(Send(&request).result, 0);
    EXPECT_EQ(request.GetResponse(), nullptr);
  }
  // A sent message would have run the window procedure inside Send and filled the list already.
  EXPECT_TRUE(ReplyWindow::heard.empty()) << "posted, not sent";
  win::PumpMessages();
  EXPECT_EQ(ReplyWindow::heard, (std::vector<std::string>{"Service!QueryList ok 100", "Workroom!Login failed 104"}));
}

// An unknown route and a known one whose link is down both answer 0. With the link down a request
// fails at once, and its status carries link-down bits.
TEST_F(QorClientTest, LinkStateFollowsTheServer) {
  EXPECT_GT(Call(kQorClientLinkState, reinterpret_cast<WPARAM>(kRoute)), 0);
  EXPECT_EQ(Call(kQorClientLinkState, reinterpret_cast<WPARAM>("999999")), 0);
  EXPECT_GT(Call(kQorClientKeepAlive, reinterpret_cast<WPARAM>(kRoute)), 0);
  client_->SetLinkUp(kRoute, false);
  EXPECT_EQ(Call(kQorClientLinkState, reinterpret_cast<WPARAM>(kRoute)), 0);
  CClntRequest request;
  Fill(request, "Service!QueryList");
  const Sent sent = Send(&request);
  EXPECT_LT(sent.result, 0);
  EXPECT_NE(sent.status & CResponse::kLinkDownBits, 0u);
}

TEST_F(QorClientTest, ServerListMessagingServerAndAccessTypes) {
  CBranchServerArray servers;
  // Starts outside the valid indexes, so the 0 checked below must have been written by the call.
  int current = -1;
  EXPECT_EQ(Call(kQorClientServerList, reinterpret_cast<WPARAM>(&servers), reinterpret_cast<LPARAM>(&current)), 1);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(current, 0);
  // Read as raw bytes because the record's layout is what counts: the route starts at offset 128
  // and the user at 176, so moving a field breaks this.
  const char* record = reinterpret_cast<const char*>(&servers[0]);
  EXPECT_STREQ(record + 128, kRoute);
  EXPECT_STREQ(record + 176, "zhang");

  char address[256] = {};
  // The length is passed as 0 and the address is still written, so the caller must bring a buffer
  // large enough for it.
  EXPECT_GT(Call(kQorClientMessagingServer, reinterpret_cast<WPARAM>(kRoute), 0, address, 0), 0);
  EXPECT_STREQ(address, "127.0.0.1:8702");
  // An unknown route is negative here, whereas the link state answers 0 for the same route.
  EXPECT_LT(Call(kQorClientMessagingServer, reinterpret_cast<WPARAM>("999999"), 0, address, 0), 0);
  client_->SetMessagingServer(kRoute, "127.0.0.1:8709");  // the next user's, after his login
  EXPECT_GT(Call(kQorClientMessagingServer, reinterpret_cast<WPARAM>(kRoute), 0, address, 0), 0);
  EXPECT_STREQ(address, "127.0.0.1:8709");

  CStringArray types;
  EXPECT_EQ(Call(kQorClientAccessTypes, reinterpret_cast<WPARAM>(&types)), 2);
  EXPECT_EQ(types.GetAt(1), "HTTP");
}

TEST_F(QorClientTest, AnswerFilesAnswerByOperationName) {
  const std::filesystem::path folder = root_ / "answers";
  std::filesystem::create_directories(folder);
  // Answer files are UTF-8; the literals here are GBK.
  auto write = [&](const char* name, std::string_view gbk) {
    std::ofstream(folder / win::GbkToUtf8(name)) << win::GbkToUtf8(gbk);
  };
  write("Info!Query.xml", "<Answer><Info><Title>公告</Title></Info></Answer>");
  write("Info!Refused.xml", "<Failure>没有权限</Failure>");
  // The elements are left open, so this file can't be parsed and must not become an answer.
  write("Info!Broken.xml", "<Answer><Info>");
  write("Service!QueryList@Service.Type=信息资讯.xml", "<Services><Service><Name>资讯</Name></Service></Services>");
  write("Service!QueryList@Service.Type=交易.xml", "<Services><Service><Name>交易</Name></Service></Services>");
  // Nothing stands between "@" and "=", so there is no path to compare and the file is refused.
  write("Service!QueryList@=x.xml", "<Services/>");
  write("Only!ByValue@Kind=1.xml", "<One/>");
  write("Service!QueryList@Service.Type=指定资讯.xml",
        "<Services><Service><Name>{websvc-port}</Name><Reserved>http://h:{websvc-port}/</Reserved></Service></Services>");
  // Eight files were written and two are refused, which leaves 6. The pair replaces {websvc-port}
  // by 8123 in the answers, as the third row below checks.
  EXPECT_EQ(client_->LoadAnswerFolder(folder, {{"{websvc-port}", "8123"}}), 6)
      << "the broken file and the one without a path refused";

  const struct {
    const char* name;
    const char* operation;
    const char* type;  // Service/Type of the body, or none
    const char* answered;  // Services/Service/Name, or null for a failure
  } byBody[] = {
      {"first value", "Service!QueryList", "信息资讯", "资讯"},
      {"second value", "Service!QueryList", "交易", "交易"},
      {"a value whose answer names a port", "Service!QueryList", "指定资讯", "8123"},
      {"no file for the value", "Service!QueryList", "其他", nullptr},
      {"no body", "Service!QueryList", nullptr, nullptr},
      {"no plain answer", "Only!ByValue", nullptr, nullptr},
  };
  for (const auto& c : byBody) {
    SCOPED_TRACE(c.name);
    CQorNode body("Business");
    if (c.type) body.AddMultiLevelNode("Service/Type", c.type);
    CClntRequest request;
    Fill(request, c.operation);
    // Without a type the request goes with no body at all, not with an empty one.
    if (c.type) request.m_pBody = &body;
    // The rows without a matching file are still sent but get a failed response. The handler from
    // SetUp would have echoed the unlisted value, so the loaded files have taken the operation
    // over.
    ASSERT_GE(Send(&request).result, 0);
    ASSERT_EQ(request.GetResponse()->IsSucceeded(), c.answered != nullptr) << request.GetResponse()->m_szError;
    if (c.answered) {
      // The path starts below the answer's root. These files have Services as root, so it is one
      // step shorter than for the handler's answers.
      EXPECT_EQ(request.GetResponse()->GetAnswer()->GetValue("Service/Name"), c.answered);
    }
  }

  CClntRequest query;
  Fill(query, "Info!Query");
  ASSERT_GE(Send(&query).result, 0);
  EXPECT_EQ(query.GetResponse()->GetAnswer()->GetValue("Info/Title"), "公告");
  // A file whose root is Failure gives a failed response with the element's text as the error.
  CClntRequest refused;
  Fill(refused, "Info!Refused");
  ASSERT_GE(Send(&refused).result, 0);
  EXPECT_STREQ(refused.GetResponse()->m_szError, "没有权限");
  // The refused file left no handler behind, so this request can't be sent at all, unlike the one
  // above, which was answered with a failure.
  CClntRequest broken;
  Fill(broken, "Info!Broken");
  EXPECT_LT(Send(&broken).result, 0);
}

// A handler for a value of the body takes those requests of its operation; the operation's other requests keep
// its handler, and a route's handler comes first.
TEST_F(QorClientTest, ABodysValueChoosesItsHandlerBeforeTheOperations) {
  const auto answering = [](const char* name) {
    // Captures only the pointer, so the name must outlive the handler, as the literals passed
    // below do.
    return [name](const CClntRequest&) -> QorAnswer {
      auto answer = std::make_unique<CQorNode>("Business");
      answer->AddMultiLevelNode("Services/Service/Name", name);
      return answer;
    };
  };
  // The rows below show the order: the first and last differ only in route, and the route's
  // handler wins. The login row has the chosen value too, but this handler is bound to another
  // operation, so the login is refused as before.
  client_->SetBodyHandler("Service!QueryList", "Service/Type", "指定资讯", answering("工作室服务器"));
  client_->SetRouteHandler("001001", answering("路由"));
  const struct {
    const char* operation;
    const char* route;
    const char* type;
    const char* answered;  // Services/Service/Name, or null for a failure
  } cases[] = {
      {"Service!QueryList", kRoute, "指定资讯", "工作室服务器"},
      {"Service!QueryList", kRoute, "信息资讯", "信息资讯"},
      {"Workroom!Login", kRoute, "指定资讯", nullptr},
      {"Service!QueryList", "001001", "指定资讯", "路由"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.route + " " + c.type);
    CQorNode body("Business");
    body.AddMultiLevelNode("Service/Type", c.type);
    CClntRequest request;
    Fill(request, c.operation);
    // Must follow Fill, which sets the default route.
    request.SetRoute(c.route);
    request.m_pBody = &body;
    ASSERT_GE(Send(&request).result, 0);
    ASSERT_EQ(request.GetResponse()->IsSucceeded(), c.answered != nullptr);
    if (c.answered) {
      EXPECT_EQ(request.GetResponse()->GetAnswer()->GetValue("Services/Service/Name"), c.answered);
    }
  }
}

}  // namespace

namespace {

// The workroom server's answers as the tests' peer gives them: "Workroom!Login" refused, anything else a group.
std::optional<std::string> WorkroomAnswer(const qorframes::RequestFrame& request) {
  // The link turns a Head with code -100 into a failed response with Msg as its error, and one
  // with code 1 into a success whose answer is the Business element.
  return request.operation == "Workroom!Login"
             ? "<Response><Head><Code>-100</Code><Msg>您没有权限！</Msg></Head></Response>"
             : "<Response><Head><Code>1</Code></Head><Business><Groups><Group><GroupID>001001G00002</GroupID>"
               "</Group></Groups></Business></Response>";
}

// Takes the link through no server, a refused login, a full server and a working login. Each
// SetRouteHandler call replaces the route's previous link.
TEST_F(QorClientTest, TheWorkroomsRouteGoesToTheServerProgram) {
  const zyltest::TempFolder folder("qorlink", "/tmp");
  const std::string socketPath = (folder.Path() / "qorserver.sock").string();
  // Making the link to a missing socket is no error; the failure appears in the response of the
  // first request sent over it.
  client_->SetRouteHandler("001001", zylhost::LinkToQorServer("/nonexistent/qorserver.sock", "001001000001", "user001"));
  CClntRequest unreachable;
  // Fill is not used here, so the mode stays the constructor's; the response is read right after
  // the send.
  unreachable.SetOperation("QryChildGroup");
  unreachable.SetRoute("001001");
  ASSERT_GE(Send(&unreachable).result, 0);
  EXPECT_STREQ(unreachable.GetResponse()->m_szError, "无法连接服务器");

  std::vector<std::string> heard;
  {
    // The peer lives only in this block, so its record is copied into heard before the block ends.
    zyltest::QorServerPeer peer(socketPath, WorkroomAnswer);
    ASSERT_TRUE(peer.IsListening());
    client_->SetRouteHandler("001001", zylhost::LinkToQorServer(socketPath, "001001000001", "wrong"));
    CClntRequest refused;
    Fill(refused, "QryChildGroup");
    refused.SetRoute("001001");
    ASSERT_GE(Send(&refused).result, 0);
    EXPECT_STREQ(refused.GetResponse()->m_szError, "用户或密码错误") << "a refused login fails the request";

    // The link still holds the wrong password, yet the record lists only one refused login: this
    // connection is turned away before any login.
    peer.RefuseConnections("服务器连接已满，请稍后再试");
    CClntRequest full;
    Fill(full, "QryChildGroup");
    full.SetRoute("001001");
    ASSERT_GE(Send(&full).result, 0);
    EXPECT_STREQ(full.GetResponse()->m_szError, "服务器连接已满，请稍后再试") << "a full server says so";
    // An empty text makes the peer accept connections again, which the next link needs.
    peer.RefuseConnections("");

    client_->SetRouteHandler("001001", zylhost::LinkToQorServer(socketPath, "001001000001", zyltest::kQorPeerPassword));
    CQorNode body("Business");
    body.AddMultiLevelNode("Group/GroupID", "001001G00001");
    CClntRequest groups;
    Fill(groups, "QryChildGroup");
    groups.SetRoute("001001");
    groups.m_pBody = &body;
    ASSERT_GE(Send(&groups).result, 0);
    ASSERT_TRUE(groups.GetResponse()->IsSucceeded());
    EXPECT_EQ(groups.GetResponse()->GetAnswer()->GetName(), "Business");
    EXPECT_EQ(groups.GetResponse()->GetAnswer()->GetValue("Groups/Group/GroupID"), "001001G00002");

    CClntRequest login;
    Fill(login, "Workroom!Login");
    login.SetRoute("001001");
    ASSERT_GE(Send(&login).result, 0);
    EXPECT_FALSE(login.GetResponse()->IsSucceeded());
    EXPECT_STREQ(login.GetResponse()->m_szError, "您没有权限！") << "the route's server, not the operation's handler";

    CClntRequest other;
    Fill(other, "Workroom!Login");
    ASSERT_GE(Send(&other).result, 0);
    EXPECT_STREQ(other.GetResponse()->m_szError, "密码错误") << "another route keeps the operation's handler";
    client_->SetRouteHandler("001001", nullptr);  // the link closes before the peer ends
    heard = peer.Heard();
  }
  // One proven login serves both requests, which are numbered 1 and 2 over the kept connection.
  // The login request had no body and went out with an empty Business element.
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "login 001001000001 refused", "login 001001000001 proven",
                       "1 QryChildGroup <Request><Business><Group><GroupID>001001G00001</GroupID></Group></Business></Request>",
                       "2 Workroom!Login <Request><Business/></Request>"}));
}

// A thread's request whose answer the server holds returns at once as failed when the event the thread named is
// signalled, and the link lets go of the connection; a request the thread sends after that fails without reaching
// the server.  A thread that named no event waits for its answer, over a new connection.
TEST_F(QorClientTest, AGivenUpRequestReturnsAtOnceAsFailed) {
  const zyltest::TempFolder folder("qorhold", "/tmp");
  const std::filesystem::path socketPath = folder.Path() / "qorserver.sock";
  // Atomic because the peer reads it while answering and the test changes it meanwhile. It is
  // declared before the peer so that it outlives it.
  std::atomic<bool> holding{true};
  zyltest::QorServerPeer peer(socketPath, [&](const qorframes::RequestFrame& request) {
    // No value makes the peer keep the answer back, which leaves the requester waiting.
    return holding ? std::nullopt : WorkroomAnswer(request);
  });
  ASSERT_TRUE(peer.IsListening());
  client_->SetRouteHandler("001001", zylhost::LinkToQorServer(socketPath, "001001000001", zyltest::kQorPeerPassword));
  const auto fill = [](CClntRequest& request) {
    Fill(request, "QryChildGroup");
    request.SetRoute("001001");
  };

  // Manual reset, not yet signalled. Once set it stays set, so the second request finds it
  // signalled too; an auto-reset event could be used up by the first.
  const HANDLE giveUp = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Sent held{}, after{};
  // Starts true, so the check below passes only if the thread got as far as finding no response.
  bool answered = true;
  std::thread requester([&] {
    // The event belongs to the calling thread, so it has to be named in here; the test thread's
    // own request later is not bound to it.
    EXPECT_EQ(Call(kQorClientGiveUpEvent, reinterpret_cast<WPARAM>(giveUp)), 0);
    CClntRequest first, second;
    fill(first);
    held = Send(&first);
    fill(second);
    after = Send(&second);
    answered = first.GetResponse() || second.GetResponse();
    // Withdraws the event before the thread ends and the handle is closed.
    Call(kQorClientGiveUpEvent, 0);
  });
  // The signal must come only after the server has the request, or the test would not cover a held
  // answer. The outcome is asserted after the join, since returning with the thread still joinable
  // would end the program.
  const bool waiting = zyltest::WaitUntil([&] { return peer.HasHeard("1 QryChildGroup <Request><Business/></Request>"); });
  SetEvent(giveUp);
  requester.join();
  CloseHandle(giveUp);
  ASSERT_TRUE(waiting) << "the request never reached the server";
  for (const Sent& sent : {held, after}) {
    EXPECT_LT(sent.result, 0);
    EXPECT_EQ(sent.reason, kQorClientGivenUp);
    // Giving up is not a broken link, so no link-down bits are set.
    EXPECT_EQ(sent.status, 0u);
  }
  EXPECT_FALSE(answered) << "a given-up request has no response";

  holding = false;
  CClntRequest next;
  fill(next);
  ASSERT_GE(Send(&next).result, 0);
  EXPECT_TRUE(next.GetResponse()->IsSucceeded());
  client_->SetRouteHandler("001001", nullptr);
  // The second request of the thread is missing because it never left. The new connection logs in
  // again, but numbering goes on at 2, so the numbers belong to the link and not to the
  // connection.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"login 001001000001 proven",
                                                    "1 QryChildGroup <Request><Business/></Request>",
                                                    "1 given up by the client", "login 001001000001 proven",
                                                    "2 QryChildGroup <Request><Business/></Request>"}));
  // The log has an entry for each of the three requests, also for the one that never reached the
  // server.
  std::vector<std::string> outcomes;
  for (const zylhost::HostEvent& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
    outcomes.push_back(event.text);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"QryChildGroup (wait) -> given up", "QryChildGroup (wait) -> given up",
                                                "QryChildGroup (wait) -> succeeded"}));
}

// The answer to a request for the group whose id is groupId.
std::string GroupAnswer(const std::string& groupId) {
  // The id goes into the XML unescaped, so it must hold no markup characters.
  return "<Response><Head><Code>1</Code></Head><Business><Groups><Group><GroupID>" + groupId +
         "</GroupID></Group></Groups></Business></Response>";
}

// A request whose answer the server holds fails at its own time-out and lets go of the connection; another
// thread's request that waits for the link meanwhile gives up at its own, earlier deadline; a later request goes
// over a new connection and gets its own answer, never the held one's late answer.  The time-outs run on the
// platform clock, which the test moves.
TEST_F(QorClientTest, EachRequestEndsAtItsOwnTimeOut) {
  // Set before the link and the threads exist, so that they all count from the clock the test
  // moves.
  win::ManualClock& clock = win::UseManualClock();
  const zyltest::TempFolder folder("qortimeout", "/tmp");
  const std::filesystem::path socketPath = folder.Path() / "qorserver.sock";
  std::atomic<bool> released{false};
  zyltest::QorServerPeer peer(socketPath, [&](const qorframes::RequestFrame& request) -> std::optional<std::string> {
    // The operation's name comes back as the group id, so an answer shows which request it was
    // made for.
    if (request.operation != "QryHeld") return GroupAnswer(request.operation);
    // Holds the answer until released, but with a limit, so that the peer can't stay blocked for
    // good.
    zyltest::WaitUntil([&] { return released.load(); }, 3 * zyltest::kPatience);
    return GroupAnswer("late");
  });
  // Locals are destroyed in reverse order, so standing after the peer makes this run first, also
  // when an ASSERT returns early.
  const struct Release {
    std::atomic<bool>& released;
    ~Release() { released = true; }  // before the peer ends, whatever the test found
  } release{released};
  ASSERT_TRUE(peer.IsListening());
  client_->SetRouteHandler("001001", zylhost::LinkToQorServer(socketPath, "001001000001", zyltest::kQorPeerPassword));

  // A request on a thread of its own: its time-out, when it started and ended on the clock, and its outcome.
  struct Requester {
    // The plain members are written by the thread and read after the join; only the atomics may be
    // polled while it runs.
    std::uint64_t startedMs = 0;
    std::atomic<bool> started{false}, ended{false};
    std::uint64_t endedMs = 0;
    Sent sent{};
    std::string outcome;  // the response's failure text, or "ok " and the group id
    std::thread thread;

    // The thread works on this object and on the clock by reference, so both must stay in place
    // until it is joined.
    void Start(const char* operation, int timeOutSeconds, const win::Clock& clock) {
      thread = std::thread([=, this, &clock] {
        CClntRequest request;
        Fill(request, operation);
        request.SetRoute("001001");
        request.m_nTimeOut = timeOutSeconds;
        // Taken before started is set, because the test moves the clock once it sees that flag;
        // the other order could make the measured time too short.
        startedMs = clock.MonotonicMs();
        started = true;
        sent = Send(&request);
        endedMs = clock.MonotonicMs();
        // A request that failed to be sent has no response and leaves the outcome empty.
        if (const CResponse* response = request.GetResponse()) {
          outcome = response->IsSucceeded() ? "ok " + std::string(response->GetAnswer()->GetValue("Groups/Group/GroupID"))
                                            : std::string(response->m_szError);
        }
        ended = true;
      });
    }
  };
  Requester held, waiting;
  // This request must hold the link before the second starts, or the second would not have to wait
  // for it.
  held.Start("QryHeld", 3600, clock);
  const bool heldReachedTheServer =
      zyltest::WaitUntil([&] { return peer.HasHeard("1 QryHeld <Request><Business/></Request>"); });
  waiting.Start("QryWaiting", 20, clock);
  // The clock moves in steps far shorter than the held request's time-out, until the waiting one has ended.
  const bool waitingEnded = zyltest::WaitUntil([&] {
    // At 250 ms a step the 20 second deadline takes 80 steps and the held request's 14400, so the
    // clock stops long before that one is due.
    if (waiting.ended) return true;
    if (waiting.started) clock.Advance(250);
    return false;
  });
  // Read before the jump below, which makes the held request due.
  const bool heldEndedFirst = held.ended;
  // Adds the whole time-out again, so its deadline has passed whatever the small steps came to.
  clock.Advance(3600 * 1000);
  const bool heldEnded = zyltest::WaitUntil([&] { return held.ended.load(); });
  // Released before the joins, so that a held request that missed its time-out still gets an
  // answer and its thread can end. The checks wait until both threads are joined.
  released = true;
  held.thread.join();
  waiting.thread.join();

  EXPECT_TRUE(heldReachedTheServer);
  EXPECT_TRUE(waitingEnded) << "the request waiting for the link never gave up";
  // A time-out is a failed response with a result of 0, unlike giving up by event, which gives a
  // negative result and no response.
  EXPECT_EQ(waiting.sent.result, 0);
  EXPECT_EQ(waiting.outcome, "等待服务器连接超时");
  // At least, not exactly: the clock moves in steps, and may move on before the thread reads it.
  EXPECT_GE(waiting.endedMs - waiting.startedMs, 20000u);
  EXPECT_FALSE(heldEndedFirst) << "the held request ended before its time-out";
  EXPECT_TRUE(heldEnded) << "the held request never ended";
  EXPECT_EQ(held.sent.result, 0);
  EXPECT_EQ(held.outcome, "服务器应答超时");
  EXPECT_GE(held.endedMs - held.startedMs, 3600000u);

  // The held answer comes late, once released; the next request must not take it for its own.
  CClntRequest next;
  Fill(next, "QryNext");
  next.SetRoute("001001");
  ASSERT_GE(Send(&next).result, 0);
  ASSERT_TRUE(next.GetResponse()->IsSucceeded()) << next.GetResponse()->m_szError;
  EXPECT_EQ(next.GetResponse()->GetAnswer()->GetValue("Groups/Group/GroupID"), "QryNext");
  client_->SetRouteHandler("001001", nullptr);
  // QryWaiting is missing because it timed out before it was sent. The second login shows the new
  // connection, and QryNext takes number 2.
  EXPECT_EQ(peer.Heard(), (std::vector<std::string>{"login 001001000001 proven",
                                                    "1 QryHeld <Request><Business/></Request>",
                                                    "login 001001000001 proven",
                                                    "2 QryNext <Request><Business/></Request>"}));
}

}  // namespace
