// The user list of the "用户管理" tab: the users of the group selected in the tree, 100 a page
// ("QryGroupUser"), or what a search found.  Users are added, edited, deleted, removed from the group and their
// membership details edited from the context menu and tool bar 11021 (CUserDlg, CModGroupUserDlg); dragged
// onto a group of the tree they move there ("MoveGroupUser"), or are added to it with Ctrl held.
//
// User-interface thread only.
#pragma once

#include <vector>

#include "core/DragImage.h"
#include "win/cstring.h"
#include "win/edit.h"
#include "win/imagelist.h"
#include "qorclbas/CJListCtrl.h"
#include "zylfc/ZylWnd.h"

class CGroupWnd;
class CQorNode;
class CZylToolBar;

class CUserListWnd : public CZylWnd {
  DECLARE_DYNCREATE(CUserListWnd)

 public:
  static constexpr UINT kListId = 4001;
  static constexpr int kPageSize = 100;
  // Tool bar 11021 and the list's menu.
  static constexpr UINT kCommandSearch = 32778;
  static constexpr UINT kCommandFirstPage = 32781;
  static constexpr UINT kCommandPreviousPage = 32779;
  static constexpr UINT kPageBoxId = 32783;
  static constexpr UINT kCommandNextPage = 32777;
  static constexpr UINT kCommandLastPage = 32782;
  static constexpr UINT kCommandApplyJoin = 32786;
  static constexpr UINT kCommandStatistics = 32790;
  static constexpr UINT kCommandAddUser = 148;
  static constexpr UINT kCommandDeleteUser = 151;
  static constexpr UINT kCommandEditUser = 152;
  static constexpr UINT kCommandRemoveFromGroup = 154;
  static constexpr UINT kCommandMemberDetails = 4013;
  static constexpr UINT kCommandUserRights = 153;  // sent by no menu or bar of the module
  enum Column : int {
    kColumnUserId, kColumnAccount, kColumnSex, kColumnJob, kColumnState, kColumnCity, kColumnBelong,
    kColumnStatus, kColumnBelongGroupId, kColumnLevel, kColumnRemark, kColumnCount
  };
  // The texts of a row are cut to this many bytes, at a character boundary.
  static constexpr int kCellLimit = 255;

  CUserListWnd();
  ~CUserListWnd() override;

  void SetGroupWnd(CGroupWnd* groupWnd) { m_pGroupWnd = groupWnd; }
  // Lists a page of the group's users: the first page when restartPaging, else the current one.
  void ListGroup(const CString& groupId, const CString& groupName, bool sortGroup, bool restartPaging);
  // Deletes every row and forgets the current group.
  void ClearList();
  // Goes to page (0-based) when the group has it and it is not the current one.
  void GoToPage(int page);

  CCJListCtrl& List() { return m_List; }
  const CString& GroupId() const { return m_strGroupID; }
  bool IsSortGroup() const { return m_bSortGroup; }
  int PageCount() const { return m_nPageCount; }
  int CurrentPage() const { return m_nCurrentPage; }
  CString PageText() const;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSearch();
  void OnFirstPage() { GoToPage(0); }
  void OnPreviousPage() { GoToPage(m_nCurrentPage - 1); }
  void OnNextPage() { GoToPage(m_nCurrentPage + 1); }
  void OnLastPage() { GoToPage(m_nPageCount - 1); }
  void OnAddUser();
  void OnEditUser();
  void OnUserRights();
  void OnDeleteUser();
  void OnRemoveFromGroup();
  void OnMemberDetails();
  void OnStatistics();
  void OnApplyJoin();

  DECLARE_MESSAGE_MAP()

 private:
  void ShowPagingButtons(bool show);
  void ShowSortGroupButtons();
  void SetPageBox();
  // Inserts the answer's users; the "用户类型" column from belongElement.
  void InsertRows(const CQorNode* answer, const char* belongElement);
  void InsertRow(const std::vector<CString>& cells);
  int SelectedRow() const;
  bool IsWorkroomUserGroup() const;
  void EndDrag();
  void MoveDraggedUsers(const CString& targetGroupId, bool keepMembership);
  // Sends the application of the row's user; false with the failure's text.
  bool ApplyToJoin(int row, const CString& workroomId, const CString& remark, CString& failure);

  CCJListCtrl m_List;
  CImageList m_Images;
  CEdit m_PageBox;
  CZylToolBar* m_pToolBar = nullptr;
  CGroupWnd* m_pGroupWnd = nullptr;
  CString m_strGroupID;
  CString m_strGroupName;
  bool m_bSortGroup = false;
  int m_nPageCount = 0;
  int m_nCurrentPage = -1;
  bool m_bDragging = false;
  std::vector<int> m_draggedRows;
  atelion::DragImage m_DragImage;
  CString m_strDropGroupID;
  HCURSOR m_hArrowCursor = nullptr;
  HCURSOR m_hNoDropCursor = nullptr;
};
