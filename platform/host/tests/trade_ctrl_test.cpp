// The trading control and the trading server stand-in together, called as a trading plug-in calls the control:
// through the resource-data channel of the host's "ZylTradCtrl".
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/TradeCtrlResource.h"
#include "host/VandDataResource.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/Ticks.h"
#include "tradesvc/TradeServerStandIn.h"
#include "win/menu.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/WaitUntil.h"

namespace {

using namespace tradectrl;
using tradesvc::ScriptedFate;

// The customer of the server's fixtures that most tests log in as. Several tests also search the
// log for this password to show that it was not written there.
constexpr char kCustomer[] = "10086";
constexpr char kPassword[] = "246810";
// Room for more rows than the tests expect, so that a surplus row raises the count that Read
// returns and is not cut off by the array.
constexpr int kMostRecords = 16;

// A posted message as it arrived. The window is kept with it because all listening windows write
// to one list.
struct Heard {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window of the test's thread that keeps what is posted to it.
struct ListeningWindow {
  // The window procedure is a static function without an object, so the list is static too. It
  // outlives each test and is cleared in SetUp and wherever an earlier message could satisfy a
  // later wait.
  static inline std::vector<Heard> heard;
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages from WM_USER upward are the ones programs define for themselves. The system's own
    // messages below it go to the default procedure, which creating and destroying the window rely
    // on.
    if (message >= WM_USER) {
      heard.push_back({window, message, wParam, lParam});
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  ListeningWindow() {
    // The local static runs the registration once in the process however many windows are made;
    // registering the same class name a second time would fail.
    static const bool registered = [] {
      const WNDCLASS windowClass{0, &ListeningWindow::Proc, "TradeListeningWindow"};
      return RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    // A popup without size that is never shown: it exists to have a handle that messages can be
    // posted to.
    handle = CreateWindowExA(0, "TradeListeningWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
  }
  ~ListeningWindow() { DestroyWindow(handle); }
  // The control's records carry window handles as int, so the handle is narrowed here in one
  // place.
  int Value() const { return static_cast<int>(HandleToUlong(handle)); }
  HWND handle;
};

// What Read brings back: the number of records, and the code and message from the answer's header.
struct Answer {
  int count = 0;
  std::string code;
  std::string message;
};

// Sets a trading server and a host with the trading control side by side and talks to the control
// just as a plug-in would, through numeric codes. A request goes out with Send, its announcement
// arrives as a message at reply_, and Read then fetches the answer. Members are destroyed in
// reverse order, so reply_ and host_ go before server_.
class TradeCtrlTest : public HostRootTest {
 protected:
  void SetUp() override {
    HostRootTest::SetUp();
    // The list is static, so messages of the test before would still be in it.
    ListeningWindow::heard.clear();
    ASSERT_TRUE(server_.IsListening());
    auto control = std::make_unique<zylhost::CZylTradCtrlResource>(&host_.Log());
    // The pointer is taken before the move, because the host owns the control afterwards. control_
    // is just a view and is valid as long as the host keeps the resource.
    control_ = control.get();
    ASSERT_TRUE(host_.AddHostResource(zylhost::kZylTradCtrlId, "ZylTradCtrl", "交易", std::move(control)));
  }
  void TearDown() override {
    // The host is shut down before the base class undoes its own set-up, so the control ends while
    // the test's surroundings still stand.
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  // The single way into the control. The code selects the operation, and the meaning of both
  // parameters, the buffer, the length and the result depends on it: length is a number of bytes
  // for some codes and a number of records or ids for others.
  static LONG Call(int code, WPARAM wParam = 0, LPARAM lParam = 0, void* buffer = nullptr, int length = 0) {
    return CZylDataChannelCtrl::GetResourceData("ZylTradCtrl", code, wParam, lParam, static_cast<char*>(buffer), length,
                                                nullptr);
  }

  // Returns the new connection's id without waiting for the socket: even a port where nobody
  // listens yields a positive id, and the failure shows later in kState. A record without an
  // address yields a negative result.
  int Connect(int port) {
    tagTradeConnect record{};
    win::CopyToField(record.szServerAddress, "127.0.0.1");
    record.nPort = port;
    return Call(kNewConnection, reinterpret_cast<WPARAM>(&record));
  }
  // Connected to the server at port, server_ without one.
  int Connected(int port = 0) {
    // Port 0 stands for the fixture's own server, whose port is known only at run time and so
    // can't be a default argument.
    const int id = Connect(port ? port : server_.Port());
    EXPECT_GT(id, 0);
    // Waits for exactly kStateConnected. A connection that logs in by itself may pass through this
    // state unseen, so the test of the settings account calls Connect and waits for itself.
    EXPECT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; }));
    return id;
  }

  // Fills the request block and returns what the control made of it: 0 when the request was
  // refused. The record travels beside the block, in lParam, and its size inside the block.
  LONG Send(int id, int requestCode, const void* record, int size, int accountIndex = 0) {
    tagTradeSendReq block{};
    // The control checks this size and refuses a block of any other.
    block.nSize = sizeof block;
    block.nConnectID = id;
    block.nAccountIndex = accountIndex;
    block.nRequestCode = requestCode;
    // The flag tells whether a record comes along; a request without one, such as the branch
    // query, is valid.
    block.nDataFlag = record ? 1 : 0;
    block.nDataSize = size;
    win::CopyToField(block.szRoute, "HQ01");
    // The answer is announced with this message at this window, which is what Announced and
    // HeardAt look for.
    block.nReplyMsg = kAnswerMessage;
    block.nReplyWnd = reply_.Value();
    const LONG taken = Call(kSend, reinterpret_cast<WPARAM>(&block), reinterpret_cast<LPARAM>(record));
    // The control writes the request's number into the block. It is kept because announcements,
    // Read and kGiveUp can all name a request by it; a later Send overwrites it.
    lastNumber_ = block.nOut;
    return taken;
  }
  template <class Record>
  LONG Send(int id, int requestCode, const Record& record) {
    // Takes the size from the record's type, so the record and its size can't disagree.
    return Send(id, requestCode, &record, sizeof record);
  }

  // Waits for the announcement of the request's answer at the reply window.
  bool Announced(int id, int requestCode) {
    // Searches all that was heard and removes nothing, so an older announcement of the same code
    // on the same connection also satisfies it. Tests that ask twice clear the list first or wait
    // for something more exact.
    return zyltest::PumpUntil([&] {
      return std::ranges::any_of(ListeningWindow::heard, [&](const Heard& heard) {
        // The connection is in the high word of wParam and the request code in the high word of
        // lParam; the remaining parts are ignored here.
        return heard.window == reply_.handle && heard.message == kAnswerMessage && HIWORD(heard.wParam) == id &&
               HIWORD(heard.lParam) == requestCode;
      });
    });
  }
  // Pumps until the window heard the message with that lParam (and, for a connection notice, of that
  // connection: a connection closed earlier may still be telling of its end).
  bool HeardAt(const ListeningWindow& window, UINT message, LPARAM lParam, std::optional<int> connectId = {}) {
    // The stricter wait: it compares the whole lParam, and so can tell one request's number or
    // lateness from another's.
    return zyltest::PumpUntil([&] {
      return std::ranges::any_of(ListeningWindow::heard, [&](const Heard& heard) {
        return heard.window == window.handle && heard.message == message && heard.lParam == lParam &&
               (!connectId || heard.wParam == static_cast<WPARAM>(*connectId));
      });
    });
  }

  // Reads a set: the count and header without a destination, else up to most records of recordSize into into;
  // of the request numbered number, or without one the latest answer.
  static Answer Read(int id, int requestCode, int set, int recordSize, void* into = nullptr, int most = 0,
                     int accountIndex = 0, int number = 0) {
    // The header starts zeroed, so when no answer is held the code and message come back empty
    // instead of undefined.
    tagTradeAnsHead head{};
    head.nSize = sizeof head;
    // The values are given by position in the order of the block's members, in which the set comes
    // before the request code, the reverse of this function's parameters. A member added to the
    // block would shift them.
    tagTradeReadReq block{sizeof block, id, accountIndex, set, requestCode, recordSize, &head, sizeof head, number};
    Answer answer;
    // Without a destination the result is the number of records held. With one it is the number
    // copied, which is at most most.
    answer.count = Call(kRead, reinterpret_cast<WPARAM>(&block), 0, into, most);
    answer.code = win::FieldText(head.szCode);
    answer.message = win::FieldText(head.szMessage);
    return answer;
  }

  // Waits for the login's answer, not for its success: after a wrong password the id of a
  // connection that is merely connected comes back, which the password change test uses.
  int LoggedIn(const char* account = kCustomer, const char* password = kPassword, int port = 0) {
    const int id = Connected(port);
    tagReq_Fun1002 login{};
    win::CopyToField(login.szAccount, account);
    win::CopyToField(login.szPassword, password);
    EXPECT_NE(Send(id, kLogin, login), 0);
    EXPECT_TRUE(Announced(id, kLogin));
    return id;
  }
  // Leaves exactly two calls at the server, the login and the shareholder query. Tests that go on
  // to send two requests therefore wait for four calls.
  int WithHolders(int port = 0) {
    const int id = LoggedIn(kCustomer, kPassword, port);
    // The control fills its shareholder list from this answer; before it, Holders would find
    // nothing to read.
    EXPECT_NE(Send(id, kHoldersQuery, tagReq_Fun1020{}), 0);
    EXPECT_TRUE(Announced(id, kHoldersQuery));
    return id;
  }
  std::vector<tagAns_Fun1020_Ext> Holders(int id) {
    // The first call has no buffer and returns the number of records, the second fills a vector of
    // that length. lParam carries the record size, which the control compares with its own.
    std::vector<tagAns_Fun1020_Ext> holders(Call(kHolders, id, sizeof(tagAns_Fun1020_Ext)));
    EXPECT_EQ(Call(kHolders, id, sizeof(tagAns_Fun1020_Ext), holders.data(), static_cast<int>(holders.size())),
              static_cast<LONG>(holders.size()));
    return holders;
  }

  // Looks for the text anywhere within an event, so it serves both to find a message and to show
  // that a password appears nowhere in the log.
  bool LogHolds(std::string_view text) {
    for (const zylhost::HostEvent& event : host_.Log().Events())
      if (event.text.find(text) != std::string::npos) return true;
    return false;
  }

  // How many times the reply window heard the announcement.
  static int TimesAnnounced(LPARAM announcement) {
    // Counts entries and does not wait. The whole announcement includes the request's number and
    // whether it is late, so orders sent one after the other are counted apart.
    return static_cast<int>(std::ranges::count_if(ListeningWindow::heard, [&](const Heard& heard) {
      return heard.message == kAnswerMessage && heard.lParam == announcement;
    }));
  }

  // A buy of quantity shares of 600000 for the Shanghai shareholder record, at the ask.
  static tagReq_Fun1010 Buy(const tagAns_Fun1020_Ext& holder, int quantity) {
    tagReq_Fun1010 request{};
    // A shareholder record begins with the four bytes of its connection id, and the account block
    // follows. Starting at offset 4 copies just the account into the order; a change to the front
    // of that record would break all such copies.
    std::memcpy(&request.account, reinterpret_cast<const char*>(&holder) + 4, sizeof request.account);
    request.cBoard = kBoardShanghai;
    std::memcpy(request.szHolder, holder.szHolder, sizeof request.szHolder);
    win::CopyToField(request.szStock, "600000");
    request.nQuantity = quantity;
    // Prices are in 1/10000, so 100100 is 10.01, the fixture's ask for this share.
    request.nPrice = 100100;
    request.cSide = request.cSideCopy = 'B';
    return request;
  }
  // The contract number the server gave the order of that quantity.
  std::string ContractOf(int quantity) const {
    // Returns the first order of that quantity, so a test that uses it has to give its orders
    // different quantities. No such order yields an empty text.
    for (const tradesvc::Order& order : server_.Office().orders)
      if (order.quantity == quantity) return order.contract;
    return {};
  }

  tradesvc::TradeServerStandIn server_{zyltest::InBuildFolder(ZYL_HOST_FIXTURES)};
  zylhost::ZylHost host_;
  // Set in SetUp and owned by host_; needed for the one call that does not go through the channel.
  zylhost::CZylTradCtrlResource* control_ = nullptr;
  ListeningWindow reply_;
  short lastNumber_ = 0;  // the number the last send was given
};

TEST_F(TradeCtrlTest, LoginAnswersHoldTheLoginRecordAccountsAndFunctionsAndCode42TheShareholders) {
  // Runs the calls a trading window makes in turn: branches, login, shareholders. Each answer is
  // read in its sets, and the control's state is checked between them.
  const int id = Connected();
  ASSERT_NE(Send(id, kBranchQuery, nullptr, 0), 0);
  ASSERT_TRUE(Announced(id, kBranchQuery));
  // An answer is made of numbered sets of records. Here set 0 holds the markets and set 1 the
  // branches, each with a record type of its own.
  EXPECT_EQ(Read(id, kBranchQuery, 0, sizeof(tagAns_Fun1001_Market)).count, 6) << "the market entries";
  tagAns_Fun1001_Branch branches[4] = {};
  // There is room for four branches and two come, so the count is the server's and not the
  // array's.
  ASSERT_EQ(Read(id, kBranchQuery, 1, sizeof branches[0], branches, 4).count, 2);
  EXPECT_EQ(win::FieldText(branches[1].szName), "滨江营业部");
  EXPECT_EQ(branches[1].cMarketBits, 0xFC);

  tagReq_Fun1002 login{};
  win::CopyToField(login.szAccount, kCustomer);
  win::CopyToField(login.szPassword, kPassword);
  // The answer is held, so the state while it is on its way does not race its arrival.
  server_.Script(kLogin, {ScriptedFate::Held, {}, {}});
  // The number is taken before the send; waiting for one more call then shows that the server has
  // this login, whatever came before it.
  const std::size_t callsBefore = server_.Calls().size();
  ASSERT_NE(Send(id, kLogin, login), 0);
  ASSERT_TRUE(server_.WaitForCalls(callsBefore + 1, zyltest::kPatience));
  // The server has the request but holds its answer, so the state has to be the one in between.
  EXPECT_EQ(Call(kState, id), kStateLoggingIn);
  // The script is emptied before the release, so later logins are answered normally; the release
  // then sends the answer held so far.
  server_.Script(kLogin, {});
  server_.ReleaseHeld();
  ASSERT_TRUE(Announced(id, kLogin));
  EXPECT_EQ(Call(kState, id), kStateLoggedIn);
  EXPECT_EQ(Call(kLoggedIn, id), 1);
  // With -1 in place of an id the question names no connection; one is logged in, so the answer is
  // 1.
  EXPECT_EQ(Call(kLoggedIn, static_cast<WPARAM>(-1)), 1);

  tagAns_Fun1002 record{};
  // Set 0 of a login is the single login record, and its arrival with the success code is what
  // makes the connection count as logged in.
  const Answer answer = Read(id, kLogin, 0, sizeof record, &record, 1);
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.code, kAnswerSucceeded);
  EXPECT_EQ(win::FieldText(record.szCustomer), kCustomer);
  EXPECT_EQ(win::FieldText(record.szRoute), "HQ01");
  EXPECT_EQ(win::FieldText(record.szName), "张三");
  // The accounts and functions are merely counted: Read gets a record size and no destination.
  EXPECT_EQ(Read(id, kLogin, 1, sizeof(tagAns_Fun1002_Account)).count, 4) << "the accounts";
  EXPECT_EQ(Read(id, kLogin, 2, kLoginFunctionSize).count, 12) << "the functions offered";

  ASSERT_NE(Send(id, kHoldersQuery, tagReq_Fun1020{}), 0);
  ASSERT_TRUE(Announced(id, kHoldersQuery));
  const std::vector<tagAns_Fun1020_Ext> holders = Holders(id);
  ASSERT_EQ(holders.size(), 4u);
  // The unary plus passes a copy of the field's value, since the expectation macros take their
  // arguments by reference.
  EXPECT_EQ(+holders[0].nConnectID, id);
  EXPECT_EQ(win::FieldText(holders[0].szHolder), "A123456789");
  EXPECT_EQ(holders[0].cBoard, kBoardShanghai);
  EXPECT_EQ(win::FieldText(holders[1].szFundAccount), "F10086");
  EXPECT_EQ(win::FieldText(holders[1].szRoute), "HQ01");
  EXPECT_EQ(holders[1].szPassword[0], 0) << "no password is handed out";

  // The server's own view: branch query, login and shareholder query in the order sent, which is
  // why the login is at index 1. Reading answers and states adds no call.
  const std::vector<tradesvc::TradeCall> calls = server_.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].requestCode, kLogin);
  EXPECT_EQ(calls[1].route, "HQ01");
  // The password's place in the kept record is checked by its offset, since the record is raw
  // bytes here.
  EXPECT_EQ(calls[1].record[offsetof(tagReq_Fun1002, szPassword)], 0) << "the server's record keeps no password";
  EXPECT_FALSE(LogHolds(kPassword));
}

TEST_F(TradeCtrlTest, TheSecondServerTellsItsOwnBranchesWithTheirBitsAndCode22ForgetsTheHeldList) {
  // A second server on another fixture runs beside the first, each on a port of its own, so that
  // the branches read must come from the server that was asked.
  tradesvc::TradeServerStandIn second(zyltest::InBuildFolder(ZYL_HOST_FIXTURES), tradesvc::kSecondBackOfficeFixture);
  ASSERT_TRUE(second.IsListening());
  EXPECT_NE(second.Port(), server_.Port());
  EXPECT_TRUE(second.FixtureProblems().empty());
  const int id = Connect(second.Port());
  ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; }));

  // This code takes its flag through the buffer as an int, with the int's size as length, and not
  // in a parameter.
  int one = 1;
  EXPECT_EQ(Call(kBeforeBranchQuery, id, 1, &one, sizeof one), 1);
  ASSERT_NE(Send(id, kBranchQuery, nullptr, 0), 0);
  ASSERT_TRUE(Announced(id, kBranchQuery));
  tagAns_Fun1001_Branch branches[2] = {};
  // The array has exactly as many places as the fixture has branches; the count shows that both
  // were filled.
  ASSERT_EQ(Read(id, kBranchQuery, 1, sizeof branches[0], branches, 2).count, 2);
  EXPECT_EQ(win::FieldText(branches[0].szBranchCode), "0101");
  EXPECT_EQ(branches[0].cMarketBits, 0xFC);
  EXPECT_EQ(branches[0].cAccountTypeBits, 0xE0);
  EXPECT_EQ(win::FieldText(branches[1].szName), "城东营业部");
  EXPECT_EQ(branches[1].cMarketBits, 0xA0);
  EXPECT_EQ(branches[1].cAccountTypeBits, 0xA0);

  // The call is repeated while a list is held. Both of its sets have to be gone afterwards, so
  // that a new query can't show the branches of an older one.
  EXPECT_EQ(Call(kBeforeBranchQuery, id, 1, &one, sizeof one), 1);
  EXPECT_EQ(Read(id, kBranchQuery, 0, sizeof(tagAns_Fun1001_Market)).count, 0) << "the held list is forgotten";
  EXPECT_EQ(Read(id, kBranchQuery, 1, sizeof branches[0]).count, 0);
  EXPECT_EQ(Call(kBeforeBranchQuery, 99, 1, &one, sizeof one), 0) << "no such connection";
}

TEST_F(TradeCtrlTest, ANewConnectionLogsInWithTheSettingsAccountOrStaysConnectedWhenTheLoginIsCancelled) {
  // The control tells where its settings are, and the test writes them there, as the settings
  // dialog of a plug-in would.
  char path[256] = {};
  ASSERT_EQ(Call(kSettingsPath, 0, 0, path, sizeof path), 1);
  // The buffer is both input and output: the clear password goes in and the sealed form replaces
  // it. It needs far more room than the password, as the form is longer.
  char sealed[256] = "246810";
  ASSERT_EQ(Call(kPasswordForm, 0, 0, sealed, sizeof sealed), 1);
  // One way of filling the settings, and where it leads. A null pointer means that the key is
  // missing from the file.
  struct SettingsCase {
    const char* name;
    const char* kind;
    const char* account;
    const char* password;
    int state;          // where the connection settles
    const char* code;   // the 1002 answer's code; null: no 1002 sent
  };
  const SettingsCase cases[] = {
      {"customer number", nullptr, kCustomer, sealed, kStateLoggedIn, "000"},
      {"shareholder code", "S", "A123456789", sealed, kStateLoggedIn, "000"},
      {"refused", "B", "99999", sealed, kStateConnected, "101"},
      {"no account", nullptr, nullptr, sealed, kStateConnected, nullptr},
      {"password in the clear", nullptr, kCustomer, kPassword, kStateConnected, nullptr},
      {"unknown kind", "X", kCustomer, sealed, kStateConnected, nullptr},
  };
  for (const SettingsCase& settings : cases) {
    // A null key removes the whole section, so no value of the case before remains. In the writes
    // below a null value likewise leaves its key out.
    WritePrivateProfileStringA("Login", nullptr, nullptr, path);
    WritePrivateProfileStringA("Login", "Kind", settings.kind, path);
    WritePrivateProfileStringA("Login", "Account", settings.account, path);
    WritePrivateProfileStringA("Login", "Password", settings.password, path);
    const std::size_t callsBefore = server_.Calls().size();
    // Connected isn't used, because a connection that finds an account in the settings goes on to
    // log in by itself and may have left the connected state before anyone looks.
    const int id = Connect(server_.Port());
    ASSERT_GT(id, 0) << settings.name;
    // A case with a code expects one login at the server; the others expect the connection to stay
    // as it is, with nothing sent.
    if (settings.code) {
      ASSERT_TRUE(server_.WaitForCalls(callsBefore + 1, std::chrono::seconds(5))) << settings.name;
      const tradesvc::TradeCall call = server_.Calls().back();
      EXPECT_EQ(call.requestCode, kLogin) << settings.name;
      EXPECT_EQ(call.record.size(), sizeof(tagReq_Fun1002)) << settings.name;
      // The server keeps the record as bytes, so the account is read at its offset and with the
      // field's full size as the limit.
      EXPECT_EQ(win::FieldText(reinterpret_cast<const char*>(call.record.data()) + offsetof(tagReq_Fun1002, szAccount),
                               sizeof(tagReq_Fun1002::szAccount)),
                settings.account)
          << settings.name;
      // The kind is the first byte of the login record, and a missing one counts as 'B', as in the
      // first case.
      EXPECT_EQ(call.record[0], settings.kind ? settings.kind[0] : 'B') << settings.name;
      ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == settings.state; })) << settings.name;
      // The answer is polled through Read, because this login was not sent with a reply window
      // that Announced could watch.
      ASSERT_TRUE(zyltest::PumpUntil([&] { return Read(id, kLogin, 0, sizeof(tagAns_Fun1002)).code == settings.code; }))
          << settings.name << ": the answer is held as any other";
    } else {
      // The connection must settle as connected, and the number of calls must not have grown. A
      // password stored in the clear is thus not used, nor is a kind the control does not know.
      ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; })) << settings.name;
      EXPECT_EQ(server_.Calls().size(), callsBefore) << settings.name << ": nothing is sent";
    }
    // Each case ends its connection, so that the next starts with a new one that reads the
    // settings again.
    EXPECT_EQ(Call(kDeleteConnection, id), 1);
  }
  EXPECT_FALSE(LogHolds(kPassword));
}

TEST_F(TradeCtrlTest, ARefusedLoginLeavesTheConnectionConnected) {
  // The first four cases are answered by the server's own rules, the last two by a script that
  // sends a code without a login record.
  struct LoginCase {
    const char* name;
    const char* account;
    const char* password;
    const char* codeTyped;
    const char* code;
    bool scripted = false;  // the server answers with the code and no record
  };
  // The scripted cases stand last because nothing in the loop takes a script back: a case after
  // them would get the scripted answer as well. In the fourth case the code typed is 1235 against
  // 1234 shown, which is answered with 102.
  const LoginCase cases[] = {
      {"by shareholder code", "A123456789", kPassword, "1234", "000"},
      {"wrong password", kCustomer, "24681", "1234", "101"},
      {"unknown account", "99999", kPassword, "1234", "101"},
      {"verification codes differ", kCustomer, kPassword, "1235", "102"},
      {"success code with a blank", kCustomer, kPassword, "1234", "000 ", true},
      {"success without a login record", kCustomer, kPassword, "1234", "000", true},
  };
  for (const LoginCase& attempt : cases) {
    if (attempt.scripted) server_.Script(kLogin, {ScriptedFate::Refused, attempt.code, "无登录记录"});
    const int id = Connected();
    tagReq_Fun1002 login{};
    win::CopyToField(login.szAccount, attempt.account);
    win::CopyToField(login.szPassword, attempt.password);
    // The two codes are copied as four plain characters without a terminator, the way the login
    // record holds them.
    std::memcpy(login.szCodeShown, "1234", 4);
    std::memcpy(login.szCodeTyped, attempt.codeTyped, 4);
    ASSERT_NE(Send(id, kLogin, login), 0) << attempt.name;
    ASSERT_TRUE(Announced(id, kLogin)) << attempt.name;
    const Answer answer = Read(id, kLogin, 0, sizeof(tagAns_Fun1002));
    EXPECT_EQ(answer.code, attempt.code) << attempt.name;
    // Success needs both the exact code and a login record: "000 " with a blank is not the success
    // code, and a bare "000" brings no record to log in with.
    const bool succeeded = answer.code == kAnswerSucceeded && !attempt.scripted;
    // The count follows the same rule, so a refused login never leaves a record to read.
    EXPECT_EQ(answer.count, succeeded ? 1 : 0) << attempt.name;
    if (attempt.scripted) {
      EXPECT_EQ(answer.message, "无登录记录") << attempt.name << ": the message is kept";
    }
    // A refusal returns the connection to connected and does not close it, so the user can try
    // again on the same one.
    EXPECT_EQ(Call(kState, id), succeeded ? kStateLoggedIn : kStateConnected) << attempt.name;
  }
}

// One order and what should become of it. The holder index picks the shareholder record, which
// decides the account that pays and the board it may trade on.
struct OrderCase {
  const char* name;
  int holder;  // index of the shareholder record
  const char* stock;
  char board;
  char side;
  int quantity;
  int price;         // 1/10000
  const char* code;  // the answer code
  bool filled;
};

// Joins the trading fixture with the parameter, so each order runs against a fresh server and
// fresh balances.
class TradeOrderTest : public TradeCtrlTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(TradeOrderTest, AnOrderIsCheckedAndFillsWhenItMeetsTheQuote) {
  const OrderCase& order = GetParam();
  const int id = WithHolders();
  const std::vector<tagAns_Fun1020_Ext> holders = Holders(id);
  tagReq_Fun1010 request{};
  // Skips the four bytes of the connection id and takes the account block behind them.
  std::memcpy(&request.account, reinterpret_cast<const char*>(&holders[order.holder]) + 4, sizeof request.account);
  request.cBoard = order.board;
  std::memcpy(request.szHolder, holders[order.holder].szHolder, sizeof request.szHolder);
  win::CopyToField(request.szStock, order.stock);
  request.nQuantity = order.quantity;
  request.nPrice = order.price;
  // The order record carries the side twice, and both bytes are set to the same value.
  request.cSide = request.cSideCopy = order.side;
  ASSERT_NE(Send(id, kOrder, request), 0);
  ASSERT_TRUE(Announced(id, kOrder));

  tagAns_Fun1010 answer{};
  const Answer read = Read(id, kOrder, 0, sizeof answer, &answer, 1);
  EXPECT_EQ(read.code, order.code) << read.message;
  // A copy of the orders as the server has them now, taken after the answer was announced and
  // therefore after the order was handled.
  const std::vector<tradesvc::Order> orders = server_.Office().orders;
  // A refused order leaves no trace: no record in the answer and no order in the books.
  if (read.code != kAnswerSucceeded) {
    EXPECT_EQ(read.count, 0);
    EXPECT_TRUE(orders.empty());
    return;
  }
  ASSERT_EQ(orders.size(), 1u);
  // The contract number handed to the client has to be the one the server filed the order under,
  // as later cancels name it.
  EXPECT_EQ(win::FieldText(answer.szContract), orders[0].contract);
  // An accepted order that misses the quote is still a success; it just stays open.
  EXPECT_EQ(orders[0].filled, order.filled);
}

// A buy fills when its price reaches the ask and a sale when it reaches the bid: 10.01 fills and
// 9.90 waits. The refusals go just past a limit or leave something out: 10000 shares at 35.52 cost
// 355200 against 100000 available, and 1001 shares are sold where 1000 are held. The last argument
// names each test after its case, so the names must be letters and digits without blanks.
INSTANTIATE_TEST_SUITE_P(
    Orders, TradeOrderTest,
    testing::Values(OrderCase{"BuyAtTheAsk", 0, "600000", kBoardShanghai, 'B', 100, 100100, "000", true},
                    OrderCase{"BuyBelowTheAsk", 0, "600000", kBoardShanghai, 'B', 100, 99000, "000", false},
                    OrderCase{"SellAtTheBid", 1, "000001", kBoardShenzhen, 'S', 500, 123000, "000", true},
                    OrderCase{"SellAboveTheBid", 1, "000001", kBoardShenzhen, 'S', 100, 124000, "000", false},
                    OrderCase{"MoreMoneyThanAvailable", 0, "600036", kBoardShanghai, 'B', 10000, 355200, "110", false},
                    OrderCase{"MoreSharesThanHeld", 0, "600000", kBoardShanghai, 'S', 1001, 100000, "111", false},
                    OrderCase{"BoardOfAnotherShareholder", 0, "000001", kBoardShenzhen, 'B', 100, 123100, "104", false},
                    OrderCase{"NoQuantity", 0, "600000", kBoardShanghai, 'B', 0, 100100, "107", false},
                    OrderCase{"NoPrice", 0, "600000", kBoardShanghai, 'B', 100, 0, "108", false}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST_F(TradeCtrlTest, TheQuotesFollowTheTicksThatFellDue) {
  // The server reads its fixtures from the folder it is given. The test builds one of its own,
  // with the usual back office and a tick file beside it.
  std::filesystem::create_directories(root_ / "trading");
  std::filesystem::copy_file(
      std::filesystem::path(zyltest::InBuildFolder(ZYL_HOST_FIXTURES)) / tradesvc::kBackOfficeFixture,
      root_ / tradesvc::kBackOfficeFixture);
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the server below reads it. The first tick is due from the start and the second lies too
  // far ahead to fall due during the test.
  std::ofstream(root_ / tradesvc::kTickFixture) << "tick 0 601166 19.00 19.01\ntick 4000000000 601166 1.00 1.01\n";
  tradesvc::TradeServerStandIn moving(root_);
  ASSERT_TRUE(moving.FixtureProblems().empty());
  // All requests of this test go to the second server, so its state, and not that of server_, is
  // what the checks look at.
  const int id = WithHolders(moving.Port());
  const tagAns_Fun1020_Ext holder = Holders(id)[0];
  // Waits for the server's number of orders to grow and not for the announcement: the first buy's
  // announcement would still be in the list and would satisfy the second wait at once.
  const auto buy = [&](int price) {
    tagReq_Fun1010 request{};
    std::memcpy(&request.account, reinterpret_cast<const char*>(&holder) + 4, sizeof request.account);
    request.cBoard = kBoardShanghai;
    std::memcpy(request.szHolder, holder.szHolder, sizeof request.szHolder);
    win::CopyToField(request.szStock, "601166");
    request.nQuantity = 100;
    request.nPrice = price;
    request.cSide = request.cSideCopy = 'B';
    const std::size_t before = moving.Office().orders.size();
    EXPECT_NE(Send(id, kOrder, request), 0);
    EXPECT_TRUE(zyltest::WaitUntil([&] { return moving.Office().orders.size() == before + 1; }));
  };
  buy(180100);  // the fixture's ask, passed by the first tick
  // The ask is now 19.01, so this price meets it, while the 18.01 of the order before falls short
  // and stays open.
  buy(190100);
  const tradesvc::BackOffice office = moving.Office();
  ASSERT_EQ(office.orders.size(), 2u);
  EXPECT_FALSE(office.orders[0].filled);
  EXPECT_TRUE(office.orders[1].filled);
  EXPECT_EQ(office.orders[1].fillPrice, 190100);
  // 19.00 in 1/10000: the quote itself has moved to the first tick, not merely the price used for
  // fills.
  EXPECT_EQ(office.quotes.at("601166").bid, 190000) << "the later tick is not due";
}

// Follows one filled buy through three views that have to agree: the amount available for an
// order, the holdings and the money.
TEST_F(TradeCtrlTest, AvailableAmountAndHoldingsFollowAFilledBuy) {
  const int id = WithHolders();
  const tagAns_Fun1020_Ext holder = Holders(id)[0];
  tagReq_Fun1010 order{};
  std::memcpy(&order.account, reinterpret_cast<const char*>(&holder) + 4, sizeof order.account);
  order.cBoard = kBoardShanghai;
  std::memcpy(order.szHolder, holder.szHolder, sizeof order.szHolder);
  win::CopyToField(order.szStock, "600000");
  order.nQuantity = 200;
  // At the ask, so the order fills at once and the balances below have already changed.
  order.nPrice = 100100;
  order.cSide = 'B';
  ASSERT_NE(Send(id, kOrder, order), 0);
  ASSERT_TRUE(Announced(id, kOrder));

  tagReq_Fun1015 asked{};
  // The account block of the order is used again, so the questions concern the account that
  // bought.
  asked.account = order.account;
  win::CopyToField(asked.szStock, "600000");
  ASSERT_NE(Send(id, kAvailable, asked), 0);
  ASSERT_TRUE(Announced(id, kAvailable));
  tagAns_Fun1015 available{};
  ASSERT_EQ(Read(id, kAvailable, 0, sizeof available, &available, 1).count, 1);
  // 1000 shares were held before, and the 200 bought are added.
  EXPECT_EQ(+available.nShares, 1200);
  // 200 shares at 10.01 cost 2002, which leaves 97998 of the 100000.
  EXPECT_DOUBLE_EQ(+available.dAvailable, 100000.0 - 200 * 10.01);

  tagReq_Fun1023 holdings{};
  holdings.account = order.account;
  ASSERT_NE(Send(id, kHoldingsQuery, holdings), 0);
  ASSERT_TRUE(Announced(id, kHoldingsQuery));
  tagAns_Fun1023 rows[kMostRecords] = {};
  // The holdings answer has its rows in set 1 and the money in set 0, so the two are read
  // separately from one answer.
  ASSERT_EQ(Read(id, kHoldingsQuery, 1, sizeof rows[0], rows, kMostRecords).count, 2);
  EXPECT_EQ(win::FieldText(rows[1].szStock), "600000");
  EXPECT_EQ(+rows[1].nShares, 1200);
  EXPECT_EQ(win::FieldText(rows[1].szHolder), "A123456789");
  tagAns_Fun1023_Money money{};
  ASSERT_EQ(Read(id, kHoldingsQuery, 0, sizeof money, &money, 1).count, 1);
  EXPECT_EQ(money.cCurrency, '0');
  // The two requests come from different services of the server, and both must tell the same
  // balance.
  EXPECT_DOUBLE_EQ(+money.dAvailable, +available.dAvailable);
}

// Works through an order's life: one buy fills, one stays open, both are listed, the open one is
// cancelled and its money returns. Later steps depend on the contracts and balances of earlier
// ones.
TEST_F(TradeCtrlTest, OrdersFillsAndCancelsAreAnsweredFromTheServersState) {
  const int id = WithHolders();
  const tagAns_Fun1020_Ext holder = Holders(id)[0];
  tagReq_Fun1023 query{};
  std::memcpy(&query.account, reinterpret_cast<const char*>(&holder) + 4, sizeof query.account);
  // Sends, waits and reports both in one value, so the callers can assert it. It works for any
  // record type since Send takes the size from the type.
  const auto answered = [&](int code, const auto& record) {
    ListeningWindow::heard.clear();  // so the answer awaited is this request's
    return Send(id, code, record) != 0 && Announced(id, code);
  };
  // Returns the contract number, which the later checks use to find the order again in rows and to
  // cancel it.
  const auto buy = [&](const char* stock, int price) {
    tagReq_Fun1010 order{};
    order.account = query.account;
    order.cBoard = kBoardShanghai;
    std::memcpy(order.szHolder, holder.szHolder, sizeof order.szHolder);
    win::CopyToField(order.szStock, stock);
    // Six digits without a terminator. The order row below gives the time as a number, in which
    // 093001 loses its leading zero and reads 93001.
    std::memcpy(order.szOrderTime, "093001", 6);
    order.nQuantity = 100;
    order.nPrice = price;
    order.cSide = order.cSideCopy = 'B';
    tagAns_Fun1010 answer{};
    EXPECT_TRUE(answered(kOrder, order));
    EXPECT_EQ(Read(id, kOrder, 0, sizeof answer, &answer, 1).code, kAnswerSucceeded);
    return win::FieldText(answer.szContract);
  };
  const std::string filled = buy("600000", 105000);  // above the ask of 10.01: filled at the ask
  const std::string open = buy("600036", 350000);    // below the ask of 35.52: stays open, its money frozen

  tagOrdwinOrderRow orders[kMostRecords] = {};
  ASSERT_TRUE(answered(kOrdersQuery, query));
  // Rows come in the order the orders were placed, so index 0 is the filled one and index 1 the
  // open one.
  ASSERT_EQ(Read(id, kOrdersQuery, 1, sizeof orders[0], orders, kMostRecords).count, 2);
  EXPECT_EQ(win::FieldText(orders[0].szContract), filled);
  EXPECT_EQ(orders[0].cState, kOrderStateFilled);
  // The row tells both prices: 10.50 as ordered and 10.01 as filled, since a buy above the ask
  // pays just the ask.
  EXPECT_DOUBLE_EQ(+orders[0].dPrice, 10.5);
  EXPECT_DOUBLE_EQ(+orders[0].dFillPrice, 10.01);
  EXPECT_EQ(+orders[0].nTime, 93001);
  EXPECT_EQ(win::FieldText(orders[1].szStockName), "招远银行");
  EXPECT_EQ(orders[1].cState, kOrderStateOpen);
  EXPECT_EQ(+orders[1].nFilled, 0);

  tagOrdwinFillRow fills[kMostRecords] = {};
  ASSERT_TRUE(answered(kFillsQuery, query));
  // The open order has no fill, so one row comes back for two orders.
  ASSERT_EQ(Read(id, kFillsQuery, 1, sizeof fills[0], fills, kMostRecords).count, 1);
  EXPECT_EQ(win::FieldText(fills[0].szContract), filled);
  // 100 shares at the fill price of 10.01, not at the 10.50 offered.
  EXPECT_DOUBLE_EQ(+fills[0].dAmount, 1001.0);
  tagAns_Fun1023_Money money{};
  ASSERT_EQ(Read(id, kFillsQuery, 0, sizeof money, &money, 1).count, 1);
  // The open buy of 100 at 35.00 sets 3500 aside. With the 1001 already paid, 95499 of the 100000
  // is left, and the 3500 is shown as frozen.
  EXPECT_DOUBLE_EQ(+money.dAvailable, 100000.0 - 1001.0 - 3500.0);
  EXPECT_DOUBLE_EQ(+money.dFrozen, 3500.0);

  struct CancelCase {
    const char* name;
    std::string contract;
    const char* code;
  };
  // The rows are run in this order, and the last depends on the one before: the same contract is
  // cancelled successfully and then refused as no longer open.
  const CancelCase cancels[] = {
      {"an unknown contract", "C99999999", "112"},
      {"a filled order", filled, "113"},
      {"the open order", open, "000"},
      {"the same order again", open, "113"},
  };
  for (const CancelCase& cancel : cancels) {
    tagReq_Fun1011 request{};
    request.account = query.account;
    win::CopyToField(request.szContract, cancel.contract);
    ASSERT_TRUE(answered(kCancel, request)) << cancel.name;
    // A record size of 0 without a destination is enough when just the header's code matters.
    EXPECT_EQ(Read(id, kCancel, 0, 0).code, cancel.code) << cancel.name;
  }
  ASSERT_TRUE(answered(kCancellableQuery, query));
  // After the cancel neither order can be cancelled any more: one is filled and the other is gone.
  EXPECT_EQ(Read(id, kCancellableQuery, 1, sizeof orders[0], orders, kMostRecords).count, 0);
  ASSERT_EQ(Read(id, kCancellableQuery, 0, sizeof money, &money, 1).count, 1);
  EXPECT_DOUBLE_EQ(+money.dAvailable, 100000.0 - 1001.0) << "the cancelled buy's money is back";
  EXPECT_DOUBLE_EQ(+money.dFrozen, 0.0);

  // These queries are answered with success and no rows, which a caller must be able to tell from
  // a refusal.
  ASSERT_TRUE(answered(tradesvc::kEmptyQueries[0], query));
  const Answer history = Read(id, tradesvc::kEmptyQueries[0], 1, sizeof orders[0]);
  EXPECT_EQ(history.code, kAnswerSucceeded);
  EXPECT_EQ(history.count, 0);
  for (const tradesvc::TradeCall& call : server_.Calls()) {
    // Records shorter than an account block can't hold a password at this offset, so they are
    // passed over before the index is used. The longer ones begin with the account block.
    if (call.record.size() >= sizeof(tagTradeAccount)) {
      EXPECT_EQ(call.record[offsetof(tagTradeAccount, szPassword)], 0) << call.requestCode << ": no password kept";
    }
  }
}

TEST_F(TradeCtrlTest, ASendIsRefusedWithoutAConnectedConnectionOrAWholeBlock) {
  tagReq_Fun1020 record{};
  // No connection has this id, so the block is refused before anything is sent.
  EXPECT_EQ(Send(99, kHoldersQuery, record), 0) << "no such connection";

  // The id is positive although the connection can't succeed: the attempt goes on after the call
  // returns, and its failure is told through the state.
  const int failed = Connect(1);  // nothing listens on port 1
  ASSERT_GT(failed, 0);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, failed) == kStateCreateFailed; }));
  EXPECT_EQ(Send(failed, kHoldersQuery, record), 0) << "not connected";

  const int id = Connected();
  // The block is filled by hand, because Send fills in a correct size and would hide what is
  // tested here.
  tagTradeSendReq block{};
  // One byte short is enough: the control accepts just the exact size of the block it knows.
  block.nSize = sizeof block - 1;
  block.nConnectID = id;
  block.nRequestCode = kHoldersQuery;
  EXPECT_EQ(Call(kSend, reinterpret_cast<WPARAM>(&block)), 0) << "a block of another size";
  EXPECT_EQ(Send(id, kHoldersQuery, nullptr, 0), 1) << "a request without a record is sent as it is";
  // The size is right now, but the flag promises a record and lParam is null, so the refusal can
  // only come from the missing record.
  block.nSize = sizeof block;
  block.nDataFlag = 1;
  block.nDataSize = sizeof record;
  EXPECT_EQ(Call(kSend, reinterpret_cast<WPARAM>(&block), 0), 0) << "a record announced but missing";

  tagTradeConnect noAddress{};
  EXPECT_LT(Call(kNewConnection, reinterpret_cast<WPARAM>(&noAddress)), 0);
  // The default server is known from a login answer, and this test has handed none to the control.
  EXPECT_LT(Call(kDefaultConnection), 0) << "no default server";
}

TEST_F(TradeCtrlTest, ADroppedSocketClosesTheConnectionAndTellsTheRegisteredWindows) {
  ListeningWindow frame;
  // A frame window registers with the control to hear of connections it did not open itself. It
  // names a message of its own for second sets of answers, for notices and for the traffic of
  // other sessions.
  tagTradeNotifyReg registration{};
  registration.nSize = sizeof registration;
  registration.nWindow = frame.Value();
  registration.nAnswerOneMsg = kAnswerOneMessage;
  registration.nNoticeMsg = kConnectionNoticeMessage;
  registration.nForeignMsg = kForeignTrafficMessage;
  ASSERT_EQ(Call(kRegisterNotify, reinterpret_cast<WPARAM>(&registration)), 1);
  // The login's request number is still in lastNumber_ afterwards, which the expected announcement
  // below is built from.
  const int id = LoggedIn();
  EXPECT_TRUE(HeardAt(frame, kAnswerOneMessage, AnswerAnnouncement(0, kLogin, lastNumber_, false, id)))
      << "the login answer has a set 1";

  // The server sends notices without being asked. This one reaches the window as a connection
  // notice with its code as lParam.
  server_.Notify({kLoggedInElsewhere, 0});
  EXPECT_TRUE(HeardAt(frame, kConnectionNoticeMessage, kLoggedInElsewhere));
  // A foreign-traffic notice is not passed on as a notice: it becomes a message of its own, with
  // the request code in the high word of lParam.
  server_.Notify({tradesvc::kForeignTrafficNotice, kOrder});
  EXPECT_TRUE(HeardAt(frame, kForeignTrafficMessage, MAKELONG(0, kOrder)));

  server_.DropConnections();
  EXPECT_TRUE(HeardAt(frame, kConnectionNoticeMessage, kConnectionClosed));
  // A dropped connection stays known as closed until it is deleted. It no longer counts as logged
  // in, and a send on it is refused.
  EXPECT_EQ(Call(kState, id), kStateClosed);
  EXPECT_EQ(Call(kLoggedIn, id), 0);
  EXPECT_EQ(Send(id, kHoldersQuery, tagReq_Fun1020{}), 0);

  EXPECT_EQ(Call(kUnregisterNotify, reinterpret_cast<WPARAM>(frame.handle)), 1);
  // The second call finds nothing left to remove and answers 0.
  EXPECT_EQ(Call(kUnregisterNotify, reinterpret_cast<WPARAM>(frame.handle)), 0);
}

// A server of the test's own that sends what it is given, and reads nothing.
class RawServer {
 public:
  // receiveBuffer: the size of the accepted socket's receive buffer (0: the system's).
  explicit RawServer(int receiveBuffer = 0) {
    // The socket is not inherited by programs the process may start, so that no copy of it keeps
    // the port open.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The size is set on the listening socket because an accepted socket takes it over from there;
    // setting it after the accept would come too late for the connection's start.
    if (receiveBuffer) {
      EXPECT_EQ(::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer), 0);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback and port 0: the system picks a free port, which getsockname reads back below, so
    // tests running side by side do not collide.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A connection is completed by the system as soon as the socket listens, so a test may call
    // Connect first and Accept afterwards on the same thread.
    EXPECT_EQ(::listen(m_listener, 1), 0);
    EXPECT_EQ(::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
  }
  ~RawServer() {
    // The peer is -1 when no connection was accepted, and just a real descriptor may be closed.
    if (m_peer >= 0) ::close(m_peer);
    ::close(m_listener);
  }
  // Blocks until a client has connected, so it is called after Connect and not before.
  void Accept() { m_peer = ::accept(m_listener, nullptr, nullptr); }
  void Send(const tradesvc::WipedBytes& bytes) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error that the expectation reports;
    // without it the signal would end the whole test program.
    EXPECT_EQ(::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

  int port = 0;

 private:
  int m_listener = -1;
  int m_peer = -1;
};

TEST_F(TradeCtrlTest, ABadFrameIsDroppedAndLoggedAndTheConnectionGoesOnWhereItCan) {
  struct BadFrameCase {
    const char* name;
    tradesvc::WipedBytes bytes;
    int stateAfter;
  };
  const BadFrameCase cases[] = {
      {"unknown kind", {3, 0, 0, 0, 9, 1, 2}, kStateConnected},
      {"short", {2, 0, 0, 0, 2, 1}, kStateConnected},
      {"answer to no request", tradesvc::WriteFrame(tradesvc::AnswerFrame{kOrder, 0, "000", "", {}}), kStateConnected},
      {"over the bound", {0xFF, 0xFF, 0xFF, 0x7F, 2}, kStateClosed},
  };
  ListeningWindow frame;
  // No message numbers are given here, yet the notices below arrive as kConnectionNoticeMessage:
  // fields left at zero fall back to the usual numbers.
  tagTradeNotifyReg registration{};
  registration.nSize = sizeof registration;
  registration.nWindow = frame.Value();
  ASSERT_EQ(Call(kRegisterNotify, reinterpret_cast<WPARAM>(&registration)), 1);
  for (const BadFrameCase& bad : cases) {
    // A server for each case, closed at the end of the loop's body. Its connection may tell of its
    // end during the next case, which is why HeardAt is also given the id.
    RawServer server;
    const int id = Connect(server.port);
    server.Accept();
    ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; })) << bad.name;
    ListeningWindow::heard.clear();
    server.Send(bad.bytes);
    // A good notice follows directly behind the bad bytes. Its arrival shows that the reader found
    // the start of the next frame; after a length over the bound the connection is closed instead.
    server.Send(tradesvc::WriteFrame(tradesvc::NoticeFrame{kAccountsChanged, 0}));
    if (bad.stateAfter == kStateConnected)
      EXPECT_TRUE(HeardAt(frame, kConnectionNoticeMessage, kAccountsChanged, id))
          << bad.name << ": the next frame is read";
    else
      EXPECT_TRUE(HeardAt(frame, kConnectionNoticeMessage, kConnectionClosed, id)) << bad.name;
    EXPECT_EQ(Call(kState, id), bad.stateAfter) << bad.name;
    // Without a request block there is nothing to read, and the control answers 0 instead of
    // following the null pointer.
    EXPECT_EQ(Call(kRead, 0), 0);
  }
  // Each dropped frame leaves a reason in the log, and the texts differ, so one case can't stand
  // in for another.
  EXPECT_TRUE(LogHolds("dropped a frame: unknown frame kind 9"));
  EXPECT_TRUE(LogHolds("dropped an answer to no request (request 1010 (number 0))"));
  EXPECT_TRUE(LogHolds("is over the bound"));
}

TEST_F(TradeCtrlTest, LateAnswersAreAnnouncedWhenTheyComeAndUnansweredOnesNever) {
  const int id = WithHolders();
  // Held answers wait at the server until ReleaseHeld; an unanswered request never gets one.
  server_.Script(kAvailable, {ScriptedFate::Held, {}, {}});
  server_.Script(kHoldingsQuery, {ScriptedFate::Unanswered, {}, {}});
  ASSERT_NE(Send(id, kAvailable, tagReq_Fun1015{}), 0);
  ASSERT_NE(Send(id, kHoldingsQuery, tagReq_Fun1023{}), 0);
  // Login, shareholder query and these two: once four calls are in, the server has dealt with both
  // according to their scripts.
  ASSERT_TRUE(server_.WaitForCalls(4, zyltest::kPatience));
  // Handles whatever is already posted, so an answer that came too early would be visible to the
  // read below.
  win::PumpMessages();
  EXPECT_EQ(Read(id, kAvailable, 0, sizeof(tagAns_Fun1015)).code, "") << "not answered yet";

  server_.ReleaseHeld();
  EXPECT_TRUE(Announced(id, kAvailable));
  // The request was taken by the server and stays without an answer, so there is nothing to count.
  EXPECT_EQ(Read(id, kHoldingsQuery, 0, sizeof(tagAns_Fun1023_Money)).count, 0);
}

// Two orders of the same code are in flight on one connection. The first is given up before its
// answer comes, and the number of each request keeps the two answers apart.
TEST_F(TradeCtrlTest, EveryOrderReadsItsOwnAnswerOnceAndOneGivenUpComesAsLate) {
  const int id = WithHolders();
  const tagAns_Fun1020_Ext holder = Holders(id)[0];
  server_.Script(kOrder, {ScriptedFate::Held, {}, {}});
  ASSERT_NE(Send(id, kOrder, Buy(holder, 100)), 0);
  // Copied now, because the next Send overwrites lastNumber_.
  const short given = lastNumber_;
  // Giving up does not forget the request: the control answers 1 and keeps the number, so the
  // answer can still be announced, but marked as late.
  EXPECT_EQ(Call(kGiveUp, id, given), 1) << "the window's time-out passed";
  ASSERT_NE(Send(id, kOrder, Buy(holder, 200)), 0);
  const short awaited = lastNumber_;
  ASSERT_GT(given, 0);
  ASSERT_NE(given, awaited);
  ASSERT_TRUE(server_.WaitForCalls(4, zyltest::kPatience));
  // Both answers are released together, so the control has to sort them by number and can't rely
  // on when they come.
  server_.ReleaseHeld();

  // The fourth argument marks lateness. The two expected values differ in it and in the number, so
  // an order given up can't be taken for the one awaited.
  const LPARAM late = AnswerAnnouncement(0, kOrder, given, true, id);
  const LPARAM own = AnswerAnnouncement(0, kOrder, awaited, false, id);
  ASSERT_TRUE(HeardAt(reply_, kAnswerMessage, late));
  ASSERT_TRUE(HeardAt(reply_, kAnswerMessage, own));
  // Handles what is still waiting, so that a second announcement would be counted below and not
  // missed.
  win::PumpMessages();
  EXPECT_EQ(TimesAnnounced(own), 1);
  EXPECT_EQ(TimesAnnounced(late), 1);
  EXPECT_TRUE(LogHolds("the answer to request 1010 (number " + std::to_string(given) + ") came late"));

  // The quantity tells which order an answer belongs to: 200 was awaited and 100 given up. Without
  // a number the latest answer that was waited for is read, and a late one does not replace it.
  const struct {
    const char* name;
    int number;
    int quantity;  // of the order whose contract it reads
  } cases[] = {
      {"the order waited for", awaited, 200},
      {"the order given up", given, 100},
      {"without a number: the latest answer waited for", 0, 200},
  };
  for (const auto& c : cases) {
    tagAns_Fun1010 answer{};
    // All arguments before the number have to be written out to reach it: one record of room, and
    // account index 0.
    const Answer read = Read(id, kOrder, 0, sizeof answer, &answer, 1, 0, c.number);
    EXPECT_EQ(read.count, 1) << c.name;
    EXPECT_EQ(win::FieldText(answer.szContract), ContractOf(c.quantity)) << c.name;
  }
  // The number alone is not enough: the answer is kept under account index 0, so asking for it
  // under index 1 finds nothing.
  EXPECT_EQ(Read(id, kOrder, 0, sizeof(tagAns_Fun1010), nullptr, 0, 1, awaited).count, 0)
      << "a number read under another account reads nothing";
  // A request can be given up while it is on its way; this one has been answered, so the control
  // answers 0.
  EXPECT_EQ(Call(kGiveUp, id, awaited), 0) << "answered: no longer in flight";
}

TEST_F(TradeCtrlTest, OrdersInFlightWhenTheConnectionDropsAreNamedToTheUserAndTheLog) {
  ListeningWindow frame;
  tagTradeNotifyReg registration{};
  registration.nSize = sizeof registration;
  registration.nWindow = frame.Value();
  ASSERT_EQ(Call(kRegisterNotify, reinterpret_cast<WPARAM>(&registration)), 1);
  const int id = WithHolders();
  const tagAns_Fun1020_Ext holder = Holders(id)[0];
  // An order and a query are both left open, to show that the user is warned of the first and not
  // of the second.
  server_.Script(kOrder, {ScriptedFate::Unanswered, {}, {}});
  server_.Script(kHoldingsQuery, {ScriptedFate::Unanswered, {}, {}});
  ASSERT_NE(Send(id, kOrder, Buy(holder, 100)), 0);
  // The message box names the order by this number, and the query's Send below would overwrite it.
  const short order = lastNumber_;
  ASSERT_NE(Send(id, kHoldingsQuery, tagReq_Fun1023{}), 0);
  ASSERT_TRUE(server_.WaitForCalls(4, zyltest::kPatience));

  // The sockets drop with both requests unanswered, so whether the order was placed is unknown to
  // the client.
  server_.DropConnections();
  ASSERT_TRUE(HeardAt(frame, kConnectionNoticeMessage, kConnectionClosed, id));
  // Message boxes are recorded by the driver, so the text can be read here without anyone pressing
  // a button.
  const std::vector<win::UiRecord> boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  // The line gives request code, account index, shareholder code and request number. The same line
  // is looked for in the box and in the log.
  const std::string line = "[1010] 账户序号 0 " + win::FieldText(holder.szHolder) + " 请求编号 " + std::to_string(order);
  EXPECT_NE(boxes[0].text.find("委托未获应答，请查询委托确认结果"), std::string::npos);
  EXPECT_NE(boxes[0].text.find(line), std::string::npos);
  EXPECT_EQ(boxes[0].text.find("[1023]"), std::string::npos) << "a query is not named";
  EXPECT_TRUE(LogHolds("closed with orders unanswered"));
  EXPECT_TRUE(LogHolds(line));
}

// A sign-off queues its logout and deletes the connection at once, without a wait: what was queued before the
// close still reaches the server, in order.
TEST_F(TradeCtrlTest, RequestsQueuedBeforeTheCloseStillReachTheServer) {
  const int id = Connected();
  // Taken before the loop, so it also serves below as the index of the first request sent here.
  const std::size_t callsBefore = server_.Calls().size();
  // The content does not matter to this test; the bytes just give each request a body to write.
  const std::vector<char> record(208, 'x');
  constexpr int kQueued = 20;
  for (int i = 0; i < kQueued; ++i)
    ASSERT_EQ(Send(id, kHoldingsQuery, record.data(), static_cast<int>(record.size()), i % 4), 1) << i;
  // Deleted at once, without waiting for any request to be written. The answer 1 must not mean
  // that the queue was thrown away.
  EXPECT_EQ(Call(kDeleteConnection, id), 1);
  ASSERT_TRUE(server_.WaitForCalls(callsBefore + kQueued, zyltest::kPatience));
  const std::vector<tradesvc::TradeCall> calls = server_.Calls();
  // The account index serves as a marker of order: the requests carried 0, 1, 2, 3, 0 and so on,
  // and any change of order would break the pattern.
  for (int i = 0; i < kQueued; ++i) EXPECT_EQ(calls[callsBefore + i].accountIndex, i % 4) << i;
}

TEST_F(TradeCtrlTest, AServerThatStopsReadingHoldsNoCallOfTheInterfaceThread) {
  // The small receive buffer fills quickly, so the client's writer is soon blocked in its send.
  RawServer server(4096);  // accepts, then never reads
  const int id = Connect(server.port);
  server.Accept();
  ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; }));
  // More than the socket buffers of both ends hold.
  const std::vector<char> record(60 * 1024, 'x');
  // 100 records of 61440 bytes make more than 6 million bytes. Each send still answers 1 at once,
  // which shows that it queues the request and does not write to the socket itself.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(Send(id, kHoldingsQuery, record.data(), static_cast<int>(record.size())), 1) << i;
  ListeningWindow window;
  // Posted after the sends and seen by HeardAt, which handles messages on this same thread: the
  // thread was not caught in any of the calls.
  PostMessageA(window.handle, WM_USER + 7, 0, 0);
  EXPECT_TRUE(HeardAt(window, WM_USER + 7, 0)) << "the interface thread goes on handling its messages";
  // The writer is still blocked at this point, so the delete has to free it; waiting for the queue
  // to drain would never end.
  EXPECT_EQ(Call(kDeleteConnection, id), 1) << "the writer blocked in its send lets go";
}

TEST_F(TradeCtrlTest, TheClientTagIsKeptAndShareholderTextsOfAFullFieldKeepTheirLastByte) {
  // The raw server lets the test write an answer with field contents of its own choosing, which
  // the usual fixtures would not hold.
  RawServer server;
  const int id = Connect(server.port);
  server.Accept();
  ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; }));
  char tag[] = "HV11";
  // No length is passed, so the control has to find the end of the tag by its terminator.
  EXPECT_EQ(Call(kClientTag, id, 1, tag), 1) << "handed as the plug-in hands it: without a length";
  EXPECT_TRUE(LogHolds("client tag HV11"));

  // The request has to be open first: an answer without one would be dropped.
  ASSERT_NE(Send(id, kHoldersQuery, tagReq_Fun1020{}), 0);
  tagAns_Fun1020 full{};
  full.cMarket = 11;
  // The texts fill their fields to the last byte, so there may be no terminator. A copy that kept
  // a byte for one would lose the final character.
  std::memcpy(full.szCustomer, "1234567890123456", sizeof full.szCustomer);
  std::memcpy(full.szHolder, "A123456789012345", sizeof full.szHolder);
  std::memset(full.szCustomerName, 'N', sizeof full.szCustomerName);
  std::memcpy(full.szRoute, "ROUTE123", sizeof full.szRoute);
  const tagAns_Fun1020 records[] = {full};
  tradesvc::AnswerFrame answer{kHoldersQuery, 0, "000", "", {tradesvc::MakeAnswerSet<tagAns_Fun1020>(records)}};
  // The answer carries the number of the request it belongs to; the control matches the two by it.
  answer.number = static_cast<std::uint32_t>(lastNumber_);
  server.Send(tradesvc::WriteFrame(answer));
  ASSERT_TRUE(Announced(id, kHoldersQuery));
  const std::vector<tagAns_Fun1020_Ext> holders = Holders(id);
  ASSERT_EQ(holders.size(), 1u);
  // Read through the extended record, into which the control copied each field: all 16 characters
  // have to be there.
  EXPECT_EQ(win::FieldText(holders[0].szCustomer), "1234567890123456");
  EXPECT_EQ(win::FieldText(holders[0].szHolder), "A123456789012345");
  EXPECT_EQ(win::FieldText(holders[0].szCustomerName), std::string(31, 'N'));
  EXPECT_EQ(win::FieldText(holders[0].szRoute), "ROUTE123");
}

TEST_F(TradeCtrlTest, AnAnswerTwiceOrOfAnotherCodeUnderARequestsNumberReachesOnlyTheLog) {
  RawServer server;
  const int id = Connect(server.port);
  server.Accept();
  ASSERT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; }));
  // One request is sent, and its number is then used for three answers, of which just one is
  // right.
  ASSERT_NE(Send(id, kAvailable, tagReq_Fun1015{}), 0);
  const short number = lastNumber_;
  // Builds an answer under the request's number with a code and message of choice; the message is
  // what tells the answers apart when they are read.
  const auto answerOf = [&](int requestCode, const char* message) {
    tradesvc::AnswerFrame answer{requestCode, 0, "000", message, {}};
    answer.number = static_cast<std::uint32_t>(number);
    return tradesvc::WriteFrame(answer);
  };
  // The wrong code comes first: it must not use up the request, or the right answer behind it
  // would find nothing to belong to.
  server.Send(answerOf(kOrder, "another code"));
  server.Send(answerOf(kAvailable, "its own"));
  server.Send(answerOf(kAvailable, "twice"));
  const LPARAM own = AnswerAnnouncement(0, kAvailable, number, false, id);
  ASSERT_TRUE(HeardAt(reply_, kAnswerMessage, own));
  // Frames are handled in order, so once the log tells of the third one the first two have been
  // dealt with too, and the counts below are final.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return LogHolds("(request 1015 (number " + std::to_string(number) + "))"); }))
      << "the second answer is dropped and noted";
  EXPECT_TRUE(LogHolds("dropped an answer to no request (request 1010 (number " + std::to_string(number) + "))"));
  // The right answer is announced once, although two frames matched its number and code.
  EXPECT_EQ(TimesAnnounced(own), 1);
  EXPECT_EQ(TimesAnnounced(AnswerAnnouncement(0, kOrder, number, false, id)), 0);
  // The message held is that of the first matching answer, so the repeated one has not written
  // over it.
  EXPECT_EQ(Read(id, kAvailable, 0, 0, nullptr, 0, 0, number).message, "its own");
}

TEST_F(TradeCtrlTest, ReadsCopyNoMoreThanCameOrThanThereIsRoomFor) {
  const int id = WithHolders();
  const std::string longMessage(100, 'x');
  // A refusal with a long message: the header has to cut the text, and no record may be read from
  // it.
  server_.Script(kAvailable, {ScriptedFate::Refused, "999", longMessage});
  ASSERT_NE(Send(id, kAvailable, tagReq_Fun1015{}), 0);
  ASSERT_TRUE(Announced(id, kAvailable));
  const Answer refused = Read(id, kAvailable, 0, sizeof(tagAns_Fun1015));
  EXPECT_EQ(refused.count, 0);
  EXPECT_EQ(refused.code, "999");
  // 59 characters and the terminator, so the field holds 60 bytes and the other 41 characters are
  // dropped.
  EXPECT_EQ(refused.message, longMessage.substr(0, 59)) << "cut to the header's field with its NUL";

  // A caller may ask for longer records than came. Each is then placed at the caller's distance,
  // and the eight extra bytes are filled with zeros.
  constexpr int kWide = sizeof(tagAns_Fun1020) + 8;
  // The buffer has room for five records while four come, and its filler shows which bytes were
  // written.
  std::vector<char> wide(5 * kWide, '#');
  EXPECT_EQ(Read(id, kHoldersQuery, 0, kWide, wide.data(), 5).count, 4);
  EXPECT_EQ(wide[kWide - 1], 0) << "a longer record than came is padded with zeros";
  // The fifth place still has its filler, so the copy stopped after the last record and did not
  // clear the rest.
  EXPECT_EQ(wide[4 * kWide], '#') << "nothing past the records that came";
  tagAns_Fun1020 one[2] = {};
  // Room for one is announced although the array has two places, so the second must stay
  // untouched.
  EXPECT_EQ(Read(id, kHoldersQuery, 0, sizeof one[0], one, 1).count, 1);
  EXPECT_EQ(one[1].cMarket, 0) << "no more than most";
  // A destination with room for none copies nothing and answers 0; it is not treated as the
  // counting call, which has no destination at all.
  EXPECT_EQ(Read(id, kHoldersQuery, 0, sizeof one[0], one, 0).count, 0);
  EXPECT_EQ(Read(id, kHoldersQuery, 3, sizeof one[0]).count, 0) << "no such set";
  EXPECT_EQ(Read(id, kOrder, 0, sizeof(tagAns_Fun1010)).count, 0) << "no such answer";

  tagAns_Fun1020_Ext holders[3] = {};
  // For this code the length is a number of records: one is asked for, and one of the four is
  // written.
  EXPECT_EQ(Call(kHolders, id, sizeof holders[0], holders, 1), 1) << "the room is filled";
  EXPECT_EQ(+holders[1].nConnectID, 0);
  // A size that is not the control's own is refused as a whole, unlike in Read, where a longer
  // record is padded.
  EXPECT_EQ(Call(kHolders, id, 240, holders, 3), 0) << "another record size";
  EXPECT_EQ(Call(kHolders, 99, sizeof holders[0]), 0);
  // Logging out keeps the connection but drops what belonged to the login, so neither the count
  // nor a read finds shareholders.
  EXPECT_EQ(Call(kLogout, id), 1);
  EXPECT_EQ(Call(kHolders, id, sizeof holders[0]), 0) << "a logout forgets the shareholders";
  EXPECT_EQ(Call(kHolders, id, sizeof holders[0], holders, 3), 0);
}

TEST_F(TradeCtrlTest, ConnectionsAreCountedRecordedAndDeleted) {
  const int first = Connected();
  const int second = Connected();
  int ids[4] = {};
  EXPECT_EQ(Call(kConnectionCount), 2);
  // The result is the number of all connections, while just as many ids are written as the length
  // allows. A result larger than the room tells the caller to come back with more.
  EXPECT_EQ(Call(kConnectionCount, 0, 0, ids, 1), 2);
  EXPECT_EQ(ids[0], first);
  EXPECT_EQ(ids[1], 0) << "no more ids than room";

  tagTradeConnect record{};
  // lParam 0 reads the connection's record and 1 writes it back; the size must be exact, as the
  // call one byte short shows.
  ASSERT_EQ(Call(kConnectionRecord, first, 0, &record, sizeof record), 1);
  EXPECT_EQ(record.bFilled, 1);
  EXPECT_EQ(+record.nPort, server_.Port());
  EXPECT_EQ(Call(kConnectionRecord, first, 0, &record, sizeof record - 1), 0);
  // Changes one field and writes the record back. It is then read into a new record, so the value
  // can't come from the test's own copy.
  record.nBranchType = 3;
  ASSERT_EQ(Call(kConnectionRecord, first, 1, &record, sizeof record), 1) << "written back";
  tagTradeConnect again{};
  ASSERT_EQ(Call(kConnectionRecord, first, 0, &again, sizeof again), 1);
  EXPECT_EQ(+again.nBranchType, 3);

  char text[8] = "secret7";
  // The text attached to a connection uses the same convention: lParam 1 stores it and 0 reads it.
  EXPECT_EQ(Call(kConnectionText, first, 1, text, sizeof text), 1);
  char back[4] = {};
  EXPECT_EQ(Call(kConnectionText, first, 0, back, sizeof back), 1);
  // Four bytes hold three characters and the terminator. The cut is no error, and the text never
  // appears in the log.
  EXPECT_STREQ(back, "sec") << "cut to the buffer";
  EXPECT_FALSE(LogHolds("secret7"));

  EXPECT_EQ(Call(kDeleteConnection, second), 1);
  // A deleted id is unknown: a second delete answers 0 and the state is "none", not "closed".
  EXPECT_EQ(Call(kDeleteConnection, second), 0);
  EXPECT_EQ(Call(kState, second), kStateNone);
  EXPECT_EQ(Call(kConnectionCount), 1);
  // The server notices the closed socket some time after the delete has returned, so the count is
  // awaited.
  EXPECT_TRUE(zyltest::WaitUntil([&] { return server_.ConnectionCount() == 1; }));
}

// Announcements carry a connection's low 14 bits: no id goes beyond them, and none is handed out while it is open.
TEST(ConnectionIdTest, IdsStayWithinWhatAnnouncementsCarryAndNoOpenOneIsHandedOutAgain) {
  // The mask of 14 bits is also the highest id, 16383; the next number would be announced as 0.
  constexpr int kLast = tradectrl::kAnnouncedConnectionMask;
  // The search starts behind the previous id, wraps to 1 after the last and passes over open ones:
  // from 16383 with 1, 2 and 4 open it arrives at 3.
  const struct {
    const char* name;
    int previous;
    std::vector<int> open;
    std::optional<int> next;
  } cases[] = {
      {"the first", 0, {}, 1},
      {"the next", 7, {1, 2}, 8},
      {"the last", kLast - 1, {}, kLast},
      {"round after the last, never 16,385", kLast, {}, 1},
      {"open ones passed over", kLast, {1, 2, 4}, 3},
      {"the only free one is the one before", 5, [] {
         // Every id but 5 is open and 5 was the last one given. The search has to go all the way
         // round and must include its own starting point.
         std::vector<int> all;
         for (int id = 1; id <= kLast; ++id)
           if (id != 5) all.push_back(id);
         return all;
       }(), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The function knows nothing of connections; it asks this predicate whether an id is taken.
    const auto isOpen = [&](int id) { return std::ranges::count(c.open, id) > 0; };
    EXPECT_EQ(zylhost::NextConnectionId(c.previous, isOpen), c.next);
  }
  // With every id taken the search has to end and answer with none, not go round for ever.
  EXPECT_EQ(zylhost::NextConnectionId(3, [](int) { return true; }), std::nullopt) << "every id open";
}

TEST_F(TradeCtrlTest, TheDefaultServerIsTheLoginAnswersTradingService) {
  // Builds the part of a login answer the control looks at: a service entry with its type, address
  // and port.
  CQorNode answer("Answer");
  CQorNode* service = answer.AddMultiLevelNode("Services/Service");
  // The type marks this service as the trading one, which is how the control picks it out of a
  // login answer.
  service->AddNode("ServiceType", zylhost::kTradeServiceType);
  service->AddNode("IP", "127.0.0.1");
  service->AddNode("Port", server_.Port());
  // Handed straight to the control, as no host login takes place in this test.
  control_->OnZylQorServerSet(&answer, 0);
  // No address is passed: the control now has a default server, where the same call answers a
  // negative value without one.
  const int id = Call(kDefaultConnection);
  ASSERT_GT(id, 0);
  EXPECT_TRUE(zyltest::WaitUntil([&] { return Call(kState, id) == kStateConnected; }));
}

// A connection a user's session left open (its module did not close it at his log-off) is logged in to his
// account and holds his shareholders: it is closed at his log-off, so neither the workbench without a user nor the
// next user's login finds any of it.
TEST_F(TradeCtrlTest, TheLogOffClosesEveryConnectionTheUserLeftOpen) {
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, "001001", "001001000001"));
  // Logged in and with shareholders read, so there is something of each kind that could be left
  // behind.
  const int id = WithHolders();
  ASSERT_FALSE(Holders(id).empty());
  // The same four questions are asked twice, once without a user and once with the next one; the
  // trace tells which round failed.
  const auto nothingOfHis = [&] {
    EXPECT_EQ(Call(kConnectionCount), 0);
    // Asked without an id, so a connection left under some other number would also show.
    EXPECT_LE(Call(kLoggedIn, static_cast<WPARAM>(-1)), 0);
    EXPECT_EQ(Call(kState, id), kStateNone);
    EXPECT_EQ(Call(kHolders, id, sizeof(tagAns_Fun1020_Ext)), 0);
  };

  host_.CloseUserDocument();
  {
    SCOPED_TRACE("after the log-off");
    nothingOfHis();
  }
  // Another user of the same institution, to whom nothing of the first user's connection may be
  // visible.
  ASSERT_TRUE(host_.OpenUserDocument(nullptr, "001001", "001001000009"));
  SCOPED_TRACE("at the next login");
  nothingOfHis();
}

TEST_F(TradeCtrlTest, PasswordsAreStoredSealedUnderAnOwnerOnlyKey) {
  char path[256] = {};
  ASSERT_EQ(Call(kSettingsPath, 0, 0, path, sizeof path), 1);
  // The path is a Windows one, as plug-ins expect it; MapPath turns such a path into the real file
  // below.
  EXPECT_EQ(std::string(path), std::string("C:\\ZylQor") + zylhost::kTradeSettingsFile);

  char buffer[256] = "246810";
  ASSERT_EQ(Call(kPasswordForm, 0, 0, buffer, sizeof buffer), 1);
  // Kept as a copy, since the buffer is used again for opening and for each bad form.
  const std::string form = buffer;
  EXPECT_TRUE(form.starts_with("G1"));
  // The clear password must not be found anywhere in the form, which rules out a form that merely
  // wraps it.
  EXPECT_EQ(form.find("246810"), std::string::npos);
  struct stat key {};
  ASSERT_EQ(::stat(win::MapPath(std::string("C:\\ZylQor") + zylhost::kTradeKeyFile).c_str(), &key), 0);
  // The key opens all stored forms, so its file may be read and written by its owner alone. The
  // mask keeps the permission bits and drops the file type.
  EXPECT_EQ(key.st_mode & 0777, 0600);

  // wParam 1 opens a form and 0 makes one; both work in the caller's buffer.
  ASSERT_EQ(Call(kPasswordForm, 1, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "246810");

  struct FormCase {
    const char* name;
    std::string form;
  };
  std::string tampered = form;
  // The character is set to 1 if it was 0 and to 0 otherwise, so the form differs from the
  // original whatever stood there.
  tampered[10] = tampered[10] == '0' ? '1' : '0';
  for (const FormCase& bad :
       {FormCase{"tampered", tampered}, FormCase{"not a form", "246810"}, FormCase{"cut short", form.substr(0, 20)}}) {
    win::CopyToField(buffer, sizeof buffer, bad.form);
    // A form that can't be opened answers -1 and leaves an empty buffer, so a caller that ignores
    // the result does not send the stored form as a password.
    EXPECT_EQ(Call(kPasswordForm, 1, 0, buffer, sizeof buffer), -1) << bad.name;
    EXPECT_STREQ(buffer, "") << bad.name;
  }
  EXPECT_TRUE(LogHolds("a stored form does not open under the key"));
}

TEST_F(TradeCtrlTest, APasswordThatCannotBeSealedAnswersAFailureAndACutShortKeyIsMadeAgain) {
  const std::filesystem::path keyFile = win::MapPath(std::string("C:\\ZylQor") + zylhost::kTradeKeyFile);
  // One state of the key file and one size of password, and whether sealing works. A null logged
  // means success; otherwise it is the text the log must hold.
  struct SealCase {
    const char* name;
    std::size_t field;  // the caller's buffer
    std::size_t password;
    std::optional<std::string> key;  // the key file's bytes; none: made by the control
    const char* logged;
    bool folderInTheKeysPlace = false;
  };
  // The first two rows find the exact limit: with 29 characters the form needs 117 bytes and a
  // field of 115 is too small, with 28 it fits.
  const SealCase cases[] = {
      {"a form longer than the field", 115, 29, {}, "the sealed form needs 117 bytes, the field has 115"},
      {"the longest password that fits", 115, 28, {}, nullptr},
      {"a key file cut short", 256, 6, std::string(8, 'k'), nullptr},
      {"an empty key file", 256, 6, std::string(), nullptr},
      {"a folder in the key's place", 256, 6, {}, "the key file can't be read or made", true},
  };
  for (const SealCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left a file or a folder in this place; remove_all handles both, and
    // a missing one too.
    std::filesystem::remove_all(keyFile);
    if (c.folderInTheKeysPlace) {
      // The folder has an entry in it, so it can neither be read as a key nor simply be replaced
      // by a file.
      std::filesystem::create_directories(keyFile / "x");
    } else if (c.key) {
      std::filesystem::create_directories(keyFile.parent_path());
      // An optional with an empty text writes a file of no bytes, which is a different case from
      // no file at all.
      std::ofstream(keyFile, std::ios::binary) << *c.key;
    }
    const std::string password(c.password, '7');
    std::vector<char> buffer(c.field, 0);
    win::CopyToField(buffer.data(), buffer.size(), password);
    const LONG result = Call(kPasswordForm, 0, 0, buffer.data(), static_cast<int>(buffer.size()));
    // The length is searched within the buffer, so that a missing terminator would not lead the
    // test past its end.
    const std::string stored(buffer.data(), strnlen(buffer.data(), buffer.size()));
    if (!c.logged) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(stored.starts_with("G1"));
      struct stat key {};
      ASSERT_EQ(::stat(keyFile.c_str(), &key), 0);
      // The eight bytes of the short key are gone: the control made a whole key of 32 and did not
      // seal under the rest of the old one.
      EXPECT_EQ(key.st_size, 32);
      EXPECT_EQ(key.st_mode & 0777, 0600);
      // Opened again with the key now on disk, which shows that the form was sealed under the new
      // key.
      ASSERT_EQ(Call(kPasswordForm, 1, 0, buffer.data(), static_cast<int>(buffer.size())), 1);
      EXPECT_EQ(std::string(buffer.data()), password);
      continue;
    }
    EXPECT_EQ(result, -1);
    // Counts the zeros over the whole buffer: an empty text alone could still have the rest of the
    // password behind its terminator.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), '\0'), static_cast<std::ptrdiff_t>(buffer.size()))
        << "nothing of the password is left";
    EXPECT_TRUE(LogHolds(c.logged));
    EXPECT_FALSE(LogHolds(password)) << "no log line holds the password";
  }
}

TEST_F(TradeCtrlTest, TheWorkbenchKeepsItsAnswersAndMenuThroughTheControl) {
  // The channel finds the control by name, so the fixture's host has to give up its own before a
  // second host brings another under the same name.
  host_.Shutdown();
  zylhost::ZylHost host;
  {
    zylhost::AnalysisStandIns standIns(host, zyltest::InBuildFolder(ZYL_HOST_FIXTURES));
    EXPECT_NE(dynamic_cast<zylhost::CZylTradCtrlResource*>(CZylDataChannelCtrl::GetResourceClass("ZylTradCtrl")),
              nullptr);
    // Negative codes are asked by the workbench and not by a plug-in; the control has to leave
    // their usual answers in place.
    EXPECT_NE(Call(-10), 0);
    EXPECT_EQ(Call(-12), 1);
    CMenu menu;
    menu.CreatePopupMenu();
    // The menu entries are added to the caller's menu, which is created here and destroyed here.
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("ZylTradCtrl")->GetResourceAppStudioMenu(0, "交易", &menu), 1);
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
    menu.DestroyMenu();
    int requests = 0;
    // The log writes the code as an unsigned 32-bit number, in which -12 is 0xFFFFFFF4.
    for (const zylhost::HostEvent& event : host.Log().EventsOf(zylhost::HostEvent::Kind::Request))
      requests += event.subject == "ZylTradCtrl" && event.text.find("0xFFFFFFF4") != std::string::npos;  // -12
    EXPECT_EQ(requests, 1) << "-12 is recorded";
  }
  host.Shutdown();
}

}  // namespace

// The server's account services, each on a back office of the test's own or the host's.
class TradeServicesTest : public TradeCtrlTest {
 protected:
  // A server on the back office text (UTF-8), logged in as customer 10086 with its shareholder codes read.
  tradesvc::TradeServerStandIn& OpenOn(const char* backOffice) {
    std::filesystem::create_directories(root_ / "trading");
    // The temporary stream closes the file at the end of the statement, so the server on the next
    // line reads it whole.
    std::ofstream(root_ / tradesvc::kBackOfficeFixture) << backOffice;
    own_ = std::make_unique<tradesvc::TradeServerStandIn>(root_);
    // A mistake in a test's back office text is reported here and not later as a puzzling answer.
    EXPECT_TRUE(own_->FixtureProblems().empty());
    Open(own_->Port());
    return *own_;
  }
  void Open(int port = 0) {
    // From here on Ask, Account and OrderOf use this connection and these shareholders; a test
    // that changes customers has to set both members anew.
    id_ = WithHolders(port);
    holders_ = Holders(id_);
  }
  tagTradeAccount Account(std::size_t holder) const {
    tagTradeAccount account{};
    // at throws when the fixture has fewer shareholders than the test thinks, and the copy starts
    // behind the record's connection id.
    std::memcpy(&account, reinterpret_cast<const char*>(&holders_.at(holder)) + 4, sizeof account);
    return account;
  }
  // An order of the shareholder code at the index, as 1010, 1013 and 1820 lay it out.
  tagReq_Fun1010 OrderOf(std::size_t holder, const char* stock, int quantity, int price) const {
    // The side and the kind bytes stay zero, since each service uses different ones; the caller
    // sets what its request needs.
    tagReq_Fun1010 order{};
    order.account = Account(holder);
    order.cBoard = holders_.at(holder).cBoard;
    std::memcpy(order.szHolder, holders_.at(holder).szHolder, sizeof order.szHolder);
    win::CopyToField(order.szStock, stock);
    order.nQuantity = quantity;
    order.nPrice = price;
    return order;
  }
  // Sends the record and reads set 0 of its answer into into (at most most records).
  template <class Record, class Row = char>
  Answer Ask(int code, const Record& record, Row* into = nullptr, int most = 0) {
    // Cleared first, so the announcement awaited below belongs to this request even when the same
    // code was asked before.
    ListeningWindow::heard.clear();
    EXPECT_NE(Send(id_, code, record), 0);
    EXPECT_TRUE(Announced(id_, code));
    // Without a destination the record size is 0 and just the header is of interest. Answers with
    // more sets are read again by the caller with another set number.
    return Read(id_, code, 0, into ? sizeof(Row) : 0, into, most);
  }
  // The server in use: the test's own if OpenOn made one, else the fixture's.
  const tradesvc::TradeServerStandIn& Server() const { return own_ ? *own_ : server_; }
  const tradesvc::FundAccount& Fund(const tradesvc::BackOffice& office, const char* account) const {
    // The reference points into the office that was passed in. Callers that pass a temporary have
    // to copy the account in the same statement.
    return office.funds.at(account);
  }

  std::unique_ptr<tradesvc::TradeServerStandIn> own_;
  int id_ = 0;
  std::vector<tagAns_Fun1020_Ext> holders_;
};

// The shareholder lines are numbered from 0 in the order they stand here: 0 is the cash account in
// Shanghai, 1 the same account in Shenzhen and 2 the credit account. The cash account starts with
// 10000.00, which the tables write as 100000000.
constexpr char kOtherOrdersOffice[] =
    "customer 10086 246810 Zhang\n"
    "fund 10086 F10086 10000.00\n"
    "holder F10086 SHA A123456789\n"
    "holder F10086 SZA 0123456789\n"
    "holding F10086 580001 1000\n"
    "holding F10086 110001 100\n"
    "holding F10086 160105 2000\n"
    "fund 10086 C10086 1000.00\n"
    "holder C10086 SHA E000000001 credit\n"
    "holding C10086 600000 300\n"
    "quote 580001 SH 1.200 1.210 Warrant\n"
    "quote 110001 SH 105.00 105.10 Bond\n"
    "quote 160105 SZ 1.050 1.051 Fund\n"
    "quote 600000 SH 10.00 10.01 Bank\n";

// One order of the other kinds, with the cash account's money and its shares of that stock as they
// must be afterwards.
struct OtherOrderCase {
  const char* name;
  std::size_t holder;
  const char* stock;
  char kind;
  char fundKind;
  int quantity;
  int price;
  const char* code;
  std::int64_t moneyAfter;  // 1/10000
  int sharesAfter;
};

class OtherOrderTest : public TradeServicesTest, public testing::WithParamInterface<OtherOrderCase> {};

TEST_P(OtherOrderTest, AnOtherOrderPaysOrHandsInAtOnce) {
  const OtherOrderCase& test = GetParam();
  const tradesvc::TradeServerStandIn& server = OpenOn(kOtherOrdersOffice);
  tagReq_Fun1013 other{};
  // The record of this service begins like an ordinary order, so it is filled as one and copied
  // over. The copy takes the size of the target, which must not be larger than the source.
  const tagReq_Fun1010 order = OrderOf(test.holder, test.stock, test.quantity, test.price);
  std::memcpy(&other, &order, sizeof other);
  // The two kind bytes are set after the copy, which would otherwise overwrite them.
  other.cKind = test.kind;
  other.cFundKind = test.fundKind;
  tagAns_Fun1010 answer{};
  const Answer read = Ask(kOtherOrder, other, &answer, 1);
  EXPECT_EQ(read.code, test.code) << read.message;
  EXPECT_EQ(read.count, read.code == kAnswerSucceeded ? 1 : 0);
  const tradesvc::BackOffice office = server.Office();
  // Checked for refused orders as well, whose rows repeat the starting values: a refusal may move
  // neither money nor shares.
  EXPECT_EQ(Fund(office, "F10086").available, test.moneyAfter);
  EXPECT_EQ(Fund(office, "F10086").shares.at(test.stock), test.sharesAfter);
  if (read.code == kAnswerSucceeded) {
    ASSERT_EQ(office.orders.size(), 1u);
    // The number the client got is the one the order is filed under.
    EXPECT_EQ(win::FieldText(answer.szContract), office.orders[0].contract);
  }
}

// Money leaves at once and new shares come later: exercising 1000 warrants at 5.00 pays 5000 of
// the 10000, and subscribing 3000 at 1.00 leaves 7000 with the holding still at 2000. A redemption
// or conversion takes the shares at once and leaves the money as it is. The refusals go one unit
// past the limit, such as 1001 warrants of 1000.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OtherOrderTest,
    testing::Values(
        OtherOrderCase{"ExerciseHandsInTheWarrantsAndPays", 0, "580001", kExercise, 0, 1000, 50000, "000", 50000000, 0},
        OtherOrderCase{"ConversionHandsInTheBonds", 0, "110001", kConversion, 0, 100, 1000000, "000", 100000000, 0},
        OtherOrderCase{"SubscriptionPaysAtOne", 1, "160105", kFundOrder, 'G', 3000, 10000, "000", 70000000, 2000},
        OtherOrderCase{"RedemptionHandsInTheShares", 1, "160105", kFundOrder, 'H', 2000, 10500, "000", 100000000, 0},
        OtherOrderCase{"ExerciseBeyondTheWarrants", 0, "580001", kExercise, 0, 1001, 50000, "111", 100000000, 1000},
        OtherOrderCase{"SubscriptionBeyondTheMoney", 1, "160105", kFundOrder, 'G', 10001, 10000, "110", 100000000, 2000},
        OtherOrderCase{"FundOrderWithoutItsKind", 1, "160105", kFundOrder, 0, 100, 10000, "106", 100000000, 2000},
        OtherOrderCase{"UnknownKind", 0, "580001", '7', 0, 100, 50000, "106", 100000000, 1000},
        OtherOrderCase{"NoQuantity", 0, "110001", kConversion, 0, 0, 1000000, "107", 100000000, 100}),
    [](const testing::TestParamInfo<OtherOrderCase>& info) { return info.param.name; });

// The steps run on one account and build on each other, so each row tells the whole state after
// it, and a refused step repeats the row before.
TEST_F(TradeServicesTest, ACreditAccountBorrowsRepaysAndReturnsShares) {
  const tradesvc::TradeServerStandIn& server = OpenOn(kOtherOrdersOffice);
  struct Step {
    const char* name;
    std::size_t holder;
    char kind;
    int quantity;
    int price;
    const char* code;
    std::int64_t debt;
    std::int64_t available;
    int shares;
    int owed;
  };
  // The margin buy of 100 at 10.01 makes a debt of 1001. The sale of 200 at 10.00 brings 2000,
  // pays the 1001 first and adds the remaining 999 to the 1000 available, giving 1999. The short
  // sale then adds 1000 and leaves 100 shares owed. Unlike an ordinary order, a margin buy below
  // the ask is refused and does not wait.
  const Step steps[] = {
      {"a cash account is refused", 0, kMarginBuy, 100, 100100, "114", 0, 10000000, 300, 0},
      {"a margin buy borrows the money", 2, kMarginBuy, 100, 100100, "000", 10010000, 10000000, 400, 0},
      {"a price short of the ask is refused", 2, kMarginBuy, 100, 100000, "115", 10010000, 10000000, 400, 0},
      {"a sale pays the debt first", 2, kSellToRepay, 200, 100000, "000", 0, 19990000, 200, 0},
      {"a short sale owes the shares", 2, kShortSell, 100, 100000, "000", 0, 29990000, 200, 100},
      {"returning more than owed is refused", 2, kReturnHeld, 101, 100000, "116", 0, 29990000, 200, 100},
      {"held shares pay the shares owed, at no price", 2, kReturnHeld, 100, 0, "000", 0, 29990000, 100, 0},
      {"buying to return without a debt is refused", 2, kBuyToReturn, 100, 100100, "116", 0, 29990000, 100, 0},
      {"an unknown kind is refused", 2, '9', 100, 100100, "106", 0, 29990000, 100, 0},
  };
  for (const Step& step : steps) {
    // The same order record serves this service; the credit kind byte takes over the role of the
    // side.
    tagReq_Fun1010 order = OrderOf(step.holder, "600000", step.quantity, step.price);
    order.cCreditKind = step.kind;
    EXPECT_EQ(Ask(kMarginOrder, order).code, step.code) << step.name;
    // Copied, because the office it comes from is a temporary that ends with this statement.
    const tradesvc::FundAccount fund = Fund(server.Office(), "C10086");
    EXPECT_EQ(fund.debt, step.debt) << step.name;
    EXPECT_EQ(fund.available, step.available) << step.name;
    EXPECT_EQ(fund.shares.at("600000"), step.shares) << step.name;
    // There may be no entry for a stock that was never sold short or has been returned, so it is
    // searched for and a missing entry counts as 0.
    const auto owed = fund.shortShares.find("600000");
    EXPECT_EQ(owed == fund.shortShares.end() ? 0 : owed->second, step.owed) << step.name;
  }
}

TEST_F(TradeServicesTest, TransfersCheckTheBankPasswordAndMoveTheMoney) {
  Open();
  // Builds a request for any of the cases. The amount is in 1/10000, so 10000000 is 1000.00.
  const auto transfer = [&](const char* bank, const char* password, char direction, std::int64_t amount) {
    tagReq_Fun1042 request{};
    request.account = Account(0);
    win::CopyToField(request.szBank, bank);
    win::CopyToField(request.szBankPassword, password);
    request.cDirection = direction;
    request.llAmount = amount;
    return request;
  };
  struct Step {
    const char* name;
    tagReq_Fun1042 request;
    const char* code;
    double available;
    double bankBalance;
  };
  // The steps share one account: 1000 comes in from the bank and 500 goes back, which leaves
  // 100500 and 49500 for all later refusals. The two amounts that are too large exceed these
  // balances by a single 1/10000.
  const Step steps[] = {
      {"a wrong bank password", transfer("0102", "135247", kTransferIn, 10000000), "121", 100000.0, 50000.0},
      {"a bank without an account", transfer("0999", "135246", kTransferIn, 10000000), "120", 100000.0, 50000.0},
      {"in", transfer("0102", "135246", kTransferIn, 10000000), "000", 101000.0, 49000.0},
      {"out", transfer("0102", "135246", kTransferOut, 5000000), "000", 100500.0, 49500.0},
      {"more than the bank holds", transfer("0102", "135246", kTransferIn, 495000001), "124", 100500.0, 49500.0},
      {"more than available", transfer("0102", "135246", kTransferOut, 1005000001), "110", 100500.0, 49500.0},
      {"no amount", transfer("0102", "135246", kTransferIn, 0), "123", 100500.0, 49500.0},
      {"no direction", transfer("0102", "135246", '3', 10000), "122", 100500.0, 49500.0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Ask(kBankTransfer, step.request).code, step.code) << step.name;
    tagAns_Fun1042 balance{};
    // The balance is asked from the server after each step, with neither direction nor amount, so
    // a refused transfer that moved money would show.
    ASSERT_EQ(Ask(kBankBalance, transfer("0102", "135246", 0, 0), &balance, 1).code, kAnswerSucceeded);
    EXPECT_DOUBLE_EQ(+balance.dAvailable, step.available) << step.name;
    EXPECT_DOUBLE_EQ(+balance.dBankBalance, step.bankBalance) << step.name;
  }
  // The balance query checks the bank password as well, not just the transfer.
  EXPECT_EQ(Ask(kBankBalance, transfer("0102", "000000", 0, 0)).code, "121");

  tagAns_Fun1040 banks[kMostRecords] = {};
  ASSERT_EQ(Ask(kBanksQuery, Account(0), banks, kMostRecords).count, 2);
  EXPECT_EQ(win::FieldText(banks[1].szBank), "0105");
  EXPECT_EQ(win::FieldText(banks[1].szBankName), "建设银行");
  tagAns_Fun1044 transfers[kMostRecords] = {};
  ASSERT_TRUE(Ask(kTransfersQuery, Account(0)).code == kAnswerSucceeded);
  // Two of the eight requests succeeded, and just those are listed: the first into the account,
  // the second, of 500, out of it.
  ASSERT_EQ(Read(id_, kTransfersQuery, 1, sizeof transfers[0], transfers, kMostRecords).count, 2);
  EXPECT_EQ(transfers[0].cDirection, kTransferIn);
  EXPECT_DOUBLE_EQ(+transfers[1].dAmount, 500.0);

  for (const tradesvc::TradeCall& call : server_.Calls()) {
    if (call.requestCode == kBankTransfer || call.requestCode == kBankBalance) {
      // The bank password has a field of its own beside the account's password and must be wiped
      // from the server's record too.
      EXPECT_EQ(call.record[offsetof(tagReq_Fun1042, szBankPassword)], 0) << "no bank password kept";
    }
  }
}

TEST_F(TradeServicesTest, LedgerTransfersCheckThePayersPasswordAndMoveMoneyBetweenTheCustomersAccounts) {
  Open();  // holders 0 and 1 are F10086's, 2 is F10087's, 3 is F10088's
  // The paying account is holder 0 throughout; password, receiver, amount and currency vary.
  const auto transfer = [&](const char* password, const char* to, double amount, char currency = kRenminbi) {
    tagReq_Fun1007 request{};
    request.account = Account(0);
    request.cKind = kLedgerTransferKind;
    request.cCurrency = currency;
    win::CopyToField(request.szPassword, password);
    win::CopyToField(request.szToFundAccount, to);
    // The receiving account's stored password travels along in its own field, which the check at
    // the end looks for again.
    win::CopyToField(request.szToStoredPassword, kPassword);
    request.dAmount = amount;
    return request;
  };
  struct Step {
    const char* name;
    tagReq_Fun1007 request;
    const char* code;
    double payer;
    double receiver;
  };
  // The successful transfer stands last, so all refusals are checked against the untouched
  // balances. NaN needs a row of its own because it compares false with any number, and would slip
  // through a check that merely asks whether the amount is too small or too large.
  const Step steps[] = {
      {"a wrong password", transfer("246811", "F10087", 1000.0), "101", 100000.0, 50000.0},
      {"the paying account itself", transfer(kPassword, "F10086", 1000.0), "125", 100000.0, 50000.0},
      {"another customer's account", transfer(kPassword, "F20010", 1000.0), "103", 100000.0, 50000.0},
      {"no amount", transfer(kPassword, "F10087", 0.0), "123", 100000.0, 50000.0},
      {"not a number", transfer(kPassword, "F10087", std::nan("")), "123", 100000.0, 50000.0},
      {"more than available", transfer(kPassword, "F10087", 100000.01), "110", 100000.0, 50000.0},
      {"another currency", transfer(kPassword, "F10087", 1000.0, kUsDollar), "126", 100000.0, 50000.0},
      {"moved", transfer(kPassword, "F10087", 1000.0), "000", 99000.0, 51000.0},
  };
  for (const Step& step : steps) {
    tagAns_Fun1007 number{};
    const Answer answer = Ask(kLedgerTransfer, step.request, &number, 1);
    EXPECT_EQ(answer.code, step.code) << step.name;
    if (answer.code == kAnswerSucceeded) {
      // The refusals before it have used up no number, so the first transfer that succeeds gets
      // the first one.
      EXPECT_EQ(win::FieldText(number.szSerial), "L00000001");
    }
    const tradesvc::BackOffice office = Server().Office();
    // The table is in yuan and the server counts in 1/10000, so the value is scaled and rounded
    // before the integers are compared.
    EXPECT_EQ(Fund(office, "F10086").available, std::llround(step.payer * tradesvc::kPriceUnit)) << step.name;
    EXPECT_EQ(Fund(office, "F10087").available, std::llround(step.receiver * tradesvc::kPriceUnit)) << step.name;
  }

  // A collection names just the account that receives, here holder 3, and draws in the money of
  // the customer's other accounts.
  tagReq_Fun1008 collection{};
  collection.account = Account(3);
  collection.cCurrency = kRenminbi;
  win::CopyToField(collection.szPassword, "246811");
  // The wrong password is tried first, while there is still money to move, and must leave the
  // balances for the run below.
  EXPECT_EQ(Ask(kLedgerCollection, collection).code, "101");
  win::CopyToField(collection.szPassword, kPassword);
  tagAns_Fun1007 number{};
  ASSERT_EQ(Ask(kLedgerCollection, collection, &number, 1).code, kAnswerSucceeded);
  // The serial goes on from the transfer's, and the refused collection has not taken one.
  EXPECT_EQ(win::FieldText(number.szSerial), "L00000002");
  const tradesvc::BackOffice office = Server().Office();
  EXPECT_EQ(Fund(office, "F10088").available, 180000 * tradesvc::kPriceUnit);
  // The 99000 the payer had left has gone to F10088, whose total is now 180000.
  EXPECT_EQ(Fund(office, "F10086").available, 0);
  EXPECT_EQ(Fund(office, "F20010").available, 500 * tradesvc::kPriceUnit) << "another customer's money stays";

  for (const tradesvc::TradeCall& call : Server().Calls()) {
    if (call.requestCode != kLedgerTransfer && call.requestCode != kLedgerCollection) continue;
    // One offset is used for both records, so both must keep the typed password at the same place.
    const std::size_t typed = offsetof(tagReq_Fun1007, szPassword);
    EXPECT_EQ(call.record[typed], 0) << "no typed password kept";
    if (call.requestCode == kLedgerTransfer) {
      EXPECT_EQ(call.record[offsetof(tagReq_Fun1007, szToStoredPassword)], 0) << "no stored password kept";
      // The account number is still there, which shows that the passwords were wiped and not the
      // whole record.
      EXPECT_EQ(call.record[offsetof(tagReq_Fun1007, szToFundAccount)], 'F');
    }
  }
}

TEST_F(TradeServicesTest, HoldingsAreAnsweredUnderTheAccountIndexTheyWereAskedWith) {
  Open();
  tagReq_Fun1023 first{};
  first.account = Account(0);
  tagReq_Fun1023 second{};
  second.account = Account(2);
  // Two queries of the same code are in flight together and differ in the account index, which is
  // what their answers are kept under.
  ASSERT_NE(Send(id_, kHoldingsQuery, &first, sizeof first, 0), 0);
  ASSERT_NE(Send(id_, kHoldingsQuery, &second, sizeof second, 2), 0);
  // Announced can't be used here, since it looks at connection and code alone and would not tell
  // the two apart. The later query is awaited first, so neither answer may have pushed out the
  // other.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return Read(id_, kHoldingsQuery, 0, 0, nullptr, 0, 2).count > 0; }));
  ASSERT_TRUE(zyltest::PumpUntil([&] { return Read(id_, kHoldingsQuery, 0, 0, nullptr, 0, 0).count > 0; }));
  for (const auto& [index, fundAccount] : {std::pair{0, "F10086"}, std::pair{2, "F10087"}}) {
    tagAns_Fun1023_Money money{};
    ASSERT_EQ(Read(id_, kHoldingsQuery, 0, sizeof money, &money, 1, index).count, 1);
    // Each index has to give the money of its own fund account, even though both answers are held
    // at the same time.
    EXPECT_EQ(win::FieldText(money.szFundAccount), fundAccount) << index;
  }
}

TEST_F(TradeServicesTest, ThePasswordChangeNeedsTheOldPasswordAndTheLoginTakesTheNewOne) {
  Open();
  const auto change = [&](const char* old, const char* wanted) {
    tagReq_ChangePassword request{};
    request.account = Account(0);
    // The old password travels in the account block's password field, and just the new one has a
    // field of its own.
    win::CopyToField(request.account.szPassword, old);
    win::CopyToField(request.szNewPassword, wanted);
    return Ask(kChangePassword, request).code;
  };
  // The refused attempts come first, so the old password must still be valid for the change that
  // succeeds.
  EXPECT_EQ(change("135790", "112233"), "101") << "a wrong old password";
  EXPECT_EQ(change(kPassword, ""), "117") << "no new password";
  EXPECT_EQ(change(kPassword, "112233"), kAnswerSucceeded);
  for (const tradesvc::TradeCall& call : server_.Calls()) {
    if (call.requestCode != kChangePassword) continue;
    // Both passwords are looked for in the server's records, in refused requests as well as in the
    // one that succeeded.
    EXPECT_EQ(call.record[offsetof(tagTradeAccount, szPassword)], 0) << "no old password kept";
    EXPECT_EQ(call.record[offsetof(tagReq_ChangePassword, szNewPassword)], 0) << "no new password kept";
  }
  // LoggedIn waits for an answer of either kind, so the state tells the outcome: the old password
  // leaves the connection merely connected, the new one logs it in.
  EXPECT_EQ(Call(kState, LoggedIn(kCustomer, kPassword)), kStateConnected);
  EXPECT_EQ(Call(kState, LoggedIn(kCustomer, "112233")), kStateLoggedIn);
}

// A unit of the fund is 100000 shares, made from a basket of three stocks and a cash part of 1500.
// The last number of each component line decides whether cash may or must take the stock's place.
TEST_F(TradeServicesTest, AFundIsCreatedFromItsBasketAndRedeemedIntoIt) {
  const tradesvc::TradeServerStandIn& server = OpenOn(
      "customer 10086 246810 Zhang\n"
      "fund 10086 F10086 200000.00\n"
      "holder F10086 SHA A123456789\n"
      "holding F10086 600000 10000\n"
      "quote 600000 SH 10.00 10.01 Bank\n"
      "quote 600036 SH 35.50 35.52 Merchant\n"
      "quote 601166 SH 18.00 18.01 Broker\n"
      "etf 510050 SH 100000 1500.00 Fifty\n"
      "component 510050 600000 10000 0\n"
      "component 510050 600036 2000 1\n"
      "component 510050 601166 3000 2\n");
  tagAns_Fun2510 funds[kMostRecords] = {};
  ASSERT_EQ(Ask(kEtfQuery, Account(0), funds, kMostRecords).count, 1);
  EXPECT_EQ(+funds[0].nUnit, 100000);
  EXPECT_EQ(+funds[0].nComponents, 3);
  // The unit is valued at the bids: 10000 at 10.00, 2000 at 35.50 and 3000 at 18.00, plus the cash
  // part, 226500 in all.
  EXPECT_DOUBLE_EQ(+funds[0].dUnitValue, 100000.0 + 71000.0 + 54000.0 + 1500.0);
  const auto asked = [&](const char* etf, char kind, int units) {
    tagReq_Fun2511 request{};
    request.account = Account(0);
    win::CopyToField(request.szEtf, etf);
    request.cKind = kind;
    request.nUnits = units;
    return request;
  };
  tagAns_Fun2511 components[kMostRecords] = {};
  // The component query uses the same record as a creation, with neither kind nor units, as it
  // just names the fund.
  ASSERT_EQ(Ask(kEtfComponents, asked("510050", 0, 0), components, kMostRecords).count, 3);
  EXPECT_EQ(win::FieldText(components[1].szStock), "600036");
  EXPECT_EQ(components[1].cCashFlag, '1');
  EXPECT_EQ(win::FieldText(components[2].szStockName), "Broker");
  EXPECT_EQ(Ask(kEtfComponents, asked("510300", 0, 0)).code, "130");

  struct Step {
    const char* name;
    char kind;
    int units;
    const char* code;
    std::int64_t available;  // 1/10000
    int etfShares;
    int held600000;
    int held600036;
  };
  // The creation hands in the 10000 shares of 600000 and pays 71040, 54030 and 1500 in money, so
  // 73430 of the 200000 is left. A second one fails because 600000 may not be replaced by cash.
  // The redemption returns 600000 and 600036 as shares and pays 601166 at its bid, 54000, with the
  // 1500.
  const Step steps[] = {
      // The missing 600036 and the cash-only 601166 at their asks, with the cash component.
      {"a creation", 'G', 1, "000", 2000000000 - 710400000 - 540300000 - 15000000, 100000, 0, 0},
      {"a second one without the components", 'G', 1, "111", 734300000, 100000, 0, 0},
      {"a redemption beyond the shares", 'H', 2, "111", 734300000, 100000, 0, 0},
      {"no units", 'H', 0, "107", 734300000, 100000, 0, 0},
      {"a redemption", 'H', 1, "000", 734300000 + 540000000 + 15000000, 0, 10000, 2000},
  };
  // The steps build on one another: the redemption gives back the shares that the creation made.
  for (const Step& step : steps) {
    EXPECT_EQ(Ask(kEtfCreation, asked("510050", step.kind, step.units)).code, step.code) << step.name;
    const tradesvc::FundAccount fund = Fund(server.Office(), "F10086");
    EXPECT_EQ(fund.available, step.available) << step.name;
    // at expects an entry even where the holding is 0, so the server has to keep an entry for a
    // stock that was used up.
    EXPECT_EQ(fund.shares.at("510050"), step.etfShares) << step.name;
    EXPECT_EQ(fund.shares.at("600000"), step.held600000) << step.name;
    EXPECT_EQ(fund.shares.at("600036"), step.held600036) << step.name;
  }
}

// The open-end funds and customer data of the stand-in's fixtures, for customer 10086 (funds account F10086).
class FundServicesTest : public TradeServicesTest {
 protected:
  void SetUp() override {
    TradeServicesTest::SetUp();
    // Opened here once, so that the tests of this class start with a logged-in customer and
    // shareholders already read.
    Open();
  }
  // The head of a fund request for the fund, with the customer's fund account at its company (none there:
  // the given one).
  tagFundOrderHead HeadFor(const char* fundCode, const char* taAccount = nullptr) const {
    // Kept in a variable for the whole function, because the pointers found below point into it.
    const tradesvc::FundOffice funds = server_.Funds();
    const tradesvc::OpenFund* fund = funds.FindFund(fundCode);
    EXPECT_NE(fund, nullptr);
    // Null when the customer has no account at the fund's company, which is a case the order tests
    // need and so not a failure here.
    const tradesvc::TaAccount* account = funds.FindAccount("F10086", fund->company);
    tagFundOrderHead head{};
    head.account = Account(0);
    win::CopyToField(head.szCompany, fund->company);
    // A given account wins over the customer's own, so a test can send a wrong one. Without
    // either, the field stays empty and the server has to notice.
    win::CopyToField(head.szTaAccount, taAccount ? taAccount : account ? account->account : "");
    win::CopyToField(head.szTradeAccount, account ? account->tradeAccount : "");
    win::CopyToField(head.szFund, fund->code);
    win::CopyToField(head.szFundInner, fund->inner);
    return head;
  }
  // The subscript makes an entry of 0 for a fund that is not held, so such a fund reads as no
  // shares and does not fail.
  std::int64_t SharesOf(const char* fund) const { return server_.Funds().shares["F10086"][fund]; }
  std::int64_t Money() const { return server_.Office().funds.at("F10086").available; }
};

TEST_F(FundServicesTest, FundInformationJoinsEveryCompanyWithTheCustomersAccountAndTheQuoteTellsTheRiskMatch) {
  tagReq_Fun1079 info{};
  info.account = Account(0);
  // The query is accepted just with these two bytes; the last part of the fund information checks
  // shows the refusal.
  info.cKind4 = kFundQueryKind4;
  info.cKind1 = kFundQueryKind1;
  tagAns_Fun1079_Company companies[kMostRecords];
  // All companies come back, also those where the customer has no account, so the third has an
  // empty account field.
  EXPECT_EQ(Ask(kFundInfoQuery, info, companies, kMostRecords).count, 3);
  EXPECT_EQ(win::FieldText(companies[0].szTaAccount), "TA0010086");
  EXPECT_EQ(win::FieldText(companies[0].szFundAccount), "F10086");
  EXPECT_EQ(win::FieldText(companies[2].szTaAccount), "") << "no account at the third company";
  tagAns_Fun1079_Fund funds[kMostRecords];
  // The same answer holds the funds in set 1, so it is read again and not asked again.
  ASSERT_EQ(Read(id_, kFundInfoQuery, 1, sizeof funds[0], funds, kMostRecords).count, 6);
  EXPECT_EQ(win::FieldText(funds[0].szFund), "050001");
  EXPECT_EQ(win::FieldText(funds[0].szCompany), "8001");
  // The net value is in 1/10000: 12345 is 1.2345. The braces copy the field's value before it is
  // compared.
  EXPECT_EQ(int{funds[0].nNetValue}, 12345);
  EXPECT_EQ(funds[3].cCharge, '2');
  info.cKind4 = 0;
  EXPECT_EQ(Ask(kFundInfoQuery, info).code, "100") << "the kind bytes are checked";

  struct Case {
    const char* name;
    const char* fund;
    char riskMatch;
    double redeemable;
  };
  // The risk mark tells the client whether to warn; it does not refuse the quote, which succeeds
  // in both cases.
  const Case cases[] = {
      {"a fund within the tolerance", "050001", kRiskMatched, 10000},
      {"a fund above it", "160101", kRiskUnmatched, 2000.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagFundOrderHead head = HeadFor(c.fund);
    tagReq_Fun1082 quote{};
    quote.account = head.account;
    quote.cQuoteKind = kFundKindPurchase;
    // The quote request has the fields of an order's head in a layout of its own, so they are
    // copied one by one.
    std::memcpy(quote.szCompany, head.szCompany, sizeof quote.szCompany);
    std::memcpy(quote.szTaAccount, head.szTaAccount, sizeof quote.szTaAccount);
    std::memcpy(quote.szTradeAccount, head.szTradeAccount, sizeof quote.szTradeAccount);
    std::memcpy(quote.szFund, head.szFund, sizeof quote.szFund);
    std::memcpy(quote.szFundInner, head.szFundInner, sizeof quote.szFundInner);
    tagAns_Fun1082 answer{};
    EXPECT_EQ(Ask(kFundQuote, quote, &answer, 1).code, kAnswerSucceeded);
    EXPECT_EQ(answer.cRiskMatch, c.riskMatch);
    EXPECT_DOUBLE_EQ(double{answer.dRedeemable}, c.redeemable);
    // The money available is the same for both funds, as it belongs to the account and not to the
    // fund.
    EXPECT_DOUBLE_EQ(double{answer.dAvailable}, 100000);
  }
}

TEST_F(FundServicesTest, FundOrdersAreCheckedAndMoveMoneyAndShares) {
  // Each of the three helpers fills the record of its own service and returns just the answer's
  // code; the balances are checked in the loop.
  const auto purchase = [&](const char* fund, double amount, int kind = kFundKindPurchase, const char* ta = nullptr) {
    tagReq_Fun1070 order{};
    order.head = HeadFor(fund, ta);
    order.nKind = kind;
    order.dAmount = amount;
    return Ask(kFundBuy, order).code;
  };
  const auto redeem = [&](const char* fund, double shares) {
    tagReq_Fun1071 order{};
    order.head = HeadFor(fund);
    order.nKind = kFundKindRedeem;
    order.dShares = shares;
    return Ask(kFundRedeem, order).code;
  };
  const auto convert = [&](const char* fund, const char* target, double shares) {
    tagReq_Fun1073 order{};
    order.head = HeadFor(fund);
    // Named, since the inner code is looked up in it through a pointer. A target that does not
    // exist leaves the inner code empty.
    const tradesvc::FundOffice funds = server_.Funds();
    win::CopyToField(order.szTargetFund, target);
    win::CopyToField(order.szTargetInner, funds.FindFund(target) ? funds.FindFund(target)->inner : "");
    order.nKind = kFundKindConvert;
    order.dShares = shares;
    order.cLargeRedemption = kLargeRedemptionDefer;
    return Ask(kFundConvert, order).code;
  };
  struct Step {
    const char* name;
    // The request is wrapped in a function and built when its step is reached, not when the table
    // is made, so the sends happen in the order of the rows.
    std::function<std::string()> send;
    std::string code;
    std::int64_t money;         // of F10086 afterwards, 1/10000
    std::int64_t sourceShares;  // of 050001 afterwards, 1/10000
  };
  // 1234.50 at a net value of 1.2345 buys 1000 shares, taking the holding from 10000 to 11000 and
  // the money to 98765.50. Redeeming 1000 brings both back, after which 10001 shares are one too
  // many. The conversion of 100 leaves 9900 and no change in the money.
  const Step steps[] = {
      {"a purchase at the net value", [&] { return purchase("050001", 1234.5); }, kAnswerSucceeded, 987655000,
       110000000},
      {"a zero amount", [&] { return purchase("050001", 0); }, "107", 987655000, 110000000},
      {"more than the money", [&] { return purchase("050001", 1e8); }, "110", 987655000, 110000000},
      {"a kind that is not a purchase", [&] { return purchase("050001", 10, kFundKindRedeem); }, "106", 987655000,
       110000000},
      {"another fund account", [&] { return purchase("050001", 10, kFundKindPurchase, "TA9"); }, "141", 987655000,
       110000000},
      {"no account at the company", [&] { return purchase("519001", 10); }, "141", 987655000, 110000000},
      {"a redemption at the net value", [&] { return redeem("050001", 1000); }, kAnswerSucceeded, 1000000000,
       100000000},
      {"more shares than held", [&] { return redeem("050001", 10001); }, "111", 1000000000, 100000000},
      {"a conversion within the company", [&] { return convert("050001", "050002", 100); }, kAnswerSucceeded,
       1000000000, 99000000},
      {"a conversion to another company", [&] { return convert("050001", "160101", 100); }, "144", 1000000000,
       99000000},
  };
  // Money and shares are compared after refused steps too, where they have to equal the row
  // before.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.send(), step.code);
    EXPECT_EQ(Money(), step.money);
    EXPECT_EQ(SharesOf("050001"), step.sourceShares);
  }
  // 100 shares at 1.2345 are worth 123.45, which buys 125 shares at 0.9876; 125 in 1/10000 is
  // 1250000.
  EXPECT_EQ(SharesOf("050002"), 1250000) << "100 shares at 1.2345 into 0.9876";

  tagReq_Fun1081 booked{};
  booked.head = HeadFor("050001");
  booked.nKind = kFundKindBookRedeem;
  booked.dShares = 10;
  // Month 13, so the number has the form of a date without being one.
  booked.nBookDate = 20261301;
  EXPECT_EQ(Ask(kFundBookRedeem, booked).code, "145") << "not a date";
  booked.nBookDate = 20261231;
  EXPECT_EQ(Ask(kFundBookRedeem, booked).code, kAnswerSucceeded);
  // The booked redemption is accepted, but the shares stay until its date.
  EXPECT_EQ(SharesOf("050001"), 99000000) << "an appointment waits";

  tagTradeAccount account = Account(0);
  tagOrdwinOrderRow rows[kMostRecords];
  EXPECT_EQ(Ask(kFundCancellableQuery, account).code, kAnswerSucceeded);
  // The orders that were carried out at once can't be cancelled; the appointment is the one still
  // open.
  ASSERT_EQ(Read(id_, kFundCancellableQuery, 1, sizeof rows[0], rows, kMostRecords).count, 1);
  EXPECT_EQ(rows[0].cState, kOrderStateOpen);
  EXPECT_EQ(Ask(kFundOrdersQuery, account).code, kAnswerSucceeded);
  // Purchase, redemption, conversion and appointment: refused requests are not listed.
  EXPECT_EQ(Read(id_, kFundOrdersQuery, 1, sizeof rows[0], rows, kMostRecords).count, 4);
  for (const tradesvc::TradeCall& call : server_.Calls()) {
    // The server's own test for fund requests is used, so a fund service it adds later is covered
    // when a step here uses it.
    if (tradesvc::TradeServerStandIn::IsFundRequest(call.requestCode)) {
      EXPECT_EQ(call.record[offsetof(tagTradeAccount, szPassword)], 0) << "no password kept";
    }
  }
}

TEST_F(FundServicesTest, AgreementsAreAddedModifiedAndDeletedByTheirCode) {
  tagReq_Fun1084 query{};
  query.account = Account(0);
  query.cKind4 = kFundQueryKind4;
  query.cKind1 = kFundQueryKind1;
  tagAns_Fun1084 pacts[kMostRecords];
  // Also refreshes pacts, which the expectations after it read directly. It therefore has to be
  // called again after an edit before pacts is looked at.
  const auto listed = [&] {
    std::vector<std::string> codes;
    const int count = Ask(kFundPactQuery, query, pacts, kMostRecords).count;
    for (int i = 0; i < count; ++i) codes.push_back(win::FieldText(pacts[i].szPact));
    return codes;
  };
  // Returns the contract number after a success and the answer's code after a refusal, so one
  // value can be compared in either case.
  const auto edit = [&](char operation, const char* pact, double amount) {
    tagReq_Fun1085 record{};
    record.head = HeadFor("050002");
    win::CopyToField(record.szPact, pact);
    // One record serves adding, changing and deleting, and this byte chooses between them.
    record.cOperation = operation;
    record.cOne = 1;
    record.cPeriodType = '1';
    record.nPeriodCount = 1;
    record.nNextDebitDate = 20270110;
    record.dAmount = amount;
    tagAns_Fun1085 answer{};
    const Answer asked = Ask(kFundPactEdit, record, &answer, 1);
    return asked.code == kAnswerSucceeded ? win::FieldText(answer.szContract) : asked.code;
  };
  // The fixture starts with this one agreement, and the new one is placed behind it.
  EXPECT_EQ(listed(), std::vector<std::string>{"PACT0001"});
  EXPECT_EQ(win::FieldText(pacts[0].szFundName), "江海成长");
  EXPECT_EQ(edit(kPactAdd, "", 0), "107") << "no amount";
  EXPECT_NE(edit(kPactAdd, "", 300), "") << "a contract number";
  // The refused attempt without an amount has left nothing behind, and the server has given the
  // new agreement a code of its own.
  EXPECT_EQ(listed(), (std::vector<std::string>{"PACT0001", "P000001"}));
  EXPECT_DOUBLE_EQ(double{pacts[1].dAmount}, 300);
  EXPECT_EQ(int{pacts[1].nNextDebitDate}, 20270110);
  edit(kPactModify, "P000001", 450);
  // The codes are of no interest here; the call brings the changed amount into pacts.
  listed();
  EXPECT_DOUBLE_EQ(double{pacts[1].dAmount}, 450);
  EXPECT_EQ(edit(kPactModify, "P999999", 450), "146") << "no such agreement";
  EXPECT_EQ(edit('9', "P000001", 450), "106") << "no such operation";
  edit(kPactDelete, "PACT0001", 0);
  // Just the named agreement is gone, and the one changed before keeps its code.
  EXPECT_EQ(listed(), std::vector<std::string>{"P000001"});
}

TEST_F(FundServicesTest, AFundAccountIsOpenedOnceAtACompanyForAnEvaluatedCustomer) {
  tagReq_Fun1087 check{};
  check.account = Account(0);
  // Used for both customers below, so each check has to fill it anew before the mark is read.
  tagAns_Fun1087 risk{};
  EXPECT_EQ(Ask(kFundRiskCheck, check, &risk, 1).code, kAnswerSucceeded);
  EXPECT_EQ(risk.cNotEvaluated, kRiskEvaluated);
  // With an empty fund account a new one is asked for, and with a number an existing one is
  // registered.
  const auto open = [&](const char* company, const char* taAccount) {
    tagReq_Fun1086 opening{};
    opening.account = Account(0);
    win::CopyToField(opening.szCompany, company);
    win::CopyToField(opening.szTaAccount, taAccount);
    win::CopyToField(opening.szAddress, "北京市东城区江海路1号");
    return Ask(kFundAccountOpen, opening).code;
  };
  EXPECT_EQ(open("8009", ""), "140") << "no such company";
  EXPECT_EQ(open("8003", ""), kAnswerSucceeded);
  // The second request finds the account that the line before opened; the next shows the same for
  // an account that came with the fixture.
  EXPECT_EQ(open("8003", ""), "148") << "one account a company";
  EXPECT_EQ(open("8002", "TA7"), "148");
  // The snapshot is kept in a variable because the pointer to the opened account points into it.
  const tradesvc::FundOffice funds = server_.Funds();
  const tradesvc::TaAccount* opened = funds.FindAccount("F10086", "8003");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->account.substr(0, 2), "TA");

  // The second customer needs another login, and WithHolders always takes the first one. Both id_
  // and holders_ are replaced, so Ask and Account speak for the new customer from here on.
  id_ = LoggedIn("20010", "135790");
  ASSERT_NE(Send(id_, kHoldersQuery, tagReq_Fun1020{}), 0);
  ASSERT_TRUE(Announced(id_, kHoldersQuery));
  holders_ = Holders(id_);
  check.account = Account(0);
  EXPECT_EQ(Ask(kFundRiskCheck, check, &risk, 1).code, kAnswerSucceeded);
  EXPECT_EQ(risk.cNotEvaluated, kRiskUnevaluated);
  // The company exists and this customer's risk was never evaluated, so that is the reason for the
  // refusal.
  EXPECT_EQ(open("8003", "TA8"), "149") << "never evaluated";
}

// The identity document can't be changed through this service. It has to be handed back as it was
// read, and the address and contact data change just when it matches.
TEST_F(FundServicesTest, CustomerDataChangesOnlyWithTheDocumentHandedBackUnchanged) {
  tagReq_Fun1005 query{};
  query.account = Account(0);
  tagAns_Fun1005 data{};
  // The document's kind and number from this answer are what the accepted case sends back below.
  ASSERT_EQ(Ask(kCustomerDataQuery, query, &data, 1).code, kAnswerSucceeded);
  EXPECT_EQ(data.cIdKind, '0');
  EXPECT_EQ(win::FieldText(data.szIdNumber), "110101199001011234");
  EXPECT_EQ(win::FieldText(data.szAddress), "北京市东城区江海路1号");
  EXPECT_EQ(data.cSex, '0');
  EXPECT_EQ(data.cContactMethod, '3');

  struct Case {
    const char* name;
    bool keepDocument;
    const char* address;
    char method;
    std::string code;
    const char* addressAfter;
  };
  // The accepted change stands last, so the refused ones before it can all be checked against the
  // original address.
  const Case cases[] = {
      {"a blank document", false, "新地址1号", '1', "151", "北京市东城区江海路1号"},
      {"no contact address", true, "", '1', "152", "北京市东城区江海路1号"},
      {"a contact method out of range", true, "新地址1号", '7', "153", "北京市东城区江海路1号"},
      {"the document handed back", true, "新地址1号", '1', kAnswerSucceeded, "新地址1号"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagReq_Fun1006 change{};
    change.account = Account(0);
    // Without this the document's fields stay zero, as a client would send them that does not know
    // the stored document.
    if (c.keepDocument) {
      change.cIdKind = data.cIdKind;
      std::memcpy(change.szIdNumber, data.szIdNumber, sizeof change.szIdNumber);
    }
    win::CopyToField(change.szAddress, c.address);
    change.cContactMethod = c.method;
    change.cContactFrequency = '0';
    win::CopyToField(change.szPostcode, "1000100");
    EXPECT_EQ(Ask(kCustomerDataChange, change).code, c.code);
    // Read from the server's own data, so a refused request that stored part of its fields would
    // be found.
    const tagAns_Fun1005 kept = server_.Funds().profiles.at("F10086");
    EXPECT_EQ(win::FieldText(kept.szAddress), c.addressAfter);
    EXPECT_EQ(win::FieldText(kept.szIdNumber), "110101199001011234");
  }
  // Seven characters are stored and come back in full. The refused cases sent the same postcode,
  // so this is checked after the accepted one.
  EXPECT_EQ(win::FieldText(server_.Funds().profiles.at("F10086").szPostcode), "1000100");
}
