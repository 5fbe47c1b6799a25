// A run killed at a chosen system call, as by a crash of the process at that moment.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace sifterra_test {

// Whether a system call changes a file (writes, cuts, reserves, renames or deletes one).
inline bool ChangesAFile(long number) {
  switch (number) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat:
#ifdef SYS_rename
    case SYS_rename:
    case SYS_unlink:
#endif
      return true;
    default:
      return false;
  }
}

// Runs prepare and then body in a child process that the caller traces once prepare is done, and kills it
// (SIGKILL) as it enters the stop-th system call of body that changes a file: the files are then as a kill at
// that point leaves them, and the stops 1, 2, ... reach every state a kill can leave them in.  True when the
// child was killed there; false when body ended first (or the child could not be traced).  The child shares
// the parent's files and ends with _exit.
inline bool KilledAtSystemCall(const std::function<void()>& prepare, const std::function<void()>& body, int stop) {
  const pid_t child = ::fork();
  if (child == 0) {
    prepare();
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(1);
    ::raise(SIGSTOP);
    body();
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int entered = 0;
  int signal = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
    signal = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(status);  // the child's own signal, passed on
      continue;
    }
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY && ChangesAFile(static_cast<long>(info.entry.nr)) && ++entered == stop) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return true;
    }
  }
}

}  // namespace sifterra_test
