/*
 * Turns a statistics answer into rows, builds the group's caption and title, and joins the rows
 * into the tab-separated text that ExportToExcel takes. Rows keep the order of the answer's nodes.
 */
#include "stats/UserStatistics.h"

#include "export/ExportToExcel.h"
#include "zylfc/QorNode.h"

namespace atelion {

namespace {

// A tab or line break inside a value would split its row, so each value is cleaned first:
// "个人\r\n用户" becomes "个人 用户".
std::string CellOf(const CString& text) { return ExportCellText({text.GetString(), static_cast<std::size_t>(text.GetLength())}); }

}  // namespace

std::vector<StatRow> StatRowsOf(CQorNode& answer) {
  CNodeList list;
  answer.SelectNodes("StatUsers/StatUser", &list);
  std::vector<StatRow> rows;
  for (POSITION position = list.GetHeadPosition(); position;) {
    const CQorNode& row = *list.GetNext(position);
    rows.push_back({row.GetValue("BelongGroupID"), row.GetValue("UserBelong"), row.GetValue("Total")});
  }
  return rows;
}

CString StatGroupLine(const CString& name, const CString& id) {
  CString line;
  line.Format("%s(组代码：%s)", name.GetString(), id.GetString());
  return line;
}

CString StatTitle(const CString& name) {
  CString title;
  title.Format("组“%s”用户统计", name.GetString());
  return title;
}

CString StatExportRows(const std::vector<StatRow>& rows) {
  std::string lines;
  for (const StatRow& row : rows)
    lines += CellOf(row.code) + "\t" + CellOf(row.category) + "\t" + CellOf(row.total) + "\n";
  return CString(lines);
}

}  // namespace atelion
