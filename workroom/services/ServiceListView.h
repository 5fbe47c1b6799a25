// The "服务管理" tab: the workroom's services in list 4012 ("Service!QueryList" with "Service/WorkroomID",
// answered as "Services/Service" rows), added (4009), modified (4010, double click) and deleted (4011) through
// CServiceDlg and "Service!Delete".  The frame gives it the workroom id at every log-in (SetWorkroom), which
// lists the services anew.
//
// User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "win/listview.h"
#include "zylfc/ZylView.h"

class CServiceListView : public CZylView {
  DECLARE_DYNCREATE(CServiceListView)

 public:
  static constexpr UINT kListId = 4012;
  static constexpr UINT kCommandAdd = 4009;
  static constexpr UINT kCommandModify = 4010;
  static constexpr UINT kCommandDelete = 4011;
  enum Column : int { kColumnId, kColumnName, kColumnType, kColumnLevel, kColumnSetInfoSort };

  void SetWorkroom(const CString& workroomId);
  CListCtrl& List() { return m_List; }
  // Empties the list and forgets the workroom (at log-off).
  void Clear();

  void AddService();
  void ModifyService();
  void DeleteService();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSize(UINT nType, int cx, int cy);
  void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  void ShowRow(int row, const class CServiceDlg& dialog);

  CString m_strWorkroomID;
  CListCtrl m_List;
};
