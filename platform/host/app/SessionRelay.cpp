/*
 * Runs a helper program as a child process for the life of one object. The constructor makes a
 * temporary folder, shares it with the window layer and the child, and waits for the child's first
 * output line; the destructor asks the child to close, falls back on signals, reaps it and removes
 * the folder. A failed start is only reported, and the session goes on without the relay.
 */
#include "SessionRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RunnerOutput.h"
#include "win/copydata.h"
#include "win/window.h"

namespace zylqor {

namespace fs = std::filesystem;

SessionRelay::SessionRelay() {
  std::string folder = (fs::temp_directory_path() / "zylqor-windows-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return;
  m_folder = folder;
  win::SetCrossProcessFolder(folder);
  const fs::path program = ProgramFolder() / "ferrywell";
  if (!fs::exists(program)) {
    Print("no relay: " + program.string() + " is missing");
    return;
  }
  Start(program);
  Print(ReadyWithin(kWaitMs) ? "relay ferrywell started" : "relay ferrywell did not start");
}

SessionRelay::~SessionRelay() {
  if (m_pid > 0) {
    SendCloseCommand();
    if (!ExitsWithin(kWaitMs)) ::kill(m_pid, SIGTERM);
    // A pidfd stays readable after the exit, so a child that has ended passes both waits. It is
    // reaped only afterwards, so its process id can't be reused before the signals are sent.
    if (!ExitsWithin(kWaitMs)) ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    Print("relay ferrywell ended");
  }
  for (const int fd : {m_output, m_pidFd}) {
    if (fd >= 0) ::close(fd);
  }
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

void SessionRelay::Start(const fs::path& program) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return;
  // Both strings are built before the fork, because allocating in the child could wait for ever on
  // a lock that another thread held.
  const std::string path = program.string();
  const std::string folderOption = "--windows-dir=" + m_folder.string();
  const pid_t runner = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // System calls only: a fork of a threaded process.  The relay ends with the runner, even when it dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the runner died before prctl took effect, no signal would come, so the changed parent is
    // checked for.
    if (::getppid() != runner) ::_exit(1);
    // The signal mask survives exec; with SIGTERM blocked by the runner, the relay would not react
    // to it.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(output[1], STDOUT_FILENO);
    ::execl(path.c_str(), path.c_str(), folderOption.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(output[1]);
  m_output = output[0];
  if (m_pid > 0) m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

bool SessionRelay::ReadyWithin(int milliseconds) const {
  std::string line;
  pollfd wait{m_output, POLLIN, 0};
  for (char byte = 0; m_pid > 0 && ::poll(&wait, 1, milliseconds) == 1 && ::read(m_output, &byte, 1) == 1;) {
    // Only the first line counts. The end of the output, when the relay exits early, also gives
    // false.
    if (byte == '\n') return line == "ready";
    line += byte;
  }
  return false;
}

bool SessionRelay::ExitsWithin(int milliseconds) const {
  pollfd wait{m_pidFd, POLLIN, 0};
  return m_pidFd >= 0 && ::poll(&wait, 1, milliseconds) == 1;
}

// Relay packet: header size 20, version 1, command 1, total length, urgent 1; the text "关闭" and its NUL.
void SessionRelay::SendCloseCommand() {
  const HWND relay = FindWindowA(nullptr, "DUZUDUZIDAZ_IVIZERUZ");
  if (relay == nullptr) return;
  const std::string text = "关闭";
  std::vector<BYTE> packet(20 + text.size() + 1, 0);
  const auto put = [&](std::size_t offset, std::uint32_t value) {
    // Writes the low byte first: 20 becomes 20, 0, 0, 0.
    for (std::size_t i = 0; i < 4; ++i) packet[offset + i] = static_cast<BYTE>(value >> (8 * i));
  };
  put(0, 20);
  put(4, 1);
  put(8, 1);
  put(12, static_cast<std::uint32_t>(packet.size()));
  packet[16] = 1;
  std::copy(text.begin(), text.end(), packet.begin() + 20);
  COPYDATASTRUCT data{0, static_cast<DWORD>(packet.size()), packet.data()};
  SendMessageA(relay, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace zylqor
