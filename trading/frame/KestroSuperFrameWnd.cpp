/*
 * Runs the trading plug-in's frame window from creation to teardown. Creation finds the trade
 * control, registers the window for its messages, reads settings, builds the views and leaves
 * connecting to a timer. After that, keys, commands and processor codes are routed to the current
 * session, which the function view holds, or to the partner view named by that session's notify
 * window. Control messages find their session by connection id and are dropped while the frame is
 * unregistered. The lock view's visibility is the lock state that gates input, and sessions must
 * be closed before their tabs are dropped.
 */
#include "frame/KestroSuperFrameWnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/KestroResource.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "windows/WindowKeys.h"
#include "windows/ZylView_Archives.h"
#include "windows/ZylView_SaveScreen.h"
#include "win/clock.h"
#include "win/modal.h"
#include "win/textfield.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

// The newest frame takes this pointer. A frame going away clears it only while it still names that
// frame, so a late destruction can't wipe the pointer of a successor.
CKestro_SuperFrameWnd* g_pKestroFrame = nullptr;

namespace kestro {

namespace {

constexpr char kNoControlText[] = "没有加载ZylTradCtrl资源，委托模块不能正常工作";
constexpr char kCloseQuestion[] = "是否退出委托系统?";
constexpr char kSettingsFileKind[] = "设置文件";
constexpr char kTradeMaeName[] = "TradeMae";
constexpr int kQuietModeSlot = 81;
// Start values of the first five toolbar flags, so the tools at index 3 and 4 begin hidden; the
// constructor sets the flags after them to 1.
constexpr BYTE kToolShowAtStart[5] = {1, 1, 1, 0, 0};

// Request codes of the control's traffic notice.
constexpr int kFirstOrderCode = 1010;
constexpr int kLastOrderCode = 1013;
constexpr int kFirstQueryCode = 1023;
constexpr int kLastQueryCode = 1027;
// The query answers an order makes stale, in the order they are cleared.
constexpr int kStaleAfterOrder[] = {1025, 1024, 1023, 1026};

// The functions of the processor codes 32782-32786 and of the keys F1-F4.
struct FunctionShortcut {
  // Either a processor code or a virtual key, so one lookup serves both tables.
  UINT trigger;
  int functionCode;
};
constexpr FunctionShortcut kProcessorFunctions[] = {
    {32782, 4}, {32783, 5}, {32784, 10}, {32785, 6}, {32786, 9}};
constexpr FunctionShortcut kKeyFunctions[] = {{VK_F1, 4}, {VK_F2, 5}, {VK_F3, 6}, {VK_F4, 9}};

// Returns 0 when nothing matches, so no table may use 0 as a function code; callers take 0 as "not
// mine". For example 32784 gives 10 and VK_F3 gives 6.
int FunctionOf(const FunctionShortcut* table, std::size_t count, UINT trigger) {
  for (std::size_t i = 0; i < count; ++i)
    if (table[i].trigger == trigger) return table[i].functionCode;
  return 0;
}


void ReadUserText(LPCSTR key, LPCSTR defaultValue, char* field, DWORD size) {
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(key, defaultValue, field, size);
}

}  // namespace

// Tells the control which window to notify and which message numbers to use for each kind of
// notice. The handle fits an int because Windows handles carry only 32 significant bits, even in a
// 64-bit process.
tagTradeNotifyReg MakeNotifyRegistration(HWND frame) {
  tagTradeNotifyReg registration{};
  registration.nWindow = static_cast<int>(HandleToUlong(frame));
  registration.nValue8 = kRegValue8;
  registration.nAnswerOneMsg = static_cast<int>(tradectrl::kAnswerOneMessage);
  registration.nNoticeMsg = static_cast<int>(tradectrl::kConnectionNoticeMessage);
  registration.nForeignMsg = static_cast<int>(tradectrl::kForeignTrafficMessage);
  registration.nValue60 = kRegValue60;
  registration.nValue64 = kRegValue64;
  registration.nValue68 = kRegValue68;
  registration.nSize = sizeof(tagTradeNotifyReg);
  return registration;
}

}  // namespace kestro

using namespace kestro;

IMPLEMENT_DYNCREATE(CKestro_SuperFrameWnd, CZylSuperFrameWnd)

BEGIN_MESSAGE_MAP(CKestro_SuperFrameWnd, CZylSuperFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_MESSAGE(kMsgRefreshViews, &CKestro_SuperFrameWnd::OnRefreshViews)
  ON_MESSAGE(kMsgServerList, &CKestro_SuperFrameWnd::OnServerList)
  ON_MESSAGE(tradectrl::kAnswerMessage, &CKestro_SuperFrameWnd::OnTradeAnswer)
  ON_MESSAGE(tradectrl::kForeignTrafficMessage, &CKestro_SuperFrameWnd::OnForeignTraffic)
  ON_MESSAGE(tradectrl::kAnswerOneMessage, &CKestro_SuperFrameWnd::OnAnswerOne)
  ON_MESSAGE(tradectrl::kConnectionNoticeMessage, &CKestro_SuperFrameWnd::OnConnectionNotice)
  ON_COMMAND(kCommandNewConnection, &CKestro_SuperFrameWnd::OnNewConnection)
  ON_COMMAND(kCommandNewConnectionMenu, &CKestro_SuperFrameWnd::OnNewConnectionMenu)
  ON_COMMAND(kCmdNewConnection, &CKestro_SuperFrameWnd::OnNewConnection)
  ON_COMMAND(kCmdDeleteConnection, &CKestro_SuperFrameWnd::OnDeleteConnection)
  ON_COMMAND(kProcessorLock, &CKestro_SuperFrameWnd::OnLockCommand)
  ON_COMMAND(kCmdModifyConnection, &CKestro_SuperFrameWnd::OnChangeServer)
  ON_COMMAND_RANGE(kCommandSelectFirst, kCommandSelectLast, &CKestro_SuperFrameWnd::OnSelectConnection)
END_MESSAGE_MAP()

CKestro_SuperFrameWnd::CKestro_SuperFrameWnd() {
  g_pKestroFrame = this;
  std::memcpy(m_arrToolShow, kToolShowAtStart, sizeof kToolShowAtStart);
  std::fill(m_arrToolShow + sizeof kToolShowAtStart, m_arrToolShow + kToolbarFlagCount, BYTE{1});
  std::fill(std::begin(m_arrToolEnable), std::end(m_arrToolEnable), BYTE{1});
  const int unset = -1;
  // The block starts with its size and its code, the same two fields SetZylData checks; -1 marks
  // the view id as not given. The values are written with memcpy because a byte array need not be
  // aligned for int.
  std::memcpy(m_SetZylBlock, &kZylBlockSize, sizeof(int));
  std::memcpy(m_SetZylBlock + sizeof(int), &kZylBlockCode, sizeof(int));
  std::memcpy(m_SetZylBlock + kZylBlockViewOffset, &unset, sizeof(int));
  std::memcpy(m_SetZylBlock + kZylBlockValue12Offset, &unset, sizeof(int));
}

CKestro_SuperFrameWnd::~CKestro_SuperFrameWnd() {
  if (g_pKestroFrame == this) g_pKestroFrame = nullptr;
  delete[] m_pBranchRows;
  // The view id is one that SetZylData stored. The constructor's -1 fails the test below, so a
  // frame that was given no view activates none.
  int viewId = 0;
  std::memcpy(&viewId, m_SetZylBlock + kZylBlockViewOffset, sizeof viewId);
  if (viewId > 0) {
    CZylDataChannelCtrl::IgnoreWindowTrack(1);
    CZylDataChannelCtrl::ActiveZylView(viewId, -1, 0, 1);
  }
}

void CKestro_SuperFrameWnd::OpenOptionPages() {
  if (m_pFunView) m_pFunView->ShowOptions();
}

// The order matters: the control is found before anything asks it, and the save data exists before
// RegisterSettings, which does nothing without it. The settings are read before the views are
// built and before the timer that leads to StartConnect.
int CKestro_SuperFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSuperFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  g_pKestroFrame = this;
  m_pTradeCtrl = CKestro_TradeCtrl::Find();
  if (!m_pTradeCtrl.IsPresent()) {
    CZylResource::ZylMessageBox(this, LngText(kNoControlText), LngText(kNoticeCaption), MB_OK | MB_ICONEXCLAMATION);
    // Creation still reports success and the close is posted, so the window is closed through the
    // message queue after creation has ended, not in the middle of it.
    PostMessage(WM_CLOSE);
    return 0;
  }
  // Kept as a member because OpenForDocument registers with the same block again.
  m_Registration = MakeNotifyRegistration(GetSafeHwnd());
  m_pTradeCtrl.RegisterNotify(&m_Registration);
  CountOrderHandlers();
  m_bRunStartPage = GetRegistryInt("StartPage", 1);
  ReadHostSettings();
  if (g_pKestroResource) {
    m_pSaveData = std::make_unique<KestroSaveData>(*g_pKestroResource);
    SetSaveDataFileName(KestroSaveData::FilePath(), kSettingsFileKind);
    RegisterSettings();
    m_pSaveData->Read(*this, m_pTradeCtrl);
    g_pKestroResource->m_bQuietMode = CZylAppStudioView::GetApplicationInt(kQuietModeSlot);
  }
  AddViews();
  // Connecting waits for the timer since StartConnect can open message boxes and the branch
  // dialog, which must not run inside window creation.
  SetTimer(kStartupTimer, kStartupDelayMs);
  RestartIdleCount();
  SetTimer(kIdleLockTimer, kIdleTickMs);
  m_bRegistered = 1;
  return 0;
}

// The two named modules are counted first; only when neither is found does the control's module
// count decide, less one. Three client modules give 2 handlers, one module leaves 0. StartConnect
// and CloseEverySession use the result.
void CKestro_SuperFrameWnd::CountOrderHandlers() {
  if (!g_pKestroResource) return;
  int& count = g_pKestroResource->m_nOrderHandlerCount;
  count = 0;
  if (GetResourceClass("ZylQuickWT")) ++count;
  if (GetResourceClass("VandBSTask")) ++count;
  if (count == 0) {
    const int modules = m_pTradeCtrl.ClientModuleCount();
    if (modules >= 2) count = modules - 1;
  }
}

// The frame's own values are read even without the resource; the support flags need it and default
// to 1, which means a missing key leaves its flag on.
void CKestro_SuperFrameWnd::ReadHostSettings() {
  ReadUserText("SysTradeName", "ZylmarQOR委托查询系统", m_szSysTradeName, sizeof m_szSysTradeName);
  m_nSysTradeMode = GetPrivateProfileInt_UserDef("SysTradeMode", 0);
  ReadUserText("SysTradeMarket", "11110000", m_szSysTradeMarket, sizeof m_szSysTradeMarket);
  m_nSysTradeConSet = GetPrivateProfileInt_UserDef("SysTradeConSet", 1);
  m_nNewConnectMode = GetPrivateProfileInt_UserDef("SysNewConnectMode", 0);
  m_nMultiLinkFlag = GetPrivateProfileInt_UserDef("MultiLinkFlag", 0);
  if (!g_pKestroResource) return;
  // The position of a key is its index in m_Support, so reordering the list changes which flag
  // each setting controls.
  static constexpr const char* kSupportKeys[kSupportCount] = {
      "SupportYZZZ", "SupportOther", "SupportDZHPL", "SupportCLJY", "SupportRZRQ",
      "SupportDZPPL", "SupportZHT",  "SupportZDYZHT", "SupportETF", "SupportJJ"};
  for (int i = 0; i < kSupportCount; ++i)
    g_pKestroResource->m_Support[i] = GetPrivateProfileInt_UserDef(kSupportKeys[i], 1);
}

void CKestro_SuperFrameWnd::RegisterSettings() {
  if (m_pSaveData) m_pSaveData->Register(*this, m_arrToolShow);
}

// A view that can't be made, or is of another class, leaves its pointer null, which is why users
// of these pointers test them first.
void CKestro_SuperFrameWnd::AddViews() {
  m_pFunView = dynamic_cast<CKestro_FunView*>(
      AddView(LngText("委托明细"), 2, 1, 0, RUNTIME_CLASS(CKestro_FunView), nullptr, 0, 0.5F, 1));
  m_pConnView = dynamic_cast<CZylView_Archives*>(
      AddView(LngText("委托管理"), 2, 2, 0, RUNTIME_CLASS(CZylView_Archives), nullptr, 0, 0.2F, 1));
  if (m_pConnView) m_pConnView->SetMenuCommandIDs(kCmdNewConnection, kCmdModifyConnection, kCmdDeleteConnection);
  if (m_pFunView) {
    m_pFunView->ApplyToolbarVisibility();
    m_pFunView->SetToolbarState(0);
  }
  // The lock view is otherwise made by the first LockScreen. One that exists already has to be
  // hidden, since a visible lock view means a locked screen.
  if (m_pLockView) ShowView(m_pLockView, FALSE);
}

// A frame that is no longer the plug-in's frame still unregisters its own window: the control would
// otherwise go on posting to a window that is gone.
void CKestro_SuperFrameWnd::OnDestroy() {
  KillTimer(kIdleLockTimer);
  if (g_pKestroFrame == this) {
    // Sessions are closed before the base class handles the destruction, while their tabs can
    // still be walked.
    CloseEverySession();
    g_pKestroFrame = nullptr;
  }
  CZylSuperFrameWnd::OnDestroy();
  // The window handle is still valid here, as MFC detaches it only at WM_NCDESTROY. The flag skips
  // a frame that CloseForDocument has already unregistered.
  if (m_bRegistered) Unregister();
}

// Ends the sessions but keeps the window and its views, so that OpenForDocument can register the
// same frame again. The tabs are dropped even when a session reports that it did not close.
void CKestro_SuperFrameWnd::CloseForDocument() {
  CloseEverySession();
  DropEverySession();
  if (m_bRegistered) Unregister();
}

// Does nothing while the frame is registered, so a repeated call can't register the window twice.
void CKestro_SuperFrameWnd::OpenForDocument() {
  if (m_bRegistered || !GetSafeHwnd() || !m_pTradeCtrl.IsPresent()) return;
  m_pTradeCtrl.RegisterNotify(&m_Registration);
  m_bRegistered = 1;
}

void CKestro_SuperFrameWnd::SaveEverySessionsPreOrders() {
  if (!m_pConnView) return;
  POSITION pos = m_pConnView->GetFirstArchivesWndPosition();
  while (pos)
    if (auto* session = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->GetNextArchivesWnd(pos)))
      session->SavePreOrdersBeforeTheUserLeaves();
}

void CKestro_SuperFrameWnd::Unregister() {
  m_pTradeCtrl.UnregisterNotify(GetSafeHwnd());
  m_bRegistered = 0;
}

// Every session closes its connections, not only the current one: another tab's accounts would stay
// announced at the control.
bool CKestro_SuperFrameWnd::CloseEverySession() {
  if (!m_pConnView) return true;
  const int handlers = g_pKestroResource ? g_pKestroResource->m_nOrderHandlerCount : 0;
  const bool closing = g_pKestroResource && g_pKestroResource->m_bClosing;
  // One refusal doesn't stop the walk: the remaining sessions are still closed and the result is
  // false at the end. A session without a connection counts as closed.
  bool closed = true;
  POSITION pos = m_pConnView->GetFirstArchivesWndPosition();
  while (pos) {
    auto* session = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->GetNextArchivesWnd(pos));
    if (session && session->GetConnectID() >= 0 && !session->CloseConnects(kCloseAll, handlers, closing))
      closed = false;
  }
  return closed;
}

void CKestro_SuperFrameWnd::DropEverySession() {
  // The function view and the lock view let go of their sessions before the tabs are deleted;
  // otherwise they would point at windows that are gone.
  if (m_pFunView) {
    m_pFunView->ShowNoSession();
    m_pFunView->ForgetKeptOrders();  // after the windows that went handed theirs over
  }
  if (m_pLockView) m_pLockView->SetSession(nullptr);
  if (!m_pConnView) return;
  while (m_pConnView->GetArchivesWndsCount() > 0) {
    // The first position is fetched anew each round because deleting a tab changes the list. A
    // refused deletion ends the loop, which would otherwise try the same tab for ever.
    POSITION pos = m_pConnView->GetFirstArchivesWndPosition();
    int id = 0;
    m_pConnView->GetNextArchivesWnd(pos, &id);
    if (!m_pConnView->DelArchivesWnd(id)) break;
  }
  m_pConnView->Invalidate();
}

// While the frame is busy its own ticks are ignored, not lost: the start-up timer is not killed,
// so it fires again and StartConnect runs once the frame is free.
void CKestro_SuperFrameWnd::OnTimer(UINT_PTR nIDEvent) {
  if (!m_bBusy) {
    if (nIDEvent == kStartupTimer) {
      // Killed before StartConnect, whose dialogs run message loops that would otherwise deliver
      // this timer again and start a second connect.
      KillTimer(kStartupTimer);
      StartConnect();
      // A lock can be taken during StartConnect; showing the views then would uncover them.
      if (!IsScreenLocked()) {
        if (m_pFunView) ShowView(m_pFunView, TRUE);
        if (m_pConnView) ShowView(m_pConnView, g_pKestroResource ? g_pKestroResource->m_bShowFunTree : TRUE);
      }
      SetTimer(kIdleLockTimer, kIdleTickMs);
    } else if (nIDEvent == kIdleLockTimer) {
      OnIdleTick();
    } else if (nIDEvent == kLoginStateTimer) {
      OnLoginStateTick();
    }
  }
  CZylSuperFrameWnd::OnTimer(nIDEvent);
}

// Takes the shorter of the time since the last system-wide input and the time since the count was
// restarted. Input 90,000 ms ago and a restart 30,000 ms ago give 30 seconds. Unsigned subtraction
// keeps both right when the tick count wraps after about 49 days.
int CKestro_SuperFrameWnd::IdleSeconds() const {
  LASTINPUTINFO input{sizeof(LASTINPUTINFO), 0};
  GetLastInputInfo(&input);
  const DWORD now = GetTickCount();
  return static_cast<int>(std::min(now - input.dwTime, now - m_dwIdleSince) / 1000);
}

void CKestro_SuperFrameWnd::RestartIdleCount() { m_dwIdleSince = GetTickCount(); }

// A setting lowered below the idle time still locks: the time only has to reach it.
void CKestro_SuperFrameWnd::OnIdleTick() {
  // Zero, or no resource, turns the automatic lock off.
  const int lockAfter = g_pKestroResource ? g_pKestroResource->m_nAutoLockSeconds : 0;
  if (lockAfter > 0 && IdleSeconds() >= lockAfter) {
    if (m_pTradeCtrl.IsLoggedIn(-1) > 0) {
      // Stopped so that the lock is posted once and not on each further tick; UnlockScreen starts
      // the timer again.
      KillTimer(kIdleLockTimer);
      PostMessage(kMsgZylProcessor, kProcessorLock, 0);
    } else {
      // With nobody logged in there is no lock to take, so the wait starts afresh.
      RestartIdleCount();
    }
  }
  if (g_pKestroResource && !g_pKestroResource->m_bServerSettings && CZylResource::IsQorServiceOnline())
    KillTimer(kIdleLockTimer);
}

BOOL CKestro_SuperFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // While locked the function keys reach neither a session nor a view: F11 would show the session's view.
  const bool functionKey = pMsg->message == WM_KEYDOWN && pMsg->wParam >= VK_F1 && pMsg->wParam <= VK_F12;
  if (functionKey && IsScreenLocked()) return TRUE;
  if (pMsg->message == WM_KEYDOWN && HandleFunctionKey(pMsg)) return TRUE;
  if (pMsg->message != WM_KEYDOWN) return CZylSuperFrameWnd::PreTranslateMessage(pMsg);
  switch (pMsg->wParam) {
    case VK_F5:
      // The 16 only has to differ from zero: OnZylProcessor ignores a refresh with a zero
      // parameter and passes the session a 0 of its own.
      PostMessage(kMsgZylProcessor, kProcessorRefresh, 16);
      pMsg->message = WM_NULL;
      return TRUE;
    // Swallowed here, so these keys never reach the base class.
    case VK_F6: case VK_F7: case VK_F8: case VK_F9: case VK_F10: case VK_F12:
      return TRUE;
    default:
      return CZylSuperFrameWnd::PreTranslateMessage(pMsg);
  }
}

// F1-F4 and F11 go to the current session; they pass on without one.
BOOL CKestro_SuperFrameWnd::HandleFunctionKey(MSG* pMsg) {
  CZylWnd_TreeGroup* session = CurrentSession();
  if (!session) return FALSE;
  if (pMsg->wParam == VK_F11) {
    session->PreTranslateMessage(pMsg);
    return TRUE;
  }
  // Zero sends the key back to PreTranslateMessage, whose switch deals with F5 and the rest.
  const int function = FunctionOf(kKeyFunctions, std::size(kKeyFunctions), static_cast<UINT>(pMsg->wParam));
  if (function == 0) return FALSE;
  // When a partner's view serves the session, it gets the key itself and decides what it means;
  // the function table applies only to the frame's own view.
  if (CWnd* partner = PartnerViewOf(session->m_hNotifyWnd)) partner->PreTranslateMessage(pMsg);
  else SelectFunction(session, function);
  return TRUE;
}

// F10 is watched in both messages because Windows sends it as a system key. F10 and F12 are
// consumed even when locked or without a session; only telling the partner view depends on those.
BOOL CKestro_SuperFrameWnd::PreTranslateMessageFromMainFrame(MSG* pMsg) {
  const bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
  if (!key || (pMsg->wParam != VK_F10 && pMsg->wParam != VK_F12)) return FALSE;
  if (CZylWnd_TreeGroup* session = IsScreenLocked() ? nullptr : CurrentSession())
    if (CWnd* partner = PartnerViewOf(session->m_hNotifyWnd))
      partner->PostMessage(kMsgZylProcessor, kProcessorFromMainFrame, 0);
  pMsg->message = WM_NULL;
  return TRUE;
}

void CKestro_SuperFrameWnd::SelectFunction(CZylWnd_TreeGroup* session, int functionCode) {
  if (!session) return;
  session->m_nFunctionCode = functionCode;
  session->SelectFunction(nullptr, functionCode);
}

void CKestro_SuperFrameWnd::RebuildFunctionTrees(int loggedIn, CZylWnd_TreeGroup* session) {
  if (session) session->RebuildFunctionTrees(loggedIn != 0);
}

// Takes a block only if the given size, the size inside it and its code all fit; 0 means refused
// and nothing is changed. A longer block is accepted, but just the first kZylBlockSize bytes are
// kept. The destructor later reads the view id from them.
int CKestro_SuperFrameWnd::SetZylData(int id, const void* buffer, int size) {
  if (id != kZylBlockCode || !buffer || size < kZylBlockSize) return 0;
  int fields[2] = {};
  std::memcpy(fields, buffer, sizeof fields);
  if (fields[0] < kZylBlockSize || fields[1] != kZylBlockCode) return 0;
  std::memcpy(m_SetZylBlock, buffer, kZylBlockSize);
  return 1;
}

LRESULT CKestro_SuperFrameWnd::OnZylProcessor(UINT code, LPARAM param) {
  // A locked screen answers 1 as if the code had been handled; only the two lock codes get
  // through, so no posted code can change the views beneath the lock.
  if (IsScreenLocked() && code != kProcessorLock && code != kProcessorLockSilently) return 1;
  if (const int function = FunctionOf(kProcessorFunctions, std::size(kProcessorFunctions), code)) {
    ChooseFunction(function);
    return 1;
  }
  switch (code) {
    case kProcessorLockSilently: LockScreen(1); return 1;
    case kProcessorLock: LockScreen(0); return 1;
    case kProcessorShowView: {
      const HWND window = reinterpret_cast<HWND>(param);
      // A handle that belongs to no known view becomes null, which ShowOnly ignores, so the shown
      // view stays.
      ShowOnly(m_pFunView && window == m_pFunView->GetSafeHwnd() ? m_pFunView : PartnerViewOf(window));
      return 1;
    }
    case kProcessorNewConnection: case kCommandNewConnection: NewConnection(); return 1;
    case kProcessorDeleteConnection: case kCommandDeleteConnection: DeleteConnection(); return 1;
    case kProcessorChangeServer: case kCommandChangeServer: ChangeServer(); return 1;
    case kProcessorOptions: case kCommandOptions: OpenOptionPages(); return 1;
    case kCommandNewConnectionMenu: ShowNewConnectionMenu(); return 1;
    case kProcessorRefresh:
      if (param && CurrentSession()) CurrentSession()->PostMessage(kMsgZylProcessor, kProcessorRefresh, 0);
      return 1;
    case kProcessorToggleConnections:
      if (m_pConnView && g_pKestroResource) {
        // The new state is stored as well as shown, since OnTimer reads it when the views first
        // appear.
        g_pKestroResource->m_bShowFunTree = !m_pConnView->IsWindowVisible();
        ShowView(m_pConnView, g_pKestroResource->m_bShowFunTree);
      }
      return 1;
    case kProcessorBack:
      if (CWnd* shown = ShownTradingView()) shown->PostMessage(WM_COMMAND, kCommandBack, 0);
      return 1;
    case kProcessorClose: CloseFrame(); return 1;
    case kProcessorFunction20: SelectFunction(CurrentSession(), 20); return 1;
    default: return CZylSuperFrameWnd::OnZylProcessor(code, param);
  }
}

BOOL CKestro_SuperFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu and button commands bypass OnZylProcessor, so they need their own gate; TRUE marks them
  // as handled.
  if (IsScreenLocked() && LOWORD(wParam) != kProcessorLock) return TRUE;
  return CZylSuperFrameWnd::OnCommand(wParam, lParam);
}

// The session's notify window tells who serves it: the function view gets a direct selection, a
// partner view a posted code. If it names neither, nothing happens.
void CKestro_SuperFrameWnd::ChooseFunction(int functionCode) {
  CZylWnd_TreeGroup* session = CurrentSession();
  if (!session) return;
  if (m_pFunView && session->m_hNotifyWnd == m_pFunView->GetSafeHwnd())
    SelectFunction(session, functionCode);
  else if (CWnd* partner = PartnerViewOf(session->m_hNotifyWnd))
    partner->PostMessage(kMsgZylProcessor, kProcessorChooseFunction, functionCode);
}

// With two or more tabs this closes only the active connection. Otherwise the start-page setting
// decides between saving and closing the whole main window, and asking before destroying just this
// frame.
void CKestro_SuperFrameWnd::CloseFrame() {
  if (m_pConnView && m_pConnView->GetArchivesWndsCount() >= 2) {
    DeleteConnection();
    return;
  }
  if (m_bRunStartPage == 1) {
    OnBeforeSaveRegistSaveData();
    if (CWnd* main = GetZylMainWnd()) main->PostMessage(WM_CLOSE);
    return;
  }
  if (CZylResource::ZylMessageBox(this, LngText(kCloseQuestion), LngText(kNoticeCaption), MB_YESNO | MB_ICONQUESTION) ==
      IDYES) {
    KillTimer(kIdleLockTimer);
    DestroyWindow();
  }
}

// The connection records are refreshed before the save data is written. Without a current session
// CollectConnections returns at once and leaves the earlier records as they were.
void CKestro_SuperFrameWnd::OnBeforeSaveRegistSaveData() {
  CollectConnections();
  if (m_pSaveData) m_pSaveData->Save(*this, m_pTradeCtrl);
}

void CKestro_SuperFrameWnd::LockScreen(int silent) {
  if (!m_pFunView) return;
  CZylWnd_TreeGroup* session = CurrentSession();
  // Without a session the screen locks only when the service is online and no server settings are
  // present.
  if (!session && !(CZylResource::IsQorServiceOnline() && g_pKestroResource && !g_pKestroResource->m_bServerSettings))
    return;
  if (!m_pLockView)
    m_pLockView = dynamic_cast<CZylView_SaveScreen*>(
        AddView(LngText("屏幕锁定"), 2, 3, 0, RUNTIME_CLASS(CZylView_SaveScreen), nullptr, 0, 0.5F, 0));
  if (!m_pLockView) return;
  m_pLockView->SetSession(session);
  m_pFunView->SetToolbarState(-1);
  // Hidden separately because ShowOnly doesn't cover the connection tabs.
  if (m_pConnView) ShowView(m_pConnView, FALSE);
  ShowOnly(m_pLockView);
  // Under a question (the frame disabled) the focus stays with the question: in the frame it would take no key.
  if (!win::ModalLoop::AnyRunning()) m_pLockView->FocusPassword();
  // A silent lock stays local; otherwise the control is told about the session's connection.
  if (!silent && session) m_pTradeCtrl.ScreenLock(session->GetConnectID(), true);
}

// The lock view goes first, as its visibility is the lock itself. Of the trading views only the
// one with the given handle is shown; a null handle hides them all.
void CKestro_SuperFrameWnd::UnlockScreen(HWND sessionView) {
  if (m_pLockView) ShowView(m_pLockView, FALSE);
  std::vector<CWnd*> views{m_pFunView};
  views.insert(views.end(), std::begin(m_arrPartnerView), std::end(m_arrPartnerView));
  for (CWnd* view : views)
    if (view) ShowView(view, sessionView && view->GetSafeHwnd() == sessionView);
  if (m_pConnView) {
    ShowView(m_pConnView, TRUE);
    m_pConnView->SetButtonEnable(kCmdLock, TRUE);
  }
  if (m_pFunView) m_pFunView->SetToolbarState(m_pFunView->GetToolbarState());
  // The wait for the next lock starts at the unlock, and the timer is set again because the idle
  // tick that locked the screen killed it.
  RestartIdleCount();
  if (GetSafeHwnd()) SetTimer(kIdleLockTimer, kIdleTickMs);
}

bool CKestro_SuperFrameWnd::SignOff(bool exit) {
  // If a session won't close, nothing is dropped and a locked screen stays locked.
  if (!CloseEverySession()) return false;
  DropEverySession();
  UnlockScreen(m_pFunView ? m_pFunView->GetSafeHwnd() : nullptr);
  if (exit) {
    OnBeforeSaveRegistSaveData();
    PostMessage(WM_CLOSE);  // not at once: the lock view's button is still handling its click
  } else {
    ShowStartScreen();
  }
  return true;
}

// Shows one of the function view, the lock view and the partner views and hides the others; while the screen
// is locked only the lock view may be shown.
void CKestro_SuperFrameWnd::ShowOnly(CWnd* shown) {
  if (!shown || (IsScreenLocked() && shown != m_pLockView)) return;
  for (CWnd* view : {static_cast<CWnd*>(m_pFunView), static_cast<CWnd*>(m_pLockView)})
    if (view) ShowView(view, view == shown);
  for (CWnd* partner : m_arrPartnerView)
    if (partner) ShowView(partner, partner == shown);
}

// By the lock view's own state: a lock taken while the trading view is in the background holds as well.
bool CKestro_SuperFrameWnd::IsScreenLocked() const {
  // IsWindowVisible would not do here: it also asks whether every parent window is visible.
  return m_pLockView && (m_pLockView->GetStyle() & WS_VISIBLE) != 0;
}

CWnd* CKestro_SuperFrameWnd::PartnerViewOf(HWND window) const {
  // Without this test a null handle would match a partner view that has no window.
  if (!window) return nullptr;
  for (CWnd* partner : m_arrPartnerView)
    if (partner && partner->GetSafeHwnd() == window) return partner;
  return nullptr;
}

// The one of the function view and the partner views that is shown, or null.
CWnd* CKestro_SuperFrameWnd::ShownTradingView() const {
  if (m_pFunView && m_pFunView->IsWindowVisible()) return m_pFunView;
  for (CWnd* partner : m_arrPartnerView)
    if (partner && partner->IsWindowVisible()) return partner;
  return nullptr;
}

CZylWnd_TreeGroup* CKestro_SuperFrameWnd::CurrentSession() const {
  return m_pFunView ? m_pFunView->m_pCurSession : nullptr;
}

// A session can hold several connections, so each tab is asked whether it has the id, not just
// what its first one is.
CZylWnd_TreeGroup* CKestro_SuperFrameWnd::FindSessionByConnectID(int connectId) const {
  if (!m_pConnView) return nullptr;
  POSITION pos = m_pConnView->GetFirstArchivesWndPosition();
  while (pos) {
    auto* session = dynamic_cast<CZylWnd_TreeGroup*>(m_pConnView->GetNextArchivesWnd(pos));
    if (session && session->HasConnectID(connectId)) return session;
  }
  return nullptr;
}

void CKestro_SuperFrameWnd::AddPartnerViews() {
  if (m_bPartnerViewsAdded) return;
  // Set before the work, so the views are added once even when the control offers no partners.
  m_bPartnerViewsAdded = 1;
  m_pPartnerInfo = std::make_unique<tagTradePartner[]>(kMaxPartnerViews);
  const int offered = m_pTradeCtrl.GetPartners(reinterpret_cast<char*>(m_pPartnerInfo.get()),
                                               kMaxPartnerViews * static_cast<int>(sizeof(tagTradePartner)));
  // The count comes from outside and indexes the fixed arrays below: a negative answer becomes 0,
  // one above the limit becomes kMaxPartnerViews.
  m_nPartnerCount = std::clamp(offered, 0, kMaxPartnerViews);
  for (int i = 0; i < m_nPartnerCount; ++i) {
    const tagTradePartner& partner = m_pPartnerInfo[i];
    const std::string name = win::FieldText(partner.szName, sizeof partner.szName);
    m_arrPartnerView[i] =
        AddView(name.c_str(), 2, partner.nDockPosition, 0, partner.pViewClass, nullptr, 0, 0.2F, 1);
    if (m_arrPartnerView[i]) ShowView(m_arrPartnerView[i], FALSE);
    if (name == kTradeMaeName) m_bHasTradeMae = 1;
  }
}

// Messages posted before the window was unregistered can still arrive afterwards; this drops them.
bool CKestro_SuperFrameWnd::TakesNotifications() const {
  return m_bRegistered && m_pTradeCtrl.ClientModuleCount() >= 1;
}

// The high word of wParam is the connection and that of lParam the request code. Code 1011 is an
// order, so kept query answers of its session become stale, whether or not its tab is current.
// Code 1024 is a query and is only passed to the current session's view.
LRESULT CKestro_SuperFrameWnd::OnForeignTraffic(WPARAM wParam, LPARAM lParam) {
  if (!TakesNotifications()) return 0;
  CZylWnd_TreeGroup* session = FindSessionByConnectID(HIWORD(wParam));
  if (!session) return 0;
  CZylWnd_TreeGroup* current = CurrentSession();
  const int requestCode = HIWORD(lParam);
  if (requestCode >= kFirstOrderCode && requestCode <= kLastOrderCode) {
    for (const int stale : kStaleAfterOrder) {
      tagTradeReqItem item{};
      // A query the session has no entry for has nothing to make stale.
      if (!session->GetRequestItem(0, stale, &item)) continue;
      item.bAnswerValid = 0;
      session->SetRequestItem(item);
    }
    // The function view needs no test: a current session exists only when that view does.
    if (session == current && m_pTradeCtrl.PassesOnForeignTraffic() > 0)
      m_pFunView->PostProcessor(kProcessorForeignTraffic, lParam);
  } else if (requestCode >= kFirstQueryCode && requestCode <= kLastQueryCode && session == current) {
    if (m_pFunView && session->m_hNotifyWnd == m_pFunView->GetSafeHwnd())
      m_pFunView->PostProcessor(kProcessorForeignTraffic, lParam);
    else if (CWnd* partner = PartnerViewOf(session->m_hNotifyWnd))
      partner->PostMessage(kMsgZylProcessor, kProcessorForeignTraffic, lParam);
  }
  return 0;
}

LRESULT CKestro_SuperFrameWnd::OnAnswerOne(WPARAM, LPARAM) { return 1; }

LRESULT CKestro_SuperFrameWnd::OnConnectionNotice(WPARAM wParam, LPARAM lParam) {
  if (!TakesNotifications()) return 0;
  const int connectId = static_cast<int>(wParam);
  CZylWnd_TreeGroup* session = CurrentSession();
  // Here the whole of wParam is the connection id, and notices about connections outside the
  // current session have no effect.
  const bool holds = session && session->HasConnectID(connectId);
  switch (static_cast<int>(lParam)) {
    case tradectrl::kAccountsChanged:
      if (holds) session->RefreshHolders(connectId);
      break;
    case tradectrl::kLoggedInElsewhere:
      // Locked silently, so the control isn't asked to pass on a lock in response to its own
      // notice.
      if (holds && m_pTradeCtrl.IsLoggedIn(-1) > 0 && !IsScreenLocked()) LockScreen(1);
      break;
    case tradectrl::kConnectionClosed:
      if (!IsScreenLocked() && holds && session->m_bAlive && session->m_nNextWndType != 1) {
        // Saved while the session still exists, since destroying the window closes the sessions.
        // Nothing after DestroyWindow touches the frame's members.
        OnBeforeSaveRegistSaveData();
        SetDocumentModify(FALSE);
        DestroyWindow();
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CKestro_SuperFrameWnd::OnRefreshViews(WPARAM wParam, LPARAM lParam) {
  if (m_pFunView) m_pFunView->PostProcessor(kProcessorRefreshStrip, 0);
  for (CWnd* view : {static_cast<CWnd*>(m_pConnView), static_cast<CWnd*>(m_pLockView)})
    if (view) view->PostMessage(kMsgRefreshViews, wParam, lParam);
  return 0;
}

LRESULT CKestro_SuperFrameWnd::OnServerList(WPARAM wParam, LPARAM) {
  auto* response = reinterpret_cast<CResponse*>(wParam);
  // A response flagged for deletion by its receiver is freed on return, after OnServerAnswer has
  // read it; any other stays with its sender. A null one passes through and gives 0.
  const std::unique_ptr<CResponse> owned(
      response && (response->m_dwFlags & CResponse::kDeletedByReceiver) ? response : nullptr);
  return OnServerAnswer(response);
}

LRESULT CKestro_SuperFrameWnd::OnTradeAnswer(WPARAM wParam, LPARAM lParam) {
  OnLoginAnswer(wParam, lParam);
  return 0;
}

void CKestro_SuperFrameWnd::OnNewConnection() { NewConnection(); }

void CKestro_SuperFrameWnd::OnNewConnectionMenu() { ShowNewConnectionMenu(); }

void CKestro_SuperFrameWnd::OnDeleteConnection() { DeleteConnection(); }

void CKestro_SuperFrameWnd::OnLockCommand() { LockScreen(0); }

void CKestro_SuperFrameWnd::OnChangeServer() { ChangeServer(); }

void CKestro_SuperFrameWnd::OnSelectConnection(UINT id) {
  // The command range includes its last id, but this test excludes it.
  if (id >= kCommandSelectLast || !m_pConnView || m_pConnView->GetArchivesWndsCount() == 0) return;
  // The command id is the connection id: OpenSession's tabs get their window id by adding the same
  // base to the connection id.
  m_pConnView->ShowArchivesWnd(static_cast<int>(id) + kSessionWindowIdBase, 1);
}
