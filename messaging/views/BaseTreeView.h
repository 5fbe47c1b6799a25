// The contact tree of the messaging module: a host tree view whose contact items carry their row index in the
// session's contact table and whose group items carry negative data (kServerGroupItem for a server group, -n
// for the custom contact group n).  Double clicks and right clicks go to the main panel; contacts are dragged
// between groups and dropped rows are written to the local user database.
//
// User-interface thread only; the handlers that read contact rows hold the display lock.
#pragma once

#include "win/treeview.h"
#include "zylfc/ZylTreeView.h"

// Posted to the tree: sort the children of the item in wParam with the contact ordering.
constexpr UINT kMsgSortChildren = 0x3458;
// Data kind of a contact or group item dragged out of a contact tree or list.
constexpr int kDragKindContact = 3520;
// Item data of a server group's item.
constexpr LPARAM kServerGroupItem = -22;

// Tree modes.
constexpr int kTreeModeContacts = 0;
constexpr int kTreeModeFixedImages = 4;

class CBaseTreeView : public CZylTreeView {
  DECLARE_DYNCREATE(CBaseTreeView)

 public:
  CBaseTreeView();
  ~CBaseTreeView() override;

  // The ordering of the children of a contact tree's item: contacts by presence, then by nickname without
  // regard to case; a group after a contact.  data1 and data2 are item data.  Caller holds the display lock.
  static int CompareItems(LPARAM data1, LPARAM data2, LPARAM unused);

  // The first item, depth-first from `from` over its siblings and their children, whose data is `data`; null
  // when none.
  HTREEITEM FindItemByData(HTREEITEM from, LPARAM data);
  // The first contact item whose user id equals key, or whose account or nickname contains it (lower-cased);
  // null when none.  Takes the display lock.
  HTREEITEM FindContact(HTREEITEM from, LPCSTR key);

  int m_nTreeMode = kTreeModeContacts;
};
