// Sessions of the messaging network library over the messaging server on loopback: logging in with a proof
// of the user, head commands with the server's sender fields, delivery that is only counted once taken, what
// goes back when a receiver or the server goes away, files through the server, and hostile links.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kiv_network_test_support.h"
#include "kivserver/AccountFile.h"
#include "kivserver/KivServer.h"
#include "loopback.h"
#include "net/Socket.h"
#include "ticklonnet/FramedLink.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNetServer.h"
#include "ticklonnet/NetFrame.h"
#include "ticklonnet/UserProof.h"
#include "win/clock.h"
#include "win/path.h"
#include "zyltest/ProcessFigures.h"
#include "zyltest/TempRoot.h"
#include "zyltest/WaitUntil.h"

namespace {

using kivnettest::CollectingWindow;
using kivnettest::CRecordingSession;
using kivnettest::Received;
using kivnettest::TakenFileEvent;

constexpr int kChunk = 256 * 1024;
// Packages of 1 MiB that a flood sends to a receiver that reads nothing: more than the server's bound for it and
// all the loopback sockets between hold.
constexpr int kFloodPackages = 32;

struct User {
  const char* account;
  const char* userID;
  const char* address;  // the account's own
  const char* password;
};
constexpr User kAlice{"alice@营业部", "U0001", "alice:8000", "alice-pw"};
constexpr User kBob{"bob", "U0002", "bob:8000", "bob-pw"};
// The accounts the suite's raw links (programs of the test's own) log in with.
constexpr User kCarol{"carol", "U0003", "carol:8000", "carol-pw"};
constexpr User kDave{"dave", "U0004", "dave:8000", "dave-pw"};
constexpr User kErin{"erin", "U0005", "erin:8000", "erin-pw"};

// A server of the users' accounts that this process's sessions reach, with their passwords.
std::unique_ptr<kivserver::CKivServer> StartServer(const std::vector<User>& users = {kAlice, kBob},
                                                   const kivserver::ServerLimits& limits = {}) {
  std::vector<kivserver::Account> accounts;
  for (const User& user : users) {
    accounts.push_back(kivserver::MakeAccount(user.account, user.userID, user.address, user.password));
  }
  auto server = std::make_unique<kivserver::CKivServer>(std::move(accounts), limits);
  EXPECT_TRUE(server->Start());
  for (const User& user : users) kivnet::SetAccountPassword(user.account, user.password);
  kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", server->Port()});
  return server;
}

std::vector<int> KindsOf(const std::vector<TakenFileEvent>& events) {
  std::vector<int> kinds;
  for (const TakenFileEvent& taken : events) kinds.push_back(taken.kind);
  return kinds;
}

// The window's file events until one of the kind (bounded wait).
std::vector<TakenFileEvent> EventsUntil(CollectingWindow& window, int kind) {
  std::vector<TakenFileEvent> events;
  zyltest::WaitUntil([&] {
    for (TakenFileEvent& taken : window.TakeFileEvents()) events.push_back(std::move(taken));
    return !events.empty() && events.back().kind == kind;
  });
  return events;
}

std::string SenderOf(const Received& received) {
  kivnet::HeadCmdHeader header;
  if (kivnet::DecodeHeadCmd(received.packet.data(), received.packet.size(), header) != kivnet::HeadCmdError::None) {
    return "undecodable";
  }
  return header.strAccount + " / " + header.strUserID;
}

// One server for the suite; each test's sessions connect under their accounts' addresses, taking them over from
// the links of the test before that the server has not seen close yet.
class KivServerTest : public zyltest::TempRootTest {
 protected:
  KivServerTest() : TempRootTest("kiv_server") {}

  // No receiver left behind, or reading nothing, is dropped while a test runs, however slowly
  // (KivServerBehindTest shows the drop of one left behind).
  static void SetUpTestSuite() {
    server_ = StartServer({kAlice, kBob, kCarol, kDave, kErin},
                          {.behindDeadline = std::chrono::hours(1), .writeTimeout = std::chrono::hours(1)})
                  .release();
  }
  static void TearDownTestSuite() {
    kivnet::UseMessagingServer(std::nullopt);
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle())) << static_cast<int>(alice.GetLastSendResult());
    ASSERT_TRUE(bob.ConnectServer(bobWindow.Handle())) << static_cast<int>(bob.GetLastSendResult());
  }

  // Connects the session again, its link's waits set so for this test.
  static void Reconnect(CRecordingSession& session, CollectingWindow& window,
                        const kivnet::ServerLinkTimings& timings) {
    kivnet::SetServerLinkTimings(timings);
    const bool connected = session.ConnectServer(window.Handle());
    kivnet::SetServerLinkTimings({});
    ASSERT_TRUE(connected);
  }
  void ReconnectBob(const kivnet::ServerLinkTimings& timings) { Reconnect(bob, bobWindow, timings); }

  // Sends the line again while the server answers ReceiverBusy (the receiver catches up on what it was sent
  // before): the last send's result.
  static int SendWhileBusy(CRecordingSession& sender, const std::string& to, int line) {
    int sent = CKivNet_Send::kSendFailed;
    zyltest::WaitUntil([&] {
      sent = sender.sendqqcmd(to.c_str(), 259, line);
      return sent == CKivNet_Send::kSendOk || sender.GetLastSendResult() != KivNetResult::ReceiverBusy;
    });
    return sent;
  }

  // Sends alice's first line to bob, whose slot holds it until the lock returned is released.
  [[nodiscard]] std::unique_lock<std::mutex> BobHeldInHisSlot() {
    std::unique_lock held(gate_);
    bob.onDelivery = [this] {
      ++busy_;
      std::lock_guard wait(gate_);
    };
    EXPECT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk);
    EXPECT_TRUE(zyltest::WaitUntil([&] { return busy_ == 1; })) << "bob is busy with the first line";
    return held;
  }

  static kivserver::CKivServer* server_;
  std::mutex gate_;  // outlives the sessions, whose slots may wait on it
  std::atomic<int> busy_{0};
  CollectingWindow aliceWindow;
  CollectingWindow bobWindow;
  const std::string aliceAt = kAlice.address;
  const std::string bobAt = kBob.address;
  CRecordingSession alice{aliceAt.c_str(), kAlice.account, kAlice.userID};
  CRecordingSession bob{bobAt.c_str(), kBob.account, kBob.userID};
};

kivserver::CKivServer* KivServerTest::server_ = nullptr;

TEST_F(KivServerTest, HeadCommandsArriveInOrderWithTheProvedSendersIdentity) {
  alice.m_info.strAccount = "bob";  // the record claims another user: the server writes the proved one
  alice.m_info.strUserID = "U0002";
  QQMsg message;
  message.nTime = 100;
  message.strNetAddress = bobAt.c_str();
  message.strMessage = "<p>你好</p>";
  const std::uint64_t commandsBefore = server_->RoutedSoFar().headCommands;
  ASSERT_EQ(alice.sendMessage(message, 1), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.userNowStatic(bobAt.c_str(), 3), CKivNet_Send::kSendOk);
  ASSERT_EQ(alice.SendSystemMessage(bobAt.c_str(), "文件.txt", 270), CKivNet_Send::kSendOk);

  const std::vector<Received> received = bob.WaitFor(3);
  ASSERT_EQ(received.size(), 3u);
  kivnet::HeadCmdHeader header;
  header.nCommand = 11;
  header.strAccount = kAlice.account;
  header.strUserID = kAlice.userID;
  EXPECT_EQ(received[0].packet, kivnet::EncodeHeadCmd(header, kivnet::EncodeChatPayload(message)));
  for (const Received& each : received) {
    EXPECT_EQ(each.from, aliceAt);
    EXPECT_EQ(SenderOf(each), std::string(kAlice.account) + " / " + kAlice.userID);
    EXPECT_EQ(each.thread, received[0].thread) << "one delivery thread per session";
    EXPECT_NE(each.thread, std::this_thread::get_id());
  }
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
  EXPECT_EQ(server_->RoutedSoFar().headCommands - commandsBefore, 3u);
}

TEST_F(KivServerTest, ASendIsPendingUntilTheReceiversSessionTookIt) {
  std::mutex gate;
  std::unique_lock held(gate);
  bob.onDelivery = [&] { std::lock_guard wait(gate); };
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk);
  EXPECT_TRUE(alice.CheckSendIng());
  held.unlock();
  ASSERT_EQ(bob.WaitFor(1).size(), 1u);
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));

  EXPECT_EQ(alice.sendqqcmd("nobody:1", 13, 0), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::UnknownAddress);
  EXPECT_TRUE(alice.CheckP2PLink(bobAt.c_str()));
  EXPECT_FALSE(alice.CheckP2PLink("nobody:1"));
}

// A session busy in a slot still hears the server: the slot's own send is answered, and so are the session's
// other sends while the slot holds on.
TEST_F(KivServerTest, ASessionBusyInASlotStillHearsTheServer) {
  std::mutex gate;
  std::unique_lock held(gate);
  std::atomic<int> slots{0};
  std::atomic<int> sentFromSlot{-2};
  bob.onDelivery = [&] {
    if (slots++ > 0) return;
    sentFromSlot = bob.sendqqcmd(aliceAt.c_str(), 259, 10);
    std::lock_guard wait(gate);
  };
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return slots == 1 && sentFromSlot != -2; })) << "bob's slot runs";
  EXPECT_EQ(sentFromSlot, CKivNet_Send::kSendOk);
  EXPECT_EQ(bob.sendqqcmd(aliceAt.c_str(), 259, 11), CKivNet_Send::kSendOk) << "answered while the slot holds on";
  EXPECT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 2), CKivNet_Send::kSendOk);
  EXPECT_EQ(alice.WaitFor(2).size(), 2u);
  held.unlock();
  EXPECT_EQ(bob.WaitFor(2).size(), 2u);
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng() && !bob.CheckSendIng(); }));
}

TEST_F(KivServerTest, WhatIsStillQueuedWhenTheReceiverGoesComesBackToTheSenderAsRefused) {
  std::unique_lock held = BobHeldInHisSlot();
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 2), CKivNet_Send::kSendOk);
  std::thread logOff([&] { bob.SetNetFrameQQToNull(); });

  // The line bob never took comes back at once; bob's link closes once his slot is done.
  std::vector<TakenFileEvent> told = EventsUntil(aliceWindow, kFileEventRefused);
  held.unlock();
  logOff.join();
  for (TakenFileEvent& taken : EventsUntil(aliceWindow, kFileEventPeerGone)) told.push_back(std::move(taken));
  ASSERT_EQ(KindsOf(told), (std::vector<int>{kFileEventRefused, kFileEventPeerGone}));
  EXPECT_EQ(told[0].event->strPeerAddress, bobAt.c_str());
  kivnet::HeadCmdHeader header;
  const FILE_EVENT& refused = *told[0].event;
  ASSERT_EQ(kivnet::DecodeHeadCmd(refused.pData, static_cast<std::size_t>(refused.nLength), header),
            kivnet::HeadCmdError::None);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(refused.pData) + header.nHeaderSize, 4),
            kivnet::EncodeIntPayload(2));
  EXPECT_EQ(told[1].event->strPeerAddress, bobAt.c_str());
  EXPECT_FALSE(alice.CheckSendIng());
}

// A line that reaches the receiver's link after its log-off began, while its slot still holds on, comes back
// at once too: it is never queued behind the slot.
TEST_F(KivServerTest, ALineThatArrivesWhileTheReceiverLeavesComesBackAtOnce) {
  std::unique_lock held = BobHeldInHisSlot();
  std::thread logOff([&] { bob.SetNetFrameQQToNull(); });
  ASSERT_TRUE(zyltest::WaitUntil([&] { return !bob.IsConnected(); })) << "bob's log-off began";
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 2), CKivNet_Send::kSendOk);

  const std::vector<TakenFileEvent> told = EventsUntil(aliceWindow, kFileEventRefused);
  held.unlock();
  logOff.join();
  ASSERT_EQ(KindsOf(told), std::vector<int>{kFileEventRefused});
  EXPECT_EQ(busy_, 1);
}

// The sender logs off while its lines wait in the busy receiver's session: its window hears they were not
// confirmed, since the receiver may yet take them or leave without them when nobody is there to hear it.
TEST_F(KivServerTest, ASenderThatLogsOffFirstHearsWhatWasNotConfirmed) {
  std::unique_lock held = BobHeldInHisSlot();
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 2), CKivNet_Send::kSendOk);
  alice.SetNetFrameQQToNull();
  std::vector<TakenFileEvent> told;
  zyltest::WaitUntil([&] {
    for (TakenFileEvent& taken : aliceWindow.TakeFileEvents()) told.push_back(std::move(taken));
    return told.size() >= 2;
  });
  // Bob leaves without the second line; nobody is left to tell.
  std::thread logOff([&] { bob.SetNetFrameQQToNull(); });
  held.unlock();
  logOff.join();
  ASSERT_EQ(KindsOf(told), (std::vector<int>{kFileEventUnconfirmed, kFileEventUnconfirmed}));
  for (int line = 0; line < 2; ++line) {
    const FILE_EVENT& unconfirmed = *told[static_cast<std::size_t>(line)].event;
    EXPECT_EQ(unconfirmed.strPeerAddress, bobAt.c_str());
    kivnet::HeadCmdHeader header;
    ASSERT_EQ(kivnet::DecodeHeadCmd(unconfirmed.pData, static_cast<std::size_t>(unconfirmed.nLength), header),
              kivnet::HeadCmdError::None);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unconfirmed.pData) + header.nHeaderSize, 4),
              kivnet::EncodeIntPayload(line + 1));
  }
  EXPECT_TRUE(aliceWindow.TakeFileEvents().empty());
}

// A slot may log its own session off: the line it takes is taken, and then the link closes.
TEST_F(KivServerTest, ASlotThatLogsItsOwnSessionOffTakesItsLineFirst) {
  bob.onDelivery = [this] { bob.SetNetFrameQQToNull(); };
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk);
  ASSERT_EQ(bob.WaitFor(1).size(), 1u);
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckP2PLink(bobAt.c_str()); })) << "bob's link closed";
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
  EXPECT_EQ(KindsOf(aliceWindow.TakeFileEvents()), std::vector<int>{}) << "taken, not given back";
}

void WriteFile(const std::string& windowsPath, const std::string& bytes) {
  const std::filesystem::path path = win::MapPathForCreate(windowsPath);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  return bytes;
}

TEST_F(KivServerTest, AFileTravelsThroughTheServerInChunksAndArrivesWhole) {
  const std::string path = "C:\\Out\\Big.bin";
  const std::string bytes = Pattern(2 * kChunk + 5);
  WriteFile(path, bytes);
  bob.SetReceiveFolder("C:\\In");
  const std::uint64_t filesBefore = server_->RoutedSoFar().files;
  ASSERT_EQ(alice.sendFile(bobAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);

  const std::vector<TakenFileEvent> received = EventsUntil(bobWindow, kFileEventReceiveComplete);
  EXPECT_EQ(KindsOf(received), (std::vector<int>{2, 2, 2, 12}));
  const FILE_EVENT& whole = *received.back().event;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.pData), static_cast<std::size_t>(whole.nLength)), bytes);
  EXPECT_EQ(whole.strFilePath, path.c_str());
  EXPECT_EQ(whole.strPeerAddress, aliceAt.c_str());
  const std::vector<Received> offers = bob.WaitFor(1);
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].localPath, "C:\\In\\Big.bin");
  std::vector<TakenFileEvent> all;
  zyltest::WaitUntil([&] {
    for (TakenFileEvent& taken : aliceWindow.TakeFileEvents()) all.push_back(std::move(taken));
    return all.size() == 3 && all.back().event->fProgress >= 100.0f;
  });
  EXPECT_EQ(KindsOf(all), (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
  EXPECT_EQ(server_->RoutedSoFar().files - filesBefore, 1u) << "one file, however many chunks";
}

TEST_F(KivServerTest, ATransferCutOffByEitherSideGoingEndsOnTheOtherSideWithItsOwnEvent) {
  const std::string path = "C:\\Out\\File.bin";
  WriteFile(path, Pattern(3 * kChunk));
  bob.SetReceiveFolder("C:\\In");
  struct Case {
    const char* what;
    CRecordingSession& leaving;
    CollectingWindow& staying;
    int event;
    const std::string& peer;
  };
  const Case cases[] = {
      {"the receiver logs off", bob, aliceWindow, kFileEventReceiverGone, bobAt},
      {"the sender logs off", alice, bobWindow, kFileEventSenderAborted, aliceAt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle()));
    ASSERT_TRUE(bob.ConnectServer(bobWindow.Handle()));
    kivnet::HoldServerTransfers(true);
    ASSERT_EQ(alice.sendFile(bobAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
    EventsUntil(aliceWindow, kFileEventSendProgress);
    EventsUntil(bobWindow, kFileEventReceiveProgress);
    c.leaving.SetNetFrameQQToNull();

    const std::vector<TakenFileEvent> told = EventsUntil(c.staying, kFileEventPeerGone);
    EXPECT_EQ(KindsOf(told), (std::vector<int>{c.event, kFileEventPeerGone}));
    EXPECT_EQ(told.front().event->strFilePath, path.c_str());
    EXPECT_EQ(told.front().event->strPeerAddress, c.peer.c_str());
    EXPECT_EQ(told.back().event->strPeerAddress, c.peer.c_str());
    EXPECT_FALSE(alice.CheckSendIng());
    EXPECT_TRUE(zyltest::WaitUntil([] { return !std::filesystem::exists(win::MapPath("C:\\In\\File.bin")); }));
    kivnet::HoldServerTransfers(false);
  }
}

TEST_F(KivServerTest, ServerPushesPackagesAndNoticesReachTheSession) {
  kivnet::HeadCmdHeader header;
  header.nCommand = 15;
  header.strAccount = "server";
  const std::vector<BYTE> announcement = kivnet::EncodeHeadCmd(header, "公告");
  const std::string packet(announcement.begin(), announcement.end());
  ASSERT_EQ(server_->PushHeadCmd(bobAt, "10.0.0.100:8000", packet), KivNetResult::Ok);
  EXPECT_EQ(server_->PushHeadCmd(bobAt, "server", packet.substr(0, 40)), KivNetResult::Malformed);
  EXPECT_EQ(server_->PushHeadCmd("nobody", "server", packet), KivNetResult::UnknownAddress);
  const std::vector<Received> received = bob.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].from, "10.0.0.100:8000");
  EXPECT_EQ(received[0].packet, announcement) << "the server's own pushes keep their sender";

  ASSERT_EQ(server_->PostOfflineMessageNotice(bobAt, "S0042"), KivNetResult::Ok);
  constexpr UINT kNotice = CKivNetwork::kMsgOfflineMessageNotice;
  std::vector<std::string> notices;
  ASSERT_TRUE(zyltest::WaitUntil([&] {
    for (std::string& notice : bobWindow.TextMessages(kNotice, kNotice)) notices.push_back(std::move(notice));
    return !notices.empty();
  }));
  EXPECT_EQ(notices, std::vector<std::string>{std::to_string(kNotice) + " S0042"});

  WriteFile("C:\\Out\\QQSendall.qtemp", "bundle bytes");
  const kivserver::CKivServer::Routed before = server_->RoutedSoFar();  // the suite's server: counts add up
  ASSERT_EQ(alice.sendImageList(bobAt.c_str(), "C:\\Out\\QQSendall.qtemp"), CKivNet_Send::kSendOk);
  const std::vector<TakenFileEvent> package = EventsUntil(bobWindow, kFileEventMessagePackage);
  ASSERT_EQ(package.size(), 1u);
  EXPECT_EQ(package[0].event->strFilePath, "QQSendall.qtemp");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(package[0].event->pData), 12), "bundle bytes");
  // What the server routed between sessions: the package, and not its own pushes.
  const kivserver::CKivServer::Routed routed = server_->RoutedSoFar();
  EXPECT_EQ(routed.packages - before.packages, 1u);
  EXPECT_EQ(routed.headCommands, before.headCommands);
}

// An account proves its own address only: with its own password it can't log in where another account's user
// is reached, whether that user is online or not, nor at an address nobody owns.
TEST_F(KivServerTest, ALoginNeedsTheRightPasswordAtTheAccountsOwnAddress) {
  struct Case {
    const char* what;
    std::string address;
    const char* account;
    const char* password;
    KivNetResult expected;
  };
  const Case cases[] = {
      {"a wrong password", bobAt, kBob.account, "guess", KivNetResult::NotAuthorized},
      {"an account nobody has", "mallory:1", "mallory", "guess", KivNetResult::NotAuthorized},
      {"no password given", bobAt, "nopassword", nullptr, KivNetResult::NotAuthorized},
      {"another account's address", aliceAt, kBob.account, kBob.password, KivNetResult::AddressInUse},
      {"an address nobody owns", "nobody:8000", kBob.account, kBob.password, KivNetResult::NotAuthorized},
  };
  for (const bool aliceOnline : {true, false}) {
    if (!aliceOnline) {
      alice.SetNetFrameQQToNull();
      ASSERT_TRUE(zyltest::WaitUntil([&] { return !server_->IsConnected(aliceAt); }));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (aliceOnline ? ", alice online" : ", alice offline"));
      if (c.password) kivnet::SetAccountPassword(c.account, c.password);
      CRecordingSession intruder{c.address.c_str(), c.account, "U9"};
      EXPECT_FALSE(intruder.ConnectServer(nullptr));
      EXPECT_EQ(intruder.GetLastSendResult(), c.expected);
    }
    kivnet::SetAccountPassword(kBob.account, kBob.password);
  }
  EXPECT_FALSE(server_->IsConnected(aliceAt));
  EXPECT_FALSE(server_->IsConnected("nobody:8000"));
  EXPECT_TRUE(server_->IsConnected(bobAt)) << "bob's own session stays";
}

// Bytes straight to the server, as a hostile program would write them.
class RawLink {
 public:
  // From the loopback address given (the system's choice unless set).
  explicit RawLink(WORD port, const char* from = nullptr) {
    m_socket = SockCreate(AF_INET, SOCK_STREAM, 0);
    if (from != nullptr) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      ::inet_pton(AF_INET, from, &source.sin_addr);
      EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
    }
    EXPECT_EQ(SockConnectHost(m_socket, "127.0.0.1", port, 5000), 0);
  }
  ~RawLink() {
    if (m_socket != INVALID_SOCKET) SockClose(m_socket, true);
  }
  // Ends the link at once with a reset, as a program that aborts it does.
  void Reset() {
    const linger abort{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(m_socket);
    m_socket = INVALID_SOCKET;
  }
  void Write(const std::string& bytes) { SockSendAll(m_socket, bytes, 5000); }
  // Writes the link's next frame; false when the server did not take it all within the time.
  bool Send(const kivnet::FrameWriter& frame, DWORD timeoutMs = 5000) {
    const std::string bytes = *frame.Finish(++m_sequence);
    return SockSendAll(m_socket, bytes, timeoutMs) == bytes.size();
  }
  // Logs in as the user at his address, proving it as a session does; true once welcomed.
  bool LogIn(const User& user) {
    const std::optional<kivnet::Frame> challenge = Challenge(user);
    if (!challenge) return false;
    const std::string salted = kivnet::SaltedPassword(user.password, challenge->texts[1], challenge->numbers[0]);
    return Prove(kivnet::ProofOfUser(salted, challenge->texts[0], user.account, user.address));
  }
  // Says hello as the user at his address: the server's challenge, or nullopt.
  std::optional<kivnet::Frame> Challenge(const User& user) {
    using kivnet::FrameKind;
    if (!Send(kivnet::FrameWriter(FrameKind::Hello).Text(user.account).Text(user.address).Text(
            kivnet::RandomBytes(kivnet::kNonceSize)))) {
      return std::nullopt;
    }
    std::optional<kivnet::Frame> challenge = ReadFrame();
    if (!challenge || challenge->kind != FrameKind::Challenge) return std::nullopt;
    return challenge;
  }
  // Answers the challenge with the proof; true once welcomed.
  bool Prove(const std::string& proof) {
    using kivnet::FrameKind;
    if (!Send(kivnet::FrameWriter(FrameKind::Proof).Text(proof))) return false;
    const std::optional<kivnet::Frame> welcome = ReadFrame();
    return welcome && welcome->kind == FrameKind::Welcome && welcome->numbers[0] == 0;
  }
  // Sends a package of the bytes to the receiver; false when the server did not take it within the time.
  bool SendPackage(const std::string& receiver, const std::string& bytes, DWORD timeoutMs = 5000) {
    return Send(kivnet::FrameWriter(kivnet::FrameKind::Package)
                    .Text(receiver)
                    .Number(kFileEventMessagePackage)
                    .Text("QQSendall.qtemp")
                    .Text(bytes),
                timeoutMs);
  }
  // The results of the server's next `count` answers, the other frames passed over (bounded wait).
  std::vector<KivNetResult> Answers(std::size_t count) {
    std::vector<KivNetResult> results;
    while (results.size() < count) {
      const std::optional<kivnet::Frame> frame = ReadFrame();
      if (!frame) break;
      if (frame->kind == kivnet::FrameKind::Answer) results.push_back(static_cast<KivNetResult>(frame->numbers[1]));
    }
    return results;
  }
  // Offers the receiver a file of that many bytes, as a session's sendFile does.
  bool OfferFile(const std::string& receiver, const char* path, std::uint32_t size) {
    return Send(
        kivnet::FrameWriter(kivnet::FrameKind::FileOffer).Text(receiver).Text(path).Number(size).Number(0).Number(0));
  }
  // Reads the server's frames until done(frame) holds for one (each waited for no longer than the time given);
  // false when none did.
  template <class Done>
  bool ReadUntil(Done done, DWORD timeoutMs = 5000) {
    for (std::optional<kivnet::Frame> frame = ReadFrame(timeoutMs); frame; frame = ReadFrame(timeoutMs)) {
      if (done(*frame)) return true;
    }
    return false;
  }
  // Reads the server's frames until one of the kind (bounded wait); false when none came.
  bool Hears(kivnet::FrameKind kind) {
    return ReadUntil([kind](const kivnet::Frame& frame) { return frame.kind == kind; });
  }
  // True once the server closed the link (bounded wait).
  bool ClosedByServer() { return ReadUntilClosed().has_value(); }
  // What the server wrote before it closed the link; nullopt when it did not close it (bounded wait).
  std::optional<std::string> ReadUntilClosed() {
    std::string bytes;
    char buffer[256];
    for (int reads = 0; reads < 100; ++reads) {
      const int got = SockRecv(m_socket, buffer, 5000);
      if (got <= 0) return got == 0 ? std::optional(bytes) : std::nullopt;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return std::nullopt;
  }

 private:
  std::optional<kivnet::Frame> ReadFrame(DWORD timeoutMs = 5000) {
    std::uint8_t head[kivnet::kFrameHeaderSize];
    kivnet::FrameHeader header;
    if (!ReadExactly(head, sizeof head, timeoutMs) ||
        kivnet::DecodeFrameHeader(std::span<const std::uint8_t, kivnet::kFrameHeaderSize>(head), header) !=
            kivnet::FrameError::None) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> payload(header.nLength);
    kivnet::Frame frame;
    if (!ReadExactly(payload.data(), payload.size(), timeoutMs) ||
        kivnet::DecodeFrame(header, payload, frame) != kivnet::FrameError::None) {
      return std::nullopt;
    }
    return frame;
  }
  bool ReadExactly(std::uint8_t* into, std::size_t size, DWORD timeoutMs) {
    for (std::size_t got = 0; got < size;) {
      const int read = SockRecv(m_socket, std::span(reinterpret_cast<char*>(into) + got, size - got), timeoutMs);
      if (read <= 0) return false;
      got += static_cast<std::size_t>(read);
    }
    return true;
  }

  SOCKET m_socket;
  std::uint32_t m_sequence = 0;
};

std::string Frame(kivnet::FrameWriter writer, std::uint32_t sequence = 1) { return *writer.Finish(sequence); }

// A session that connects again at once keeps its address, though the server may not have seen its old link
// close yet; a second session of the same account takes the address over, and lines to it go there.
TEST_F(KivServerTest, AnAccountTakesItsOwnAddressOverAtOnce) {
  for (int again = 0; again < 30; ++again) ASSERT_TRUE(bob.ConnectServer(bobWindow.Handle())) << again;
  CollectingWindow secondWindow;
  CRecordingSession second{bobAt.c_str(), kBob.account, kBob.userID};
  ASSERT_TRUE(second.ConnectServer(secondWindow.Handle()));
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk);
  EXPECT_EQ(second.WaitFor(1).size(), 1u);
  EXPECT_TRUE(bob.WaitFor(0).empty());
}

TEST_F(KivServerTest, BadFramesEndTheirOwnLinkAndNoOther) {
  const std::string nonce(kivnet::kNonceSize, 'n');
  const std::string hello =
      Frame(kivnet::FrameWriter(kivnet::FrameKind::Hello).Text("mallory").Text("m:1").Text(nonce));
  std::string unknownKind = hello;
  unknownKind[4] = 99;
  std::string tooLong = hello;
  tooLong[3] = 0x7F;
  const std::string cutShort = hello.substr(0, hello.size() - 3);
  const std::string beforeHello = Frame(kivnet::FrameWriter(kivnet::FrameKind::HeadCmd).Text(bobAt).Text("x"));
  const std::string outOfSequence =
      Frame(kivnet::FrameWriter(kivnet::FrameKind::Hello).Text("a").Text("b").Text(nonce), 5);
  const std::string shortNonce =
      Frame(kivnet::FrameWriter(kivnet::FrameKind::Hello).Text("mallory").Text("m:1").Text("n"));
  const std::string serverKind = Frame(kivnet::FrameWriter(kivnet::FrameKind::Notice).Text("S1"));
  std::string longerThanAnyHello = hello.substr(0, kivnet::kFrameHeaderSize);
  longerThanAnyHello[2] = 1;  // 64 KiB more announced, none sent
  struct Case {
    const char* what;
    std::string bytes;
    bool closeFirst;  // the frame is cut short: the client goes away
  };
  const Case cases[] = {
      {"an unknown kind", unknownKind, false},        {"a frame too long", tooLong, false},
      {"a command before the hello", beforeHello, false}, {"out of sequence", outOfSequence, false},
      {"a kind only the server writes", serverKind, false}, {"a frame cut short", cutShort, true},
      {"a hello longer than any hello", longerThanAnyHello, false},
      {"a hello without a nonce of its own", shortNonce, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawLink hostile(server_->Port());
    hostile.Write(c.bytes);
    if (!c.closeFirst) {
      EXPECT_TRUE(hostile.ClosedByServer());
    }
  }
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 7), CKivNet_Send::kSendOk) << "the others go on";
  EXPECT_EQ(bob.WaitFor(1).size(), 1u);
}

// Links that have not proved their user, on a server of the test's own that keeps two at a time (a third ends
// one, here the one that said half a hello) and gives each a short while to prove it.
TEST(KivServerFrontDoorTest, LinksNotProvedAreCappedAndEndedAtTheirDeadline) {
  kivserver::CKivServer server(
      {kivserver::MakeAccount(kAlice.account, kAlice.userID, kAlice.address, kAlice.password),
       kivserver::MakeAccount(kBob.account, kBob.userID, kBob.address, kBob.password)},
      {.maxUnproved = 2, .loginDeadline = std::chrono::seconds(1)});
  ASSERT_TRUE(server.Start());
  for (const User& user : {kAlice, kBob}) kivnet::SetAccountPassword(user.account, user.password);
  kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", server.Port()});
  CollectingWindow window;
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  ASSERT_TRUE(alice.ConnectServer(window.Handle()));

  RawLink silent(server.Port());
  RawLink halfHello(server.Port());
  halfHello.Write(
      Frame(kivnet::FrameWriter(kivnet::FrameKind::Hello).Text("mallory").Text("m:1").Text(std::string(32, 'n')))
          .substr(0, 20));
  RawLink beyond(server.Port());
  EXPECT_EQ(silent.ReadUntilClosed(), "") << "at its deadline, told nothing";
  EXPECT_TRUE(halfHello.ClosedByServer()) << "it made room";
  EXPECT_TRUE(beyond.ClosedByServer()) << "at its deadline";

  EXPECT_TRUE(server.IsConnected(kAlice.address)) << "a proved session stays";
  CRecordingSession bob{kBob.address, kBob.account, kBob.userID};
  EXPECT_TRUE(zyltest::WaitUntil([&] { return bob.ConnectServer(window.Handle()); })) << "the places free again";
  EXPECT_EQ(alice.sendqqcmd(kBob.address, 259, 1), CKivNet_Send::kSendOk);
  EXPECT_EQ(bob.WaitFor(1).size(), 1u);
  kivnet::UseMessagingServer(std::nullopt);
}

using zyltest::ThreadCount;

// A program holds many links that never prove their user: they cost the server no thread, and a user still logs
// in.
TEST(KivServerFrontDoorTest, ALoginSucceedsWhileAProgramHoldsManyLinksNotProved) {
  constexpr int kHeld = 300;
  std::unique_ptr<kivserver::CKivServer> server = StartServer();
  const std::size_t threadsBefore = ThreadCount();
  std::vector<std::unique_ptr<RawLink>> held;
  for (int link = 0; link < kHeld; ++link) held.push_back(std::make_unique<RawLink>(server->Port()));
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  ASSERT_TRUE(alice.ConnectServer(nullptr)) << static_cast<int>(alice.GetLastSendResult());
  // Accepted in order, the held links came in before alice's: her link's threads, and the server's for it.
  EXPECT_LT(ThreadCount(), threadsBefore + 10);
  kivnet::UseMessagingServer(std::nullopt);
}

// One source address can't take every place of the links not proved: beyond its own cap each new link ends its
// oldest, so a user of that address (here a program's, as on loopback most are) still logs in.
TEST(KivServerFrontDoorTest, LinksNotProvedAreCappedPerSourceAddress) {
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob}, {.maxUnproved = 8, .maxUnprovedPerSource = 3});
  std::vector<std::unique_ptr<RawLink>> held;
  for (int link = 0; link < 4; ++link) held.push_back(std::make_unique<RawLink>(server->Port(), "127.0.0.2"));
  EXPECT_TRUE(held.front()->ClosedByServer()) << "the oldest made room";
  RawLink user(server->Port(), "127.0.0.2");
  EXPECT_TRUE(user.LogIn(kAlice));
  CRecordingSession bob{kBob.address, kBob.account, kBob.userID};
  EXPECT_TRUE(bob.ConnectServer(nullptr)) << "from another address";
  kivnet::UseMessagingServer(std::nullopt);
}

// Any program binds a loopback address of its choice: links held silent from five of them fill the places of
// links not proved, and a user still logs in, from yet another address or from one of theirs.
TEST(KivServerFrontDoorTest, ACrowdOfLoopbackAddressesLocksNoUserOut) {
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob}, {.maxUnproved = 6, .maxUnprovedPerSource = 4});
  std::vector<std::unique_ptr<RawLink>> crowd;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}) {
    for (int link = 0; link < 3; ++link) crowd.push_back(std::make_unique<RawLink>(server->Port(), from));
  }
  RawLink user(server->Port(), "127.0.0.7");
  EXPECT_TRUE(user.LogIn(kAlice));
  crowd.push_back(std::make_unique<RawLink>(server->Port(), "127.0.0.2"));
  CRecordingSession bob{kBob.address, kBob.account, kBob.userID};
  EXPECT_TRUE(bob.ConnectServer(nullptr)) << static_cast<int>(bob.GetLastSendResult());
  kivnet::UseMessagingServer(std::nullopt);
}

// A user's link has said hello and works out its proof when a crowd of silent links comes, from his own address
// or from five others: the crowd ends its own oldest links, never the one proving its user, who logs in.  His
// link, a claim of his account, no longer counts against the cap of his address.
TEST(KivServerFrontDoorTest, ACrowdOfSilentLinksNeverEndsALinkProvingItsUser) {
  struct Case {
    const char* what;
    std::vector<const char*> crowdFrom;  // a silent link from each, in turn
    std::size_t ended;                   // the crowd's oldest links that make room
  };
  const Case cases[] = {
      {"from the user's own address", std::vector<const char*>(8, "127.0.0.8"), 4},
      {"from five other addresses", {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6",
                                     "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6",
                                     "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<kivserver::CKivServer> server =
        StartServer({kAlice, kBob}, {.maxUnproved = 6, .maxUnprovedPerSource = 4});
    RawLink user(server->Port(), "127.0.0.8");
    const std::optional<kivnet::Frame> challenge = user.Challenge(kAlice);
    ASSERT_TRUE(challenge);
    std::vector<std::unique_ptr<RawLink>> crowd;
    for (const char* from : c.crowdFrom) crowd.push_back(std::make_unique<RawLink>(server->Port(), from));
    for (std::size_t oldest = 0; oldest < c.ended; ++oldest) EXPECT_TRUE(crowd[oldest]->ClosedByServer()) << oldest;
    const std::string salted = kivnet::SaltedPassword(kAlice.password, challenge->texts[1], challenge->numbers[0]);
    EXPECT_TRUE(user.Prove(kivnet::ProofOfUser(salted, challenge->texts[0], kAlice.account, kAlice.address)));
    kivnet::UseMessagingServer(std::nullopt);
  }
}

// A program without an account: links from each of its addresses, each saying hello under a name no account
// has, and a new one for each the server ends, on a thread of its own until it goes.
class HelloCrowd {
 public:
  HelloCrowd(WORD port, const std::vector<const char*>& from, std::size_t linksEach) : m_port(port) {
    for (const char* source : from) {
      for (std::size_t link = 0; link < linksEach; ++link) m_links.push_back({source, INVALID_SOCKET});
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { Run(); });
  }
  ~HelloCrowd() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    for (const Link& link : m_links) ::close(link.socket);
    ::close(m_wake);
  }
  // The links the server ended so far.
  std::size_t Ended() const { return m_ended.load(); }

 private:
  struct Link {
    const char* from;
    SOCKET socket;
  };

  void Open(Link& link) {
    link.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, link.from, &address.sin_addr);
    ::bind(link.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    address.sin_port = htons(m_port);
    ::connect(link.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const std::string account = "mallory" + std::to_string(m_opened++);
    const std::string nonce(kivnet::kNonceSize, 'n');
    const std::string hello =
        *kivnet::FrameWriter(kivnet::FrameKind::Hello).Text(account).Text("m:1").Text(nonce).Finish(1);
    ::send(link.socket, hello.data(), hello.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  void Run() {
    for (Link& link : m_links) Open(link);
    std::vector<pollfd> watched;
    for (;;) {
      watched.assign(1, pollfd{m_wake, POLLIN, 0});
      for (const Link& link : m_links) watched.push_back({link.socket, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), -1) < 0) continue;
      if (watched[0].revents != 0) return;
      for (std::size_t at = 0; at < m_links.size(); ++at) {
        if (watched[at + 1].revents == 0) continue;
        char challenge[512];
        if (::recv(m_links[at].socket, challenge, sizeof challenge, MSG_DONTWAIT) > 0) continue;
        ::close(m_links[at].socket);
        ++m_ended;
        Open(m_links[at]);
      }
    }
  }

  const WORD m_port;
  std::vector<Link> m_links;
  int m_wake = -1;
  std::size_t m_opened = 0;
  std::atomic<std::size_t> m_ended{0};
  std::thread m_thread;
};

// Beside a program that keeps more links saying hello than the room holds, from the users' own address or from
// five of its own, every login succeeds: a link that names an account keeps its place however far behind the
// room reads.
TEST(KivServerFrontDoorTest, ACrowdSayingHelloLocksNoLoginOut) {
  constexpr int kLogins = 20;
  struct Case {
    const char* what;
    std::vector<const char*> from;
    std::size_t linksEach;
  };
  const Case cases[] = {
      {"from the users' own address", {"127.0.0.1"}, 65},
      {"from five addresses", {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<kivserver::CKivServer> server =
        StartServer({kAlice, kBob}, {.maxUnproved = 256, .maxUnprovedPerSource = 64});
    HelloCrowd crowd(server->Port(), c.from, c.linksEach);
    ASSERT_TRUE(zyltest::WaitUntil([&] { return crowd.Ended() > 100; })) << "the crowd fills the room";
    CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
    CRecordingSession bob{kBob.address, kBob.account, kBob.userID};
    int loggedIn = 0;
    for (int login = 0; login < kLogins; ++login) {
      CRecordingSession& user = login % 2 == 0 ? alice : bob;
      if (user.ConnectServer(nullptr)) ++loggedIn;
    }
    EXPECT_EQ(loggedIn, kLogins) << crowd.Ended() << " links of the crowd ended";
    kivnet::UseMessagingServer(std::nullopt);
  }
}

// A program says hello under alice's account over and over, from her own address and from another, while her
// link works out its proof: its links take her account's other claims and wait beside them, and hers, proving
// within its grace, logs her in.
TEST(KivServerFrontDoorTest, HellosUnderAUsersAccountNeverEndHisLinkWhileItProves) {
  std::unique_ptr<kivserver::CKivServer> server = StartServer({kAlice, kBob});
  RawLink user(server->Port());
  const std::optional<kivnet::Frame> challenge = user.Challenge(kAlice);
  ASSERT_TRUE(challenge);
  std::vector<std::unique_ptr<RawLink>> program;
  constexpr std::size_t kHellos = 12;  // three times the claims the room keeps of one account
  for (std::size_t link = 0; link < kHellos; ++link) {
    program.push_back(std::make_unique<RawLink>(server->Port(), link % 2 == 0 ? "127.0.0.1" : "127.0.0.9"));
    ASSERT_TRUE(program.back()->Challenge(kAlice)) << "the room read hello " << link;
  }
  const std::string salted = kivnet::SaltedPassword(kAlice.password, challenge->texts[1], challenge->numbers[0]);
  EXPECT_TRUE(user.Prove(kivnet::ProofOfUser(salted, challenge->texts[0], kAlice.account, kAlice.address)));
  EXPECT_TRUE(server->IsConnected(kAlice.address));
  kivnet::UseMessagingServer(std::nullopt);
}

// A program holds every claim of alice's account the room keeps, fresh, when her link says hello: hers waits in
// the crowd of a room of eight, and the silent links that come after fill it and end the crowd's oldest, never
// the link working out its proof, which logs her in.
TEST(KivServerFrontDoorTest, AUsersLinkWhoseClaimWaitsOutlastsTheCrowd) {
  constexpr std::size_t kClaims = 4;  // the claims the room keeps of one account
  constexpr std::size_t kRoom = 8;
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob}, {.maxUnproved = kRoom, .maxUnprovedPerSource = kRoom});
  std::vector<std::unique_ptr<RawLink>> program;
  for (std::size_t link = 0; link < kClaims; ++link) {
    program.push_back(std::make_unique<RawLink>(server->Port()));
    ASSERT_TRUE(program.back()->Challenge(kAlice));
  }
  RawLink user(server->Port());
  const std::optional<kivnet::Frame> challenge = user.Challenge(kAlice);
  ASSERT_TRUE(challenge);
  std::vector<std::unique_ptr<RawLink>> silent;
  for (std::size_t link = kClaims + 1; link < kRoom + 3; ++link) {
    silent.push_back(std::make_unique<RawLink>(server->Port()));
  }
  for (std::size_t ended = 0; ended < 3; ++ended) EXPECT_TRUE(silent[ended]->ClosedByServer()) << ended;
  const std::string salted = kivnet::SaltedPassword(kAlice.password, challenge->texts[1], challenge->numbers[0]);
  EXPECT_TRUE(user.Prove(kivnet::ProofOfUser(salted, challenge->texts[0], kAlice.account, kAlice.address)));
  kivnet::UseMessagingServer(std::nullopt);
}

// A program holds as many claims of alice's account as the room keeps, past their grace (here none): her link's
// hello ends the oldest of them and takes its place, and she logs in.
TEST(KivServerFrontDoorTest, AClaimPastItsGraceGivesWayToANewerOne) {
  constexpr std::size_t kClaims = 4;  // the claims the room keeps of one account
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob}, {.claimGrace = std::chrono::milliseconds(0)});
  std::vector<std::unique_ptr<RawLink>> program;
  for (std::size_t link = 0; link < kClaims; ++link) {
    program.push_back(std::make_unique<RawLink>(server->Port()));
    ASSERT_TRUE(program.back()->Challenge(kAlice));
  }
  RawLink user(server->Port());
  ASSERT_TRUE(user.LogIn(kAlice));
  EXPECT_TRUE(program.front()->ClosedByServer()) << "the oldest claim gave way";
  kivnet::UseMessagingServer(std::nullopt);
}

// The link that makes room may end the only other link of its own address, by either cap: the room's books of
// that address start again, and a user logs in.
TEST(KivServerFrontDoorTest, ALinkThatEndsTheOnlyOtherOfItsAddressIsKeptInTheBooks) {
  struct Case {
    const char* what;
    kivserver::ServerLimits limits;
    std::vector<const char*> from;  // a silent link from each, in turn
  };
  const Case cases[] = {
      {"by the cap of all",
       {.maxUnproved = 3, .maxUnprovedPerSource = 2},
       {"127.0.0.10", "127.0.0.11", "127.0.0.11", "127.0.0.10"}},
      {"by the cap of an address", {.maxUnproved = 8, .maxUnprovedPerSource = 1}, {"127.0.0.12", "127.0.0.12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<kivserver::CKivServer> server = StartServer({kAlice, kBob}, c.limits);
    std::vector<std::unique_ptr<RawLink>> links;
    for (const char* from : c.from) links.push_back(std::make_unique<RawLink>(server->Port(), from));
    EXPECT_TRUE(links.front()->ClosedByServer()) << "the oldest made room";
    RawLink user(server->Port(), "127.0.0.13");
    EXPECT_TRUE(user.LogIn(kAlice));
    kivnet::UseMessagingServer(std::nullopt);
  }
}

using zyltest::DescriptorCount;

// Bursts of links from one address, each evicting older ones, some of them reset by their peer as they are
// evicted: once they are all gone the server holds no descriptor of theirs, and a user logs in.
TEST(KivServerFrontDoorTest, EvictedLinksLeaveNoDescriptorBehind) {
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob}, {.maxUnproved = 64, .maxUnprovedPerSource = 2});
  const std::size_t before = DescriptorCount();
  for (int burst = 0; burst < 40; ++burst) {
    std::vector<std::unique_ptr<RawLink>> links;
    for (int link = 0; link < 8; ++link) {
      links.push_back(std::make_unique<RawLink>(server->Port(), "127.0.0.9"));
      if (link % 3 == 1) links.back()->Reset();
    }
  }
  EXPECT_TRUE(zyltest::WaitUntil([&] { return DescriptorCount() == before; }))
      << DescriptorCount() << " descriptors open, " << before << " before";
  RawLink user(server->Port(), "127.0.0.9");
  EXPECT_TRUE(user.LogIn(kAlice));
  kivnet::UseMessagingServer(std::nullopt);
}

// What the server keeps of a password proves nobody: a program that read the accounts file and answers the
// challenge with the stored key where the salted password goes is refused.
TEST(KivServerLoginTest, TheStoredKeyProvesNobody) {
  const kivserver::Account carol = kivserver::MakeAccount(kCarol.account, kCarol.userID, kCarol.address, kCarol.password);
  kivserver::CKivServer server({carol});
  ASSERT_TRUE(server.Start());
  RawLink thief(server.Port());
  const std::optional<kivnet::Frame> challenge = thief.Challenge(kCarol);
  ASSERT_TRUE(challenge);
  EXPECT_FALSE(thief.Prove(kivnet::ProofOfUser(carol.strStoredKey, challenge->texts[0], kCarol.account, kCarol.address)));
  RawLink user(server.Port());
  EXPECT_TRUE(user.LogIn(kCarol)) << "the password does";
}

// A program offers bob a file and never sends its bytes: bob's session waits for the next chunk no longer than
// its deadline, ends the transfer as given up by the sender, and takes the lines that came meanwhile.
TEST_F(KivServerTest, AFileOfferedWithoutItsBytesEndsAtTheChunkDeadlineAndLinesGoOn) {
  ReconnectBob({.chunkWait = std::chrono::milliseconds(300)});
  bob.SetReceiveFolder("C:\\In");
  RawLink offerer(server_->Port());
  ASSERT_TRUE(offerer.LogIn(kCarol));
  ASSERT_TRUE(offerer.OfferFile(bobAt, "C:\\Out\\Never.bin", 1000000));
  ASSERT_EQ(bob.WaitFor(1).size(), 1u) << "bob takes the offer";
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk);

  EXPECT_EQ(KindsOf(EventsUntil(bobWindow, kFileEventSenderAborted)), std::vector<int>{kFileEventSenderAborted});
  const std::vector<Received> received = bob.WaitFor(2);
  ASSERT_EQ(received.size(), 2u) << "alice's line arrives";
  EXPECT_EQ(received[1].from, aliceAt);
  EXPECT_TRUE(offerer.Hears(kivnet::FrameKind::ReceiverStopped)) << "the offerer hears the receiver stopped";
  EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\In\\Never.bin"))) << "the claimed name is given back";
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
}

// A chunk the receiver did not ask for (here before it answered the offer) never reaches it: the server ends
// its sender's link, and the receiver's transfer ends as given up by its sender.
TEST_F(KivServerTest, AFileChunkBeforeTheReceiverAnsweredEndsItsSendersLink) {
  bob.SetReceiveFolder("C:\\In");
  std::unique_lock held(gate_);
  bob.onDelivery = [this] { std::lock_guard wait(gate_); };
  RawLink offerer(server_->Port());
  ASSERT_TRUE(offerer.LogIn(kCarol));
  ASSERT_TRUE(offerer.OfferFile(bobAt, "C:\\Out\\Early.bin", 5));
  ASSERT_TRUE(offerer.Send(kivnet::FrameWriter(kivnet::FrameKind::FileChunk).Number(3).Text("early")));
  EXPECT_TRUE(offerer.ClosedByServer());
  held.unlock();

  // The transfer ends as given up (or, should the end come before bob's answer, is refused): no byte arrives.
  const std::vector<int> kinds = KindsOf(EventsUntil(bobWindow, kFileEventPeerGone));
  EXPECT_TRUE(kinds == (std::vector<int>{kFileEventSenderAborted, kFileEventPeerGone}) ||
              kinds == std::vector<int>{kFileEventPeerGone});
  EXPECT_TRUE(zyltest::WaitUntil([] { return !std::filesystem::exists(win::MapPath("C:\\In\\Early.bin")); }));
}

// The kinds of the frames the server wrote to the link before it answered a question the link asks now: every
// frame the server made for it before then (bounded wait).
std::vector<kivnet::FrameKind> HeardBeforeAnswer(RawLink& link) {
  std::vector<kivnet::FrameKind> heard;
  EXPECT_TRUE(link.Send(kivnet::FrameWriter(kivnet::FrameKind::AskOnline).Text("anyone")));
  EXPECT_TRUE(link.ReadUntil([&](const kivnet::Frame& frame) {
    if (frame.kind != kivnet::FrameKind::OnlineAnswer) heard.push_back(frame.kind);
    return frame.kind == kivnet::FrameKind::OnlineAnswer;
  }));
  return heard;
}

// A program sends carol's file of five bytes, or her package, to bob's program.
struct RawTransfer {
  enum class Stage { Package, Going, Taking };  // the package arrived; the file's chunk may come; it came

  RawTransfer(WORD port, Stage stage) : carol(port), bob(port) {
    using kivnet::FrameKind;
    EXPECT_TRUE(carol.LogIn(kCarol));
    EXPECT_TRUE(bob.LogIn(kBob));
    if (stage == Stage::Package) {
      EXPECT_TRUE(carol.SendPackage(kBob.address, "bytes"));
    } else {
      EXPECT_TRUE(carol.OfferFile(kBob.address, "C:\\Out\\Five.bin", 5));
    }
    EXPECT_TRUE(bob.ReadUntil([&](const kivnet::Frame& frame) {
      delivery = frame.numbers.empty() ? 0 : frame.numbers[0];
      return frame.kind == FrameKind::DeliverPackage || frame.kind == FrameKind::DeliverFile;
    }));
    if (stage == Stage::Package) {
      EXPECT_EQ(carol.Answers(1), std::vector<KivNetResult>{KivNetResult::Ok});
      return;
    }
    EXPECT_TRUE(bob.Send(kivnet::FrameWriter(FrameKind::FileAnswer).Number(delivery).Number(1)));
    EXPECT_TRUE(carol.Hears(FrameKind::FileGo));
    if (stage == Stage::Taking) SendChunk("abcde");
  }
  // Carol's chunk, which bob reads.
  void SendChunk(const std::string& bytes) {
    EXPECT_TRUE(carol.Send(kivnet::FrameWriter(kivnet::FrameKind::FileChunk).Number(kOffer).Text(bytes)));
    EXPECT_TRUE(bob.Hears(kivnet::FrameKind::FileData));
  }

  static constexpr std::uint32_t kOffer = 3;  // carol's frame after her hello and proof
  RawLink carol;
  RawLink bob;
  std::uint32_t delivery = 0;
};

// A receiver's step that does not fit where the delivery stands is ignored: its sender hears nothing of it, and
// the delivery goes on as an honest receiver takes it.
TEST(KivServerFrameTest, AReceiversStepOutOfPlaceIsIgnored) {
  using kivnet::FrameKind;
  using kivnet::FrameWriter;
  using Stage = RawTransfer::Stage;
  struct Case {
    const char* what;
    Stage stage;
    std::function<FrameWriter(std::uint32_t delivery)> step;
    std::function<void(RawTransfer& transfer)> honestly;  // then carol hears Delivered
  };
  auto Take = [](RawTransfer& transfer) {
    EXPECT_TRUE(transfer.bob.Send(FrameWriter(FrameKind::Taken).Number(transfer.delivery)));
  };
  auto TakeFile = [](RawTransfer& transfer) {
    transfer.SendChunk("abcde");
    EXPECT_TRUE(transfer.bob.Send(FrameWriter(FrameKind::ChunkTaken).Number(transfer.delivery).Number(5)));
  };
  const Case cases[] = {
      {"a file's refusal of a package", Stage::Package,
       [](std::uint32_t delivery) { return FrameWriter(FrameKind::FileAnswer).Number(delivery).Number(0); }, Take},
      {"a file's stop of a package", Stage::Package,
       [](std::uint32_t delivery) { return FrameWriter(FrameKind::ReceiveStop).Number(delivery); }, Take},
      {"a receipt of a file before its bytes", Stage::Going,
       [](std::uint32_t delivery) { return FrameWriter(FrameKind::Taken).Number(delivery); }, TakeFile},
      {"a file it let come given back", Stage::Going,
       [](std::uint32_t delivery) { return FrameWriter(FrameKind::Untaken).Number(delivery); }, TakeFile},
      {"a receipt of other bytes than came", Stage::Taking,
       [](std::uint32_t delivery) { return FrameWriter(FrameKind::ChunkTaken).Number(delivery).Number(3); },
       [](RawTransfer& transfer) {
         EXPECT_TRUE(transfer.bob.Send(FrameWriter(FrameKind::ChunkTaken).Number(transfer.delivery).Number(5)));
       }},
  };
  std::unique_ptr<kivserver::CKivServer> server = StartServer({kBob, kCarol});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawTransfer transfer(server->Port(), c.stage);
    ASSERT_TRUE(transfer.bob.Send(c.step(transfer.delivery)));
    HeardBeforeAnswer(transfer.bob);  // bob's step was routed
    EXPECT_EQ(HeardBeforeAnswer(transfer.carol), std::vector<FrameKind>{});
    c.honestly(transfer);
    EXPECT_TRUE(transfer.carol.Hears(FrameKind::Delivered));
  }
  kivnet::UseMessagingServer(std::nullopt);
}

// A sender's frame that does not fit its file ends the sender's link before anything of it reaches the receiver,
// who hears the file ended.
TEST(KivServerFrameTest, ASendersFrameBeyondItsFileEndsItsLink) {
  using kivnet::FrameKind;
  using kivnet::FrameWriter;
  struct Case {
    const char* what;
    FrameWriter frame;
  };
  const Case cases[] = {
      {"a chunk past the size offered", FrameWriter(FrameKind::FileChunk).Number(RawTransfer::kOffer).Text("abcdef")},
      {"an empty chunk while bytes are due", FrameWriter(FrameKind::FileChunk).Number(RawTransfer::kOffer).Text("")},
      {"a stop for no reason a sender has", FrameWriter(FrameKind::FileStop).Number(RawTransfer::kOffer).Number(7)},
  };
  std::unique_ptr<kivserver::CKivServer> server = StartServer({kBob, kCarol});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawTransfer transfer(server->Port(), RawTransfer::Stage::Going);
    ASSERT_TRUE(transfer.carol.Send(c.frame));
    EXPECT_TRUE(transfer.carol.ClosedByServer());
    std::vector<FrameKind> heard;
    EXPECT_TRUE(transfer.bob.ReadUntil([&](const kivnet::Frame& frame) {
      heard.push_back(frame.kind);
      return frame.kind == FrameKind::FileEnded;
    }));
    EXPECT_EQ(heard, std::vector<FrameKind>{FrameKind::FileEnded});
  }
  kivnet::UseMessagingServer(std::nullopt);
}

// A receiving program that lets the bytes come twice and takes a chunk twice gets no more chunks for it than
// an honest receiver, and the sender, which sends one chunk per leave, is not taken for one out of turn.
TEST_F(KivServerTest, AReceiverAnsweringTwiceGetsTheSenderNoLeaveForMoreChunks) {
  const std::string path = "C:\\Out\\Twice.bin";
  WriteFile(path, Pattern(3 * kChunk));
  RawLink receiver(server_->Port());
  const std::string receiverAt = kCarol.address;
  ASSERT_TRUE(receiver.LogIn(kCarol));
  ASSERT_EQ(alice.sendFile(receiverAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
  ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::DeliverFile));
  constexpr std::uint32_t kDelivery = 1;  // the first delivery to the link
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::FileAnswer).Number(kDelivery).Number(1)));
  }
  ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::FileData));
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::ChunkTaken).Number(kDelivery).Number(kChunk)));
  }
  ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::FileData));

  EXPECT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk) << "alice's link goes on";
  EXPECT_TRUE(alice.CheckSendIng()) << "the file is still on its way";
  EXPECT_EQ(KindsOf(aliceWindow.TakeFileEvents()), (std::vector<int>{kFileEventSendProgress}));
}

// While bob's slot holds on, a program floods him with packages: bob reads on, holds a bounded amount for the
// slot and gives the rest back at once, so the flood is never held up and bob stays; once his slot returns he
// takes what he held, and a line after it.
TEST_F(KivServerTest, AFloodWhileTheReceiverIsInASlotIsGivenBackBeyondItsBound) {
  constexpr int kPackages = 24;  // of 1 MiB: more than bob holds for a slot
  constexpr int kHeldAtMost = static_cast<int>(kivnet::kMaxReadAheadBytes >> 20) + 1;
  const std::string package(1024 * 1024, 'p');
  std::unique_lock held = BobHeldInHisSlot();
  RawLink flooder(server_->Port());
  ASSERT_TRUE(flooder.LogIn(kCarol));
  for (int written = 0; written < kPackages; ++written) ASSERT_TRUE(flooder.SendPackage(bobAt, package)) << written;
  int notTaken = 0;
  EXPECT_TRUE(flooder.ReadUntil([&](const kivnet::Frame& frame) {
    const bool busy = frame.kind == kivnet::FrameKind::Answer &&
                      frame.numbers[1] == static_cast<std::uint32_t>(KivNetResult::ReceiverBusy);
    notTaken += busy || frame.kind == kivnet::FrameKind::Refused ? 1 : 0;
    return notTaken >= kPackages - kHeldAtMost;
  })) << "what bob could not hold comes back, or was never handed to him";
  EXPECT_LE(kivnet::ReadAheadPeak(), kivnet::kMaxReadAheadBytes + package.size() + 4096) << "what bob read ahead";
  held.unlock();

  // While bob still holds as much of the flood as he may, alice's line comes back to her refused, and she sends it
  // again as the messaging module does; however fast bob catches up, he takes it once.
  ASSERT_EQ(SendWhileBusy(alice, bobAt, 2), CKivNet_Send::kSendOk);
  EXPECT_TRUE(zyltest::WaitUntil([&] {
    for (const TakenFileEvent& taken : aliceWindow.TakeFileEvents()) {
      if (taken.kind == kFileEventRefused) {
        EXPECT_EQ(SendWhileBusy(alice, bobAt, 2), CKivNet_Send::kSendOk);
      }
    }
    return bob.WaitFor(0).size() >= 2;
  })) << "bob took the line after the flood";
  EXPECT_EQ(bob.WaitFor(0).size(), 2u) << "once";
  EXPECT_TRUE(server_->IsConnected(bobAt));
}

// What another account can do to bob's session: bob's lines to alice are still answered, alice's reach him, he
// stays on the server and his link knows it.
TEST_F(KivServerTest, NoAccountCanFreezeOrThrowOffAnotherSession) {
  const std::string bigPackage(kivnet::kMaxPackageBytes, 'p');
  const std::string carolAt = kCarol.address;
  struct Case {
    const char* what;
    std::function<void(RawLink& carol, RawLink& dave)> attack;
  };
  const Case cases[] = {
      {"bob writes to a receiver that reads nothing while another floods it",
       [&](RawLink&, RawLink& dave) {
         ASSERT_TRUE(dave.LogIn(kDave));
         for (int package = 0; package < kFloodPackages; ++package) {
           ASSERT_TRUE(dave.SendPackage(carolAt, std::string(1 << 20, 'p')));
         }
         EXPECT_EQ(dave.Answers(kFloodPackages).back(), KivNetResult::ReceiverBusy) << "refused beyond the bound";
         EXPECT_NE(bob.sendqqcmd(carolAt.c_str(), 259, 1), CKivNet_Send::kSendOk) << "answered at once, not taken";
       }},
      {"an offer never fed, then a flood of the largest packages",
       [&](RawLink& carol, RawLink&) {
         const std::size_t had = bob.WaitFor(0).size();
         ASSERT_TRUE(carol.OfferFile(bobAt, "C:\\Out\\Never.bin", 1000000));
         ASSERT_TRUE(zyltest::WaitUntil([&] { return bob.WaitFor(0).size() > had; })) << "bob's slot waits for it";
         for (int package = 0; package < 4; ++package) ASSERT_TRUE(carol.SendPackage(bobAt, bigPackage, 10000));
       }},
      {"a flood of offers",
       [&](RawLink& carol, RawLink&) {
         constexpr int kOffers = 40;
         for (int offer = 0; offer < kOffers; ++offer) {
           ASSERT_TRUE(carol.OfferFile(bobAt, ("C:\\Out\\F" + std::to_string(offer)).c_str(), 1000000));
         }
         const std::vector<KivNetResult> answers = carol.Answers(kOffers);
         ASSERT_EQ(answers.size(), static_cast<std::size_t>(kOffers));
         EXPECT_LE(std::count(answers.begin(), answers.end(), KivNetResult::Ok), 4) << "offers to one receiver bounded";
       }},
  };
  bob.SetReceiveFolder("C:\\In");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle()));
    ASSERT_TRUE(bob.ConnectServer(bobWindow.Handle()));
    const std::size_t before = bob.WaitFor(0).size();
    {
      RawLink carol(server_->Port());
      RawLink dave(server_->Port());
      ASSERT_TRUE(carol.LogIn(kCarol));
      c.attack(carol, dave);
      EXPECT_EQ(bob.sendqqcmd(aliceAt.c_str(), 259, 2), CKivNet_Send::kSendOk) << "bob's line to alice is answered";
      // Alice's line is answered at once: ReceiverBusy while the server still holds as much as it may for bob (a
      // flood of the largest packages he gives back as fast as he reads them), then taken.
      EXPECT_EQ(SendWhileBusy(alice, bobAt, 3), CKivNet_Send::kSendOk) << "bob is still there for alice";
      EXPECT_TRUE(bob.IsConnected());
      EXPECT_TRUE(server_->IsConnected(bobAt));
    }
    // Alice's line reaches bob once the attack is over, or, when bob held too much for his slot, comes back to
    // her refused (to be sent again): one or the other, once.
    auto FromAlice = [&] {
      const std::vector<Received> received = bob.WaitFor(0);
      return std::count_if(received.begin() + static_cast<std::ptrdiff_t>(before), received.end(),
                           [&](const Received& each) { return each.from == aliceAt; });
    };
    std::vector<int> told;
    EXPECT_TRUE(zyltest::WaitUntil([&] {
      for (const TakenFileEvent& taken : aliceWindow.TakeFileEvents()) told.push_back(taken.kind);
      return FromAlice() > 0 || std::ranges::count(told, kFileEventRefused) > 0;
    }));
    EXPECT_EQ(FromAlice() + std::ranges::count(told, kFileEventRefused), 1);
    bobWindow.TakeFileEvents();
  }
}

// Three accounts each offer bob four files, and send each file's one chunk, of the largest size a frame
// carries, as soon as they have leave: together far more than the server holds for any link.  Bob answers them
// all and reads nothing until every chunk they had leave for reached the server; then he takes every file, and
// alice's lines to him still come.  He stays on throughout: the chunks wait for room at their senders.
TEST(KivServerFloodTest, ChunksFromManySendersNeverThrowTheirReceiverOff) {
  using kivnet::FrameKind;
  using kivnet::FrameWriter;
  constexpr int kFilesEach = 4;
  constexpr int kFiles = 3 * kFilesEach;
  constexpr int kLines = 3;
  constexpr DWORD kPatienceMs = 30000;
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob, kCarol, kDave, kErin},
                  {.behindDeadline = std::chrono::hours(1), .writeTimeout = std::chrono::hours(1)});
  RawLink bob(server->Port());
  ASSERT_TRUE(bob.LogIn(kBob));
  std::vector<std::unique_ptr<RawLink>> senders;
  for (const User& user : {kCarol, kDave, kErin}) {
    senders.push_back(std::make_unique<RawLink>(server->Port()));
    ASSERT_TRUE(senders.back()->LogIn(user));
    for (int file = 0; file < kFilesEach; ++file) {
      const std::string path = "C:\\Out\\" + std::to_string(file) + ".bin";
      ASSERT_TRUE(senders.back()->OfferFile(kBob.address, path.c_str(), kivnet::kMaxPackageBytes));
    }
  }
  std::vector<std::uint32_t> offers;
  ASSERT_TRUE(bob.ReadUntil([&](const kivnet::Frame& frame) {
    if (frame.kind == FrameKind::DeliverFile) offers.push_back(frame.numbers[0]);
    return offers.size() == kFiles;
  }));
  for (std::uint32_t offer : offers) ASSERT_TRUE(bob.Send(FrameWriter(FrameKind::FileAnswer).Number(offer).Number(1)));

  // A sender's frames before its answer to a question of its own were all read: what it sent on a leave came
  // before, so once a round of questions finds no leave, no chunk is on its way.  Bob's package to carol comes
  // after his answers, so every leave they gave at once was sent before it.
  const std::string chunk(kivnet::kMaxPackageBytes, 'c');
  std::atomic<int> chunksSent{0};
  auto SendOnLeave = [&](RawLink& sender, const kivnet::Frame& frame) {
    if (frame.kind != FrameKind::FileGo) return false;
    EXPECT_TRUE(sender.Send(FrameWriter(FrameKind::FileChunk).Number(frame.numbers[0]).Text(chunk), kPatienceMs));
    ++chunksSent;
    return true;
  };
  ASSERT_TRUE(bob.SendPackage(kCarol.address, "after the answers"));
  ASSERT_TRUE(senders[0]->ReadUntil([&](const kivnet::Frame& frame) {
    SendOnLeave(*senders[0], frame);
    return frame.kind == FrameKind::DeliverPackage;
  }));
  for (bool leaveCame = true; leaveCame;) {
    leaveCame = false;
    for (const std::unique_ptr<RawLink>& sender : senders) {
      ASSERT_TRUE(sender->Send(FrameWriter(FrameKind::AskOnline).Text(kBob.address)));
      ASSERT_TRUE(sender->ReadUntil([&](const kivnet::Frame& frame) {
        leaveCame = SendOnLeave(*sender, frame) || leaveCame;
        return frame.kind == FrameKind::OnlineAnswer;
      }));
    }
  }
  EXPECT_LT(chunksSent, kFiles) << "the senders' leaves wait for bob";
  EXPECT_TRUE(server->IsConnected(kBob.address)) << "bob stays on while he reads nothing";

  // Bob reads on: every file and alice's lines come whole, the senders sending on their leaves meanwhile.
  std::atomic<int> delivered{0};
  std::vector<std::thread> feeding;
  for (const std::unique_ptr<RawLink>& sender : senders) {
    feeding.emplace_back([&, raw = sender.get()] {
      int over = 0;
      raw->ReadUntil(
          [&](const kivnet::Frame& frame) {
            SendOnLeave(*raw, frame);
            delivered += frame.kind == FrameKind::Delivered ? 1 : 0;
            const bool ended = frame.kind == FrameKind::Delivered || frame.kind == FrameKind::Refused ||
                               frame.kind == FrameKind::Unconfirmed || frame.kind == FrameKind::ReceiverStopped;
            return (over += ended ? 1 : 0) == kFilesEach;
          },
          kPatienceMs);
    });
  }
  int filesTaken = 0;
  int linesTaken = 0;
  auto Take = [&](const kivnet::Frame& frame) {
    using Number = std::uint32_t;
    if (frame.kind == FrameKind::FileData) {
      EXPECT_EQ(frame.texts[0].size(), kivnet::kMaxPackageBytes);
      const Number took = static_cast<Number>(frame.texts[0].size());
      EXPECT_TRUE(bob.Send(FrameWriter(FrameKind::ChunkTaken).Number(frame.numbers[0]).Number(took)));
      ++filesTaken;
    }
    if (frame.kind == FrameKind::Deliver) {
      EXPECT_TRUE(bob.Send(FrameWriter(FrameKind::Taken).Number(frame.numbers[0])));
      ++linesTaken;
    }
    return filesTaken == kFiles && linesTaken == kLines;
  };
  std::thread reading([&] { EXPECT_TRUE(bob.ReadUntil(Take, kPatienceMs)) << "bob's link stays open"; });
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  ASSERT_TRUE(alice.ConnectServer(nullptr));
  for (int line = 1; line <= kLines; ++line) {
    EXPECT_TRUE(zyltest::WaitUntil([&] {
      return alice.sendqqcmd(kBob.address, 259, line) == CKivNet_Send::kSendOk ||
             alice.GetLastSendResult() != KivNetResult::ReceiverBusy;
    }) && alice.GetLastSendResult() == KivNetResult::Ok) << line;
  }
  reading.join();
  for (std::thread& sender : feeding) sender.join();
  EXPECT_EQ(filesTaken, kFiles);
  EXPECT_EQ(linesTaken, kLines);
  EXPECT_EQ(delivered, kFiles);
  EXPECT_TRUE(server->IsConnected(kBob.address));
  kivnet::UseMessagingServer(std::nullopt);
}

// A receiver that stays behind past the deadline (here none) is dropped, and its senders go on.
TEST(KivServerBehindTest, AReceiverThatStaysBehindPastTheDeadlineIsDropped) {
  std::unique_ptr<kivserver::CKivServer> server =
      StartServer({kAlice, kBob, kCarol, kDave}, {.behindDeadline = std::chrono::milliseconds(0)});
  RawLink carol(server->Port());
  RawLink dave(server->Port());
  ASSERT_TRUE(carol.LogIn(kCarol));
  ASSERT_TRUE(dave.LogIn(kDave));
  const std::string carolAt = kCarol.address;
  for (int package = 0; package < kFloodPackages; ++package) {
    ASSERT_TRUE(dave.SendPackage(carolAt, std::string(1 << 20, 'p')));
  }
  // The first package refused finds carol behind past the deadline: she is dropped, and nobody is there after.
  const std::vector<KivNetResult> answers = dave.Answers(kFloodPackages);
  const auto busy = std::ranges::find(answers, KivNetResult::ReceiverBusy);
  ASSERT_NE(busy, answers.end());
  EXPECT_TRUE(std::all_of(busy + 1, answers.end(), [](KivNetResult each) { return each == KivNetResult::UnknownAddress; }));
  EXPECT_FALSE(server->IsConnected(carolAt)) << "carol is dropped";
  EXPECT_TRUE(server->IsConnected(kDave.address)) << "her sender stays";
  kivnet::UseMessagingServer(std::nullopt);
}

// A receiving program reads every delivery and takes none: once it holds as many untaken as the server keeps for
// one session, the next package to it, and the server's own push, are answered ReceiverBusy and it gets nothing
// more; once it takes one, the next comes.  What a receiver that never takes costs the server stays bounded.
TEST(KivServerBehindTest, AReceiverThatTakesNothingGetsNoMoreThanItsUntakenBound) {
  constexpr std::size_t kUntaken = 3;
  std::unique_ptr<kivserver::CKivServer> server = StartServer({kBob, kCarol}, {.maxUntaken = kUntaken});
  RawLink carol(server->Port());
  RawLink bob(server->Port());
  ASSERT_TRUE(carol.LogIn(kCarol));
  ASSERT_TRUE(bob.LogIn(kBob));
  std::vector<std::uint32_t> deliveries;
  auto Deliveries = [&](std::size_t count) {
    return bob.ReadUntil([&](const kivnet::Frame& frame) {
      if (frame.kind == kivnet::FrameKind::DeliverPackage) deliveries.push_back(frame.numbers[0]);
      return deliveries.size() == count;
    });
  };
  for (std::size_t package = 0; package <= kUntaken; ++package) ASSERT_TRUE(carol.SendPackage(kBob.address, "p"));
  const std::vector<KivNetResult> answers = carol.Answers(kUntaken + 1);
  std::vector<KivNetResult> expected(kUntaken, KivNetResult::Ok);
  expected.push_back(KivNetResult::ReceiverBusy);
  EXPECT_EQ(answers, expected);
  ASSERT_TRUE(Deliveries(kUntaken));
  EXPECT_EQ(server->PushFileEvent(kBob.address, "server", kFileEventMessagePackage, "n", "b"),
            KivNetResult::ReceiverBusy);
  EXPECT_TRUE(server->IsConnected(kBob.address)) << "he stays on";

  ASSERT_TRUE(bob.Send(kivnet::FrameWriter(kivnet::FrameKind::Taken).Number(deliveries.front())));
  ASSERT_TRUE(carol.Hears(kivnet::FrameKind::Delivered));
  ASSERT_TRUE(carol.SendPackage(kBob.address, "p"));
  EXPECT_EQ(carol.Answers(1), std::vector<KivNetResult>{KivNetResult::Ok});
  EXPECT_TRUE(Deliveries(kUntaken + 1));
  kivnet::UseMessagingServer(std::nullopt);
}

// A session of bob's account logs in again while his old session's slot holds a line and another waits behind
// it: the server ended the old link, so neither line can be known taken or not; alice hears they are not
// confirmed (never that they were refused, which would have them sent again and shown twice).
TEST_F(KivServerTest, WhatAReceiverHeldWhenTheServerEndedItsLinkIsNotConfirmed) {
  std::unique_lock held = BobHeldInHisSlot();
  ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 2), CKivNet_Send::kSendOk);
  RawLink second(server_->Port());
  ASSERT_TRUE(second.LogIn(kBob));
  const std::vector<TakenFileEvent> told = EventsUntil(aliceWindow, kFileEventPeerGone);
  held.unlock();
  EXPECT_EQ(KindsOf(told), (std::vector<int>{kFileEventUnconfirmed, kFileEventUnconfirmed, kFileEventPeerGone}));
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !bob.IsConnected(); })) << "bob's old link knows it ended";
  // The line behind the slot shows too when the old link had read it before it ended: either way once.
  const std::size_t shown = bob.WaitFor(1).size();
  EXPECT_TRUE(shown == 1 || shown == 2) << shown << " lines shown";
}

// A head command that fills the largest frame grows past it once the server puts the sender's address in its
// delivery: it is answered TooLarge, not Ok.
TEST_F(KivServerTest, AHeadCommandWhoseDeliveryOutgrowsTheLargestFrameIsTooLarge) {
  RawLink carol(server_->Port());
  ASSERT_TRUE(carol.LogIn(kCarol));
  kivnet::HeadCmdHeader header;
  header.nCommand = 259;
  const std::size_t headerSize = kivnet::EncodeHeadCmd(header, "").size();
  const std::size_t packetSize = kivnet::kMaxFramePayload - 8 - aliceAt.size();
  const std::vector<BYTE> packet = kivnet::EncodeHeadCmd(header, std::string(packetSize - headerSize, 'x'));
  ASSERT_TRUE(carol.Send(kivnet::FrameWriter(kivnet::FrameKind::HeadCmd)
                             .Text(aliceAt)
                             .Text(std::string(packet.begin(), packet.end()))));
  EXPECT_EQ(carol.Answers(1), std::vector<KivNetResult>{KivNetResult::TooLarge});
}

// The sender's row ends when its receiver refuses the offer, or gives up waiting for the next chunk.
TEST_F(KivServerTest, ASenderHearsItsReceiverRefusedTheFileOrGaveUp) {
  const std::string path = "C:\\Out\\Held.bin";
  WriteFile(path, Pattern(2 * kChunk));
  bob.SetReceiveFolder("C:\\In");
  struct Case {
    const char* what;
    int answer;  // bob's to the offer
  };
  for (const Case& c : {Case{"the offer refused", 0}, Case{"no chunk within the receiver's wait", 1}}) {
    SCOPED_TRACE(c.what);
    ReconnectBob({.chunkWait = std::chrono::milliseconds(200)});
    bob.receiveAnswer = c.answer;
    kivnet::HoldServerTransfers(true);  // alice sends one chunk and then waits
    ASSERT_EQ(alice.sendFile(bobAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
    const std::vector<TakenFileEvent> told = EventsUntil(aliceWindow, kFileEventReceiverAborted);
    kivnet::HoldServerTransfers(false);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().event->strFilePath, path.c_str());
    EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
  }
}

// While bob's slot waits for a lock his interface thread holds, that thread sends a long queue of lines: the
// stand-in, once it began, reads every answer as it comes, not one per stand-in time: the queue takes less than
// one stand-in time per line, which a stand-in taking them one at a time could not, however fast the machine.
TEST_F(KivServerTest, ALongQueueSentWhileTheSlotWaitsIsAnsweredPromptly) {
  constexpr int kLines = 20;
  constexpr std::chrono::milliseconds kStandIn{1000};
  ReconnectBob({.standIn = kStandIn});
  std::unique_lock held = BobHeldInHisSlot();
  const auto start = std::chrono::steady_clock::now();
  for (int line = 0; line < kLines; ++line) {
    ASSERT_EQ(bob.sendqqcmd(aliceAt.c_str(), 259, line), CKivNet_Send::kSendOk) << line;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, kLines * kStandIn)
      << "one stand-in time in all, not one per line";
  held.unlock();
  EXPECT_EQ(alice.WaitFor(kLines).size(), static_cast<std::size_t>(kLines));
}

// A server of the test's own, which goes away midway.
TEST(KivServerGoneTest, WhatWasNotConfirmedIsToldAndTheLinkIsReportedDown) {
  std::unique_ptr<kivserver::CKivServer> server = StartServer();
  CollectingWindow aliceWindow;
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  CRecordingSession bob{kBob.address, kBob.account, kBob.userID};
  ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle()));
  ASSERT_TRUE(bob.ConnectServer(nullptr));
  std::mutex gate;
  std::unique_lock held(gate);
  bob.onDelivery = [&] { std::lock_guard wait(gate); };
  ASSERT_EQ(alice.sendqqcmd(kBob.address, 259, 1), CKivNet_Send::kSendOk);

  server->Stop();
  // Bob's slot has the line: the sender hears it was not confirmed, not that it was refused (which would have
  // it sent again).
  const std::vector<TakenFileEvent> told = EventsUntil(aliceWindow, kFileEventUnconfirmed);
  held.unlock();
  EXPECT_EQ(KindsOf(told), std::vector<int>{kFileEventUnconfirmed});
  EXPECT_FALSE(alice.CheckSendIng());
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.IsConnected() && !bob.IsConnected(); }));
  EXPECT_EQ(alice.sendqqcmd(kBob.address, 259, 2), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::NotConnected);
  kivnet::UseMessagingServer(std::nullopt);
}

// What a server of the test's own does with the one session that connects to it.
struct FakeScript {
  enum class ServerProof { Right, None, Wrong };
  std::string salt = "fake-server-salt";
  std::uint32_t iterations = kivnet::kProofIterations;
  ServerProof proof = ServerProof::Right;
  std::string nonce = {};      // the challenge's, the same in every session; fresh each time when empty
  std::string signature = {};  // the Welcome's proof of the server as it stands (one that served before)
  std::vector<kivnet::FrameWriter> afterLogin = {};    // written after the Welcome
  std::vector<kivnet::FrameWriter> afterConsent = {};  // written once the session lets a file's bytes come
  bool goneAtOther = false;  // at any other frame it goes away, never answering it
};

// A server of the test's own on a socket, knowing alice's password: it logs her session in as its script says
// (proving itself rightly, wrongly or not at all), then writes what the script has it write.
class FakeServer {
 public:
  explicit FakeServer(FakeScript script) : m_script(std::move(script)) {
    m_listener = nettest::ListenOnFreePort();
    m_port = nettest::BoundPort(m_listener);
    m_acceptor = std::thread([this] {
      const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (socket < 0) return;
      m_link = std::make_unique<kivnet::FramedLink>(socket);
      m_link->Start([this](kivnet::Frame& frame) { Answer(frame); }, [this](const std::string&) { m_ended = true; });
    });
    kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", m_port});
  }
  ~FakeServer() {
    kivnet::UseMessagingServer(std::nullopt);
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listener);
    if (m_link) {
      m_link->Close();
      m_link->Join();
    }
  }
  int Proofs() const { return m_proofs; }
  // Whether the session ended the link.
  bool Ended() const { return m_ended; }
  std::string SignatureSent() const {
    std::lock_guard guard(m_lock);
    return m_signatureSent;
  }

 private:
  void Answer(const kivnet::Frame& frame) {
    using kivnet::FrameKind;
    if (frame.kind == FrameKind::Hello) {
      m_sessionNonce = frame.texts[2];
      m_nonce = m_script.nonce.empty() ? kivnet::RandomBytes(kivnet::kNonceSize) : m_script.nonce;
      m_link->Write(kivnet::FrameWriter(FrameKind::Challenge).Text(m_nonce).Text(m_script.salt).Number(m_script.iterations));
    } else if (frame.kind == FrameKind::Proof) {
      ++m_proofs;
      const std::string signature = m_script.signature.empty() ? Signature() : m_script.signature;
      {
        std::lock_guard guard(m_lock);
        m_signatureSent = signature;
      }
      m_link->Write(kivnet::FrameWriter(FrameKind::Welcome).Number(0).Text(kAlice.userID).Text(signature));
      for (const kivnet::FrameWriter& lie : m_script.afterLogin) m_link->Write(lie);
    } else if (frame.kind == FrameKind::FileAnswer && frame.numbers[1] != 0) {
      for (const kivnet::FrameWriter& lie : m_script.afterConsent) m_link->Write(lie);
    } else if (m_script.goneAtOther) {
      m_link->Close();
    }
  }
  std::string Signature() const {
    using Proof = FakeScript::ServerProof;
    if (m_script.proof == Proof::None) return std::string();
    if (m_script.proof == Proof::Wrong) return kivnet::RandomBytes(32);
    const std::string salted = kivnet::SaltedPassword(kAlice.password, m_script.salt, m_script.iterations);
    return kivnet::ServerSignature(kivnet::ServerKeyOf(salted), {.sessionNonce = m_sessionNonce,
                                                                 .nonce = m_nonce,
                                                                 .account = kAlice.account,
                                                                 .netAddress = kAlice.address,
                                                                 .salt = m_script.salt,
                                                                 .iterations = m_script.iterations,
                                                                 .userID = kAlice.userID});
  }

  const FakeScript m_script;
  std::string m_sessionNonce;
  std::string m_nonce;
  mutable std::mutex m_lock;
  std::string m_signatureSent;  // under m_lock
  std::atomic<int> m_proofs{0};
  std::atomic<bool> m_ended{false};
  int m_listener = -1;
  WORD m_port = 0;
  std::thread m_acceptor;
  std::unique_ptr<kivnet::FramedLink> m_link;
};

// Whoever answers at the server's address may ask for a proof of fewer iterations than any account line holds,
// which would make the proof cheap to guess the password from: the session gives none, and does not connect.
TEST(KivServerGoneTest, AChallengeCheaperThanAnyAccountsGetsNoProof) {
  kivnet::SetAccountPassword(kAlice.account, kAlice.password);
  FakeServer server({.iterations = kivnet::kProofIterations - 1});
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  EXPECT_FALSE(alice.ConnectServer(nullptr));
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::ServerUnproved);
  EXPECT_EQ(server.Proofs(), 0);
}

// A program at the server's address lies about the login or about a file it delivers: the session refuses it
// (no login, or its link ends), tells why, and writes nothing out of its buffers (the sanitizer's build would
// stop at once).
class KivServerLyingTest : public zyltest::TempRootTest {
 protected:
  KivServerLyingTest() : TempRootTest("kiv_lying") {}
};

TEST_F(KivServerLyingTest, ASessionRefusesALyingServerAndWritesNothingOutOfBounds) {
  using kivnet::FrameKind;
  using kivnet::FrameWriter;
  using Proof = FakeScript::ServerProof;
  auto Offer = [](std::uint32_t size) {
    return FrameWriter(FrameKind::DeliverFile).Number(7).Text(kBob.address).Text("C:\\Out\\Lie.bin").Number(size)
        .Number(0).Number(0);
  };
  auto Bytes = [](std::size_t count) { return FrameWriter(FrameKind::FileData).Number(7).Text(std::string(count, 'b')); };
  // What the server proved itself with before, where a case says so.
  const FakeScript proved{.salt = "the-salt-proved", .iterations = 20000};
  struct Case {
    const char* what;
    FakeScript script;
    bool provedBefore;
    bool connects;  // the login holds; the lie comes after it
    bool linkEnds;  // the lie ends the link (else the transfer)
    bool consentWaits = false;  // the session is slow to consent: the lie is read before it
  };
  const std::vector<Case> cases = {
      {"a delivery number offered twice", {.afterLogin = {Offer(100), Offer(100)}}, false, true, true},
      {"a smaller re-offer after bytes came",
       {.afterLogin = {Offer(100)}, .afterConsent = {Bytes(10), Offer(4), Bytes(200)}}, false, true, true},
      {"a chunk past the size", {.afterLogin = {Offer(100)}, .afterConsent = {Bytes(10), Bytes(200)}}, false, true,
       false},
      {"bytes before the consent", {.afterLogin = {Offer(100), Bytes(10)}}, false, true, true, true},
      {"a lower count than it proved itself with", {.salt = proved.salt, .iterations = 10000}, true, false, false},
      {"another salt than it proved itself with", {.salt = "another-salt", .iterations = 20000}, true, false, false},
      {"no proof of the server", {.proof = Proof::None}, false, false, false},
      {"a wrong proof of the server", {.proof = Proof::Wrong}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kivnet::SetAccountPassword(kAlice.account, kAlice.password);
    if (c.provedBefore) {
      FakeServer honest(proved);
      CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
      ASSERT_TRUE(alice.ConnectServer(nullptr));
    }
    FakeServer liar(c.script);
    CollectingWindow window;
    CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
    alice.SetReceiveFolder("C:\\In");
    if (c.consentWaits) alice.onDelivery = [&] { zyltest::WaitUntil([&] { return !alice.IsConnected(); }); };
    ASSERT_EQ(alice.ConnectServer(window.Handle()), c.connects ? TRUE : FALSE);
    if (!c.connects) {
      EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::ServerUnproved);
      EXPECT_EQ(liar.Proofs(), c.provedBefore ? 0 : 1) << "a weaker proof than before is not given";
      continue;
    }
    if (c.linkEnds) {
      EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.IsConnected() && liar.Ended(); }));
    } else {
      const std::vector<TakenFileEvent> told = EventsUntil(window, kFileEventSenderAborted);
      ASSERT_FALSE(told.empty());
      EXPECT_EQ(told.back().kind, kFileEventSenderAborted) << "the transfer ended";
    }
    alice.SetNetFrameQQToNull();
    for (const TakenFileEvent& taken : window.TakeFileEvents()) EXPECT_NE(taken.kind, kFileEventReceiveComplete);
  }
}

// A program that saw the server welcome a session (or relayed it once) asks the next session the same challenge
// and gives back the same Welcome: it proved the server to the session it was made for, and to no other.
TEST_F(KivServerLyingTest, AWelcomeFromAnEarlierSessionDoesNotProveTheServer) {
  kivnet::SetAccountPassword(kAlice.account, kAlice.password);
  const std::string nonce = kivnet::RandomBytes(kivnet::kNonceSize);
  std::string earlier;
  {
    FakeServer server({.nonce = nonce});
    CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
    ASSERT_TRUE(alice.ConnectServer(nullptr));
    earlier = server.SignatureSent();
  }
  FakeServer replaying({.nonce = nonce, .signature = earlier});
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  EXPECT_FALSE(alice.ConnectServer(nullptr));
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::ServerUnproved);
}

// A line made before the server key still serves (the server can't derive that key from the stored one), but
// the server can't prove itself to the account's sessions, which refuse it until the line is made again; the
// other accounts log in as ever.
TEST(KivServerLoginTest, AnAccountLineWithoutAServerKeyLeavesItsSessionsUnproved) {
  kivserver::Account old = kivserver::MakeAccount(kAlice.account, kAlice.userID, kAlice.address, kAlice.password);
  const std::string line = kivserver::AccountLine(old);
  const std::optional<kivserver::Account> read = kivserver::ParseAccountLine(line.substr(0, line.rfind('\t')));
  ASSERT_TRUE(read);
  kivserver::CKivServer server({*read, kivserver::MakeAccount(kBob.account, kBob.userID, kBob.address, kBob.password)});
  ASSERT_TRUE(server.Start());
  for (const User& user : {kAlice, kBob}) kivnet::SetAccountPassword(user.account, user.password);
  kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", server.Port()});
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  EXPECT_FALSE(alice.ConnectServer(nullptr));
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::ServerUnproved);
  CRecordingSession bob{kBob.address, kBob.account, kBob.userID};
  EXPECT_TRUE(bob.ConnectServer(nullptr));
  kivnet::UseMessagingServer(std::nullopt);
}

// The line went out but its answer never came: the send says it is not confirmed (it may have been delivered),
// and nothing else tells of it again.
TEST(KivServerGoneTest, ASendTheServerNeverAnsweredIsNotConfirmed) {
  kivnet::SetAccountPassword(kAlice.account, kAlice.password);
  FakeServer server({.goneAtOther = true});
  CollectingWindow window;
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  ASSERT_TRUE(alice.ConnectServer(window.Handle()));
  EXPECT_EQ(alice.sendqqcmd(kBob.address, 259, 1), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::Unconfirmed);
  alice.SetNetFrameQQToNull();  // once it returns, the link's threads are done
  EXPECT_TRUE(window.TakeFileEvents().empty());
}

TEST(KivServerGoneTest, WithoutAServerNothingConnects) {
  std::unique_ptr<kivserver::CKivServer> server = StartServer();
  server->Stop();  // its port is closed now
  CRecordingSession alice{kAlice.address, kAlice.account, kAlice.userID};
  EXPECT_FALSE(alice.ConnectServer(nullptr));
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::NoNetwork);
  kivnet::UseMessagingServer(std::nullopt);
}

// The accounts "desk0", "desk1", ... at "desk0:8000", "desk1:8000", ..., and a server of them.
struct Desks {
  explicit Desks(int count) {
    for (int i = 0; i < count; ++i) {
      names.push_back("desk" + std::to_string(i));
      addresses.push_back(names.back() + ":8000");
    }
    std::vector<User> users;
    for (int i = 0; i < count; ++i) users.push_back({names[i].c_str(), "U1", addresses[i].c_str(), "desk-pw"});
    server = StartServer(users);
  }

  std::vector<std::string> names;
  std::vector<std::string> addresses;
  std::unique_ptr<kivserver::CKivServer> server;
};

// Fifty sessions on one server, each sending its lines to the next five at once: every line arrives, once, in
// the order its sender sent it, and no send is left pending.
TEST(KivServerScaleTest, FiftySessionsExchangeLinesWithNothingLost) {
  constexpr int kSessions = 50;
  constexpr int kPeers = 5;
  constexpr int kLines = 10;
  const Desks desks(kSessions);
  const std::vector<std::string>& names = desks.names;
  const std::vector<std::string>& addresses = desks.addresses;
  std::vector<std::unique_ptr<CRecordingSession>> sessions;
  for (int i = 0; i < kSessions; ++i) {
    sessions.push_back(std::make_unique<CRecordingSession>(addresses[i].c_str(), names[i].c_str(), "U1"));
    ASSERT_TRUE(sessions.back()->ConnectServer(nullptr)) << i;
  }
  std::vector<std::thread> senders;
  std::atomic<int> refused{0};
  for (int i = 0; i < kSessions; ++i) {
    senders.emplace_back([&, i] {
      for (int line = 0; line < kLines; ++line) {
        for (int step = 1; step <= kPeers; ++step) {
          const std::string& to = addresses[static_cast<std::size_t>((i + step) % kSessions)];
          if (sessions[static_cast<std::size_t>(i)]->sendqqcmd(to.c_str(), 259, line) != CKivNet_Send::kSendOk) ++refused;
        }
      }
    });
  }
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(refused, 0);

  for (int i = 0; i < kSessions; ++i) {
    SCOPED_TRACE(addresses[static_cast<std::size_t>(i)]);
    const std::vector<Received> received = sessions[static_cast<std::size_t>(i)]->WaitFor(kPeers * kLines);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kPeers * kLines));
    std::map<std::string, std::vector<std::string>> bySender;
    for (const Received& each : received) {
      bySender[each.from].push_back(std::string(each.packet.end() - 4, each.packet.end()));
    }
    ASSERT_EQ(bySender.size(), static_cast<std::size_t>(kPeers));
    for (const auto& [from, lines] : bySender) {
      std::vector<std::string> expected;
      for (int line = 0; line < kLines; ++line) expected.push_back(kivnet::EncodeIntPayload(line));
      EXPECT_EQ(lines, expected) << from;
    }
  }
  for (const auto& session : sessions) EXPECT_TRUE(zyltest::WaitUntil([&] { return !session->CheckSendIng(); }));
  sessions.clear();
  kivnet::UseMessagingServer(std::nullopt);
}

// The line a head command of EncodeIntPayload carries.
int LineOf(const BYTE* packet, std::size_t size) {
  kivnet::HeadCmdHeader header;
  if (kivnet::DecodeHeadCmd(packet, size, header) != kivnet::HeadCmdError::None || size < header.nHeaderSize + 4) {
    return -1;
  }
  int line = 0;
  std::memcpy(&line, packet + header.nHeaderSize, sizeof line);
  return line;
}

// Rounds of a soak: KIV_SOAK_SECONDS sets a soak of that many seconds instead of the few rounds a test run takes.
bool AnotherSoakRound(int round, std::chrono::steady_clock::time_point start) {
  constexpr int kTestRounds = 6;
  const char* seconds = std::getenv("KIV_SOAK_SECONDS");
  if (seconds == nullptr) return round < kTestRounds;
  return std::chrono::steady_clock::now() - start < std::chrono::seconds(std::atoi(seconds));
}

// Fifty sessions send lines to each other round after round while some of them log in again (the server ends
// their old links with lines on the way, as in a takeover) and what comes back refused is sent again, as the
// messaging module does.  No line is shown twice, and every line sent is shown or its sender told it may not
// have been (none is lost untold).
TEST(KivServerScaleTest, FiftySessionsWithChurnShowEachLineOnceAndLoseNoneUntold) {
  constexpr int kSessions = 50;
  constexpr int kPeers = 5;
  constexpr int kChurn = 5;  // sessions that log in again each round
  const Desks desks(kSessions);
  const std::vector<std::string>& names = desks.names;
  const std::vector<std::string>& addresses = desks.addresses;
  std::vector<std::unique_ptr<CollectingWindow>> windows;
  std::vector<std::unique_ptr<CRecordingSession>> sessions;
  for (int i = 0; i < kSessions; ++i) {
    windows.push_back(std::make_unique<CollectingWindow>());
    sessions.push_back(std::make_unique<CRecordingSession>(addresses[i].c_str(), names[i].c_str(), "U1"));
    ASSERT_TRUE(sessions.back()->ConnectServer(windows.back()->Handle())) << i;
  }
  using Line = std::pair<std::string, int>;  // the receiver's address and the line's number
  std::vector<std::set<Line>> sent(kSessions);         // answered Ok at least once
  std::vector<std::set<Line>> told(kSessions);         // told it may not have arrived, or was not taken
  std::vector<std::vector<Line>> again(kSessions);     // refused: sent again next round
  std::atomic<int> nextLine{0};
  auto Send = [&](int i, const Line& line) {
    const int result = sessions[static_cast<std::size_t>(i)]->sendqqcmd(line.first.c_str(), 259, line.second);
    if (result == CKivNet_Send::kSendOk) {
      sent[static_cast<std::size_t>(i)].insert(line);
    } else {
      told[static_cast<std::size_t>(i)].insert(line);  // not sent, or its answer never came: the sender knows
    }
  };
  auto TakeEvents = [&] {
    for (int i = 0; i < kSessions; ++i) {
      for (const TakenFileEvent& taken : windows[static_cast<std::size_t>(i)]->TakeFileEvents()) {
        if (taken.kind != kFileEventRefused && taken.kind != kFileEventUnconfirmed) continue;
        const Line line{taken.event->strPeerAddress.GetString(),
                        LineOf(taken.event->pData, static_cast<std::size_t>(taken.event->nLength))};
        told[static_cast<std::size_t>(i)].insert(line);
        if (taken.kind == kFileEventRefused) again[static_cast<std::size_t>(i)].push_back(line);
      }
    }
  };
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; AnotherSoakRound(round, start); ++round) {
    std::vector<std::thread> senders;
    for (int i = 0; i < kSessions; ++i) {
      senders.emplace_back([&, i] {
        for (const Line& line : std::exchange(again[static_cast<std::size_t>(i)], {})) Send(i, line);
        for (int step = 1; step <= kPeers; ++step) Send(i, {addresses[static_cast<std::size_t>((i + step) % kSessions)], nextLine++});
      });
    }
    std::thread churn([&] {
      for (int c = 0; c < kChurn; ++c) {
        const auto i = static_cast<std::size_t>((round * kChurn + c) % kSessions);
        EXPECT_TRUE(sessions[i]->ConnectServer(windows[i]->Handle()));
      }
    });
    for (std::thread& sender : senders) sender.join();
    churn.join();
    TakeEvents();
  }
  for (const auto& session : sessions) EXPECT_TRUE(zyltest::WaitUntil([&] { return !session->CheckSendIng(); }));
  TakeEvents();

  std::map<Line, int> shown;  // by the sender's address and the line
  for (int i = 0; i < kSessions; ++i) {
    for (const Received& each : sessions[static_cast<std::size_t>(i)]->WaitFor(0)) {
      ++shown[{each.from, LineOf(each.packet.data(), each.packet.size())}];
    }
  }
  int twice = 0;
  for (const auto& [line, times] : shown) twice += times > 1 ? 1 : 0;
  int lost = 0;
  std::size_t lines = 0;
  for (int i = 0; i < kSessions; ++i) {
    for (const Line& line : sent[static_cast<std::size_t>(i)]) {
      ++lines;
      const bool arrived = shown.contains({addresses[static_cast<std::size_t>(i)], line.second});
      if (!arrived && !told[static_cast<std::size_t>(i)].contains(line)) ++lost;
    }
  }
  EXPECT_EQ(twice, 0) << "of " << lines << " lines";
  EXPECT_EQ(lost, 0) << "of " << lines << " lines";
  sessions.clear();
  kivnet::UseMessagingServer(std::nullopt);
}

// A program offers bob a large file and feeds it a byte at a time, as slowly as the chunk deadline lets it: the
// lines and the file alice sends bob meanwhile reach him while the transfer still waits for its next byte.
TEST_F(KivServerTest, ATrickledFileHoldsNoLineBehindIt) {
  ReconnectBob({.chunkWait = std::chrono::minutes(10)});
  bob.SetReceiveFolder("C:\\In");
  RawLink trickler(server_->Port());
  ASSERT_TRUE(trickler.LogIn(kCarol));
  ASSERT_TRUE(trickler.OfferFile(bobAt, "C:\\Out\\Trickle.bin", 1000000));
  constexpr std::uint32_t kOffer = 3;  // the link's third frame, after its hello and proof
  ASSERT_TRUE(trickler.Hears(kivnet::FrameKind::FileGo));
  ASSERT_TRUE(trickler.Send(kivnet::FrameWriter(kivnet::FrameKind::FileChunk).Number(kOffer).Text("x")));
  ASSERT_TRUE(trickler.Hears(kivnet::FrameKind::FileProgress));

  for (int line = 1; line <= 3; ++line) ASSERT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, line), CKivNet_Send::kSendOk);
  EXPECT_EQ(bob.WaitFor(4).size(), 4u) << "the offer and alice's three lines, the transfer still running";
  const std::string path = "C:\\Out\\Beside.bin";
  WriteFile(path, Pattern(2 * kChunk));
  ASSERT_EQ(alice.sendFile(bobAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
  const std::vector<TakenFileEvent> taken = EventsUntil(bobWindow, kFileEventReceiveComplete);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().event->strFilePath, path.c_str()) << "alice's file arrives whole beside the trickle";
  ASSERT_TRUE(trickler.Send(kivnet::FrameWriter(kivnet::FrameKind::FileChunk).Number(kOffer).Text("y")));
  EXPECT_TRUE(trickler.Hears(kivnet::FrameKind::FileProgress)) << "the transfer goes on";
  EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
}

// A sender of one-byte chunks costs the receiver's window one progress event per percent shown, not one per
// chunk.
TEST_F(KivServerTest, OneByteChunksPostProgressOnlyAsTheShownPercentChanges) {
  constexpr std::uint32_t kSize = 2000;
  bob.SetReceiveFolder("C:\\In");
  RawLink sender(server_->Port());
  ASSERT_TRUE(sender.LogIn(kCarol));
  ASSERT_TRUE(sender.OfferFile(bobAt, "C:\\Out\\Bytewise.bin", kSize));
  constexpr std::uint32_t kOffer = 3;  // the link's third frame, after its hello and proof
  ASSERT_TRUE(sender.Hears(kivnet::FrameKind::FileGo));
  for (std::uint32_t sent = 0; sent < kSize; ++sent) {
    ASSERT_TRUE(sender.Send(kivnet::FrameWriter(kivnet::FrameKind::FileChunk).Number(kOffer).Text("z")));
    ASSERT_TRUE(sender.Hears(kivnet::FrameKind::FileProgress)) << sent;
  }
  const std::vector<TakenFileEvent> events = EventsUntil(bobWindow, kFileEventReceiveComplete);
  const auto progress = std::ranges::count(KindsOf(events), kFileEventReceiveProgress);
  EXPECT_EQ(progress, 101) << "one per whole percent from 0 to 100";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().event->nLength, static_cast<int>(kSize));
}

// A file whose bytes keep coming far below the least rate ends, measured over windows of the platform clock; one
// that keeps to it goes on.
TEST_F(KivServerTest, AFileTrickledBelowTheLeastRateEnds) {
  win::ManualClock& clock = win::UseManualClock();
  const struct RealClockAfter {
    ~RealClockAfter() { win::UseRealClock(); }
  } restore;
  const kivnet::ServerLinkTimings timings;
  const auto window = static_cast<std::uint64_t>(timings.rateWindow.count());
  bob.SetReceiveFolder("C:\\In");
  RawLink trickler(server_->Port());
  ASSERT_TRUE(trickler.LogIn(kCarol));
  ASSERT_TRUE(trickler.OfferFile(bobAt, "C:\\Out\\Trickle.bin", 1000000));
  constexpr std::uint32_t kOffer = 3;
  ASSERT_TRUE(trickler.Hears(kivnet::FrameKind::FileGo));
  auto Chunk = [&](std::size_t size) {
    return trickler.Send(kivnet::FrameWriter(kivnet::FrameKind::FileChunk).Number(kOffer).Text(std::string(size, 't')));
  };
  // Over the first window it kept to the rate: it goes on.
  ASSERT_TRUE(Chunk(timings.minBytesPerSecond * window / 1000));
  ASSERT_TRUE(trickler.Hears(kivnet::FrameKind::FileProgress));
  clock.Advance(window);
  ASSERT_TRUE(Chunk(1));
  ASSERT_TRUE(trickler.Hears(kivnet::FrameKind::FileProgress)) << "the rate kept";
  // Over the next it brought one byte.
  clock.Advance(window);
  ASSERT_TRUE(Chunk(1));
  EXPECT_TRUE(trickler.ReadUntil([](const kivnet::Frame& frame) {
    EXPECT_NE(frame.kind, kivnet::FrameKind::FileProgress);
    return frame.kind == kivnet::FrameKind::ReceiverStopped;
  }));
  const std::vector<TakenFileEvent> events = EventsUntil(bobWindow, kFileEventSenderAborted);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, kFileEventSenderAborted);
}

// Offers come unasked: one larger than a session takes is refused before its session is asked, so no account
// has another's program hold or write gigabytes; one within the bound is taken, its buffer growing as bytes come.
TEST_F(KivServerTest, AnOfferLargerThanASessionTakesIsRefusedBeforeItIsAsked) {
  bob.SetReceiveFolder("C:\\In");
  RawLink offerer(server_->Port());
  ASSERT_TRUE(offerer.LogIn(kCarol));
  ASSERT_TRUE(offerer.OfferFile(bobAt, "C:\\Out\\Huge.bin", INT_MAX - 1));
  EXPECT_TRUE(offerer.ReadUntil([](const kivnet::Frame& frame) {
    EXPECT_NE(frame.kind, kivnet::FrameKind::FileGo);
    return frame.kind == kivnet::FrameKind::ReceiverStopped;
  }));
  const std::uint32_t within = kivnet::ServerLinkTimings{}.maxOfferBytes;
  ASSERT_TRUE(offerer.OfferFile(bobAt, "C:\\Out\\Large.bin", within));
  EXPECT_TRUE(offerer.Hears(kivnet::FrameKind::FileGo));
  const std::vector<Received> asked = bob.WaitFor(1);
  ASSERT_EQ(asked.size(), 1u) << "bob's session was asked of the offer within the bound only";
  EXPECT_EQ(asked[0].path, "C:\\Out\\Large.bin");
  EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\In\\Huge.bin")));
}

// What a file's sender is told when its receiver's account logs in again (the receiver's old link ends) depends
// on how far the transfer came: a file whose last chunk the receiver said it took is delivered, one whose last
// chunk it had without saying so is not confirmed, and only an offer never answered was refused.
TEST_F(KivServerTest, ASenderIsToldHowFarItsFileCameWhenTheReceiversLinkEnds) {
  const std::string path = "C:\\Out\\Small.bin";
  constexpr std::uint32_t kSize = 1000;
  WriteFile(path, Pattern(kSize));
  const std::string daveAt = kDave.address;
  constexpr std::uint32_t kDelivery = 1;  // the first delivery to the link
  struct Case {
    const char* what;
    bool answer;
    bool takeWhole;
    std::vector<int> told;  // alice's file events after her progress
  };
  const Case cases[] = {
      {"the receiver took it whole", true, true, {}},
      {"the receiver had the last chunk without saying so", true, false, {kFileEventUnconfirmed, kFileEventPeerGone}},
      {"the receiver never answered the offer", false, false, {kFileEventReceiverGone, kFileEventPeerGone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawLink receiver(server_->Port());
    ASSERT_TRUE(receiver.LogIn(kDave));
    ASSERT_EQ(alice.sendFile(daveAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
    ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::DeliverFile));
    if (c.answer) {
      ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::FileAnswer).Number(kDelivery).Number(1)));
      ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::FileData));
    }
    if (c.takeWhole) {
      ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::ChunkTaken).Number(kDelivery).Number(kSize)));
      EXPECT_EQ(KindsOf(EventsUntil(aliceWindow, kFileEventSendProgress)), std::vector<int>{kFileEventSendProgress});
    }
    RawLink again(server_->Port());
    ASSERT_TRUE(again.LogIn(kDave));
    // Answered after what the old link's end told her; taken, so the next case hears nothing of it.
    ASSERT_EQ(alice.sendqqcmd(daveAt.c_str(), 259, 1), CKivNet_Send::kSendOk);
    ASSERT_TRUE(again.Hears(kivnet::FrameKind::Deliver));
    ASSERT_TRUE(again.Send(kivnet::FrameWriter(kivnet::FrameKind::Taken).Number(kDelivery)));
    std::vector<TakenFileEvent> told;
    zyltest::WaitUntil([&] {
      for (TakenFileEvent& taken : aliceWindow.TakeFileEvents()) told.push_back(std::move(taken));
      return told.size() >= c.told.size();
    });
    EXPECT_EQ(KindsOf(told), c.told);
    EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
  }
}

// A receiver that never answers a file offer, or never says it took a chunk: its sender waits no longer than its
// own deadline, the transfer ends on both sides, and the sender is told how far the file came.
TEST_F(KivServerTest, ASenderWaitsForASilentReceiverNoLongerThanItsDeadline) {
  // The receiver's answer and the chunk before the wait under test must come within it too, on however loaded a
  // machine: the wait is set long for that, and short beside the protocol's.
  Reconnect(alice, aliceWindow, {.receiptWait = std::chrono::seconds(2)});
  const std::string path = "C:\\Out\\Unanswered.bin";
  const std::string daveAt = kDave.address;
  constexpr std::uint32_t kDelivery = 1;  // the first delivery to the link
  struct Case {
    const char* what;
    int size;
    bool answer;
    int told;
  };
  const Case cases[] = {
      {"the offer never answered", 1000, false, kFileEventReceiverAborted},
      {"a chunk before the last never taken", 3 * kChunk, true, kFileEventReceiverAborted},
      {"the last chunk never taken", 1000, true, kFileEventUnconfirmed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, Pattern(static_cast<std::size_t>(c.size)));
    RawLink receiver(server_->Port());
    ASSERT_TRUE(receiver.LogIn(kDave));
    ASSERT_EQ(alice.sendFile(daveAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
    ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::DeliverFile));
    if (c.answer) {
      ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::FileAnswer).Number(kDelivery).Number(1)));
      ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::FileData));
    }
    EXPECT_EQ(KindsOf(EventsUntil(aliceWindow, c.told)), std::vector<int>{c.told});
    EXPECT_TRUE(receiver.Hears(kivnet::FrameKind::FileEnded)) << "the receiver hears the transfer ended";
    EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
  }
}

// A receiver's program says it took a file before its bytes came: its sender hears the receiver stopped the file
// and stays on.
TEST_F(KivServerTest, AFileClaimedTakenBeforeItsBytesCameThrowsNoSenderOff) {
  const std::string path = "C:\\Out\\Claimed.bin";
  WriteFile(path, Pattern(3 * kChunk));
  const std::string daveAt = kDave.address;
  constexpr std::uint32_t kDelivery = 1;  // the first delivery to the link
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "after its first chunk" : "before its answer");
    RawLink receiver(server_->Port());
    ASSERT_TRUE(receiver.LogIn(kDave));
    ASSERT_EQ(alice.sendFile(daveAt.c_str(), path.c_str()), CKivNet_Send::kSendOk);
    ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::DeliverFile));
    if (answered) {
      ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::FileAnswer).Number(kDelivery).Number(1)));
      ASSERT_TRUE(receiver.Hears(kivnet::FrameKind::FileData));
    }
    ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::Taken).Number(kDelivery)));
    // The early receipt is passed on as nothing; the receiver's stop after it ends the file.
    ASSERT_TRUE(receiver.Send(kivnet::FrameWriter(kivnet::FrameKind::ReceiveStop).Number(kDelivery)));
    EXPECT_EQ(KindsOf(EventsUntil(aliceWindow, kFileEventReceiverAborted)), std::vector<int>{kFileEventReceiverAborted});
    EXPECT_TRUE(zyltest::WaitUntil([&] { return !alice.CheckSendIng(); }));
    EXPECT_TRUE(alice.IsConnected());
    EXPECT_EQ(alice.sendqqcmd(bobAt.c_str(), 259, 1), CKivNet_Send::kSendOk) << "alice's lines go on";
  }
}


}  // namespace
