// The function view's dispatch of session tree items, the current session's
// window, disconnect and re-login, and the processor codes addressed to the
// view.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FunCatalogue.h"
#include "views/FrameLink.h"
#include "views/FunTreeDispatch.h"
#include "win/textfield.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

namespace {

using namespace kestro;

constexpr int kWndTypeLogin = 2;
constexpr int kWndTypeOrder = 20;
constexpr int kWndTypeNews = 42;
constexpr WPARAM kProcessorRefreshRequest = 21006;
constexpr WPARAM kProcessorRefreshWindows = 20245;
constexpr WPARAM kProcessorEscape = 32212;
constexpr WPARAM kProcessorQuickBuy = 41010;
constexpr WPARAM kProcessorQuickSell = 41011;
constexpr WPARAM kQuickOrderShown = 2;  // 41012 after quick buy, 41013 after quick sell
constexpr UINT kStartupTimerMs = 50;
constexpr char kDispatchReloginText[] = "重新注册";
// The tab captions: "连接%d:" before the name when the frame numbers its connections, "未登录" before a
// login, and the login's name after it.
constexpr char kConnectionText[] = "连接";
constexpr char kNotLoggedInText[] = "未登录";
// Indexed in step with the texts in LoginName; a change to one array needs the same change in the
// other.
constexpr const char* kLoginNamePrefixes[] = {"", "账号:", "客户号:", "操作号:"};
constexpr int kMostBranchRows = 128;
constexpr char kItemDataFormat[] = "tree itemdata=%d, nMainFun=%d, nSubID=%d, nSubID1=%d";

// m_QuickOrder: the holder code, stock code and stock name an order window left
// for a quick order.
constexpr int kQuickHolderOffset = 65;
constexpr int kQuickStockCodeOffset = 81;
constexpr int kQuickStockNameOffset = 89;
// Each size is the distance to the next field: 81 - 65 gives 16 bytes for the holder code and 89 -
// 81 gives 8 for the stock code.
constexpr int kQuickHolderSize = kQuickStockCodeOffset - kQuickHolderOffset;
constexpr int kQuickStockCodeSize = kQuickStockNameOffset - kQuickStockCodeOffset;
constexpr int kQuickStockNameSize = 20;


int OrderHandlerCount() { return g_pKestroResource ? g_pKestroResource->m_nOrderHandlerCount : 0; }

// The toolbar state of a window type other than the login window and the main
// panel.
int ToolbarStateOf(int wndType) {
  // Window types not listed share state 1, so a new type needs a case here only if it wants
  // another state.
  switch (wndType) {
    case 5: return 2;
    case 6: return 3;
    case 7:
    case 8:
    case 41: return 4;
    default: return 1;
  }
}

bool NumbersConnections() { return g_pKestroFrame && g_pKestroFrame->m_nSysTradeConSet; }

std::string ConnectionPrefix(int number) {
  return NumbersConnections() ? std::string(LngText(kConnectionText).GetString()) + std::to_string(number) + ":" : "";
}

// Before a login: the branch, and the chosen server row's name or the address once the record is filled.
std::string LoginTabCaption(const tagTradeConnect& record) {
  // A tab without a login is numbered 0 whatever its connection id, for example
  // "连接0:未登录[branch]server".
  std::string caption = ConnectionPrefix(0) + LngText(kNotLoggedInText).GetString();
  const std::string branch = win::FieldText(record.szBranchName);
  if (!branch.empty()) caption += "[" + branch + "]";
  if (record.bFilled == 1)
    caption += record.nSelectKind == 1 ? win::FieldText(record.ServerRow.Name) : win::FieldText(record.szServerAddress);
  return caption;
}

// After a login: the first of the login's name, account, customer and operator number, with its prefix.
std::string LoginName(const tagAns_Fun1002& login) {
  const std::string texts[] = {win::FieldText(login.szName), win::FieldText(login.szBranchId),
                               win::FieldText(login.szFundAccount), win::FieldText(login.szCustomer)};
  // The first non-empty text wins, so the order of the array is the order of preference.
  for (std::size_t i = 0; i < std::size(texts); ++i)
    if (!texts[i].empty()) return kLoginNamePrefixes[i] + texts[i];
  return "";
}

CString QuickOrderText(const CZylWnd_TreeGroup& session, int offset, int size) {
  // The fields lie back to back in m_QuickOrder, so the size is passed to bound the read to one of
  // them.
  return CString(win::FieldText(session.m_QuickOrder + offset, static_cast<std::size_t>(size)).c_str());
}

}  // namespace

LRESULT CKestro_FunView::OnFunTreeNotify(WPARAM wParam, LPARAM lParam) {
  CZylWnd_TreeGroup* session = reinterpret_cast<CZylWnd_TreeGroup*>(wParam);
  const int data = static_cast<int>(lParam);
  // Only the current session is served, because Disconnect and Relogin work on m_pCurSession and
  // not on the sender.
  if (!session || session != m_pCurSession || data == 0) return 1;
  // Recorded before the action runs, since Disconnect and Relogin set it back to 0 when they go
  // through.
  session->m_nFunctionCode = data;
  const TreeAction action = DispatchTreeItem(data);
  switch (action.kind) {
    case TreeActionKind::kNothing: break;
    case TreeActionKind::kDisconnectOrRelogin: OrderHandlerCount() > 0 ? Disconnect() : Relogin(); break;
    case TreeActionKind::kDisconnect: Disconnect(); break;
    case TreeActionKind::kClose:
      // Posted, so this handler can return before the frame acts on the close.
      if (g_pKestroFrame) g_pKestroFrame->PostMessage(kMsgZylProcessor, kProcessorClose, 0);
      break;
    case TreeActionKind::kNotOffered: CZylResource::ZylMessageBox(this, LngText(kNotOfferedText), nullptr); break;
    case TreeActionKind::kShowItemData: {
      char text[128];
      // Item data 171103 prints as nMainFun=17, nSubID=1711, nSubID1=3.
      std::snprintf(text, sizeof text, kItemDataFormat, data, kItemFunds, data / kSubDataFactor, data % kSubDataFactor);
      CZylResource::ZylMessageBox(this, text, nullptr);
      break;
    }
    case TreeActionKind::kShow:
      // An offered value of 0 skips the question to the session. A refusal leaves m_nNextWndType
      // as it was, so the present window stays.
      if (action.offered && session->IsFunctionOpen(action.offered) != 1) {
        CZylResource::ZylMessageBox(this, LngText(kNotOfferedText), nullptr);
        break;
      }
      if (action.toolbarState >= 0) SetToolbarState(action.toolbarState);
      if (action.postPreOrders) TellPreOrderHostView();
      // ShowSessionWnd takes the window type from this field, so it must be set before the call.
      session->m_nNextWndType = action.wndType;
      ShowSessionWnd(session);
      break;
  }
  return 1;
}

// Shows whatever m_nNextWndType names, which callers set first. The login window and the main
// panel also rename the session's tab and set their own toolbar state; other types only look up a
// state. The dock mode is switched last, after caption and toolbar are set.
void CKestro_FunView::ShowSessionWnd(CZylWnd_TreeGroup* session) {
  if (!session) return;
  const int type = session->m_nNextWndType;
  if (type == kWndTypeLogin) {
    NameLoginTab(*session);
  } else if (type == kWndTypeMainPanel) {
    NameLoggedInTab(*session);
  } else {
    SetToolbarState(ToolbarStateOf(type));
  }
  SetZylWndDockMode(type);
}

void CKestro_FunView::NameLoginTab(CZylWnd_TreeGroup& session) {
  const int id = session.GetConnectID();
  // Zeroed first, so fields that GetConnection does not fill read as empty in the caption.
  tagTradeConnect record{};
  m_pTradeCtrl.GetConnection(id, &record);
  SetToolbarState(0);
  if (CZylView_Archives* tabs = ConnectionsView()) {
    // A tab is addressed by connection id plus kSessionWindowIdBase; both naming methods must use
    // the same sum.
    tabs->SetArchivesWndText(id + kSessionWindowIdBase, LoginTabCaption(record).c_str());
    tabs->Invalidate();
  }
  kestro::FocusIfActive(*this);
}

// Builds the caption from two stored answers, the login and the branch list, with the connection
// record choosing the branch row. The caption needs both the tabs and the frame, while the toolbar
// state and the modified flag are set in any case.
void CKestro_FunView::NameLoggedInTab(CZylWnd_TreeGroup& session) {
  const int id = session.GetConnectID();
  CZylView_Archives* tabs = ConnectionsView();
  if (tabs && g_pKestroFrame) {
    tagTradeConnect record{};
    m_pTradeCtrl.GetConnection(id, &record);
    tagAns_Fun1002 login{};
    ReadAnswer(id, 0, tradectrl::kLogin, 0, nullptr, sizeof login, &login, 1);
    std::string caption = ConnectionPrefix(id) + LoginName(login);
    std::vector<tagAns_Fun1001_Branch> rows(kMostBranchRows);
    const int count = ReadAnswer(id, 0, tradectrl::kBranchQuery, 1, nullptr, sizeof(tagAns_Fun1001_Branch),
                                 rows.data(), kMostBranchRows);
    // nBranchType serves as a row index and is checked against the rows answered and the buffer's
    // 128. With 3 rows, type 2 adds the third name and type 3 adds no branch.
    if (record.nBranchType >= 0 && record.nBranchType < std::min(count, kMostBranchRows))
      caption += "[" + win::FieldText(rows[static_cast<std::size_t>(record.nBranchType)].szName) + "]";
    tabs->SetArchivesWndText(id + kSessionWindowIdBase, caption.c_str());
    tabs->Invalidate();
  }
  SetToolbarState(1);
  SetDocumentModify(TRUE);
}

void CKestro_FunView::TellPreOrderHostView() {
  // The view is activated before its window is looked up. The command is then queued, not run
  // inside this call.
  if (!CZylDataChannelCtrl::ActiveZylView(kPreOrderHostViewId)) return;
  if (CWnd* host = CZylDataChannelCtrl::GetZylView(kPreOrderHostViewId))
    host->PostMessage(WM_COMMAND, kPreOrderHostCommand, 0);
}

// Ends the current session's connections in one of two ways. With order handlers registered the
// session's tab is removed and no session stays current; without them the session stays and
// returns to the login window. It can also stop early, leaving the connections open.
void CKestro_FunView::Disconnect() {
  CZylWnd_TreeGroup* session = m_pCurSession;
  if (!session) return;
  // Read once, so that CloseConnects and the branch below work from the same count even if it
  // changes meanwhile.
  const int handlers = OrderHandlerCount();
  // With several client modules the frame is asked to lock instead, and the session keeps its
  // connections.
  if (handlers > 0 && m_pTradeCtrl.IsPresent() && m_pTradeCtrl.ClientModuleCount() > 1) {
    if (g_pKestroFrame) g_pKestroFrame->PostMessage(kMsgZylProcessor, kProcessorLockSilently, 0);
    return;
  }
  // Asked before anything is closed: when saving returns 0 and GoOnWithUnsavedPreOrders declines,
  // the session is left untouched.
  if (session->SavePreOrders() == 0 && !session->GoOnWithUnsavedPreOrders()) return;
  session->CloseConnects(kCloseEach, handlers);
  session->RebuildFunctionTrees(false);
  session->m_nFunctionCode = 0;
  if (handlers > 0) {
    // Shown before its tab goes: the session window goes with its tab.
    session->m_nNextWndType = kWndTypeStart;
    ShowSessionWnd(session);
    if (CZylView_Archives* tabs = ConnectionsView()) tabs->DelArchivesWnd(session->GetDlgCtrlID());
    // Cleared because the session must not be reached through this pointer once its tab is gone.
    m_pCurSession = nullptr;
    return;
  }
  session->m_nNextWndType = kWndTypeLogin;
  ShowSessionWnd(session);
}

void CKestro_FunView::ShowNoSession() {
  // With no session to carry m_nNextWndType, the start window is set directly rather than through
  // ShowSessionWnd.
  m_pCurSession = nullptr;
  SetToolbarState(ToolbarStateOf(kWndTypeStart));
  SetZylWndDockMode(kWndTypeStart);
}

// Logs out the session's connections and brings back the login window while keeping the session
// and its tab. Unlike Disconnect, it shows the window through a posted message.
void CKestro_FunView::Relogin() {
  CZylWnd_TreeGroup* session = m_pCurSession;
  if (!session) return;
  session->m_csConnectIDs.Lock();
  // Copied under the lock, so the question about unsaved orders and the logouts run without
  // holding it, and changes to the list cannot upset the loop.
  const std::list<int> ids = session->m_lstConnectID;
  session->m_csConnectIDs.Unlock();
  // A session with no connections skips both the saving and the question.
  if (!ids.empty() && session->SavePreOrders() == 0 && !session->GoOnWithUnsavedPreOrders()) return;
  // The status is filled before its message is posted, so a handler finds the new text.
  m_Status.nState = 0;
  win::CopyToField(m_Status.szText, LngText(kDispatchReloginText).GetString());
  PostProcessor(kProcessorStatusChanged, 0);
  for (int id : ids)
    if (id >= 0 && m_pTradeCtrl.IsPresent()) m_pTradeCtrl.Logout(id);
  session->m_nFunctionCode = 0;
  session->m_nNextWndType = kWndTypeLogin;
  session->RebuildFunctionTrees(false);
  // The window type and function code are set by now, because the handler reads the session only
  // when the message arrives.
  PostProcessor(kProcessorShowSession, reinterpret_cast<LPARAM>(session));
}

// Handles the codes meant for this view and passes the others to the base class. The session in
// lParam is only compared as a pointer until it proves to be the current one or a tab.
LRESULT CKestro_FunView::OnZylProcessor(UINT code, LPARAM lParam) {
  CZylWnd_TreeGroup* session = reinterpret_cast<CZylWnd_TreeGroup*>(lParam);
  switch (code) {
    case kProcessorSelectSession:
      // Selecting the session that is already current does nothing, so its window is not rebuilt.
      if (session && session != m_pCurSession && IsSessionTab(session)) {
        m_pCurSession = session;
        ShowSessionWnd(session);
      }
      return 1;
    case kProcessorShowSession:  // posted: the session may have been dropped since
      if (session && (session == m_pCurSession || IsSessionTab(session))) ShowSessionWnd(session);
      return 1;
    case kProcessorRefreshRequest: PostProcessor(kProcessorRefreshWindows, 0); return 1;
    case kProcessorEscape:
      // Escape is taken only in the news window, which gives way to the main panel; otherwise 0 is
      // returned.
      if (!m_pCurSession || m_pCurSession->m_nNextWndType != kWndTypeNews) return 0;
      m_pCurSession->m_nNextWndType = kWndTypeMainPanel;
      ShowSessionWnd(m_pCurSession);
      return 1;
    case kProcessorOptions:
      if (g_pKestroFrame) g_pKestroFrame->OpenOptionPages();
      return 1;
    case kProcessorQuickBuy:
    case kProcessorQuickSell: {
      if (!m_pCurSession) return 1;
      CZylWnd_TreeGroup& current = *m_pCurSession;
      current.m_nNextWndType = kWndTypeOrder;
      // Codes 4 and 5 are the buy and sell items of the catalogue, so the order window sees the
      // same code as after a tree pick.
      current.m_nFunctionCode = code == kProcessorQuickBuy ? 4 : 5;
      // The holder and stock fields are copied before the window is shown, and the follow-up code
      // is posted only after that.
      current.m_strHolderCode = QuickOrderText(current, kQuickHolderOffset, kQuickHolderSize);
      current.m_strStockCode = QuickOrderText(current, kQuickStockCodeOffset, kQuickStockCodeSize);
      current.m_strStockName = QuickOrderText(current, kQuickStockNameOffset, kQuickStockNameSize);
      ShowSessionWnd(&current);
      PostProcessor(code + kQuickOrderShown, 0);
      return 1;
    }
    default: return CZylView::OnZylProcessor(code, lParam);
  }
}

void CKestro_FunView::OnActivateZylView(bool activated) {
  CZylView::OnActivateZylView(activated);
  // Comes before the test of m_bConnectSaved below, so that test sees any change the reading
  // makes.
  if (g_pKestroResource) g_pKestroResource->ReadTradeIni();
  PostProcessor(kProcessorViewActivated, 0);
  const bool saved = g_pKestroResource && g_pKestroResource->m_bConnectSaved;
  // The timer is started only for connections not marked as saved. It belongs to the frame, and
  // with no callback given its ticks reach the frame as WM_TIMER.
  if (!saved && m_pTradeCtrl.IsPresent() && m_pTradeCtrl.ConnectionCount() > 0 && g_pKestroFrame)
    g_pKestroFrame->SetTimer(kStartupTimer, kStartupTimerMs, nullptr);
}
