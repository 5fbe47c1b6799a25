// The mail client's main window, the frame the host shows as dock view 3011: the main tool bar, the mailbox
// status bar, the folder pane "功能" and the reading view "内容" side by side, the quick replies the compose
// windows offer, and the receive cycle.
//
// The receive cycle talks to the mail service through the relay, one request at a time:
//   receive pressed   -> 129 (login with the mail token)
//   login answer      -> 128 (the mailbox: count, size and the ids of the waiting mails, queued)
//   timer 18 (1 s)    -> 130 for the next queued id
//   mail answer       -> the mail stored by the reading view; only when it was stored, 131 deletes it on the
//                        server; then timer 18 again, or, with the queue empty, the cycle stops
// The cycle ends (idle, button "接收") when the user stops it, when the queue runs empty, when the mailbox
// lists no mail, and after a failure of the relay, the login, the mailbox or the store, which the status bar
// shows.  A mail the service fails to give stays on the server while the others are fetched; the cycle then
// ends showing that failure.  Ending a cycle kills timer 18 and empties the queue, so an answer that arrives
// after it fetches nothing more and logs in no more; the mails not fetched stay on the server for the next
// cycle.
//
// The cycle's requests name the frame's reply window (frame/MailReplyWindow.h), one for each user logged in:
// at log-off (OnUserLoggedOff) the cycle ends and the window goes, so an answer to the last user's request
// lands nowhere, neither in the next user's store nor as a delete in the next user's name.
//
// Messages: WM_TIMER kFetchTimerId, WM_USER+1 (processor codes), and the commands of the tool bars and the
// folder menu (frame/MailCommandIds.h); the relay's answers reach the reply window.
//
// Owner thread only (the host's user-interface thread).
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "ticklon/ZylQQRecords.h"
#include "win/cstring.h"
#include "zylfc/ZylSuperFrameWnd.h"
#include "zylfc/ZylToolBar.h"

class CDownHistroryMailDlg;
class CMailReplyWindow;
class CZylMailInfoView;
class CZylMailOutlookView;
struct RelayAnswer;
namespace postwick {
struct RelayRequest;
}

class CZylMailBaseWnd : public CZylSuperFrameWnd {
  DECLARE_DYNCREATE(CZylMailBaseWnd)

 public:
  CZylMailBaseWnd();
  ~CZylMailBaseWnd() override;

  CZylMailOutlookView* m_pOutlookView = nullptr;  // the "功能" pane
  CZylMailInfoView* m_pInfoView = nullptr;        // the "内容" pane
  CZylToolBar* m_pMainToolBar = nullptr;          // "主工具条"
  CZylToolBar* m_pStatusToolBar = nullptr;        // "邮箱状态", the single status button kStatusButton
  int m_bReceiving = 0;                           // a receive cycle is running
  // The folder the list shows: -1 inbox, -2 unread, -3 sent, -4 drafts, -5 a search result, 0 or more the
  // index of a user folder in the folder table.
  int m_nCurrentFolder = -1;

  // Starts a receive cycle, or stops the running one.  Without the mail service's address a start only
  // selects the folder "未读邮件".
  void ToggleReceive();
  // The requests of the cycle, sent through the relay with this window for the answer.
  void RequestLogin();
  void RequestMailboxInfo();
  void RequestMail(const CString& infoId);
  // Nothing is sent for an empty or non-numeric id.
  void RequestDeleteMail(const CString& infoId);
  // Shows a failure (or any news) on the status button and ends the running cycle; an empty text changes
  // nothing.
  void ShowMailboxStatus(LPCSTR text);

  // A service time "YYYY-MM-DDTHH:MM:SS" as local time "YYYY-MM-DD HH:MM:SS", out-of-range fields rolled
  // over as the calendar does (hour 24 is hour 0 of the next day).  A text that leaves the pattern keeps
  // the fields read before it left and takes the rest from 1970-01-01 00:00:00 (postwick::FormatServiceTime).
  static CString FormatInputTime(LPCSTR serviceTime);
  // The paths (separated by ";", empty items skipped) as links the mail body carries, one paragraph each:
  // <p><a href="app:hfile[path]">file name</a></p>, path and name escaped for the page (& < > " ').  Empty
  // for an empty text.
  static CString BuildAttachmentLinks(LPCSTR paths);

  // The quick replies of the compose windows: read from "QReply.Qik" in the user's data folder, the five
  // defaults when it gives none.  Answers 1.
  virtual int OnOpenUserDocument();
  const std::vector<QQ_REPLY_RECORD>& QuickReplies() const { return m_QuickReplies; }
  // The user logged off: the receive cycle ends and a new reply window takes the old one's place (answers to
  // the user's requests are dropped), a history download running ends, and the user's quick replies, mail
  // list, preview, folders and status texts are gone.
  void OnUserLoggedOff();
  // Where the relay answers the requests of the user logged in now.
  HWND ReplyWindow() const;

  // Processor codes: kFolderMenuCode shows the folder menu under the "转移" button; 1 when handled.
  virtual int OnZylProcessor(int code, LPARAM value);
  // Moves the list's selected mails into the folder the menu command names (kMoveToFolderFirst + visit).
  virtual void OnMoveToFolder(UINT id);

  // The mail ids still to fetch in this cycle, in order.
  const std::deque<CString>& PendingMailIds() const { return m_InfoIdQueue; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  void OnNewMail();
  void OnMoveButton();
  void OnDeleteMail();
  void OnReplyMail();
  void OnForwardMail();
  void OnDownloadHistory();
  void OnMoveToFolderCommand(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  void CreateMainToolBar();
  void CreateStatusToolBar();
  void ShowStartStatus();
  void LoadQuickReplies();
  // Replaces the reply window (the old one, and what was queued for it, destroyed).
  void MakeReplyWindow();
  void OnRelayAnswer(const RelayAnswer& answer);

  void StartReceive();
  // Ends the cycle after the last mail or at the user's stop: "邮件已接收完毕".
  void StopReceive();
  // Back to idle: timer 18 killed, queue emptied, the button "接收".
  void EndCycle();
  void ShowReceiveButton(bool receiving);
  void ShowStatusText(LPCSTR text, int option);

  // Sends a request of the cycle, answered to this window; a relay that can't be reached ends the cycle.
  void SendCycleRequest(postwick::RelayRequest request);

  void OnLoginReply(LPCSTR text, bool failed);
  void OnMailboxInfoReply(LPCSTR text, bool failed);
  void OnMailListReply(LPCSTR text, bool failed);
  // Stores a received mail; 131 follows only when the store kept it.  false after a failure, shown.
  bool StoreAndDelete(const CString& answerText);
  void FetchNextLater();

  void ShowFolderMenu();
  // The list window of the reading view, or null while either is missing.
  CWnd* MailListWindow() const;
  void SendToMailList(UINT command);

  std::unique_ptr<CMailReplyWindow> m_pReplyWindow;
  CDownHistroryMailDlg* m_pHistoryDialog = nullptr;  // while "补齐" runs
  std::deque<CString> m_InfoIdQueue;
  // The first failed mail answer of the running cycle: the status the cycle ends with.
  CString m_strFetchFailure;
  std::vector<QQ_REPLY_RECORD> m_QuickReplies;
};
