/*
 * Turns tab-separated rows into a workbook by way of libxlsxwriter. ExportToExcel checks the path
 * and the column lists, opens a workbook on the AtomicFile's temporary path, lets SheetWriter fill
 * one sheet, closes the workbook and then commits the file. The order matters, because
 * libxlsxwriter writes the content out at the close. The failing step shows the message and those
 * above it pass on false, so one export shows at most one box. Names, types and cells are views
 * into the caller's strings, which must stay unchanged until the call returns.
 */
#include "export/ExportToExcel.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "win/cstring.h"
#include "win/gbk.h"
#include "win/msgbox.h"
#include "win/path.h"
#include "win/textfield.h"

namespace atelion {
namespace {

constexpr std::size_t kSheetNameCharacters = 31;
constexpr std::string_view kSheetNameForbidden = "[]:*?/\\";
constexpr std::size_t kDriverTextSize = 256;
constexpr char kWorkbookSuffix[] = ".xlsx";  // the driver's error text: at most 255 bytes
constexpr char kNumberTypes[][7] = {"int", "double"};

bool IsNumberType(std::string_view type) {
  for (const char* numberType : kNumberTypes)
    if (type == numberType) return true;
  return false;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void ShowFailure(const CString& text) { AfxMessageBox(text, MB_OK); }

// Reasons shown through here get the prefix of kNoDriverFormat, even a wrong cell count. Only
// libxlsxwriter's own errors and kUnknownExportText appear bare.
void ShowNoDriver(LPCSTR reason) {
  CString text;
  text.Format(kNoDriverFormat, reason);
  ShowFailure(text);
}

void ShowDriverError(lxw_error error) {
  char text[kDriverTextSize];
  win::CopyToField(text, lxw_strerror(error));
  ShowFailure(text);
}

// Whether the file can be written, found out without leaving a file behind: an existing one is opened for
// appending and stays as it was (the workbook replaces it when it is closed), a new one is made and removed.
bool CanWrite(LPCSTR path) {
  // The error_code overload keeps a path that can't be examined from throwing. The question has to
  // come before fopen, since "ab" makes a missing file and it would then seem to have existed.
  std::error_code ignored;
  const bool existed = std::filesystem::exists(path, ignored);
  std::FILE* file = std::fopen(path, "ab");
  if (!file) return false;
  std::fclose(file);
  if (!existed) std::remove(path);
  return true;
}

// Writes the header and the lines; the first failure, shown, ends it.
class SheetWriter {
 public:
  // names and types must be equally long, which ExportToExcel checks first: WriteLine looks up
  // m_types by the cell's column. The sheet belongs to the workbook, so the writer must be done
  // before workbook_close frees it.
  SheetWriter(lxw_worksheet* sheet, std::vector<std::string_view> names, std::vector<std::string_view> types)
      : m_sheet(sheet), m_names(std::move(names)), m_types(std::move(types)) {}

  bool WriteAll(std::string_view rows) {
    if (!WriteHeader()) return false;
    // Row 0 holds the header.
    lxw_row_t row = 1;
    for (std::string_view line : SplitList(rows, '\n')) {
      const std::vector<std::string_view> cells = SplitList(line, '\t');
      // SplitList drops an empty last piece, so a line whose last cell is empty needs a closing
      // tab: with three columns "a\tb\t" counts as two cells and fails, while "a\tb\t\t" counts as
      // three. An empty line has no cells and fails as soon as there is a column.
      if (cells.size() != m_names.size()) {
        ShowNoDriver(kCellCountText);
        return false;
      }
      if (!WriteLine(row++, cells)) return false;
    }
    return true;
  }

 private:
  bool WriteHeader() {
    for (std::size_t column = 0; column < m_names.size(); ++column)
      if (!Check(worksheet_write_string(m_sheet, 0, Column(column), win::GbkToUtf8(m_names[column]).c_str(), nullptr)))
        return false;
    return true;
  }

  bool WriteLine(lxw_row_t row, const std::vector<std::string_view>& cells) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      // strtod needs zero-terminated text and a view has no such end, hence the std::string. Text
      // that doesn't start with a number gives 0, and "12abc" gives 12.
      const lxw_error error =
          IsNumberType(m_types[column])
              ? worksheet_write_number(m_sheet, row, Column(column), std::strtod(std::string(cells[column]).c_str(), nullptr), nullptr)
              : worksheet_write_string(m_sheet, row, Column(column), win::GbkToUtf8(cells[column]).c_str(), nullptr);
      if (!Check(error)) return false;
    }
    return true;
  }

  static lxw_col_t Column(std::size_t column) { return static_cast<lxw_col_t>(column); }

  static bool Check(lxw_error error) {
    if (error == LXW_NO_ERROR) return true;
    ShowDriverError(error);
    return false;
  }

  lxw_worksheet* m_sheet;
  std::vector<std::string_view> m_names;
  std::vector<std::string_view> m_types;
};

}  // namespace

std::vector<std::string_view> SplitList(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // For "a;;b" the loop adds "a" and "" and leaves start at 3; the piece "b" is added after it.
  for (std::size_t end = text.find(separator); end != std::string_view::npos; end = text.find(separator, start)) {
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string SheetName(std::string_view gbkTableName) {
  std::string name = win::GbkToUtf8(gbkTableName);
  for (char& c : name)
    if (kSheetNameForbidden.find(c) != std::string_view::npos) c = '_';
  // Counts characters by their first UTF-8 bytes, so a cut never splits one. The 32nd first byte
  // ends the name: with 40 characters of three bytes each, it is found at byte 93 and bytes 0 to
  // 92 are kept.
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < name.size(); ++pos) {
    if (IsUtf8Continuation(name[pos])) continue;
    if (characters++ == kSheetNameCharacters) return name.substr(0, pos);
  }
  return name;
}

std::string ExportCellText(std::string_view text) {
  std::string cell(text);
  for (char& c : cell)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return cell;
}

std::string WorkbookFileName(std::string_view title) { return std::string(title) + kWorkbookSuffix; }

// Only a dot after the last folder separator counts, so "d.1\list" becomes "d.1\list.xlsx" while
// "list.v2" stays as it is.
std::string WithWorkbookExtension(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  const bool hasExtension = path.find('.', nameStart) != std::string_view::npos;
  return std::string(path) + (hasExtension ? "" : kWorkbookSuffix);
}

}  // namespace atelion

BOOL ExportToExcel(LPCSTR rows, LPCSTR tableName, LPCSTR columnNames, LPCSTR columnTypes, LPCSTR path) {
  using namespace atelion;
  if (!path || !*path || !CanWrite(path)) {
    ShowNoDriver(kCannotOpenText);
    return FALSE;
  }
  std::vector<std::string_view> names = SplitList(columnNames ? columnNames : "", ';');
  std::vector<std::string_view> types = SplitList(columnTypes ? columnTypes : "", ';');
  if (names.size() != types.size()) {
    ShowNoDriver(kTypeCountText);
    return FALSE;
  }
  // Written beside the file and put in its place once whole: a kill or a full disk midway, or another export
  // to the same path at once, leaves the file there as it was.
  win::AtomicFile file(path);
  lxw_workbook* workbook = file.IsOpen() ? workbook_new(file.TemporaryPath().c_str()) : nullptr;
  if (!workbook) {
    ShowNoDriver(kCannotOpenText);
    return FALSE;
  }
  const std::string sheetName = SheetName(tableName ? tableName : "");
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.empty() ? nullptr : sheetName.c_str());
  // libxlsxwriter refuses some names even after SheetName's changes; without a name it picks its
  // default one.
  if (!sheet) sheet = workbook_add_worksheet(workbook, nullptr);
  bool written = false;
  if (!sheet)
    ShowFailure(kUnknownExportText);
  else
    written = SheetWriter(sheet, std::move(names), std::move(types)).WriteAll(rows ? rows : "");
  // The lines written before a failure stay: the workbook is closed, and so written, either way.
  const lxw_error closed = workbook_close(workbook);
  // A close or commit error is shown only when the lines went in, because otherwise a message has
  // already appeared. After a failed close Commit is not called, so the target isn't replaced by a
  // broken workbook.
  if (closed != LXW_NO_ERROR) {
    if (written) ShowDriverError(closed);
    written = false;
  } else if (!file.Commit(win::AtomicFile::IfExists::Replace)) {
    if (written) ShowNoDriver(kCannotOpenText);
    written = false;
  }
  return written ? TRUE : FALSE;
}
