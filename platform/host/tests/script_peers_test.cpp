// Peers of a session script send the session files and message packages, ask it for files, and the network
// pushes packages of theirs, over the process's messaging network.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/ScriptPlayer.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNetwork.h"
#include "win/path.h"
#include "zylfc/ZylFileCombinate.h"
#include "zyltest/TempFolder.h"
#include "zyltest/TempRoot.h"
#include "zyltest/Utf8.h"
#include "zyltest/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSessionAddress[] = "127.0.0.1:8702";

using zyltest::Utf8;

// A copy of one file event that outlives the message: kind comes from lParam, the rest from the
// FILE_EVENT. The data is held by length, so zero bytes in a bundle survive.
struct HeardEvent {
  int kind;
  std::string peer;
  std::string path;
  std::string data;
};

// The file events the session's window has heard.
std::vector<HeardEvent> heardEvents;

// Takes over the FILE_EVENT whose address arrives in wParam and deletes it on return, which is why
// its strings and bytes are copied into heardEvents. It runs when the test's thread dispatches
// messages, so tests have to pump while they wait.
LRESULT SessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != CKivNetwork::kMsgFileEvent) return DefWindowProcA(window, message, wParam, lParam);
  const std::unique_ptr<FILE_EVENT> event(reinterpret_cast<FILE_EVENT*>(wParam));
  // Without pData the length is taken as 0, whatever nLength says.
  heardEvents.push_back({static_cast<int>(lParam), event->strPeerAddress.GetString(), event->strFilePath.GetString(),
                         std::string(reinterpret_cast<const char*>(event->pData), event->pData ? event->nLength : 0)});
  return 0;
}

// The session under test: takes every file offered into its receive folder, hears the events in its window, and
// sends a peer the file it asks for, as the messaging panel serves the files it listed.
class CReceivingSession : public CKivNet_Send {
 public:
  CReceivingSession() {
    m_record.strNetAddress = kSessionAddress;
    SetMyInfo(&m_record);
    SetReceiveFolder("C:\\Received");
  }
  // Runs while m_record and the overrides of this class still exist; both are gone by the time the
  // base destructor starts.
  ~CReceivingSession() override { SetNetFrameQQToNull(); }

  int OnReceiveFile(CString, CString, CString) override { return 1; }
  // Serves a peer's request for a file by sending the file at the path in the payload. A packet
  // that doesn't decode, or any other command, is dropped without a reply.
  void OnHeadCmd(int, LPCSTR address, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) != kivnet::HeadCmdError::None ||
        header.nCommand != kivnet::kCmdAskFile)
      return;
    // The path ends at its first zero byte, or at the end of the payload if it has none: a payload
    // of the 4 bytes "abc" and a zero gives the 3 characters "abc".
    const std::string path(reinterpret_cast<const char*>(packet) + header.nHeaderSize,
                           strnlen(reinterpret_cast<const char*>(packet) + header.nHeaderSize, header.nPayloadLength));
    sendFile(address, path.c_str());
  }

 private:
  DIRode m_record;
};

// The entries of a bundle's bytes, by name in their order, with their data.
std::vector<std::pair<std::string, std::string>> BundleEntries(const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the bundle is opened. Every call overwrites the same file.
  std::ofstream(win::MapPathForCreate("C:\\bundle.qtemp"), std::ios::binary) << bytes;
  CZylFileCombinate bundle;
  std::vector<std::pair<std::string, std::string>> entries;
  if (!bundle.OpenCombinatedFile("C:\\bundle.qtemp")) return entries;
  // The loop has no step of its own: GetNextFile moves the position on, so skipping an unreadable
  // entry below can't stall it.
  for (POSITION position = bundle.GetFirstFilePosition(); position;) {
    CString name;
    bundle.GetNextFile(position, name);
    char* data = nullptr;
    int length = 0, date = 0, time = 0;
    if (!bundle.ReadFile(name, data, length, date, time)) continue;
    entries.emplace_back(name.GetString(), std::string(data, length));
    // The array ReadFile handed out belongs to the caller; the entry above already holds its own
    // copy.
    delete[] data;
  }
  return entries;
}

class ScriptPeersTest : public zyltest::TempRootTest {
 protected:
  ScriptPeersTest() : TempRootTest("zylhost_peers") {}

  void SetUp() override {
    TempRootTest::SetUp();
    // The list is global to the process, so events of an earlier test would otherwise be counted
    // in this one.
    heardEvents.clear();
    static const WNDCLASS windowClass{0, &SessionWindowProc, "ScriptPeersSession"};
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "ScriptPeersSession", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
    // The session is given the window whose procedure fills heardEvents; without it the tests
    // would have no events to wait for.
    ASSERT_TRUE(session_.ConnectServer(window_));
    fs::create_directories(files_.Path());
    std::ofstream(files_.Path() / "report.txt") << "morning report";
    std::ofstream(files_.Path() / "page.htm")
        << Utf8(u8"<p>行情</p><img src=\"chart%20one.png\"><img src=\"logo.png\">");
    // The explicit length counts the byte 0x89 and the 9 characters after it, 10 in all. The page
    // refers to this file as chart%20one.png, while the script and the bundle use the name with
    // the space.
    std::ofstream(files_.Path() / "chart one.png", std::ios::binary) << std::string("\x89PNG chart", 10);
    std::ofstream(files_.Path() / "logo.png", std::ios::binary) << std::string("\x89PNG logo", 9);
  }
  void TearDown() override {
    // The order matters: the peers go first, then the session leaves the network, and the window
    // it reports to is destroyed last.
    player_.reset();
    session_.SetNetFrameQQToNull();
    DestroyWindow(window_);
  }

  // Plays the script (UTF-8) against the session; what went wrong.  The player, whose peers stay connected as
  // long as it lives, is kept in player_.
  std::vector<std::string> Play(const std::string& text, const std::string& sessionAddress = kSessionAddress) {
    std::string error;
    std::optional<zylhost::SessionScript> script = zylhost::ParseSessionScript(text, "s.txt", error);
    EXPECT_TRUE(script) << error;
    if (!script) return {error};
    // The new player is built before the assignment destroys the previous one, but the old player
    // and its peers are gone before Play(0) runs. A later script can therefore connect the same
    // peer address again.
    player_ = std::make_unique<zylhost::ScriptPlayer>(
        std::move(*script), zylhost::ScriptPlayer::Context{{}, files_.Path(), nullptr, nullptr, &log_, false,
                                                           sessionAddress, {}, {}},
        zylhost::SessionTime{});
    player_->Play(0);
    return player_->Finish();
  }

  // Declared before the session and the player, so it is constructed before them and destroyed
  // after them.
  const CKivNetwork network_;
  zyltest::TempFolder files_{"zylhost_peer_files"};
  zylhost::HostLog log_;
  CReceivingSession session_;
  HWND window_ = nullptr;
  std::unique_ptr<zylhost::ScriptPlayer> player_;
};

TEST_F(ScriptPeersTest, PeersSendFilesAndPackages) {
  // Ends in a space so that a verb can be appended to make a whole script line.
  const std::string peer = "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" ";
  EXPECT_EQ(Play(peer + "connect\n" + peer + "file \"report.txt\"\n" + peer +
                 "package \"page.htm\" \"chart one.png\" \"logo.png\"\n"),
            std::vector<std::string>{});
  // Transfers finish through window messages, so the wait pumps them. Counting just kinds 12 and 3
  // keeps other events, such as progress, from ending it early.
  ASSERT_TRUE(zyltest::PumpUntil([] {
    return std::ranges::count_if(heardEvents, [](const HeardEvent& e) { return e.kind == 12 || e.kind == 3; }) == 2;
  }));
  const auto complete = std::ranges::find(heardEvents, 12, &HeardEvent::kind);
  EXPECT_EQ(complete->peer, "10.0.0.5:9");
  // The event names the peer's own copy, in a folder called after its user id, not a path in the
  // session's receive folder.
  EXPECT_EQ(complete->path, "C:\\ScriptPeers\\001001000005\\report.txt");
  EXPECT_EQ(complete->data, "morning report");

  const auto package = std::ranges::find(heardEvents, 3, &HeardEvent::kind);
  EXPECT_EQ(package->peer, "10.0.0.5:9");
  EXPECT_EQ(package->path, "QQSendall.qtemp");
  // The page becomes GBK, as messages are; pictures keep their bytes and names.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"QQSendtemp.htm", "<p>行情</p><img src=\"chart%20one.png\"><img src=\"logo.png\">"},
      {"chart one.png", std::string("\x89PNG chart", 10)},
      {"logo.png", std::string("\x89PNG logo", 9)}};
  EXPECT_EQ(BundleEntries(package->data), expected);
}

// A peer asks for the file the user dropped (in the user's folder) and takes the transfer, into its own folder.
TEST_F(ScriptPeersTest, PeersFetchTheFilesTheUserOffered) {
  // Fetch looks for the name in the user's folder, so the file has to be there before the script
  // plays. The peer's request then reaches OnHeadCmd, which sends the file back.
  fs::create_directories(win::MapPathForCreate("C:\\ScriptUser"));
  std::ofstream(win::MapPathForCreate("C:\\ScriptUser\\report.txt")) << "offered report";
  const std::string peer = "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" ";
  EXPECT_EQ(Play(peer + "connect\n" + peer + "fetch \"report.txt\"\n"), std::vector<std::string>{});
  // The session hears its send end (100%) once the peer has taken the whole file.
  ASSERT_TRUE(zyltest::PumpUntil([] {
    return std::ranges::any_of(heardEvents, [](const HeardEvent& e) { return e.kind == kFileEventSendProgress; });
  }));
  // The log line shows both ends of the transfer: the user's path that was asked for and the path
  // in the peer's folder where it was stored.
  const auto received = [](const zylhost::HostEvent& e) {
    return e.text == "receives the file C:\\ScriptUser\\report.txt from 127.0.0.1:8702 into "
                     "C:\\ScriptPeers\\001001000005\\report.txt";
  };
  EXPECT_TRUE(std::ranges::any_of(log_.EventsOf(zylhost::HostEvent::Kind::Session), received));
}

// A pushed package needs no connected peer: the network hands it over from the peer's address.
TEST_F(ScriptPeersTest, TheNetworkPushesPackagesOfTheOtherKinds) {
  EXPECT_EQ(Play(Utf8(u8"peer \"10.0.0.7:9\" \"dep@zyl\" \"001001000007\" push-package 11 \"Notice_D$研究部.qtemp\" "
                      u8"\"page.htm\" \"logo.png\"\n"
                      u8"peer \"10.0.0.7:9\" \"dep@zyl\" \"001001000007\" push-package 9 \"ChatRoom_R01$晨会\" "
                      u8"\"page.htm\"\n")),
            std::vector<std::string>{});
  // The checks below index the events by position, so they rely on the packages arriving in the
  // order of the script's lines.
  ASSERT_TRUE(zyltest::PumpUntil([] { return heardEvents.size() == 2; }));
  EXPECT_EQ(heardEvents[0].kind, 11);
  EXPECT_EQ(heardEvents[0].peer, "10.0.0.7:9");
  EXPECT_EQ(heardEvents[0].path, "Notice_D$研究部.qtemp");
  // One entry for the page and one for the picture.
  EXPECT_EQ(BundleEntries(heardEvents[0].data).size(), 2u);
  EXPECT_EQ(heardEvents[1].kind, 9);
  EXPECT_EQ(heardEvents[1].path, "ChatRoom_R01$晨会");
  // The page is stored under this fixed name, not as page.htm, and comes first.
  EXPECT_EQ(BundleEntries(heardEvents[1].data).front().first, "QQSendtemp.htm");
}

TEST_F(ScriptPeersTest, WhatCantBeSentIsAnErrorNamingIt) {
  const std::string connect = "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" connect\n";
  const struct {
    const char* what;
    std::string script;
    std::string sessionAddress;
    std::string error;
  } cases[] = {
      {"a peer that is not connected", "peer \"10.0.0.8:9\" \"x@zyl\" \"1\" file \"report.txt\"", kSessionAddress,
       "s.txt:1: the peer 10.0.0.8:9 is not connected (connect it first)"},
      {"a file that isn't there", connect + "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" file \"none.txt\"",
       kSessionAddress,
       "s.txt:2: the file " + (files_.Path() / "none.txt").string() +
           " can't be copied to C:\\ScriptPeers\\001001000005\\none.txt"},
      {"a picture that isn't there",
       connect + "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" package \"page.htm\" \"none.png\"", kSessionAddress,
       "s.txt:2: the file " + (files_.Path() / "none.png").string() + " can't be read"},
      {"a user id that can't name a folder",
       "peer \"10.0.0.6:9\" \"x@zyl\" \"..\" connect\npeer \"10.0.0.6:9\" \"x@zyl\" \"..\" file \"report.txt\"",
       kSessionAddress, "s.txt:2: the peer's user id .. can't name a folder"},
      {"a session nobody is at", connect + "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" file \"report.txt\"",
       "127.0.0.1:1",
       "s.txt:2: the file C:\\ScriptPeers\\001001000005\\report.txt could not be sent: no session is connected there"},
      {"a package pushed to a session nobody is at",
       "peer \"10.0.0.7:9\" \"dep@zyl\" \"7\" push-package 9 \"R$x\" \"page.htm\"", "127.0.0.1:1",
       "s.txt:1: the package could not be pushed: no session is connected there"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> errors = Play(c.script, c.sessionAddress);
    // Comparing the whole list also proves that the lines before the failing one raised no error.
    // The user id ".." shows this: its connect line passes, and the file line fails because that
    // is where a folder is named after the id.
    EXPECT_EQ(errors, std::vector<std::string>{c.error}) << c.what;
  }
}

}  // namespace
