// The built program, as the plug-ins meet it from their own processes: found by its caption in the user's
// folder, sent packets through the messaging library's SendCopyDataMsg, answering at the sender's window,
// and ending on command 1 or a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "fake_services.h"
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
  MeetingFolder() { win::SetCrossProcessFolder(m_folder.Path().string()); }
  ~MeetingFolder() { win::DisableCrossProcessWindows(); }
  std::string Option() const { return "--windows-dir=" + m_folder.Path().string(); }
  const std::filesystem::path& Path() const { return m_folder.Path(); }

 private:
  zyltest::TempFolder m_folder{"ferrywell_windows"};
};

RelaySendResult SendToRelay(const std::vector<BYTE>& packet, HWND replyWindow, int serviceType = 1) {
  auto* copy = new BYTE[packet.size()];
  std::memcpy(copy, packet.data(), packet.size());
  return CZylQorQQBaseFunction::SendCopyDataMsg(copy, static_cast<int>(packet.size()), replyWindow, serviceType, "");
}

class ProgramTest : public ::testing::Test {
 protected:
  MeetingFolder m_folder;
  RelayProcess m_relay{{m_folder.Option(), "--soap-timeout=2000", "--answer-timeout=300", "--verbose"}};
};

TEST_F(ProgramTest, ServesAPluginInAnotherProcessAndClosesOnCommandOne) {
  ASSERT_TRUE(m_relay.Ready());
  FakeServices services;
  services.Script("GetMailboxInfo", {200, AnswerBody("GetMailboxInfo", {{"GetMailboxInfoResult", "<Mails/>"}})});
  CAnswerWindow window;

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
  EXPECT_EQ(window.answers.size(), 1u);
  EXPECT_EQ(SendToRelay(RequestPacket(kCmdGetMailboxInfo, TextPayload("u1")), window), RelaySendResult::NoRelay);
}

TEST_F(ProgramTest, ARequesterThatDoesNotTakeItsAnswerHoldsTheRelayOnlyForTheAnswerTimeOut) {
  ASSERT_TRUE(m_relay.Ready());
  std::promise<HWND> stuckWindow;
  std::promise<void> release;
  std::thread stuck([&] {
    CWnd window;
    window.CreateEx(0, nullptr, "stuck", WS_OVERLAPPED, RECT{}, nullptr, 0);
    stuckWindow.set_value(window.GetSafeHwnd());
    release.get_future().wait_for(kPatience);  // never handles its messages meanwhile
  });
  const auto noService = RequestPacket(kCmdDownloadAttachment, Record(1024).Bytes());
  CAnswerWindow window;

  SendToRelay(noService, stuckWindow.get_future().get());
  SendToRelay(noService, window);

  EXPECT_TRUE(window.PumpUntilAnswers(1));
  release.set_value();
  stuck.join();
}

TEST_F(ProgramTest, ARelayStartedAfterTheOneFirstFoundIsFoundByTheNextSend) {
  ASSERT_TRUE(m_relay.Ready());
  const auto noService = RequestPacket(kCmdDownloadAttachment, Record(1024).Bytes());
  CAnswerWindow window;
  ASSERT_EQ(SendToRelay(noService, window), RelaySendResult::Sent);
  ASSERT_TRUE(window.PumpUntilAnswers(1));
  ::kill(m_relay.Pid(), SIGKILL);
  m_relay.WaitForExit();

  RelayProcess next{{m_folder.Option()}};
  ASSERT_TRUE(next.Ready());
  EXPECT_EQ(SendToRelay(noService, window), RelaySendResult::Sent);
  EXPECT_TRUE(window.PumpUntilAnswers(2));
}

TEST_F(ProgramTest, EndsCleanlyWhenToldByASignal) {
  ASSERT_TRUE(m_relay.Ready());
  ::kill(m_relay.Pid(), SIGTERM);
  EXPECT_EQ(m_relay.WaitForExit(), 0);
}

TEST_F(ProgramTest, OnlyProcessesOfTheSameUserReachTheFrontDoor) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_TRUE(m_relay.Ready());
  const std::string socketPath = (m_folder.Path() / (std::to_string(m_relay.Pid()) + ".sock")).string();
  ASSERT_TRUE(std::filesystem::exists(socketPath));
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls here: this is a fork of a threaded process.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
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
  RelayProcess bad({"--soap-timeout=soon"});
  EXPECT_EQ(bad.WaitForExit(), 2);
}

}  // namespace
}  // namespace relaytest
