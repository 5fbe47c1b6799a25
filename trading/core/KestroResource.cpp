// The resource object: its registrations with the host, the trading servers of the login answer, the
// document's opening and closing, and the SYSTRADE section through the trading control.
#include "core/KestroResource.h"

#include <optional>
#include <string>
#include <vector>

#include "core/KestroModule.h"
#include "core/KestroTradeCtrl.h"
#include "frame/KestroSuperFrameWnd.h"
#include "settings/KestroTradeIni.h"
#include "win/log.h"
#include "win/textfield.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylAppStudioView.h"

// Holds the plug-in's shared state in one object that OnCreate publishes through
// g_pKestroResource, so it can be used by windows that have no other link to it. The host's calls
// drive it, and the frame is reached through g_pKestroFrame, which may be null and is tested
// before each use. The saved connection array and its count are replaced together in SetConnects.
// Opening a document lets the frame run before the section is read; closing one writes the section
// while the connection records still exist and forgets them last.
CKestro_Resource* g_pKestroResource = nullptr;

IMPLEMENT_DYNCREATE(CKestro_Resource, CZylResource)

namespace {

constexpr char kTitleSetting[] = "TRADETITLENAME";
constexpr char kDefaultTitle[] = "Kestro委托交易";
constexpr DWORD kTitleSize = 256;

constexpr DWORD kDockViewStyle = 336;
constexpr RECT kDockViewRect = {10, 10, 200, 300};
constexpr int kDockViewNumbers[6] = {1, 1, 1, 0, 1, 1};

constexpr char kServicesPath[] = "Services/Service";
constexpr char kTradingServiceType[] = "WTServer";
constexpr int kLanguageUnset = 0;
constexpr int kLanguageSimplified = 936;
constexpr int kHighestPort = 65535;

// "Port" of a service: its decimal value, 0 (logged) when it is missing or no port number.
int ServicePort(const CQorNode& service) {
  // The range test follows the parse, so a number such as 70000 is refused like a missing text.
  // The server stays in the list with port 0.
  const CString text = service.GetValue("Port");
  const std::optional<int> port = kestro::ParseDecimal(text.GetString());
  if (port && *port >= 0 && *port <= kHighestPort) return *port;
  win::Log(win::LogLevel::Warning, "trading server \"" + std::string(service.GetValue("Name").GetString()) +
                                       "\": no port number in the login answer (\"" + text.GetString() +
                                       "\"), port 0");
  return 0;
}

bool TakesEveryService() {
  // 950 takes every service, while 936 and 0 keep the type filter: a host that reports no language
  // is treated like a simplified Chinese one.
  const int language = kestro::InterfaceLanguage();
  return language != kLanguageUnset && language != kLanguageSimplified;
}

}  // namespace

int kestro::InterfaceLanguage() { return zylfc::HostLanguage(); }

// The settings base gets the language at construction, whereas TakesEveryService asks the host
// again for each login answer.
CKestro_Resource::CKestro_Resource() : KestroSettings(kestro::InterfaceLanguage()) {}

CKestro_Resource::~CKestro_Resource() {
  // Cleared only while it still names this object, so deleting an older object can't take away the
  // pointer a newer one set in OnCreate.
  if (g_pKestroResource == this) g_pKestroResource = nullptr;
}

int CKestro_Resource::OnCreate() {
  g_pKestroResource = this;
  kestro::LoadIcons({kestro::kIconModule, kestro::kIconSpare, kestro::kIconSession});
  return 1;
}

int CKestro_Resource::OnInitResource() {
  m_nEdition = GetQorOEM_Information(0);
  char title[kTitleSize] = {};
  GetPrivateProfileString_UserDef(kTitleSetting, kDefaultTitle, title, kTitleSize);
  // The control gets the same title and the same id, 4504, as LoadDockView below; change them
  // together, or the two would name different views.
  CKestro_TradeCtrl::SetPluginTitle(kestro::kResourceId, title);
  const auto& n = kDockViewNumbers;
  LoadDockView(title, "", kDockViewStyle, kestro::kResourceId, static_cast<int>(kestro::kIconModule), kDockViewRect,
               RUNTIME_CLASS(CKestro_SuperFrameWnd), nullptr, n[0], n[1], n[2], n[3], n[4], n[5]);
  return 1;
}

LONG CKestro_Resource::ResourceData(int, WPARAM, LPARAM, char*, int, char**) { return 0; }

void CKestro_Resource::OnZylQorServerSet(CQorNode* loginAnswer, int) {
  // Returning here leaves m_pServers and m_nServerCount as an earlier answer filled them.
  if (!loginAnswer) {
    m_bServerSettings = 0;
    return;
  }
  m_bServerSettings = 1;
  // These pointers refer to nodes reached through the login answer and are used within this call
  // only; the texts are copied into m_pServers. Collecting them first gives the size of the array.
  std::vector<const CQorNode*> taken;
  const bool everyService = TakesEveryService();
  CNodeList services;
  loginAnswer->SelectNodes(kServicesPath, &services);
  for (POSITION position = services.GetHeadPosition(); position;) {
    const CQorNode* service = services.GetNext(position);
    if (everyService || service->GetValue("ServiceType") == kTradingServiceType) taken.push_back(service);
  }
  if (taken.empty()) win::Log(win::LogLevel::Warning, "the login answer names no trading server");

  // The new array starts zeroed. With nothing taken it has no elements but the pointer isn't null,
  // so m_nServerCount tells whether there is a server to read.
  m_pServers = std::make_unique<tagTradeServer[]>(taken.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    tagTradeServer& server = m_pServers[i];
    win::CopyToField(server.IP, taken[i]->GetValue("IP").GetString());
    win::CopyToField(server.Name, taken[i]->GetValue("Name").GetString());
    server.Port = ServicePort(*taken[i]);
  }
  m_nServerCount = static_cast<int>(taken.size());
}

int CKestro_Resource::OnOpenUserDocument() {
  m_bClosing = 0;
  if (g_pKestroFrame) g_pKestroFrame->OpenForDocument();
  ReadTradeIni();
  return 1;
}

int CKestro_Resource::OnBeforeCloseUserDocument() {
  m_bClosing = 1;
  if (g_pKestroFrame) g_pKestroFrame->SaveEverySessionsPreOrders();
  return 1;
}

int CKestro_Resource::OnCloseUserDocument() {
  if (g_pKestroFrame) g_pKestroFrame->CloseForDocument();
  // Must come before ForgetConnections: with the order swapped, m_bHasConnect would be 0 and
  // WriteTradeSection would get a null record in place of the user's connection.
  WriteTradeIni(0);
  ForgetConnections();
  return 1;
}

void CKestro_Resource::ReadTradeIni() {
  const kestro::TradeSection section = kestro::ReadTradeSection(CKestro_TradeCtrl::Find(), *this);
  if (section.connect)
    SetConnects(&*section.connect, 1);
  else
    SetConnects(nullptr, 0);
}

void CKestro_Resource::ForgetConnections() {
  SetConnects(nullptr, 0);
  m_CurConnect = tagTradeConnect{};
}

void CKestro_Resource::WriteTradeIni(int flush) {
  // Of several saved records just the first is handed over, matching ReadTradeIni, which restores
  // at most one.
  kestro::WriteTradeSection(CKestro_TradeCtrl::Find(), m_bHasConnect > 0 ? m_pConnect.get() : nullptr, *this,
                            flush != 0);
}

void CKestro_Resource::SetConnects(const tagTradeConnect* records, int count) {
  // The old array is freed here, before the copy, so records must not point into m_pConnect. A
  // count of 0 or less leaves a null array and a count of 0.
  m_pConnect = count > 0 ? std::make_unique<tagTradeConnect[]>(static_cast<std::size_t>(count)) : nullptr;
  for (int i = 0; i < count; ++i) m_pConnect[i] = records[i];
  m_bHasConnect = count > 0 ? count : 0;
}
