// The history pane of a chat window (CZylChatView's pane 3): the peer's stored messages on the history page
// with its page bar (HistoryPageWnd.h).  The chat window binds it to the peer (SetPeer) and loads the newest
// page each time the pane is toggled (LoadFirstPage).
//
// Messages of the pane:
//   WM_QOR_RESPONSE 0x1401       an answer of a queued request: the queue moves on (0x3503 to the panel); 1
//                                for a successful answer
//   kMsgRequestNotify 0x3502     a queued request failed (wParam 0, lParam its CZuZavuNode): its notice, and
//                                for "QryFileList" first kMsgShowRecentHistory
//   kMsgShowRecentHistory 0x3451 the chat window's received pane shows the newest stored messages
//
// User-interface thread only.  Reads of the contact table hold the display lock.
#pragma once

#include "history/HistoryPageWnd.h"
#include "win/cstring.h"

class CZylWndHistory : public CZylHistoryPageWnd {
  DECLARE_DYNCREATE(CZylWndHistory)

 public:
  static constexpr UINT kMsgShowRecentHistory = 0x3451;

  // Binds the page to the peer; when the peer is a contact the received pane then shows the peer's newest
  // stored messages.
  void SetPeer(LPCSTR userId);
  const CString& GetPeer() const { return m_strPeer; }
  // The newest page of the peer's messages, or the note that there are none.
  void LoadFirstPage();

  // CTSHistoryHost: the pane belongs to one conversation and lists no users.
  int HistoryUserCount() const override { return 0; }
  void ShowUserHistory(LPCSTR) override {}
  void ShowUserDirectory() override {}

 protected:
  LRESULT OnServerAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestFailed(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowRecentHistory(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  CString m_strPeer;
};
