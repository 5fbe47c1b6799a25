// The user-list tab of the main panel: a view with two docked windows, the contact tree and the list of recent
// contacts (most recent first).  It rebuilds the recent list when the panel posts kMsgRebuildRecent, keeps
// notes about contacts in the settings file, and sends the own personal-information text to contacts.
//
// User-interface thread only.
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
  CLinkManView();
  ~CLinkManView() override;

  // The contact tree and the recent list; null before the windows are made.
  CBaseTreeView* GetContactTree() const;
  CBaseListView* GetRecentList() const;

  // Keeps a note about the user in the settings file (section "UserConfigInfo", key = user id) and refreshes
  // the user's items.
  void WriteUserNote(LPCSTR userId, LPCSTR note);
  // A contact came online or went offline: sends it the own personal information and updates its recent entry.
  void UpdateRecentPresence(LPCSTR netAddress, LPCSTR userId, LPCSTR name, int face, int presence);
  // Sends the own personal information to every reachable contact, once per user.
  void SendMyInfoToContacts();
};
