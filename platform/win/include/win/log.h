// The platform's log: what the library reports that no caller asked for (a refused peer, a socket that could
// not be opened, a broken expectation), in one place.
//
// Lines go to a sink, by default standard error as "zylwin: <text>" (debug lines only to a sink installed for
// them).  A test or a program replaces the sink to
// capture or redirect them; the sink is called on whichever thread logs, one line at a time.
#pragma once

#include <functional>
#include <string_view>

namespace win {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, std::string_view text)>;

void Log(LogLevel level, std::string_view text);

// Installs a sink and returns the one it replaces; an empty sink restores the default.
LogSink SetLogSink(LogSink sink);

}  // namespace win
