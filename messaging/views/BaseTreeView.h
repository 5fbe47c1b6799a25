// The contact tree of the messaging module: a host tree view whose contact items carry their row index in the
// session's contact table and whose group items carry negative data (kServerGroupItem for a server group, -n
// for the custom contact group n).  Double clicks and right clicks go to the main panel; contacts are dragged
// between groups and dropped rows are written to the local user database.
//
// User-interface thread only; the handlers that read contact rows hold the display lock.
#pragma once

#include "win/treeview.h"
#include "zylfc/ZylTreeView.h"

class CKivNetSession;
struct FRIEND_INFO;

// Posted to the tree: sort the children of the item in wParam with the contact ordering.
constexpr UINT kMsgSortChildren = 0x3458;
// Data kind of a contact or group item dragged out of a contact tree or list.
constexpr int kDragKindContact = 3520;
// Item data of a server group's item.
constexpr LPARAM kServerGroupItem = -22;

// Tree modes.
constexpr int kTreeModeContacts = 0;
constexpr int kTreeModeFixedImages = 4;

// Drop effects answered by OnDragDropOver.
constexpr int kDropEffectCopy = 5;
constexpr int kDropEffectMove = 18;

class CBaseTreeView : public CZylTreeView {
  DECLARE_DYNCREATE(CBaseTreeView)

 public:
  static constexpr short kItemHeight = 18;
  // The host's number of the tree's tool tips.
  static constexpr int kToolTipNumber = 1000;
  // The fields a contact or group item is inserted with.
  static constexpr UINT kContactItemFields = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;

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
  // A copy of item (text, images, data and state-image bits) under newParent after `after`; null when it
  // can't be made.
  HTREEITEM CopyItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM after = TVI_LAST);
  // The same for item and every item below it; the copy of item.
  HTREEITEM CopySubtree(HTREEITEM item, HTREEITEM newParent, HTREEITEM after = TVI_LAST);

  // ---- Drag and drop of contacts (data: the dragged item of the source tree) ----------------------------

  int OnDrag(CPoint point) override;
  // Within this tree: a move onto a contact of another group or onto a custom group; from another control:
  // a copy.  0 refuses.
  int OnDragDropOver(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point) override;
  // Moves the dragged contact into the target's group and stores its row; a contact from another tree is
  // added at the end of the top level.
  int OnDragDrop(int kind, CZylDataChannelCtrl* source, LPARAM data, CPoint point) override;

  int m_nTreeMode = kTreeModeContacts;

 protected:
  void OnInitialUpdate() override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
  // Clicks, selection changes and label edits: nothing (an edited label is not taken over).
  void OnIgnoredNotify(NMHDR* pNMHDR, LRESULT* pResult);
  LRESULT OnSortChildren(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // The contact row of the item, or null for a group or another entry.  Caller holds the display lock.
  FRIEND_INFO* ContactOf(CKivNetSession& session, HTREEITEM item) const;
  // Whether the item may be dragged or dropped on: a custom group, or a contact of a group above 0.
  bool PassesFilter(CKivNetSession& session, HTREEITEM item) const;
  // The item under point that a contact dragged from this tree may be dropped on; null when none may.
  HTREEITEM MoveTarget(CKivNetSession& session, HTREEITEM dragged, CPoint point) const;
  bool IsAncestor(HTREEITEM ancestor, HTREEITEM item) const;
  void SelectItemAt(CPoint point);
  void MoveContact(CKivNetSession& session, HTREEITEM dragged, HTREEITEM target);
  void TakeContact(CKivNetSession& session, CBaseTreeView& source, HTREEITEM dragged);
  void ShowContactTip(CKivNetSession& session, HTREEITEM item);
};
