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

#include "ticklonnet/KivNetRecords.h"
#include "win/cstring.h"
#include "win/wnd.h"

// The compose pane.
class CZylWndSendMsg : public CWnd {
 public:
  static constexpr UINT_PTR kTypingNoticeTimer = 1;
  static constexpr UINT kTypingNoticeMs = 10000;

  // The HTML put into the editor.
  void SetHtml(LPCSTR html) { m_strHtml = html ? html : ""; }
  const CString& GetHtml() const { return m_strHtml; }
  // The pane's queued offline items go to the offline-record store.  That store comes with the offline
  // records; until then the pane keeps its items and only counts the calls, so nothing queued is lost.
  void UploadOfflineRecords() { ++m_nUploadCalls; }
  int GetUploadCalls() const { return m_nUploadCalls; }
  // "<peer>正在回复您的消息，已经写了<count>个字", shown for kTypingNoticeMs.
  void ShowTypingNotice(int count);
  const CString& GetTypingNotice() const { return m_strTypingNotice; }
  void SetPeerName(LPCSTR name) { m_strPeerName = name ? name : ""; }

 protected:
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strHtml;
  CString m_strPeerName;
  CString m_strTypingNotice;
  int m_nUploadCalls = 0;
};

// The received-message pane: the messages and notices shown, and the file transfers offered in them.
class CZylWndViewMsg : public CWnd {
 public:
  struct ShownMessage {
    QQMsg message;
    int received;  // 1: the peer's message
  };
  struct Transfer {
    CString strFile;
    int nPercentage = 0;
    int nStoppedBy = kNotStopped;  // 1: the sender stopped it, 0: the receiver
  };
  static constexpr int kNotStopped = -1;

  void AddMessage(const QQMsg& message, int received) { m_messages.push_back({message, received}); }
  void AddNotice(LPCSTR text) { m_notices.emplace_back(text); }
  // A file offered in a message; its progress is shown from then on.
  void AddTransfer(LPCSTR file) { m_transfers.push_back({file, 0, kNotStopped}); }
  // The percentage of the transfer of that file (compared without regard to case); nothing when none.
  void UpdateFileProgress(LPCSTR file, int percentage);
  // The transfer of that file was stopped by the sender (1) or the receiver (0).
  void OnFileTransferAborted(LPCSTR file, int senderSide);

  const std::vector<ShownMessage>& GetMessages() const { return m_messages; }
  const std::vector<CString>& GetNotices() const { return m_notices; }
  const std::vector<Transfer>& GetTransfers() const { return m_transfers; }

 private:
  Transfer* FindTransfer(LPCSTR file);

  std::vector<ShownMessage> m_messages;
  std::vector<CString> m_notices;
  std::vector<Transfer> m_transfers;
};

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
