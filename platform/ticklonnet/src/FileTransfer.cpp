#include "FileTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "win/gbk.h"
#include "win/path.h"
#include "win/window.h"

namespace kivnet {
namespace {

constexpr int kDateNow = -1;
// Numbered names tried for a file whose name is taken, before giving up.
constexpr int kMaxNumberedNames = 9999;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The modification stamp, packed as the host's file functions take it.
std::pair<int, int> PackedStamp(std::time_t modified) {
  std::tm local{};
  localtime_r(&modified, &local);
  const int year = local.tm_year + 1900;
  const int time = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  if (year < 1970) return {kDateNow, 0};
  return {year * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday, time};
}

// The longest file name the file system takes, in bytes of its UTF-8 form.
constexpr std::size_t kMaxNameBytes = 255;

std::size_t Utf8Size(std::string_view gbk) { return win::GbkToUtf8(gbk).size(); }

// The longest start of a GBK text, cut at a character boundary, whose UTF-8 form takes at most `bytes`.
std::string_view FirstBytesOf(std::string_view text, std::size_t bytes) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < text.size();) {
    const std::size_t length = win::GbkCharLength(text, end);
    taken += Utf8Size(text.substr(end, length));
    if (taken > bytes) break;
    end += length;
  }
  return text.substr(0, end);
}

// The name to try: the bare name, or for number 1 on name(number).ext (name(number) without an extension).  The
// stem is cut so the name fits kMaxNameBytes, and the extension too where it leaves no room for the stem's first
// character, each on a character boundary; nullopt when the number alone leaves no room.
std::optional<std::string> CandidateName(std::string_view bareName, int number) {
  const std::size_t dot = bareName.rfind('.');  // '.' is never the second byte of a GBK character
  const std::size_t stemEnd = dot == std::string_view::npos || dot == 0 ? bareName.size() : dot;
  const std::string_view wholeStem = bareName.substr(0, stemEnd);
  const std::string mark = number == 0 ? std::string() : "(" + std::to_string(number) + ")";
  if (wholeStem.empty()) return std::nullopt;
  const std::size_t firstCharSize = Utf8Size(wholeStem.substr(0, win::GbkCharLength(wholeStem, 0)));
  if (Utf8Size(mark) + firstCharSize > kMaxNameBytes) return std::nullopt;
  const std::string_view extension =
      FirstBytesOf(bareName.substr(stemEnd), kMaxNameBytes - Utf8Size(mark) - firstCharSize);
  const std::string tail = mark + std::string(extension);
  return std::string(FirstBytesOf(wholeStem, kMaxNameBytes - Utf8Size(tail))) + tail;
}

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += '\\';
  return path + std::string(name);
}

// Creates the file only when nothing exists there.  False with errno set otherwise.
bool CreateNewFile(const std::string& windowsPath) {
  const int descriptor =
      ::open(win::MapPathForCreate(windowsPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

}  // namespace

std::string_view BareNameOf(std::string_view windowsPath) {
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < windowsPath.size(); pos += win::GbkCharLength(windowsPath, pos)) {
    if (IsSeparator(windowsPath[pos])) start = pos + 1;
  }
  return windowsPath.substr(start);
}

bool NamesFile(std::string_view windowsPath, std::string_view file) {
  return !file.empty() &&
         (win::GbkEqualsIgnoreCase(windowsPath, file) || win::GbkEqualsIgnoreCase(BareNameOf(windowsPath), file));
}

std::optional<SourceFile> SourceFile::Open(std::string_view windowsPath, KivNetResult* why) {
  const int descriptor = ::open(win::MapPath(windowsPath).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (descriptor >= 0) ::close(descriptor);
    *why = KivNetResult::Unreadable;
    return std::nullopt;
  }
  if (status.st_size >= INT_MAX) {
    ::close(descriptor);
    *why = KivNetResult::TooLarge;
    return std::nullopt;
  }
  const auto [date, time] = PackedStamp(status.st_mtime);
  return SourceFile(descriptor, static_cast<int>(status.st_size), date, time);
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_size(other.m_size),
      m_date(other.m_date),
      m_time(other.m_time) {}

SourceFile::~SourceFile() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

bool SourceFile::ReadNext(BYTE* into, std::size_t count) {
  while (count > 0) {
    const ssize_t got = ::read(m_descriptor, into, count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

std::unique_ptr<BYTE[]> SourceFile::ReadAll() {
  auto bytes = std::make_unique_for_overwrite<BYTE[]>(static_cast<std::size_t>(m_size));
  if (!ReadNext(bytes.get(), static_cast<std::size_t>(m_size))) return nullptr;
  return bytes;
}

std::optional<std::string> ClaimReceivePath(std::string_view folder, std::string_view bareName) {
  if (!win::IsPlainFileName(bareName)) return std::nullopt;
  std::error_code ignored;  // a folder that can't be made shows as the file that can't be created
  std::filesystem::create_directories(win::MapPathForCreate(folder), ignored);
  for (int number = 0; number <= kMaxNumberedNames; ++number) {
    const std::optional<std::string> name = CandidateName(bareName, number);
    if (!name) return std::nullopt;
    const std::string path = InFolder(folder, *name);
    if (CreateNewFile(path)) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void ReleaseReceivePath(const std::string& windowsPath) {
  const std::string linuxPath = win::MapPath(windowsPath);
  struct stat status {};
  if (::stat(linuxPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
    ::unlink(linuxPath.c_str());
  }
}

std::unique_ptr<FILE_EVENT> NewFileEvent(std::string_view peer, std::string_view path) {
  auto event = std::make_unique<FILE_EVENT>();
  event->strPeerAddress = CString(peer);
  event->strFilePath = CString(path);
  return event;
}

void PostFileEvent(HWND window, int kind, std::unique_ptr<FILE_EVENT> event) {
  if (window == nullptr) return;
  if (::PostMessageA(window, CKivNetwork::kMsgFileEvent, reinterpret_cast<WPARAM>(event.get()), kind)) {
    event.release();  // the window deletes it
  }
}

}  // namespace kivnet
