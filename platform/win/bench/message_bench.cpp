// Posted messages handled per second.  On one thread: a batch is posted to a window of the thread, then the
// thread's queue is emptied, by win::PumpMessages or by a PeekMessageA/DispatchMessageA loop.  Between two
// threads: one posts a batch to a window of the other, which runs a GetMessageA loop, and beside it a bare
// mutex-and-condition-variable queue hands 64-byte records between two threads the same way, so that their
// ratio is read off one run.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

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

// Each iteration hands a batch over and waits until the receiving thread has handled all of it.
void WaitUntilHandled(const std::atomic<std::int64_t>& handled, std::int64_t expected) {
  while (handled.load(std::memory_order_acquire) < expected) std::this_thread::yield();
}

// The baseline: the simplest queue of 64-byte records between two threads.
struct Record {
  std::array<std::uint64_t, 8> words;
};
static_assert(sizeof(Record) == 64);

class MutexConditionQueue {
 public:
  void Push(const Record& record) {
    {
      std::lock_guard lock(m_mutex);
      m_records.push_back(record);
    }
    m_nonEmpty.notify_one();
  }

  Record Pop() {
    std::unique_lock lock(m_mutex);
    m_nonEmpty.wait(lock, [&] { return !m_records.empty(); });
    const Record record = m_records.front();
    m_records.pop_front();
    return record;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_nonEmpty;
  std::deque<Record> m_records;
};

void BM_MutexConditionQueueBetweenThreads(benchmark::State& state) {
  const auto batch = state.range(0);
  MutexConditionQueue queue;
  std::atomic<std::int64_t> handled{0};
  std::thread receiver([&] {
    for (;;) {
      const Record record = queue.Pop();
      if (record.words[0] == 0) return;
      handled.fetch_add(1, std::memory_order_release);
    }
  });
  std::int64_t posted = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) queue.Push(Record{{1, static_cast<std::uint64_t>(i)}});
    posted += batch;
    WaitUntilHandled(handled, posted);
  }
  queue.Push(Record{});
  receiver.join();
  state.SetItemsProcessed(posted);
}

std::atomic<std::int64_t> g_handledByReceiver{0};

LRESULT ReceivingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COUNT) return DefWindowProcA(window, message, wParam, lParam);
  g_handledByReceiver.fetch_add(1, std::memory_order_release);
  return 0;
}

HWND MakeReceivingWindow() {
  static const bool registered = [] {
    const WNDCLASS windowClass{0, &ReceivingProcedure, "ZylBenchReceiver"};
    return RegisterClassA(&windowClass) != FALSE;
  }();
  return registered
             ? CreateWindowExA(0, "ZylBenchReceiver", "receiver", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr)
             : nullptr;
}

void BM_PostBetweenThreads(benchmark::State& state) {
  const auto batch = state.range(0);
  g_handledByReceiver = 0;
  std::atomic<HWND> window{nullptr};
  std::thread receiver([&] {
    window = MakeReceivingWindow();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(window);
  });
  while (!window.load()) std::this_thread::yield();
  std::int64_t posted = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) PostMessageA(window, WM_COUNT, static_cast<WPARAM>(i), 0);
    posted += batch;
    WaitUntilHandled(g_handledByReceiver, posted);
  }
  PostMessageA(window, WM_QUIT, 0, 0);
  receiver.join();
  state.SetItemsProcessed(posted);
}

BENCHMARK(BM_PostThenPumpMessages)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_PostThenPeekAndDispatch)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_MutexConditionQueueBetweenThreads)->Arg(1)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_PostBetweenThreads)->Arg(1)->Arg(64)->Arg(1024)->UseRealTime();

}  // namespace
