/*
 * Tests file transfers between sessions on an in-process network, from the send call to the file
 * on disk and the events in both windows. A session's deliveries (offers and head commands) are
 * counted over the whole test, while window events are drained as they are taken, so each test
 * keeps its own running count and empties a window before it checks for silence. Holding transfers
 * freezes one after its first chunk, which lets a test stop it, cut the file or log a side off
 * midway. ClaimReceivePath is also called directly, for the naming rules.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileTransfer.h"
#include "kiv_network_test_support.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetwork.h"
#include "win/path.h"
#include "zyltest/TempRoot.h"
#include "zyltest/WaitUntil.h"

namespace {

using kivnettest::CollectingWindow;
using kivnettest::CRecordingSession;
using kivnettest::Received;
using kivnettest::TakenFileEvent;

constexpr char kAlice[] = "10.0.0.1:8000";
constexpr char kBob[] = "10.0.0.2:8000";
constexpr char kReceiveFolder[] = "C:\\In";
constexpr int kChunk = 256 * 1024;  // the network reports a transfer a chunk of this size at a time

// The i / 251 term keeps the bytes from repeating every 256, so chunks differ: byte 0 is 0, but
// byte kChunk is 262144 / 251 = 1044, which is 20 modulo 256. A chunk repeated or out of order
// therefore fails the comparison of contents.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  return bytes;
}

void WriteFile(const std::string& windowsPath, const std::string& bytes) {
  const std::filesystem::path path = win::MapPathForCreate(windowsPath);
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before a
  // caller sends the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& windowsPath) { return std::filesystem::exists(win::MapPath(windowsPath)); }

// The length comes from nLength because the data may hold zero bytes. A null pointer reads as "(no
// data)", which keeps it apart from an empty file, whose event must carry a pointer and length 0.
std::string DataOf(const FILE_EVENT& event) {
  return event.pData ? std::string(reinterpret_cast<const char*>(event.pData), static_cast<std::size_t>(event.nLength))
                     : "(no data)";
}

std::vector<int> KindsOf(const std::vector<TakenFileEvent>& events) {
  std::vector<int> kinds;
  for (const TakenFileEvent& taken : events) kinds.push_back(taken.kind);
  return kinds;
}

// The head command a session received as "command payload-text".
std::string CommandOf(const Received& received) {
  kivnet::HeadCmdHeader header;
  if (kivnet::DecodeHeadCmd(received.packet.data(), received.packet.size(), header) != kivnet::HeadCmdError::None) {
    return "not a head command";
  }
  // The payload starts where the decoded header says it ends and is read as text up to its first
  // zero byte, so this suits only commands whose payload is a terminated string.
  const char* payload = reinterpret_cast<const char*>(received.packet.data() + header.nHeaderSize);
  return std::to_string(header.nCommand) + " " + std::string(payload);
}

// Two sessions with windows: alice sends, bob receives into C:\In.
class FileTransferTest : public zyltest::TempRootTest {
 protected:
  FileTransferTest() : TempRootTest("kiv_transfer") {}

  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle()));
    ASSERT_TRUE(bob.ConnectServer(bobWindow.Handle()));
    // Only bob gets a receive folder; tests that need another receiver set one on it themselves.
    bob.SetReceiveFolder(kReceiveFolder);
  }

  // The window's file events, collected until one satisfies `last` (bounded wait).
  template <class Last>
  static std::vector<TakenFileEvent> CollectUntil(CollectingWindow& window, Last last) {
    std::vector<TakenFileEvent> events;
    // Only the newest event of each batch is tested, so `last` should describe the event that ends
    // a sequence. If the wait runs out, the events so far are returned, and it is the caller's
    // comparison that fails.
    zyltest::WaitUntil([&] {
      for (TakenFileEvent& taken : window.TakeFileEvents()) events.push_back(std::move(taken));
      return !events.empty() && last(events.back());
    });
    return events;
  }
  static std::vector<TakenFileEvent> CollectUntilKind(CollectingWindow& window, int kind) {
    return CollectUntil(window, [kind](const TakenFileEvent& taken) { return taken.kind == kind; });
  }
  // The sender's events up to its final 100.
  std::vector<TakenFileEvent> SenderEvents() {
    return CollectUntil(aliceWindow, [](const TakenFileEvent& taken) { return taken.event->fProgress >= 100.0f; });
  }

  // Waits until bob has taken every delivery alice sent before (a head command sent now arrives after them).
  void SettleBob(std::size_t deliveriesBefore) {
    // Bob's deliveries come in order, so once this command is there, whatever was sent before it
    // has been delivered too. Only then does an empty window or a missing file mean something;
    // checked earlier, it could just be early. The count covers all that bob has received since
    // the test began, earlier settling commands included.
    ASSERT_EQ(alice.sendqqcmd(kBob, 259, 0), CKivNet_Send::kSendOk);
    ASSERT_EQ(bob.WaitFor(deliveriesBefore + 1).size(), deliveriesBefore + 1);
  }

  // Members are destroyed in reverse order: the sessions go first, then the network, then the
  // windows whose handles the sessions were given.
  CollectingWindow aliceWindow;
  CollectingWindow bobWindow;
  CKivNetwork network;
  CRecordingSession alice{kAlice, "alice", "U0001"};
  CRecordingSession bob{kBob, "bob", "U0002"};
};

TEST_F(FileTransferTest, AFileTravelsInChunksWithProgressAndArrivesWhole) {
  struct Case {
    std::size_t size;
    std::size_t chunks;
  };
  // An empty file still takes one chunk, so that its receiver hears progress and completion; a
  // file of exactly kChunk bytes takes one and no empty second; 2 * kChunk + 100 = 524388 bytes
  // take two full chunks and one of 100 bytes.
  const Case cases[] = {{0, 1}, {1, 1}, {kChunk, 1}, {2 * kChunk + 100, 3}};
  std::size_t delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = "C:\\Out\\file" + std::to_string(c.size) + ".bin";
    const std::string contents = Pattern(c.size);
    WriteFile(path, contents);
    ASSERT_EQ(alice.sendFile(kBob, path.c_str()), CKivNet_Send::kSendOk);

    const std::vector<TakenFileEvent> received = CollectUntilKind(bobWindow, kFileEventReceiveComplete);
    std::vector<int> expectedKinds(c.chunks, kFileEventReceiveProgress);
    expectedKinds.push_back(kFileEventReceiveComplete);
    ASSERT_EQ(KindsOf(received), expectedKinds);
    // Starts at 0 and must rise strictly, so even the first report has to be above zero, and the
    // single report for an empty file has to be 100 at once.
    float previous = 0;
    for (const TakenFileEvent& taken : received) {
      EXPECT_EQ(taken.event->strPeerAddress, kAlice);
      EXPECT_EQ(taken.event->strFilePath, path.c_str());
      if (taken.kind != kFileEventReceiveProgress) continue;
      EXPECT_GT(taken.event->fProgress, previous);
      previous = taken.event->fProgress;
    }
    EXPECT_EQ(previous, 100.0f);
    EXPECT_EQ(received[0].event->nLength, static_cast<int>(c.size)) << "progress carries the file's size";
    const FILE_EVENT& whole = *received.back().event;
    EXPECT_EQ(DataOf(whole), contents);
    EXPECT_GE(whole.nNumber1, 19700101) << "the file's date";

    // One progress event for each chunk and no separate completion: the sender knows the end by
    // the report of 100.
    const std::vector<TakenFileEvent> sent = SenderEvents();
    EXPECT_EQ(KindsOf(sent), std::vector<int>(c.chunks, kFileEventSendProgress));
    EXPECT_EQ(sent.back().event->fProgress, 100.0f);
    EXPECT_EQ(sent.back().event->strPeerAddress, kBob) << "the sender's events name the receiver";

    // One offer for each case and no other delivery, so the count goes up by one a round and
    // back() is this round's offer.
    const std::vector<Received> offers = bob.WaitFor(++delivered);
    EXPECT_EQ(offers.back().from, kAlice);
    EXPECT_EQ(offers.back().path, path);
    EXPECT_EQ(offers.back().localPath, "C:\\In\\file" + std::to_string(c.size) + ".bin");
    // The offer is handled on a thread other than the one that called sendFile, so what a session
    // does on receiving must not count on the sender's thread.
    EXPECT_NE(offers.back().thread, std::this_thread::get_id());
  }
  EXPECT_FALSE(alice.CheckSendIng());
}

TEST_F(FileTransferTest, WhereAFileLands) {
  struct Case {
    const char* what;
    std::vector<std::string> existing;  // files already in the receive folder
    const char* askedTarget;            // bob asked for the file with this target; null when not
    const char* senderPath;
    const char* expected;
  };
  // The file names here are judged by the receiver's folder alone. With report.xls and
  // report(1).xls there, the first free number is 2; REPORT.XLS blocks report.xls because Windows
  // names ignore case, even where the test's own file system does not.
  const Case cases[] = {
      {"its bare name in the receive folder", {}, nullptr, "C:\\Out\\report.xls", "C:\\In\\report.xls"},
      {"a taken name is numbered before the extension",
       {"report.xls", "report(1).xls"},
       nullptr,
       "C:\\Out\\report.xls",
       "C:\\In\\report(2).xls"},
      {"a name taken in another case is taken", {"REPORT.XLS"}, nullptr, "C:\\Out\\report.xls", "C:\\In\\report(1).xls"},
      {"a name without extension", {"README"}, nullptr, "C:\\Out\\README", "C:\\In\\README(1)"},
      {"the peer's folders choose nothing", {}, nullptr, "C:\\Out\\a\\..\\deep\\报表.xls", "C:\\In\\报表.xls"},
      {"the target asked for", {"report.xls"}, "D:\\Mine\\wanted.xls", "C:\\Out\\report.xls", "D:\\Mine\\wanted.xls"},
  };
  std::size_t delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, or the files left by the case before would shift the
    // numbers.
    std::filesystem::remove_all(win::MapPath(kReceiveFolder));
    for (const std::string& name : c.existing) WriteFile(std::string(kReceiveFolder) + "\\" + name, "old");
    if (c.askedTarget) {
      // Bob has to ask before the file is sent, since the target is looked up when the offer
      // arrives. The path asked for is the sender's own path, which is how the two are matched.
      ASSERT_EQ(bob.askFile(kAlice, "bob", c.senderPath, c.askedTarget), CKivNet_Send::kSendOk);
    }
    WriteFile(c.senderPath, "new");
    ASSERT_EQ(alice.sendFile(kBob, c.senderPath), CKivNet_Send::kSendOk);
    EXPECT_EQ(bob.WaitFor(++delivered).back().localPath, c.expected);
    // The offer arrives before the data is complete. Waiting for the end keeps the next round's
    // remove_all from pulling the folder away under a running transfer.
    CollectUntilKind(bobWindow, kFileEventReceiveComplete);
    for (const std::string& name : c.existing) {
      std::ifstream old(win::MapPath(std::string(kReceiveFolder) + "\\" + name));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old") << name << " is kept";
    }
  }
  // A target serves the one file asked for: the same file again lands in the receive folder.
  ASSERT_EQ(alice.sendFile(kBob, "C:\\Out\\report.xls"), CKivNet_Send::kSendOk);
  // The last case left its "old" report.xls in the folder and put the new file under D:\Mine, so
  // this one finds the plain name taken and gets number 1.
  EXPECT_EQ(bob.WaitFor(++delivered).back().localPath, "C:\\In\\report(1).xls");
}

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int time = 0; time < times; ++time) repeated += text;
  return repeated;
}

// A received file's name must fit the file system's 255 bytes (in UTF-8) with its number: the stem is cut, on a
// character boundary, and the extension kept; an extension that leaves no room for the stem's first character
// is cut too.
TEST_F(FileTransferTest, ALongNameIsShortenedToFitWithItsNumber) {
  constexpr char kZhong[] = "\xD6\xD0";  // one Chinese character: 2 bytes in GBK, 3 in UTF-8
  struct Case {
    const char* what;
    std::string name;
    int placedBefore;  // times the same name was placed already
    std::string expected;  // the bare name placed; empty: refused
  };
  // Lengths are UTF-8 bytes. 83 characters and ".txt" make 249 + 4 = 253, which fits; "(1)" would
  // make 256, so one character goes: 246 + 3 + 4 = 253. With "xy.txt" and "(2)" the stem may have
  // 255 - 7 = 248 bytes, which drops "xy" and the 83rd character. For "a." and 254 x the extension
  // alone fills 255, so it is cut to 253 x, or to 250 behind "a(1).".
  const Case cases[] = {
      {"253 bytes, first", Repeated(kZhong, 83) + ".txt", 0, Repeated(kZhong, 83) + ".txt"},
      {"253 bytes, second", Repeated(kZhong, 83) + ".txt", 1, Repeated(kZhong, 82) + "(1).txt"},
      {"255 bytes, third", Repeated(kZhong, 83) + "xy.txt", 2, Repeated(kZhong, 82) + "(2).txt"},
      {"259 bytes, first", Repeated(kZhong, 85) + ".txt", 0, Repeated(kZhong, 83) + ".txt"},
      {"259 bytes, second", Repeated(kZhong, 85) + ".txt", 1, Repeated(kZhong, 82) + "(1).txt"},
      {"no extension", Repeated(kZhong, 90), 0, Repeated(kZhong, 85)},
      {"ASCII, second", std::string(255, 'a'), 1, std::string(252, 'a') + "(1)"},
      {"an extension that leaves no room", "a." + std::string(254, 'x'), 0, "a." + std::string(253, 'x')},
      {"an extension that leaves no room, second", "a." + std::string(254, 'x'), 1, "a(1)." + std::string(250, 'x')},
      {"a Chinese extension too long", "a." + Repeated(kZhong, 90), 0, "a." + Repeated(kZhong, 84)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(win::MapPath(kReceiveFolder));
    // Claiming creates the file at once, before any data, and that is what makes the next claim of
    // the same name take a number. These calls use up the plain name and the lower numbers.
    for (int placed = 0; placed < c.placedBefore; ++placed) ASSERT_TRUE(kivnet::ClaimReceivePath(kReceiveFolder, c.name));
    const std::optional<std::string> placed = kivnet::ClaimReceivePath(kReceiveFolder, c.name);
    EXPECT_EQ(placed.value_or(""), c.expected.empty() ? "" : std::string(kReceiveFolder) + "\\" + c.expected);
    if (placed) {
      EXPECT_TRUE(Exists(*placed));
    }
  }
}

TEST_F(FileTransferTest, AFileTheReceiverRefusesOrCannotPlaceLeavesNothing) {
  WriteFile("C:\\Out\\report.xls", "data");
  // The refusal is bob's answer to the offer, so sendFile has already returned kSendOk by then.
  // The name was claimed for the offer and must be free again afterwards.
  bob.receiveAnswer = 0;
  ASSERT_EQ(alice.sendFile(kBob, "C:\\Out\\report.xls"), CKivNet_Send::kSendOk);
  SettleBob(1);
  EXPECT_FALSE(Exists("C:\\In\\report.xls")) << "the name it kept is given back";

  // Without a receive folder an unasked file has nowhere to go: bob is not even asked.
  bob.receiveAnswer = 1;
  bob.SetReceiveFolder("");
  ASSERT_EQ(alice.sendFile(kBob, "C:\\Out\\report.xls"), CKivNet_Send::kSendOk);
  // The 2 stands for the refused offer and the first settling command; the second send adds no
  // delivery. Neither window hears of either file, the sender's included.
  SettleBob(2);
  EXPECT_TRUE(aliceWindow.TakeFileEvents().empty());
  EXPECT_TRUE(bobWindow.TakeFileEvents().empty());
}

TEST_F(FileTransferTest, FilesThatCannotTravelAreRefusedAtOnce) {
  WriteFile("C:\\Out\\report.xls", "data");
  struct Case {
    const char* what;
    const char* to;
    const char* path;
    KivNetResult expected;
  };
  // Each case is wrong in one respect, so its result names that cause. C:\Out exists as a folder,
  // made by WriteFile above, and cannot be read as a file; with a trailing backslash no name is
  // left to offer, which is a bad argument instead.
  const Case cases[] = {
      {"missing file", kBob, "C:\\Out\\missing.xls", KivNetResult::Unreadable},
      {"a folder", kBob, "C:\\Out", KivNetResult::Unreadable},
      {"no bare name", kBob, "C:\\Out\\", KivNetResult::BadArgument},
      {"a bare name that climbs", kBob, "C:\\Out\\..", KivNetResult::BadArgument},
      {"no path", kBob, nullptr, KivNetResult::BadArgument},
      {"unknown receiver", "10.9.9.9:1", "C:\\Out\\report.xls", KivNetResult::UnknownAddress},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alice.sendFile(c.to, c.path), CKivNet_Send::kSendFailed) << c.what;
    EXPECT_EQ(alice.GetLastSendResult(), c.expected) << c.what;
  }
  EXPECT_EQ(alice.sendImageList(kBob, "C:\\Out\\missing.qtemp"), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::Unreadable);
  // With 0 deliveries before, the settling command has to be the first thing bob receives: a
  // refused send must not leave even an offer behind.
  SettleBob(0);
  EXPECT_TRUE(bobWindow.TakeFileEvents().empty());
}

TEST_F(FileTransferTest, TheSenderStopsATransferMidway) {
  const std::string path = "C:\\Out\\File.bin";
  WriteFile(path, Pattern(3 * kChunk));
  // Held, a transfer stops after its first chunk, so two of the three are still to come when the
  // test acts. Without this the whole file could arrive before the cancel.
  network.HoldTransfers(true);
  ASSERT_EQ(alice.sendFile(kBob, path.c_str()), CKivNet_Send::kSendOk);
  EXPECT_EQ(KindsOf(CollectUntilKind(bobWindow, kFileEventReceiveProgress)), std::vector<int>{2});
  EXPECT_EQ(KindsOf(CollectUntilKind(aliceWindow, kFileEventSendProgress)), std::vector<int>{1});
  EXPECT_TRUE(alice.CheckSendIng());

  // The bare name in another case is enough to find the transfer, yet the stop command must carry
  // the sender's full path in its original spelling, as the check on received[1] shows.
  EXPECT_EQ(alice.CancelSendFile(CKivNet_Send::kCancelSending, "FILE.BIN"), CKivNet_Send::kSendOk);
  const std::vector<Received> received = bob.WaitFor(2);  // the offer, then the stop
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(CommandOf(received[1]), "270 C:\\Out\\File.bin");
  // Let go before settling, so that the two remaining chunks would come through now if the stop
  // had not ended the transfer.
  network.HoldTransfers(false);
  SettleBob(2);
  EXPECT_TRUE(bobWindow.TakeFileEvents().empty()) << "nothing follows a stop";
  EXPECT_TRUE(aliceWindow.TakeFileEvents().empty());
  EXPECT_FALSE(Exists("C:\\In\\File.bin"));

  // A stopped transfer is forgotten, so even its exact path finds nothing the second time.
  EXPECT_EQ(alice.CancelSendFile(CKivNet_Send::kCancelSending, path.c_str()), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::NoTransfer);
}

TEST_F(FileTransferTest, TheReceiverStopsATransferMidwayByAnyOfItsNames) {
  const std::string path = "C:\\Out\\File.bin";
  WriteFile(path, Pattern(3 * kChunk));
  network.HoldTransfers(true);
  std::size_t aliceHeard = 0;
  std::size_t bobHeard = 0;
  // The sender's path, the bare name and the place on bob's own disk. The last one also depends on
  // the rounds before it: had a stopped transfer left its file behind, this one would land as
  // File(1).bin and the name would not match.
  for (const char* name : {"C:\\OUT\\file.bin", "file.BIN", "C:\\In\\File.bin"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(alice.sendFile(kBob, path.c_str()), CKivNet_Send::kSendOk);
    CollectUntilKind(aliceWindow, kFileEventSendProgress);
    EXPECT_EQ(bob.CancelSendFile(CKivNet_Send::kCancelReceiving, name), CKivNet_Send::kSendOk);
    EXPECT_EQ(CommandOf(alice.WaitFor(++aliceHeard).back()), "271 C:\\Out\\File.bin");
    // Each round brings bob two deliveries, the offer and the settling command, so the rounds
    // settle after 1, 3 and 5.
    SettleBob(bobHeard + 1);  // the offer came before
    bobHeard += 2;
    EXPECT_EQ(KindsOf(bobWindow.TakeFileEvents()), std::vector<int>{2}) << "the first chunk and no more";
    EXPECT_TRUE(aliceWindow.TakeFileEvents().empty());
  }
  EXPECT_EQ(bob.CancelSendFile(CKivNet_Send::kCancelReceiving, "file.bin"), CKivNet_Send::kSendFailed);
  EXPECT_EQ(bob.GetLastSendResult(), KivNetResult::NoTransfer);
  // 3 is neither of the two directions, so it is refused as an argument and no transfer is looked
  // for.
  EXPECT_EQ(bob.CancelSendFile(3, "file.bin"), CKivNet_Send::kSendFailed);
  EXPECT_EQ(bob.GetLastSendResult(), KivNetResult::BadArgument);
}

TEST_F(FileTransferTest, AFileCutShortMidwayEndsAsStoppedBySender) {
  const std::string path = "C:\\Out\\File.bin";
  WriteFile(path, Pattern(3 * kChunk));
  network.HoldTransfers(true);
  ASSERT_EQ(alice.sendFile(kBob, path.c_str()), CKivNet_Send::kSendOk);
  CollectUntilKind(aliceWindow, kFileEventSendProgress);
  // Ten bytes are left of a file whose first chunk has already gone, so the sender finds nothing
  // to read when the hold ends. This only works because the file is read as it travels and not
  // whole at the start.
  std::filesystem::resize_file(win::MapPath(path), 10);
  network.HoldTransfers(false);

  const std::vector<TakenFileEvent> received = CollectUntilKind(bobWindow, kFileEventSenderAborted);
  EXPECT_EQ(KindsOf(received), (std::vector<int>{kFileEventReceiveProgress, kFileEventSenderAborted}));
  EXPECT_EQ(received.back().event->strFilePath, path.c_str());
  EXPECT_EQ(received.back().event->strPeerAddress, kAlice);
  // The offer is the only delivery before this: the end of a failed transfer reaches bob as a
  // window event and not as a stop command like the one a cancel sends.
  SettleBob(1);
  EXPECT_TRUE(bobWindow.TakeFileEvents().empty()) << "no half file arrives";
  EXPECT_FALSE(Exists("C:\\In\\File.bin"));
}

TEST_F(FileTransferTest, ATransferCutOffByEitherSideGoingEndsOnTheOtherSideWithItsOwnEvent) {
  const std::string path = "C:\\Out\\File.bin";
  WriteFile(path, Pattern(3 * kChunk));
  // One side leaves and the other's window is watched. The references point into the fixture, so
  // the cases act on the same sessions and windows in both rounds.
  struct Case {
    const char* what;
    CRecordingSession& leaving;
    CollectingWindow& staying;
    int event;         // what the side that stays hears before the peer is gone
    const char* peer;  // the side that left
  };
  const Case cases[] = {
      {"the receiver logs off", bob, aliceWindow, kFileEventReceiverGone, kBob},
      {"the sender logs off", alice, bobWindow, kFileEventSenderAborted, kAlice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both connect again each round, because the round before logged one of them off.
    ASSERT_TRUE(alice.ConnectServer(aliceWindow.Handle()));
    ASSERT_TRUE(bob.ConnectServer(bobWindow.Handle()));
    network.HoldTransfers(true);
    ASSERT_EQ(alice.sendFile(kBob, path.c_str()), CKivNet_Send::kSendOk);
    CollectUntilKind(aliceWindow, kFileEventSendProgress);
    // Both windows are emptied of the first chunk's progress, so the exact list below holds only
    // what the logoff caused.
    CollectUntilKind(bobWindow, kFileEventReceiveProgress);
    c.leaving.SetNetFrameQQToNull();

    const std::vector<TakenFileEvent> told = CollectUntilKind(c.staying, kFileEventPeerGone);
    // The order matters: the window hears how its transfer ended while the peer is still known,
    // and only then that the peer has gone.
    EXPECT_EQ(KindsOf(told), (std::vector<int>{c.event, kFileEventPeerGone}));
    EXPECT_EQ(told.front().event->strFilePath, path.c_str());
    EXPECT_EQ(told.front().event->strPeerAddress, c.peer);
    EXPECT_EQ(told.back().event->strPeerAddress, c.peer);
    EXPECT_FALSE(alice.CheckSendIng());
    // The events may come before the half file is removed, so its absence is waited for and not
    // checked once.
    EXPECT_TRUE(zyltest::WaitUntil([] { return !Exists("C:\\In\\File.bin"); })) << "no half file stays";
    network.HoldTransfers(false);
  }
  // The transfer ended when its sender went: the receiver going later tells the sender's window nothing more.
  bob.SetNetFrameQQToNull();
  // The last round ended the transfer from alice's side, so bob's logoff has no transfer left to
  // report to her window.
  EXPECT_TRUE(aliceWindow.TakeFileEvents().empty());
}

TEST_F(FileTransferTest, EventsForASessionWithoutAWindowAreFreed) {
  WriteFile("C:\\Out\\report.xls", Pattern(kChunk + 1));
  CRecordingSession carol{"10.0.0.3:8000", "carol", "U0003"};
  ASSERT_TRUE(carol.ConnectServer(nullptr));
  carol.SetReceiveFolder(kReceiveFolder);
  CRecordingSession dave{"10.0.0.4:8000", "dave", "U0004"};
  {
    CollectingWindow goneSoon;
    // The window is destroyed at the end of this block while dave stays connected with its handle.
    // Carol covers the other way to have no window: a null handle from the start.
    ASSERT_TRUE(dave.ConnectServer(goneSoon.Handle()));
  }
  dave.SetReceiveFolder(kReceiveFolder);
  // Each session takes both roles, since a missing window must not hold up the other side in
  // either of them. The file is one byte over a chunk, so more than one event has to be dropped
  // for each transfer.
  for (CRecordingSession* session : {&carol, &dave}) {
    const LPCSTR address = session->m_info.strNetAddress;
    SCOPED_TRACE(address);
    // As receiver: the sender still hears the transfer end.
    ASSERT_EQ(alice.sendFile(address, "C:\\Out\\report.xls"), CKivNet_Send::kSendOk);
    EXPECT_EQ(SenderEvents().back().event->strPeerAddress, address);
    // As sender: the receiver still gets the file.
    ASSERT_EQ(session->sendFile(kBob, "C:\\Out\\report.xls"), CKivNet_Send::kSendOk);
    EXPECT_EQ(CollectUntilKind(bobWindow, kFileEventReceiveComplete).back().event->strPeerAddress, address);
  }
}

TEST_F(FileTransferTest, PackagesReachTheReceiversWindowWithTheirBytes) {
  for (int kind : {kFileEventMessagePackage, kFileEventChatRoomPackage, kFileEventRoomPackage,
                   kFileEventDepartmentFile}) {
    SCOPED_TRACE(kind);
    // The explicit 12 keeps the zero byte and what follows it: 6 + 1 + 5. Without it the string
    // would end after "bundle" and the check of the length would prove nothing.
    const std::string bytes("bundle\0bytes", 12);
    ASSERT_EQ(network.PushFileEvent(kBob, "10.0.0.7:8000", kind, "10000001$讨论室.ctemp", bytes), KivNetResult::Ok);
    const std::vector<TakenFileEvent> events = CollectUntilKind(bobWindow, kind);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event->strPeerAddress, "10.0.0.7:8000");
    EXPECT_EQ(events[0].event->strFilePath, "10000001$讨论室.ctemp");
    EXPECT_EQ(DataOf(*events[0].event), bytes);
  }

  WriteFile("C:\\Out\\QQSendall.qtemp", "pictures");
  // The file goes out by its full path but arrives under its bare name, as one package event with
  // all its bytes and no progress events before it.
  ASSERT_EQ(alice.sendImageList(kBob, "C:\\Out\\QQSendall.qtemp"), CKivNet_Send::kSendOk);
  const std::vector<TakenFileEvent> package = CollectUntilKind(bobWindow, kFileEventMessagePackage);
  ASSERT_EQ(package.size(), 1u);
  EXPECT_EQ(package[0].event->strPeerAddress, kAlice);
  EXPECT_EQ(package[0].event->strFilePath, "QQSendall.qtemp");
  EXPECT_EQ(DataOf(*package[0].event), "pictures");

  CRecordingSession carol{"10.0.0.3:8000", "carol", "U0003"};
  ASSERT_TRUE(carol.ConnectServer(nullptr));
  struct Case {
    const char* what;
    const char* to;
    int kind;
    KivNetResult expected;
  };
  // Only package kinds may be pushed. The kinds that transfers and head commands raise themselves
  // are refused even for a receiver with a window, so a push cannot pass for one of them.
  const Case cases[] = {
      {"a transfer's kind", kBob, kFileEventReceiveComplete, KivNetResult::BadArgument},
      {"a head command's kind", kBob, kFileEventHeadCmd, KivNetResult::BadArgument},
      {"nobody at the address", "10.9.9.9:1", kFileEventRoomPackage, KivNetResult::UnknownAddress},
      {"no window", "10.0.0.3:8000", kFileEventRoomPackage, KivNetResult::NoWindow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(network.PushFileEvent(c.to, kAlice, c.kind, "x.ctemp", "x"), c.expected) << c.what;
  }
  // The same missing window seen through a session: the call itself only says that it failed, and
  // the reason is kept for GetLastSendResult.
  EXPECT_EQ(alice.sendImageList("10.0.0.3:8000", "C:\\Out\\QQSendall.qtemp"), CKivNet_Send::kSendFailed);
  EXPECT_EQ(alice.GetLastSendResult(), KivNetResult::NoWindow);
}

}  // namespace
