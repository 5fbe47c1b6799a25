// The frame's connection roads: start-up, saved and new connections, the host account's verification (1002,
// 1020), session tabs, deleting a connection, changing the server and the server list.
//
// A login in progress holds its connection in m_nLoginConnect and blocks new connections by m_bLoginBusy.
// Every way a login can fail (an open that fails, a refused send, a refused answer, a connection that can't
// be made) ends in FailLogin, which releases the connection and clears both before it runs start-up again.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestroModule.h"
#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSaveData.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "windows/ZylDialog_YYBList.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

constexpr char kHostLoginNone[] = "H";
constexpr char kConnectFailedText[] = "创建用户连接失败！";
constexpr char kVerifyFailedText[] = "校验股东失败!";
constexpr char kQueryFailedText[] = "股东查询失败!";
constexpr char kTooManyText[] = "管理帐号数量太多!\r\n请先删除不常用的连接，再重新。";
constexpr char kOnlyOneForbiddenText[] = "只有一个连接设置\r\n 禁止删除此设置!";
constexpr char kDeleteQuestion[] =
    "账户:%s\r\n_________________________________________________\r\n\r\n是否删除, 请确认？";
constexpr char kDeleteLastQuestion[] = "只有一个连接设置!!!\r\n____________________________________\r\n\r\n删除此设置?";
constexpr char kOneServerText[] = "只有一个委托处理机，无需修改！";
constexpr char kChangeServerQuestion[] = "确认是否修改连接委托服务器?";
constexpr char kUnusableServerText[] = "所选营业部没有委托服务器地址或端口，请重新选择！";
constexpr char kFailedWord[] = "失败";
constexpr char kSessionCaption[] = "我的委托%d";
constexpr int kStartScreenMode = 1;
constexpr int kSessionShownWndType = 3;
constexpr int kLoginWndType = 2;
constexpr int kLoginAccountSet = 1;
constexpr int kEditionSingleA = 0x1000001;
constexpr int kEditionSingleB = 0x1000003;
constexpr int kServerListContextStart = 2;
constexpr int kServerListContextKeep = 3;


const CKestro_Resource& Resource() { return *g_pKestroResource; }

// The host's password as a view of its field, so that no copy of it is left behind.
std::string_view HostPassword() {
  const auto& field = Resource().m_szHostPassword;
  return {field, strnlen(field, sizeof field)};
}

// The settings record of a server: filled, with its address and port.
tagTradeConnect RecordOfServer(const tagTradeServer& server) {
  tagTradeConnect record{};
  record.bFilled = 1;
  win::CopyToField(record.szServerAddress, win::FieldText(server.IP, sizeof server.IP));
  record.nPort = server.Port;
  return record;
}

// Overwrites a record that carried a password once it is sent.
template <class Record>
void Wipe(Record& record) {
  explicit_bzero(&record, sizeof record);
}

bool Succeeded(const tagTradeAnsHead& head) {
  return win::FieldText(head.szCode, sizeof head.szCode) == tradectrl::kAnswerSucceeded;
}

}  // namespace

// ---- Start-up --------------------------------------------------------------------------------------------

bool CKestro_SuperFrameWnd::HostAccountLogin() const {
  return win::FieldText(Resource().m_szHostLoginType, sizeof Resource().m_szHostLoginType) != kHostLoginNone;
}

tagTradeConnect CKestro_SuperFrameWnd::FirstServerRecord() const {
  return RecordOfServer(Resource().m_pServers[0]);
}

// The record a connection opens with: the first server's (fromServer), the saved one, the current one when
// it names an address, else none (the control's defaults).
void CKestro_SuperFrameWnd::ChooseRecordToOpen(bool fromServer, tagTradeConnect& record, tagTradeConnect*& chosen) {
  CKestro_Resource& resource = *g_pKestroResource;
  chosen = nullptr;
  if (fromServer) {
    record = FirstServerRecord();
    chosen = &record;
  } else if (resource.m_bHasConnect > 0) {
    chosen = &resource.m_pConnect[0];
  } else if (resource.m_CurConnect.szServerAddress[0] != '\0') {
    chosen = &resource.m_CurConnect;
  }
}

// Code 8 with the record, code 14 without one; the client's version tag follows a successful open.
int CKestro_SuperFrameWnd::OpenConnection(tagTradeConnect* record) {
  const int id = record ? m_pTradeCtrl.NewConnection(record) : m_pTradeCtrl.NewDefaultConnection();
  if (id >= 0) m_pTradeCtrl.SetClientTag(id, kClientVersionTag);
  return id;
}

// The host's own trading account as the host registered it: a field for each string, filled to its width.
void CKestro_SuperFrameWnd::ReadHostAccount() {
  CKestro_Resource& resource = *g_pKestroResource;
  const auto read = [](int id, auto& field) { GetRegistryString(id, field, sizeof field); };
  read(zylfc::kRegistryTradeAccount, resource.m_szHostAccount);
  read(zylfc::kRegistryTradePassword, resource.m_szHostPassword);
  read(zylfc::kRegistryTradeMarket, resource.m_szHostMarket);
  read(zylfc::kRegistryTradeLoginKind, resource.m_szHostLoginType);
  read(zylfc::kRegistryTradeRoute, m_szHostRoute);
}

void CKestro_SuperFrameWnd::StartConnect() {
  if (!g_pKestroResource) return;
  CKestro_Resource& resource = *g_pKestroResource;
  if (m_pFunView) ShowOnly(m_pFunView);
  ReadHostAccount();
  int open = m_pTradeCtrl.ConnectionCount();
  const bool servers = resource.m_nServerCount > 0 && resource.m_pServers;
  const bool fresh = servers && open == 0 && !resource.m_bServerChosen;
  if (fresh && !HostAccountLogin()) {
    const tagTradeConnect record = FirstServerRecord();
    resource.SetConnects(&record, 1);
  }
  if (fresh && HostAccountLogin() && resource.m_szHostAccount[0] != '\0') {
    ConnectHostAccount();
    return;
  }
  m_bOtherHandlerLogin = 0;
  if (resource.m_bHasConnect > 0 && resource.m_bConnectSaved) {
    ConnectSaved();
  } else {
    if (open == 0) {
      tagTradeConnect record{};
      tagTradeConnect* chosen = nullptr;
      ChooseRecordToOpen(servers, record, chosen);
      if (OpenConnection(chosen) < 0) {
        resource.m_bHasConnect = 0;
        resource.m_bConnectSaved = 0;
        KillTimer(kIdleLockTimer);
        SetDocumentModify(TRUE);
        return;
      }
      open = m_pTradeCtrl.ConnectionCount();
    }
    if (open == 0) {
      ConnectFromServerRows();
    } else {
      TakeOtherHandlersConnections(true);
    }
  }
  if (m_bOtherHandlerLogin && resource.m_nOrderHandlerCount > 0 && resource.m_bLockOnRemoteLogin)
    PostMessage(kMsgZylProcessor, kProcessorLockSilently, 0);
}

// The host's own trading account: its connection is opened and verified (at once when connected, else on
// timer 1005).  With m_bReconnect the user picks the server; a cancelled pick closes the client.
void CKestro_SuperFrameWnd::ConnectHostAccount() {
  CKestro_Resource& resource = *g_pKestroResource;
  tagTradeConnect record = FirstServerRecord();
  if (m_bReconnect) {
    resource.m_bServerChosen = 1;
    tagTradeServer chosen{};
    if (!PickUsableServer(chosen)) {
      KillTimer(kIdleLockTimer);
      PostMessage(WM_CLOSE);
      return;
    }
    record = RecordOfServer(chosen);
  }
  resource.SetConnects(&record, 1);
  m_bLoginBusy = 1;
  if (m_pFunView) m_pFunView->Invalidate();
  m_nLoginConnect = OpenConnection(&record);
  if (m_nLoginConnect < 0) {
    FailLogin(LngText(kConnectFailedText));
    return;
  }
  if (m_pTradeCtrl.State(m_nLoginConnect) == tradectrl::kStateConnected) VerifyHolder();
  else SetTimer(kLoginStateTimer, kLoginStateTickMs);
}

// The branch dialog until the user cancels it or picks a server with an address and a port; a pick without
// them is refused with a word before the dialog comes again.
bool CKestro_SuperFrameWnd::PickUsableServer(tagTradeServer& chosen) {
  while (PickBranchServer(chosen) == IDOK) {
    if (chosen.IP[0] != '\0' && chosen.Port != 0) return true;
    Tell(LngText(kUnusableServerText), MB_ICONEXCLAMATION);
  }
  return false;
}

// Server rows that all share one non-empty Reserved text connect the first row; any others leave the start
// screen for the user.
void CKestro_SuperFrameWnd::ConnectFromServerRows() {
  const std::vector<tagTradeServerRow> rows(m_pBranchRows, m_pBranchRows + m_nBranchRowCount);
  const std::string first = rows.empty() ? std::string() : win::FieldText(rows[0].Reserved);
  const bool shared = !first.empty() && std::all_of(rows.begin(), rows.end(), [&first](const auto& row) {
    return win::FieldText(row.Reserved) == first;
  });
  if (!shared) {
    ShowStartScreen();
    return;
  }
  tagTradeConnect record{};
  record.bFilled = 1;
  record.nSelectKind = 1;
  record.ServerRow = rows[0];
  win::CopyToField(record.szServerAddress, win::FieldText(rows[0].IP));
  win::CopyToField(record.szServerName, win::FieldText(rows[0].Name));
  record.nPort = rows[0].Port;
  g_pKestroResource->SetConnects(&record, 1);
  ConnectSaved();
}

// Connections another order handler opened: a session for the first; when none is logged in yet the client's
// version tag goes to it.  saveFirst: its record becomes the saved one.
void CKestro_SuperFrameWnd::TakeOtherHandlersConnections(bool saveFirst) {
  std::vector<int> ids(static_cast<std::size_t>(std::max(m_pTradeCtrl.ConnectionCount(), 1)));
  const int count = std::clamp(m_pTradeCtrl.ConnectionIds(ids.data(), static_cast<int>(ids.size())), 0,
                               static_cast<int>(ids.size()));
  m_bOtherHandlerLogin = count > 0 ? 1 : 0;
  if (count == 0) return;
  int loggedIn = 0;
  for (int i = 0; i < count; ++i) loggedIn += m_pTradeCtrl.IsLoggedIn(ids[i]);
  if (loggedIn == 0) {
    m_pTradeCtrl.SetClientTag(ids[0], kClientVersionTag);
    m_bOtherHandlerLogin = 0;
  }
  if (saveFirst) {
    SaveConnectionOf(ids[0]);
    g_pKestroResource->m_bConnectSaved = 1;
  }
  OpenSession(1, ids[0]);
}

// The control's record of the connection becomes the saved and current one, and SYSTRADE is written.
void CKestro_SuperFrameWnd::SaveConnectionOf(int connectId) {
  tagTradeConnect record{};
  if (m_pTradeCtrl.GetConnection(connectId, &record) == 1) {
    g_pKestroResource->SetConnects(&record, 1);
    g_pKestroResource->m_CurConnect = record;
  }
  g_pKestroResource->WriteTradeIni(1);
}

void CKestro_SuperFrameWnd::ConnectSaved() {
  if (!g_pKestroResource) return;
  CKestro_Resource& resource = *g_pKestroResource;
  m_bOtherHandlerLogin = 0;
  resource.m_bHasConnect = std::min(resource.m_bHasConnect, 1);
  if (m_pTradeCtrl.ConnectionCount() > 0) {
    TakeOtherHandlersConnections(false);
    return;
  }
  if (resource.m_bHasConnect < 1) return;
  const int id = m_pTradeCtrl.NewConnection(&resource.m_pConnect[0]);
  if (id < 0) return;
  OpenSession(1, id);
  SaveConnectionOf(id);
}

void CKestro_SuperFrameWnd::ShowStartScreen() {
  if (m_pFunView) m_pFunView->SetZylWndDockMode(kStartScreenMode);
}

// ---- The host account's login ------------------------------------------------------------------------------

void CKestro_SuperFrameWnd::OnLoginStateTick() {
  const int state = m_pTradeCtrl.State(m_nLoginConnect);
  if (state == tradectrl::kStateCreateFailed || state == tradectrl::kStateClosed) {
    KillTimer(kLoginStateTimer);
    FailLogin(LngText(kConnectFailedText));
  } else if (state == tradectrl::kStateConnected) {
    VerifyHolder();
  }
}

void CKestro_SuperFrameWnd::ReleaseLoginConnection() {
  if (m_nLoginConnect >= 0) m_pTradeCtrl.DeleteConnection(m_nLoginConnect);
  m_nLoginConnect = -1;
}

// The login failed: the user is told, the connection released and start-up offers the branch dialog again.
// A failure on that second road leaves the start screen, so a server that can't be reached is not tried
// without end.
void CKestro_SuperFrameWnd::FailLogin(const CString& text) {
  KillTimer(kLoginStateTimer);
  Tell(text, MB_ICONEXCLAMATION);
  m_bLoginBusy = 0;
  ReleaseLoginConnection();
  if (g_pKestroResource) g_pKestroResource->m_bServerChosen = 0;
  if (m_bReconnect) {
    ShowStartScreen();
    return;
  }
  m_bReconnect = 1;
  StartConnect();
  m_bReconnect = 0;
}

int CKestro_SuperFrameWnd::SendFromFrame(int connectId, int requestCode, LPCSTR route, const void* record, int size,
                                         HWND replyWnd) {
  tagTradeSendReq block =
      MakeSendBlock(connectId, 0, requestCode, route, 1, size, tradectrl::kAnswerMessage, replyWnd);
  return m_pTradeCtrl.Send(&block, record);
}

void CKestro_SuperFrameWnd::VerifyHolder() {
  KillTimer(kLoginStateTimer);
  const CKestro_Resource& resource = Resource();
  tagReq_Fun1002 record =
      MakeVerifyRecord(win::FieldText(resource.m_szHostLoginType), win::FieldText(resource.m_szHostMarket),
                       win::FieldText(resource.m_szHostAccount), HostPassword());
  const std::string route = win::FieldText(m_szHostRoute);
  const int sent =
      SendFromFrame(m_nLoginConnect, tradectrl::kLogin, route.c_str(), &record, sizeof record, GetSafeHwnd());
  Wipe(record);
  if (!sent) FailLogin(LngText(kVerifyFailedText));
}

void CKestro_SuperFrameWnd::QueryHolders(const tagAns_Fun1002& login) {
  tagReq_Fun1020 record = MakeHoldersQuery(login, HostPassword());
  const std::string route = win::FieldText(login.szRoute);
  const int sent =
      SendFromFrame(m_nLoginConnect, tradectrl::kHoldersQuery, route.c_str(), &record, sizeof record, GetSafeHwnd());
  Wipe(record);
  if (!sent) FailLogin(LngText(kQueryFailedText));
}

void CKestro_SuperFrameWnd::OnLoginAnswer(WPARAM wParam, LPARAM lParam) {
  const int requestCode = HIWORD(lParam);
  if (wParam == 0 || !m_pFunView || !g_pKestroResource) return;
  if (requestCode != tradectrl::kLogin && requestCode != tradectrl::kHoldersQuery) return;
  const int connectId = HIWORD(wParam);
  if (connectId != m_nLoginConnect) return;
  CKestro_Resource& resource = *g_pKestroResource;
  // The announced request's own answer, not the latest of the connection and code.
  const short number = tradectrl::AnnouncedNumber(lParam);
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  if (requestCode == tradectrl::kLogin) {
    tagAns_Fun1002 login{};
    const int records =
        m_pFunView->ReadAnswer(connectId, 0, requestCode, 0, &head, sizeof login, nullptr, 0, number);
    const bool read =
        records > 0 && Succeeded(head) &&
        m_pFunView->ReadAnswer(connectId, 0, requestCode, 0, nullptr, sizeof login, &login, 1, number) == 1;
    if (!read) {
      FailLogin(win::FieldText(head.szMessage).c_str());
      return;
    }
    QueryHolders(login);
    if (m_nLoginConnect < 0) return;
    resource.m_bServerChosen = 1;
    resource.m_bConnectSaved = 1;
    SaveConnectionOf(m_nLoginConnect);
    if (resource.m_szHostPassword[0] != '\0') {
      char password[sizeof resource.m_szHostPassword] = {};
      std::memcpy(password, resource.m_szHostPassword, sizeof password - 1);
      m_pTradeCtrl.StoreConnectionText(m_nLoginConnect, password);
      Wipe(password);
    }
    return;
  }
  const int records =
      m_pFunView->ReadAnswer(connectId, 0, requestCode, 0, &head, sizeof(tagAns_Fun1020), nullptr, 0, number);
  if (records <= 0 || !Succeeded(head)) {
    FailLogin(win::FieldText(head.szMessage).c_str());
    return;
  }
  OpenSession(1, m_nLoginConnect);
  m_bOtherHandlerLogin = 0;
  ShowOnly(m_pFunView);
  m_bLoginBusy = 0;
}

// ---- Sessions --------------------------------------------------------------------------------------------

CZylWnd_TreeGroup* CKestro_SuperFrameWnd::AddSessionTab(int connectId) {
  if (!m_pConnView) return nullptr;
  const std::string caption = FillPlaceholder(kSessionCaption, "%d", std::to_string(connectId));
  auto* session = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->AddArchivesWnd(
      caption.c_str(), "", kIconSession, connectId + kSessionWindowIdBase, RUNTIME_CLASS(CZylWnd_TreeGroup), 0));
  if (session) session->SetFunView(m_pFunView);
  return session;
}

CZylWnd_TreeGroup* CKestro_SuperFrameWnd::OpenSession(int copy, int connectId) {
  CZylWnd_TreeGroup* session = AddSessionTab(connectId);
  if (!session) {
    m_nLoginConnect = connectId;
    return nullptr;
  }
  AddPartnerViews();
  session->AddConnectID(connectId);
  tagAns_Fun1002 login{};
  if (m_pFunView) {
    m_pFunView->ReadAnswer(connectId, 0, tradectrl::kLogin, 0, nullptr, sizeof login, &login, 1);
    const int accounts = m_pFunView->ReadAnswer(connectId, 0, tradectrl::kLogin, kLoginAccountSet, nullptr,
                                                kLoginAccountSize, session->m_arrLoginAccount, kLoginAccountMax);
    session->m_nLoginAccountCount = std::clamp(accounts, 0, kLoginAccountMax);
  }
  session->RefreshHolders(connectId);
  // Code 8 logs in by itself; a connection it hands back without a login (the user gave no account) opens in
  // the form of a session that is not logged in, with the login window.
  const bool loggedIn = m_pTradeCtrl.IsLoggedIn(connectId) == 1;
  RebuildFunctionTrees(loggedIn ? 1 : 0, session);
  std::vector<HWND> notify;
  if (m_pFunView) notify.push_back(m_pFunView->GetSafeHwnd());
  for (int i = 0; i < m_nPartnerCount && static_cast<int>(notify.size()) < kMostNotifyWnds; ++i) {
    if (!m_arrPartnerView[i]) continue;
    AddPartnerTree(session, connectId, i, static_cast<int>(notify.size()));
    notify.push_back(m_arrPartnerView[i]->GetSafeHwnd());
  }
  session->SetNotifyWnds(notify.data(), kMsgSessionSelect, static_cast<int>(notify.size()));
  session->LoadPreOrders(reinterpret_cast<const char*>(&login));
  if (login.cFollowUp == 1 && m_pFunView) {
    tagReq_Fun1004 followUp = MakeFollowUp(login);
    m_pTradeCtrl.CopyConnectionText(connectId, followUp.szPassword, sizeof followUp.szPassword);
    const std::string route = win::FieldText(login.szRoute);
    SendFromFrame(connectId, tradectrl::kAfterLogin, route.c_str(), &followUp, sizeof followUp,
                  m_pFunView->GetSafeHwnd());
    Wipe(followUp);
  }
  session->m_nNextWndType = loggedIn ? kSessionShownWndType : kLoginWndType;
  NameSessionTab(session, connectId, login, copy);
  AnnounceAccounts(connectId, session);
  m_pConnView->Invalidate();
  m_nLoginConnect = connectId;
  ShowSessionTab(session);
  return session;
}

// The tab is shown and made active, and the function view makes its session the current one and shows the
// session's next window.  A first tab became active as it was added, before the session knew its function
// view, so the view is told here; at once, since a posted session could be gone when the message came.
void CKestro_SuperFrameWnd::ShowSessionTab(CZylWnd_TreeGroup* session) {
  m_pConnView->ShowArchivesWnd(session, 1);
  if (m_pFunView && m_pFunView->GetSafeHwnd())
    m_pFunView->SendMessage(kMsgZylProcessor, kProcessorSelectSession, reinterpret_cast<LPARAM>(session));
}

// A registered partner module fills the session's next free tree and adds its tab to the session's strip
// (code 1); the tab shows the partner's view, entry notifyEntry of the session's notify windows.
void CKestro_SuperFrameWnd::AddPartnerTree(CZylWnd_TreeGroup* session, int connectId, int partner,
                                           int notifyEntry) {
  const std::string name = win::FieldText(m_pPartnerInfo[partner].szName, sizeof m_pPartnerInfo[partner].szName);
  CZylResource* module = CZylDataChannelCtrl::GetResourceClass(name.c_str());
  CTreeCtrl* tree = session->NextPartnerTree();
  if (!module || !tree) return;
  module->ResourceData(kPartnerFillTree, reinterpret_cast<WPARAM>(tree), connectId,
                       reinterpret_cast<char*>(&session->TabStrip()), 0, nullptr);
  session->AddPartnerTab(notifyEntry);
}

// The tab shows the login's name and the branch (or the server's address) of the connection.
void CKestro_SuperFrameWnd::NameSessionTab(CZylWnd_TreeGroup* session, int connectId, const tagAns_Fun1002& login,
                                           int copy) {
  tagTradeConnect record{};
  if (m_pTradeCtrl.GetConnection(connectId, &record) != 1) return;
  std::string name;
  for (const std::string& text : {win::FieldText(login.szName), win::FieldText(login.szFundAccount),
                                  win::FieldText(login.szBranchId), win::FieldText(login.szCustomer)}) {
    if (text.empty()) continue;
    name = text;
    break;
  }
  const std::string branch = win::FieldText(record.szBranchName);
  name += branch.empty() ? win::FieldText(record.szServerAddress) : branch;
  m_pConnView->SetArchivesWndText(session->GetDlgCtrlID(), name.c_str());
  if (copy == 1) session->m_Connect = record;
}

void CKestro_SuperFrameWnd::AnnounceAccounts(int connectId, CZylWnd_TreeGroup* session) {
  if (!session || !m_pFunView || !session->IsFunctionOpen(tradectrl::kAnnounceAccounts)) return;
  std::vector<tagAns_Fun1020_Ext> records;
  std::copy_if(session->m_pHolders, session->m_pHolders + session->m_nHolderCount, std::back_inserter(records),
               [connectId](const tagAns_Fun1020_Ext& holder) { return holder.nConnectID == connectId; });
  if (records.empty()) return;
  const tagReq_Fun1260 record = MakeAccountAnnouncement(records.data(), static_cast<int>(records.size()));
  const std::string route = win::FieldText(records[0].szRoute);
  SendFromFrame(connectId, tradectrl::kAnnounceAccounts, route.c_str(), &record, sizeof record,
                m_pFunView->GetSafeHwnd());
}

void CKestro_SuperFrameWnd::WithdrawAccounts(int connectId) {
  CZylWnd_TreeGroup* session = FindSessionByConnectID(connectId);
  if (!session || !m_pFunView || !session->IsFunctionOpen(tradectrl::kAnnounceAccounts)) return;
  const tagAns_Fun1020_Ext* end = session->m_pHolders + session->m_nHolderCount;
  const tagAns_Fun1020_Ext* first = std::find_if(static_cast<const tagAns_Fun1020_Ext*>(session->m_pHolders), end,
                                   [connectId](const tagAns_Fun1020_Ext& holder) { return holder.nConnectID == connectId; });
  if (first == end) return;
  const std::string route = win::FieldText(first->szRoute);
  SendFromFrame(connectId, tradectrl::kWithdrawAccounts, route.c_str(), &first->cMarket, kWithdrawRequestSize,
                m_pFunView->GetSafeHwnd());
}

// ---- Commands ----------------------------------------------------------------------------------------------

void CKestro_SuperFrameWnd::NewConnection() {
  if (m_bLoginBusy || !g_pKestroResource) return;
  CKestro_Resource& resource = *g_pKestroResource;
  if (m_pConnView && m_pConnView->GetArchivesWndsCount() >= kMostConnectionTabs) {
    Tell(LngText(kTooManyText), MB_ICONSTOP);
    return;
  }
  tagTradeConnect record{};
  tagTradeConnect* chosen = nullptr;
  ChooseRecordToOpen(resource.m_nServerCount > 0 && resource.m_pServers && HostAccountLogin(), record, chosen);
  const int id = OpenConnection(chosen);
  if (id < 0) {
    resource.m_bHasConnect = 0;
    return;
  }
  OpenSession(1, id);
  m_bLoginBusy = 0;
  SetDocumentModify(TRUE);
}

void CKestro_SuperFrameWnd::DeleteConnection() {
  if (!m_pConnView) return;
  const int tabs = m_pConnView->GetArchivesWndsCount();
  const int edition = g_pKestroResource ? g_pKestroResource->m_nEdition : 0;
  if (tabs == 1 && !m_bReconnect && (edition == kEditionSingleA || edition == kEditionSingleB)) {
    Tell(LngText(kOnlyOneForbiddenText), MB_ICONEXCLAMATION);
    return;
  }
  auto* session = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->GetActiveArchivesWnd());
  if (!session) return;
  if (!m_bReconnect) {
    const std::string name = static_cast<LPCSTR>(m_pConnView->GetArchivesWndName(session));
    const std::string question = FillPlaceholder(static_cast<LPCSTR>(LngText(kDeleteQuestion)), "%s", name);
    if (!Ask(question.c_str(), MB_ICONQUESTION)) return;
    if (tabs == 1 && !Ask(LngText(kDeleteLastQuestion), MB_ICONEXCLAMATION)) return;
  }
  for (const int id : std::vector<int>(session->m_lstConnectID.begin(), session->m_lstConnectID.end())) {
    if (id < 0) continue;
    m_pTradeCtrl.DeleteConnection(id);
    session->m_lstConnectID.remove(id);
  }
  if (m_pFunView) m_pFunView->m_pCurSession = nullptr;
  m_pConnView->DelArchivesWnd(session->GetDlgCtrlID());
  POSITION pos = m_pConnView->GetFirstArchivesWndPosition();
  if (auto* first = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->GetNextArchivesWnd(pos))) ShowSessionTab(first);
  else ShowStartScreen();
  m_pConnView->Invalidate();
}

void CKestro_SuperFrameWnd::ChangeServer() {
  if (!g_pKestroResource) return;
  if (g_pKestroResource->m_nServerCount == 1) {
    Tell(LngText(kOneServerText), MB_ICONINFORMATION);
    return;
  }
  g_pKestroResource->m_bServerChosen = 0;
  if (m_bLoginBusy || !Ask(LngText(kChangeServerQuestion), MB_ICONQUESTION)) return;
  m_bReconnect = 1;
  DeleteConnection();
  StartConnect();
  m_bReconnect = 0;
}

// Until a branch dialog is given the frame, the first known server is the choice.
INT_PTR CKestro_SuperFrameWnd::PickBranchServer(tagTradeServer& chosen) {
  kestro::ModuleResourceScope resources;
  CZylDialog_YYBList dialog;
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) chosen = dialog.GetResult();
  return result;
}

bool CKestro_SuperFrameWnd::Ask(const CString& text, UINT icon) {
  return CZylResource::ZylMessageBox(this, text, LngText(kNoticeCaption), MB_YESNO | icon) == IDYES;
}

void CKestro_SuperFrameWnd::Tell(const CString& text, UINT icon) {
  CZylResource::ZylMessageBox(this, text, LngText(kNoticeCaption), MB_OK | icon);
}

// ---- Server list and saving -----------------------------------------------------------------------------

int CKestro_SuperFrameWnd::OnServerAnswer(CResponse* response) {
  if (!response) return 0;
  const bool quiet = g_pKestroResource && g_pKestroResource->m_bQuietMode;
  const int context = static_cast<int>(response->m_dwContext);
  if (!response->IsSucceeded() && !quiet) {
    const std::string text = static_cast<LPCSTR>(LngText(kFailedWord)) + std::string(":") + std::to_string(context) +
                             "\n    " + win::FieldText(response->m_szError);
    CZylDataChannelCtrl::ShowSystemMessageInfo(text.c_str());
  }
  if (context != kServerListContextStart && context != kServerListContextKeep) return response->IsSucceeded() ? 1 : 0;
  m_nServerAnswerTick = static_cast<int>(GetTickCount());
  if (response->IsSucceeded()) {
    const std::vector<tagTradeServerRow> rows = ReadServerRows(response->GetAnswer());
    delete[] m_pBranchRows;
    m_pBranchRows = new tagTradeServerRow[rows.size() + 2]{};
    std::copy(rows.begin(), rows.end(), m_pBranchRows);
    m_nBranchRowCount = static_cast<int>(rows.size());
    if (context == kServerListContextStart) StartConnect();
  }
  return response->IsSucceeded() ? 1 : 0;
}

// With the host's own account the one saved record keeps the account it logged in with; otherwise every
// tab's connection is saved, at most as many as the settings file keeps.
void CKestro_SuperFrameWnd::CollectConnections() {
  if (!g_pKestroResource || !CurrentSession()) return;
  CKestro_Resource& resource = *g_pKestroResource;
  const bool servers = resource.m_nServerCount > 0;
  if (!servers || !HostAccountLogin()) resource.m_bHasConnect = 0;
  const int tabs = m_pConnView ? m_pConnView->GetArchivesWndsCount() : 0;
  if (tabs == 0) return;
  if (servers && HostAccountLogin()) {
    if (resource.m_bHasConnect <= 0) return;
    tagTradeConnect& saved = resource.m_pConnect[0];
    saved.bSaveAccount = 1;
    CZylWnd_TreeGroup* session = CurrentSession();
    if (session->m_nHolderCount > 0)
      win::CopyToField(saved.szSavedAccount,
                       win::FieldText(session->m_pHolders[0].szFundAccount, sizeof saved.szSavedAccount - 1));
    saved.bFilled = 1;
    saved.nLoginType = 1;
    resource.m_CurConnect = saved;
    return;
  }
  std::vector<tagTradeConnect> records;
  const int most = std::min(tabs, kMaxSavedConnects);
  POSITION pos = m_pConnView->GetFirstArchivesWndPosition();
  while (pos && static_cast<int>(records.size()) < most) {
    auto* session = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->GetNextArchivesWnd(pos));
    if (!session) continue;
    const int id = session->GetConnectID();
    if (id < 0) continue;
    tagTradeConnect record{};
    if (m_pTradeCtrl.GetConnection(id, &record) != 1) record = session->m_Connect;
    records.push_back(record);
  }
  resource.SetConnects(records.data(), static_cast<int>(records.size()));
  resource.m_CurConnect = records.empty() ? tagTradeConnect{} : records[0];
}
