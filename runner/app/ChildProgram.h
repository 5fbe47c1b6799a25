// A program the runner starts for its session: its stdout comes to the runner, and it ends with the runner,
// even when the runner dies.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zylqor {

class ChildProgram {
 public:
  // workingFolder: the program's current directory (where it writes its own files); empty: the runner's.
  ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& workingFolder = {});
  // Stop(0) unless stopped.
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Whether the program says "ready" on a line of its stdout within the time.
  bool ReadyWithin(int milliseconds) const;
  // Waits graceMs for the program to end by itself, then ends it (SIGTERM, then SIGKILL after kWaitMs).
  void Stop(int graceMs);
  bool IsRunning() const { return m_pid > 0; }

  static constexpr int kWaitMs = 10000;

 private:
  bool ExitsWithin(int milliseconds) const;

  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_output = -1;
};

}  // namespace zylqor
