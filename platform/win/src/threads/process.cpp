// The process list from /proc and program starts with posix_spawn (win/process.h).

#include "win/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <thread>

#include "threads/process_objects.h"
#include "win/copydata.h"
#include "win/gbk.h"
#include "win/path.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The executable's module handle; EnumProcessModules hands out only this one.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(std::uintptr_t{0x400000});

std::string ProcessFolder(pid_t pid) { return "/proc/" + std::to_string(pid); }

bool IsOwnUsersProcess(pid_t pid) {
  struct stat status {};
  // The stat also fails when the process is gone, which then counts as not the user's own.
  return ::stat(ProcessFolder(pid).c_str(), &status) == 0 && status.st_uid == ::getuid();
}

// "X:\a\b" for a Linux path under the drives' root (<root>/x/a/b); the Linux path itself otherwise.
std::string WindowsPathOf(const std::string& linuxPath) {
  const std::string root = win::FileSystemRoot();
  const fs::path relative = fs::path(linuxPath).lexically_relative(root);
  auto component = relative.begin();
  // A path outside the root becomes a relative one starting with "..", which the one-character
  // test already rejects. The emptiness tests must come first, before the component is read.
  if (relative.empty() || component == relative.end() || component->string().size() != 1 ||
      !std::islower(static_cast<unsigned char>(component->string()[0])) || *component == "..")
    return linuxPath;
  std::string windowsPath(1, static_cast<char>(std::toupper(static_cast<unsigned char>(component->string()[0]))));
  windowsPath += ":";
  for (++component; component != relative.end(); ++component) windowsPath += "\\" + component->string();
  // Only a letter and a colon means the path was the drive's own folder, which is written "C:\",
  // not "C:".
  if (windowsPath.size() == 2) windowsPath += "\\";
  return win::Utf8ToGbk(windowsPath);
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// The Linux path of the program to start, or false with the last error set.
bool ProgramFile(std::string_view windowsPath, std::string* linuxPath) {
  *linuxPath = win::MapPath(windowsPath);
  struct stat status {};
  if (linuxPath->empty() || ::stat(linuxPath->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return Fail(ERROR_FILE_NOT_FOUND);
  // Tested after the file is known to exist, so a missing program and one without execute
  // permission give different errors.
  if (::access(linuxPath->c_str(), X_OK) != 0) return Fail(ERROR_ACCESS_DENIED);
  return true;
}

// Reaps the started program when it ends and signals its handles.
void WatchChild(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    // Retried when a signal interrupts it. An ended child stays a zombie until reaped here, and
    // kill(pid, 0) still succeeds for it, so a waiter would not see the end before this call
    // returns.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    win::detail::NoteProcessEnded(pid);
  }).detach();
}

bool Spawn(const std::string& program, const std::vector<std::string>& words, const std::string& folder,
           bool inheritHandles, pid_t* pid) {
  std::vector<char*> argv;
  // The pointers borrow from `words`, which must stay unchanged until posix_spawn returns.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Closes descriptors 3 and up in the child only; standard input, output and error stay open.
  if (!inheritHandles) posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const int result = ::posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number and need not set errno, so `result` is what is examined.
  if (result != 0) return Fail(result == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
  return true;
}

}  // namespace

BOOL EnumProcesses(DWORD* processIds, DWORD bytes, DWORD* bytesReturned) {
  if (!processIds || !bytesReturned) return FALSE;
  const DWORD room = bytes / sizeof(DWORD);
  DWORD count = 0;
  std::error_code error;
  // If /proc cannot be opened, the iterator starts at its end and the call succeeds with an empty
  // list.
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    DWORD pid = 0;
    const auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a number: "1234" is a process, while "self" and a name like "12ab"
    // are passed over.
    if (parsed != std::errc{} || end != name.data() + name.size()) continue;
    // A full buffer cuts the list short without an error, so a caller that gets back as many bytes
    // as it offered may have missed processes.
    if (count == room) break;
    processIds[count++] = pid;
  }
  *bytesReturned = count * sizeof(DWORD);
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  const auto pid = static_cast<pid_t>(processId);
  // Signal 0 delivers nothing and only tests for existence. A process of another user fails with
  // EPERM, not ESRCH, and is refused below as access denied. Id 0 is excluded because kill would
  // take it as the caller's own process group.
  if (processId == 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsOwnUsersProcess(pid)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return win::detail::AddProcessObject(pid);
}

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, DWORD* bytesNeeded) {
  if (!win::detail::ProcessOfHandle(process) || !bytesNeeded) return FALSE;
  *bytesNeeded = sizeof(HMODULE);
  if (modules && bytes >= sizeof(HMODULE)) modules[0] = kProgramModule;
  return TRUE;
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size) {
  const pid_t pid = win::detail::ProcessOfHandle(process);
  if (!pid || !fileName || size == 0 || (module && module != kProgramModule)) return 0;
  std::error_code error;
  const fs::path program = fs::read_symlink(ProcessFolder(pid) + "/exe", error);
  if (error) return 0;
  const std::string path = WindowsPathOf(program.string());
  // Leaves room for the terminator; `size` is at least 1 here, so the subtraction cannot wrap.
  // With size 4, "C:\a.exe" is cut to "C:\" and 3 is returned.
  const std::size_t length = std::min<std::size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), length);
  fileName[length] = '\0';
  return static_cast<DWORD>(length);
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, void*, void*, BOOL inheritHandles, DWORD, void*,
                    LPCSTR currentDirectory, STARTUPINFOA*, PROCESS_INFORMATION* processInformation) {
  std::vector<std::string> words = win::SplitCommandLine(commandLine ? commandLine : "");
  const std::string programPath = applicationName ? applicationName : words.empty() ? "" : words.front();
  // Keeps argv[0] present when only the application name was given.
  if (words.empty()) words.push_back(programPath);
  std::string program;
  if (!processInformation || !ProgramFile(programPath, &program)) return FALSE;
  std::string folder;
  if (currentDirectory) {
    folder = win::MapPath(currentDirectory);
    std::error_code error;
    // Checked before the start because Spawn would report a bad folder as a missing file.
    if (!fs::is_directory(folder, error)) return Fail(ERROR_PATH_NOT_FOUND);
  }
  pid_t pid = 0;
  if (!Spawn(program, words, folder, inheritHandles != FALSE, &pid)) return FALSE;
  // The child may end before the handles below exist, and NoteProcessEnded then finds none to
  // mark; Process::IsSignaled still notices through kill that the process is gone. The process and
  // thread handles are separate objects for the same pid, so closing one leaves the other usable.
  WatchChild(pid);
  *processInformation = {win::detail::AddProcessObject(pid), win::detail::AddProcessObject(pid),
                         static_cast<DWORD>(pid), static_cast<DWORD>(pid)};
  return TRUE;
}

namespace win {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  for (;;) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos >= line.size()) return words;
    std::string word;
    bool quoted = false;
    while (pos < line.size() && (quoted || !isBlank(line[pos]))) {
      std::size_t backslashes = 0;
      while (pos < line.size() && line[pos] == '\\') ++backslashes, ++pos;
      if (pos < line.size() && line[pos] == '"') {
        // Backslashes are special only before a quote: each pair gives one, and an odd one left
        // over makes the quote literal. Three backslashes and a quote thus give one backslash and
        // a quote character.
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
        } else if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
          // A doubled quote inside a quoted part stands for one quote and the part stays open;
          // both are skipped, one here and one below.
          word += '"';
          ++pos;
        } else {
          quoted = !quoted;
        }
        ++pos;
      } else {
        word.append(backslashes, '\\');
        if (pos < line.size() && (quoted || !isBlank(line[pos]))) word += line[pos++];
      }
    }
    // Added even when empty, so `""` passes an empty argument; an unclosed quote runs to the end
    // of the line.
    words.push_back(std::move(word));
  }
}

}  // namespace win
