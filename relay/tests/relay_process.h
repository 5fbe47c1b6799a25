// The built relay program as a child process of the test, reaped in every case.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace relaytest {

class RelayProcess {
 public:
  // Starts FERRYWELL_PROGRAM with the arguments; its stdout comes to the test, its stderr is the test's.
  explicit RelayProcess(const std::vector<std::string>& arguments);
  // Kills it if it still runs, and reaps it.
  ~RelayProcess();
  RelayProcess(const RelayProcess&) = delete;
  RelayProcess& operator=(const RelayProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  // Waits (bounded) for the line "ready" on its stdout.
  bool Ready(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Everything it writes to stdout until it closes it (bounded).
  std::string Output(std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Its exit code once it has ended (bounded); nullopt when it did not end in time or ended by a signal.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  bool ReadByte(char& byte, std::chrono::steady_clock::time_point end);

  pid_t m_pid = -1;
  int m_pidFd = -1;
  int m_output = -1;
  bool m_reaped = false;
};

}  // namespace relaytest
