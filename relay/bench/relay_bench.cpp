// The relay's front door from another process: packets of a command that calls no service (command 2 with
// no address) sent through SendCopyDataMsg to a running ferrywell and answered at the sender's window, one at
// a time (round trip) and in batches (packets per second); beside them, a bare Unix-socket echo round trip of
// the same bytes with a child process, so that the ratio is read off one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "../tests/relay_harness.h"
#include "../tests/relay_process.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/copydata.h"
#include "zyltest/TempFolder.h"
#include "zyltest/UnixSocketEcho.h"

namespace {

using relaytest::CAnswerWindow;

const std::vector<BYTE>& NoServicePacket() {
  static const auto packet = relaytest::RequestPacket(kCmdDownloadAttachment, relaytest::Record(1024).Bytes());
  return packet;
}

bool SendToRelay(HWND replyWindow) {
  const auto& packet = NoServicePacket();
  auto* copy = new BYTE[packet.size()];
  std::memcpy(copy, packet.data(), packet.size());
  return CZylQorQQBaseFunction::SendCopyDataMsg(copy, static_cast<int>(packet.size()), replyWindow, 0, "") ==
         RelaySendResult::Sent;
}

// Waits in the thread's message wait until `count` answers came (false when the relay's patience passes
// first).  The answers are sent messages, which the tests' polling wait follows only a millisecond's sleep
// later; blocking in the wait instead keeps that sleep out of the figures.  A timer bounds the wait.
bool WaitForAnswers(CAnswerWindow& window, std::size_t count) {
  constexpr UINT_PTR kPatienceTimer = 1;
  const auto end = std::chrono::steady_clock::now() + relaytest::kPatience;
  window.SetTimer(kPatienceTimer, static_cast<UINT>(relaytest::kPatience.count()), nullptr);
  while (window.answers.size() < count && std::chrono::steady_clock::now() < end) {
    WaitMessage();
    win::PumpMessages();
  }
  window.KillTimer(kPatienceTimer);
  return window.answers.size() >= count;
}

// A ferrywell of the benchmark's own, in a folder of its own.
class RunningRelay {
 public:
  RunningRelay() {
    win::SetCrossProcessFolder(m_folder.Path().string());
    m_process = std::make_unique<relaytest::RelayProcess>(
        std::vector<std::string>{"--windows-dir=" + m_folder.Path().string()});
    m_ready = m_process->Ready();
  }
  ~RunningRelay() {
    m_process.reset();
    win::DisableCrossProcessWindows();
  }
  bool Ready() const { return m_ready; }

 private:
  const zyltest::TempFolder m_folder{"ferrywell_bench"};
  std::unique_ptr<relaytest::RelayProcess> m_process;
  bool m_ready = false;
};

void BM_RelayRoundTrip(benchmark::State& state) {
  RunningRelay relay;
  if (!relay.Ready()) return state.SkipWithError("the relay did not start");
  CAnswerWindow window;
  for (auto _ : state) {
    window.answers.clear();
    if (!SendToRelay(window) || !WaitForAnswers(window, 1)) return state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelayRoundTrip)->UseRealTime();

void BM_RelayPacketsPerSecond(benchmark::State& state) {
  const auto batch = static_cast<std::size_t>(state.range(0));
  RunningRelay relay;
  if (!relay.Ready()) return state.SkipWithError("the relay did not start");
  CAnswerWindow window;
  for (auto _ : state) {
    window.answers.clear();
    for (std::size_t i = 0; i < batch; ++i) {
      if (!SendToRelay(window)) return state.SkipWithError("not sent");
    }
    if (!WaitForAnswers(window, batch)) return state.SkipWithError("answers missing");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch));
}
BENCHMARK(BM_RelayPacketsPerSecond)->Arg(64)->UseRealTime();

void BM_UnixSocketEchoRoundTrip(benchmark::State& state) {
  zyltest::RunUnixSocketEchoRoundTrips(state, std::as_bytes(std::span(NoServicePacket())));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnixSocketEchoRoundTrip)->UseRealTime();

}  // namespace
