/*
 * Carries window searches, listings, window calls and WM_COPYDATA between processes, in both
 * directions. An outgoing request gets the folder under the mutex, then makes its round trip with
 * the mutex released, and window numbers that come back become local proxy handles. An incoming
 * request reaches Answer from the listener, is decoded, carried out on local windows and encoded
 * as a reply. Sends and window calls start the listener when it is not running, while searches and
 * listings only need a usable folder. One object holds all the state, and the free functions at
 * the end forward to it.
 */
#include "crossprocess/copydata_layer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "crossprocess/copydata_client.h"
#include "crossprocess/copydata_folder.h"
#include "crossprocess/copydata_listener.h"
#include "crossprocess/copydata_protocol.h"
#include "crossprocess/copydata_proxy.h"
#include "windows/remote_window.h"
#include "win/copydata.h"
#include "win/log.h"
#include "win/window.h"

namespace win::detail::copydata {
namespace {

// A FindWindow or a window listing asks every process in turn; one that does not answer in this time is
// passed over.  A window call waits as long.
constexpr int kFindTimeoutMs = 5000;

// Keeps an absent text (null) apart from an empty one. The pointer is good only as long as the
// optional it came from.
LPCSTR CStringOrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

class CrossProcessLayer;
// Declared ahead of the class because the exit handler in StartListening captures nothing and
// reaches the object through this function.
CrossProcessLayer& Layer();

class CrossProcessLayer {
 public:
  CrossProcessLayer() : m_listener([this](Frame& request, pid_t peer) { return Answer(request, peer); }) {}

  std::string Folder() {
    std::lock_guard lock(m_mutex);
    return FolderPath();
  }

  // Moves a running listener to the new folder. If it cannot start there it stays stopped, and
  // nothing is returned to tell the caller.
  void ChooseFolder(std::string folder) {
    std::lock_guard lock(m_mutex);
    const bool wasListening = m_listener.IsRunning();
    StopListening();
    m_chosenFolder = std::move(folder);
    m_folderPath.reset();
    m_folderUsable.reset();
    if (wasListening) StartListening();
  }

  bool Enable() {
    std::lock_guard lock(m_mutex);
    return m_listener.IsRunning() || StartListening();
  }

  // Not a lasting switch: the next SendCopyData or CallWindow starts the listener again through
  // ListeningFolder.
  void Disable() {
    std::lock_guard lock(m_mutex);
    StopListening();
  }

  void SetReplyTimeout(DWORD milliseconds) {
    // INFINITE is tested before the clamp, or it would become a finite wait. Other values are cut
    // to what an int holds: 3000000000 becomes 2147483647 instead of a negative number.
    constexpr DWORD kLongest = std::numeric_limits<int>::max();
    m_replyTimeoutMs = milliseconds == INFINITE ? -1 : static_cast<int>(std::min(milliseconds, kLongest));
  }

  // A result of 0 may be the window procedure's own or mean that nothing was delivered. A reply
  // that merely comes too late also gives 0, but leaves the proxy and the last error alone.
  LRESULT SendCopyData(pid_t process, DWORD window, WPARAM sender, const COPYDATASTRUCT& data) {
    if (data.cbData > kMaxCrossProcessCopyDataBytes || (data.cbData > 0 && data.lpData == nullptr)) {
      Log(LogLevel::Error, "WM_COPYDATA not sent to process " + std::to_string(process) + ": " +
                               std::to_string(data.cbData) + " bytes" + (data.lpData ? "" : " at a null pointer") +
                               " cannot be sent");
      return 0;
    }
    // Listening comes before sending, so that the receiver can send back to the proxy it makes for
    // the sender window.
    const auto folder = ListeningFolder();
    if (!folder) return 0;
    const auto request = EncodeSendCopyData(window, HandleToUlong(reinterpret_cast<HWND>(sender)), data.dwData,
                                            std::span(static_cast<const std::byte*>(data.lpData), data.cbData));
    const auto reply =
        m_connections.RoundTrip(*folder, {process, window}, request, FrameKind::Result, m_replyTimeoutMs);
    if (reply.peerGone) {
      m_proxies.Drop(process, window);
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return reply.frame ? DecodeResult(reply.frame->payload).value_or(0) : 0;
  }

  // Processes are asked in the order the folder lists them, and the first that reports a window
  // ends the search. One that fails or stays silent counts as having no match.
  HWND Find(LPCSTR className, LPCSTR caption) {
    const auto folder = UsableFolderIfAny();
    if (!folder) return nullptr;
    const auto request = EncodeFind(className, caption);
    // The limit applies to the payload alone, so the header is taken off first.
    if (request.size() - kHeaderBytes > kMaxPayloadBytes) return nullptr;
    for (const pid_t process : OtherListeningProcesses(*folder)) {
      const auto reply = m_connections.RoundTrip(*folder, {process, 0}, request, FrameKind::Found, kFindTimeoutMs);
      const DWORD window = reply.frame ? DecodeFound(reply.frame->payload).value_or(0) : 0;
      if (window != 0) return m_proxies.ProxyFor(process, window);
    }
    return nullptr;
  }

  std::vector<HWND> ListTopLevelWindows() {
    const auto folder = UsableFolderIfAny();
    if (!folder) return {};
    std::vector<HWND> proxies;
    for (const pid_t process : OtherListeningProcesses(*folder)) {
      const auto reply =
          m_connections.RoundTrip(*folder, {process, 0}, EncodeListWindows(), FrameKind::WindowList, kFindTimeoutMs);
      const auto windows = reply.frame ? DecodeWindowList(reply.frame->payload) : std::nullopt;
      // A process without a valid reply adds nothing, and the listing goes on with the next.
      for (const DWORD window : windows.value_or(std::vector<DWORD>{}))
        if (const HWND proxy = m_proxies.ProxyFor(process, window)) proxies.push_back(proxy);
    }
    return proxies;
  }

  // FALSE may be the window's own answer or mean that the call failed; unlike SendCopyData, this
  // sets no last error.
  BOOL CallWindow(pid_t process, DWORD window, RemoteWindowCall call, int argument) {
    const auto folder = ListeningFolder();
    if (!folder) return FALSE;
    // The connection is the one for window 0, although the call names a window: its answer gives
    // no deliveredTo, so the other side never hands the connection to an owner thread.
    const auto reply = m_connections.RoundTrip(*folder, {process, 0}, EncodeWindowCall(window, call, argument),
                                               FrameKind::Result, kFindTimeoutMs);
    if (reply.peerGone) m_proxies.Drop(process, window);
    return reply.frame && DecodeResult(reply.frame->payload).value_or(0) != 0 ? TRUE : FALSE;
  }

  // Called at exit: the socket goes with the process.  A forked child that exits leaves its parent's alone.
  void RemoveSocketAtExit() {
    // Tested before locking: a forked child may have inherited the mutex locked by a thread that
    // it does not have.
    if (m_listeningProcess != ::getpid()) return;
    std::lock_guard lock(m_mutex);
    if (m_listener.IsRunning()) m_listener.RemoveOwnSocketName();
  }

 private:
  // The folder is resolved once, and checked once, when first needed after it was chosen: a refused folder is
  // reported once and stays refused until another is chosen.  Call these two with m_mutex held.
  const std::string& FolderPath() {
    if (!m_folderPath) m_folderPath = ResolveFolder(m_chosenFolder);
    return *m_folderPath;
  }

  bool FolderIsUsable() {
    if (!m_folderUsable) m_folderUsable = PrepareFolder(FolderPath());
    return *m_folderUsable;
  }

  // A folder that does not exist yet is left so: nobody listens in it.
  std::optional<std::string> UsableFolderIfAny() {
    std::lock_guard lock(m_mutex);
    // Tested first because FolderIsUsable would create the folder. Absence is not remembered, so a
    // folder that appears later is found by the next call.
    if (!m_folderUsable && !FolderExists(FolderPath())) return std::nullopt;
    return FolderIsUsable() ? std::optional(FolderPath()) : std::nullopt;
  }

  // Returns a copy, so the caller can wait for a reply without holding m_mutex.
  std::optional<std::string> ListeningFolder() {
    std::lock_guard lock(m_mutex);
    if (!m_listener.IsRunning() && !StartListening()) return std::nullopt;
    return FolderPath();
  }

  // Call with m_mutex held.
  bool StartListening() {
    if (!FolderIsUsable() || !m_listener.Start(SocketPath(FolderPath(), ::getpid()))) return false;
    // The exchange yields 0 only at the first start, so restarts do not register the exit handler
    // again.
    if (m_listeningProcess.exchange(::getpid()) == 0) std::atexit([] { Layer().RemoveSocketAtExit(); });
    return true;
  }

  // Call with m_mutex held.
  void StopListening() {
    m_listener.Stop();
    // Idle connections are kept by process and window, not by folder, so they must not outlive a
    // change of folder.
    m_connections.Clear();
  }

  // The peer's pid comes from the kernel's record of the socket, not from the request. It tells
  // which process a sender window belongs to.
  std::optional<Listener::Answer> Answer(Frame& request, pid_t peer) {
    switch (request.kind) {
      case FrameKind::Find:
        return AnswerFind(request.payload);
      case FrameKind::SendCopyData:
        return AnswerSendCopyData(request.payload, peer);
      case FrameKind::ListWindows:
        return AnswerListWindows(request.payload);
      case FrameKind::WindowCall:
        return AnswerWindowCall(request.payload);
      default:
        return std::nullopt;  // a reply where a request belongs
    }
  }

  static std::optional<Listener::Answer> AnswerFind(std::span<const std::byte> payload) {
    const auto find = DecodeFind(payload);
    if (!find) return std::nullopt;
    const HWND window = FindLocalTopLevelWindow(CStringOrNull(find->className), CStringOrNull(find->caption));
    // No match is still an answer: it is sent as window 0, and the asking Find goes on to the next
    // process.
    return Listener::Answer{EncodeFound(HandleToUlong(window))};
  }

  static std::optional<Listener::Answer> AnswerListWindows(std::span<const std::byte> payload) {
    if (!DecodeListWindows(payload)) return std::nullopt;
    std::vector<DWORD> windows;
    // EnumWindows returns only after the last callback, so a pointer to the local vector can
    // travel in the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
          reinterpret_cast<std::vector<DWORD>*>(list)->push_back(HandleToUlong(window));
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return Listener::Answer{EncodeWindowList(windows)};
  }

  // Only a top-level window of this process takes a call; for any other the exchange ends, so the caller
  // drops its proxy.
  static std::optional<Listener::Answer> AnswerWindowCall(std::span<const std::byte> payload) {
    const auto request = DecodeWindowCall(payload);
    const HWND window = request ? UlongToHandle(request->window) : nullptr;
    // A malformed request has left window null, so request is read only when it is set. Proxies
    // are turned away as well, which keeps a call from travelling on to a third process.
    if (!window || !IsWindow(window) || RemoteWindowOf(window) || GetAncestor(window, GA_ROOT) != window)
      return std::nullopt;
    return Listener::Answer{EncodeResult(CallLocalWindow(window, request->call, request->argument))};
  }

  static BOOL CallLocalWindow(HWND window, RemoteWindowCall call, int argument) {
    switch (call) {
      case RemoteWindowCall::IsIconic: return IsIconic(window);
      case RemoteWindowCall::IsVisible: return IsWindowVisible(window);
      // ShowWindow tells whether the window was visible before, not whether the call succeeded.
      case RemoteWindowCall::Show: return ShowWindow(window, argument);
      case RemoteWindowCall::SetForeground: return SetForegroundWindow(window);
    }
    return FALSE;
  }

  // Delivers on the target window's owner thread: SendMessageA waits for it (or calls the procedure at once
  // when the connection is served by that thread already).  A target this process does not have ends the
  // exchange, so the sender learns that the window went away and drops its proxy.
  std::optional<Listener::Answer> AnswerSendCopyData(std::span<std::byte> payload, pid_t peer) {
    const auto send = DecodeSendCopyData(payload);
    if (!send || !IsWindow(UlongToHandle(send->target))) return std::nullopt;
    // The sender's number means nothing in this process, so the window procedure gets a proxy that
    // it can answer.
    const HWND sender = send->sender != 0 ? m_proxies.ProxyFor(peer, send->sender) : nullptr;
    COPYDATASTRUCT data{send->dwData, static_cast<DWORD>(send->data.size()),
                        send->data.empty() ? nullptr : send->data.data()};
    const HWND target = UlongToHandle(send->target);
    const LRESULT result =
        SendMessageA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data));
    // Naming the target makes the listener hand the connection to that window's owner thread for
    // the requests that follow.
    return Listener::Answer{EncodeResult(result), target};
  }

  // Guards the folder settings and the starting and stopping of the listener; the two atomics are
  // read without it.
  std::mutex m_mutex;
  std::string m_chosenFolder;
  std::optional<std::string> m_folderPath;
  // Empty until checked, then the verdict until another folder is chosen.
  std::optional<bool> m_folderUsable;
  std::atomic<pid_t> m_listeningProcess{0};
  std::atomic<int> m_replyTimeoutMs{-1};
  PeerConnections m_connections;
  ProxyRegistry m_proxies;
  // Declared last, so that the members its handler uses are built before it.
  Listener m_listener;
};

CrossProcessLayer& Layer() {
  // Never destroyed: threads serving other processes may use it until the process ends.
  static auto* const layer = new CrossProcessLayer;
  return *layer;
}

}  // namespace

BOOL CallWindowInProcess(pid_t process, DWORD window, RemoteWindowCall call, int argument) {
  return Layer().CallWindow(process, window, call, argument);
}

LRESULT SendCopyDataToProcess(pid_t process, DWORD window, WPARAM sender, const COPYDATASTRUCT& data) {
  return Layer().SendCopyData(process, window, sender, data);
}

}  // namespace win::detail::copydata

namespace win::detail {

HWND FindRemoteTopLevelWindow(LPCSTR className, LPCSTR caption) {
  return copydata::Layer().Find(className, caption);
}

std::vector<HWND> RemoteTopLevelWindows() { return copydata::Layer().ListTopLevelWindows(); }

}  // namespace win::detail

namespace win {

bool EnableCrossProcessWindows() { return detail::copydata::Layer().Enable(); }

void DisableCrossProcessWindows() { detail::copydata::Layer().Disable(); }

std::string CrossProcessFolder() { return detail::copydata::Layer().Folder(); }

// An empty folder brings back the choice from the environment.
void SetCrossProcessFolder(std::string_view folder) { detail::copydata::Layer().ChooseFolder(std::string(folder)); }

// Holds for WM_COPYDATA sends that start later; searches, listings and window calls keep their
// fixed limit.
void SetCrossProcessReplyTimeout(DWORD milliseconds) { detail::copydata::Layer().SetReplyTimeout(milliseconds); }

}  // namespace win
