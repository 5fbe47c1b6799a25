/*
 * Writes log lines to stderr: each call builds the prefixed, newline-ended text first, then loops
 * because write may take only part of it; a result of zero or less drops the rest without telling
 * the caller.
 */
#include "RelayLog.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace relaylog {
namespace {

std::atomic<bool> g_verbose = false;

void Write(std::string_view line) {
  std::string text = "ferrywell: ";
  text.append(line).append("\n");
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void SetVerbose(bool verbose) { g_verbose = verbose; }

void Info(std::string_view utf8Line) { Write(utf8Line); }

void Detail(std::string_view utf8Line) {
  if (g_verbose) Write(utf8Line);
}

}  // namespace relaylog
