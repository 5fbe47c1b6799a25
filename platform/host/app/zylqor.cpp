// zylqor: the host program.  Loads every module library beside it, logs in with the fixture login answer,
// runs a headless session of bounded length on the real clock and shuts down through the lifecycle, at the
// end of the session or on SIGINT / SIGTERM.  The relay program ferrywell, when it is beside it, runs for
// the session.  What happens is printed in UTF-8.
//
//   zylqor [--session-ms N] [--modules DIR] [--fixtures DIR] [--root DIR] [--output DIR]
//
// Defaults: a 3000 ms session, the program's own folder, "../fixtures", "../zylroot" and "../zylqor-output"
// beside it.  At the end of the session the modules write pictures of what they show into the output folder.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "RunnerOutput.h"
#include "SessionRelay.h"
#include "host/Fixtures.h"
#include "host/QorClientResource.h"
#include "host/VandDataResource.h"
#include "host/ZylHost.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"

namespace fs = std::filesystem;

namespace zylqor {

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void Print(std::string_view utf8) { std::cout << "zylqor: " << utf8 << std::endl; }

}  // namespace zylqor

namespace {

using zylqor::Print;
using zylqor::ProgramFolder;

constexpr UINT WM_END_SESSION_REQUEST = WM_USER + 1;
constexpr UINT_PTR kSessionTimer = 1;
constexpr char kClientHome[] = "C:\\ZylQor";

struct Options {
  unsigned sessionMs = 3000;
  fs::path modules;
  fs::path fixtures;
  fs::path root;
  fs::path output;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  const fs::path home = ProgramFolder();
  Options options{3000, home, home.parent_path() / "fixtures", home.parent_path() / "zylroot",
                  home.parent_path() / "zylqor-output"};
  if ((argc - 1) % 2 != 0) return std::nullopt;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string_view value = argv[i + 1];
    if (name == "--session-ms") {
      if (std::from_chars(value.data(), value.data() + value.size(), options.sessionMs).ec != std::errc{})
        return std::nullopt;
    } else if (name == "--modules") {
      options.modules = value;
    } else if (name == "--fixtures") {
      options.fixtures = value;
    } else if (name == "--root") {
      options.root = value;
    } else if (name == "--output") {
      options.output = value;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

void PrintEvent(const zylhost::HostEvent& event) {
  std::cout << "[" << zylhost::KindName(event.kind) << "] " << win::GbkToUtf8(event.subject) << ": "
            << win::GbkToUtf8(event.text) << std::endl;
}

// The session window: its timer or a stop request ends the message loop.
LRESULT SessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_TIMER && wParam == kSessionTimer) || message == WM_END_SESSION_REQUEST) {
    KillTimer(window, kSessionTimer);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateSessionWindow() {
  const WNDCLASS windowClass{0, &SessionWindowProc, "ZylQorSession"};
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "ZylQorSession", "ZylQor", WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr);
}

sigset_t SessionSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // from the program itself: the session is over
  return signals;
}

// Turns SIGINT and SIGTERM into a stop request to the session window, until told to finish with SIGUSR1.
class SignalWatcher {
 public:
  explicit SignalWatcher(HWND sessionWindow)
      : m_thread([sessionWindow] {
          const sigset_t signals = SessionSignals();
          int signal = 0;
          while (sigwait(&signals, &signal) == 0 && signal != SIGUSR1) {
            Print(signal == SIGINT ? "SIGINT, ending the session" : "SIGTERM, ending the session");
            PostMessageA(sessionWindow, WM_END_SESSION_REQUEST, 0, 0);
          }
        }) {}
  ~SignalWatcher() {
    pthread_kill(m_thread.native_handle(), SIGUSR1);
    m_thread.join();
  }

 private:
  std::thread m_thread;
};

std::optional<zylhost::ServerFixture> ReadServer(const Options& options) {
  std::string reason;
  std::unique_ptr<CQorNode> tree = zylhost::ReadXmlFixture(options.fixtures / "server.xml", reason);
  std::optional<zylhost::ServerFixture> server = tree ? zylhost::ServerFromFixture(*tree) : std::nullopt;
  if (!server) Print("no server in " + (options.fixtures / "server.xml").string() + " " + win::GbkToUtf8(reason));
  return server;
}

std::unique_ptr<zylhost::CZylQorClientResource> MakeServerConnection(
    const Options& options, const std::optional<zylhost::ServerFixture>& server, zylhost::ZylHost& host) {
  auto client = std::make_unique<zylhost::CZylQorClientResource>(&host.Log());
  if (server) {
    client->AddServer(server->server);
    client->SetAccessTypes(server->accessTypes);
  }
  Print(std::to_string(client->LoadAnswerFolder(options.fixtures / "answers")) + " server answer(s)");
  return client;
}

std::unique_ptr<zylhost::CZylVandDataResource> MakeMarketData(const Options& options, zylhost::ZylHost& host) {
  auto marketData = std::make_unique<zylhost::CZylVandDataResource>(&host.Log());
  Print(std::to_string(marketData->LoadCodeTable(options.fixtures / "codes.txt")) + " security code(s)");
  return marketData;
}

void PrintRegistrations() {
  for (const zylfc::HostRegistration& r : zylfc::HostRegistrations())
    Print("registered " + std::string(zylfc::KindName(r.kind)) + " " + std::to_string(r.id) + " \"" +
          win::GbkToUtf8(r.name) + "\" by " + (r.owner.empty() ? "-" : win::GbkToUtf8(r.owner)) + ": " +
          win::GbkToUtf8(r.values));
}

void LogIn(const Options& options, const zylhost::ServerFixture& server, zylhost::ZylHost& host) {
  std::string reason;
  std::unique_ptr<CQorNode> login = zylhost::ReadXmlFixture(options.fixtures / "login.xml", reason);
  if (!login) {
    Print("no login: " + win::GbkToUtf8(reason));
    return;
  }
  host.OpenUserDocument(login.get(), server.server.route, login->GetValue("User/UserID").GetString());
}

void RunSession(unsigned sessionMs) {
  const HWND window = CreateSessionWindow();
  SignalWatcher watcher(window);
  SetTimer(window, kSessionTimer, sessionMs, nullptr);
  Print("session of " + std::to_string(sessionMs) + " ms");
  win::RunMessageLoop();
  DestroyWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so only the watcher takes them.
  const sigset_t signals = SessionSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: zylqor [--session-ms N] [--modules DIR] [--fixtures DIR] [--root DIR] [--output DIR]\n";
    return 2;
  }
  std::error_code error;
  fs::create_directories(options->root, error);
  win::SetFileSystemRoot(options->root.string());
  zylfc::SetClientHome(kClientHome);
  fs::create_directories(win::MapPathForCreate(std::string(kClientHome) + "\\zylconfig"), error);

  const zylqor::SessionRelay relay;
  zylhost::ZylHost host;
  host.Log().SetListener(PrintEvent);
  const std::optional<zylhost::ServerFixture> server = ReadServer(*options);
  host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "服务器连接",
                       MakeServerConnection(*options, server, host));
  host.AddHostResource(zylhost::kZylVandDataId, zylhost::kZylVandDataName, "行情数据", MakeMarketData(*options, host));
  Print("modules from " + options->modules.string());
  const int loaded = host.LoadModuleFolder(options->modules);
  Print(loaded == 0 ? "no plug-in modules loaded" : std::to_string(loaded) + " module(s) loaded");
  host.Start();
  PrintRegistrations();
  if (server) LogIn(*options, *server, host);
  RunSession(options->sessionMs);
  fs::create_directories(options->output, error);
  Print(std::to_string(host.WriteSessionPictures(options->output)) + " picture(s) in " + options->output.string());
  host.Shutdown();
  Print("session ended");
  return 0;
}
