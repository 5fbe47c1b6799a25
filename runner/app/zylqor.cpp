// zylqor: the host program.  Loads every module library beside it, logs in with the fixture login answer,
// plays a session script of user actions and server pushes (host/SessionScript.h) through the UI driver in a
// headless session of bounded length, and shuts down through the lifecycle, at the end of the session or on
// SIGINT / SIGTERM.  The relay program ferrywell, when it is beside it, runs for the session, so does the
// workroom's server program qorserver (the requests of the user's route go to it, and the news viewer's service
// query, answered with the news service the runner adds at the start), and so does a
// stand-in for the back office's web services (zylwebsvc::WebServiceStandIn) answering from the fixtures'
// "webservices" folder; the login answer's service addresses may name its port as "{websvc-port}", its mail
// service serves the fixture mailbox "Mailbox.xml" with the mail token word of the client's settings, and its
// offline-information service the store "Outlines.xml".  Two trading server stand-ins (tradesvc::TradeServerStandIn)
// run on the fixtures' back offices "trading/backoffice.txt" and "trading/backoffice_second.txt", and the login
// answer's trading services ("WTServer") may name their ports as "{trade-port}" and "{second-trade-port}".  The
// modules' session generators are seeded (ZylSeedSessionRandom), so the script knows the verification code the
// trading login shows.  The messaging server kivserver runs for the session too, and the messaging module reaches
// it over TCP; the script's peers are played by a second process of this program in its peer mode (--peers-of,
// PeerMode.h), whose sessions reach the same server.  What happens is printed in UTF-8, the trading servers' and the
// web-service calls and page requests at the end, one line each (the web-service requests and answers whole go to
// "webservices.log" in the output folder, the routine requests of the stand-ins to "requests.log" beside it,
// SessionConsole.h), and last where the pictures' index is; what went wrong in the script goes to stderr and makes the
// exit status 1.
//
//   zylqor [--session-ms N] [--script FILE] [--manual-clock] [--modules DIR] [--fixtures DIR] [--root DIR]
//          [--output DIR]
//   zylqor --peers-of ADDRESS --messaging-port N [--script FILE] [--fixtures DIR] [--root DIR]
//          the peer mode: plays the peer lines the runner hands it on stdin (SessionPeers.h)
//
// Defaults: a session of 3000 ms (or as long as the script), the script "session.txt" of the fixtures, the
// real clock, the program's own folder, "../fixtures", "../zylroot" and "../zylqor-output" beside it.  Every
// dialog, message box and pop-up menu the session shows, and every top-level window at its end, is written
// into the output folder as a PNG file beside the modules' own pictures, with a page index.html listing them.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MessagingLink.h"
#include "PeerMode.h"
#include "RunnerOutput.h"
#include "SessionBroadcast.h"
#include "SessionClock.h"
#include "SessionConsole.h"
#include "SessionMessagingServer.h"
#include "SessionPeers.h"
#include "SessionQorServer.h"
#include "SessionServerFiles.h"
#include "SessionRelay.h"
#include "host/Fixtures.h"
#include "host/HostWindow.h"
#include "host/PictureIndex.h"
#include "host/QorClientResource.h"
#include "host/RiriZirResource.h"
#include "host/TradeCtrlResource.h"
#include "host/ScriptPlayer.h"
#include "host/SessionScript.h"
#include "host/VandDataResource.h"
#include "host/WorkbenchResource.h"
#include "host/ZylHost.h"
#include "tradesvc/TradeServerStandIn.h"
#include "vandcore/RecordingResource.h"
#include "websvc/WebServiceStandIn.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "win/gdi.h"
#include "win/hotkey.h"
#include "win/messages.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylAppStudioBox.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylMainMenuBar.h"

namespace fs = std::filesystem;

namespace zylqor {

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A line written in pieces could be cut by another thread's.
void PrintLine(const std::string& line) { std::cout << line + "\n" << std::flush; }

void Print(std::string_view utf8) { PrintLine("zylqor: " + std::string(utf8)); }

}  // namespace zylqor

namespace {

using zylqor::Print;
using zylqor::ProgramFolder;

constexpr char kClientHome[] = "C:\\ZylQor";
// The client's messaging settings: the fixtures' "config.ini" is installed there before the modules start.
constexpr char kClientSettings[] = "C:\\ZylQor\\zylconfig\\qqconfig\\config.ini";

// A fixture file installed where the client reads it, before the modules start; settings files are turned from
// UTF-8 into GBK, as the client's own files are.
struct ClientFile {
  const char* fixture;
  const char* target;
  bool gbk;
};
constexpr ClientFile kClientFiles[] = {
    {"config.ini", kClientSettings, false},
    {"UserDef.ini", "C:\\ZylQor\\zylconfig\\UserDef.ini", true},
    {"agmt.rtf", "C:\\ZylQor\\zylconfig\\agmt.rtf", false},
    {"template.ini", "C:\\ZylQor\\zylconfig\\template.ini", true},
    {"zylQorset.set", "C:\\ZylQor\\zylconfig\\zylQorset.set", false},
    {"Sifterra.INI", "C:\\ZylQor\\zylconfig\\Sifterra.INI", true},
    {"IPXFLAG.REG", "C:\\ZylQor\\zylconfig\\IPXFLAG.REG", false},
};
// A fixture folder whose files are installed, as they are, into a folder of the client: the pictures of the
// workbench's studio box, by function name.
struct ClientFolder {
  const char* fixture;
  const char* target;
};
constexpr ClientFolder kClientFolders[] = {{"zylqorico", "C:\\ZylQor\\zylconfig\\zylqorico"}};
// Beside the pictures: every web-service request and answer of the session, whole.
constexpr char kWebServiceLog[] = "webservices.log";
// The notice the host asks the workbench for after a login (CZylAppStudioView::ShowNoticePopup).
constexpr int kNoticeKind = 1;
// Where a service of the login answer names the port of a stand-in: the web services' in its address, the
// trading servers' in their "Port".
constexpr char kStandInPortMark[] = "{websvc-port}";
constexpr char kTradeServerPortMark[] = "{trade-port}";
constexpr char kSecondTradeServerPortMark[] = "{second-trade-port}";
// Where a server answer dates a record today: "yyyy-mm-dd" of the session's clock.
constexpr char kTodayMark[] = "{today}";
// The news viewer's service query, which the workroom server answers from its services: the services of a type.
constexpr char kServiceQuery[] = "Service!QueryList";
constexpr char kServiceTypePath[] = "Service/Type";
constexpr char kNewsServiceType[] = "指定资讯";
// The body of the "Service!Insert" that adds the news viewer's service to the workroom server.
constexpr char kNewsServiceFixture[] = "workroom/news_service.xml";
constexpr char kServiceInsert[] = "Service!Insert";
// The seed of the modules' session generators (ZylSeedSessionRandom), so a session script can know the
// verification code the trading login window shows.
constexpr unsigned kSessionRandomSeed = 1;
constexpr char kUsage[] =
    "usage: zylqor [--session-ms N] [--script FILE] [--manual-clock] [--modules DIR] [--fixtures DIR] [--root DIR] "
    "[--output DIR]\n"
    "       zylqor --peers-of ADDRESS --messaging-port N [--script FILE] [--fixtures DIR] [--root DIR]\n";

struct Options {
  unsigned sessionMs = 3000;
  fs::path script;  // empty: session.txt of the fixtures
  bool manualClock = false;
  fs::path modules;
  fs::path fixtures;
  fs::path root;
  fs::path output;
  std::string peersOf;  // the peer mode: the session's net address
  WORD messagingPort = 0;

  fs::path Script() const { return script.empty() ? fixtures / "session.txt" : script; }
};

// Sets the option `name` to `value`; false for an unknown name or a bad value.
bool SetOption(Options& options, std::string_view name, std::string_view value) {
  if (name == "--session-ms")
    return std::from_chars(value.data(), value.data() + value.size(), options.sessionMs).ec == std::errc{};
  if (name == "--messaging-port")
    return std::from_chars(value.data(), value.data() + value.size(), options.messagingPort).ec == std::errc{};
  if (name == "--peers-of") {
    options.peersOf = value;
    return !value.empty();
  }
  const std::map<std::string_view, fs::path*> paths{{"--script", &options.script},     {"--modules", &options.modules},
                                                    {"--fixtures", &options.fixtures}, {"--root", &options.root},
                                                    {"--output", &options.output}};
  const auto found = paths.find(name);
  if (found == paths.end()) return false;
  *found->second = value;
  return true;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  const fs::path home = ProgramFolder();
  Options options{3000, {}, false, home, home.parent_path() / "fixtures", home.parent_path() / "zylroot",
                  home.parent_path() / "zylqor-output", {}, 0};
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--manual-clock") {
      options.manualClock = true;
    } else if (i + 1 == argc || !SetOption(options, name, argv[++i])) {
      return std::nullopt;
    }
  }
  return options;
}

std::optional<zylhost::SessionScript> ReadScript(const fs::path& file) {
  const std::optional<std::string> text = win::ReadWholeFile(file.string());
  if (!text) {
    std::cerr << "zylqor: the session script " << file.string() << " can't be read\n";
    return std::nullopt;
  }
  std::string error;
  std::optional<zylhost::SessionScript> script = zylhost::ParseSessionScript(*text, file.filename().string(), error);
  if (!script) std::cerr << "zylqor: " << error << "\n";
  return script;
}

sigset_t SessionSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // from the program itself: the session is over
  return signals;
}

// Turns SIGINT and SIGTERM into a stop request, until told to finish with SIGUSR1.
class SignalWatcher {
 public:
  explicit SignalWatcher(std::function<void()> stop)
      : m_thread([stop = std::move(stop)] {
          const sigset_t signals = SessionSignals();
          int signal = 0;
          while (sigwait(&signals, &signal) == 0 && signal != SIGUSR1) {
            Print(signal == SIGINT ? "SIGINT, ending the session" : "SIGTERM, ending the session");
            stop();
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
    const Options& options, const std::optional<zylhost::ServerFixture>& server, zylhost::ZylHost& host,
    int webServicePort) {
  auto client = std::make_unique<zylhost::CZylQorClientResource>(&host.Log());
  if (server) {
    client->AddServer(server->server);
    client->SetAccessTypes(server->accessTypes);
  }
  const std::time_t now = win::CurrentClock().TimeOfDay();
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  const int loaded = client->LoadAnswerFolder(
      options.fixtures / "answers", {{kStandInPortMark, std::to_string(webServicePort)}, {kTodayMark, today}});
  Print(std::to_string(loaded) + " server answer(s)");
  return client;
}

// The workroom's requests (route: the first six characters of the user id) go to the session's qorserver, and so
// does the news viewer's service query, whatever its route.  Returns the workroom's route, empty when the server
// did not start.
std::string LinkWorkroomServer(zylhost::CZylQorClientResource& connection, const zylhost::ServerFixture& server,
                               const zylqor::SessionQorServer& workroomServer) {
  zylhost::QorRequestHandler link = workroomServer.Link(server.server.userId, server.password);
  if (!link) return {};
  const std::string route = server.server.userId.substr(0, 6);
  connection.SetRouteHandler(route, link);
  connection.SetBodyHandler(kServiceQuery, kServiceTypePath, kNewsServiceType, std::move(link));
  Print("requests of route " + route + " go to the workroom server");
  Print("the news viewer's service query goes to the workroom server");
  return route;
}

void PrintRegistrations() {
  for (const zylfc::HostRegistration& r : zylfc::HostRegistrations())
    Print("registered " + std::string(zylfc::KindName(r.kind)) + " " + std::to_string(r.id) + " \"" +
          win::GbkToUtf8(r.name) + "\" by " + (r.owner.empty() ? "-" : win::GbkToUtf8(r.owner)) + ": " +
          win::GbkToUtf8(r.values));
}

// The ports the stand-ins listen at, for the marks in the login answer and the news service.
struct StandInPorts {
  int webServices;
  int tradeServer;
  int secondTradeServer;
};

// The values at the paths of a tree (the login answer's service and page addresses) that name a stand-in's port
// get it.
void PointAtStandIns(CQorNode& tree, std::initializer_list<const char*> paths, const StandInPorts& ports) {
  const std::pair<const char*, int> marks[] = {{kStandInPortMark, ports.webServices},
                                               {kTradeServerPortMark, ports.tradeServer},
                                               {kSecondTradeServerPortMark, ports.secondTradeServer}};
  for (const char* path : paths) {
    CNodeList values;
    tree.SelectNodes(path, &values);
    for (int i = 0; i < values.GetCount(); ++i) {
      CString value = values.GetAt(i)->GetValue();
      int replaced = 0;
      for (const auto& [mark, port] : marks) replaced += value.Replace(mark, std::to_string(port).c_str());
      if (replaced > 0) values.GetAt(i)->SetValue(value);
    }
  }
}

// The news viewer's service added to the workroom server on its route, as the workroom's administrator adds one,
// its category file's address on the session's web-service stand-in.
void AddNewsService(zylhost::CZylQorClientResource& connection, const Options& options, const std::string& route,
                    const StandInPorts& ports) {
  std::string reason;
  const std::unique_ptr<CQorNode> body = zylhost::ReadXmlFixture(options.fixtures / kNewsServiceFixture, reason);
  if (!body) {
    Print("no news service: " + win::GbkToUtf8(reason));
    return;
  }
  PointAtStandIns(*body, {"Service/Reserved"}, ports);
  CClntRequest request;
  request.SetOperation(kServiceInsert);
  request.SetRoute(route.c_str());
  request.m_pBody = body.get();
  char failure[256] = {};
  const LONG sent = connection.ResourceData(kQorClientSendRequest, reinterpret_cast<WPARAM>(&request), 0, failure,
                                            sizeof failure, nullptr);
  const CResponse* answer = request.GetResponse();
  if (sent >= 0 && answer && answer->IsSucceeded())
    Print("news service at " + win::GbkToUtf8(body->GetValue("Service/Reserved").GetString()));
  else
    Print("no news service: " + win::GbkToUtf8(answer ? answer->m_szError : failure));
}

// The trading servers the login answer names, as the trading plug-in and control will read them.
void PrintTradingServices(CQorNode& login) {
  CNodeList services;
  login.SelectNodes("Services/Service", &services);
  for (int i = 0; i < services.GetCount(); ++i) {
    const CQorNode* service = services.GetAt(i);
    if (service->GetValue("ServiceType") != zylhost::kTradeServiceType) continue;
    Print("login answer: trading service \"" + win::GbkToUtf8(service->GetValue("Name").GetString()) + "\" at " +
          win::GbkToUtf8(service->GetValue("IP").GetString()) + ":" +
          win::GbkToUtf8(service->GetValue("Port").GetString()));
  }
}

// The workbench's server connection and the session's messaging server, which a login serves.
struct LoginServers {
  const zylhost::ServerFixture& server;
  zylhost::CZylQorClientResource& connection;
  zylqor::SessionMessagingServer& messaging;
};

// Logs in on the server's route with the login answer of the file; empty, or why not.  A user with an account
// on the session's messaging server connects to it under his account's address.
std::string LogIn(const fs::path& answerFile, const LoginServers& servers, zylhost::ZylHost& host,
                  const StandInPorts& ports) {
  std::string reason;
  std::unique_ptr<CQorNode> login = zylhost::ReadXmlFixture(answerFile, reason);
  if (!login) return "no login: " + win::GbkToUtf8(reason);
  PointAtStandIns(*login, {"Services/Service/Reserved", "Services/Service/Port", "Popup"}, ports);
  PrintTradingServices(*login);
  const std::string userId = login->GetValue("User/UserID").GetString();
  const std::string& route = servers.server.server.route;
  if (const std::optional<std::string> address = servers.messaging.ServeUser(userId))
    servers.connection.SetMessagingServer(route, *address);
  if (!host.OpenUserDocument(login.get(), route, userId))
    return "the host refused the login of " + answerFile.filename().string();
  return {};
}

std::string Utf8(std::string_view gbk) { return win::GbkToUtf8(std::string(gbk)); }

void PrintStudioStyles(std::string_view kind, const std::vector<zylfc::StudioStyle>& styles) {
  for (const zylfc::StudioStyle& style : styles) {
    std::ostringstream line;
    line << kind << " \"" << Utf8(style.name) << "\"";
    if (style.name.empty()) line << " " << style.id;
    if (!style.subType.empty()) line << " / \"" << Utf8(style.subType) << "\"";
    line << " style 0x" << std::hex << style.style;
    Print(line.str());
  }
}

// What the workbench registered with the host at the user's document open, and the menus it fills.
void PrintWorkbench() {
  const zylfc::StudioRegistrationList studio = zylfc::StudioRegistrations();
  for (const zylfc::StudioAppMenu& menu : studio.appMenus)
    Print("application menu \"" + Utf8(menu.name) + "\" at " + std::to_string(menu.position));
  for (const zylfc::StudioMenuButton& button : studio.menuBarButtons)
    Print("menu-bar button " + std::to_string(button.id) + " \"" + Utf8(button.caption) + "\" " +
          std::to_string(button.size.cx) + "x" + std::to_string(button.size.cy));
  PrintStudioStyles("file type", studio.fileTypeStyles);
  PrintStudioStyles("document view", studio.documentViewStyles);
  PrintStudioStyles("view", studio.viewStyles);
  for (const zylfc::StudioViewAlias& alias : studio.viewAliases)
    Print("view \"" + Utf8(alias.name) + "\" alias \"" + Utf8(alias.alias) + "\"");
  const win::HotKeyTarget hideKey = win::FindHotKey(MOD_CONTROL | MOD_SHIFT, VK_RETURN);
  Print(hideKey.hwnd ? "hot key ctrl+shift+enter, id " + std::to_string(hideKey.id) : "no hot key ctrl+shift+enter");
  if (!zylfc::MainMenuBar()) {
    Print("no menu bar");
    return;
  }
  for (const char* caption : {zylfc::kSystemMenuCaption, "交流", "工具", zylfc::kViewMenuCaption}) {
    const HMENU menu = zylfc::MainMenu(caption);
    Print("menu \"" + Utf8(caption) + "\"" + (menu ? ":\n" + Utf8(zylfc::DescribeMenu(menu)) : ": none"));
  }
}

BOOL FindStudioBox(HWND child, LPARAM found) {
  auto* box = dynamic_cast<CZylAppStudioBox*>(CWnd::FromHandlePermanent(child));
  if (!box) return TRUE;
  *reinterpret_cast<CZylAppStudioBox**>(found) = box;
  return FALSE;
}

// The functions of the workbench's studio box and whether each found its picture (the tile draws an empty
// frame without one).
void PrintStudioBox() {
  CWnd* studio = CZylDataChannelCtrl::GetZylView(zylfc::kStudioViewId);
  CZylAppStudioBox* box = nullptr;
  if (studio) ::EnumChildWindows(studio->GetSafeHwnd(), FindStudioBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  int pictured = 0;
  for (const CZylAppStudioBox::Function& function : box->GetFunctions()) {
    if (box->HasFunctionIcon(function.position))
      ++pictured;
    else
      Print("studio function \"" + Utf8(function.functionName) + "\" has no picture");
  }
  Print("studio box: " + std::to_string(box->GetFunctions().size()) + " function(s), " + std::to_string(pictured) +
        " with a picture");
}

// The host asks the workbench for its notice at the bottom right of the screen, as it does after a login; the
// workbench shows it when the login answer named a notice page.
void ShowWorkbenchNotice() {
  auto* studio = dynamic_cast<CZylAppStudioView*>(CZylDataChannelCtrl::GetZylView(zylfc::kStudioViewId));
  if (!studio) return;
  studio->ShowNoticePopup(kNoticeKind, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void PrintUiRecords() {
  for (const win::UiRecord& record : win::UiDriver::Instance().Records())
    Print(std::string(win::UiKindName(record.kind)) + (record.id ? " " + std::to_string(record.id) : "") + " \"" +
          win::GbkToUtf8(record.caption) + "\"" + (record.scripted ? ", scripted" : ", unscripted") +
          ", answer " + std::to_string(record.answer) +
          (record.answerText.empty() ? "" : " \"" + win::GbkToUtf8(record.answerText) + "\""));
}

fs::path WebServiceFolder(const Options& options) { return options.fixtures / "webservices"; }

void StartWebServices(zylwebsvc::WebServiceStandIn& standIn, const Options& options) {
  if (standIn.Start())
    Print("web services at " + standIn.Address("") + ", answers from " + WebServiceFolder(options).string());
  else
    Print("no web services: the stand-in could not listen");
}

// A trading server of the session: the first on the fixtures' back office, the second, which the user changes
// to, on its own; `name` is how the console names it.
struct TradeServer {
  std::string name;
  std::string_view backOffice;
  tradesvc::TradeServerStandIn standIn;

  TradeServer(const Options& options, std::string serverName, std::string_view office)
      : name(std::move(serverName)), backOffice(office), standIn(options.fixtures, office) {}
};

void StartTradeServer(const TradeServer& server, const Options& options) {
  if (!server.standIn.IsListening()) {
    Print("no " + server.name + ": the stand-in could not listen");
    return;
  }
  Print(server.name + " at 127.0.0.1:" + std::to_string(server.standIn.Port()) + ", back office from " +
        (options.fixtures / server.backOffice).string());
  for (const std::string& problem : server.standIn.FixtureProblems()) Print(server.name + " back office: " + problem);
}

// One line a request the trading server had: its code, account index, route and the record's size (the record
// itself, which may carry passwords, is never printed).
void ReportTradeCalls(const TradeServer& server) {
  const std::vector<tradesvc::TradeCall> calls = server.standIn.Calls();
  for (const tradesvc::TradeCall& call : calls)
    Print(server.name + " call " + std::to_string(call.requestCode) + ", account " +
          std::to_string(call.accountIndex) + ", route \"" + win::GbkToUtf8(call.route) + "\", " +
          std::to_string(call.record.size()) + " bytes");
  Print(std::to_string(calls.size()) + " " + server.name + " call(s)");
}

// The files of the fixtures' client folders, copied into the client's folders; a folder the fixtures lack is
// left out.
void InstallClientFolders(const Options& options) {
  for (const ClientFolder& folder : kClientFolders) {
    const fs::path fixture = options.fixtures / folder.fixture;
    std::error_code error;
    if (!fs::is_directory(fixture, error)) continue;
    const fs::path target = win::MapPathForCreate(folder.target);
    fs::create_directories(target, error);
    for (const fs::directory_entry& file : fs::directory_iterator(fixture, error)) {
      if (!file.is_regular_file(error)) continue;
      if (!fs::copy_file(file.path(), target / file.path().filename(), fs::copy_options::overwrite_existing, error))
        Print("the client file " + file.path().string() + " could not be installed: " + error.message());
    }
  }
}

// The fixtures' client files, installed where the modules read them; a file the fixtures lack is left out.
void InstallClientFiles(const Options& options) {
  for (const ClientFile& file : kClientFiles) {
    const fs::path fixture = options.fixtures / file.fixture;
    if (!fs::exists(fixture)) continue;
    const fs::path target = win::MapPathForCreate(file.target);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::ifstream in(fixture, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << (file.gbk ? win::Utf8ToGbk(bytes) : bytes);
    if (!in || !out) Print(std::string("the client file ") + file.fixture + " could not be installed");
  }
}

// The mail service serves the fixture mailbox and checks mail tokens with the word the client's settings hold
// (never printed: it is the secret both sides share).
void PrepareMailService(zylwebsvc::WebServiceStandIn& standIn, const Options& options) {
  std::string reason;
  if (!standIn.LoadMailbox(WebServiceFolder(options) / "Mailbox.xml", reason)) {
    Print("no mailbox: " + reason);
    return;
  }
  char word[64] = {};
  GetPrivateProfileStringA("Mail", "TokenWord", "", word, sizeof word, kClientSettings);
  standIn.SetMailTokenWord(word);
}

// The offline-information service keeps and selects records in the fixtures' store "Outlines.xml".
void PrepareOutlineService(zylwebsvc::WebServiceStandIn& standIn, const Options& options) {
  std::string reason;
  if (!standIn.LoadOutlines(WebServiceFolder(options) / "Outlines.xml", reason)) Print("no outline store: " + reason);
}

std::string CallLine(const zylwebsvc::WebServiceCall& call) {
  return (call.operation.empty() ? "(malformed)" : call.operation) + " at " + call.path + " -> " +
         std::to_string(call.status) + ", " + std::to_string(call.body.size()) + " bytes sent, " +
         std::to_string(call.answer.size()) + " answered";
}

// One line a web-service call on the console; every request and answer whole in the log beside the pictures.
void ReportWebServiceCalls(const zylwebsvc::WebServiceStandIn& standIn, const fs::path& output) {
  const std::vector<zylwebsvc::WebServiceCall> calls = standIn.Calls();
  const fs::path logFile = output / kWebServiceLog;
  std::ofstream log(logFile, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const zylwebsvc::WebServiceCall& call = calls[i];
    Print("web service " + CallLine(call));
    log << "=== " << i + 1 << ": " << CallLine(call) << "\n--- request\n"
        << call.body << "\n--- answer\n" << call.answer << "\n";
  }
  log.close();
  Print(log ? std::to_string(calls.size()) + " web-service call(s) logged whole in " + logFile.string()
            : "no web-service log: " + logFile.string() + " can't be written");
  for (const zylwebsvc::WebPageRequest& page : standIn.PageRequests())
    Print("web page GET " + page.target + " -> " + std::to_string(page.status));
}

// The files the information conversion's fund items wrote under basedata\fund, in name order, with their sizes.
void ReportFundFiles() {
  const std::string folder = std::string(kClientHome) + "\\basedata\\fund";
  const fs::path mapped = win::MapPath(folder);
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator entry(mapped, error), end; !error && entry != end; entry.increment(error))
    if (entry->is_regular_file(error)) files.push_back(entry->path());
  std::ranges::sort(files);
  for (const fs::path& file : files) {
    std::string name = file.lexically_relative(mapped).string();
    std::ranges::replace(name, '/', '\\');
    Print("fund file " + folder + "\\" + name + ", " + std::to_string(fs::file_size(file, error)) + " bytes");
  }
}

// Where the user finds the session's pictures.
void PrintGallery(const fs::path& output) {
  std::error_code error;
  const fs::path index = fs::absolute(output / "index.html", error);
  if (fs::exists(index, error)) Print("gallery: " + index.lexically_normal().string());
}

// How many requests the host's trading control has in flight, for "await answers" lines; none when the trading
// control is not the host's own.
std::function<std::size_t()> TradingRequestsInFlight() {
  for (const zylfc::RegisteredResource& entry : zylfc::RegisteredResources()) {
    auto* control = dynamic_cast<zylhost::CZylTradCtrlResource*>(entry.object);
    if (entry.name == vandcore::kZylTradCtrlName && control) return [control] { return control->RequestsInFlight(); };
  }
  return {};
}

// Plays the script, then writes the pictures of the windows still up and the modules' pictures with the
// index; returns what went wrong.
std::vector<std::string> RunSession(const Options& options, zylhost::SessionScript script, zylhost::ZylHost& host,
                                    zylhost::CZylQorClientResource& server, const std::string& messagingAddress,
                                    WORD messagingPort,
                                    std::function<std::string(const fs::path& answerFile)> logIn) {
  const zylhost::SessionTime sessionTime;
  zylhost::PictureIndex pictures(options.output, sessionTime);
  win::UiDriver::Instance().SetObserver(&pictures);
  const fs::path scriptFolder = options.Script().parent_path();
  zylqor::SessionPeers peers({messagingAddress, messagingPort, options.Script(), options.fixtures}, host.Log());
  zylhost::ScriptPlayer player(std::move(script),
                               {scriptFolder / "pushes", scriptFolder / "files", &server, &pictures, &host.Log(), true,
                                messagingAddress,
                                // The tables as the mail module reads them, the last moment they are the user's.
                                [&host] {
                                  zylqor::LogMessagingTables(host.Log());
                                  host.CloseUserDocument();
                                },
                                [&peers](const zylhost::ScriptLine& line) { return peers.Play(line); },
                                TradingRequestsInFlight(), std::move(logIn)},
                               sessionTime);
  {
    SignalWatcher watcher([&player] { player.RequestStop(); });
    Print("session of " + std::to_string(options.sessionMs) + " ms, script " + options.Script().string() + ", " +
          (win::CurrentClock().IsManual() ? "manual clock" : "real clock"));
    player.Play(options.sessionMs);
  }
  zylqor::LogMessagingTables(host.Log());
  pictures.AddTopLevelWindows();
  win::UiDriver::Instance().SetObserver(nullptr);
  Print(std::to_string(host.WriteSessionPictures(options.output)) + " module picture(s)");
  pictures.AddFolderPictures();
  Print(std::to_string(pictures.Entries().size()) + " picture(s) in " + options.output.string() +
        (pictures.WriteIndex() ? ", listed in index.html" : ", no index: index.html can't be written"));
  PrintUiRecords();
  return player.Finish();
}

// The host's whole life: its files, the trading server, the relay, the web services and the messaging server, the modules, the
// login, the session and the shutdown.  Returns the exit status.
int RunHost(const Options& options, zylhost::SessionScript script) {
  std::error_code error;
  fs::create_directories(options.root, error);
  win::SetFileSystemRoot(options.root.string());
  // The relay, a process of its own started later, reads the user's files (uploads) under the same root.
  ::setenv("ZYL_ROOT", options.root.c_str(), 1);
  zylfc::SetClientHome(kClientHome);
  fs::create_directories(win::MapPathForCreate(std::string(kClientHome) + "\\zylconfig"), error);

  // Before the relay, which calls it, and the modules, whose login answer names it.
  InstallClientFiles(options);
  InstallClientFolders(options);
  const TradeServer tradeServer(options, "trading server", tradesvc::kBackOfficeFixture);
  const TradeServer secondTradeServer(options, "second trading server", tradesvc::kSecondBackOfficeFixture);
  for (const TradeServer* trading : {&tradeServer, &secondTradeServer}) StartTradeServer(*trading, options);
  zylwebsvc::WebServiceStandIn webServices(WebServiceFolder(options));
  StartWebServices(webServices, options);
  PrepareMailService(webServices, options);
  PrepareOutlineService(webServices, options);
  const zylqor::SessionRelay relay;
  const zylqor::SessionBroadcast broadcast;
  const zylqor::SessionQorServer workroomServer(options.fixtures / "workroom");
  zylqor::SessionServerFiles serverFiles(options.fixtures, options.root / "serverfiles");
  const std::optional<zylhost::ServerFixture> server = ReadServer(options);
  // The messaging module connects to it under the branch's messaging address, as the user of the server fixture.
  zylqor::SessionMessagingServer messagingServer(options.fixtures, server ? server->server.userId : "");
  zylqor::SessionConsole console(options.output);  // outlives the host, whose last events it prints
  zylhost::ZylHost host;
  host.Log().SetListener([&console](const zylhost::HostEvent& event) { console.Print(event); });
  std::unique_ptr<zylhost::CZylQorClientResource> connection = MakeServerConnection(options, server, host, webServices.Port());
  zylhost::CZylQorClientResource& serverConnection = *connection;  // the host owns it until Shutdown
  const StandInPorts ports{webServices.Port(), tradeServer.standIn.Port(), secondTradeServer.standIn.Port()};
  if (server) {
    const std::string workroomRoute = LinkWorkroomServer(serverConnection, *server, workroomServer);
    if (!workroomRoute.empty()) AddNewsService(serverConnection, options, workroomRoute, ports);
  }
  host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "服务器连接", std::move(connection));
  host.AddHostResource(zylhost::kWorkbenchId, zylhost::kWorkbenchName, "个人工作台",
                       std::make_unique<zylhost::CWorkbenchResource>(&host.Log()));
  host.AddHostResource(zylhost::kRiriZirId, zylhost::kRiriZirName, "资讯",
                       std::make_unique<zylhost::CRiriZirResource>(&host.Log()));
  Print("modules from " + options.modules.string());
  const int loaded = host.LoadModuleFolder(options.modules);
  Print(loaded == 0 ? "no plug-in modules loaded" : std::to_string(loaded) + " module(s) loaded");
  const zylhost::AnalysisStandIns standIns(host, options.fixtures);  // the analysis and outside modules' stand-ins
  host.SeedSessionRandom(kSessionRandomSeed);
  if (server && server->tradeAccount) zylhost::RegisterTradeAccount(*server->tradeAccount, host.Log());
  host.Start();
  PrintRegistrations();
  if (server) {
    zylqor::MarkMessagingEnabled();
    if (const std::string failed = LogIn(options.fixtures / "login.xml", {*server, serverConnection, messagingServer}, host, ports);
        !failed.empty())
      Print(failed);
    zylqor::SwitchMessagingOn(host.Log());
    PrintWorkbench();
    PrintStudioBox();
    ShowWorkbenchNotice();
  }
  zylhost::HostWindow hostWindow(host.Log(), server ? zylhost::HostServerSettings{server->server.caption,
                                                                                   server->server.messagingServer}
                                                    : zylhost::HostServerSettings{});
  if (!hostWindow.Open()) Print("the host window could not be made");

  const std::vector<std::string> errors =
      RunSession(options, std::move(script), host, serverConnection, server ? server->server.messagingServer : "",
                 messagingServer.Port(), [&](const fs::path& answerFile) -> std::string {
                   if (!server) return "this session has no server to log in to";
                   const std::string failed = LogIn(answerFile, {*server, serverConnection, messagingServer}, host, ports);
                   if (failed.empty()) zylqor::SwitchMessagingOn(host.Log());  // as after the first login
                   return failed;
                 });
  hostWindow.DestroyWindow();
  host.Shutdown();
  Print("session ended");
  messagingServer.StopAndReport();
  console.ReportRoutine();
  ReportFundFiles();
  broadcast.Report();
  for (const TradeServer* trading : {&tradeServer, &secondTradeServer}) ReportTradeCalls(*trading);
  workroomServer.ReportRequests();
  ReportWebServiceCalls(webServices, options.output);
  for (const std::string& text : errors) std::cerr << "zylqor: error: " << text << "\n";
  return errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so only the watcher takes them.
  const sigset_t signals = SessionSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // A child program that ended makes a write to its pipe fail rather than end the runner.
  ::signal(SIGPIPE, SIG_IGN);

  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (!options->peersOf.empty())
    return zylqor::RunPeerMode({options->peersOf, options->messagingPort, options->Script(), options->fixtures},
                               options->root);
  std::optional<zylhost::SessionScript> script = ReadScript(options->Script());
  if (!script) return 2;
  // Before any timer is set: timers run on the clock they were set on.
  if (script->manualClock || options->manualClock) win::UseManualClock(zylqor::SessionClockStart(std::time(nullptr)));

  const int status = RunHost(*options, std::move(*script));
  // Last, once the relay has ended too: where the user finds what the session showed.
  PrintGallery(options->output);
  return status;
}
