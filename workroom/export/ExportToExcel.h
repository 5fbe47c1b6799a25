// A list written as a spreadsheet workbook (OOXML, whatever the path's suffix): one sheet named after the table,
// a header row of the column names, and one row per line of the list.
//
// rows: lines separated by line feeds, cells by tabs; columnNames and columnTypes: separated by semicolons,
// one type per column.  Cells of columns typed exactly "int" or "double" are numbers read from the cell text,
// every other cell is text.  Texts are GBK and go into the file as UTF-8.  The sheet name is cut to the
// format's 31 characters and each of [ ] : * ? / \ becomes "_".  An existing file is replaced, in one step once
// the workbook is whole: a kill or a full disk midway leaves it as it was.
//
// TRUE when every line went in.  FALSE after a failure it has already shown in a message box (the reasons
// below); the lines before the failing one stay in the file.
//
// User-interface thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

BOOL ExportToExcel(LPCSTR rows, LPCSTR tableName, LPCSTR columnNames, LPCSTR columnTypes, LPCSTR path);

namespace atelion {

// The pieces of a list: every piece before a separator counts, even an empty one; the piece after the last
// separator counts only when it is not empty.  So "a;b;" and "a;b" give two pieces, "a;;b" three, "" none.
std::vector<std::string_view> SplitList(std::string_view text, char separator);

// The sheet name a table name gives (UTF-8): the format's forbidden characters replaced, cut to 31 characters.
std::string SheetName(std::string_view gbkTableName);

// A cell's text for the rows: tabs, carriage returns and line feeds made blanks, so no text breaks its line
// or its cell count.
std::string ExportCellText(std::string_view text);

// The name a save dialog proposes for a list's title: the title with ".xlsx", the format that is written.
// The dialog offers that format only; a name chosen without an extension gets ".xlsx" (WithWorkbookExtension:
// a dialog's default extension would add only its first three letters).
std::string WorkbookFileName(std::string_view title);
std::string WithWorkbookExtension(std::string_view path);
inline constexpr char kWorkbookFilter[] = "Excel文件 (*.xlsx)|*.xlsx||";

inline constexpr char kNoDriverFormat[] = "Excel驱动没有安装: %s";
inline constexpr char kCannotOpenText[] = "无法打开Excel链接!";
inline constexpr char kTypeCountText[] = "列表与列类型数目不一致！";
inline constexpr char kCellCountText[] = "记录的数目与列的数目不一致！";
inline constexpr char kUnknownExportText[] = "导出数据时产生未知错误！";

}  // namespace atelion
