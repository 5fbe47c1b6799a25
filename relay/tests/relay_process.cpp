/*
 * Spawns a program and gives the test bounded waits on its stdout and its exit. Stdout comes
 * through a pipe that ReadByte polls, the exit through a pidfd. Ready and Output consume the same
 * pipe, so Output returns only what Ready has not taken. After a failed start m_pid is -1 and the
 * waits return at once.
 */
#include "relay_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "zyltest/BuildFolder.h"

namespace relaytest {
namespace {

// Rounds up, so 0.4 ms left waits 1 ms; a passed end gives 0, since poll takes a negative value as
// no limit.
int MillisecondsUntil(std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

RelayProcess::RelayProcess(const std::vector<std::string>& arguments) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return;
  std::vector<std::string> words{zyltest::InBuildFolder(FERRYWELL_PROGRAM)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate lacks close-on-exec, so the child keeps its stdout while the pipe's own
  // descriptors close at the exec.
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  if (const int error = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ); error != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(error));
    m_pid = -1;
  }
  // The test's write end must close too, or reading would never meet the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  m_output = output[0];
  if (m_pid > 0) m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

RelayProcess::~RelayProcess() {
  // A reaped pid may already belong to another process, so it is not signalled.
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  if (m_pidFd >= 0) ::close(m_pidFd);
  if (m_output >= 0) ::close(m_output);
}

bool RelayProcess::ReadByte(char& byte, std::chrono::steady_clock::time_point end) {
  pollfd wait{m_output, POLLIN, 0};
  return ::poll(&wait, 1, MillisecondsUntil(end)) == 1 && ::read(m_output, &byte, 1) == 1;
}

bool RelayProcess::Ready(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string line;
  char byte = 0;
  while (m_pid > 0 && line.size() < 64 && ReadByte(byte, end)) {
    if (byte == '\n') return line == "ready";
    line += byte;
  }
  return false;
}

std::string RelayProcess::Output(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string text;
  char byte = 0;
  while (m_pid > 0 && ReadByte(byte, end)) text += byte;
  return text;
}

std::optional<int> RelayProcess::WaitForExit(std::chrono::milliseconds limit) {
  if (m_pid <= 0 || m_pidFd < 0) return std::nullopt;
  pollfd wait{m_pidFd, POLLIN, 0};
  if (::poll(&wait, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
  int status = 0;
  // The child has ended by now, so this does not block; a later call finds nothing to reap and
  // gives nullopt.
  if (::waitpid(m_pid, &status, 0) != m_pid) return std::nullopt;
  m_reaped = true;
  return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
}

}  // namespace relaytest
