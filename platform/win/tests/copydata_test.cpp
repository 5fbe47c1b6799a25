/*
 * Exchanges WM_COPYDATA between processes and checks both ends. To send, a test finds a peer's
 * window, which gives it a local proxy, and sends to that; to receive, it starts the listener on a
 * Unix socket named after the process id. The other side is a real peer process, a raw connection
 * with hand-built frames, or a listener that falls silent. Recorder windows on several threads add
 * what they hear to one list under a mutex, and TakeHeard empties it. The fixture sets a private
 * folder before each test and resets it after.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "peer/copydata_peer.h"
#include "peer/peer_process.h"
#include "win/copydata.h"
#include "win/window.h"
#include "zyltest/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Payload = std::vector<std::byte>;
using namespace std::string_literals;

// Bounds every wait on another process or a socket, so that a broken exchange fails instead of hanging.
constexpr int kSafetyMs = 10000;
// What a recorder window returns for WM_COPYDATA, so that its answer can be told from the 0 of a
// failed send.
constexpr LRESULT kAnswerResult = 7000;
constexpr uid_t kOtherUser = 65534;

Payload BytesOf(std::string_view text) {
  const auto bytes = std::as_bytes(std::span(text));
  return Payload(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------------------------------------------------
// The test process's own windows, which write down every WM_COPYDATA they hear.

struct HeardCopy {
  // The thread that ran the window procedure, to check that a message was handled by the window's
  // owner.
  DWORD thread;
  HWND window;
  HWND sender;
  ULONG_PTR dwData;
  // A copy, because lpData is valid only while the message is being handled.
  Payload data;
};

std::mutex g_heardMutex;
std::vector<HeardCopy> g_heard;

// Takes the list and leaves it empty in one step under the lock, so a message arriving meanwhile
// lands either in this result or in the next.
std::vector<HeardCopy> TakeHeard() {
  std::lock_guard lock(g_heardMutex);
  return std::exchange(g_heard, {});
}

// Records the message and answers kAnswerResult; other messages get the default handling. It runs
// on the owner thread of whichever window was addressed, hence the lock.
LRESULT RecorderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
  const auto& data = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  const auto* bytes = static_cast<const std::byte*>(data.lpData);
  std::lock_guard lock(g_heardMutex);
  g_heard.push_back({GetCurrentThreadId(), window, reinterpret_cast<HWND>(wParam), data.dwData,
                     Payload(bytes, bytes + data.cbData)});
  return kAnswerResult;
}

HWND MakeRecorderWindow(const char* caption) {
  // The static initialiser registers the class once, even when several threads make their first
  // window together.
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &RecorderProcedure, "ZylCopyDataRecorder"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "ZylCopyDataRecorder", caption, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
}

// A window (a recording one unless told) whose owner is a thread of its own running a message loop.
class WindowOnOwnThread {
 public:
  // The caption pointer is read on the new thread, but the constructor returns only when the
  // window is made, so the caller's text lives long enough.
  explicit WindowOnOwnThread(const char* caption) : WindowOnOwnThread([caption] { return MakeRecorderWindow(caption); }) {}

  // Starts the thread, then waits in the initialiser of m_window until the thread has made its
  // window. The handle is therefore ready for use once the object exists.
  explicit WindowOnOwnThread(const std::function<HWND()>& makeWindow)
      : m_thread([this, makeWindow] {
          // Stored before the promise is fulfilled, so the destructor can read it without a lock.
          m_threadId = GetCurrentThreadId();
          const HWND window = makeWindow();
          m_made.set_value(window);
          win::RunMessageLoop();
          // Called here because a window can be destroyed only by the thread that made it.
          DestroyWindow(window);
        }),
        m_window(m_made.get_future().get()) {}

  // Ends the message loop with WM_QUIT and waits for the thread, so the window is gone when the
  // destructor returns.
  ~WindowOnOwnThread() {
    PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
    m_thread.join();
  }

  HWND Handle() const { return m_window; }

 private:
  // The order of these members matters: the thread uses the promise and the thread id, so both
  // must be constructed before it, and m_window waits for what the thread delivers.
  std::promise<HWND> m_made;
  DWORD m_threadId = 0;
  std::thread m_thread;
  HWND m_window;
};

// ---------------------------------------------------------------------------------------------------------
// Processes, folders and raw connections.

using copydata_peer::Descriptor;
using copydata_peer::PeerProcess;

bool WaitReadable(int fd) { return copydata_peer::WaitReadable(fd, kSafetyMs); }

// ---------------------------------------------------------------------------------------------------------
// Frames written byte by byte, as the wire format lays them out, for what the layer itself never sends.

constexpr std::uint16_t kFind = 1;
constexpr std::uint16_t kFound = 2;
constexpr std::uint16_t kSendCopyData = 3;
constexpr std::uint16_t kResult = 4;
// The target's 4 bytes, another 4 and the 8 of dwData; the data follows.
constexpr std::uint32_t kSendCopyDataFixedBytes = 16;

// Lowest byte first: Le(0x1234, 4) gives 34 12 00 00. With a value of 0 it also serves as filler
// of any width.
Payload Le(std::uint64_t value, int width) {
  Payload bytes;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
  return bytes;
}

// Reverses Le for the first `width` bytes; `bytes` must hold at least that many.
std::uint64_t LeValue(const Payload& bytes, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::to_integer<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

Payload Join(std::initializer_list<Payload> parts) {
  Payload joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Eight bytes: the payload's length without the header, the kind, and a reserved field that must
// be 0.
Payload Header(std::uint32_t payloadBytes, std::uint16_t kind) {
  return Join({Le(payloadBytes, 4), Le(kind, 2), Le(0, 2)});
}

Payload WireFrame(std::uint16_t kind, const Payload& payload) {
  return Join({Header(static_cast<std::uint32_t>(payload.size()), kind), payload});
}

// A length and then the bytes, with no NUL at the end.
Payload WireString(std::string_view text) { return Join({Le(text.size(), 4), BytesOf(text)}); }

// The length 0xFFFFFFFF with no bytes after it takes the place of the class name, so the caption
// alone decides.
Payload WireFindCaption(std::string_view caption) {
  return WireFrame(kFind, Join({Le(0xFFFFFFFF, 4), WireString(caption)}));
}

Payload WireSendCopyData(HWND target, ULONG_PTR dwData, std::string_view data) {
  return WireFrame(kSendCopyData, Join({Le(HandleToUlong(target), 4), Le(0, 4), Le(dwData, 8), BytesOf(data)}));
}

sockaddr_un AddressOf(const fs::path& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies one byte less than the array holds into a zeroed structure, so the path stays
  // NUL-terminated; a longer path would be cut.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

// A connection to a listener that sends whatever bytes it is given.
class RawConnection {
 public:
  explicit RawConnection(const fs::path& socketPath) : m_socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const auto address = AddressOf(socketPath);
    // A failed connect is only remembered here; it shows when Send returns false.
    m_connected = ::connect(m_socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  }

  bool Send(const Payload& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // test process. A partial write counts as a failure.
    return m_connected && ::send(m_socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                              static_cast<ssize_t>(bytes.size());
  }

  // Closes the sending direction only, so that an answer or the listener's close can still be
  // read.
  void EndWriting() { ::shutdown(m_socket.Get(), SHUT_WR); }

  // `count` bytes, or nothing when the listener closes first or is silent for kSafetyMs.
  std::optional<Payload> Receive(std::size_t count) {
    Payload bytes(count);
    std::size_t got = 0;
    // A stream may deliver an answer in pieces, so it reads on until `count` bytes are there. The
    // time limit applies to each wait, not to the whole.
    while (got < count && WaitReadable(m_socket.Get())) {
      const auto n = ::recv(m_socket.Get(), bytes.data() + got, count - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got == count ? std::optional(bytes) : std::nullopt;
  }

  // True when the listener closes the connection, having sent nothing.
  bool ClosedByListener() {
    std::byte byte{};
    if (!WaitReadable(m_socket.Get())) return false;
    const auto n = ::recv(m_socket.Get(), &byte, 1, 0);
    // A listener that closes with bytes still unread resets the connection, so ECONNRESET counts
    // as closed too. A received byte does not.
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }

 private:
  Descriptor m_socket;
  bool m_connected = false;
};

// What a process of another user gets from the listener; the numbers are its exit status.
enum class OtherUserOutcome { Refused = 0, Served = 1, CannotSwitchUser = 2, CannotConnect = 3, NoAnswer = 4 };

void PrintTo(OtherUserOutcome outcome, std::ostream* out) {
  // Indexed by the outcome's number, so the names must keep the order of the enumerators.
  static const char* const kNames[] = {"refused", "served", "cannot switch user", "cannot connect", "no answer"};
  *out << kNames[static_cast<int>(outcome)];
}

// Runs in a forked child of the (threaded) test process: system calls only.
OtherUserOutcome TryAsOtherUser(const sockaddr_un& address, const Payload& request) {
  ::alarm(kSafetyMs / 1000);
  // The order matters: after setuid the process no longer has the right to change its groups.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
    return OtherUserOutcome::CannotSwitchUser;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return OtherUserOutcome::CannotConnect;
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  if (!WaitReadable(fd)) return OtherUserOutcome::NoAnswer;
  std::byte byte{};
  // Any byte means the listener answered; an end of stream or an error means it turned the process
  // away.
  return ::recv(fd, &byte, 1, 0) > 0 ? OtherUserOutcome::Served : OtherUserOutcome::Refused;
}

OtherUserOutcome SendAsOtherUser(const fs::path& socketPath, const Payload& request) {
  // Built before the fork, so the child finds it ready.
  const auto address = AddressOf(socketPath);
  const pid_t child = ::fork();
  if (child < 0) return OtherUserOutcome::NoAnswer;
  // Leaves with _exit, which runs no exit handlers and flushes none of the buffers copied from the
  // test process.
  if (child == 0) ::_exit(static_cast<int>(TryAsOtherUser(address, request)));
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal, such as the one from its alarm, has no exit status and counts as
  // no answer.
  return WIFEXITED(status) ? static_cast<OtherUserOutcome>(WEXITSTATUS(status)) : OtherUserOutcome::NoAnswer;
}

// A listener that answers the first FIND with a window and then stays silent, as a hung process would.
class SilentListener {
 public:
  explicit SilentListener(const fs::path& socketPath) : m_listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const auto address = AddressOf(socketPath);
    if (::bind(m_listening.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listening.Get(), 1) != 0) {
      ADD_FAILURE() << "cannot listen at " << socketPath << ": " << std::strerror(errno);
      return;
    }
    // Started once the socket is listening; a client can connect from then on, even before the
    // thread accepts.
    m_thread = std::thread([this] { AnswerFirstFind(); });
  }
  // The join is bounded, because the thread gives up when nothing becomes readable within
  // kSafetyMs.
  ~SilentListener() {
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  // Reads one whole request, answers it with the handle 0x1234 whatever was asked, and returns
  // without closing the connection.
  void AnswerFirstFind() {
    if (!WaitReadable(m_listening.Get())) return;
    m_connection = std::make_unique<Descriptor>(::accept4(m_listening.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    Payload header(8);
    if (!WaitReadable(m_connection->Get()) || ::recv(m_connection->Get(), header.data(), 8, MSG_WAITALL) != 8) return;
    // The first four header bytes give the payload's length.
    Payload payload(LeValue(header, 4));
    ::recv(m_connection->Get(), payload.data(), payload.size(), MSG_WAITALL);
    const auto found = WireFrame(kFound, Le(0x1234, 4));
    ::send(m_connection->Get(), found.data(), found.size(), MSG_NOSIGNAL);
  }

  Descriptor m_listening;
  // A member and not a local of the thread, so the connection stays open until the object dies; a
  // close would look like a process that is gone, not one that hangs.
  std::unique_ptr<Descriptor> m_connection;
  std::thread m_thread;
};

// Opens a path to everybody for as long as it lives.
class OpenedToEverybody {
 public:
  OpenedToEverybody(fs::path path, mode_t mode) : m_path(std::move(path)) {
    struct stat status {};
    ::stat(m_path.c_str(), &status);
    // Keeps the permission bits and drops the file type, which chmod does not take.
    m_mode = status.st_mode & 07777;
    ::chmod(m_path.c_str(), mode);
  }
  ~OpenedToEverybody() { ::chmod(m_path.c_str(), m_mode); }

 private:
  fs::path m_path;
  mode_t m_mode = 0;
};

// ---------------------------------------------------------------------------------------------------------

class CrossProcessWindows : public ::testing::Test {
 protected:
  // Gives each test its own empty folder, so that sockets of other processes are not found, and
  // drops anything heard earlier.
  void SetUp() override {
    win::SetCrossProcessFolder(m_folder.Path().string());
    win::SetCrossProcessReplyTimeout(kSafetyMs);
    TakeHeard();
  }

  // Stops the listener while its folder is still the chosen one, then returns to the default
  // folder and to waiting without a limit.
  void TearDown() override {
    win::DisableCrossProcessWindows();
    win::SetCrossProcessFolder("");
    win::SetCrossProcessReplyTimeout(INFINITE);
  }

  fs::path SocketOf(pid_t pid) const { return m_folder.Path() / (std::to_string(pid) + ".sock"); }

  const zyltest::TempFolder m_folder{"zylwin_copydata"};
};

TEST_F(CrossProcessWindows, CopyDataReachesTheOwnerThreadAndTheAnswerComesBack) {
  PeerProcess peer(m_folder.Path(), "copydata peer", kSafetyMs);
  ASSERT_TRUE(peer.Ready());
  const HWND remote = FindWindowA(copydata_peer::kClassName, "copydata peer");
  ASSERT_NE(remote, nullptr);
  const HWND own = MakeRecorderWindow("copydata sender");

  // One mebibyte, in a pattern that differs between 256-byte blocks, so lost or swapped blocks
  // would show.
  Payload large(1 << 20);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::byte>(i * 7 + i / 256);
  // Three sizes: empty, text with a NUL inside, and large. The s suffix keeps the bytes after the
  // NUL, which a plain literal converted to a string would lose.
  const Payload payloads[] = {{}, BytesOf("行情\0数据"s), large};
  for (const auto& payload : payloads) {
    SCOPED_TRACE("payload of " + std::to_string(payload.size()) + " bytes");
    const ULONG_PTR dwData = copydata_peer::kAnswerBit | 0x0123456789ABCDEFu;
    COPYDATASTRUCT request{dwData, static_cast<DWORD>(payload.size()), const_cast<std::byte*>(payload.data())};
    // The expected 7001 is one more than the recorder window returns, so it differs from the
    // answer this process itself gives.
    EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&request)),
              kAnswerResult + 1);
    const auto heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].thread, GetCurrentThreadId()) << "handled while the sender waited for its reply";
    EXPECT_EQ(heard[0].window, own);
    EXPECT_EQ(heard[0].sender, remote) << "one proxy per remote window";
    // The peer answers with the inverted dwData and the reversed bytes, so a request that was
    // merely echoed would not pass.
    EXPECT_EQ(heard[0].dwData, ~dwData);
    EXPECT_TRUE(heard[0].data == Payload(payload.rbegin(), payload.rend()));
  }
  DestroyWindow(own);
}

TEST_F(CrossProcessWindows, OnlyCopyDataWithinTheLimitCrosses) {
  PeerProcess peer(m_folder.Path(), "limits peer", kSafetyMs);
  ASSERT_TRUE(peer.Ready());
  const HWND remote = FindWindowA(nullptr, "limits peer");
  ASSERT_NE(remote, nullptr);
  char text[] = "abc";
  COPYDATASTRUCT withoutSender{5, 3, text};
  EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&withoutSender)), 3);
  // Announces far more bytes than `text` has, so it must be refused before anything is read from
  // lpData.
  COPYDATASTRUCT tooLarge{5, win::kMaxCrossProcessCopyDataBytes + 1, text};
  EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&tooLarge)), 0);
  EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, 0, 0), 0);
  // The same structure under another message number: messages other than WM_COPYDATA are not
  // carried over.
  EXPECT_EQ(SendMessageA(remote, WM_USER + 1, 0, reinterpret_cast<LPARAM>(&withoutSender)), 0);
  // A refused send says nothing about the peer, so the proxy stays.
  EXPECT_TRUE(IsWindow(remote));
}

TEST_F(CrossProcessWindows, FindWindowMatchesClassAndCaption) {
  PeerProcess peer(m_folder.Path(), "find me", kSafetyMs);
  ASSERT_TRUE(peer.Ready());
  struct Case {
    LPCSTR className;
    LPCSTR caption;
    bool found;
  };
  const Case cases[] = {
      {copydata_peer::kClassName, "find me", true},  {nullptr, "find me", true},
      {copydata_peer::kClassName, nullptr, true},    {copydata_peer::kClassName, "someone else", false},
      {"NoSuchClass", nullptr, false},               {nullptr, "a caption nobody has", false},
  };
  HWND proxy = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className ? c.className : "(any class)") + ", " + (c.caption ? c.caption : "(any)"));
    const HWND found = FindWindowA(c.className, c.caption);
    if (!c.found) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    // The first match sets the proxy that all later matches must return, whichever way the window
    // was searched for.
    if (proxy == nullptr) proxy = found;
    EXPECT_EQ(found, proxy) << "one proxy per remote window";
  }
}

TEST_F(CrossProcessWindows, AGoneProcessGivesZeroAndLosesItsProxyAndSocket) {
  PeerProcess peer(m_folder.Path(), "short-lived", kSafetyMs);
  ASSERT_TRUE(peer.Ready());
  const HWND remote = FindWindowA(nullptr, "short-lived");
  ASSERT_NE(remote, nullptr);
  const auto socket = SocketOf(peer.Pid());
  peer.Kill();
  ASSERT_TRUE(fs::exists(socket)) << "a killed process leaves its socket behind";

  char byte = 'x';
  COPYDATASTRUCT data{1, 1, &byte};
  // Cleared first, so that the error read below can only come from the send.
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(IsWindow(remote));
  // The failed send removes both the proxy and the socket file left behind, so the next search
  // finds nothing to connect to.
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_EQ(FindWindowA(nullptr, "short-lived"), nullptr);
}

TEST_F(CrossProcessWindows, ASendThatRunsOutOfTimeGivesZeroAndKeepsTheProxy) {
  // Process 1 always exists, so its socket is not taken for one left behind.
  const SilentListener hung(SocketOf(1));
  // The caption does not matter, as the silent listener answers any search with its made-up
  // handle.
  const HWND remote = FindWindowA(nullptr, "hung");
  ASSERT_NE(remote, nullptr);
  // Shortened only now, so that the search above still had the full time and just the send runs
  // out.
  win::SetCrossProcessReplyTimeout(50);
  char byte = 'x';
  COPYDATASTRUCT data{1, 1, &byte};
  EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  // A slow process may still recover, so a timeout keeps the proxy, unlike the failed send to a
  // killed process.
  EXPECT_TRUE(IsWindow(remote));
}

// A process of this one's number in another PID namespace listens at the same name: it keeps its socket, and
// this process does not listen rather than take the other's callers.
TEST_F(CrossProcessWindows, LeavesASocketAtItsNameThatAnotherProcessListensAt) {
  const auto socket = SocketOf(::getpid());
  const SilentListener other(socket);
  struct stat before {};
  // The inode number is compared below: a socket removed and made again would have the same name
  // but would usually not be the same file.
  ASSERT_EQ(::stat(socket.c_str(), &before), 0);
  EXPECT_FALSE(win::EnableCrossProcessWindows());
  struct stat after {};
  ASSERT_EQ(::stat(socket.c_str(), &after), 0) << "the other's socket was removed";
  EXPECT_EQ(after.st_ino, before.st_ino) << "the other's socket was replaced";
  // Stopping must leave the file alone as well, since this process did not make it.
  win::DisableCrossProcessWindows();
  EXPECT_TRUE(fs::exists(socket));
  // Shows that the other still listens. Declared after `other`, it is closed first, so a thread
  // still waiting for a request ends at once instead of after kSafetyMs.
  const Descriptor ended(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = AddressOf(socket);
  ASSERT_EQ(::connect(ended.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
}

TEST_F(CrossProcessWindows, RefusesAProcessOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a process as another user";
  const WindowOnOwnThread window("refusal target");
  ASSERT_TRUE(win::EnableCrossProcessWindows());
  const auto socket = SocketOf(::getpid());
  const auto request = WireSendCopyData(window.Handle(), 9, "x");

  // The same request is first served for the own user, which shows that a later refusal is due to
  // the user and not to the frame.
  RawConnection sameUser(socket);
  ASSERT_TRUE(sameUser.Send(request));
  // Sixteen bytes: the header's 8 and the result's 8.
  EXPECT_EQ(sameUser.Receive(16), WireFrame(kResult, Le(kAnswerResult, 8)));
  EXPECT_EQ(TakeHeard().size(), 1u);

  // With the folder and the socket open to everybody, only the listener's own check stands in the way.
  const OpenedToEverybody openFolder(m_folder.Path(), 0711);
  const OpenedToEverybody openSocket(socket, 0777);
  const auto outcome = SendAsOtherUser(socket, request);
  // The folders above may still bar the other user, in which case the listener's check is never
  // reached and cannot be judged.
  if (outcome == OtherUserOutcome::CannotConnect) GTEST_SKIP() << "uid " << kOtherUser << " cannot reach " << socket;
  EXPECT_EQ(outcome, OtherUserOutcome::Refused);
  EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(CrossProcessWindows, MalformedFramesEndTheConnection) {
  const WindowOnOwnThread window("frame target");
  ASSERT_TRUE(win::EnableCrossProcessWindows());
  const auto socket = SocketOf(::getpid());
  const auto find = WireFindCaption("frame target");
  auto reserved = find;
  // Byte 6 is the first of the reserved field, after the length's 4 and the kind's 2.
  reserved[6] = std::byte{1};
  struct Case {
    const char* what;
    Payload bytes;
    bool endsInside = false;
  };
  // Each case breaks one rule of the format. The size just over the limit is the largest data plus
  // the 16 fixed bytes plus 1. The case with bytes after the strings announces one byte more than
  // the strings need and sends it; the unfinished frame announces 20 bytes and sends 5.
  const Case cases[] = {
      {"payload far over the limit", Header(0xFFFFFFFF, kSendCopyData)},
      {"payload just over the limit",
       Header(win::kMaxCrossProcessCopyDataBytes + kSendCopyDataFixedBytes + 1, kSendCopyData)},
      {"unknown kind", Header(0, 9)},
      {"reserved field set", reserved},
      {"a reply sent as a request", WireFrame(kResult, Le(1, 8))},
      {"string longer than its payload", WireFrame(kFind, Join({Le(100, 4), BytesOf("abc")}))},
      {"bytes after the strings",
       Join({Header(find.size() - 8 + 1, kFind), Payload(find.begin() + 8, find.end()), Le(0, 1)})},
      {"NUL inside a caption", WireFrame(kFind, Join({Le(0xFFFFFFFF, 4), WireString("frame\0target"s)}))},
      {"copydata shorter than its fixed part", WireFrame(kSendCopyData, Le(0, 8))},
      {"connection ends inside a frame", Join({Header(20, kFind), Le(0, 5)}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(socket);
    ASSERT_TRUE(connection.Send(c.bytes));
    // Only the unfinished frame needs its end marked. The others must be refused while the
    // connection is still open for more.
    if (c.endsInside) connection.EndWriting();
    EXPECT_TRUE(connection.ClosedByListener());
  }

  // A correct frame on a new connection is still answered, so the bad ones ended their own
  // connections and not the listener. Twelve bytes are the header and a handle of 4.
  RawConnection wellFormed(socket);
  ASSERT_TRUE(wellFormed.Send(find));
  EXPECT_EQ(wellFormed.Receive(12), WireFrame(kFound, Le(HandleToUlong(window.Handle()), 4)));
  EXPECT_TRUE(TakeHeard().empty());
}

// The handle is copied out before `window` is destroyed, and the destructor waits for the thread,
// so the window is gone when the caller gets it.
HWND HandleOfAGoneWindow() {
  const WindowOnOwnThread window("soon gone");
  return window.Handle();
}

// The last error tells a sender whether its message reached a window; it is left alone when it did.
TEST_F(CrossProcessWindows, ASendThatReachesNoWindowSetsTheLastError) {
  const WindowOnOwnThread window("there");
  char byte = 'x';
  COPYDATASTRUCT data{1, 1, &byte};
  SetLastError(ERROR_SUCCESS);
  // A send to a window of this process reaches it directly, with no listener started.
  EXPECT_EQ(SendMessageA(window.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), kAnswerResult);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(SendMessageA(HandleOfAGoneWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  TakeHeard();
}

// A request for a window the process no longer has ends the exchange, so that the sending process drops
// its proxy of that window, as it does for a process that is gone.
TEST_F(CrossProcessWindows, ACopyDataForAWindowThatIsGoneEndsTheConnection) {
  const HWND gone = HandleOfAGoneWindow();
  ASSERT_TRUE(win::EnableCrossProcessWindows());
  RawConnection connection(SocketOf(::getpid()));
  ASSERT_TRUE(connection.Send(WireSendCopyData(gone, 9, "x")));
  // Closed without a result frame, so the sender can tell this from a window that answered 0.
  EXPECT_TRUE(connection.ClosedByListener());
  EXPECT_TRUE(TakeHeard().empty());
}

// A window that, told WM_ASK_PEER, asks the peer window in lParam to answer at the window in wParam.
constexpr UINT WM_ASK_PEER = WM_USER + 5;

// Runs on the asking window's thread and blocks there until the peer has answered. The sender it
// names, wParam, belongs to another thread, so the peer's own message must be handled there.
LRESULT AskingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_ASK_PEER) return DefWindowProcA(window, message, wParam, lParam);
  char byte = 'n';
  COPYDATASTRUCT request{copydata_peer::kAnswerBit | 3, 1, &byte};
  return SendMessageA(reinterpret_cast<HWND>(lParam), WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&request));
}

HWND MakeAskingWindow() {
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &AskingProcedure, "ZylCopyDataAsking"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "ZylCopyDataAsking", "asking", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
}

// The peer's answers to this thread's window come on a connection this thread serves (after the first one);
// the thread serves it while it waits in a send to another thread, whose window is the one waiting for the
// peer.
TEST_F(CrossProcessWindows, AThreadWaitingInASendServesTheRequestsOfAnotherProcess) {
  PeerProcess peer(m_folder.Path(), "nested peer", kSafetyMs);
  ASSERT_TRUE(peer.Ready());
  const HWND remote = FindWindowA(copydata_peer::kClassName, "nested peer");
  ASSERT_NE(remote, nullptr);
  const HWND own = MakeRecorderWindow("nested sender");
  const WindowOnOwnThread asking(MakeAskingWindow);
  // Repeated because the first answer takes another path than the later ones, which arrive on a
  // connection this thread already serves.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Everything waits in a ring: this thread for the asking thread, that one for the peer, and
    // the peer for `own`, which only this thread can serve. If it did not serve requests while
    // waiting, the ring would be broken only by the time limit.
    EXPECT_EQ(SendMessageA(asking.Handle(), WM_ASK_PEER, reinterpret_cast<WPARAM>(own),
                           reinterpret_cast<LPARAM>(remote)),
              kAnswerResult + 1);
    const auto heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].thread, GetCurrentThreadId());
    EXPECT_EQ(heard[0].window, own);
  }
  DestroyWindow(own);
}

// Once a connection's requests are served by a window's owner thread, what the peer does with the connection
// never holds that thread up: a frame sent in halves is answered when whole, while the thread goes on
// handling messages; a connection closed at once, or after its request, or left when the thread ends, is
// closed on this side too.
TEST_F(CrossProcessWindows, AConnectionServedByTheOwnerThreadNeverHoldsItUp) {
  // Held by pointer, so that the test can end the owner thread while a connection is still open.
  auto window = std::make_unique<WindowOnOwnThread>("served target");
  ASSERT_TRUE(win::EnableCrossProcessWindows());
  const auto socket = SocketOf(::getpid());
  const auto request = WireSendCopyData(window->Handle(), 9, "x");
  const auto answer = WireFrame(kResult, Le(kAnswerResult, 8));

  RawConnection(socket).EndWriting();  // connects and closes at once

  RawConnection served(socket);
  ASSERT_TRUE(served.Send(request));
  ASSERT_EQ(served.Receive(answer.size()), answer);  // from here the window's thread serves the connection
  // The request has 25 bytes, so the first 12 hold the header and 4 bytes of the payload: enough
  // to announce a frame, not to finish it.
  const std::size_t half = request.size() / 2;
  ASSERT_TRUE(served.Send(Payload(request.begin(), request.begin() + half)));
  // Would not return if the owner thread were blocked reading the missing half.
  EXPECT_EQ(SendMessageA(window->Handle(), WM_NULL, 0, 0), 0) << "the owner thread still handles messages";
  ASSERT_TRUE(served.Send(Payload(request.begin() + half, request.end())));
  EXPECT_EQ(served.Receive(answer.size()), answer);
  EXPECT_EQ(TakeHeard().size(), 2u);

  RawConnection closedAfterItsRequest(socket);
  ASSERT_TRUE(closedAfterItsRequest.Send(request));
  ASSERT_EQ(closedAfterItsRequest.Receive(answer.size()), answer);
  // The request is already answered; now the owner thread must notice the end of the stream and
  // close its side.
  closedAfterItsRequest.EndWriting();
  EXPECT_TRUE(closedAfterItsRequest.ClosedByListener());

  // Sent after a good request, so they meet the owner thread's reading and not the listener's
  // first one.
  const Payload malformed[] = {Header(0xFFFFFFFF, kSendCopyData), Header(0, 9), WireFrame(kResult, Le(1, 8))};
  for (const auto& frame : malformed) {
    RawConnection refused(socket);
    ASSERT_TRUE(refused.Send(request));
    ASSERT_EQ(refused.Receive(answer.size()), answer);
    ASSERT_TRUE(refused.Send(frame));
    EXPECT_TRUE(refused.ClosedByListener());
  }
  TakeHeard();

  // Ends the owner thread while `served` is still open and idle.
  window.reset();
  EXPECT_TRUE(served.ClosedByListener()) << "the thread that served it ended";
}

// The mode is set by chmod, because the one a new folder gets depends on the process's umask.
fs::path MakeFolder(const fs::path& path, mode_t mode) {
  fs::create_directory(path);
  ::chmod(path.c_str(), mode);
  return path;
}

TEST_F(CrossProcessWindows, UsesOnlyAFolderPrivateToTheUser) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> arrange;
    bool usable;
  };
  // Each arrangement uses its own name below the shared base, so the cases do not disturb one
  // another. The link's target is itself private, so only the link can be the reason to refuse it.
  // The name of 100 characters leaves no room for the socket's path, as sun_path holds 108 bytes
  // on Linux.
  std::vector<Case> cases = {
      {"missing, so made", [](const fs::path& base) { return base / "made"; }, true},
      {"open to others", [](const fs::path& base) { return MakeFolder(base / "open", 0755); }, false},
      {"a symbolic link",
       [](const fs::path& base) {
         fs::create_directory_symlink(MakeFolder(base / "real", 0700), base / "link");
         return base / "link";
       },
       false},
      {"a file",
       [](const fs::path& base) {
         std::ofstream(base / "file") << "not a folder";
         return base / "file";
       },
       false},
      {"under a missing folder", [](const fs::path& base) { return base / "missing" / "zylwin"; }, false},
      {"too long for a socket", [](const fs::path& base) { return MakeFolder(base / std::string(100, 'x'), 0700); },
       false},
  };
  // Only root can give a folder to another user, so the case is left out otherwise.
  if (::geteuid() == 0) {
    cases.push_back({"another user's",
                     [](const fs::path& base) {
                       const auto folder = MakeFolder(base / "theirs", 0700);
                       EXPECT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
                       return folder;
                     },
                     false});
  }
  const auto untouched = m_folder.Path() / "untouched";
  win::SetCrossProcessFolder(untouched.string());
  // Searching reads the folder but must not make it, even when it is missing.
  EXPECT_EQ(FindWindowA(nullptr, "a caption nobody has"), nullptr);
  EXPECT_FALSE(fs::exists(untouched)) << "only a listener makes the folder";

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = c.arrange(m_folder.Path());
    win::SetCrossProcessFolder(folder.string());
    EXPECT_EQ(win::EnableCrossProcessWindows(), c.usable);
    // Stops the listener before the next case changes the folder; it is harmless when nothing was
    // started.
    win::DisableCrossProcessWindows();
  }
  struct stat made {};
  ASSERT_EQ(::stat((m_folder.Path() / "made").c_str(), &made), 0);
  // The folder made by the first case must be closed to everybody else.
  EXPECT_EQ(made.st_mode & 0777, 0700u);
}

// Sets an environment variable (null: unsets it) for as long as it lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    // Copied, because the pointer from getenv may no longer be valid once the variable is changed.
    if (const char* old = std::getenv(name)) m_old = old;
    Set(value);
  }
  // Puts back the old value, or unsets the variable if it was not set before; an empty value is
  // kept apart from a missing one.
  ~ScopedEnvironment() { Set(m_old ? m_old->c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(m_name, value, 1);
    } else {
      ::unsetenv(m_name);
    }
  }

  // Only the pointer is kept, so the name must outlive the object; the literals used here do.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST_F(CrossProcessWindows, ResolvesTheFolderInOrderOfPrecedence) {
  const std::string fallback = "/tmp/zylwin-" + std::to_string(::geteuid());
  struct Case {
    const char* chosen;
    const char* windowsDir;
    const char* runtimeDir;
    std::string expected;
  };
  // The chosen folder wins, then ZYL_WINDOWS_DIR as it stands, then XDG_RUNTIME_DIR with /zylwin
  // added, then the folder in /tmp with the user's number. The row of empty strings shows that an
  // empty variable counts as unset.
  const Case cases[] = {
      {"/chosen", "/windows", "/runtime", "/chosen"},
      {"", "/windows", "/runtime", "/windows"},
      {"", nullptr, "/runtime", "/runtime/zylwin"},
      {"", "", "", fallback},
      {"", nullptr, nullptr, fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Both variables are set in every round and restored at its end, so the environment of the
    // test run cannot change the outcome.
    const ScopedEnvironment windowsDir("ZYL_WINDOWS_DIR", c.windowsDir);
    const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
    win::SetCrossProcessFolder(c.chosen);
    EXPECT_EQ(win::CrossProcessFolder(), c.expected);
  }
}

}  // namespace
