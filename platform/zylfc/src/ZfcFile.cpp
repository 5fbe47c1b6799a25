/*
 * Reads, writes, describes and copies whole files that carry a packed local date and time. A path
 * starting with "qor:" names a file in the server store, any other path a local one, and ReadAny
 * and WriteAny choose the side. The methods that take a server flag first check that it agrees
 * with the form of the path. SetServerFileStore has to supply a store first; without one, server
 * reads and writes fail. A write needs a stamp that names a real moment.
 */
#include "zylfc/ZfcFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>

#include "Crc32.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/path.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace zylfc {
namespace {

constexpr std::string_view kServerPrefix = "qor:";

// Holds the pointer without owning the store, which must outlive the calls that use it.
std::atomic<ServerFileStore*> g_serverFileStore{nullptr};

FileStamp PackLocalTime(const std::tm& local) {
  // tm counts years from 1900 and months from 0. 5 March 2024, 09:07:03 packs to 20240305 and
  // 90703.
  return {(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday,
          local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec};
}

FileStamp StampOf(std::time_t when) {
  const win::PackedDateTime packed = win::PackLocalDateTime(when);
  return {packed.date, packed.time};
}

// The moment a packed local date and time name; nullopt for a date or time that doesn't exist.
std::optional<std::time_t> MomentOf(FileStamp stamp) {
  if (stamp.date < 19700101 || stamp.date > 99991231 || stamp.time < 0 || stamp.time > 235959) return std::nullopt;
  std::tm local{};
  // Undoes the packing: 20240305 gives year 124, month 2 and day 5.
  local.tm_year = stamp.date / 10000 - 1900;
  local.tm_mon = stamp.date / 100 % 100 - 1;
  local.tm_mday = stamp.date % 100;
  local.tm_hour = stamp.time / 10000;
  local.tm_min = stamp.time / 100 % 100;
  local.tm_sec = stamp.time % 100;
  // Minus one lets mktime find out whether daylight saving time applies at that moment.
  local.tm_isdst = -1;
  std::tm normalised = local;
  const std::time_t moment = std::mktime(&normalised);
  // Packing the result again shows whether mktime had to move anything. An hour skipped when the
  // clocks go forward is refused this way too.
  const FileStamp again = PackLocalTime(normalised);
  // mktime moves Feb 30 to Mar 2 and 12:60 to 13:00; such stamps name no moment.
  if (moment == -1 || again.date != stamp.date || again.time != stamp.time) return std::nullopt;
  return moment;
}

bool IsServerPath(std::string_view path) {
  return path.size() >= kServerPrefix.size() &&
         win::GbkEqualsIgnoreCase(path.substr(0, kServerPrefix.size()), kServerPrefix);
}

std::optional<StampedFile> ReadLocal(std::string_view path) {
  const std::string linuxPath = win::MapPath(path);
  struct stat status {};
  // Lengths are handed out as int, and read_ZfcFile adds a terminator byte, so the size must stay
  // below INT_MAX. Folders and devices are refused.
  if (stat(linuxPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size >= INT_MAX)
    return std::nullopt;
  std::optional<std::string> bytes = win::ReadWholeFile(linuxPath);
  // The file may have grown since stat, so the size is checked again on the bytes really read.
  if (!bytes || bytes->size() >= INT_MAX) return std::nullopt;
  return StampedFile{std::move(*bytes), StampOf(status.st_mtime)};
}

bool WriteLocal(std::string_view path, const StampedFile& file) {
  const std::optional<std::time_t> moment = MomentOf(file.stamp);
  // Checked before the disk is touched, so a bad stamp leaves an existing file as it was.
  if (!moment) return false;
  const std::string linuxPath = win::MapPathForCreate(path);
  win::AtomicFile out(linuxPath);
  if (!out.Write(file.bytes) || !out.Commit(win::AtomicFile::IfExists::Replace)) return false;
  // The file's times carry the stamp. The second one is the modification time, from which
  // ReadLocal makes the stamp again, so this has to follow the commit that puts the file in place.
  const struct timespec times[2] = {{*moment, 0}, {*moment, 0}};
  return utimensat(AT_FDCWD, linuxPath.c_str(), times, 0) == 0;
}

std::optional<StampedFile> ReadServer(std::string_view path) {
  std::optional<ServerFileName> name = ParseServerFileName(path);
  // Loaded once, so that the null check and the call use the same store even if another thread
  // replaces it in between.
  ServerFileStore* store = g_serverFileStore.load();
  if (!name || !store) return std::nullopt;
  return store->Read(*name);
}

bool WriteServer(std::string_view path, const StampedFile& file) {
  std::optional<ServerFileName> name = ParseServerFileName(path);
  ServerFileStore* store = g_serverFileStore.load();
  return name && store && MomentOf(file.stamp) && store->Write(*name, file);
}

std::optional<StampedFile> ReadAny(std::string_view path) {
  return IsServerPath(path) ? ReadServer(path) : ReadLocal(path);
}

bool WriteAny(std::string_view path, const StampedFile& file) {
  return IsServerPath(path) ? WriteServer(path, file) : WriteLocal(path, file);
}

// A nonzero flag needs the prefix and a zero flag forbids it; a null path matches neither.
bool FormMatches(LPCSTR path, int server) { return path && IsServerPath(path) == (server != 0); }

// Files are handled whole, so -1 and 0 are taken alike and any other offset is refused.
bool IsWholeFileOffset(int offset) { return offset == -1 || offset == 0; }

}  // namespace

std::optional<ServerFileName> ParseServerFileName(std::string_view path) {
  if (!IsServerPath(path)) return std::nullopt;
  std::string_view rest = path.substr(kServerPrefix.size());
  std::string parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // In GBK the second byte of a character can equal a backslash, so a plain byte search could
    // split a character. The third part takes the rest: "qor:a\b\c.zfc" gives "a", "b" and
    // "c.zfc".
    const std::size_t separator = i < 2 ? win::FindGbkChar(rest, '\\') : std::string_view::npos;
    if (i < 2 && separator == std::string_view::npos) return std::nullopt;
    parts[i] = std::string(rest.substr(0, separator));
    if (!win::IsPlainFileName(parts[i])) return std::nullopt;
    rest = separator == std::string_view::npos ? std::string_view{} : rest.substr(separator + 1);
  }
  return ServerFileName{std::move(parts[0]), std::move(parts[1]), std::move(parts[2])};
}

void SetServerFileStore(ServerFileStore* store) { g_serverFileStore.store(store); }

FileStamp CurrentFileStamp() { return StampOf(win::CurrentClock().TimeOfDay()); }

}  // namespace zylfc

char* CZylDataChannelCtrl::read_ZfcFile(LPCSTR path, int offset, int* length, int* date, int* time, int, int server) {
  if (!zylfc::FormMatches(path, server) || !zylfc::IsWholeFileOffset(offset)) return nullptr;
  std::optional<zylfc::StampedFile> file = zylfc::ReadAny(path);
  // ReadLocal has already limited the size; this covers what a server store returns.
  if (!file || file->bytes.size() >= INT_MAX) return nullptr;
  // The caller owns the array and must release it with delete[]. The extra zero byte isn't counted
  // in the length: 3 bytes of content give 4 allocated and a length of 3.
  char* buffer = new char[file->bytes.size() + 1];
  std::memcpy(buffer, file->bytes.data(), file->bytes.size());
  buffer[file->bytes.size()] = '\0';
  if (length) *length = static_cast<int>(file->bytes.size());
  if (date) *date = file->stamp.date;
  if (time) *time = file->stamp.time;
  return buffer;
}

int CZylDataChannelCtrl::write_ZfcFile(LPCSTR path, const void* data, int offset, int length, int date, int time,
                                       LPCSTR, int server) {
  if (!zylfc::FormMatches(path, server) || !zylfc::IsWholeFileOffset(offset) || length < 0 || (!data && length > 0))
    return 0;
  // A date of -1 asks for the current moment, and the time argument is then ignored.
  const zylfc::FileStamp stamp = date == -1 ? zylfc::CurrentFileStamp() : zylfc::FileStamp{date, time};
  zylfc::StampedFile file{
      length > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)) : std::string(),
      stamp};
  return zylfc::WriteAny(path, file) ? 1 : 0;
}

BOOL CZylDataChannelCtrl::getinfo_ZfcFile(LPCSTR path, int* length, int* date, int* time, int server) {
  if (!zylfc::FormMatches(path, server)) return FALSE;
  // Goes through the same full read as read_ZfcFile, so asking for the size costs as much as
  // loading the file.
  std::optional<zylfc::StampedFile> file = zylfc::ReadAny(path);
  if (!file) return FALSE;
  if (length) *length = static_cast<int>(file->bytes.size());
  if (date) *date = file->stamp.date;
  if (time) *time = file->stamp.time;
  return TRUE;
}

BOOL CZylDataChannelCtrl::saveas_ZfcFile(LPCSTR source, LPCSTR destination, int) {
  if (!source || !destination) return FALSE;
  std::optional<zylfc::StampedFile> file = zylfc::ReadAny(source);
  // Each path picks its own side by its prefix, so this also copies between disk and server. The
  // source's stamp goes with the bytes.
  return file && zylfc::WriteAny(destination, *file) ? TRUE : FALSE;
}

DWORD CZylDataChannelCtrl::CalCRC(const void* data, int length) {
  if (!data || length <= 0) return 0;
  return zylfc::Crc32(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length)));
}
