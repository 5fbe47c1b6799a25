/*
 * Sorts the host's events into two streams: routine requests are counted and written to a log
 * file, the rest go to the console at once. Events may come from several threads, so the mutex
 * guards the file and the counter, while console lines rely on PrintLine's single write.
 */
#include "SessionConsole.h"

#include <string>

#include "RunnerOutput.h"
#include "host/ZylHost.h"
#include "vandcore/RecordingResource.h"
#include "vandcore/StandInRecorder.h"
#include "win/gbk.h"

namespace zylqor {
namespace {

// Subject and text are GBK in the event and become UTF-8 here, for console and log alike.
std::string LineOf(const zylhost::HostEvent& event) {
  return "[" + std::string(zylhost::KindName(event.kind)) + "] " + win::GbkToUtf8(event.subject) + ": " +
         win::GbkToUtf8(event.text);
}

// The trading control notes each request it queues; the session's end lists every call the trading servers had.
bool IsQueuedTradingRequest(const zylhost::HostEvent& event) {
  return event.subject == vandcore::kZylTradCtrlName && event.text.find(" queued as number ") != std::string::npos;
}

}  // namespace

bool IsRoutineEvent(const zylhost::HostEvent& event) {
  // Events of another kind reach the console even if their text looks like a recorded call.
  return event.kind == zylhost::HostEvent::Kind::Request &&
         (vandcore::IsRecordedCallLine(event.text) || event.text.ends_with(zylhost::kRecordedHostCallNote) ||
          IsQueuedTradingRequest(event));
}

// The folder must exist before the file is opened. An error in making it is not reported here; it
// shows in the stream's state, which ReportRoutine tests.
SessionConsole::SessionConsole(const std::filesystem::path& output) : m_file(output / kRequestLog) {
  std::error_code error;
  std::filesystem::create_directories(output, error);
  m_log.open(m_file, std::ios::binary | std::ios::trunc);
}

void SessionConsole::Print(const zylhost::HostEvent& event) {
  const std::string line = LineOf(event);
  if (!IsRoutineEvent(event)) {
    PrintLine(line);
    return;
  }
  std::lock_guard lock(m_mutex);
  ++m_routine;
  m_log << line << "\n";
}

void SessionConsole::ReportRoutine() {
  std::lock_guard lock(m_mutex);
  // Flushed before the test below, so that a write failing only now is reported too.
  m_log.flush();
  zylqor::Print(m_log ? std::to_string(m_routine) + " routine request(s) of the stand-ins logged in " + m_file.string()
                      : "no request log: " + m_file.string() + " can't be written");
}

}  // namespace zylqor
