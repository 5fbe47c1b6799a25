// The messaging main panel, the host's dock view 3001: a tab host (the user list, and the receive and send
// lists of file transfers) under a 45-pixel header strip with the own face, name, status and personal
// information.  The panel is also the messaging session: CKivNetSession is its second base, so the one object
// carries the contact and group tables, the network slots and the request queue.
//
// Threads: the window and its handlers belong to the user-interface thread.  The session slots run on the
// network's threads; they hold the display lock and post their user-interface work to the panel, and the
// receiver of a posted message frees what it carries.
#pragma once

#include <vector>

#include "records/RecentContact.h"
#include "session/KivNetSession.h"
#include "win/cstring.h"
#include "zylfc/ZylArchivesView.h"

class CLinkManView;

class CKivCtrlView : public CZylArchivesView, public CKivNetSession {
  DECLARE_DYNCREATE(CKivCtrlView)

 public:
  // Item data at and above this value name entries that are no contact rows.
  static constexpr int kFirstOtherEntry = 20000;

  CKivCtrlView();
  ~CKivCtrlView() override;

  // Opens a conversation with the contact of the row (0 .. kFirstOtherEntry - 1); a higher index only
  // becomes the current user; a negative one does nothing.
  virtual void ActivateUser(int index);
  // The context menu of a user-list item at the cursor (fromList: the item came from a list, not the tree).
  virtual void PopupUserMenu(int index, int fromList);

  // Shows the own status (status window icon) and, with tellServer and a known own net address, queues the
  // ModLoginStatus request.
  void ApplyStatus(int tellServer);
  // Refreshes every tree item of the user (mode 0).
  void RefreshUser(const CString& userId, int mode);

  // ---- Session slots ----------------------------------------------------------------------------------

  int OnReceiveFile(CString peer, CString peerPath, CString localPath) override;
  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override;
  void OnUserOnline(LPCSTR netAddress, LPCSTR userId, LPCSTR account, LPCSTR statusText, int status, int face,
                    int greetByMessage) override;
  void OnFriendRequest(LPCSTR netAddress, LPCSTR userId, LPCSTR account) override;
  void OnMessage(QQMsg* message, int flag) override;
  void AddUserToTree(LPCSTR userId, LPCSTR netAddress, LPCSTR groupName, LPCSTR nickname, LPCSTR account, int face,
                     int reserved) override;
  void OpenContact(int row) override;

  // The user-list tab, or null before it is made.
  CLinkManView* GetUserList() const;

  // Makes the grey (mode 1) or marked (mode 2) variant of the picture file and puts it at index of both face
  // lists (replace) or appends it; other modes take the picture unchanged.  Non-zero when it was stored.
  int MakeFaceVariant(const CString& path, int mode, int index, int replace);
  // After a user chose a new custom picture: the user's picture file "<users' data>\<route>\<user
  // id>\face1.bmp" and its two variants replace images index, index + 1 and index + 2 of both face lists.
  // Nothing changes when the file can't be read or the route or user id is no plain name.
  void ReloadFaceImages(int index, const CString& userId);

  CString m_strMyInfo;                          // the own personal-information text
  std::vector<RECENT_CONTACT> m_recentContacts;  // most recent first
  int m_nCurUser = -1;                           // contact row the user menu and its commands act on
};
