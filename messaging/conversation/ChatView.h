// The conversation window: the view of one conversation document (CZudQQ), the chat with one peer.  Its
// mini dock holds six panes, in the order they are made:
//   1 received    CZylWndViewMsg     the conversation page
//   2 compose     CZylWndSendMsg     the message editor and its send path
//   3 history     CZylWndHistory     the peer's stored messages (hidden until toggled)
//   4 commentary  CZylWndTelnet      the chart view of the host's "CZylSynchChartView" (only when the host
//                                    knows that template; hidden until toggled)
//   6 screen      CZylNetShareWnd    the peer's screen, tile by tile (hidden)
//   7 user        CZylUserStaticWnd  the peer's face and a warning line; a click asks for the user's details
// and the tool bar "主工具条".
//
// The main panel calls SetChatUser once the window is made, then AddMessage, the status changes, the screen
// commands (StartScreenSend for the peer's 25, OnScreenSendCancelled for 26), OnScreenFrame for each screen
// packet and ForwardSynchChartCommand for a chart command of the peer.
//
// Screen sending, this user's side: the button (or a colour depth of its drop menu) asks the peer (command
// 24, timer 98 waits 20 s for the answer); on the peer's 25 a red capture frame appears and every second
// (timer 99) the tiles under it that changed go to the peer (ScreenSend.h).  The button again, the peer's
// 26, timer 98 running out or the window closing end it.  The peer's screen, the other way, shows only while
// the screen-accepted flag is set, which the page's accept and refuse links set and clear.
//
// Threads: the user-interface thread only.  Every read of the contact table or the own record happens under
// the display lock (session/DisplayLock.h), which the operations take themselves (it is re-entrant).
#pragma once

#include <memory>

#include "conversation/ScreenSend.h"
#include "conversation/WndSendMsg.h"
#include "conversation/WndViewMsg.h"
#include "history/WndHistory.h"
#include "ticklon/ChatPanes.h"
#include "ticklonnet/KivNetRecords.h"
#include "win/cstring.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

class CKivNetSession;
class CScreenSnap;
class CTSHtmlViewCtrl;
class CZylToolBar;
struct FRIEND_INFO;

class CZylChatView : public CZylView {
  DECLARE_DYNCREATE(CZylChatView)

 public:
  // Pane numbers (the window ids of the panes).
  static constexpr UINT kReceivedPane = 1;
  static constexpr UINT kComposePane = 2;
  static constexpr UINT kHistoryPane = 3;
  static constexpr UINT kCommentaryPane = 4;
  static constexpr UINT kScreenPane = 6;
  static constexpr UINT kUserPane = 7;

  // Tool-bar buttons.
  static constexpr UINT kCmdGoMainPanel = 42915;
  static constexpr UINT kCmdHall = 42917;
  static constexpr UINT kCmdGoMail = 42916;
  static constexpr UINT kCmdCommentary = 42938;
  static constexpr UINT kCmdHistory = 3312;
  static constexpr UINT kCmdScreenSend = 3565;
  // The drop arrow of kCmdScreenSend, and the colour depths of its menu (1, 4, 8, 16 bits in that order).
  static constexpr UINT kCmdScreenDepthMenu = 42948;
  static constexpr UINT kCmdDepthMonochrome = 51000;
  static constexpr UINT kCmdDepthHighColour = 51003;

  // Messages.
  static constexpr UINT kMsgUserPaneClick = 0x3501;
  static constexpr UINT kMsgCloseRequest = 0x3518;

  // Timers: the wait for the peer's answer to the screen offer, and the pace of screen frames.
  static constexpr UINT_PTR kScreenAnswerTimer = 98;
  static constexpr UINT kScreenAnswerMs = 20000;
  static constexpr UINT_PTR kScreenFrameTimer = 99;
  static constexpr UINT kScreenFrameMs = 1000;

  // The pseudo-peer that stands for all users of a group.
  static constexpr char kAllGroupUsers[] = "该组所有用户";

  CZylChatView();
  ~CZylChatView() override;

  // ---- What the main panel calls ------------------------------------------------------------------------

  // Binds the window to the peer: the panes, the face icon, the user pane, the title and the recent contacts.
  // An id that is no contact leaves the window unbound.
  void SetChatUser(LPCSTR userId);
  const CString& GetChatUser() const { return m_strChatUser; }
  // Shows the message in the received pane when show is set; a message not from this user starts the
  // compose editor's typing watch.
  void AddMessage(const QQMsg& message, int show);
  void OnPeerOnline();
  void OnPeerOffline();
  // The peer accepted the screen offer (command 25): the capture frame appears and frames start.
  void StartScreenSend();
  // The peer refused or stopped the screen (command 26).
  void OnScreenSendCancelled();
  // One screen packet of the peer, as the session delivered it (the first u32 the offset of the frame head).
  // Shown only while the screen-accepted flag is set; a malformed packet is dropped.
  void OnScreenFrame(const BYTE* packet, int length);
  // A chart command of the peer (wParam the command text, lParam its value) for the commentary pane's view.
  void ForwardSynchChartCommand(WPARAM commandText, LPARAM value);

  // ---- What the host calls -------------------------------------------------------------------------------

  // The window becomes active (flag set): the waiting "接收对话" of the peer is opened.  The compose editor's
  // window, which takes the focus.
  CWnd* OnActivateZylView(int flag);
  // The window closes: the screen is stopped both ways and the offline queue goes to the relay (or waits in the
  // peer's folder).  Once, whichever road closes the window first: its own close, or the closing of its
  // document, which the log-off and the host's end do while the user's session and folder still exist
  // (CZudQQ::OnCloseZylDocument).
  int OnCloseZylView();
  // Code kCmdScreenDepthMenu drops the colour-depth menu under the screen button (1); others answer 0.
  int OnZylProcessor(int code);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- Commands ------------------------------------------------------------------------------------------

  void OnToggleCommentary();
  void OnToggleHistory();
  void OnToggleScreenSend();
  // Commands kCmdDepthMonochrome..kCmdDepthHighColour: the screen button's action, then that depth.
  virtual void SelectColourDepth(UINT command);

  // ---- State the page's links and the tests read ---------------------------------------------------------

  // Set by the page's accept link, cleared by its refuse link: the peer's screen frames are shown.
  void SetScreenAccepted(BOOL accepted) { m_bScreenAccepted = accepted; }
  BOOL IsScreenAccepted() const { return m_bScreenAccepted; }
  BOOL IsScreenSending() const { return m_bScreenSending; }
  WORD GetColourDepth() const { return m_screen.GetDepth(); }
  // The capture frame while the screen is sent; null otherwise.
  CScreenSnap* GetCaptureFrame() const { return m_pCaptureFrame.get(); }
  BOOL IsCommentaryOn() const { return m_bCommentary; }
  BOOL IsHistoryShown() const { return m_bHistoryShown; }
  HICON GetFaceIcon() const { return m_hFaceIcon; }

  CZylWndViewMsg& GetViewPane() { return m_viewPane; }
  CZylWndSendMsg& GetSendPane() { return m_sendPane; }
  CZylWndHistory& GetHistoryPane() { return m_historyPane; }
  CZylNetShareWnd& GetScreenPane() { return m_screenPane; }
  CZylUserStaticWnd& GetUserPane() { return m_userPane; }
  // The commentary pane; null when the host knows no chart view template.
  CZylWndTelnet* GetCommentaryPane() { return m_commentaryPane.GetSafeHwnd() ? &m_commentaryPane : nullptr; }
  CZylToolBar* GetToolBar() const { return m_pToolBar; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  // WM_CLOSE (the compose pane's close button, Esc): OnCloseZylView, then the conversation's document closes.
  void OnClose();
  void OnTimer(UINT_PTR nIDEvent);
  void OnGoMainPanel();
  void OnGoMail();
  void OnScreenDepthMenu();
  LRESULT OnChartCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnUserPaneClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  bool CreatePanes();
  void DockPanes();
  void CreateToolBar();
  // The peer's row in the session the caller holds the display lock of; null when the peer is no contact.
  FRIEND_INFO* PeerRow(CKivNetSession* session) const;
  void SetPeerFace(const FRIEND_INFO& peer);
  void ShowOnlineButtons(BOOL show);
  void EnableComposeButtons(BOOL enable);
  void SetTitleOf(const CString& nickname, bool online, bool withPrefix);
  void AppendToPage(const CString& html);
  void OfferScreen(const CString& nickname, const CString& netAddress);
  void SendScreenCommand(int command);
  // The screen button's label and tip: "停止发送" while sending is on, else "发送屏幕".
  void SetScreenButton(bool sending);
  void CloseCaptureFrame();
  void SendChangedTiles();
  void OnScreenAnswerTimeout();

  CString m_strChatUser;
  HICON m_hFaceIcon = nullptr;
  BOOL m_bCommentary = FALSE;
  BOOL m_bHistoryShown = FALSE;
  BOOL m_bScreenSending = FALSE;
  BOOL m_bScreenAccepted = FALSE;
  bool m_bClosed = false;  // OnCloseZylView ran
  murmelo::screen::CScreenTileSender m_screen;
  CZylWndViewMsg m_viewPane;
  CZylWndSendMsg m_sendPane;
  CZylWndHistory m_historyPane;
  CZylWndTelnet m_commentaryPane;
  CZylNetShareWnd m_screenPane;
  CZylUserStaticWnd m_userPane;
  CZylToolBar* m_pToolBar = nullptr;  // the dock's
  std::unique_ptr<CScreenSnap> m_pCaptureFrame;
};
