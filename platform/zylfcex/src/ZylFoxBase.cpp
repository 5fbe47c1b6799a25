/*
 * Checks a whole table once, then finds fields by arithmetic. OpenTable has ReadHeader build the
 * field list, verifies the records and only then copies the bytes, so Get_Field_Var needs no
 * bounds check beyond the record number. Skip moves m_nRecNo and Get_Field_Var reads at it, which
 * relies on callers not changing the public counters. A refused open ends in Fail, which leaves
 * the object closed.
 */
#include "zylfcex/ZylFoxBase.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsFieldName(std::string_view name) {
  return !name.empty() && name.size() <= static_cast<std::size_t>(CZylFoxBase::kMaxFieldNameLength) &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

// The line at `from` without its '\n'; `from` moves past it.  False when no '\n' follows.
bool NextLine(std::string_view bytes, std::size_t& from, std::string_view& line) {
  const std::size_t end = bytes.find('\n', from);
  if (end == std::string_view::npos) return false;
  line = bytes.substr(from, end - from);
  from = end + 1;
  return true;
}

}  // namespace

// Close also clears the error text, so the reason has to be stored after it.
BOOL CZylFoxBase::Fail(const std::string& reason) {
  Close();
  m_strError = reason;
  return FALSE;
}

void CZylFoxBase::Close() {
  m_bytes.clear();
  m_fields.clear();
  m_nFirstRecord = m_nRecordSize = 0;
  m_nRecordCount = m_nRecNo = 0;
  m_strError.clear();
}

bool CZylFoxBase::ReadHeader(std::string_view bytes, std::size_t& end) {
  std::size_t at = 0;
  std::string_view line;
  if (!NextLine(bytes, at, line) || line != kSignature) return Fail("no table: the signature line is missing");
  int offset = 0;
  while (true) {
    if (!NextLine(bytes, at, line)) return Fail("the header does not end with an empty line");
    if (line.empty()) break;
    if (m_fields.size() == static_cast<std::size_t>(kMaxFields)) return Fail("more fields than a table may have");
    const std::size_t space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    // A line without a space gives an empty width, which from_chars rejects; in "A B 2" the width
    // would be "B 2", which fails too.
    const std::string_view widthText = space == std::string_view::npos ? "" : line.substr(space + 1);
    int width = 0;
    const auto [rest, error] = std::from_chars(widthText.data(), widthText.data() + widthText.size(), width);
    // The test of rest refuses trailing characters as in "2x". from_chars accepts a minus sign, so
    // the lower limit is needed as well.
    if (!IsFieldName(name) || error != std::errc() || rest != widthText.data() + widthText.size() || width < 1 ||
        width > kMaxFieldWidth)
      return Fail("a field line is not a name and a width");
    for (const Field& field : m_fields)
      if (EqualsIgnoringAsciiCase(field.name, name)) return Fail("a field is named twice");
    m_fields.push_back({std::string(name), width, offset});
    // At most 128 fields of 254 bytes add up to 32512, so the offset can't overflow.
    offset += width;
  }
  if (m_fields.empty()) return Fail("the header names no field");
  end = at;
  return true;
}

BOOL CZylFoxBase::OpenTable(std::string_view bytes) {
  Close();
  std::size_t first = 0;
  if (!ReadHeader(bytes, first)) return FALSE;
  // The last field's end is the sum of all widths: widths 12 and 8 give 12 + 8 + 1 = 21 bytes.
  // ReadHeader refuses a header without fields, so back() is valid.
  const std::size_t recordSize = static_cast<std::size_t>(m_fields.back().offset + m_fields.back().width) + 1;
  const std::size_t data = bytes.size() - first;
  if (data % recordSize != 0) return Fail("the records are not whole");
  if (data / recordSize > static_cast<std::size_t>(INT_MAX)) return Fail("more records than a table may have");
  // Looks only at each record's last byte, so a '\n' inside a field is kept as text. With the
  // header "ZYLBDH\nA 2\n\n" first is 12 and the bytes tested are 14, 17 and so on.
  for (std::size_t end = first + recordSize - 1; end < bytes.size(); end += recordSize)
    if (bytes[end] != '\n') return Fail("a record does not end with a line break");
  m_bytes.assign(bytes);
  m_nFirstRecord = first;
  m_nRecordSize = recordSize;
  m_nRecordCount = static_cast<int>(data / recordSize);
  m_nRecNo = m_nRecordCount > 0 ? 1 : 0;
  return TRUE;
}

int CZylFoxBase::Get_Field_Var(LPCSTR name, CString& text, int& width, int& position) const {
  // On -1 only text is changed; width and position keep the caller's values.
  text = "";
  if (!name || m_nRecNo < 1) return -1;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const Field& field = m_fields[i];
    if (!EqualsIgnoringAsciiCase(field.name, name)) continue;
    // Widened before the multiplication, so the position in a large table doesn't overflow int.
    const std::size_t start = m_nFirstRecord + static_cast<std::size_t>(m_nRecNo - 1) * m_nRecordSize + field.offset;
    std::string_view bytes(m_bytes.data() + start, static_cast<std::size_t>(field.width));
    // Without a NUL, find gives npos and the full width is kept.
    bytes = bytes.substr(0, bytes.find('\0'));
    text = CString(bytes.data(), static_cast<int>(bytes.size()));
    width = field.width;
    position = static_cast<int>(i);
    return static_cast<int>(bytes.size());
  }
  return -1;
}

int CZylFoxBase::Skip(int count) {
  // Summed as long long because count may be near the limits of int. A count of 0 succeeds when
  // there is a current record.
  const long long target = static_cast<long long>(m_nRecNo) + count;
  if (m_nRecNo < 1 || target < 1 || target > m_nRecordCount) return -1;
  m_nRecNo = static_cast<int>(target);
  return 0;
}
