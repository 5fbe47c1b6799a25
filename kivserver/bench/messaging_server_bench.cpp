// Lines between two sessions through the messaging server on loopback, beside the same bytes over a bare TCP
// echo in the same run:
//   BM_ServerLine       one line sent: the send returns once the server has routed it (one trip to the server
//                       and back), the receiver's slot takes it;
//   BM_ServerRoundTrip  a line to the peer, whose slot sends it straight back: sender to sender;
//   BM_BareEcho         the frame the line travels in, written to a bare echo server and read back: one trip
//                       out and back, as a line's send;
//   BM_BareEchoTwice    the same twice in a row: two trips out and back, as a round trip through the server
//                       (sender to server to peer, peer to server to sender).
// The ratios to the bare echo of as many trips are printed at the end.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "kivserver/KivServer.h"
#include "net/Socket.h"
#include "ticklonnet/BriefSpin.h"
#include "ticklonnet/KivNetRecords.h"
#include "ticklonnet/KivNetServer.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/NetFrame.h"
#include "zyltest/RatioReporter.h"

namespace {

constexpr char kAlice[] = "alice:8000";
constexpr char kBob[] = "bob:8000";
constexpr int kLineCommand = 259;
constexpr int kEchoCommand = 260;
constexpr char kLineBenchmark[] = "BM_ServerLine";
constexpr char kRoundTripBenchmark[] = "BM_ServerRoundTrip";
constexpr char kEchoBenchmark[] = "BM_BareEcho";
constexpr char kEchoTwiceBenchmark[] = "BM_BareEchoTwice";

// A session that counts what it takes; with an echo address its slot sends every line straight back there.
class CCountingSession : public CKivNet_Send {
 public:
  CCountingSession(const char* address, const char* account, const char* echoTo) : m_echoTo(echoTo) {
    m_info.strNetAddress = address;
    m_info.strAccount = account;
    m_info.strUserID = "U1";
    SetMyInfo(&m_info);
  }
  ~CCountingSession() override { SetNetFrameQQToNull(); }
  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR, BYTE*, UINT) override {
    if (m_echoTo) sendqqcmd(m_echoTo, kEchoCommand, 0);
    {
      std::lock_guard guard(m_lock);
      m_taken.fetch_add(1, std::memory_order_release);
    }
    m_arrived.notify_all();
  }
  // Waits until `count` deliveries in all have been taken; it watches first as the sessions' own threads do,
  // so the measure holds no wake-up of the benchmark's.
  void WaitFor(long count) {
    if (kivnet::SpinBriefly([&] { return m_taken.load(std::memory_order_acquire) >= count; })) return;
    std::unique_lock guard(m_lock);
    m_arrived.wait(guard, [&] { return m_taken.load() >= count; });
  }

 private:
  DIRode m_info;
  const char* m_echoTo;
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::atomic<long> m_taken{0};
};

// The server with two sessions: alice, and bob who echoes to alice when asked.
struct ServerPair {
  explicit ServerPair(bool echo)
      : server(std::vector<kivserver::Account>{kivserver::MakeAccount("alice", "U1", kAlice, "pw"),
                                               kivserver::MakeAccount("bob", "U2", kBob, "pw")}) {
    server.Start();
    kivnet::SetAccountPassword("alice", "pw");
    kivnet::SetAccountPassword("bob", "pw");
    kivnet::UseMessagingServer(kivnet::ServerSetting{"127.0.0.1", server.Port()});
    alice = std::make_unique<CCountingSession>(kAlice, "alice", nullptr);
    bob = std::make_unique<CCountingSession>(kBob, "bob", echo ? kAlice : nullptr);
    ready = alice->ConnectServer(nullptr) && bob->ConnectServer(nullptr);
  }
  ~ServerPair() {
    alice.reset();
    bob.reset();
    kivnet::UseMessagingServer(std::nullopt);
  }
  kivserver::CKivServer server;
  std::unique_ptr<CCountingSession> alice;
  std::unique_ptr<CCountingSession> bob;
  bool ready = false;
};

void BM_ServerLine(benchmark::State& state) {
  ServerPair pair(false);
  if (!pair.ready) return state.SkipWithError("no link to the server");
  for (auto _ : state) {
    if (pair.alice->sendqqcmd(kBob, kLineCommand, 1) != CKivNet_Send::kSendOk) {
      return state.SkipWithError("a line was refused");
    }
  }
  pair.bob->WaitFor(static_cast<long>(state.iterations()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ServerRoundTrip(benchmark::State& state) {
  ServerPair pair(true);
  if (!pair.ready) return state.SkipWithError("no link to the server");
  long sent = 0;
  for (auto _ : state) {
    if (pair.alice->sendqqcmd(kBob, kLineCommand, 1) != CKivNet_Send::kSendOk) {
      return state.SkipWithError("a line was refused");
    }
    pair.alice->WaitFor(++sent);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// A bare echo server on loopback: one connection, everything read is written back.
class BareEcho {
 public:
  BareEcho() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 1);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] {
      const int peer = ::accept(m_listener, nullptr, nullptr);
      char buffer[4096];
      for (ssize_t got; (got = ::recv(peer, buffer, sizeof buffer, 0)) > 0;) ::send(peer, buffer, got, MSG_NOSIGNAL);
      ::close(peer);
    });
  }
  ~BareEcho() {
    m_thread.join();
    ::close(m_listener);
  }
  WORD Port() const { return m_port; }

 private:
  int m_listener = -1;
  WORD m_port = 0;
  std::thread m_thread;
};

// Each iteration writes the frame a line travels in to the echo and reads it back, `trips` times.
void EchoTrips(benchmark::State& state, int trips) {
  BareEcho echo;
  const SOCKET client = SockCreate(AF_INET, SOCK_STREAM, 0);
  if (SockConnectHost(client, "127.0.0.1", echo.Port(), 5000) != 0) {
    SockClose(client, true);
    return state.SkipWithError("no echo");
  }
  // The frame a line travels in from a session to the server.
  const std::string line = *kivnet::FrameWriter(kivnet::FrameKind::HeadCmd).Text(kBob).Text(std::string(76, 'x')).Finish(1);
  std::string back(line.size(), '\0');
  for (auto _ : state) {
    for (int trip = 0; trip < trips; ++trip) {
      SockSendAll(client, line, 5000);
      for (std::size_t got = 0; got < back.size();) {
        const int read = SockRecv(client, std::span(back.data() + got, back.size() - got), 5000);
        if (read <= 0) return state.SkipWithError("the echo ended");
        got += static_cast<std::size_t>(read);
      }
    }
  }
  SockClose(client, true);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_BareEcho(benchmark::State& state) { EchoTrips(state, 1); }
void BM_BareEchoTwice(benchmark::State& state) { EchoTrips(state, 2); }

BENCHMARK(BM_ServerLine)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2)->UseRealTime();
BENCHMARK(BM_ServerRoundTrip)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2)->UseRealTime();
BENCHMARK(BM_BareEcho)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2)->UseRealTime();
BENCHMARK(BM_BareEchoTwice)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2)->UseRealTime();

// Each measure through the server beside the bare echo of as many trips out and back.
void PrintRatios(const zyltest::RatioReporter& reporter) {
  const std::pair<const char*, const char*> pairs[] = {{kLineBenchmark, kEchoBenchmark},
                                                       {kRoundTripBenchmark, kEchoTwiceBenchmark}};
  for (const auto& [name, baseline] : pairs) {
    const std::optional<double> measured = reporter.RealTime(name);
    const std::optional<double> echo = reporter.RealTime(baseline);
    if (!measured || !echo || *echo <= 0) continue;
    std::printf("%s: %.1f us (%.0f lines/s); %s %.1f us; ratio %.2f\n", name, *measured, 1e6 / *measured, baseline,
                *echo, *measured / *echo);
  }
}

}  // namespace

int main(int argc, char** argv) { return zyltest::RunBenchmarksWithRatios(argc, argv, PrintRatios); }
