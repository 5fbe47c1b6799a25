// ferrywell: the relay program.  See `ferrywell --help`.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>
#include <variant>
#include <vector>

#include "FerrywellApp.h"
#include "RelayLog.h"
#include "RelayOptions.h"
#include "win/copydata.h"
#include "win/window.h"

namespace {

// Turns SIGTERM, SIGINT and SIGHUP into WM_CLOSE for the relay window, so the relay closes as command 1
// closes it.  Made before any other thread, so that every thread inherits the blocked signals.
class CloseOnSignal {
 public:
  CloseOnSignal() {
    sigemptyset(&m_signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, kStopWatching}) sigaddset(&m_signals, signal);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
  }
  ~CloseOnSignal() {
    if (!m_watcher.joinable()) return;
    pthread_kill(m_watcher.native_handle(), kStopWatching);
    m_watcher.join();
  }
  CloseOnSignal(const CloseOnSignal&) = delete;
  CloseOnSignal& operator=(const CloseOnSignal&) = delete;

  void Watch(HWND window) {
    m_watcher = std::thread([this, window] {
      int signal = 0;
      while (sigwait(&m_signals, &signal) == 0 && signal != kStopWatching) {
        relaylog::Info("closing on signal " + std::to_string(signal));
        PostMessageA(window, WM_CLOSE, 0, 0);
      }
    });
  }

 private:
  static constexpr int kStopWatching = SIGUSR1;
  sigset_t m_signals{};
  std::thread m_watcher;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<const char*> args(argv + 1, argv + argc);
  const auto parsed = ParseRelayOptions(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "ferrywell: %s\nTry 'ferrywell --help'.\n", error->c_str());
    return 2;
  }
  const auto& options = std::get<RelayOptions>(parsed);
  if (options.help) {
    std::fputs(RelayHelpText().c_str(), stdout);
    return 0;
  }
  relaylog::SetVerbose(options.verbose);
  if (!options.windowsFolder.empty()) win::SetCrossProcessFolder(options.windowsFolder);

  CloseOnSignal closeOnSignal;
  CFerrywellApp app(options.settings);
  if (!app.InitInstance()) return 1;
  closeOnSignal.Watch(app.MainWindow());
  std::puts("ready");
  std::fflush(stdout);
  return app.Run();
}
