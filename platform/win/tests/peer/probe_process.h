// The args probe (args_probe.cpp) started with CreateProcessA and kept running while the test holds its
// standard input; the tests of processes and of the program launcher share it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "win/process.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace args_probe {

// Starts application (a Windows path) with commandLine in folder; its last word should make it stay
// ("--stay" or "--window=...").  It ends when the object goes.
class StayingProbe {
 public:
  StayingProbe(const char* application, std::string commandLine, const char* folder) {
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    // The probe inherits this process's standard input, which is the pipe's reading end while it starts.
    const int savedInput = dup(STDIN_FILENO);
    dup2(input[0], STDIN_FILENO);
    STARTUPINFOA startup{};
    m_started = CreateProcessA(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                               &startup, &m_process);
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    close(input[0]);
    m_input = input[1];
  }
  StayingProbe(const StayingProbe&) = delete;
  StayingProbe& operator=(const StayingProbe&) = delete;

  ~StayingProbe() {
    if (m_input >= 0) close(m_input);
    if (!m_started) return;
    WaitForSingleObject(m_process.hProcess, 10000);
    CloseHandle(m_process.hProcess);
    CloseHandle(m_process.hThread);
  }

  bool Started() const { return m_started; }
  DWORD ProcessId() const { return m_process.dwProcessId; }

 private:
  BOOL m_started = FALSE;
  PROCESS_INFORMATION m_process{};
  int m_input = -1;
};

// The first top-level window of process processId on the desktop, null when it has none.
inline HWND WindowOfProcess(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found;
  } search{processId, nullptr};
  EnumDesktopWindows(
      nullptr,
      [](HWND window, LPARAM context) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != wanted->processId) return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits for the window of a probe that was started with "--window=...".
inline HWND WaitForWindowOfProcess(DWORD processId) {
  HWND window = nullptr;
  zyltest::WaitUntil([&] { return (window = WindowOfProcess(processId)) != nullptr; });
  return window;
}

}  // namespace args_probe
