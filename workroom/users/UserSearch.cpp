#include "users/UserSearch.h"

#include <iterator>

namespace atelion {
namespace {

constexpr char kLikeEscape = '!';

CString QuotedLiteral(const CString& text) {
  CString literal = "'";
  for (int i = 0; i < text.GetLength(); ++i) {
    literal += text[i];
    if (text[i] == '\'') literal += '\'';
  }
  return literal + "'";
}

// A GBK lead byte: the character goes on with the next byte, which may be "_" ("羅" is C1 5F).
constexpr unsigned char kFirstLeadByte = 0x81;

// The keyword as a LIKE pattern that matches it literally, followed by the wildcard.  It is walked a
// character at a time, as the server reads it: a double-byte character goes in whole, never escaped.
CString PrefixPattern(const CString& keyword) {
  CString pattern;
  for (int i = 0; i < keyword.GetLength(); ++i) {
    const char c = keyword[i];
    if (static_cast<unsigned char>(c) >= kFirstLeadByte && i + 1 < keyword.GetLength()) {
      pattern += c;
      pattern += keyword[++i];
      continue;
    }
    if (c == '%' || c == '_' || c == kLikeEscape) pattern += kLikeEscape;
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

bool HasControlCharacter(const CString& keyword) {
  for (int i = 0; i < keyword.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(keyword[i]);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::optional<CString> UserSearchCondition(const UserSearch& search, bool sortGroup, const CString& groupId) {
  if (search.field < 0 || search.field >= static_cast<int>(std::size(kUserSearchFields)) ||
      HasControlCharacter(search.keyword) || HasControlCharacter(groupId))
    return std::nullopt;
  CString condition = sortGroup ? "" : "U.";
  condition += kUserSearchFields[search.field].column;
  if (search.prefix && search.field != kUserIdField) {
    condition += " LIKE " + QuotedLiteral(PrefixPattern(search.keyword));
    condition.AppendFormat(" ESCAPE '%c'", kLikeEscape);
  } else {
    condition += " = " + QuotedLiteral(search.keyword);
  }
  if (sortGroup) condition += " AND U.BelongGroupID = " + QuotedLiteral(groupId);
  return condition;
}

}  // namespace atelion
