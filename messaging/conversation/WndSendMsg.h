// The compose pane of a conversation window (and, in dialog mode, the editor of the insert-record dialog): the
// library's compose pane with this module's send path.
//
// How a typed message leaves (SendToPeer):
//  - to an online peer directly, as a chat message of type 0, or 11 while the question flag is set;
//  - with pictures in the editor, as a bundle of the page ("QQSendtemp.htm") and the pictures
//    ("QQSendall.qtemp"), both written in a folder of the send's own in the peer's folder and deleted with it
//    after the send;
//  - to every user of the active user list for the pseudo-peer kAllListedUsers (text only, no bundle);
//  - to an offline peer into the offline queue (at most kMaxOfflineLines lines, pictures replaced by a note),
//    which goes to the relay as offline records (UploadOfflineRecords) when the peer goes offline, the queue
//    is full or the window closes, and straight to the peer when it comes online (SendOfflineQueue).  The
//    queue is forgotten only once the relay or the peer took it: a queue the relay does not take at close
//    waits in the peer's folder ("UnsentRecord.rcd") and is queued again by the next SetPeer, and the user
//    hears so.
// A line the peer's session refuses is not lost either: it joins the offline queue, and its own copy says
// that it was not received.
// Every message sent is echoed in the conversation window as the own message.
//
// The pane's folder is "<user settings>Orvik\<peer id>\" with "发送的文件\" and "接收的文件\"; a peer id
// that is no plain file name (separators, "..", control characters) is refused and binds nothing.
//
// The peer's typing notice shows on button kTypingNoticeButton for kTypingNoticeMs (timer kTypingNoticeTimer).
//
// User-interface thread only.  The contact table and the own record are read under the display lock
// (session/DisplayLock.h), which the operations take themselves; SendToPeer holds it from the look-up of
// the peer to the echo.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "conversation/TSHtmlEditCtrl.h"
#include "db/KivDBRecords.h"
#include "offline/OfflineRecordFile.h"
#include "ticklon/TicklonWndSendMsg.h"
#include "win/cstring.h"

class CKivNetSession;
struct FRIEND_INFO;

namespace murmelo {

// How a message to an online peer went: the network took it; it went out but the network's answer never came,
// so it may or may not reach the peer (sending it again might show it twice); or it was refused and did not.
enum class MessageSent { Sent, Unconfirmed, Refused };

// Sends the page with its pictures to the net address as a picture message: the page and a bundle of it and
// the pictures are written in a folder of this send's own inside folder (a user's folder, ending with a
// backslash; files/PictureSendFiles.h), the bundle goes through the session's SendImages, and both files are
// deleted with that folder.  Refused also when the bundle could not be written.
MessageSent SendPictureMessage(CKivNetSession& session, const CString& folder, LPCSTR netAddress, const CString& html,
                               const std::vector<CString>& pictures);

}  // namespace murmelo

class CZylWndSendMsg : public CTicklonWndSendMsg {
  DECLARE_DYNCREATE(CZylWndSendMsg)

 public:
  // The peer's typing notice: its timer and how long it shows.
  static constexpr UINT_PTR kTypingNoticeTimer = 50;
  static constexpr UINT kTypingNoticeMs = 10000;
  // The offline queue's room.
  static constexpr int kMaxOfflineLines = COfflineRecordFile::kMaxRecords;
  // Message types of a sent message.
  static constexpr int kTypeMessage = 0;
  static constexpr int kTypeQuestion = 11;
  // The pseudo-peer that stands for every user shown in the active user list.
  static constexpr const char* kAllListedUsers = CTSHtmlEditCtrl::kAllListedUsers;

  // The main bar's buttons that need a direct link to the peer (the conversation window enables them while
  // the peer is online).
  static constexpr UINT kDirectLinkButtons[] = {kSendFileButton, kPictureButton, kMainBarButton};
  // Commands of the quick-reply menu: the editor of the phrases, then one per phrase shown.
  static constexpr UINT kCmdSetupQuickReplies = kQuickReplyFirst;
  static constexpr UINT kCmdFirstQuickReply = kQuickReplyFirst + 1;
  static constexpr int kQuickRepliesShown = static_cast<int>(kQuickReplyLast - kCmdFirstQuickReply) + 1;
  // Dialog mode's combo boxes, in the main bar's places for them: the phrases, and a second one.
  static constexpr UINT kPhraseComboId = kComboPlace1;
  static constexpr UINT kSecondComboId = kComboPlace2;

  // ---- What the conversation window and the main panel call ------------------------------------------

  // Binds the pane to the peer: the buttons, the peer's folders and the editor.  Nothing for an id that is
  // no contact (kAllListedUsers excepted) or no plain file name.
  void SetPeer(LPCSTR peerId);
  const CString& GetPeer() const { return m_strPeer; }
  // "<user settings>Orvik\<peer id>\", empty until a peer is bound.
  const CString& GetPeerFolder() const { return m_strPeerFolder; }
  // The send action (send button, Ctrl+Enter, Alt+S, and the conversation window's close question).
  void OnSendMsg() override;
  // Sends the HTML text to the peer (see the header comment); answers 0.
  int SendToPeer(const CString& html, const CString& peerId);
  // Hands the offline queue to the relay; the queue is emptied only when the relay took it.
  void UploadOfflineRecords();
  // When a peer is bound and the pane is not in dialog mode: hands the queue to the relay, or keeps it in the
  // peer's folder, and tells the user when the relay did not take it.
  void FlushOfflineOnClose();
  // The peer types: button kTypingNoticeButton tells "<account>正在回复您的消息，已经写了<count>个字".
  void ShowTypingNotice(int count);
  // The notice's text while it shows; empty otherwise.
  const CString& GetTypingNotice() const { return m_strTypingNotice; }
  // Turns the pane into the insert-record dialog's editor, with the phrases in the first combo box.
  void EnterDialogMode(const std::vector<CString>& phrases);

  // The offline queue, oldest first.
  std::span<const MSG_RECORD> GetOfflineQueue() const;
  // Sends the queued lines to the peer, which came online at netAddress; the lines it refuses stay queued, and
  // the conversation notes those not confirmed.  Display lock held.
  void SendOfflineQueue(CKivNetSession& session, const CString& netAddress);
  // A line the network took but the peer's session never did (it went away first): it waits in the offline
  // queue, and the conversation tells the user so.  Display lock held.
  void TakeBackRefusedLine(int time, const CString& text);
  // A line the network took whose taking was never confirmed (the link ended, or the session logged off,
  // first): the conversation shows the line again with the note, so the user knows which one to send again if
  // need be.  It is not queued: the peer may have it.  Display lock held.
  void NoteUnconfirmedLine(int time, const CString& text);

  // The editor; null until the pane has its window.
  CTSHtmlEditCtrl* GetEditor() const;

  // ---- Hooks of the library's compose pane ----------------------------------------------------------

  // Opens the session's quote library; the chosen text comes back as processor code 3102.
  void MsgQuick() override;
  // Commands kCmdSetupQuickReplies and kCmdFirstQuickReply + i.
  void OnQuickReplyCommand(UINT command) override;
  // The session's quick replies under the quick-reply button (kQuickReplyDrop).
  void ShowQuickReplyMenu() override;
  // The editor is a CTSHtmlEditCtrl.
  CRuntimeClass* GetEditorClass() const override;

 protected:
  void OnAskJoinBranch();
  void OnAskJoinWorkroom();
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void SetPeerButtons(bool directLink);
  bool MakePeerFolders(const CString& peerId);
  // A text message: to an online peer, to the listed users, or into the queue; a line the peer refuses is
  // queued and ownText tells of it, as it tells of a line not confirmed.  Display lock held.
  void SendText(CKivNetSession& session, const FRIEND_INFO* peer, const CString& peerId, int type, int time,
                const CString& text, CString& ownText);
  // One chat line to the peer at netAddress.
  static murmelo::MessageSent SendLine(CKivNetSession& session, const CString& netAddress, const CString& peerId,
                                       int type, int time, const CString& text);
  // The conversation shows the own note (page text) at the time.
  void AddOwnNote(int time, const CString& pageText);
  // A message with the editor's pictures: as a bundle to an online peer, or queued with notes instead of the
  // pictures, which the own text then tells of.  Display lock held.
  void SendWithPictures(CKivNetSession& session, const FRIEND_INFO& peer, const CString& peerId, int time,
                        const CString& text, CString& ownText);
  void QueueOfflineLine(int time, const CString& text);
  // Where a queue went: to the relay, into its file, or nowhere (it stays in the pane).
  enum class HandOver { Uploaded, Kept, NotTaken };
  // Hands the queue to the relay with the file at path bound to it; when the relay does not take it and keep
  // is set, the queue is written to that file instead.  An empty queue counts as uploaded.
  HandOver UploadOfflineQueue(const CString& path, bool keep);
  // Queues again the lines a closed conversation kept in the peer's folder.
  void RestoreKeptQueue();
  void ClearOfflineQueue();
  // Empties the editor, its format and the question flag after a send.
  void ResetEditor();
  void AskToJoin(LPCSTR kind, LPCSTR request);
  void HideTypingNotice();

  CString m_strPeer;
  CString m_strPeerFolder;
  std::array<MSG_RECORD, kMaxOfflineLines> m_offlineQueue{};
  int m_nOfflineLines = 0;
  CString m_strTypingNotice;
};
