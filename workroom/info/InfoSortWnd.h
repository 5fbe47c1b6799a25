// The information-category tree of the "信息管理" tab: the logged-in workroom's categories, each level asked
// for ("QryChildInfoSort", hidden ones too) at its first expansion while a placeholder "请稍候..." holds the
// expander open.  The context menu (menu 10010) adds, deletes and edits categories (CInfoSortDlg), moves one
// among its siblings ("ModInfoSortOrder", after which the parent is emptied and expanded anew in the server's
// order), and opens a category's information rights (CInfoRightDlg) and notification list
// (CAutoNotifySettingsDlg).  The root item is the workroom itself: it can be neither deleted nor edited.
//
// Each item but the placeholder carries its own heap copy of its category id as item data, freed when the
// item is deleted.
//
// User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "win/imagelist.h"
#include "win/treeview.h"
#include "zylfc/ZylWnd.h"

class CInfoSortWnd : public CZylWnd {
  DECLARE_DYNAMIC(CInfoSortWnd)

 public:
  static constexpr UINT kTreeId = 4002;
  static constexpr UINT kCommandAdd = 10011;
  static constexpr UINT kCommandDelete = 10012;
  static constexpr UINT kCommandEdit = 10013;
  static constexpr UINT kCommandMoveUp = 32789;
  static constexpr UINT kCommandMoveDown = 32790;
  static constexpr UINT kCommandNotify = 32781;
  static constexpr UINT kCommandRights = 10030;
  // Posted to itself after a reorder: wParam the item to select and expand again.
  static constexpr UINT WM_SORT_REEXPAND = 0x2605;
  enum Image : int { kImageSort = 3, kImageSortSelected = 4, kImageHidden = 5 };

  CInfoSortWnd();
  ~CInfoSortWnd() override;

  // Deletes every item and inserts the workroom (g_WorkroomRecord's name and InfoSortID), with an expander.
  void ResetRoot();
  // Inserts a category as the parent's last child (TVI_ROOT: a top-level item); the parent gets an expander.
  HTREEITEM InsertSort(HTREEITEM parent, const CString& text, const CString& id, bool hasChildren, bool hidden);
  // Asks for the item's children and inserts them in the server's order; failures are shown.  Always true.
  virtual bool LoadChildren(HTREEITEM item);
  // Places the item's category in front of next's (at the end for none); on success the parent is emptied,
  // and expanded again by WM_SORT_REEXPAND.  False after a failure it has shown.
  bool MoveSort(HTREEITEM item, HTREEITEM next);

  CTreeCtrl& Tree() { return m_Tree; }
  // The category id an item carries; empty for none (the placeholder).
  CString SortIdOf(HTREEITEM item) const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
  LRESULT OnSortReexpand(WPARAM wParam, LPARAM lParam);
  void OnAddSort();
  void OnDeleteSort();
  void OnEditSort();
  void OnMoveUp();
  void OnMoveDown();
  void OnNotifySettings();
  void OnRights();

  DECLARE_MESSAGE_MAP()

 private:
  // The context item, cleared; null when it has no id.
  HTREEITEM TakeContextItem();
  void SetChildrenFlag(HTREEITEM item, bool hasChildren);
  void ScrollChildrenIntoView(HTREEITEM item);

  CTreeCtrl m_Tree;
  CImageList m_Images;
  HTREEITEM m_hContextItem = nullptr;
  HTREEITEM m_hPendingItem = nullptr;
  HTREEITEM m_hPlaceholder = nullptr;
};
