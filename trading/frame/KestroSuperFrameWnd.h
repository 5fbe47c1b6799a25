// The trading frame: the dock view the resource object registers (core/KestroResource.h), which the host
// makes in its dock container.  It is the one frame of the plug-in, reachable through g_pKestroFrame while
// its window lives.  It registers with the trading control for its notifications, reads the host's trading
// settings and the user's settings file, holds the function view, the connections view (one tab a session),
// the screen-lock view and the partner modules' views, runs the start-up and idle-lock timers, takes the
// frame-level keys and processor codes, and routes the control's notifications to the sessions.
//
// The connection roads (frame/ConnectionRoads.cpp) open, verify, delete and change the trading connections and
// keep the trading server list.  The connections view's tab menu and toolbar send their commands here.
//
// Owner thread: the host's user-interface thread.  m_bBusy keeps the timer handler from running its work
// twice while a message box inside it pumps messages.
#pragma once

#include "core/KestroTradeCtrl.h"
#include "frame/ConnectionRecords.h"
#include "settings/KestroSaveData.h"
#include "zylfc/ZylSuperFrameWnd.h"

#include <memory>

class CKestro_FunView;
class CZylView_Archives;
class CZylView_SaveScreen;
class CZylWnd_TreeGroup;
class CResponse;
struct tagTradeServer;

namespace kestro {

// Timers of the frame.
inline constexpr UINT_PTR kStartupTimer = 999;
inline constexpr UINT_PTR kIdleLockTimer = 1000;
inline constexpr UINT kStartupDelayMs = 50;
inline constexpr UINT kIdleTickMs = 1000;
inline constexpr UINT_PTR kLoginStateTimer = 1005;  // the state of the host account's connection
inline constexpr UINT kLoginStateTickMs = 500;

// Processor codes the frame takes.
inline constexpr UINT kProcessorLockSilently = 21025;
inline constexpr UINT kProcessorShowView = 21026;      // lParam: the window to show
inline constexpr UINT kProcessorForeignTraffic = 21006;
inline constexpr UINT kProcessorChooseFunction = 21011;  // to a partner view, lParam the function code
inline constexpr UINT kProcessorRefreshStrip = 21029;
inline constexpr UINT kProcessorFromMainFrame = 32336;
inline constexpr UINT kProcessorNewConnection = 32771;
inline constexpr UINT kProcessorDeleteConnection = 32772;
inline constexpr UINT kProcessorRefresh = 32773;
inline constexpr UINT kProcessorOptions = 32775;
inline constexpr UINT kProcessorToggleConnections = 32776;
inline constexpr UINT kProcessorBack = 32777;
inline constexpr UINT kProcessorClose = 32778;
inline constexpr UINT kProcessorLock = 32779;
inline constexpr UINT kProcessorChangeServer = 32780;
inline constexpr UINT kProcessorFunction20 = 32788;
inline constexpr UINT kCommandNewConnection = 42000;
inline constexpr UINT kCommandDeleteConnection = 42001;
inline constexpr UINT kCommandChangeServer = 42002;
inline constexpr UINT kCommandNewConnectionMenu = 42003;
inline constexpr UINT kCommandOptions = 42005;
inline constexpr UINT kCommandSelectFirst = 42100;
inline constexpr UINT kCommandSelectLast = 42200;  // of the message map; only up to 42199 act
inline constexpr UINT kCommandBack = 32212;
inline constexpr int kSessionWindowIdBase = 4600;  // a session's window id: its connection id + this
inline constexpr int kMostConnectionTabs = 101;     // a new connection is refused from this many tabs on
inline constexpr UINT kMsgSessionSelect = 0x5204;   // a session's trees tell their notify windows
inline constexpr int kMostNotifyWnds = 100;
inline constexpr char kClientVersionTag[] = "HV11";

// Messages the frame takes besides the control's notifications.
inline constexpr UINT kMsgRefreshViews = 0x419;
inline constexpr UINT kMsgServerList = 0x1401;

// The partner modules' views the frame holds.
inline constexpr int kMaxPartnerViews = 31;
// The partner module's code that fills a session's tree and adds its tab (wParam the tree, lParam the
// connection id, buffer the session's tab strip).
inline constexpr int kPartnerFillTree = 1;

// m_SetZylBlock, handed over with SetZylData code 1000.
inline constexpr int kZylBlockCode = 1000;
inline constexpr int kZylBlockSize = 200;
inline constexpr int kZylBlockViewOffset = 8;
inline constexpr int kZylBlockValue12Offset = 12;

// The registration block's values beside the window and the messages (the control's own meaning).
inline constexpr int kRegValue8 = 16;
inline constexpr int kRegValue60 = 300;
inline constexpr int kRegValue64 = 5000;
inline constexpr int kRegValue68 = 200;

// The registration with the control for a frame window.
tagTradeNotifyReg MakeNotifyRegistration(HWND frame);

}  // namespace kestro

class CKestro_SuperFrameWnd : public CZylSuperFrameWnd {
  DECLARE_DYNCREATE(CKestro_SuperFrameWnd)

 public:
  CKestro_SuperFrameWnd();
  ~CKestro_SuperFrameWnd() override;

  // Selects function functionCode in the session's trees, searched from the top level.
  void SelectFunction(CZylWnd_TreeGroup* session, int functionCode);
  // Fills the session's trees for its login (loggedIn 1) or with the first items only (0).
  void RebuildFunctionTrees(int loggedIn, CZylWnd_TreeGroup* session);
  // Hides the function view, the connections view and the partner views and shows the lock view; unless
  // silent, tells the control the current session's connection is locked.
  void LockScreen(int silent);
  // Whether the lock view is shown.  While it is, the frame drops the function keys, refuses the commands
  // that act on a session and shows no trading view: the roads that run meanwhile leave the lock on top.
  bool IsScreenLocked() const;
  // The lock is lifted: the lock view hides, the trading view whose window is sessionView (none: all stay
  // hidden) and the connections view come back with the lock button, and the idle count starts again.
  void UnlockScreen(HWND sessionView);
  // Seconds the user has been idle: since he last gave input to a window of the process (GetLastInputInfo, so
  // keys typed into a question the frame is disabled under count) or since the count started again (the frame
  // made, the lock lifted, a tick while logged out), whichever is later.
  int IdleSeconds() const;
  void RestartIdleCount();
  // The lock view's way out when no password can be checked: every session closes its connections and its
  // tab, the lock is lifted and the function view offers a new login (exit false) or the trading client
  // closes (exit true).  False, and the screen stays locked, when a connection was kept open.
  bool SignOff(bool exit);
  // The first session of the connections view that holds the connection, or null.
  CZylWnd_TreeGroup* FindSessionByConnectID(int connectId) const;
  // The user's document is about to close (log-off, and the host's end) while he can still be asked: every
  // session saves its pre-set orders into his folder, telling him of a save that fails
  // (CZylWnd_TreeGroup::SavePreOrdersBeforeTheUserLeaves).
  void SaveEverySessionsPreOrders();
  // The user's document closes: every session closes its connections, the sessions go (nothing of the user's
  // accounts stays on show, and no later save lands in the next user's folder), and the frame unregisters
  // from the control.
  void CloseForDocument();
  // The next user's document opened: the frame registers with the control again.
  void OpenForDocument();
  // Registers the settings file's ids with this frame.
  void RegisterSettings();
  // Adds a hidden view for each partner module the control offers (code -18), at most kMaxPartnerViews;
  // once per frame.
  void AddPartnerViews();

  // Code 1000 with a block of at least kZylBlockSize bytes whose size and code fields agree: taken, 1.
  int SetZylData(int id, const void* buffer, int size) override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // While the screen is locked only the lock command is taken.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The host's main frame pre-translates a key: F10 and F12 are blanked.
  BOOL PreTranslateMessageFromMainFrame(MSG* pMsg);
  // Rebuilds the saved connection records, then saves all registered data.
  void OnBeforeSaveRegistSaveData();
  int OnCloseZylView() { return 1; }

  // ---- The connection roads (frame/ConnectionRoads.cpp) -------------------------------------------------

  // The start-up road: the host's own trading account, the saved connection, connections another order
  // handler opened, or the start screen.  Runs again after a failed or changed login.
  void StartConnect();
  // Connects the saved record, or takes over the connections another order handler opened.
  void ConnectSaved();
  // Commands 32771 and 42000: one more connection (refused from kMostConnectionTabs tabs on).
  virtual void NewConnection();
  // Sends 1002 for the host's own account on m_nLoginConnect.
  void VerifyHolder();
  // Sends 1020 after the host account's login answer.
  void QueryHolders(const tagAns_Fun1002& login);
  // A session tab for a logged-in connection; null when the tab can't be made.  copy: the connection's
  // record goes into the session.
  CZylWnd_TreeGroup* OpenSession(int copy, int connectId);
  // 1260 / 1261 of a connection, when its login offers them.
  void AnnounceAccounts(int connectId, CZylWnd_TreeGroup* session);
  void WithdrawAccounts(int connectId);
  // Commands 32772 and 42001: the active tab's session is closed (with the user's consent).
  virtual void DeleteConnection();
  // Commands 32780 and 42002: another trading server for the host account.
  virtual void ChangeServer();
  // A server-list answer (context 2 or 3); 1 when it succeeded.
  int OnServerAnswer(CResponse* response);
  // The frame's answer message for 1002 and 1020.
  void OnLoginAnswer(WPARAM wParam, LPARAM lParam);
  // Rebuilds the saved connection records from the tabs before the settings are saved.
  void CollectConnections();
  // The branch pick dialog, modal: IDOK with the chosen server in chosen, else IDCANCEL.
  virtual INT_PTR PickBranchServer(tagTradeServer& chosen);

  // Commands 32775 and 42005: the function view's option pages.
  virtual void OpenOptionPages();
  virtual void ShowNewConnectionMenu() {}

  char m_szSysTradeName[128]{};
  int m_nSysTradeMode = 0;
  char m_szSysTradeMarket[12]{};
  int m_nSysTradeConSet = 1;
  int m_nNewConnectMode = 0;
  int m_nMultiLinkFlag = 0;
  BYTE m_SetZylBlock[kestro::kZylBlockSize]{};
  CKestro_TradeCtrl m_pTradeCtrl;
  BYTE m_arrToolShow[kestro::kToolbarFlagCount]{};
  BYTE m_arrToolEnable[kestro::kToolbarFlagCount]{};
  DWORD m_dwIdleSince = 0;  // GetTickCount when the idle count started again
  int m_bOtherHandlerLogin = 0;
  int m_bRunStartPage = 1;
  int m_nServerAnswerTick = 0;
  tagTradeServerRow* m_pBranchRows = nullptr;
  int m_nBranchRowCount = 0;
  CKestro_FunView* m_pFunView = nullptr;
  CZylView_SaveScreen* m_pLockView = nullptr;
  CZylView_Archives* m_pConnView = nullptr;
  CWnd* m_arrPartnerView[kestro::kMaxPartnerViews]{};
  int m_bBusy = 0;
  tagTradeNotifyReg m_Registration{};
  int m_bRegistered = 0;
  int m_nLoginConnect = -1;
  int m_bLoginBusy = 0;
  int m_bReconnect = 0;
  std::unique_ptr<tagTradePartner[]> m_pPartnerInfo;
  int m_nPartnerCount = 0;
  int m_bPartnerViewsAdded = 0;
  int m_bHasTradeMae = 0;
  char m_szHostRoute[8]{};

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnRefreshViews(WPARAM wParam, LPARAM lParam);
  LRESULT OnServerList(WPARAM wParam, LPARAM lParam);
  LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnForeignTraffic(WPARAM wParam, LPARAM lParam);
  LRESULT OnAnswerOne(WPARAM wParam, LPARAM lParam);
  LRESULT OnConnectionNotice(WPARAM wParam, LPARAM lParam);
  void OnNewConnection();
  void OnNewConnectionMenu();
  void OnDeleteConnection();
  // The lock button (32779) of the connections view's toolbar.
  void OnLockCommand();
  void OnChangeServer();
  void OnSelectConnection(UINT id);
  void OnLoginStateTick();

  DECLARE_MESSAGE_MAP()

 private:
  void ReadHostSettings();
  void CountOrderHandlers();
  void AddViews();
  void OnIdleTick();
  void CloseFrame();
  // False when a session kept its connections (the user said no to closing them).
  bool CloseEverySession();
  void DropEverySession();
  void Unregister();
  bool TakesNotifications() const;
  bool IsPartnerView(HWND window) const;
  CWnd* PartnerViewOf(HWND window) const;
  CWnd* ShownTradingView() const;
  CZylWnd_TreeGroup* CurrentSession() const;
  void ShowOnly(CWnd* shown);
  void ChooseFunction(int functionCode);
  BOOL HandleFunctionKey(MSG* pMsg);
  // Connection roads' helpers (frame/ConnectionRoads.cpp).
  void ChooseRecordToOpen(bool fromServer, tagTradeConnect& record, tagTradeConnect*& chosen);
  int OpenConnection(tagTradeConnect* record);
  tagTradeConnect FirstServerRecord() const;
  void ReadHostAccount();
  bool HostAccountLogin() const;
  void ConnectHostAccount();
  bool PickUsableServer(tagTradeServer& chosen);
  void ConnectFromServerRows();
  void TakeOtherHandlersConnections(bool saveFirst);
  void SaveConnectionOf(int connectId);
  void FailLogin(const CString& text);
  void ReleaseLoginConnection();
  int SendFromFrame(int connectId, int requestCode, LPCSTR route, const void* record, int size, HWND replyWnd);
  CZylWnd_TreeGroup* AddSessionTab(int connectId);
  void ShowSessionTab(CZylWnd_TreeGroup* session);
  void NameSessionTab(CZylWnd_TreeGroup* session, int connectId, const tagAns_Fun1002& login, int copy);
  void AddPartnerTree(CZylWnd_TreeGroup* session, int connectId, int partner, int notifyEntry);
  void ShowStartScreen();
  bool Ask(const CString& text, UINT icon);
  void Tell(const CString& text, UINT icon);

  std::unique_ptr<kestro::KestroSaveData> m_pSaveData;
};

extern CKestro_SuperFrameWnd* g_pKestroFrame;
