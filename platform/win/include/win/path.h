// Windows paths and the kernel's file functions.
//
// The system names files with Windows paths in GBK ("C:\ZylQor\zylconfig\qqconfig\config.ini") and keeps them
// so in texts, settings and records.  They are mapped to Linux paths only where a file is touched:
//
// - drive "X:" is the folder <root>/x (letter in lower case); a path that starts with a separator is on
//   drive C; a drive-relative "C:name" is taken as "C:\name";
// - '\' and '/' both separate components; empty and "." components are dropped;
// - ".." removes the component before it and never climbs above the drive folder; in a relative path the
//   leading ".." that have nothing to remove stay, since the current directory sits anywhere;
// - a relative path resolves from the current folder (SetCurrentDirectoryA, a Windows path the host sets inside
//   the client home, so "..\zylconfig" is the client home's); until one is set it stays relative to the Linux
//   current directory;
// - each component that exists is found without regard to ASCII case, as Windows does, so "ZylConfig"
//   finds an existing "zylconfig"; where several names match, the exact spelling wins, else the first in
//   byte order; components that don't exist yet keep the spelling given;
// - names become UTF-8 (a byte that is not GBK becomes '?').
//
// The root is set by the host (SetFileSystemRoot).  Until then it is $ZYL_ROOT when that is set and not
// empty, else the folder "zylroot" in the current directory, taken when the root is first needed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// Makes linuxFolder (absolute, or relative to the current directory at this call) the root of the drives.
void SetFileSystemRoot(std::string linuxFolder);
// The absolute Linux folder the drives live in.
std::string FileSystemRoot();

// The Linux path (UTF-8) of a Windows path.  The path ends at its first NUL; an empty path maps to "".
std::string MapPath(std::string_view windowsPath);
// MapPath for a file or folder about to be created: the drive folder (<root>/x) is made when missing, since on
// Windows a drive exists before any program runs.  Nothing else is created.
std::string MapPathForCreate(std::string_view windowsPath);

// fopen over MapPath (MapPathForCreate when the mode writes).  Null with errno set when it fails.  There is no
// text mode: "rt" reads the bytes as they are.
std::FILE* OpenFile(std::string_view windowsPath, const char* fopenMode);

// Opens for reading and writing, shared with every other opener, and creates the file (read and write
// permission) when it is missing; never truncates.  Null with errno set when it fails.
std::FILE* OpenOrCreateFile(std::string_view windowsPath);
// Cuts an open file at `length` bytes (or extends it with zeros), after flushing what is buffered.  False with
// errno set when it fails.
bool SetFileLength(std::FILE* file, long long length);

// A moment as local packed date (year * 10000 + month * 100 + day) and packed time (hour * 10000 + minute * 100
// + second).
struct PackedDateTime {
  int date = 0;
  int time = 0;
};
PackedDateTime PackLocalDateTime(std::time_t moment);
// A file's length and its last write as local packed date and time; nullopt when it is missing or a folder.
struct FileStamp {
  long long length = 0;
  PackedDateTime written;
};
std::optional<FileStamp> GetFileStamp(std::string_view windowsPath);

// Whether a name that came from outside (a server, a peer, a file) names an entry directly inside a folder:
// not empty, not "." or "..", no separator, no drive or stream colon, no NUL.
bool IsPlainFileName(std::string_view name);

// The bytes of the file at linuxPath (a Linux path).  nullopt when it can't be read; errno then tells why
// (ENOENT when it is missing, EISDIR for a folder).
std::optional<std::string> ReadWholeFile(const std::string& linuxPath);

// Renames the file at from (a Linux path) to to unless to exists (false, errno EEXIST).  Where the file system
// or kernel can't rename so (NFS refuses with EINVAL), the file gets the name to as a hard link, which never
// replaces either, and loses from.  False with errno set when it fails.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The lock primitive every file lock of the platform is taken with (flock(2)'s contract): flock by default.  A
// test puts in one that refuses, as a file system without a lock service does; null restores flock.
using FileLockPrimitive = int (*)(int descriptor, int operation);
void SetFileLockPrimitive(FileLockPrimitive primitive);
// Takes or gives back a lock on an open file through the primitive in force.
int LockFile(int descriptor, int operation);
// Whether a lock refused with error says the file system offers no locks at all (an NFS home whose lock
// service does not answer), as opposed to EWOULDBLOCK, a lock another holds.
bool LocksNotOffered(int error);

// A file locked (flock) against the writers of other processes for one change that reads it and writes it
// anew or in place, so two processes' changes never undo each other.  Every writer of the file takes it
// first and keeps it until its change is in place (a file written anew has its name).  Taking it waits for the
// holder; a writer that gets the lock of a file that another one replaced or removed meanwhile locks the file
// now at the name.  A holder that keeps it past five seconds of the platform clock (a stopped process) is not
// waited for: Held is false and the log says so.  The threads of one process each take their own.
//
// A missing file is made empty (IfMissing::Make) so that its first two writers queue like any others; made
// and left empty (the change failed or changed nothing), it is removed again with the lock.  With
// IfMissing::Leave a missing file is held by no one and Held is true: the writer finds it missing itself.
// Where locks are the process's (NFS), closing any other descriptor of the file drops the lock: read it
// through Read.  Where the file system offers no locks at all (ENOLCK, EOPNOTSUPP: an NFS home whose lock
// service does not answer), the file is held without one: Held is true, the log says once per folder that
// two writers there are not kept apart, and the last of two overlapping changes wins.
class FileWriteLock {
 public:
  enum class IfMissing { Make, Leave };

  FileWriteLock(std::string linuxPath, IfMissing ifMissing);
  ~FileWriteLock();
  FileWriteLock(const FileWriteLock&) = delete;
  FileWriteLock& operator=(const FileWriteLock&) = delete;

  // False when the file could not be locked: the change must not be made.
  bool Held() const { return held_; }
  // The file's bytes, read through the locked descriptor; nullopt (errno set) when reading fails or no file is
  // held.
  std::optional<std::string> Read() const;
  // The locked descriptor (open for reading and writing where the file allows), for a holder that reads or
  // writes the file in place; -1 when no file is held.  Owned by the lock: never closed by the holder.
  int Descriptor() const { return held_ ? descriptor_ : -1; }

 private:
  int OpenOrMake(IfMissing ifMissing);
  bool LockBefore(std::uint64_t deadlineMs) const;
  bool NamesHeldFile() const;
  void RemoveIfMadeHere() const;

  std::string path_;
  int descriptor_ = -1;
  bool made_ = false;
  bool held_ = false;
};

// A file written under a temporary name beside its destination and put in place in one step, so a crash
// midway leaves the old file or the new one, never a mix.  Until Commit succeeds, the destination is
// untouched and the temporary file is removed with the object.  A new file gets the usual permissions (0666
// less the umask) and a replaced file keeps its own, unless the writer names them; the temporary file has them
// from the start, so it is never open to more than the file it becomes.
//
// The temporary file (".~zyltmp.<pid>.<n>") is its writer's alone: made only when the name is free, and locked
// (flock) by its writer until it has its destination name or is gone.  A writer killed midway leaves it, and the
// lock goes with the writer: the first AtomicFile of a process in a folder removes the temporary files there
// that no one holds, whatever pid their names carry (a writer in another PID namespace has a pid that means
// nothing here), and leaves the ones named with its own pid to its own threads.  A temporary file whose lock
// is refused is removed at once.  Where the file system offers no locks, the file is written unlocked (the
// rename still puts it in place in one step; the log says so once per folder), and a killed writer's file
// stays, since no clean-up can tell it from a live one.
class AtomicFile {
 public:
  enum class IfExists { Replace, Fail };

  // linuxPath is the destination's Linux path.
  explicit AtomicFile(std::string linuxPath, std::optional<mode_t> permissions = std::nullopt);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False when the temporary file could not be created (errno tells why); the other calls then fail too.
  bool IsOpen() const { return descriptor_ >= 0; }
  bool Write(std::string_view bytes);
  // The temporary file's Linux path, for a writer that can write only by name (a library): it writes the file
  // there in place (never replacing it by another), in place of Write.
  const std::string& TemporaryPath() const { return temporaryPath_; }
  // Flushes the data to the disk and gives the file its destination name.
  bool Commit(IfExists ifExists);

 private:
  void Discard();

  std::string path_;
  std::string temporaryPath_;
  int descriptor_ = -1;
};

}  // namespace win

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

// The kernel's file functions over MapPath, with the Windows results: TRUE/FALSE, errno set on failure.
// Security attributes are accepted for the signature's sake.

// Creates one folder; fails when it exists or its parent is missing.
BOOL CreateDirectoryA(LPCSTR lpPathName, void* lpSecurityAttributes);
// Deletes a file; fails for a folder.
BOOL DeleteFileA(LPCSTR lpFileName);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for a file, INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Copies a file's bytes; the destination, when replaced, is replaced in one step.  With bFailIfExists it fails
// when the destination exists.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// Renames a file or folder; fails when the destination exists.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);

// The current folder that relative paths resolve from: an existing folder, given absolute or relative to the
// current one.  An empty or null path forgets it (relative paths go back to the Linux current directory).
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// Copies the current folder (absolute, no trailing separator) with its NUL and returns its length; when the
// buffer is too small, returns the size needed and copies nothing; 0 when none is set.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

namespace win {
// Sets the current folder without looking at the disk (the host, before the folder may exist); "" forgets it.
void SetCurrentFolder(std::string windowsPath);
}  // namespace win

inline BOOL SetCurrentDirectory(LPCSTR lpPathName) { return SetCurrentDirectoryA(lpPathName); }
inline DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer) {
  return GetCurrentDirectoryA(nBufferLength, lpBuffer);
}
inline BOOL CreateDirectory(LPCSTR lpPathName, void* lpSecurityAttributes) {
  return CreateDirectoryA(lpPathName, lpSecurityAttributes);
}
inline BOOL DeleteFile(LPCSTR lpFileName) { return DeleteFileA(lpFileName); }
inline DWORD GetFileAttributes(LPCSTR lpFileName) { return GetFileAttributesA(lpFileName); }
inline BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  return CopyFileA(lpExistingFileName, lpNewFileName, bFailIfExists);
}
inline BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileA(lpExistingFileName, lpNewFileName);
}
