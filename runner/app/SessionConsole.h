// What the session prints of the host's events: one console line per event worth a look.  Routine traffic, the
// modules' calls of the analysis modules' stand-ins (quote reads, code tables, subscriptions, view requests), the
// workbench calls the host only records and the trading requests queued (the trading servers' calls are listed
// after the session), goes whole into "requests.log" in the output folder, beside the pictures, and is counted on
// the console when the session ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "host/HostLog.h"

namespace zylqor {

// Whether the event is routine traffic rather than a line for the console.
bool IsRoutineEvent(const zylhost::HostEvent& event);

class SessionConsole {
 public:
  static constexpr char kRequestLog[] = "requests.log";

  explicit SessionConsole(const std::filesystem::path& output);

  // The event's line, on the console or in the log; from any thread (the host log's listener).
  void Print(const zylhost::HostEvent& event);
  // How many routine events went into the log, and where it is.
  void ReportRoutine();

 private:
  std::mutex m_mutex;
  std::filesystem::path m_file;
  std::ofstream m_log;
  std::size_t m_routine = 0;
};

}  // namespace zylqor
