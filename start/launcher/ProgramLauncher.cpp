/*
 * Looks for a running process by the path of its program file and raises its window, or starts the
 * program if there is none. RunOrActivateProgram drives this: RunningInstanceOf fills the shared
 * g_processIds table and tests its entries with RunsProgram; an id found travels as the LPARAM of
 * the window enumeration to ActivateProcessWindow, otherwise StartProgram takes over.
 * ResolveConfiguredProgramPath is a separate step that yields a path for a configured entry; its
 * empty result for a refused one makes RunOrActivateProgram return FALSE.
 */
#include "launcher/ProgramLauncher.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "win/process.h"
#include "win/window.h"

namespace {

// Entries in the id table, so one search sees at most 1024 processes.
constexpr DWORD kProcessTableSize = 1024;
constexpr DWORD kProgramFileNameSize = 260;

// Module-wide, filled by each search.
std::array<DWORD, kProcessTableSize> g_processIds{};

// Whether process processId runs the program file programPath (case ignored).  Processes that cannot be
// opened are passed over.
bool RunsProgram(DWORD processId, const char* programPath) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return false;
  HMODULE module = nullptr;
  DWORD needed = 0;
  char fileName[kProgramFileNameSize] = {};
  // With room for a single handle, EnumProcessModules gives the first module, which is the program
  // file itself.
  const bool same = EnumProcessModules(process, &module, sizeof module, &needed) &&
                    GetModuleFileNameExA(process, module, fileName, kProgramFileNameSize) > 0 &&
                    strcasecmp(fileName, programPath) == 0;
  CloseHandle(process);
  return same;
}

// The id of a running process of programPath; 0 when there is none or the list cannot be read.
DWORD RunningInstanceOf(const char* programPath) {
  DWORD bytes = 0;
  if (!EnumProcesses(g_processIds.data(), sizeof g_processIds, &bytes)) return 0;
  // The count comes back in bytes: 800 bytes are 200 ids.
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i)
    if (RunsProgram(g_processIds[i], programPath)) return g_processIds[i];
  return 0;
}

BOOL StartProgram(const char* programPath, const char* arguments) {
  CString directory;
  CString fileName;
  if (!SplitProgramPath(programPath, directory, fileName)) return FALSE;
  // The program's own path is its first word (argv[0]); a Windows path holds no double quote.
  if (std::string_view(programPath).find('"') != std::string_view::npos) return FALSE;
  // The quotes keep a path with spaces together as one argument.
  std::string commandLine = std::string("\"") + programPath + "\"";
  if (arguments && *arguments) commandLine += std::string(" ") + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(programPath, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup,
                      &started))
    return FALSE;
  // Closing the handles does not end the program; it only gives up this process's hold on it.
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
  return TRUE;
}

}  // namespace

BOOL RunOrActivateProgram(const char* programPath, const char* arguments) {
  if (!programPath || !*programPath) return FALSE;
  if (const DWORD running = RunningInstanceOf(programPath)) {
    // The result is TRUE because the process exists, whether or not a window was raised.
    EnumDesktopWindows(nullptr, ActivateProcessWindow, static_cast<LPARAM>(running));
    return TRUE;
  }
  return StartProgram(programPath, arguments);
}

BOOL SplitProgramPath(const char* path, CString& directory, CString& fileName) {
  const std::string_view text = path ? path : "";
  const std::size_t slash = text.rfind('\\');
  // "C:\Tools\a.exe" gives "C:\Tools\" and "a.exe". On FALSE both outputs keep their old values.
  if (slash == std::string_view::npos || slash == 0) return FALSE;
  directory = CString(std::string(text.substr(0, slash + 1)).c_str());
  fileName = CString(std::string(text.substr(slash + 1)).c_str());
  return TRUE;
}

BOOL ActivateProcessWindow(HWND window, LPARAM processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != static_cast<DWORD>(processId)) return TRUE;
  // GetParent also returns the owner of a popup, so starting from a dialog the climb ends at the
  // window that owns it.
  HWND top = window;
  while (HWND parent = GetParent(top)) top = parent;
  ShowWindow(top, IsIconic(top) ? SW_RESTORE : SW_SHOWNORMAL);
  SetForegroundWindow(top);
  return FALSE;
}

namespace dawnpad {

CString ResolveConfiguredProgramPath(const char* configuredPath, const char* clientHome) {
  const std::string_view path = configuredPath ? configuredPath : "";
  if (!path.starts_with('.')) return CString(std::string(path).c_str());
  const std::string_view rest = path.substr(1);
  // After one dot is dropped, "..\x" leaves ".\x" and is refused here, as is ".x".
  if (!rest.starts_with('\\') && !rest.starts_with('/')) return CString();
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
    // Whole components are compared: "\a\..\b" is refused at its second component, while "\a..b"
    // passes. The min above makes the last component end at the text's end.
    if (rest.substr(start, end - start) == "..") return CString();
    start = end + 1;
  }
  return CString((std::string(clientHome ? clientHome : "") + std::string(rest)).c_str());
}

}  // namespace dawnpad
