// The pieces of a file transfer that touch files and windows: the sender's file, where an arriving file
// lands, and the file events posted to a session's window.  Private to the library.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNetwork.h"
#include "win/types.h"

namespace kivnet {

// Bytes read and reported per step of a transfer.
constexpr std::size_t kTransferChunkSize = 256 * 1024;

// The last component of a Windows path (after its last '\' or '/'); the whole path when it has none.
std::string_view BareNameOf(std::string_view windowsPath);

// Whether `file` names the file at windowsPath: the whole path or its bare name, ASCII letters in any case.
bool NamesFile(std::string_view windowsPath, std::string_view file);

// A sender's file, open for reading from the moment it is sent until the transfer ends.
class SourceFile {
 public:
  // Opens a regular file (a Windows path).  nullopt with *why set when it can't be read (Unreadable) or is
  // larger than an event can carry (TooLarge).
  static std::optional<SourceFile> Open(std::string_view windowsPath, KivNetResult* why);

  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&& other) = delete;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile();

  int Size() const { return m_size; }
  // The modification stamp as the file functions of the host take it: local date packed yyyymmdd (-1, "now",
  // when the stamp lies before 1970) and local time packed hhmmss.
  int Date() const { return m_date; }
  int Time() const { return m_time; }

  // Reads the next `count` bytes into `into`.  False when the file ended early or a read failed.
  bool ReadNext(BYTE* into, std::size_t count);
  // The whole file in a buffer made with new[]; null when a read failed.
  std::unique_ptr<BYTE[]> ReadAll();

 private:
  SourceFile(int descriptor, int size, int date, int time)
      : m_descriptor(descriptor), m_size(size), m_date(date), m_time(time) {}

  int m_descriptor;
  int m_size;
  int m_date;
  int m_time;
};

// Where a file that nobody asked for lands: the bare name in the receive folder (both Windows paths), or, when
// a file of that name exists, the name with "(1)", "(2)"... before its extension.  The folder is made when
// missing, and the path is claimed by creating it empty, so two files arriving one after the other never get
// the same path.  nullopt when the bare name is not a plain file name (IsPlainFileName) or nothing could be
// claimed.
std::optional<std::string> ClaimReceivePath(std::string_view folder, std::string_view bareName);
// Gives back a claimed path that received nothing: removes the empty file, unless something was written to it.
void ReleaseReceivePath(const std::string& windowsPath);

// A new event about the file `path` of the peer at `peer`, without data.
std::unique_ptr<FILE_EVENT> NewFileEvent(std::string_view peer, std::string_view path);
// Posts the event to the window (CKivNetwork::kMsgFileEvent, lParam the kind), which then owns it; frees it
// when there is no window or the window is gone.
void PostFileEvent(HWND window, int kind, std::unique_ptr<FILE_EVENT> event);

}  // namespace kivnet
