// The publishing dock view "走马灯发布" (view 3022): a marquee is written in one of two editors, sent to the
// checked groups through the send dialog (the offline-information service keeps it) and then announced to
// online users ("SendZMDBySvr").  The same view fetches, once per arming, the marquees sent to the user in
// the last two days while offline, and shows them on the ticker and, by their display kind, in the
// system-message window or the popup.
//
// Panes (the view's mini dock): the group list (CRollMsgGroupWnd), the text editor (CHTickerraTxtEditWnd,
// editor kind 0), the HTML editor (CZylBrevHtmlEditWnd, kind 1) and the information pane.
//
// Offline fetch: SetOfflineTimer arms kOfflineTimerId (platform clock); when it fires, the senders query
// (reply command kSendersReply) goes out; each sender row of its answer asks that sender's marquees (reply
// command kMarqueesReply); of each marquees answer only the last row counts, and only when it is newer than
// the last one shown.  The relay answers the queries to a reply window of the user's own (a hidden child,
// COfflineReplyWnd), which goes at his log-off: an answer that comes later finds no window and shows nothing
// to the next user.
//
// A publish the service did not take (cancelled, given up, refused) leaves the editors as they are, for
// another try; a publish it took empties them.  At log-off (ClearForNextUser) everything of the user goes:
// the editors, the checked groups, a pending publish, the offline fetch and what it showed.
//
// Messages:
//   WM_COPYDATA             (to the reply window) a relay answer: copied and posted to that window as
//   kMsgRelayAnswer 0x3519  wParam the copy (new BYTE[], freed there), lParam its length; taken only with a
//                           header of size 20, read only up to its length
//   kMsgNotifyOnline 0x3535 sends the online notice of the last publish (only while one is pending); one is
//                           queued per publish
//   kMsgNotifyAnswer 0x1401 the answer to the online notice: freed, not read (also when still queued as the
//                           view goes)
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>

#include "editors/HTickerraTxtEditWnd.h"
#include "editors/ZylBrevHtmlEditWnd.h"
#include "publish/RollMsgGroupWnd.h"
#include "ticklon/ChatPanes.h"
#include "ticklon/RelayPacket.h"
#include "win/cstring.h"
#include "win/gdi_classes.h"
#include "zylfc/ZylQorClient.h"
#include "zylfc/ZylView.h"

class CSendRollMsgView;

// The window the offline fetch's queries are answered to: it takes the relay's answers for one user and
// hands them to the view.
class COfflineReplyWnd : public CWnd {
 public:
  explicit COfflineReplyWnd(CSendRollMsgView& view) : m_view(view) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CSendRollMsgView& m_view;
};

class CSendRollMsgView : public CZylView {
  DECLARE_DYNCREATE(CSendRollMsgView)

 public:
  static constexpr UINT kMsgRelayAnswer = ::kMsgRelayAnswer;
  static constexpr UINT kMsgNotifyOnline = 0x3535;
  static constexpr UINT kMsgNotifyAnswer = WM_QOR_RESPONSE;
  static constexpr UINT_PTR kOfflineTimerId = 18;
  static constexpr int kSendersReply = 513;
  static constexpr int kMarqueesReply = 514;
  static constexpr int kDisplayTicker = 1;
  static constexpr int kDisplaySystemMessage = 2;
  static constexpr int kDisplayPopup = 3;
  // OnPublishResult's result for a failed publish; the resource passes -2 for a failure as well.
  static constexpr int kPublishFailed = -2;
  static constexpr int kPublishSucceeded = -3;

  CSendRollMsgView();
  ~CSendRollMsgView() override;

  // Publishes text to the checked groups for the period [begin, end] (empty: today); displayKind 1 ticker,
  // 3 popup.  Runs the send dialog modally; returns 1 when the service took the marquee, else 0.
  int Publish(const CString& text, const CString& begin, const CString& end, int displayKind);
  // 0 plain-text editor (with the information pane), 1 HTML editor.
  void SetEditType(int kind);
  int GetEditType() const { return m_nEditType; }
  // The end of a publish: kPublishFailed forgets the pending publish and reports the failure, the editors
  // keeping their text; other results post the online notice (unless the marquee begins after today, when the
  // editors are cleared at once) and report success.  A result while no publish of this view is pending
  // changes nothing.
  void OnPublishResult(int result, int number);
  // At log-off: empties both editors, the group list and the pending publish, stops the offline fetch (its
  // reply window goes), forgets the newest marquee shown and hides the view.
  void ClearForNextUser();
  // Arms the offline fetch when the client home's "config.ini" exists: ZMD_STARTTIME seconds later.
  void SetOfflineTimer();
  // Shows one received marquee: kind 2 in the system-message window, kind 3 in the popup (modal), both
  // cleaned as the popup cleans it; every kind then on the ticker.
  void ShowReceived(const CString& text, const CString& time, int displayKind);
  // Hides the view through the host (which shows it again when the user opens it).
  void HideView();
  // Fills the group list again from a fresh copy of the group table, checking the group with that id.
  void RefillGroups(const CString* checkedGroupId);

  CRollMsgGroupWnd& GroupList() { return m_groupWnd; }
  CHTickerraTxtEditWnd& TextEditor() { return m_textEditor; }
  CZylBrevHtmlEditWnd& HtmlEditor() { return m_htmlEditor; }
  CZylUserStaticWnd& InfoPane() { return m_infoPane; }
  // "%Y-%m-%d %H:%M:%S.000" of the newest offline marquee shown; empty before the first.
  const CString& LastShownTime() const { return m_strLastShownTime; }
  // The window the current user's offline queries are answered to (made when first needed).
  HWND OfflineReplyWindow();
  // An answer to an offline query of the current user.
  void OnOfflineAnswer(const RelayAnswer& answer);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnNotifyOnline(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotifyAnswer(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  bool CreatePanes();
  void DockPanes();
  // The ids of the checked groups that the group table, asked again, still lists with the marquee right, each
  // followed by ",".
  CString CheckedGroupList();
  bool IsPublishPending() const;
  void ForgetPendingPublish();
  // After a publish the service took: the pending publish and the current editor's text go, the view hides.
  void ClearEditors();
  void DropQueuedNotifyAnswers();
  void RequestOffline(int replyCommand, const CString& senderId);
  void OnSendersReply(const CString& text);
  void OnMarqueesReply(const CString& text);

  // The panes are children of the view: made after it and destroyed before it.
  CRollMsgGroupWnd m_groupWnd;
  CHTickerraTxtEditWnd m_textEditor;
  CZylBrevHtmlEditWnd m_htmlEditor;
  CZylUserStaticWnd m_infoPane;
  CFont m_font;
  int m_nEditType = 0;
  CString m_strLastShownTime;
  bool m_bNoticeQueued = false;  // the online notice of the pending publish is posted and not yet sent
  std::unique_ptr<COfflineReplyWnd> m_pOfflineReplies;  // the current user's; null until his first query
};
