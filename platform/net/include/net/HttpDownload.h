// CHttpDownload fetches one file over HTTP/1.1 into a local file.
//
// The body goes into a temporary file beside the target (TemporaryFileName) that takes the target's name only
// when the transfer is complete, so the target holds either its old content or the whole new file.  The
// download holds that file locked from its start to its end, so no other download (another object, thread or
// process) of the same stem can empty, write or rename it: such a download is refused (kDownloadLocalFailed)
// and touches nothing.  A download that does not end done removes its temporary file.  A
// transfer cut short is requested again from where it stopped (a byte range); redirects are followed; the
// connection may go through an HTTP proxy or a SOCKS4, SOCKS4a or SOCKS5 proxy; Basic authorization can be
// sent; progress can be reported to a window; failed requests can be retried by a policy.  Every repeat is
// bounded by a setting, every wait by a time-out, the whole download by a deadline (totalTimeout) however the
// server paces its bytes, and the file by a size bound (maxBytes, checked against the announced size before
// anything is written), so one bad server can neither hold the caller for ever nor fill the disk.
// A low-speed bound (lowSpeedLimit, lowSpeedTime) ends a download whose bytes come too slowly however each
// single wait goes.  LimitReached tells which bound ended a download.
//
// Abort may come from any thread and ends the download at once: it stops a host lookup under way (which is
// left to end by itself) and shuts the download's socket down, which wakes the wait under way (connect, send
// or receive, through a proxy too).  Only the pause between repeats (retryDelay) cannot be woken.  An
// abort is final: a download asked afterwards, or one whose start the abort came just before, ends at once
// with kDownloadAborted; for more downloads the owner makes a new CHttpDownload.
//
// Local file names are Windows paths (GBK), mapped to Linux paths where the files are touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/LineReader.h"
#include "net/Socket.h"
#include "net/Socks.h"
#include "win/types.h"

namespace net_detail {
class ClaimedFile;
}

// The lParam of a progress message (wParam 2); the name is valid while the message is handled.  Progress
// begins with kinds 2, 1 and 3 before the first data, then one kind 3 per block received.
struct DownloadProgress {
  std::int32_t nKind;
  std::int32_t nTotalSize;
  std::int32_t nDownloaded;
  LPCSTR pszName;
};

enum class ProxyType : int {
  None = 0,
  Http = 1,
  Unsupported = 2,  // every request fails
  Socks4 = 3,
  Socks4a = 4,
  Socks5 = 5,
};

enum class RetryPolicy : int {
  None = 0,       // a failed request ends the download
  Limited = 1,    // a limit of L allows L + 1 repeats
  Unlimited = 2,  // repeats until the request succeeds or the download is aborted
};

struct HttpDownloadSettings {
  DWORD connectTimeout = 10000;  // milliseconds
  DWORD receiveTimeout = 10000;
  DWORD sendTimeout = 10000;
  DWORD lookupTimeout = 10000;
  DWORD totalTimeout = 600000;  // the whole download, repeats included; 0: none

  std::int64_t maxBytes = std::int64_t{1} << 30;  // the largest file taken; 0: any
  // The low-speed bound: a download whose bytes (the header's too) come slower than lowSpeedLimit a second,
  // over lowSpeedTime milliseconds in a row, ends as failed however each single wait goes; 0 in either: none.
  DWORD lowSpeedLimit = 0;  // bytes a second
  DWORD lowSpeedTime = 0;   // milliseconds

  RetryPolicy retryPolicy = RetryPolicy::None;
  int retryLimit = 0;
  DWORD retryDelay = 0;  // milliseconds, on the platform clock

  int maxRedirects = 5;        // redirects followed within one request
  int maxSendRetries = 2;      // new connections after a send time-out within one request
  int maxBrokenTransfers = 5;  // repeats of a request whose body broke off

  bool authorization = false;
  std::string userName;
  std::string password;

  ProxyType proxyType = ProxyType::None;
  std::string proxyHost;
  WORD proxyPort = 0;
  bool proxyAuthorization = false;  // SOCKS4 sends proxyUserName as its user id either way
  std::string proxyUserName;
  std::string proxyPassword;

  bool progressMessages = false;
  HWND progressWindow = nullptr;
  UINT progressMessage = 0;
};

class CHttpDownload {
 public:
  // Download's results.
  static constexpr int kDownloadDone = 0;
  static constexpr int kDownloadAborted = 2;
  static constexpr int kDownloadSourceFailed = 3;  // no usable address, request failed, no usable answer
  static constexpr int kDownloadLocalFailed = 4;   // the local file cannot be written or put in place

  // SendRequest's results.
  static constexpr int kRequestAccepted = 0;
  static constexpr int kRequestNetworkFailed = 1;  // connect, proxy, send or header failure, or status 5xx
  static constexpr int kRequestAborted = 2;
  static constexpr int kRequestFailed = 3;

  // What ended the last download when one of its bounds did.
  enum class Limit { None, Deadline, LowSpeed, Size };

  // ParseResponseHeader's results.
  static constexpr int kHeaderContent = 200;
  static constexpr int kHeaderServerError = 1;
  static constexpr int kHeaderRedirect = 2;
  static constexpr int kHeaderUnusable = 500;

  CHttpDownload();
  explicit CHttpDownload(HttpDownloadSettings settings);
  ~CHttpDownload();
  CHttpDownload(const CHttpDownload&) = delete;
  CHttpDownload& operator=(const CHttpDownload&) = delete;

  // Set before Download.
  HttpDownloadSettings& Settings() { return m_settings; }

  // Fetches url into localFileName; one of the kDownload results.  resumeDisabled: no byte range is asked,
  // even after a broken transfer.  Blocks until it ends.
  int Download(std::string_view url, std::string_view localFileName, BOOL resumeDisabled);
  // Safe from any thread: the running download ends at once with kDownloadAborted, and so does every later
  // one of this object.
  void Abort();
  // Which bound ended the last Download (kDownloadSourceFailed then), None when neither did.
  Limit LimitReached() const { return m_limit; }

  // Sends GET (HEAD when asked) for the current URL and reads the answer's header, following redirects; one
  // of the kRequest results.
  int SendRequest(bool head);

  // Takes "http://host[:port]/object" apart into the host, object and port; false when it isn't such a URL.
  bool ParseUrl(std::string_view url);
  // Reads status, content length, last-modified time and redirect target from a response header; one of the
  // kHeader results.  A redirect replaces the URL (and host, object, port) and sets the referer.
  int ParseResponseHeader(std::string_view header);
  // Seconds since 1970 of a "Wkd, DD Mon YYYY HH:MM:SS ..." date, read as local time plus 8 hours; nullopt
  // when the text does not make a valid time.
  static std::optional<std::int64_t> ParseHttpDate(std::string_view text);

  // A new socket and line reader, dropping the old ones at once; false when no socket can be had.
  bool CreateSocket();
  void CloseSocket();

  // The name the body is written to before it takes the local name: the local name with its final extension
  // replaced by ".dow" (".dow" appended when it has none or already ends so).
  static std::string TemporaryFileName(std::string_view localFileName);

  const std::string& Url() const { return m_strUrl; }
  const std::string& Host() const { return m_strHost; }
  const std::string& Object() const { return m_strObject; }
  WORD Port() const { return m_nPort; }
  const std::string& Referer() const { return m_strReferer; }
  std::int64_t TotalSize() const { return m_nTotalSize; }
  std::int64_t ContentLength() const { return m_nContentLength; }
  bool Ranged() const { return m_bRanged; }
  int BrokenTransfers() const { return m_nBrokenTransfers; }

 private:
  enum class BodyOutcome { Complete, Broken, Aborted, LocalFailure, OutOfTime };
  using Clock = std::chrono::steady_clock;

  int Transfer();
  // Whether the download's deadline has passed (then noted as the limit reached).
  bool DeadlinePassed();
  // Whether the deadline has passed or the bytes came slower than the low-speed bound (then noted).
  bool OutOfTime();
  bool TooSlow();
  void StartSpeedWindow();
  // timeout, shortened to what is left until the deadline.
  DWORD Within(DWORD timeout);
  bool Aborted() const { return m_abort.stop_requested(); }

  int RequestWithRetries();
  bool RetryAllowed();
  void ClearAnswer();
  int ConnectTo(const std::string& host, WORD port);
  // The host's address, the lookup bounded by its time-out, the deadline and an abort.
  std::optional<std::uint32_t> LookUp(const std::string& host);
  int ConnectByProxyType();
  int ConnectSocks4(bool allowHostName);
  int ConnectSocks5();
  int AuthenticateSocks5();
  int SendSocks(const SocksRequest& request, SocksRequestKind kind);
  bool ReceiveSocksReply(SocksReply& reply, SocksReplyKind kind);
  std::string ComposeRequest(bool head);
  int ReadResponseHeader();
  int AcceptAnswer();
  bool FollowLocation(std::string_view location);
  BodyOutcome TransferBody();
  int FinishFile();
  static std::string ProgressName(std::string_view object);
  void ReportProgress(std::int32_t kind);

  HttpDownloadSettings m_settings;
  // Stopped by Abort; it also stops a host lookup under way.
  std::stop_source m_abort;
  // Held by Abort while it shuts the socket down and by whoever replaces or closes m_socket, so that Abort
  // never touches a descriptor that was closed and handed out again.
  std::mutex m_socketMutex;

  std::string m_strUrl;
  std::string m_strHost;
  std::string m_strObject;
  WORD m_nPort = 80;
  std::string m_strLocalFile;
  std::string m_strTempFile;
  bool m_bResumeDisabled = false;
  bool m_bRangeAsked = false;
  bool m_bRanged = false;

  std::int64_t m_nTotalSize = 0;
  std::int64_t m_nDownloaded = 0;
  std::int64_t m_nContentLength = 0;
  std::int64_t m_nReceived = 0;
  std::int64_t m_nLastModified = 0;
  int m_nStatus = 0;
  std::optional<std::int64_t> m_nRangeStart;  // start of the answer's Content-Range, when it has one

  std::string m_strHeader;
  std::string m_strReferer;
  int m_nRetryCount = 0;
  int m_nBrokenTransfers = 0;
  bool m_bProgressReported = false;
  std::string m_strProgressName;

  std::optional<Clock::time_point> m_deadline;
  Limit m_limit = Limit::None;
  // The low-speed bound's window: when it began and the bytes received since.
  Clock::time_point m_speedWindowStart;
  std::int64_t m_nSpeedWindowBytes = 0;
  // Held from the start of a download to its end.
  std::unique_ptr<net_detail::ClaimedFile> m_pTempFile;

  SOCKET m_socket = INVALID_SOCKET;
  std::unique_ptr<LineReader> m_pReader;
};

// Standard base64 (RFC 4648 alphabet, '=' padding to a multiple of 4).
std::string Base64Encode(std::string_view text);
