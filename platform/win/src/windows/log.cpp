/*
 * Passes log lines to one replaceable sink, by default standard error without the debug lines. A
 * mutex guards the sink, and a failed expectation logs through it before ending the process.
 */
#include "win/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "win/expect.h"

namespace win {
namespace {

void WriteToStandardError(LogLevel level, std::string_view text) {
  if (level == LogLevel::Debug) return;
  // A string_view need not end in a zero, so the length is passed.
  std::fprintf(stderr, "zylwin: %.*s\n", static_cast<int>(text.size()), text.data());
}

struct LogState {
  std::mutex mutex;
  LogSink sink = &WriteToStandardError;
};

LogState& State() {
  static auto* state = new LogState;  // threads may still log at exit
  return *state;
}

}  // namespace

void Log(LogLevel level, std::string_view text) {
  LogSink sink;
  {
    std::lock_guard lock(State().mutex);
    // Copied under the lock and called outside it, so a sink may itself call Log or SetLogSink
    // without deadlock. Several threads may therefore run it at once.
    sink = State().sink;
  }
  sink(level, text);
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lock(State().mutex);
  LogSink previous = std::move(State().sink);
  // An empty sink brings back the default.
  State().sink = sink ? std::move(sink) : LogSink(&WriteToStandardError);
  return previous;
}

namespace detail {

void ExpectationFailed(const char* condition, const char* message, const char* file, int line) {
  Log(LogLevel::Error, std::string("expectation failed at ") + file + ":" + std::to_string(line) + ": " + message +
                           " (" + condition + ")");
  std::abort();
}

}  // namespace detail
}  // namespace win
