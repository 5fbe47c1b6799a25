// A program the runner starts for its session: its stdout comes to the runner, and it ends with the runner,
// even when the runner dies.  A program given input reads its stdin from the runner, which may close it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zylqor {

class ChildProgram {
 public:
  enum class Input { None, FromRunner };

  // workingFolder: the program's current directory (where it writes its own files); empty: the runner's.
  ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& workingFolder = {}, Input input = Input::None);
  // Stop(0) unless stopped.
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Whether the program says "ready" on a line of its stdout within the time.
  bool ReadyWithin(int milliseconds) const;
  // The next line of its stdout (without the line end), waiting at most that long (-1: until it comes or the
  // output ends); nullopt when none came.  One reader at a time.
  std::optional<std::string> ReadLine(int milliseconds) const;
  // Writes the text to its stdin whole; false when it can't (no input, or the program closed it).
  bool Write(const std::string& text) const;
  // Ends its input, as the end of a file does.
  void CloseInput();
  // Waits graceMs for the program to end by itself, then ends it (SIGTERM, then SIGKILL after kWaitMs).
  void Stop(int graceMs);
  bool IsRunning() const { return m_pid > 0; }

  static constexpr int kWaitMs = 10000;

 private:
  bool ExitsWithin(int milliseconds) const;

  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_output = -1;
  int m_input = -1;
};

}  // namespace zylqor
