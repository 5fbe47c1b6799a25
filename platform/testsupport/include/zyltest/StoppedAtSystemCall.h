// A body run in a child process that is stopped at a chosen system call while the test acts, as when another
// process or thread runs at that very moment.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zyltest {

// Whether a system call renames a file.
inline bool RenamesAFile(long number) {
#ifdef SYS_rename
  if (number == SYS_rename) return true;
#endif
  return number == SYS_renameat || number == SYS_renameat2;
}

// What body answered in a forked, traced child that was stopped as it entered its first system call that stopAt
// picks, while meanwhile ran in the test's process; the child then goes on.  "child failed" when the child
// ended without answering; "not stopped: <answer>" when it made no such call (meanwhile then never ran).  The
// child shares the parent's files and ends with _exit.
inline std::string AnswerOfChildStoppedAt(const std::function<bool(long)>& stopAt,
                                          const std::function<void()>& meanwhile,
                                          const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(1);
    ::raise(SIGSTOP);
    const std::string answer = body();
    const bool sent = ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  int status = 0;
  bool stopped = false;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    for (int signal = 0; !stopped;) {
      ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
      signal = 0;
      if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) break;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        signal = WSTOPSIG(status);  // the child's own signal, passed on
        continue;
      }
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
      stopped = info.op == PTRACE_SYSCALL_INFO_ENTRY && stopAt(static_cast<long>(info.entry.nr));
    }
    if (stopped) {
      meanwhile();
      ::ptrace(PTRACE_DETACH, child, nullptr, 0);  // the call it stopped at goes ahead
    }
  }
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  if (child > 0 && !WIFEXITED(status)) ::waitpid(child, &status, 0);
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return stopped ? answer : "not stopped: " + answer;
}

}  // namespace zyltest
