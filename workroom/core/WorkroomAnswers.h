// The workroom's readers of answer texts beyond the XML reader: the workroom record of a log-in answer, the
// page count of a user listing's total, a user's birthday and the capital fields in units of 10,000.
// Outside text: each reader takes any text and gives a value within its bounds, or nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/WorkroomRecord.h"
#include "win/clock.h"
#include "win/cstring.h"

class CQorNode;

namespace atelion {

// The dialogs and lists show capital fields in units of this many of the wire's.
inline constexpr double kCapitalUnit = 10000.0;

// The text's characters, valid while the text is unchanged.
std::string_view ViewOf(const CString& text);

// The element's text cut to the record field at a character boundary; empty for a missing element.
void CopyElement(char* field, std::size_t fieldSize, const CQorNode& node, LPCSTR name);
template <std::size_t N>
void CopyElement(char (&field)[N], const CQorNode& node, LPCSTR name) {
  CopyElement(field, N, node, name);
}

// The record of the log-in answer's "Workroom" element for the workroom id: texts cut to their fields at a
// character boundary, missing elements empty, the flags 1 exactly for "Tr".
tagWorkroomRecord WorkroomRecordOf(LPCSTR workroomId, const CQorNode& workroom);

// The pages of pageSize rows that a total gives: 0 for a total that is not a whole positive number.
int PageCountOf(const CString& total, int pageSize);

// A date in the wire form "%Y-%m-%d" (years 1601 to 9999, days within their month); nothing otherwise.
std::optional<SYSTEMTIME> DateOf(const CString& text);

// A capital field's value (an integer or a floating-point text) in units of 10,000, within a 32-bit long;
// 0 for a text that is no number.
long CapitalOf(const CString& text);

}  // namespace atelion
