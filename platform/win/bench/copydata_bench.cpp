// The cross-process WM_COPYDATA round trip to a window of a child process, and beside it a bare Unix-socket
// echo round trip of the same payload with a child process, so that their ratio is read off one run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "../tests/peer/copydata_peer.h"
#include "../tests/peer/peer_process.h"
#include "win/copydata.h"
#include "win/window.h"
#include "zyltest/TempFolder.h"
#include "zyltest/UnixSocketEcho.h"

namespace {

// Both benchmarks send a buffer whose size is the benchmark argument, and count real time because
// part of each round trip happens in the child process. The window benchmark sets the
// cross-process folder, starts the peer on that same folder, finds its window by caption and times
// blocking sends to it. Afterwards it undoes the process-wide settings, so later benchmarks start
// without them.
constexpr int kSafetyMs = 10000;

void BM_UnixSocketEchoRoundTrip(benchmark::State& state) {
  const std::vector<std::byte> payload(static_cast<std::size_t>(state.range(0)), std::byte{0x5A});
  zyltest::RunUnixSocketEchoRoundTrips(state, payload);
}

LRESULT SenderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeSenderWindow() {
  // The benchmark function can run several times in one process; the static registers the class
  // only once, since registering the same name again would fail.
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &SenderProcedure, "ZylBenchSender"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  return registered ? CreateWindowExA(0, "ZylBenchSender", "sender", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr)
                    : nullptr;
}

void BM_CopyDataRoundTrip(benchmark::State& state) {
  const zyltest::TempFolder folder{"zylwin_copydata"};
  win::SetCrossProcessFolder(folder.Path().string());
  copydata_peer::PeerProcess peer(folder.Path(), "bench peer", kSafetyMs);
  const HWND remote = peer.Ready() ? FindWindowA(copydata_peer::kClassName, "bench peer") : nullptr;
  const HWND sender = MakeSenderWindow();
  std::vector<std::byte> payload(static_cast<std::size_t>(state.range(0)), std::byte{0x5A});
  // The struct points into payload, which must stay alive and unresized while the loop reuses it.
  COPYDATASTRUCT data{0, static_cast<DWORD>(payload.size()), payload.data()};
  for (auto _ : state) {
    // The expected answer is the byte count, 64 for Arg(64); any other ends the run, and break
    // still reaches the cleanup below.
    if (SendMessageA(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&data)) !=
        static_cast<LRESULT>(payload.size())) {
      state.SkipWithError("the peer did not answer");
      break;
    }
  }
  DestroyWindow(sender);
  win::DisableCrossProcessWindows();
  win::SetCrossProcessFolder("");
}

BENCHMARK(BM_UnixSocketEchoRoundTrip)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_CopyDataRoundTrip)->Arg(64)->Arg(4096)->UseRealTime();

}  // namespace
