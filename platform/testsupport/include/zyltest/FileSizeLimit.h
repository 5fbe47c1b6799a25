// A run under a file-size limit, as on a nearly full disk.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zyltest {

// Runs body in a forked child whose files cannot grow past limit bytes, as on a nearly full disk (a write past
// it fails with EFBIG, SIGXFSZ ignored); the text body answered, or "child failed".  The child shares the
// parent's files, so its writes can be examined after.
inline std::string InChildUnderFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered{};
    ::getrlimit(RLIMIT_FSIZE, &lowered);
    lowered.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) ::_exit(1);
    const std::string answer = body();
    const bool sent = ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed";
  return answer;
}

}  // namespace zyltest
