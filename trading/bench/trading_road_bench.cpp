// 1,000 orders in a row through the trading road beside the same order frames sent straight to the trading
// server, in one run.  The road: CKestro_FunView::SendRequest, the host's trading control, its socket, the
// server stand-in, the answer announced to the view (0x5013), processor code 20993 reaching the view's window,
// then ReadAnswer counting and copying the answer.  The baseline: a socket of its own, logged in as the same
// customer, each 1010 request frame written with the frame codec and its answer frame read back.  Each order is
// a buy of one share at 0.01, far below the ask, so it stays open and freezes almost no money: every order is
// accepted on both sides, however many runs.  The road should stay within twice the baseline.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "RoadOrders.h"
#include "tests/support/TradingRoad.h"
#include "tradesvc/TradeFrame.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace kestrobench;
using namespace tradectrl;

// A connection of the benchmark's own to the server, speaking the frames directly.
class RawConnection {
 public:
  explicit RawConnection(int port) : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int noDelay = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("no connection to the trading server");
  }
  ~RawConnection() { ::close(m_socket); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Writes the request and reads frames until its answer comes.
  tradesvc::AnswerFrame Exchange(const tradesvc::RequestFrame& request) {
    const tradesvc::WipedBytes bytes = tradesvc::WriteFrame(request);
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t wrote = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) throw std::runtime_error("the trading server closed the connection");
      sent += static_cast<std::size_t>(wrote);
    }
    for (;;) {
      tradesvc::Frame frame;
      std::string reason;
      const tradesvc::FrameReader::Status status = m_reader.Next(frame, reason);
      if (status == tradesvc::FrameReader::Status::Read) {
        if (const auto* answer = std::get_if<tradesvc::AnswerFrame>(&frame)) return *answer;
        continue;
      }
      if (status == tradesvc::FrameReader::Status::Broken) throw std::runtime_error(reason);
      if (status == tradesvc::FrameReader::Status::Dropped) continue;
      std::uint8_t chunk[4096];
      const ssize_t got = ::recv(m_socket, chunk, sizeof chunk, 0);
      if (got <= 0) throw std::runtime_error("the trading server closed the connection");
      m_reader.Append({chunk, static_cast<std::size_t>(got)});
    }
  }

 private:
  int m_socket;
  tradesvc::FrameReader m_reader;
};

template <class Record>
tradesvc::RequestFrame RequestOf(int requestCode, const Record& record, int accountIndex = 0,
                                 std::string route = {}) {
  tradesvc::RequestFrame request{accountIndex, requestCode, std::move(route), {}};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  request.record.assign(bytes, bytes + sizeof record);
  return request;
}

// Each answer read as a window reads it: the records counted, then copied.
void ThroughTheRoad(benchmark::State& state, kestrotest::TradingRoad& road, int connectId) {
  SendOrdersInARow(state, road, connectId, kOrdersInARow, [&] {
    tagTradeAnsHead head{};
    head.nSize = sizeof head;
    const int count =
        road.View().ReadAnswer(connectId, kHolderIndex, kOrder, 0, &head, sizeof(tagAns_Fun1010), nullptr, 0);
    tagAns_Fun1010 answer{};
    return road.View().ReadAnswer(connectId, kHolderIndex, kOrder, 0, nullptr, sizeof answer, &answer, count);
  });
}

void StraightToTheServer(benchmark::State& state, kestrotest::TradingRoad& road) {
  RawConnection connection(road.Server().Port());
  tagReq_Fun1002 login{};
  win::CopyToField(login.szAccount, kestrotest::kRoadCustomer);
  win::CopyToField(login.szPassword, kestrotest::kRoadPassword);
  if (connection.Exchange(RequestOf(kLogin, login)).code != kAnswerSucceeded) {
    state.SkipWithError("the login was refused");
    return;
  }
  const tagReq_Fun1010 order = road.Order(kHolderIndex, kStock, 'B', 1, kPrice);
  const std::string route = win::FieldText(road.Session().m_pHolders[kHolderIndex].szRoute);
  const tradesvc::RequestFrame request = RequestOf(kOrder, order, kHolderIndex, route);
  int accepted = 0;
  for (auto _ : state) {
    for (int i = 0; i < kOrdersInARow; ++i) {
      const tradesvc::AnswerFrame answer = connection.Exchange(request);
      accepted += answer.code == kAnswerSucceeded && !answer.sets.empty() ? 1 : 0;
    }
  }
  state.counters["accepted"] = accepted;
  state.SetItemsProcessed(state.iterations() * kOrdersInARow);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const zyltest::TempFolder root("kestro-road-bench");
  win::SetFileSystemRoot(root.Path().string());
  zylfc::SetClientHome("C:\\ZylQor");
  kestrotest::TradingRoad road(zyltest::InBuildFolder(KESTRO_HOST_FIXTURES));
  const int connectId = road.IsReady() ? road.LogIn() : -1;
  if (connectId < 0) {
    std::fprintf(stderr, "the trading road could not log in\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Orders1000/ThroughTheRoad",
                               [&](benchmark::State& state) { ThroughTheRoad(state, road, connectId); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("Orders1000/StraightToTheServer",
                               [&](benchmark::State& state) { StraightToTheServer(state, road); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
