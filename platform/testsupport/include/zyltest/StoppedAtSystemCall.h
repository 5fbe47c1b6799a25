// A body run in a child process that is stopped at a chosen system call while the test acts, as when another
// process or thread runs at that very moment.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace zyltest {

// Whether a system call renames a file.
inline bool RenamesAFile(long number) {
#ifdef SYS_rename
  if (number == SYS_rename) return true;
#endif
  return number == SYS_renameat || number == SYS_renameat2;
}

// Whether a system call writes to a file or makes room in it.
inline bool WritesAFile(long number) {
  return number == SYS_write || number == SYS_pwrite64 || number == SYS_pwritev || number == SYS_fallocate ||
         number == SYS_ftruncate;
}

// A body run in a forked, traced child, which the test runs up to a system call of its choice, holds there,
// and lets go on.  The child shares the parent's files and ends with _exit; its answer is the string the body
// returned.  The child is killed if the test ends before letting it go.
class TracedChild {
 public:
  explicit TracedChild(const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ends[0]);
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(1);
      ::raise(SIGSTOP);
      const std::string answer = body();
      const bool sent = ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
      ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    m_answerPipe = ends[0];
    int status = 0;
    m_traced = m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid && WIFSTOPPED(status);
    if (m_traced) ::ptrace(PTRACE_SETOPTIONS, m_pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  }
  ~TracedChild() {
    if (m_traced) ::kill(m_pid, SIGKILL);  // PTRACE_O_EXITKILL does so only when the test process ends
    if (m_pid > 0 && !m_ended) ::waitpid(m_pid, nullptr, 0);
    if (m_answerPipe >= 0) ::close(m_answerPipe);
  }
  TracedChild(const TracedChild&) = delete;
  TracedChild& operator=(const TracedChild&) = delete;

  // Runs the child until it enters a system call that stopAt picks, and holds it there: the call's number, or
  // nullopt when the child ended first (or could not be traced).
  std::optional<long> RunUntil(const std::function<bool(long)>& stopAt) {
    for (int signal = 0; m_traced;) {
      ::ptrace(PTRACE_SYSCALL, m_pid, nullptr, signal);
      signal = 0;
      int status = 0;
      if (::waitpid(m_pid, &status, 0) != m_pid || !WIFSTOPPED(status)) {
        m_traced = false;
        m_ended = true;
        m_status = status;
        break;
      }
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        signal = WSTOPSIG(status);  // the child's own signal, passed on
        continue;
      }
      __ptrace_syscall_info info{};
      ::ptrace(PTRACE_GET_SYSCALL_INFO, m_pid, sizeof info, &info);
      if (info.op == PTRACE_SYSCALL_INFO_ENTRY && stopAt(static_cast<long>(info.entry.nr)))
        return static_cast<long>(info.entry.nr);
    }
    return std::nullopt;
  }

  // Lets the child go on untraced (the call it is held at goes ahead) and answers what its body returned:
  // "child failed" when it ended without answering.
  std::string Answer() {
    if (m_traced) ::ptrace(PTRACE_DETACH, m_pid, nullptr, 0);
    m_traced = false;
    std::string answer;
    char buffer[512];
    for (ssize_t got; m_answerPipe >= 0 && (got = ::read(m_answerPipe, buffer, sizeof buffer)) > 0;)
      answer.append(buffer, static_cast<std::size_t>(got));
    if (m_pid > 0 && !m_ended && ::waitpid(m_pid, &m_status, 0) == m_pid) m_ended = true;
    if (m_pid <= 0 || !m_ended || !WIFEXITED(m_status) || WEXITSTATUS(m_status) != 0) return "child failed";
    return answer;
  }

 private:
  pid_t m_pid = -1;
  int m_answerPipe = -1;
  bool m_traced = false;
  bool m_ended = false;
  int m_status = 0;
};

// What body answered in a traced child that was stopped as it entered its first system call that stopAt picks,
// while meanwhile ran in the test's process; the child then goes on.  "child failed" when the child ended
// without answering; "not stopped: <answer>" when it made no such call (meanwhile then never ran).
inline std::string AnswerOfChildStoppedAt(const std::function<bool(long)>& stopAt,
                                          const std::function<void()>& meanwhile,
                                          const std::function<std::string()>& body) {
  TracedChild child(body);
  const bool stopped = child.RunUntil(stopAt).has_value();
  if (stopped) meanwhile();
  const std::string answer = child.Answer();
  return stopped || answer == "child failed" ? answer : "not stopped: " + answer;
}

}  // namespace zyltest
