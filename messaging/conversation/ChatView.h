// The conversation window, the view of a conversation document, with its compose pane (CZylWndSendMsg) and
// its received-message pane (CZylWndViewMsg).
//
// These are the least windows the messaging core can work with: each operation the core calls keeps what it
// is handed (the bound user, the messages, the peer's presence, screen and chart data, notices and transfer
// progress) so that it can be read back; the conversation's own editing, drawing and sending come with the
// conversation windows themselves.
//
// User-interface thread only.  SetChatUser reads the session's contact table under the display lock.
#pragma once

#include <vector>

#include "conversation/WndSendMsg.h"
#include "conversation/WndViewMsg.h"
#include "ticklonnet/KivNetRecords.h"
#include "win/cstring.h"
#include "win/wnd.h"

class CZylChatView : public CWnd {
  DECLARE_DYNCREATE(CZylChatView)

 public:
  static constexpr UINT kSendPaneId = 1;
  static constexpr UINT kViewPaneId = 2;

  // Binds the window to the contact of the user id: its title tells whether the peer is online.
  void SetChatUser(LPCSTR userId);
  const CString& GetChatUser() const { return m_strChatUser; }
  // Shows one message; received = 1 shows it as the peer's.
  void AddMessage(const QQMsg& message, int received);
  // The peer came online or went offline: the title and a notice in the received pane say so.
  void OnPeerOnline();
  void OnPeerOffline();
  bool IsPeerOnline() const { return m_bPeerOnline; }
  // The peer accepted, or refused or stopped, viewing this user's screen.
  void StartScreenSend() { m_bScreenSending = true; }
  void OnScreenSendCancelled() { m_bScreenSending = false; }
  bool IsScreenSending() const { return m_bScreenSending; }
  // A screen packet of the peer's shared screen, kept whole (the last one).
  void OnScreenFrame(const BYTE* data, int length);
  const std::vector<BYTE>& GetLastScreenFrame() const { return m_lastScreenFrame; }
  // A chart commentary command (payload address, length) for the conversation's chart pane, kept whole.
  void ForwardSynchChartCommand(WPARAM payload, LPARAM length);
  const std::vector<std::vector<BYTE>>& GetChartCommands() const { return m_chartCommands; }

  CZylWndSendMsg& GetSendPane() { return m_sendPane; }
  CZylWndViewMsg& GetViewPane() { return m_viewPane; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()

 private:
  void ShowPresence(bool online);

  CString m_strChatUser;
  bool m_bPeerOnline = false;
  bool m_bScreenSending = false;
  std::vector<BYTE> m_lastScreenFrame;
  std::vector<std::vector<BYTE>> m_chartCommands;
  CZylWndSendMsg m_sendPane;
  CZylWndViewMsg m_viewPane;
};
