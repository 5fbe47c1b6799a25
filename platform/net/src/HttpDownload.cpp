#include "net/HttpDownload.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "TextUtil.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/window.h"

namespace {

constexpr std::size_t kReaderSize = 10240;
constexpr std::size_t kBlockSize = 10240;
// A header longer than this is not an answer worth waiting for.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr WPARAM kProgressWParam = 2;
constexpr std::int32_t kProgressStart = 2;
constexpr std::int32_t kProgressBegin = 1;
constexpr std::int32_t kProgressBlock = 3;

// A path that is empty or ends in a separator names no file to write.
bool NamesAFile(std::string_view windowsPath) {
  return !windowsPath.empty() && net_detail::FindLastGbkCharOf(windowsPath, "\\/") != windowsPath.size() - 1;
}

std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

namespace net_detail {

// The temporary file of one download, made by it and locked (flock) from the download's start to its end, so that
// no other download, in this process or another, empties, writes or renames it meanwhile.  The file is known by
// its descriptor, never again by its name alone: it is put in place or removed only while the name still leads
// to it, and while it is held no download puts another file at its name (MoveTo refuses a target that some
// download holds).  A file the download makes carries kPartMarker (an extended attribute) until it is put in
// place: a file at the temporary name that bears it and that no download holds is the part a killed download
// left, and is taken and emptied; any other file there (the user's own, another's finished download) is never
// taken, and the download is refused.
class ClaimedFile {
 public:
  // The file at the Windows path, made empty and locked; null when the name is taken or the file can't be had.
  static std::unique_ptr<ClaimedFile> Claim(const std::string& windowsPath) {
    const std::string path = win::MapPathForCreate(windowsPath);
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0) {
        if (errno != EEXIST) return nullptr;
        // What stands at the name and is no plain file (a link, a pipe) holds no one's bytes, and goes.
        if (HoldsNoPlainFile(path)) {
          if (::unlink(path.c_str()) == 0) continue;
          return nullptr;
        }
        return TakeLeftPart(path);
      }
      auto file = std::unique_ptr<ClaimedFile>(new ClaimedFile(fd, path));
      // Made here, it is held only a moment later: meanwhile another download may hold it for a look (a claim,
      // the rename of a finished one) or rename a file over it.  Then it is made afresh.
      if (win::LockFile(fd, LOCK_EX | LOCK_NB) != 0 && !win::LocksNotOffered(errno)) {
        file->Remove();
        continue;
      }
      if (!file->StillNamed()) continue;
      file->Mark();
      return file;
    }
    return nullptr;
  }
  ~ClaimedFile() { ::close(m_fd); }
  ClaimedFile(const ClaimedFile&) = delete;
  ClaimedFile& operator=(const ClaimedFile&) = delete;

  std::optional<std::int64_t> Size() const {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
  }
  // Ready for an answer's body: after the kept part (append) or from an empty file.
  bool Begin(bool append) {
    if (!append && ::ftruncate(m_fd, 0) != 0) return false;
    return ::lseek(m_fd, 0, SEEK_END) >= 0;
  }
  bool Write(std::span<const char> bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
  }
  bool Flush() { return ::fsync(m_fd) == 0; }
  void SetModificationTime(std::int64_t secondsSince1970) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(secondsSince1970), 0}};
    ::futimens(m_fd, times);
  }
  // Puts the file in place under the target's name in one step; the target stays as it was when that fails.
  // Refused when the temporary name no longer leads to this file, or when the target is a file some download
  // holds (its temporary file); the target's lock is kept through the rename, so no download takes it meanwhile.
  bool MoveTo(const std::string& windowsPath) {
    if (!Unmark()) return false;
    const std::string target = win::MapPath(windowsPath);
    const int replaced = OpenToLock(target);
    const bool targetFree =
        replaced < 0 || win::LockFile(replaced, LOCK_EX | LOCK_NB) == 0 || win::LocksNotOffered(errno);
    const bool moved = targetFree && StillNamed() && std::rename(m_path.c_str(), target.c_str()) == 0;
    if (replaced >= 0) ::close(replaced);
    return moved;
  }
  // Removes the file, only while its name still leads to it.
  void Remove() {
    if (StillNamed()) ::unlink(m_path.c_str());
  }

 private:
  ClaimedFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

  // The part at path a killed download left (marked, held by no one, and a lock there decides it), emptied and
  // held; null when the file there is another's or a live download's.
  static std::unique_ptr<ClaimedFile> TakeLeftPart(const std::string& path) {
    const int fd = OpenToLock(path);
    if (fd < 0) return nullptr;
    auto file = std::unique_ptr<ClaimedFile>(new ClaimedFile(fd, path));
    if (win::LockFile(fd, LOCK_EX | LOCK_NB) != 0 || !file->Marked() || !file->StillNamed() ||
        ::ftruncate(fd, 0) != 0)
      return nullptr;
    return file;
  }
  // Where the file system keeps no extended attributes, the file goes unmarked: should its download be killed,
  // the part stays until someone removes it.
  void Mark() { ::fsetxattr(m_fd, kPartMarker, "1", 1, 0); }
  bool Marked() const { return ::fgetxattr(m_fd, kPartMarker, nullptr, 0) >= 0; }
  // Before the file takes its target's name: a finished file is no download's part.
  bool Unmark() { return ::fremovexattr(m_fd, kPartMarker) == 0 || errno == ENODATA || errno == ENOTSUP; }

  static constexpr char kPartMarker[] = "user.zyl.download-part";

  static bool HoldsNoPlainFile(const std::string& path) {
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode);
  }
  // The plain file at path, open to be locked (NFS locks only what is open for writing); -1 when there is none.
  static int OpenToLock(const std::string& path) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  bool StillNamed() const {
    struct stat opened {}, named {};
    return ::fstat(m_fd, &opened) == 0 && ::lstat(m_path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
  }

  int m_fd;
  std::string m_path;
};

}  // namespace net_detail

CHttpDownload::CHttpDownload() = default;

CHttpDownload::CHttpDownload(HttpDownloadSettings settings) : m_settings(std::move(settings)) {}

CHttpDownload::~CHttpDownload() { CloseSocket(); }

void CHttpDownload::Abort() {
  const std::lock_guard lock(m_socketMutex);
  m_abort.request_stop();
  if (m_socket != INVALID_SOCKET) ::shutdown(m_socket, SHUT_RDWR);
}

int CHttpDownload::Download(std::string_view url, std::string_view localFileName, BOOL resumeDisabled) {
  if (Aborted()) return kDownloadAborted;
  m_bResumeDisabled = resumeDisabled != FALSE;
  m_nRetryCount = 0;
  m_nBrokenTransfers = 0;
  m_strReferer.clear();
  m_limit = Limit::None;
  m_deadline.reset();
  if (m_settings.totalTimeout > 0) m_deadline = Clock::now() + std::chrono::milliseconds(m_settings.totalTimeout);

  const auto trimmedUrl = net_detail::Trim(url);
  if (trimmedUrl.empty()) return kDownloadSourceFailed;
  if (!ParseUrl(trimmedUrl) && !ParseUrl("http://" + std::string(trimmedUrl))) return kDownloadSourceFailed;

  m_strLocalFile = net_detail::Trim(localFileName);
  if (!NamesAFile(m_strLocalFile)) return kDownloadLocalFailed;
  m_strTempFile = TemporaryFileName(m_strLocalFile);
  // A file already at the temporary name that is not a killed download's part is left as it is, and the download
  // refused.
  m_pTempFile = net_detail::ClaimedFile::Claim(m_strTempFile);
  if (!m_pTempFile) return kDownloadLocalFailed;

  m_nTotalSize = 0;
  m_nDownloaded = 0;
  m_nContentLength = 0;
  m_nReceived = 0;
  m_bProgressReported = false;
  StartSpeedWindow();
  const int result = Transfer();
  // A download that did not end done leaves nothing behind: its part is never resumed by a later call.
  if (result != kDownloadDone) m_pTempFile->Remove();
  m_pTempFile.reset();
  return result;
}

int CHttpDownload::Transfer() {
  for (;;) {
    const int request = RequestWithRetries();
    if (request != kDownloadDone) return request;
    if (m_nContentLength == 0) return kDownloadSourceFailed;
    const BodyOutcome body = TransferBody();
    if (body == BodyOutcome::Complete) return FinishFile();
    if (body == BodyOutcome::Aborted) return kDownloadAborted;
    if (body == BodyOutcome::LocalFailure) return kDownloadLocalFailed;
    if (body == BodyOutcome::OutOfTime) return kDownloadSourceFailed;
    if (++m_nBrokenTransfers > m_settings.maxBrokenTransfers) return kDownloadSourceFailed;
  }
}

// Sends the request until the retry policy gives up; kDownloadDone when an answer with content came.
int CHttpDownload::RequestWithRetries() {
  for (;;) {
    if (OutOfTime()) return kDownloadSourceFailed;
    const int request = SendRequest(false);
    if (request == kRequestAccepted) return kDownloadDone;
    // Abort makes the wait under way fail like a broken connection.
    if (request == kRequestAborted || Aborted()) return kDownloadAborted;
    if (request != kRequestNetworkFailed || OutOfTime() || !RetryAllowed()) return kDownloadSourceFailed;
    if (m_settings.retryDelay > 0) Sleep(m_settings.retryDelay);
  }
}

bool CHttpDownload::DeadlinePassed() {
  if (m_limit == Limit::None && m_deadline && Clock::now() >= *m_deadline) m_limit = Limit::Deadline;
  return m_limit == Limit::Deadline;
}

bool CHttpDownload::OutOfTime() { return DeadlinePassed() || TooSlow(); }

void CHttpDownload::StartSpeedWindow() {
  m_speedWindowStart = Clock::now();
  m_nSpeedWindowBytes = 0;
}

// Looked at after every wait: a window of lowSpeedTime that has passed with too few bytes ends the download,
// one with enough starts the next window.
bool CHttpDownload::TooSlow() {
  if (m_limit == Limit::LowSpeed) return true;
  if (m_limit != Limit::None || m_settings.lowSpeedLimit == 0 || m_settings.lowSpeedTime == 0) return false;
  const auto now = Clock::now();
  if (now - m_speedWindowStart < std::chrono::milliseconds(m_settings.lowSpeedTime)) return false;
  const auto wanted = std::int64_t{m_settings.lowSpeedLimit} * m_settings.lowSpeedTime / 1000;
  if (m_nSpeedWindowBytes < wanted) {
    m_limit = Limit::LowSpeed;
    return true;
  }
  StartSpeedWindow();
  return false;
}

// Rounded up, so that a wait cut short by the deadline ends at it or after it.
DWORD CHttpDownload::Within(DWORD timeout) {
  if (!m_deadline) return timeout;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<std::int64_t>(left, 1, timeout));
}

bool CHttpDownload::RetryAllowed() {
  switch (m_settings.retryPolicy) {
    case RetryPolicy::Limited:
      if (m_nRetryCount > m_settings.retryLimit) return false;
      ++m_nRetryCount;
      return true;
    case RetryPolicy::Unlimited: return true;
    default: return false;
  }
}

int CHttpDownload::SendRequest(bool head) {
  ClearAnswer();
  if (!CreateSocket()) return kRequestFailed;
  int redirects = 0;
  int sendRetries = 0;
  for (;;) {
    if (Aborted()) return kRequestAborted;
    if (const int connected = ConnectByProxyType(); connected != kRequestAccepted) return connected;
    if (Aborted()) return kRequestAborted;

    const std::string request = ComposeRequest(head);
    if (SockSendAll(m_socket, request, Within(m_settings.sendTimeout)) != request.size()) {
      if (SockGetLastError() != WSAETIMEDOUT || ++sendRetries > m_settings.maxSendRetries) {
        return kRequestNetworkFailed;
      }
      ClearAnswer();
      if (!CreateSocket()) return kRequestFailed;
      continue;
    }
    if (Aborted()) return kRequestAborted;

    if (const int read = ReadResponseHeader(); read != kRequestAccepted) return read;
    switch (ParseResponseHeader(m_strHeader)) {
      case kHeaderContent: return AcceptAnswer();
      case kHeaderRedirect:
        if (++redirects > m_settings.maxRedirects) return kRequestFailed;
        ClearAnswer();
        if (!CreateSocket()) return kRequestFailed;
        continue;
      case kHeaderServerError: return kRequestNetworkFailed;
      default: return kRequestFailed;
    }
  }
}

void CHttpDownload::ClearAnswer() {
  m_nDownloaded = 0;
  m_nContentLength = 0;
  m_strHeader.clear();
}

int CHttpDownload::ConnectTo(const std::string& host, WORD port) {
  return SockConnectHost(m_socket, host, port, Within(m_settings.connectTimeout), Within(m_settings.lookupTimeout),
                         m_abort.get_token()) == 0
             ? kRequestAccepted
             : kRequestNetworkFailed;
}

std::optional<std::uint32_t> CHttpDownload::LookUp(const std::string& host) {
  return SockResolveHost(host, Within(m_settings.lookupTimeout), m_abort.get_token());
}

int CHttpDownload::ConnectByProxyType() {
  switch (m_settings.proxyType) {
    case ProxyType::None: return ConnectTo(m_strHost, m_nPort);
    case ProxyType::Http: return ConnectTo(m_settings.proxyHost, m_settings.proxyPort);
    case ProxyType::Socks4: return ConnectSocks4(false);
    case ProxyType::Socks4a: return ConnectSocks4(true);
    case ProxyType::Socks5: return ConnectSocks5();
    default: return kRequestFailed;
  }
}

// allowHostName: a host that cannot be looked up here goes to the proxy by name (SOCKS4a).
int CHttpDownload::ConnectSocks4(bool allowHostName) {
  SocksRequest request;
  request.port = m_nPort;
  request.userId = m_settings.proxyUserName;
  auto kind = SocksRequestKind::Socks4Connect;
  const auto address = LookUp(m_strHost);
  if (Aborted()) return kRequestAborted;
  if (address) {
    request.ipv4 = *address;
  } else if (allowHostName) {
    request.hostName = m_strHost;
    kind = SocksRequestKind::Socks4aConnect;
  } else {
    return kRequestNetworkFailed;
  }
  if (ConnectTo(m_settings.proxyHost, m_settings.proxyPort) != kRequestAccepted) return kRequestNetworkFailed;
  if (const int sent = SendSocks(request, kind); sent != kRequestAccepted) return sent;
  SocksReply reply;
  return ReceiveSocksReply(reply, SocksReplyKind::Socks4) ? kRequestAccepted : kRequestNetworkFailed;
}

int CHttpDownload::ConnectSocks5() {
  if (ConnectTo(m_settings.proxyHost, m_settings.proxyPort) != kRequestAccepted) return kRequestNetworkFailed;
  SocksRequest greeting;
  greeting.methods = {kSocks5MethodNone};
  if (m_settings.proxyAuthorization) greeting.methods.push_back(kSocks5MethodUserPassword);
  if (const int sent = SendSocks(greeting, SocksRequestKind::Socks5Greeting); sent != kRequestAccepted) return sent;
  SocksReply choice;
  if (!ReceiveSocksReply(choice, SocksReplyKind::Socks5Greeting)) return kRequestNetworkFailed;
  if (choice.code == kSocks5MethodUserPassword) {
    if (!m_settings.proxyAuthorization) return kRequestFailed;
    if (const int signedIn = AuthenticateSocks5(); signedIn != kRequestAccepted) return signedIn;
  } else if (choice.code != kSocks5MethodNone) {
    return kRequestFailed;
  }

  SocksRequest connect;
  connect.port = m_nPort;
  const auto address = LookUp(m_strHost);
  if (Aborted()) return kRequestAborted;
  if (address) {
    connect.ipv4 = *address;
  } else {
    connect.addressType = kSocks5AddressName;
    connect.hostName = m_strHost;
  }
  if (const int sent = SendSocks(connect, SocksRequestKind::Socks5Connect); sent != kRequestAccepted) return sent;
  SocksReply reply;
  return ReceiveSocksReply(reply, SocksReplyKind::Socks5Connect) ? kRequestAccepted : kRequestNetworkFailed;
}

int CHttpDownload::AuthenticateSocks5() {
  SocksRequest credentials;
  credentials.userName = m_settings.proxyUserName;
  credentials.password = m_settings.proxyPassword;
  if (const int sent = SendSocks(credentials, SocksRequestKind::Socks5UserPassword); sent != kRequestAccepted) {
    return sent;
  }
  SocksReply status;
  return ReceiveSocksReply(status, SocksReplyKind::Socks5Auth) ? kRequestAccepted : kRequestNetworkFailed;
}

// A request the settings make unsendable (a name too long for its length byte) is no network failure.
int CHttpDownload::SendSocks(const SocksRequest& request, SocksRequestKind kind) {
  if (SocksRequestLength(request, kind) == 0) return kRequestFailed;
  return SocksSendRequest(m_socket, request, kind, Within(m_settings.sendTimeout)) == 0 ? kRequestAccepted
                                                                                : kRequestNetworkFailed;
}

bool CHttpDownload::ReceiveSocksReply(SocksReply& reply, SocksReplyKind kind) {
  return SocksParseReply(*m_pReader, reply, kind, Within(m_settings.receiveTimeout)) == 0 &&
         SocksCheckReply(reply, kind);
}

std::string CHttpDownload::ComposeRequest(bool head) {
  const bool viaHttpProxy = m_settings.proxyType == ProxyType::Http;
  std::string request = head ? "HEAD " : "GET ";
  request += (viaHttpProxy ? m_strUrl : m_strObject) + " HTTP/1.1\r\n";
  if (viaHttpProxy && m_settings.proxyAuthorization) {
    request += "Proxy-Authorization: Basic " + Base64Encode(m_settings.proxyUserName + ":" + m_settings.proxyPassword) +
               "\r\n";
  }
  if (m_settings.authorization) {
    request += "Authorization: Basic " + Base64Encode(m_settings.userName + ":" + m_settings.password) + "\r\n";
  }
  request += "Host: " + m_strHost + "\r\n";
  request += "Accept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n";
  if (!m_strReferer.empty()) request += "Referer: " + m_strReferer + "\r\n";
  request += "Connection: Keep-Alive\r\n";
  m_bRangeAsked = false;
  // A request sent outside a download (SendRequest alone) has no part to resume.
  if (const auto kept = m_bResumeDisabled || !m_pTempFile ? std::nullopt : m_pTempFile->Size()) {
    m_nDownloaded = *kept;
    if (*kept != 0) {
      request += "Range: bytes=" + std::to_string(*kept) + "-\r\n";
      m_bRangeAsked = true;
    }
  }
  return request + "\r\n";
}

// Reads the header lines into m_strHeader, each followed by CR LF, up to the empty line that ends them.  Byte
// by byte, so that a header sent slowly still ends at the deadline.
int CHttpDownload::ReadResponseHeader() {
  m_strHeader.clear();
  std::string line;
  for (;;) {
    if (OutOfTime()) return kRequestNetworkFailed;
    const int byte = LineReaderGetByte(*m_pReader, Within(m_settings.receiveTimeout));
    if (byte == kLineReaderNoByte) return kRequestNetworkFailed;
    ++m_nSpeedWindowBytes;
    if (byte != '\n') {
      line.push_back(static_cast<char>(byte));
      if (m_strHeader.size() + line.size() > kMaxHeaderBytes) return kRequestFailed;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return kRequestAccepted;
    m_strHeader += line + "\r\n";
    line.clear();
  }
}

// Sizes of an answer with content.  A range answered with anything but 206 is the whole file again.
int CHttpDownload::AcceptAnswer() {
  m_bRanged = m_bRangeAsked && m_nStatus == 206;
  if (m_bRanged) {
    // Bytes from anywhere but the end of the kept part would be spliced in at the wrong place.
    if (m_nRangeStart && *m_nRangeStart != m_nDownloaded) return kRequestFailed;
    // A rest no file can have after the kept part: refused as too large.
    if (m_nContentLength > std::numeric_limits<std::int64_t>::max() - m_nDownloaded) {
      m_limit = Limit::Size;
      return kRequestFailed;
    }
    m_nTotalSize = m_nDownloaded + m_nContentLength;
  } else {
    m_nDownloaded = 0;
    m_nTotalSize = m_nContentLength;
  }
  if (m_settings.maxBytes > 0 && m_nTotalSize > m_settings.maxBytes) {
    m_limit = Limit::Size;
    return kRequestFailed;
  }
  return kRequestAccepted;
}

CHttpDownload::BodyOutcome CHttpDownload::TransferBody() {
  net_detail::ClaimedFile& file = *m_pTempFile;
  if (!file.Begin(m_bRanged)) return BodyOutcome::LocalFailure;
  m_strProgressName = ProgressName(m_strObject);
  if (!m_bProgressReported) {
    m_bProgressReported = true;
    for (const std::int32_t kind : {kProgressStart, kProgressBegin, kProgressBlock}) ReportProgress(kind);
  }

  std::vector<char> block(kBlockSize);
  for (m_nReceived = 0; m_nReceived < m_nContentLength;) {
    if (Aborted()) return BodyOutcome::Aborted;
    if (OutOfTime()) return BodyOutcome::OutOfTime;
    const int read = LineReaderRead(*m_pReader, block, Within(m_settings.receiveTimeout));
    if (read <= 0 && Aborted()) return BodyOutcome::Aborted;
    if (read <= 0 && OutOfTime()) return BodyOutcome::OutOfTime;
    if (read <= 0) return file.Flush() ? BodyOutcome::Broken : BodyOutcome::LocalFailure;
    m_nSpeedWindowBytes += read;
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(read, m_nContentLength - m_nReceived));
    if (!file.Write(std::span(block).first(wanted))) return BodyOutcome::LocalFailure;
    m_nReceived += read;
    m_nDownloaded += read;
    ReportProgress(kProgressBlock);
  }
  return file.Flush() ? BodyOutcome::Complete : BodyOutcome::LocalFailure;
}

int CHttpDownload::FinishFile() {
  CloseSocket();
  m_pTempFile->SetModificationTime(m_nLastModified);
  return m_pTempFile->MoveTo(m_strLocalFile) ? kDownloadDone : kDownloadLocalFailed;
}

// The object's last path part, or the whole object when it has none or is shorter than two characters.
std::string CHttpDownload::ProgressName(std::string_view object) {
  auto separator = net_detail::FindLastGbkCharOf(object, "/");
  if (separator == std::string_view::npos) separator = net_detail::FindLastGbkCharOf(object, "\\");
  if (separator == std::string_view::npos || object.size() < 2) return std::string(object);
  return std::string(object.substr(separator + 1));
}

void CHttpDownload::ReportProgress(std::int32_t kind) {
  if (!m_settings.progressMessages) return;
  DownloadProgress progress{kind, Clamp32(m_nTotalSize), Clamp32(m_nDownloaded), m_strProgressName.c_str()};
  SendMessageA(m_settings.progressWindow, m_settings.progressMessage, kProgressWParam,
               reinterpret_cast<LPARAM>(&progress));
}

// An abort that comes before the socket is in place is seen by the caller's next check of Aborted().
bool CHttpDownload::CreateSocket() {
  CloseSocket();
  const SOCKET socket = SockCreate(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) return false;
  {
    const std::lock_guard lock(m_socketMutex);
    m_socket = socket;
  }
  m_pReader = LineReaderCreate(m_socket, kReaderSize);
  return m_pReader != nullptr;
}

void CHttpDownload::CloseSocket() {
  if (m_pReader) LineReaderFree(std::move(m_pReader), false);
  const std::lock_guard lock(m_socketMutex);
  if (m_socket != INVALID_SOCKET) SockClose(m_socket, true);
  m_socket = INVALID_SOCKET;
}
