// The function view: the view every trading window is docked in.  It carries the request road of the plug-in:
// windows hand their request records to SendRequest, the control announces each answer with
// tradectrl::kAnswerMessage, the view passes the announcement on as processor code kProcessorAnswer, and each
// window reads its answer sets back through ReadAnswer.
//
// Every request the control takes has a number (SendRequest's out value).  The announcement names it
// (tradectrl::AnnouncedNumber of the lParam), and a read that names it reads that request's own answer, however
// many requests of one account and code are in flight: a window keeps the numbers it waits for, takes only
// announcements of those, and tells the view of those it gives up on (GiveUpRequest).  An answer nobody waits
// for any more comes as a late one: it is not passed to the windows; the status line tells of it.  It also keeps the status line of the current session
// (SetRequestStatus), which the status strip shows.
//
// Processor codes travel to the view's window as kMsgZylProcessor with the code as wParam; the view hands them
// to the windows docked in it.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestroTradeCtrl.h"
#include "ordwin/AwaitedRequests.h"
#include "session/TradeRecords.h"
#include "win/rpc.h"
#include "zylfc/ZylView.h"

class CZylWnd_TreeGroup;

namespace kestro {

inline constexpr UINT kMsgZylProcessor = WM_USER + 1;
inline constexpr UINT kMsgStatusText = 0x4f02;  // wParam a text, lParam the state

// Processor codes of the road.
inline constexpr WPARAM kProcessorAnswer = 20993;         // lParam: the answer message's lParam
inline constexpr WPARAM kProcessorStatusChanged = 20994;  // lParam: the address of a tagTradeStatus
inline constexpr WPARAM kProcessorViewActivated = 21029;  // settings changed or the view activated
inline constexpr WPARAM kProcessorSelectSession = 20498;  // lParam: the session that becomes the current one

// A session's tree item picked: wParam the session, lParam the item data.
inline constexpr UINT kMsgFunTreeNotify = 0x5204;

// Language texts of the plug-in: group and id of every user-visible text, the quoted text as default.
inline constexpr int kLngGroup = 4500;
inline constexpr int kLngId = 0;
// The language text of text, as a string and as the host's CString.
std::string Lng(const char* text);
CString LngText(const char* text);
inline constexpr char kBannerText[] = "股市有风险 入市需谨慎";
inline constexpr char kSendFailedText[] = "发送失败...";
// What an accepted order shows in the status line before its contract number (after a ':').
inline constexpr char kOrderPlacedText[] = "委托请求已发，合同号";

// Commands of the function view's toolbar (resource kFunViewToolBarId, "Tool_normal").
inline constexpr UINT kFunViewToolBarId = 7001;
inline constexpr UINT kFunViewBitmapId = 7008;
inline constexpr char kFunViewToolBarName[] = "Tool_normal";
inline constexpr UINT kCmdBuy = 32782;
inline constexpr UINT kCmdSell = 32783;
inline constexpr UINT kCmdHoldings = 32784;
inline constexpr UINT kCmdCancel = 32785;
inline constexpr UINT kCmdFilled = 32786;
inline constexpr UINT kCmdNews = 32788;
inline constexpr UINT kCmdBack = 32777;
inline constexpr UINT kCmdLoginPassword = 32789;
inline constexpr UINT kCmdRefresh = 32773;
inline constexpr UINT kCmdExport = 32774;
inline constexpr UINT kCmdProperties = 32775;
// The analysis data module's code that cancels the subscriptions made under an identity (the buffer).
inline constexpr int kVandDataCancelSubscriptions = static_cast<int>(0xF666F401u);

// The login button's command: a new connection.
inline constexpr UINT kCmdLoginButton = 42000;

// A send block of the request (tagTradeSendReq): route is cut to its 8 bytes, the out value zeroed.
tagTradeSendReq MakeSendBlock(int connectId, short accountIndex, int requestCode, LPCSTR route, int dataFlag,
                              int dataSize, UINT replyMsg, HWND replyWnd);

// text with its first placeholder ("%d", "%s") replaced by value.  Texts may come from a translation file, so
// they are never used as printf formats.
std::string FillPlaceholder(std::string text, std::string_view placeholder, std::string_view value);

// The status line's text while request code is being sent.
CString SendingText(int requestCode);
// The status line's text when the answer to a request of the code came after its caller gave up on it.
std::string LateAnswerText(int requestCode);

using KeptAnswer = ordwin::ShownAnswer;

// How the function view shows the answer of a request it keeps for a window that went (CKestro_FunView::
// KeepOrders): each kind of request lays its answer out its own way.  covers, when given, tells the kind's
// request codes (a window's other requests, its queries, are not kept); read reads the answer of the request;
// accepted, when given, is what follows an accepted one in the session holding the request's connection.
struct KeptKind {
  bool (*covers)(int requestCode);
  KeptAnswer (*read)(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request);
  void (*accepted)(CZylWnd_TreeGroup& session, const ordwin::AwaitedRequest& request);
};

// Orders (stock, margin, other orders, ETF creation): their contract, or the refusal's message; an accepted
// one marks the account's cached order queries stale.
KeptAnswer ReadKeptOrder(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request);
extern const KeptKind kKeptOrder;

}  // namespace kestro

// The view is also the windows' way to the control (ordwin::RequestChannel): the windows keep their requests in
// ordwin::AwaitedRequests and read each answer by its number.
class CKestro_FunView : public CZylView, public ordwin::RequestChannel {
  DECLARE_DYNCREATE(CKestro_FunView)

 public:
  CKestro_FunView();
  ~CKestro_FunView() override;

  // Wraps request in a send block and hands it to the control.  0 when the request was not taken (or there is
  // no control), else the control's answer.  route: the account's route text, at most its 8 bytes are sent.
  // out, when given, receives the block's out value after the call: the request's number.
  int SendRequest(HWND replyWnd, UINT replyMsg, int reserved, int connectId, short accountIndex, int requestCode,
                  LPCSTR route, const void* request, int dataFlag, int dataSize, short* out);
  // Reads answer set setNumber of the request numbered number (0: the latest answer of the account and code
  // held).  With a null destination the number of records of the set, else the number copied (at most most).
  // head, when given, must be zeroed with its first int 96.
  int ReadAnswer(int connectId, short accountIndex, int requestCode, int setNumber, tagTradeAnsHead* head,
                 int recordSize, void* destination, int most, short number = 0);
  // The caller waits no more for the request numbered number (its time-out passed): its answer, when it comes,
  // is a late one.  False when the control no longer had it in flight (its answer is in, or the connection went).
  bool GiveUpRequest(int connectId, short number) override;
  // The channel's send and read: the block as SendRequest and ReadAnswer make it.
  short SendBlock(tagTradeSendReq& block, const void* record) override;
  int ReadBlock(tagTradeReadReq& block, void* destination, int most) override;
  // Sets the current session's status and posts kProcessorStatusChanged; 0, with nothing posted, without a
  // current session.  A null text shows the banner, or for state 0 the request's sending text.
  int SetRequestStatus(int state, int requestCode, LPCSTR text);

  // Orders whose window went while they were in flight (ordwin::OrderRun::HandOver): the view reads their
  // answers itself, whichever session is current when they come, and shows each one's fate in the current status
  // line (its contract number, or the refusal's message); an accepted one marks the cached order queries of the
  // session holding its connection stale.  So the user hears of every order that went out.  A timer
  // (CheckKeptOrders) gives up those unanswered past timeOutSeconds with "请求响应超时..."; their late answers are
  // said too, whichever session is current.
  // kind: how their answers are read; those of orders the kind does not cover are not kept.
  void KeepOrders(std::vector<ordwin::AwaitedRequest> orders, int timeOutSeconds,
                  const kestro::KeptKind& kind = kestro::kKeptOrder);
  // The kept orders past their time-out (platform clock) given up, each said in the status line; the timer
  // stops when none is left.
  void CheckKeptOrders();
  // The log-off: the kept orders, and those given up, are the leaving user's and go, timer and all.  His
  // connections went, and the next user's, numbering their requests afresh, must not have their answers taken
  // for his orders.
  void ForgetKeptOrders();

  // Handlers of tradectrl::kAnswerMessage and kMsgStatusText; both answer 1.
  LRESULT OnTradeAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);

  // Posts a processor code to this view's window; FALSE when the view has no window.
  BOOL PostProcessor(WPARAM code, LPARAM lParam);

  // ---- Set-up (views/FunViewSetup.cpp) ---------------------------------------------------------------------

  // Gives every window of the mode just (re)made its set-up from the current session (ResetFromSession).
  void OnDynZylWndCreateAfter() override;
  // The news viewer's window class, found by its template when the view was made (null without it).
  CRuntimeClass* GetNewsWndClass() const { return m_pNewsWndClass; }
  const UUID& GetIdentity() const { return m_Identity; }

  // ---- Toolbar and login button (views/FunViewToolbar.cpp) -------------------------------------------------

  // Enables, disables and shows the buttons of both toolbars for a state: -1 (no window), 0 (none usable),
  // 1, 2 (shown with its new-connection button) or 3 and above.  A state other than -1 is remembered.
  void SetToolbarState(int state);
  // Shows or hides the buttons the user chose (the frame's toolbar flags).
  void ApplyToolbarVisibility();
  int GetToolbarState() const { return m_nToolbarState; }
  // The login button's text and rectangle as OnDraw lays them out in the client area.
  CString LoginButtonText() const;
  CRect LoginButtonRect(CDC* dc) const;

  // ---- Option pages (views/FunViewOptions.cpp) ---------------------------------------------------------------

  // Opens the option pages over the view (the frame's options command, processor code 32775, the toolbar's
  // "属性").
  void ShowOptions();
  // The two pages, "框架" and "列表设置": every item bound to a setting of the resource or to a toolbar flag of
  // the frame; none without a resource.
  int OnSetPropertyInfo() override;
  // After an edit: the sessions' tree fonts, the connections view shown as the setting says, the toolbars, the
  // SYSTRADE section written and the control told, kProcessorViewActivated posted, the document modified.
  int OnChangePropertyItemInfo(int page, LPCSTR caption) override;

  // ---- Tree dispatch, sessions and processor codes (views/FunViewDispatch.cpp) ------------------------------

  // A session's tree item was picked (kMsgFunTreeNotify: wParam the session, lParam the item data); 1.
  LRESULT OnFunTreeNotify(WPARAM wParam, LPARAM lParam);
  // Sets the toolbar state for the session's next window type and shows that window's dock mode; the login
  // window and the main panel also name the session's tab.
  void ShowSessionWnd(CZylWnd_TreeGroup* session);
  // Closes the current session's connections (or, with other order modules on the control, locks the
  // screen silently) and empties its trees.
  void Disconnect();
  // Logs the current session's connections out and brings back its login window.
  void Relogin();
  // Forgets the current session and shows the start window, as the sessions were dropped: the next user of the
  // workbench finds nothing of the last one's windows (a form he filled, his holdings).
  void ShowNoSession();
  LRESULT OnZylProcessor(UINT code, LPARAM lParam) override;
  void OnActivateZylView(bool activated) override;

  CZylWnd_TreeGroup* m_pCurSession = nullptr;
  CKestro_TradeCtrl m_pTradeCtrl;  // found by name when the view is made
  tagTradeStatus m_Status{};
  // The index last chosen in the main panel, and in any other numbered panel (one for them all).
  int m_nMainPanelItem = -1;
  int m_nPanelItem = -1;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // Cancels the view's market-data subscriptions with the analysis data module, under its identity.
  void OnDestroy();
  // The focus goes to the first docked window that has a window.
  void OnSetFocus(CWnd* pOldWnd);
  // Made active: the focus goes to the mode's main window.
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  void OnDraw(CDC* pDC) override;
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnTimer(UINT_PTR id);

  DECLARE_MESSAGE_MAP()

 private:
  void RegisterTemplates();
  void RegisterDockModes();
  void LoadFunViewToolBar();
  // The session's tab before a login ("未登录", the branch and the server) and after it (the login's name and
  // the branch chosen).
  void NameLoginTab(CZylWnd_TreeGroup& session);
  void NameLoggedInTab(CZylWnd_TreeGroup& session);
  // The pre-set orders' host view (1306) is brought up and told the command 32776.
  void TellPreOrderHostView();
  // The connections view's new-connection rule for button 32780.
  bool MayModifyConnection() const;
  // The announcement names a kept order (KeepOrders): its fate is shown.
  bool ShowKeptOrder(LPARAM announcement);

  CRuntimeClass* m_pNewsWndClass = nullptr;
  UUID m_Identity{};
  int m_nToolbarState = 0;  // saved-data id 1
  CRect m_rcLoginButton;
  bool m_bLoginHover = false;
  static constexpr UINT_PTR kKeptOrdersTimer = 1;
  ordwin::AwaitedRequests m_keptOrders;
  std::map<ordwin::RequestKey, const kestro::KeptKind*> m_keptKinds;  // of each kept order
  int m_nKeptTimeOut = 0;  // seconds
  // The kept orders given up, the latest ones, whose late answers are still to be said.
  static constexpr std::size_t kMostGivenUpKept = 64;
  std::deque<ordwin::RequestKey> m_givenUpKept;
};
