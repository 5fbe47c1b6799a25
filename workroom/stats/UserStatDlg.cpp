/*
 * Queries the user counts of one group, lists them in a three-column table and exports the same
 * rows to a workbook. SetGroup has to come before the dialog opens; without it the load shows its
 * warning and sends nothing. LoadRows fills m_rows from the answer, and the export reads m_rows
 * rather than the table's cells.
 */
#include "stats/UserStatDlg.h"

#include "core/WorkroomRequest.h"
#include "export/ExportToExcel.h"
#include "win/ddx.h"
#include "win/filedialog.h"
#include "win/msgbox.h"
#include "win/path.h"

BEGIN_MESSAGE_MAP(CUserStatDlg, CZylDialog)
ON_COMMAND(CUserStatDlg::kExportId, &CUserStatDlg::ExportStatistics)
END_MESSAGE_MAP()

namespace {

constexpr char kStatQueryFailed[] = "查询用户统计失败：\n%s！";
constexpr char kStatExportFailed[] = "导出用户统计数据到Excel失败！";

}  // namespace

CUserStatDlg::CUserStatDlg(CWnd* parent) : CZylDialog(kTemplateId, parent) {}

void CUserStatDlg::SetGroup(const CString& route, const CString& groupId, const CString& groupName) {
  m_strRoute = route;
  m_strGroupID = groupId;
  m_strGroupName = groupName;
  m_bGiven = true;
}

void CUserStatDlg::DoDataExchange(CDataExchange* pDX) {
  CZylDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTableId, m_Table);
}

BOOL CUserStatDlg::OnInitDialog() {
  // The base class call comes first because its data exchange attaches m_Table, and the columns
  // need a live control.
  const BOOL result = CZylDialog::OnInitDialog();
  SetDlgItemText(kGroupLineId, atelion::StatGroupLine(m_strGroupName, m_strGroupID));
  m_Table.InsertColumn(0, "代码", LVCFMT_LEFT, 100);
  m_Table.InsertColumn(1, "类别", LVCFMT_LEFT, 160);
  m_Table.InsertColumn(2, "总数", LVCFMT_RIGHT, 80);
  // The rows are loaded after the columns exist, since SetItemText fills columns 1 and 2.
  if (!LoadRows()) EndDialog(IDCANCEL);
  return result;
}

bool CUserStatDlg::LoadRows() {
  atelion::WaitCursor wait;
  atelion::WorkroomRequest request("StatUser!ByBelongGroup");
  request.Body().AddMultiLevelNode("StatUser/GroupID", m_strGroupID);
  if (!m_bGiven || !request.Send(m_strRoute)) {
    atelion::ShowWarning(kStatQueryFailed, request.Error());
    return false;
  }
  if (CQorNode* answer = request.Answer()) m_rows = atelion::StatRowsOf(*answer);
  for (const atelion::StatRow& row : m_rows) {
    // Inserting at the current count appends, so the table keeps the order of m_rows.
    const int item = m_Table.InsertItem(m_Table.GetItemCount(), row.code);
    m_Table.SetItemText(item, 1, row.category);
    m_Table.SetItemText(item, 2, row.total);
  }
  return true;
}

void CUserStatDlg::ExportStatistics() {
  const CString title = atelion::StatTitle(m_strGroupName);
  // The title serves twice, as the proposed file name and as the sheet's title. For the group
  // "营业部" the name is "组“营业部”用户统计.xlsx".
  const std::string proposed = atelion::WorkbookFileName({title.GetString(), static_cast<std::size_t>(title.GetLength())});
  CFileDialog dialog(FALSE, nullptr, proposed.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, atelion::kWorkbookFilter,
                     this);
  if (dialog.DoModal() != IDOK) return;
  // The dialog names a Windows path; the workbook library writes where the system keeps that file.
  const std::string path = win::MapPathForCreate(atelion::WithWorkbookExtension(dialog.GetPathName().GetString()));
  if (!ExportToExcel(atelion::StatExportRows(m_rows), title, atelion::kStatNames, atelion::kStatTypes, path.c_str()))
    atelion::ShowMessage("%s", kStatExportFailed, atelion::kPromptCaption, MB_OK | MB_ICONWARNING);
}
