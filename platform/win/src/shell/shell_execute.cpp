/*
 * Records requests to open a file instead of starting anything, and passes each one to a listener
 * if one is set. ShellExecuteA checks the verb and then the file name, and a refused call leaves
 * no record. The requests and the listener share one mutex, so they can be read, cleared or
 * replaced from several threads.
 */
#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>

#include "win/shell.h"

namespace {

struct ShellRecord {
  std::mutex mutex;
  std::vector<win::ShellRequest> requests;
  std::function<void(const win::ShellRequest&)> listener;
};

ShellRecord& Record() {
  static ShellRecord record;
  return record;
}

std::string Text(LPCSTR text) { return text ? text : ""; }

// The Win32 interface returns its status as a number dressed up as an HINSTANCE.
HINSTANCE Answer(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// Verbs are compared without regard to case, as the shell does; null is the default verb.
bool IsOpenVerb(LPCSTR verb) {
  if (!verb) return true;
  constexpr std::string_view kOpen = "open";
  const std::string_view given = verb;
  // Setting bit 0x20 turns O (0x4F) into o (0x6F). The sizes are compared first because std::equal
  // reads as many characters of kOpen as the given verb has.
  return given.size() == kOpen.size() &&
         std::equal(given.begin(), given.end(), kOpen.begin(), [](char a, char b) { return (a | 0x20) == b; });
}

}  // namespace

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd) {
  if (!IsOpenVerb(lpOperation)) return Answer(SE_ERR_NOASSOC);
  if (!lpFile || !*lpFile) return Answer(SE_ERR_FNF);
  const win::ShellRequest request{hwnd, "open", lpFile, Text(lpParameters), Text(lpDirectory), nShowCmd};
  std::function<void(const win::ShellRequest&)> listener;
  {
    ShellRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.requests.push_back(request);
    // Copied so that it can be called after the lock is released; a listener may then use
    // ShellRequests or ClearShellRequests without deadlock. The request is already recorded by
    // that time.
    listener = record.listener;
  }
  if (listener) listener(request);
  return Answer(kShellExecuteSucceeded);
}

namespace win {

std::vector<ShellRequest> ShellRequests() {
  ShellRecord& record = Record();
  std::lock_guard lock(record.mutex);
  return record.requests;
}

void ClearShellRequests() {
  ShellRecord& record = Record();
  std::lock_guard lock(record.mutex);
  record.requests.clear();
}

void SetShellListener(std::function<void(const ShellRequest&)> listener) {
  ShellRecord& record = Record();
  std::lock_guard lock(record.mutex);
  record.listener = std::move(listener);
}

}  // namespace win
