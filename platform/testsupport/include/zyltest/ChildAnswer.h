// A test's body run in a child process of its own (for what may not happen in the test's process: lowered
// limits, namespaces, a crash on purpose), with the text it answers carried back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zyltest {

// What body answered in a forked child, or "child failed" when the child ended without answering.  The child
// ends with _exit as soon as it answered, so nothing of the test's process (its exit handlers, the leak check)
// runs in it.
inline std::string AnswerOfChild(const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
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
