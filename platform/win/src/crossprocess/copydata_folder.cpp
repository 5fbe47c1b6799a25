/*
 * Settles which folder the processes of one user share, and turns process ids into socket names
 * and back. The cross-process layer resolves the folder first and prepares it before it builds a
 * socket path in it. Nothing is remembered between calls, so the file system is looked at afresh
 * each time, and a process listed here may have ended by the time it is contacted.
 */
#include "crossprocess/copydata_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "win/log.h"

namespace win::detail::copydata {
namespace {

constexpr std::string_view kSocketSuffix = ".sock";
// The longest socket name: a pid of up to 10 digits and the suffix.
constexpr std::size_t kLongestSocketName = 10 + kSocketSuffix.size();

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool Refuse(const std::string& folder, const char* reason) {
  Log(LogLevel::Error, "windows of other processes are unreachable: folder " + folder + " " + reason);
  return false;
}

// All that precedes the suffix must be a positive number that fits a pid: 4321.sock gives 4321,
// while .sock, 12a.sock, -5.sock and 0.sock give nothing.
std::optional<pid_t> ProcessOfSocketName(std::string_view name) {
  if (!name.ends_with(kSocketSuffix)) return std::nullopt;
  name.remove_suffix(kSocketSuffix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

std::string ResolveFolder(const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  if (auto folder = EnvironmentValue("ZYL_WINDOWS_DIR"); !folder.empty()) return folder;
  if (auto runtime = EnvironmentValue("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime + "/zylwin";
  return "/tmp/zylwin-" + std::to_string(::geteuid());
}

bool PrepareFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    std::string reason = std::string("cannot be created: ") + std::strerror(errno);
    return Refuse(folder, reason.c_str());
  }
  struct stat status {};
  // lstat does not follow links, so a symbolic link to a directory is refused too.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return Refuse(folder, "is not a directory");
  if (status.st_uid != ::geteuid()) return Refuse(folder, "belongs to another user");
  if ((status.st_mode & 077) != 0) return Refuse(folder, "is open to other users (its mode must be 0700)");
  // One byte stays free for the terminating zero: with the 108-byte sun_path of Linux, a folder
  // path of 91 bytes fits (91 + 1 + 15 = 107) and one of 92 is refused.
  if (folder.size() + 1 + kLongestSocketName >= sizeof(sockaddr_un::sun_path)) {
    return Refuse(folder, "has a path too long for a socket");
  }
  return true;
}

bool FolderExists(const std::string& folder) {
  struct stat status {};
  return ::lstat(folder.c_str(), &status) == 0;
}

std::string SocketPath(const std::string& folder, pid_t pid) {
  return folder + "/" + std::to_string(pid) + std::string(kSocketSuffix);
}

std::vector<pid_t> OtherListeningProcesses(const std::string& folder) {
  std::vector<pid_t> processes;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
  if (!directory) return processes;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(directory.get())) {
    const auto pid = ProcessOfSocketName(entry->d_name);
    if (pid && *pid != self) processes.push_back(*pid);
  }
  return processes;
}

void RemoveSocketIfProcessGone(const std::string& folder, pid_t pid) {
  // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists, so ESRCH
  // alone removes the socket.
  if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(SocketPath(folder, pid).c_str());
}

}  // namespace win::detail::copydata
