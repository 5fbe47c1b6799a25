#include "win/path.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "win/clock.h"
#include "win/gbk.h"
#include "win/log.h"

namespace fs = std::filesystem;

namespace win {
namespace {

constexpr std::string_view kDefaultRootFolder = "zylroot";
constexpr const char* kRootVariable = "ZYL_ROOT";
constexpr char kDefaultDrive = 'c';

std::mutex rootMutex;
std::string root;  // guarded by rootMutex; empty until first needed
std::string currentFolder;  // guarded by rootMutex; a Windows path with a drive, empty when none is set

std::string AbsoluteFolder(std::string_view folder) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(folder), error).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // a trailing separator
  return path.string();
}

std::string DefaultRoot() {
  const char* fromEnvironment = std::getenv(kRootVariable);
  const bool set = fromEnvironment != nullptr && *fromEnvironment != '\0';
  return AbsoluteFolder(set ? std::string_view(fromEnvironment) : kDefaultRootFolder);
}

constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// UTF-8 names on disk: folding ASCII bytes never touches a multi-byte character.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The next '\' or '/' at or after `from`, skipping the second bytes of double-byte characters (0x5C is one).
std::size_t FindSeparator(std::string_view text, std::size_t from = 0) {
  for (std::size_t pos = from; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (IsSeparator(text[pos])) return pos;
  }
  return std::string_view::npos;
}

struct ParsedPath {
  std::optional<char> drive;  // lower-case letter; none for a relative path
  std::size_t leadingParents = 0;
  std::vector<std::string_view> components;  // GBK, without "", "." and ".."
};

void AddComponent(ParsedPath& parsed, std::string_view component) {
  if (component.empty() || component == ".") return;
  if (component != "..") {
    parsed.components.push_back(component);
  } else if (!parsed.components.empty()) {
    parsed.components.pop_back();
  } else if (!parsed.drive) {
    ++parsed.leadingParents;
  }
}

ParsedPath Parse(std::string_view path) {
  ParsedPath parsed;
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    parsed.drive = AsciiLower(path[0]);
    path.remove_prefix(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    parsed.drive = kDefaultDrive;
  }
  std::size_t start = 0;
  for (std::size_t end = FindSeparator(path); end != std::string_view::npos; end = FindSeparator(path, start)) {
    AddComponent(parsed, path.substr(start, end - start));
    start = end + 1;
  }
  AddComponent(parsed, path.substr(start));
  return parsed;
}

fs::path DriveFolder(char drive) { return fs::path(FileSystemRoot()) / std::string(1, drive); }

// The name under which `name` exists in `folder`, found without regard to ASCII case; none when missing.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder / name, error))) return name;
  std::optional<std::string> found;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::string candidate = entry->path().filename().string();
    if (EqualsIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) found = std::move(candidate);
  }
  return found;
}

std::string Resolve(const ParsedPath& parsed) {
  fs::path path = parsed.drive ? DriveFolder(*parsed.drive) : fs::path();
  for (std::size_t i = 0; i < parsed.leadingParents; ++i) path /= "..";
  bool existing = true;  // a component under a missing one is missing too
  for (std::string_view component : parsed.components) {
    std::string name = GbkToUtf8(component);
    if (existing) {
      std::optional<std::string> entry = FindEntry(path.empty() ? fs::path(".") : path, name);
      existing = entry.has_value();
      if (existing) name = std::move(*entry);
    }
    path /= name;
  }
  return path.empty() ? "." : path.string();
}

enum class DriveFolderPolicy { LeaveAsIs, CreateWhenMissing };

std::string CurrentFolder() {
  std::lock_guard lock(rootMutex);
  return currentFolder;
}

// The path with a relative one put under the current folder, when one is set.
std::string FromCurrentFolder(std::string_view windowsPath) {
  if (Parse(windowsPath).drive) return std::string(windowsPath);
  const std::string current = CurrentFolder();
  return current.empty() ? std::string(windowsPath) : current + "\\" + std::string(windowsPath);
}

// The absolute Windows path ("C:\a\b", "C:" for the drive) that a path names, or "" for a relative one.
std::string AbsoluteWindowsPath(std::string_view windowsPath) {
  const std::string full = FromCurrentFolder(windowsPath);
  const ParsedPath parsed = Parse(full);
  if (!parsed.drive) return {};
  std::string absolute{static_cast<char>(*parsed.drive - 'a' + 'A'), ':'};
  for (std::string_view component : parsed.components) absolute.append("\\").append(component);
  return absolute;
}

std::string Map(std::string_view windowsPath, DriveFolderPolicy policy) {
  windowsPath = windowsPath.substr(0, windowsPath.find('\0'));
  if (windowsPath.empty()) return {};
  const std::string full = FromCurrentFolder(windowsPath);
  const ParsedPath parsed = Parse(full);
  if (parsed.drive && policy == DriveFolderPolicy::CreateWhenMissing) {
    std::error_code ignored;  // a failure shows in the operation that follows
    fs::create_directories(DriveFolder(*parsed.drive), ignored);
  }
  return Resolve(parsed);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::atomic<unsigned> temporaryFileCounter{0};
constexpr int kTemporaryNameAttempts = 100;
constexpr mode_t kNewFilePermissions = 0666;  // less the umask
constexpr std::uint64_t kFileLockWaitMs = 5000;
constexpr DWORD kFileLockRetryMs = 1;
// A temporary file is ".~zyltmp.<writer's pid>.<counter>".  Its writer holds a lock on it from the moment it
// makes it until the file has its destination name or is gone: a file no one holds is no one's.  The pid keeps
// two writers' names apart (a clash of pids in two PID namespaces makes the second writer take another number).
constexpr std::string_view kTemporaryPrefix = ".~zyltmp.";

std::string TemporaryPathBeside(const std::string& path) {
  const std::string name =
      std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "." + std::to_string(temporaryFileCounter++);
  return (fs::path(path).parent_path() / name).string();
}

// The writer's pid in a temporary file's name; none for any other name.
std::optional<pid_t> TemporaryWriter(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '.' || pid <= 0)
    return std::nullopt;
  return pid;
}

std::atomic<FileLockPrimitive> fileLockPrimitive{nullptr};  // null: flock

std::mutex unlockedFoldersMutex;
std::set<std::string> unlockedFolders;  // guarded by unlockedFoldersMutex

// Says once per folder that the files of the folder at path are written without locks.
void NoteLocksNotOffered(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  {
    std::lock_guard lock(unlockedFoldersMutex);
    if (!unlockedFolders.insert(folder).second) return;
  }
  Log(LogLevel::Warning, "the file system of " + folder +
                             " offers no file locks: its files are saved without them, and two programs writing "
                             "one file there at once are not kept apart (the last save wins)");
}

// Whether path still names the file open as descriptor.
bool NamesOpenFile(const std::string& path, int descriptor) {
  struct stat named {}, opened {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

// Takes the writer's lock on the temporary file it just made at path; false when the writer must try another
// name.  A clean-up of another process may have found the file between its making and this lock, and removes
// it: the lock is then taken by that clean-up or the name is gone.  A lock refused for any other reason leaves
// no file behind.  Where locks are not offered at all the file is written unlocked: no clean-up can lock it
// either, so none removes it.
bool HoldNewTemporary(const std::string& path, int descriptor) {
  if (LockFile(descriptor, LOCK_EX | LOCK_NB) == 0) return NamesOpenFile(path, descriptor);
  const int error = errno;
  if (LocksNotOffered(error)) {
    NoteLocksNotOffered(path);
    return NamesOpenFile(path, descriptor);
  }
  if (error != EWOULDBLOCK && NamesOpenFile(path, descriptor)) ::unlink(path.c_str());
  return false;
}

// Removes the temporary file at path when no writer holds it: the lock, taken without waiting, decides, and the
// name is removed only while it names the locked file.  A writer holds its lock while it renames or removes its
// file, so a name is only ever removed by the one who holds its file.
void RemoveUnheldTemporary(const std::string& path) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int descriptor = ::open(path.c_str(), O_RDWR | kFlags);  // NFS locks only what is open for writing
  if (descriptor < 0 && errno == EACCES) descriptor = ::open(path.c_str(), O_RDONLY | kFlags);
  if (descriptor < 0) return;
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && LockFile(descriptor, LOCK_EX | LOCK_NB) == 0 &&
      NamesOpenFile(path, descriptor))
    ::unlink(path.c_str());
  ::close(descriptor);
}

std::mutex sweptFoldersMutex;
std::set<std::string> sweptFolders;  // guarded by sweptFoldersMutex

// Removes the temporary files that killed writers left in folder, the first time this process writes there.
// This process's own names are passed over: its threads hold theirs, and on NFS a lock is the process's, so
// a lock taken here would not show them.
void SweepStaleTemporaries(const fs::path& folder) {
  {
    std::lock_guard lock(sweptFoldersMutex);
    if (!sweptFolders.insert(folder.string()).second) return;
  }
  std::error_code error;
  for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::optional<pid_t> writer = TemporaryWriter(entry->path().filename().string());
    if (writer && *writer != ::getpid()) RemoveUnheldTemporary(entry->path().string());
  }
}

// The errors of a file system or kernel that can't rename without replacing (NFS answers EINVAL).
bool NoReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

int LockFile(int descriptor, int operation) {
  const FileLockPrimitive primitive = fileLockPrimitive.load();
  return primitive ? primitive(descriptor, operation) : ::flock(descriptor, operation);
}

void SetFileLockPrimitive(FileLockPrimitive primitive) { fileLockPrimitive = primitive; }

bool LocksNotOffered(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS; }

void SetFileSystemRoot(std::string linuxFolder) {
  std::string folder = AbsoluteFolder(linuxFolder);
  std::lock_guard lock(rootMutex);
  root = std::move(folder);
}

std::string FileSystemRoot() {
  std::lock_guard lock(rootMutex);
  if (root.empty()) root = DefaultRoot();
  return root;
}

std::string MapPath(std::string_view windowsPath) { return Map(windowsPath, DriveFolderPolicy::LeaveAsIs); }

std::string MapPathForCreate(std::string_view windowsPath) {
  return Map(windowsPath, DriveFolderPolicy::CreateWhenMissing);
}

std::FILE* OpenFile(std::string_view windowsPath, const char* fopenMode) {
  if (fopenMode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const bool writes = std::strpbrk(fopenMode, "wa+") != nullptr;
  const std::string path = writes ? MapPathForCreate(windowsPath) : MapPath(windowsPath);
  return std::fopen(path.c_str(), fopenMode);
}

std::FILE* OpenOrCreateFile(std::string_view windowsPath) {
  const std::string path = MapPathForCreate(windowsPath);
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "r+b");
  if (!file) ::close(descriptor);
  return file;
}

bool SetFileLength(std::FILE* file, long long length) {
  if (!file || length < 0) {
    errno = EINVAL;
    return false;
  }
  return std::fflush(file) == 0 && ::ftruncate(::fileno(file), static_cast<off_t>(length)) == 0;
}

PackedDateTime PackLocalDateTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return {(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday,
          local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec};
}

std::optional<FileStamp> GetFileStamp(std::string_view windowsPath) {
  const std::string path = MapPath(windowsPath);
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileStamp{static_cast<long long>(status.st_size), PackLocalDateTime(status.st_mtime)};
}

void SetCurrentFolder(std::string windowsPath) {
  std::string absolute = windowsPath.empty() ? std::string() : AbsoluteWindowsPath(windowsPath);
  std::lock_guard lock(rootMutex);
  currentFolder = std::move(absolute);
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && FindSeparator(name) == std::string_view::npos &&
         name.find(':') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> ReadWholeFile(const std::string& linuxPath) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(linuxPath.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[16384];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, count);
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (!NoReplaceUnsupported(errno) || ::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());  // when this fails, the old name stays as a second name of the same file
  return true;
}

FileWriteLock::FileWriteLock(std::string linuxPath, IfMissing ifMissing) : path_(std::move(linuxPath)) {
  const std::uint64_t deadline = CurrentClock().MonotonicMs() + kFileLockWaitMs;
  while (true) {
    descriptor_ = OpenOrMake(ifMissing);
    if (descriptor_ < 0) {
      held_ = ifMissing == IfMissing::Leave && errno == ENOENT;
      return;
    }
    if (!LockBefore(deadline)) {
      const int error = errno;
      const std::string why = error == EWOULDBLOCK ? std::string("is held by another process")
                                                   : "could not be locked (" + std::string(std::strerror(error)) + ")";
      Log(LogLevel::Error, "file " + path_ + " " + why + ": not written");
      if (error != EWOULDBLOCK) RemoveIfMadeHere();  // a holder's file stays its own
      errno = error;
      return;
    }
    if (NamesHeldFile()) {
      held_ = true;
      return;
    }
    ::close(descriptor_);  // replaced or removed while this waited: lock the file now there
    made_ = false;
  }
}

FileWriteLock::~FileWriteLock() {
  if (held_) RemoveIfMadeHere();
  if (descriptor_ >= 0) ::close(descriptor_);
}

// Made here and given nothing: nothing is left that was not there.
void FileWriteLock::RemoveIfMadeHere() const {
  struct stat opened {};
  if (made_ && NamesHeldFile() && ::fstat(descriptor_, &opened) == 0 && opened.st_size == 0) ::unlink(path_.c_str());
}

std::optional<std::string> FileWriteLock::Read() const {
  std::string bytes;
  char chunk[16384];
  for (off_t at = 0;;) {
    const ssize_t count = ::pread(descriptor_, chunk, sizeof chunk, at);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(count));
    at += count;
  }
}

// Opens the file O_RDWR where it may (NFS locks only what is open for writing), or makes it empty when it is
// missing and ifMissing says so.  A link at the name that leads nowhere is neither followed nor replaced (ELOOP).
int FileWriteLock::OpenOrMake(IfMissing ifMissing) {
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY;
  while (true) {
    const int descriptor = ::open(path_.c_str(), O_RDWR | kFlags);
    if (descriptor >= 0) return descriptor;
    if (errno == EACCES) return ::open(path_.c_str(), O_RDONLY | kFlags);
    if (errno != ENOENT || ifMissing == IfMissing::Leave) return -1;
    const int made = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, kNewFilePermissions);
    if (made >= 0 || errno != EEXIST) {
      made_ = made >= 0;
      return made;
    }
    struct stat named {};
    if (::lstat(path_.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
      errno = ELOOP;
      return -1;
    }
  }
}

// True when the lock is taken, or when the file system offers none (said once in the log).  False with errno
// EWOULDBLOCK when the holder kept it past the deadline.
bool FileWriteLock::LockBefore(std::uint64_t deadlineMs) const {
  while (LockFile(descriptor_, LOCK_EX | LOCK_NB) != 0) {
    if (LocksNotOffered(errno)) {
      NoteLocksNotOffered(path_);
      return true;
    }
    if (errno != EWOULDBLOCK || CurrentClock().MonotonicMs() >= deadlineMs) return false;
    Sleep(kFileLockRetryMs);
  }
  return true;
}

bool FileWriteLock::NamesHeldFile() const {
  struct stat named {}, opened {};
  return ::stat(path_.c_str(), &named) == 0 && ::fstat(descriptor_, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

AtomicFile::AtomicFile(std::string linuxPath, std::optional<mode_t> permissions) : path_(std::move(linuxPath)) {
  SweepStaleTemporaries(fs::path(path_).parent_path());
  // Made with the permissions it ends with (less the umask), so it is never open to more than the file it becomes.
  struct stat replaced {};
  if (!permissions && ::stat(path_.c_str(), &replaced) == 0) permissions = replaced.st_mode & 07777;
  const mode_t mode = permissions.value_or(kNewFilePermissions);
  for (int attempt = 0; attempt < kTemporaryNameAttempts && descriptor_ < 0; ++attempt) {
    temporaryPath_ = TemporaryPathBeside(path_);
    descriptor_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor_ < 0 && errno != EEXIST) break;
    if (descriptor_ >= 0 && !HoldNewTemporary(temporaryPath_, descriptor_)) {
      ::close(descriptor_);  // another's clean-up has it: it removes the name
      descriptor_ = -1;
    }
  }
  if (descriptor_ < 0) {
    temporaryPath_.clear();
    return;
  }
  if (permissions) ::fchmod(descriptor_, *permissions);  // the bits the umask took
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool AtomicFile::Commit(IfExists ifExists) {
  if (!IsOpen()) return false;
  // Renamed while still open and locked, so a clean-up never takes it for a dead writer's file.
  const bool placed = ::fsync(descriptor_) == 0 &&
                      (ifExists == IfExists::Fail ? RenameNoReplace(temporaryPath_, path_)
                                                  : ::rename(temporaryPath_.c_str(), path_.c_str()) == 0);
  const int error = errno;
  if (placed) temporaryPath_.clear();
  Discard();
  errno = error;
  return placed;
}

void AtomicFile::Discard() {
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());  // while it is still held
  temporaryPath_.clear();
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace win

namespace {

BOOL FailWith(int error) {
  errno = error;
  return FALSE;
}

}  // namespace

BOOL CreateDirectoryA(LPCSTR lpPathName, void* /*lpSecurityAttributes*/) {
  if (lpPathName == nullptr) return FailWith(EINVAL);
  return ::mkdir(win::MapPathForCreate(lpPathName).c_str(), 0777) == 0;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  if (lpFileName == nullptr) return FailWith(EINVAL);
  return ::unlink(win::MapPath(lpFileName).c_str()) == 0;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  struct stat status {};
  if (lpFileName == nullptr || ::stat(win::MapPath(lpFileName).c_str(), &status) != 0) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FailWith(EINVAL);
  const std::optional<std::string> bytes = win::ReadWholeFile(win::MapPath(lpExistingFileName));
  if (!bytes) return FALSE;
  const std::string destinationPath = win::MapPathForCreate(lpNewFileName);
  if (bFailIfExists && ::access(destinationPath.c_str(), F_OK) == 0) return FailWith(EEXIST);
  win::AtomicFile destination(destinationPath);
  using IfExists = win::AtomicFile::IfExists;
  return destination.Write(*bytes) && destination.Commit(bFailIfExists ? IfExists::Fail : IfExists::Replace);
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FailWith(EINVAL);
  const std::string source = win::MapPath(lpExistingFileName);
  const std::string destination = win::MapPathForCreate(lpNewFileName);
  return win::RenameNoReplace(source, destination);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName || !*lpPathName) {
    win::SetCurrentFolder({});
    return TRUE;
  }
  if (win::AbsoluteWindowsPath(lpPathName).empty()) return FailWith(EINVAL);
  if (GetFileAttributesA(lpPathName) != FILE_ATTRIBUTE_DIRECTORY) return FailWith(ENOENT);
  win::SetCurrentFolder(lpPathName);
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  const std::string current = win::CurrentFolder();
  if (current.empty()) return 0;
  if (!lpBuffer || nBufferLength <= current.size()) return static_cast<DWORD>(current.size() + 1);
  std::memcpy(lpBuffer, current.c_str(), current.size() + 1);
  return static_cast<DWORD>(current.size());
}
