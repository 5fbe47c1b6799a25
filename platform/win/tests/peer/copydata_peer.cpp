/*
 * Runs a window on its own thread while the main thread waits on stdin. The main thread sets the
 * folder first, learns through a promise whether the window exists, and only then joins
 * cross-process windows and reports "ready". When stdin ends it posts WM_CLOSE; the default
 * handling destroys the window, WM_DESTROY ends the message loop, and the join can return.
 */
#include "copydata_peer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

#include "win/copydata.h"
#include "win/window.h"

namespace {

std::atomic<DWORD> g_windowThread{0};

// The answer is a send nested inside the sender's own, which is still waiting for this result.
// Inverting dwData clears kAnswerBit, so a receiver with this same rule would not answer again.
// For "abc" the sender gets "cba"; if its window returns 3, this returns 4.
LRESULT AnswerCopyData(HWND window, HWND sender, const COPYDATASTRUCT& request) {
  if (GetCurrentThreadId() != g_windowThread) return copydata_peer::kWrongThread;
  if ((request.dwData & copydata_peer::kAnswerBit) == 0) return request.cbData;
  const auto* bytes = static_cast<const std::byte*>(request.lpData);
  std::vector<std::byte> reversed(bytes, bytes + request.cbData);
  std::reverse(reversed.begin(), reversed.end());
  COPYDATASTRUCT answer{~request.dwData, request.cbData, reversed.empty() ? nullptr : reversed.data()};
  return SendMessageA(sender, WM_COPYDATA, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&answer)) + 1;
}

LRESULT PeerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      return AnswerCopyData(window, reinterpret_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RunWindow(const char* caption, std::promise<HWND>& made) {
  // Set before the window exists, so no message can reach the procedure while the id is still 0.
  g_windowThread = GetCurrentThreadId();
  const WNDCLASS windowClass{0, &PeerProcedure, copydata_peer::kClassName};
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowExA(0, copydata_peer::kClassName, caption, WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                     0, nullptr);
  // Set for a null window too, since main blocks on this value.
  made.set_value(window);
  if (window != nullptr) win::RunMessageLoop();
}

void WaitForStdinToClose() {
  char buffer[64];
  while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <caption>\n", argv[0]);
    return 2;
  }
  win::SetCrossProcessFolder(argv[1]);
  std::promise<HWND> made;
  std::thread windowThread(RunWindow, argv[2], std::ref(made));
  const HWND window = made.get_future().get();
  const bool ready = window != nullptr && win::EnableCrossProcessWindows();
  if (ready) {
    std::fputs("ready\n", stdout);
    // Stdout on a pipe is buffered in full, so without the flush "ready" would stay here while the
    // process blocks on stdin.
    std::fflush(stdout);
    WaitForStdinToClose();
  }
  if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
  windowThread.join();
  win::DisableCrossProcessWindows();
  return ready ? 0 : 1;
}
