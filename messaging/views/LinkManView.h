// The user-list tab of the main panel: a view with two docked windows, the contact tree and the list of recent
// contacts (most recent first).  It rebuilds the recent list when the panel posts kMsgRebuildRecent, keeps
// notes about contacts in the settings file, and sends the own personal-information text to contacts.
//
// User-interface thread only; what reads the panel's tables holds the display lock.
#pragma once

#include "views/BaseListView.h"
#include "views/BaseTreeView.h"
#include "win/cstring.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

// Posted to the user list after every change of the panel's recent contacts: rebuild the recent list.
constexpr UINT kMsgRebuildRecent = 0x3460;

class CLinkManView : public CZylView {
  DECLARE_DYNCREATE(CLinkManView)

 public:
  // Columns of the recent list.
  static constexpr int kNameColumn = 0;
  static constexpr int kTimeColumn = 1;
  // A note is cut to this many bytes.
  static constexpr int kMaxNoteBytes = 260;
  // The type of the system message that carries the own personal information to a contact.
  static constexpr int kMyInfoMessage = 269;

  CLinkManView();
  ~CLinkManView() override;

  // The contact tree and the recent list; null before the windows are made.
  CBaseTreeView* GetContactTree() const;
  CBaseListView* GetRecentList() const;

  // Keeps a note about the user in the settings file (section "UserConfigInfo", key = user id) and refreshes
  // the user's items.  The note may come from a peer: the user id must be 1 to 15 ASCII letters and digits
  // (else nothing is written); control characters are dropped and the note is cut to kMaxNoteBytes.  True
  // when it was written.
  bool WriteUserNote(LPCSTR userId, LPCSTR note);
  // A contact came online or went offline: sends it the own personal information and updates its recent entry.
  void UpdateRecentPresence(LPCSTR netAddress, LPCSTR userId, LPCSTR name, int face, int presence);
  // Sends the own personal information to every reachable contact that is not blocked, once per user.
  void SendMyInfoToContacts();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnRebuildRecent(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  void SetUpRecentList();

  CZylWnd m_wndContacts;  // holds the contact tree
  CZylWnd m_wndRecent;    // holds the recent list
};
