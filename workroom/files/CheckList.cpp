/*
 * Converts between the update check list's names and its stored XML bytes, and makes the size and
 * file name texts the file dialog shows. CheckListFileBytes and ReadCheckList are counterparts:
 * the zero byte the first appends is where the second stops reading. The functions keep no state.
 */
#include "files/CheckList.h"

#include <cinttypes>

#include "win/gbk.h"
#include "zylfc/QorNode.h"

namespace atelion {

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

void AppendEscaped(std::string& out, std::string_view name) {
  // GBK's second bytes lie above '?', so a byte below it is always a character of its own.
  for (const char c : name) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

}  // namespace

std::string CheckListFileBytes(const std::vector<CString>& names) {
  std::string bytes = std::string(kDeclaration) + "<Files>";
  for (const CString& name : names) {
    bytes += "<File>";
    AppendEscaped(bytes, std::string_view(name.GetString(), name.GetLength()));
    bytes += "</File>";
  }
  bytes += "</Files>";
  // Counted in size(), so a caller that writes size() bytes stores the zero byte too.
  bytes += '\0';
  return bytes;
}

std::vector<CString> ReadCheckList(std::string_view stored) {
  // Without a zero byte find gives npos, and substr then takes the whole text.
  const std::string_view text = stored.substr(0, stored.find('\0'));
  CQorNode files;
  if (!files.LoadXML(CString(text)) || files.GetName() != "Files") return {};
  CNodeList rows;
  files.SelectNodes("File", &rows);
  std::vector<CString> names;
  for (POSITION position = rows.GetHeadPosition(); position;) names.push_back(rows.GetNext(position)->GetValue());
  return names;
}

// The division drops the remainder: 1023 gives "1023", 1024 and 2047 both give "1K".
CString FileSizeText(std::int64_t bytes) {
  CString text;
  if (bytes > 1023)
    text.Format("%" PRId64 "K", bytes / 1024);
  else
    text.Format("%" PRId64, bytes);
  return text;
}

CString DownloadFileName(const CString& serverName) {
  const std::string_view name(serverName.GetString(), serverName.GetLength());
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < name.size(); pos += win::GbkCharLength(name, pos)) {
    if (name[pos] == '\\' || name[pos] == '/' || name[pos] == ':') start = pos + 1;
  }
  const std::string_view base = name.substr(start);
  if (base == "." || base == "..") return {};
  return CString(base);
}

}  // namespace atelion
