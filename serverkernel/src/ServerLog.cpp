// The server log "qorsvr.log": one line "%Y-%m-%d %H:%M:%S: text\r\n" per event, appended in the current
// directory.  Lines are written in UTF-8, the text form of Linux logs.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "keelbrin/DealBase.h"
#include "netframe/NetFrameProcessor.h"
#include "win/gbk.h"

namespace {

constexpr const char* kLogFileName = "qorsvr.log";

std::mutex g_logLock;

std::string LocalTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

// Appends the line in one write while holding the file's lock, so that lines of other processes writing the
// same file never interleave with it.  A file that cannot be opened is skipped.
void AppendLine(const std::string& line) {
  const int file = open(kLogFileName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file < 0) return;
  flock(file, LOCK_EX);
  [[maybe_unused]] const ssize_t written = write(file, line.data(), line.size());
  close(file);
}

}  // namespace

void CDealBase::write_DebugInfo(const char* text, int show) {
  const char* shown = text != nullptr ? text : "";
  if (show && m_pLinkView != nullptr) m_pLinkView->SetLogInfo(shown);
  const std::string line = LocalTimeText() + ": " + win::GbkToUtf8(shown) + "\r\n";
  std::lock_guard lock(g_logLock);
  AppendLine(line);
}
