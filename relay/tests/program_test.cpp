// The built program, as the plug-ins meet it from their own processes: found by its caption in the user's
// folder, sent packets through the messaging library's SendCopyDataMsg, answering at the sender's window,
// and ending on command 1 or a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "fake_services.h"
#include "loopback.h"
#include "relay_harness.h"
#include "relay_process.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/copydata.h"
#include "zyltest/TempFolder.h"

namespace relaytest {
namespace {

// A folder of the test's own where its processes meet, removed at the end.
class MeetingFolder {
 public:
  // Sets the folder for the test's own process; a relay process gets the same one through
  // Option(), and that is how the two find each other. The destructor switches this off before the
  // member removes the folder.
  MeetingFolder() { win::SetCrossProcessFolder(m_folder.Path().string()); }
  ~MeetingFolder() { win::DisableCrossProcessWindows(); }
  std::string Option() const { return "--windows-dir=" + m_folder.Path().string(); }
  const std::filesystem::path& Path() const { return m_folder.Path(); }

 private:
  zyltest::TempFolder m_folder{"ferrywell_windows"};
};

// Hands over a fresh heap copy on each call, so a test can send the same packet again. The copy is
// not freed here.
RelaySendResult SendToRelay(const std::vector<BYTE>& packet, HWND replyWindow, int serviceType = 1) {
  auto* copy = new BYTE[packet.size()];
  std::memcpy(copy, packet.data(), packet.size());
  return CZylQorQQBaseFunction::SendCopyDataMsg(copy, static_cast<int>(packet.size()), replyWindow, serviceType, "");
}

class ProgramTest : public ::testing::Test {
 protected:
  // Must stay ahead of the relay: its option is read to start the process, and the folder has to
  // outlast it.
  MeetingFolder m_folder;
  RelayProcess m_relay{{m_folder.Option(), "--soap-timeout=2000", "--answer-timeout=300", "--verbose"}};
};

TEST_F(ProgramTest, ServesAPluginInAnotherProcessAndClosesOnCommandOne) {
  ASSERT_TRUE(m_relay.Ready());
  FakeServices services;
  services.Script("GetMailboxInfo", {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "<Mails/>"}})});
  CAnswerWindow window;

  // No reply window is given, as this command's answer is not wanted. It is sent before the
  // mailbox request, which needs the address.
  ASSERT_EQ(
      SendToRelay(RequestPacket(kCmdSetServiceUrl,
                                ServiceAddressPayload(ServiceType::Mail, services.Address("EmailInfo.asmx")), true),
                  nullptr),
      RelaySendResult::Sent);
  ASSERT_EQ(SendToRelay(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), window), RelaySendResult::Sent);
  ASSERT_TRUE(window.PumpUntilAnswers(1));
  EXPECT_EQ(window.answers[0].command, kCmdGetMailboxInfo);
  EXPECT_FALSE(window.answers[0].failed);
  EXPECT_EQ(window.answers[0].text, "<Mails/>");

  ASSERT_EQ(SendToRelay(RequestPacket(kCmdClose, TextPayload("关闭"), true), window), RelaySendResult::Sent);
  EXPECT_EQ(m_relay.WaitForExit(), 0);
  // Still the one mailbox answer from before: the close brings none of its own.
  EXPECT_EQ(window.answers.size(), 1u);
  EXPECT_EQ(SendToRelay(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), window), RelaySendResult::NoRelay);
}

TEST_F(ProgramTest, ARequesterThatDoesNotTakeItsAnswerHoldsTheRelayOnlyForTheAnswerTimeOut) {
  ASSERT_TRUE(m_relay.Ready());
  std::promise<HWND> stuckWindow;
  std::promise<void> release;
  // A window's messages are handled by the thread that created it, so the window is made here, on
  // a thread that then blocks. An answer sent to it stays untaken until the sender gives up.
  std::thread stuck([&] {
    CWnd window;
    window.CreateEx(0, nullptr, "stuck", WS_OVERLAPPED, RECT{}, nullptr, 0);
    stuckWindow.set_value(window.GetSafeHwnd());
    release.get_future().wait_for(kPatience);  // never handles its messages meanwhile
  });
  const auto noService = RequestPacket(kCmdDownloadAttachment, Record(1024).Bytes());
  CAnswerWindow window;

  // get() waits until the other thread has created its window. This request goes first, so the one
  // after it has to wait behind the stuck answer.
  SendToRelay(noService, stuckWindow.get_future().get());
  SendToRelay(noService, window);

  // Only the 300 ms answer time-out lets the relay get on to this window. The check is not an
  // ASSERT, because returning early would destroy a joinable thread and terminate the whole test
  // program.
  EXPECT_TRUE(window.PumpUntilAnswers(1));
  release.set_value();
  stuck.join();
}

TEST_F(ProgramTest, ARelayStartedAfterTheOneFirstFoundIsFoundByTheNextSend) {
  ASSERT_TRUE(m_relay.Ready());
  const auto noService = RequestPacket(kCmdDownloadAttachment, Record(1024).Bytes());
  CAnswerWindow window;
  // This first send makes the library find the relay that is about to die, so the later send
  // starts from a window that no longer exists.
  ASSERT_EQ(SendToRelay(noService, window), RelaySendResult::Sent);
  ASSERT_TRUE(window.PumpUntilAnswers(1));
  ::kill(m_relay.Pid(), SIGKILL);
  // SIGKILL gives the relay no chance to tidy up. Waiting for its end ensures that only the new
  // relay can answer the next send.
  m_relay.WaitForExit();

  RelayProcess next{{m_folder.Option()}};
  ASSERT_TRUE(next.Ready());
  EXPECT_EQ(SendToRelay(noService, window), RelaySendResult::Sent);
  // The window keeps its earlier answer, so two in total means one from the new relay.
  EXPECT_TRUE(window.PumpUntilAnswers(2));
}

// An attachment whose server drips a byte every 50 ms, each well within the per-wait time-out, holds the one
// dispatch only until the low-speed bound ends it: a mailbox request sent meanwhile is answered within its own
// wait, long before the drip would end.
TEST(ProgramDownloadTest, ADrippingDownloadHoldsAMailboxRequestOnlyUntilTheLowSpeedBound) {
  MeetingFolder folder;
  // The relay's drive C, where the attachment is to go.
  const zyltest::TempFolder drives{"ferrywell_drives"};
  // Under ZYL_ROOT the folder c/inbox stands for C:\inbox, the target named in the download
  // request. The variable is set only around the relay's start, so the test's own process does not
  // keep it.
  std::filesystem::create_directories(drives.Path() / "c/inbox");
  ::setenv("ZYL_ROOT", drives.Path().c_str(), 1);
  // One byte every 50 ms is 20 bytes a second, well under the bound of 100, while each single wait
  // stays far below the 2000 ms time-out. So only the low-speed bound can end this download early.
  RelayProcess relay{{folder.Option(), "--soap-timeout=2000", "--answer-timeout=300", "--download-low-speed=100",
                      "--download-low-speed-time=500"}};
  ::unsetenv("ZYL_ROOT");
  ASSERT_TRUE(relay.Ready());
  FakeServices services;
  services.Script("GetMailboxInfo", {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "<Mails/>"}})});
  // Read by the server's thread and cleared by the test's, hence atomic. It is declared before the
  // server, so it outlives the handler that refers to it.
  std::atomic<bool> dripping = true;
  constexpr int kMostDrips = 1200;  // a minute of drip
  nettest::RawServer server([&](nettest::Peer& peer) {
    peer.ReadUntil("\r\n\r\n");
    // The promised length is far beyond the 1200 bytes that can drip at most, so the download
    // cannot succeed.
    peer.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    for (int drip = 0; dripping && drip < kMostDrips; ++drip) {
      peer.Write("x");
      std::this_thread::sleep_for(50ms);  // the server's pace
    }
  });
  CAnswerWindow window;
  SendToRelay(RequestPacket(kCmdSetServiceUrl,
                            ServiceAddressPayload(ServiceType::Mail, services.Address("EmailInfo.asmx")), true),
              nullptr);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/files/a.doc?InfoDtID=1";
  // Sent ahead of the mailbox request and not urgent, so it is the one that occupies the
  // dispatcher.
  ASSERT_EQ(SendToRelay(RequestPacket(kCmdDownloadAttachment, Record(1024).Text(0, url).Text(512, "C:\\inbox").Bytes()),
                        window),
            RelaySendResult::Sent);
  constexpr std::uint16_t kMailboxWaitSeconds = 10;
  ASSERT_EQ(SendToRelay(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1"), false, kMailboxWaitSeconds), window),
            RelaySendResult::Sent);

  const bool answered = window.PumpUntilAnswers(2, std::chrono::seconds(kMailboxWaitSeconds));
  // The drip is stopped before the assertion, so a failed wait does not leave the handler running
  // on while the test unwinds.
  const bool stillDripping = dripping.exchange(false);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(stillDripping) << "the mailbox waited for the drip to end";
  // The order matters as much as the content: the download's failure comes first, which shows that
  // the mailbox request waited behind it.
  EXPECT_EQ(window.answers[0].command, kCmdDownloadAttachment);
  EXPECT_TRUE(window.answers[0].failed);
  EXPECT_EQ(window.answers[0].text, "下载文件失败：找不到源文件");
  EXPECT_EQ(window.answers[1].command, kCmdGetMailboxInfo);
  EXPECT_FALSE(window.answers[1].failed);
  EXPECT_EQ(window.answers[1].text, "<Mails/>");
  EXPECT_FALSE(std::filesystem::exists(drives.Path() / "c/inbox/a.dow")) << "the failed download left its part";
}

TEST_F(ProgramTest, EndsCleanlyWhenToldByASignal) {
  // A signal that came before the program had set up its handling would simply kill it.
  ASSERT_TRUE(m_relay.Ready());
  ::kill(m_relay.Pid(), SIGTERM);
  EXPECT_EQ(m_relay.WaitForExit(), 0);
}

TEST_F(ProgramTest, OnlyProcessesOfTheSameUserReachTheFrontDoor) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_TRUE(m_relay.Ready());
  // Built before the fork, because allocating in the child of a threaded process can deadlock on a
  // lock that another thread held.
  const std::string socketPath = (m_folder.Path() / (std::to_string(m_relay.Pid()) + ".sock")).string();
  // Without the socket file the child's connect would fail as well, and the test would pass for
  // the wrong reason.
  ASSERT_TRUE(std::filesystem::exists(socketPath));
  const pid_t child = ::fork();
  // The child reports by exit status: 3 if it could not change its identity, 0 if it connected, 1
  // if it was turned away. The group is changed before the user, since a process that has given up
  // root may no longer change its group.
  if (child == 0) {
    // Only system calls here: this is a fork of a threaded process.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied, so the zero from the initializer always ends the
    // path.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only for a child that exited by itself, not for one ended by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "another user's process reached the relay";
}

TEST(ProgramOptionsTest, HelpSaysWhatItIsAndABadOptionIsRefused) {
  RelayProcess help({"--help"});
  const std::string text = help.Output();
  EXPECT_EQ(help.WaitForExit(), 0);
  for (const char* part : {"Usage: ferrywell", "DUZUDUZIDAZ_IVIZERUZ", "stderr", "--soap-timeout=MS", "(default 10000)",
                           "--download-timeout=MS", "--answer-timeout=MS"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // The value is not a number. Status 2 sets a refused option apart from the 0 that help ends
  // with.
  RelayProcess bad({"--soap-timeout=soon"});
  EXPECT_EQ(bad.WaitForExit(), 2);
}

}  // namespace
}  // namespace relaytest
