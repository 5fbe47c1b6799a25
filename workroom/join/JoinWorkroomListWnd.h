// The list of the "申请管理" tab: the join applications and invitations of the logged-in workroom made between
// two dates, narrowed by the query bar (tool bar 4000: the dates, the operation, the deal state, the user
// category, the trusted assets and the contribution) and worked on from the command bar (tool bar 11022): query
// ("JoinWorkroom!QueryList"), accept or reject a pending request with a comment ("JoinWorkroom!Deal", then the
// channel-code step after an accept), withdraw one ("JoinWorkroom!Cancel"), invite a user, and export the rows
// to a workbook.  The rows are tagJoinWorkroomItem records the list keeps.
//
// The results list of the "申请结果" tab derives from it: it passes JoinList::Results (no categories loaded,
// the export titled "申请"), and overrides AddQueryFilter and the creation.
//
// User-interface thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "join/JoinWorkroomItem.h"
#include "win/combobox.h"
#include "win/cstring.h"
#include "win/datetime.h"
#include "zylfc/ZylDockCtrl.h"
#include "zylfc/ZylSelectList.h"

class CQorNode;
class CZylToolBar;

class CJoinWorkroomListWnd : public CZylSelectList, public CZylDockCtrl {
  DECLARE_DYNCREATE(CJoinWorkroomListWnd)

 public:
  // Tool bar 4000 ("查询条件") and its controls.
  static constexpr UINT kQueryBarId = 4000;
  static constexpr UINT kStartDateId = 32771;
  static constexpr UINT kEndDateId = 32772;
  static constexpr UINT kOperationListId = 32773;
  static constexpr UINT kDealStateListId = 32778;
  static constexpr UINT kCategoryListId = 32789;
  static constexpr UINT kTrustListId = 32792;
  static constexpr UINT kContributionListId = 32793;
  // Tool bar 11022 ("命令") and its commands.
  static constexpr UINT kCommandBarId = 11022;
  static constexpr UINT kCommandQuery = 32774;
  static constexpr UINT kCommandAccept = 32775;
  static constexpr UINT kCommandReject = 32776;
  static constexpr UINT kCommandCancel = 32783;
  static constexpr UINT kCommandInvite = 32777;
  static constexpr UINT kCommandExport = 32787;
  // Deal-state list entries.
  static constexpr int kAllRecords = 0;
  static constexpr int kUndealt = 1;
  static constexpr int kColumnOrderSize = 20;

  explicit CJoinWorkroomListWnd(atelion::JoinList list = atelion::JoinList::Applications);
  ~CJoinWorkroomListWnd() override;

  // Empties the list; the categories are loaded when this list loads them and holds none yet.
  void ResetList();
  // The workroom's user categories ("QryAllGroup" of the sort groups) into the category list.
  void LoadCategories();

  virtual void QueryList();
  virtual void InitColumns();
  // Adds the list's own filter elements to the query's "JoinWorkroom" node.
  virtual void AddQueryFilter(CQorNode& join);

  // Accepts (accept) or rejects the request under the cursor with a comment.
  void DealApplication(bool accept);
  // Withdraws the pending request under the cursor.
  void CancelRequest();
  // Invites a user; the new invitation becomes the first row.
  void InviteUser();
  // Writes the rows to a workbook the user names.
  void ExportList();

  // The row record of a display line; null outside.
  const tagJoinWorkroomItem* ItemOfLine(int line) const;
  // The title of the export: "从%Y%m%d到%Y%m%d申请结果列表" (results: "申请列表") for the dates chosen.
  CString ExportTitle() const;

  int OnGetListItemInfo(int col, int line, int flags, char* text, COLORREF* textColor, COLORREF* background1,
                        COLORREF* background2, int* icon, COLORREF* iconColor) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnQuery() { QueryList(); }
  void OnAccept() { DealApplication(true); }
  void OnReject() { DealApplication(false); }
  void OnCancelRequest() { CancelRequest(); }
  void OnInvite() { InviteUser(); }
  void OnExport() { ExportList(); }

  DECLARE_MESSAGE_MAP()

  void CreateQueryControls();
  void SetCommandTexts();
  void FillLists();
  // The record under the cursor that is still pending; nothing (after "该请求已经处理！" for a dealt one).
  std::optional<int> PendingCursorRecord();
  atelion::JoinQueryChoice QueryChoice() const;
  void QueryDates(SYSTEMTIME& start, SYSTEMTIME& end) const;

  atelion::JoinList m_list;
  CZylToolBar* m_pQueryBar = nullptr;
  CZylToolBar* m_pCommandBar = nullptr;
  CDateTimeCtrl m_StartDate;
  CDateTimeCtrl m_EndDate;
  CComboBox m_OperationList;
  CComboBox m_DealStateList;
  CComboBox m_CategoryList;
  CComboBox m_TrustList;
  CComboBox m_ContributionList;
  int m_nColumnOrder[kColumnOrderSize] = {};
  BOOL m_bLoadCategories;
  // The group ids the category list's items point to.
  std::vector<std::unique_ptr<CString>> m_categoryIds;
};
