// The message editor of a compose pane: the library's HTML editor bound to the peer the user writes to, a
// contact's user id or kAllListedUsers for every user of the active user list.
//
// What it adds to the library's editor:
//  - SetPeer shows the session's pending compose text once (it is emptied);
//  - on the editor's scan timer, while the text changes, the peer hears how many characters were typed
//    (the session's userNowStatic, head command 259);
//  - the send menu offers "对<nickname>发送" (command kCmdSendToPeer, handled by the hosting window);
//  - every link the editor puts into or sends with the text is tagged with the receiver's id
//    ("app:hfile(UserID:<id>)[<path>]"), so the receiver's page can ask this user for the file, and a file
//    link that is sent goes into the main panel's send list for the peer (for every listed user with
//    kAllListedUsers).
//
// User-interface thread only.  The contact table and the session are read under the display lock
// (session/DisplayLock.h), which the operations take themselves.
#pragma once

#include "ticklon/TicklonHtmlEditViewCtrl.h"
#include "win/cstring.h"

class CMenu;

class CTSHtmlEditCtrl : public CTicklonHtmlEditViewCtrl {
  DECLARE_DYNCREATE(CTSHtmlEditCtrl)

 public:
  // The send-menu item "对<nickname>发送".
  static constexpr UINT kCmdSendToPeer = 42803;
  // The peer text of a pane that writes to every user shown in the active user list.
  static constexpr char kAllListedUsers[] = "该组所有用户";

  // Binds the editor to the peer; a pending compose text of the session becomes the editor's content.
  void SetPeer(LPCSTR userId);
  const CString& GetPeer() const { return m_strPeer; }
  // False when two attachments of the text have the same file name (letters compared without regard to
  // ASCII case, as Windows folders compare them).
  BOOL CheckFileName() const;
  // The file of an entry of the picture or attachment list (the path as the page writes it), and its name.
  static CString FileOfEntry(const CString& entry);
  static CString FileNameOf(const CString& path);

  // ---- Hooks of the library's editor -----------------------------------------------------------------

  // A link the editor puts into the text (sending 0) or sends with it (non-zero); see the header comment.
  void OnCheckHtmlStr(int sending, CString& link) override;
  void OnHtmlMenuAdd(CMenu& menu) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  // Tells the peer how many characters were typed, when the text changed since the last scan.
  void SendTypingNotice();
  // Lists the file of a sent file link for the peer (or every listed user).
  void ListSentFile(const CString& link);

  CString m_strPeer;
};
