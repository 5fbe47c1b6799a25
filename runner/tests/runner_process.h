// The runner zylqor as the runner's tests start it: a child process whose output they read.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "zyltest/BuildFolder.h"

namespace zylqortest {

struct RunnerOutcome {
  int status = 0;       // as waitpid gives it
  std::string printed;  // stdout and stderr
};

// Runs zylqor with the arguments; watch hears the child and everything printed so far after each read.
inline RunnerOutcome RunRunner(std::vector<std::string> arguments,
                               const std::function<void(pid_t, const std::string&)>& watch = {}) {
  RunnerOutcome outcome;
  const std::string runner = zyltest::InBuildFolder(ZYL_RUNNER);
  int output[2];
  if (pipe(output) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child < 0) return {-1, "no fork"};
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    close(output[0]);
    close(output[1]);
    std::vector<char*> argv{const_cast<char*>(runner.c_str())};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(runner.c_str(), argv.data());
    _exit(127);
  }
  close(output[1]);
  char chunk[4096];
  for (ssize_t n; (n = read(output[0], chunk, sizeof chunk)) > 0;) {
    outcome.printed.append(chunk, static_cast<std::size_t>(n));
    if (watch) watch(child, outcome.printed);
  }
  close(output[0]);
  if (waitpid(child, &outcome.status, 0) != child) outcome.status = -1;
  return outcome;
}

inline bool ExitedWith(const RunnerOutcome& outcome, int code) {
  return WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == code;
}

}  // namespace zylqortest
