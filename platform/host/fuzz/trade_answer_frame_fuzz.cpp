// What a trading server sends "ZylTradCtrl": the control connects to a server of the target's own, sends a login
// (1002) and a shareholder query (1020), and the server answers with the input, then closes.  The connection
// ends closed, and no read hands out more records than the answer brought or the caller has room for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/TradeCtrlResource.h"
#include "tradectrl/TradeRecords.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zyltest/FuzzSupport.h"

namespace {

// Room, in records, offered to each read. Buffers are made one unit larger than this room, so a
// write past it lands where the checks can see it.
constexpr int kMost = 4;
constexpr int kRecordSize = 256;

// Binds with port 0, so the system picks a free loopback port, and getsockname reads that port
// back into port. The caller owns the returned descriptor.
int Listen(int& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    zyltest::FuzzSetupFailed("no listening socket");
  port = ntohs(address.sin_port);
  return listener;
}

// Tests the condition before the clock, so one that already holds passes at once; otherwise
// messages are pumped between tests for up to ten seconds, after which what is reported as the
// failure.
template <class Condition>
void WaitFor(Condition condition, const char* what) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) zyltest::FuzzRequire(false, what);
    win::PumpMessages();
  }
}

}  // namespace

ZYL_FUZZ_TARGET(trade_answer_frame)(const std::uint8_t* data, std::size_t size) {
  using namespace tradectrl;
  zylhost::CZylTradCtrlResource control;
  const auto call = [&control](int code, WPARAM wParam, LPARAM lParam = 0, void* buffer = nullptr, int length = 0) {
    return control.ResourceData(code, wParam, lParam, static_cast<char*>(buffer), length, nullptr);
  };
  int port = 0;
  const int listener = Listen(port);
  tagTradeConnect record{};
  win::CopyToField(record.szServerAddress, "127.0.0.1");
  record.nPort = port;
  const int id = call(kNewConnection, reinterpret_cast<WPARAM>(&record));
  int server = -1;
  do server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  while (server < 0 && errno == EINTR);  // the fuzzer's time-out alarm
  ::close(listener);
  if (id <= 0 || server < 0) zyltest::FuzzSetupFailed("no connection");
  WaitFor([&] { return call(kState, id) == kStateConnected; }, "the connection is made");

  // Both requests are taken before any answer byte is sent, so the input can be an answer to
  // either.
  for (int requestCode : {kLogin, kHoldersQuery}) {
    tagTradeSendReq block{};
    block.nSize = sizeof block;
    block.nConnectID = id;
    block.nRequestCode = requestCode;
    zyltest::FuzzRequire(call(kSend, reinterpret_cast<WPARAM>(&block)) == 1, "a request is taken");
  }
  // A send may take only part of the input, hence the loop. MSG_NOSIGNAL turns a connection closed
  // by the control into an error instead of a signal, and that error just ends the sending; empty
  // input goes straight to the close.
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t part = ::send(server, data + sent, size - sent, MSG_NOSIGNAL);
    if (part <= 0) break;
    sent += static_cast<std::size_t>(part);
  }
  ::close(server);
  WaitFor([&] { return call(kState, id) == kStateClosed; }, "the connection ends closed");

  // Four records of 256 bytes plus one marker: index 1024 must still hold '#' after every read.
  std::vector<char> buffer(kMost * kRecordSize + 1, '#');
  for (int requestCode : {kLogin, kHoldersQuery}) {
    for (int set = 0; set < 3; ++set) {
      tagTradeAnsHead head{};
      tagTradeReadReq block{sizeof block, id, 0, set, requestCode, kRecordSize, &head, sizeof head, 0};
      // Without a buffer the read gives the count, which may be negative. A count of 6 allows at
      // most 4 copied, and a count of -1 allows none.
      const int count = call(kRead, reinterpret_cast<WPARAM>(&block), 0);
      const int copied = call(kRead, reinterpret_cast<WPARAM>(&block), 0, buffer.data(), kMost);
      zyltest::FuzzRequire(copied >= 0 && copied <= kMost && copied <= std::max(count, 0), "no more than came or fits");
      zyltest::FuzzRequire(head.szMessage[sizeof head.szMessage - 1] == 0, "the message ends inside its field");
      zyltest::FuzzRequire(buffer.back() == '#', "nothing past the room");
    }
  }
  // The fifth record starts zeroed, and its connection id must stay 0.
  std::vector<tagAns_Fun1020_Ext> holders(kMost + 1);
  const int count = call(kHolders, id, sizeof(tagAns_Fun1020_Ext));
  const int copied = call(kHolders, id, sizeof(tagAns_Fun1020_Ext), holders.data(), kMost);
  // Stricter than the reads above: 6 holders must give exactly 4, and 2 must give 2.
  zyltest::FuzzRequire(copied == std::min(count, kMost), "the room is filled with what there is");
  zyltest::FuzzRequire(holders[kMost].nConnectID == 0, "nothing past the room");
  return 0;
}
