// The user statistics dialog (template 11025, "用户统计"): one group's users counted per user category
// ("StatUser!ByBelongGroup"), exported to a workbook.  A failed query closes it after its message.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include <vector>

#include "stats/UserStatistics.h"
#include "win/cstring.h"
#include "win/listview.h"
#include "zylfc/ZylDialog.h"

class CUserStatDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 11025;
  static constexpr int kTableId = 11070;
  static constexpr int kExportId = 11071;
  static constexpr int kGroupLineId = 11072;

  explicit CUserStatDlg(CWnd* parent = nullptr);

  void SetGroup(const CString& route, const CString& groupId, const CString& groupName);

  BOOL OnInitDialog() override;
  // Asks for a workbook path and writes the table there.
  void ExportStatistics();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()

 private:
  bool LoadRows();

  CString m_strRoute;
  CString m_strGroupID;
  CString m_strGroupName;
  bool m_bGiven = false;
  std::vector<atelion::StatRow> m_rows;
  CListCtrl m_Table;
};
