// A group's user statistics: the rows of the answer (users per user category) and their export.
#pragma once

#include <vector>

#include "win/cstring.h"

class CQorNode;

namespace atelion {

inline constexpr char kStatNames[] = "代码;类别;总数;";
inline constexpr char kStatTypes[] = "TEXT;TEXT;int;";

struct StatRow {
  CString code;      // BelongGroupID
  CString category;  // UserBelong
  CString total;     // Total, as the answer gives it
};

// The rows of every "StatUsers/StatUser" of the answer, missing elements empty.
std::vector<StatRow> StatRowsOf(CQorNode& answer);

// "%s(组代码：%s)" of the group's name and id.
CString StatGroupLine(const CString& name, const CString& id);
// "组“%s”用户统计" of the group's name.
CString StatTitle(const CString& name);
// One "code\tcategory\ttotal\n" line per row, the texts on one line each.
CString StatExportRows(const std::vector<StatRow>& rows);

}  // namespace atelion
