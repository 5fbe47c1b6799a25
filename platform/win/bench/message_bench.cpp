// Posted messages handled per second on one thread: a batch is posted to a window of the thread, then the
// thread's queue is emptied, by win::PumpMessages or by a PeekMessageA/DispatchMessageA loop.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "win/window.h"

namespace {

constexpr UINT WM_COUNT = WM_USER + 1;

std::int64_t g_counted = 0;

LRESULT CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COUNT) return DefWindowProcA(window, message, wParam, lParam);
  ++g_counted;
  return 0;
}

HWND MakeCountingWindow() {
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &CountingProcedure, "ZylBenchCounter"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  return registered ? CreateWindowExA(0, "ZylBenchCounter", "counter", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr)
                    : nullptr;
}

void PeekAndDispatchAll() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

template <void (*EmptyQueue)()>
void PostThenHandle(benchmark::State& state) {
  const HWND window = MakeCountingWindow();
  const auto batch = state.range(0);
  g_counted = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) PostMessageA(window, WM_COUNT, static_cast<WPARAM>(i), 0);
    EmptyQueue();
  }
  if (g_counted != static_cast<std::int64_t>(state.iterations()) * batch) state.SkipWithError("messages were lost");
  state.SetItemsProcessed(g_counted);
  DestroyWindow(window);
}

void PumpAll() { win::PumpMessages(); }

void BM_PostThenPumpMessages(benchmark::State& state) { PostThenHandle<PumpAll>(state); }
void BM_PostThenPeekAndDispatch(benchmark::State& state) { PostThenHandle<PeekAndDispatchAll>(state); }

BENCHMARK(BM_PostThenPumpMessages)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_PostThenPeekAndDispatch)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace
