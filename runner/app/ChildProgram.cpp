/*
 * Starts a program by fork and exec with its stdout, and on request its stdin, on pipes to the
 * runner, and ends it again. The constructor reports no failure: without a child m_pid stays at or
 * below 0, and descriptors that were not opened stay -1, which the other methods check before use.
 * A pidfd lets Stop wait for the exit with a time limit, while the process is reaped in one place
 * only, at the end of Stop.
 */
#include "ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zylqor {

ChildProgram::ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder, Input input) {
  int output[2];
  int fromRunner[2] = {-1, -1};
  // O_CLOEXEC keeps the pipe ends out of programs started elsewhere; dup2 in the child makes
  // copies without the flag, which survive execv.
  if (::pipe2(output, O_CLOEXEC) != 0) return;
  if (input == Input::FromRunner && ::pipe2(fromRunner, O_CLOEXEC) != 0) {
    ::close(output[0]);
    ::close(output[1]);
    return;
  }
  // The strings own the characters argv points at. All of this is built before the fork, since
  // allocating in the child could hang on a lock another thread held.
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string folder = workingFolder.string();
  const pid_t runner = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // System calls only: a fork of a threaded process.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The runner may have died before prctl took effect, and then no signal would come; a changed
    // parent tells.
    if (::getppid() != runner) ::_exit(1);
    // The signal mask outlives execv, so a SIGTERM blocked in the runner would stay blocked in the
    // program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);  // the runner ignores it; the program starts as programs do
    ::dup2(output[1], STDOUT_FILENO);
    if (fromRunner[0] >= 0) ::dup2(fromRunner[0], STDIN_FILENO);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  m_output = output[0];
  if (fromRunner[0] >= 0) ::close(fromRunner[0]);
  // Still -1 when no input was asked for, which makes Write fail.
  m_input = fromRunner[1];
  if (m_pid > 0) m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
}

ChildProgram::~ChildProgram() {
  Stop(0);
  for (const int fd : {m_output, m_pidFd, m_input}) {
    if (fd >= 0) ::close(fd);
  }
}

bool ChildProgram::ReadyWithin(int milliseconds) const { return ReadLine(milliseconds) == "ready"; }

std::optional<std::string> ChildProgram::ReadLine(int milliseconds) const {
  std::string line;
  pollfd wait{m_output, POLLIN, 0};
  // Reads byte by byte because nothing is kept between calls: bytes read beyond the line end would
  // be lost to the next call.
  for (char byte = 0; m_output >= 0 && ::poll(&wait, 1, milliseconds) == 1 && ::read(m_output, &byte, 1) == 1;) {
    if (byte == '\n') return line;
    line += byte;
  }
  return std::nullopt;
}

bool ChildProgram::Write(const std::string& text) const {
  // A pipe may take only part of the text, so the loop goes on from what was written.
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t n = m_input >= 0 ? ::write(m_input, text.data() + written, text.size() - written) : -1;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

void ChildProgram::CloseInput() {
  if (m_input >= 0) ::close(m_input);
  // Keeps the destructor from closing the descriptor a second time.
  m_input = -1;
}

void ChildProgram::Stop(int graceMs) {
  if (m_pid <= 0) return;
  if (!ExitsWithin(graceMs)) ::kill(m_pid, SIGTERM);
  // The pid can't pass to another process before waitpid below has reaped this one, so the signal
  // can't hit a stranger.
  if (!ExitsWithin(kWaitMs)) ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

// A pidfd becomes readable when its process ends; polling it leaves the process to be reaped.
bool ChildProgram::ExitsWithin(int milliseconds) const {
  pollfd wait{m_pidFd, POLLIN, 0};
  return m_pidFd >= 0 && ::poll(&wait, 1, milliseconds) == 1;
}

}  // namespace zylqor
