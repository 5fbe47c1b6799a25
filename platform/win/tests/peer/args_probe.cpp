// A program the process tests start: writes its current directory and its arguments, one a line, into
// "probe-args.txt" in its current directory.  Then:
//  - when its last argument is "--stay", it stays until its standard input closes;
//  - when its last argument is "--window=minimised", "--window=hidden" or "--window=shown", it makes a
//    top-level window in that state, takes part in cross-process windows (the folder of ZYL_WINDOWS_DIR) and
//    stays, serving its window, until its standard input closes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <string_view>
#include <thread>

#include "win/copydata.h"
#include "win/window.h"

namespace {

constexpr std::string_view kWindowOption = "--window=";

bool WriteArguments(int argc, char** argv) {
  char folder[4096] = {};
  if (!getcwd(folder, sizeof folder)) return false;
  std::FILE* out = std::fopen("probe-args.txt", "w");
  if (!out) return false;
  std::fprintf(out, "%s\n", folder);
  for (int i = 0; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fclose(out);
  return true;
}

void WaitForStdinToClose() {
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
}

int ShowStateOf(std::string_view state) {
  if (state == "minimised") return SW_SHOWMINIMIZED;
  if (state == "shown") return SW_SHOWNORMAL;
  return SW_HIDE;
}

LRESULT ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

void RunWindow(int showState, std::promise<HWND>& made) {
  const WNDCLASS windowClass{0, &ProbeProcedure, "ZylArgsProbe"};
  RegisterClassA(&windowClass);
  const HWND window =
      CreateWindowExA(0, "ZylArgsProbe", "probe", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0, nullptr);
  if (window) ShowWindow(window, showState);
  made.set_value(window);
  if (window) win::RunMessageLoop();
}

int ServeWindow(std::string_view state) {
  std::promise<HWND> made;
  std::thread windowThread(RunWindow, ShowStateOf(state), std::ref(made));
  const HWND window = made.get_future().get();
  const bool ready = window != nullptr && win::EnableCrossProcessWindows();
  if (ready) WaitForStdinToClose();
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  windowThread.join();
  win::DisableCrossProcessWindows();
  return ready ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!WriteArguments(argc, argv)) return 1;
  const std::string_view last = argc > 1 ? argv[argc - 1] : "";
  if (last == "--stay") WaitForStdinToClose();
  if (last.starts_with(kWindowOption)) return ServeWindow(last.substr(kWindowOption.size()));
  return 0;
}
