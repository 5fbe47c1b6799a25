// What a program at the messaging server's address writes to a session once it has logged the session in:
// deliveries, file offers and their bytes, answers and notices, in any order and under any numbers.  The
// session consents to every file, so the transfers' state (sizes, what came, buffers) is driven by the input;
// whatever comes, nothing is written out of bounds and the session leaves cleanly.
//
// The input is a sequence of arrivals (zyltest::ForEachFuzzArrival): an empty one waits for the session's next
// frame (its answer to an offer, its receipt of a chunk), any other is a frame whose first byte picks the kind
// the server writes (Challenge onwards, modulo their number) and whose rest is the payload, written under the
// right header and sequence number.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "net/Socket.h"
#include "ticklonnet/KivNetServer.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/NetFrame.h"
#include "ticklonnet/UserProof.h"
#include "win/path.h"
#include "win/window.h"
#include "zyltest/FuzzSupport.h"

namespace {

constexpr char kFuzzAccount[] = "fuzz";
constexpr char kFuzzAddress[] = "fuzz:1";
constexpr char kFuzzPassword[] = "fuzz-pw";
constexpr char kFuzzSalt[] = "fuzz-salt";
constexpr std::uint16_t kFirstServerKind = static_cast<std::uint16_t>(kivnet::FrameKind::Challenge);
constexpr std::uint16_t kServerKinds = static_cast<std::uint16_t>(kivnet::FrameKind::Unconfirmed) - kFirstServerKind + 1;
constexpr DWORD kFuzzWaitMs = 1000;
// An input's waits for the session are short and few, so one that waits for nothing stays fast.
constexpr DWORD kFuzzArrivalWaitMs = 100;
constexpr int kFuzzMaxWaits = 4;
constexpr char kFuzzFolder[] = "C:\\fuzz\\in";

class FuzzSession : public CKivNet_Send {
 public:
  FuzzSession() {
    m_info.strNetAddress = kFuzzAddress;
    m_info.strAccount = kFuzzAccount;
    m_info.strUserID = "F1";
    SetMyInfo(&m_info);
    SetReceiveFolder(kFuzzFolder);
  }
  ~FuzzSession() override { SetNetFrameQQToNull(); }
  int OnReceiveFile(CString, CString, CString) override { return 1; }
  void OnHeadCmd(int, LPCSTR, BYTE*, UINT) override {}

 private:
  DIRode m_info;
};

// The server's end: a listener on loopback, set up once.
struct FuzzServerEnd {
  int listener = -1;
  WORD port = 0;
  HWND window = nullptr;
  std::string salted;  // the password's, for the fixed salt and count
};

const FuzzServerEnd& ServerEnd() {
  static const FuzzServerEnd end = [] {
    zyltest::FuzzRoot();
    FuzzServerEnd made;
    made.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (made.listener < 0 || ::bind(made.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(made.listener, 4) != 0 ||
        ::getsockname(made.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      zyltest::FuzzSetupFailed("no listener on loopback");
    }
    made.port = ntohs(address.sin_port);
    made.salted = kivnet::SaltedPassword(kFuzzPassword, kFuzzSalt, kivnet::kProofIterations);
    WNDCLASS windowClass{0, &DefWindowProcA, "KivFuzzWindow"};
    RegisterClassA(&windowClass);
    made.window = CreateWindowExA(0, "KivFuzzWindow", "fuzz", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    kivnet::SetAccountPassword(kFuzzAccount, kFuzzPassword);
    kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", made.port});
    kivnet::SetServerLinkTimings({.chunkWait = std::chrono::milliseconds(kFuzzWaitMs)});
    return made;
  }();
  return end;
}

bool ReadExactly(SOCKET socket, std::string& into, DWORD waitMs) {
  for (std::size_t got = 0; got < into.size();) {
    const int read = SockRecv(socket, std::span(into.data() + got, into.size() - got), waitMs);
    if (read <= 0) return false;
    got += static_cast<std::size_t>(read);
  }
  return true;
}

// Reads the next frame the session writes, whole; nullopt when none comes in time.
std::optional<kivnet::Frame> ReadSessionFrame(SOCKET socket, DWORD waitMs = kFuzzWaitMs) {
  std::string head(kivnet::kFrameHeaderSize, '\0');
  if (!ReadExactly(socket, head, waitMs)) return std::nullopt;
  kivnet::FrameHeader header;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
  if (kivnet::DecodeFrameHeader(std::span<const std::uint8_t, kivnet::kFrameHeaderSize>(bytes, head.size()), header) !=
      kivnet::FrameError::None) {
    return std::nullopt;
  }
  std::string payload(header.nLength, '\0');
  kivnet::Frame frame;
  if (!ReadExactly(socket, payload, kFuzzWaitMs) ||
      kivnet::DecodeFrame(header, std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()),
                          frame) != kivnet::FrameError::None) {
    return std::nullopt;
  }
  return frame;
}

// The server's side of one session: the login, proving itself, then the input's frames.
void ServeFuzzInput(const FuzzServerEnd& end, zyltest::FuzzBytes input) {
  const SOCKET socket = ::accept4(end.listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (socket < 0) return;
  const std::string nonce(kivnet::kNonceSize, 'n');
  std::uint32_t sequence = 0;
  auto Send = [&](const std::string& bytes) { SockSendAll(socket, bytes, kFuzzWaitMs); };
  std::string sessionNonce;
  if (const std::optional<kivnet::Frame> hello = ReadSessionFrame(socket)) {
    sessionNonce = hello->texts[2];
    Send(*kivnet::FrameWriter(kivnet::FrameKind::Challenge)
              .Text(nonce)
              .Text(kFuzzSalt)
              .Number(kivnet::kProofIterations)
              .Finish(++sequence));
  }
  if (ReadSessionFrame(socket)) {
    const std::string signature = kivnet::ServerSignature(
        kivnet::ServerKeyOf(end.salted), {.sessionNonce = sessionNonce,
                                          .nonce = nonce,
                                          .account = kFuzzAccount,
                                          .netAddress = kFuzzAddress,
                                          .salt = kFuzzSalt,
                                          .iterations = kivnet::kProofIterations,
                                          .userID = "F1"});
    Send(*kivnet::FrameWriter(kivnet::FrameKind::Welcome).Number(0).Text("F1").Text(signature).Finish(++sequence));
  }
  int waits = 0;
  zyltest::ForEachFuzzArrival(input, [&](zyltest::FuzzBytes arrival) {
    if (arrival.empty()) {
      if (++waits <= kFuzzMaxWaits) ReadSessionFrame(socket, kFuzzArrivalWaitMs);
      return;
    }
    const auto kind = static_cast<std::uint16_t>(kFirstServerKind + arrival[0] % kServerKinds);
    const auto length = static_cast<std::uint32_t>(arrival.size() - 1);
    std::string frame;
    for (const std::uint32_t word : {length, std::uint32_t{kind}, ++sequence}) {
      for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>((word >> shift) & 0xFF));
    }
    frame.append(reinterpret_cast<const char*>(arrival.data()) + 1, length);
    Send(frame);
  });
  // Done: the session reads all that was written, then its link ends; the server's end closes after it.
  ::shutdown(socket, SHUT_WR);
  char drained[4096];
  while (SockRecv(socket, std::span(drained), kFuzzWaitMs) > 0) {
  }
  SockClose(socket, false);
}

}  // namespace

ZYL_FUZZ_TARGET(server_frames)(const std::uint8_t* data, std::size_t size) {
  const FuzzServerEnd& end = ServerEnd();
  std::thread server([&] { ServeFuzzInput(end, {data, size}); });
  {
    FuzzSession session;
    session.ConnectServer(end.window);
    // Served whole, the server's end closes: the link ends, and the session leaves.
    server.join();
  }
  // What the window was posted is freed as the window does: the events, and the texts made with new[] that a
  // peer gone and a notice carry.
  std::filesystem::remove_all(win::MapPath(kFuzzFolder));  // the files claimed, so names never run out
  MSG message{};
  while (PeekMessageA(&message, end.window, 0, 0, PM_REMOVE)) {
    const bool text = message.message == CKivNetwork::kMsgOfflineMessageNotice ||
                      (message.message == CKivNetwork::kMsgFileEvent && message.lParam == kFileEventPeerGone);
    if (text) {
      delete[] reinterpret_cast<char*>(message.wParam);
    } else if (message.message == CKivNetwork::kMsgFileEvent) {
      delete reinterpret_cast<FILE_EVENT*>(message.wParam);
    }
  }
  return 0;
}
