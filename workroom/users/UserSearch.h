// The search of the user list: the fields CFindUserDlg offers and the "Condition" text the server expects.
//
// The server splices the condition into its query, so the client builds it only from a fixed table of
// columns, writes every text as a quoted literal with its quotes doubled, matches "%" and "_" of a prefix
// keyword literally (escaped, with an ESCAPE clause) and refuses keywords with control characters.
#pragma once

#include <optional>

#include "win/cstring.h"

namespace atelion {

struct UserSearchField {
  const char* item;     // the chooser's text
  const char* column;   // the user table's column
};
inline constexpr UserSearchField kUserSearchFields[] = {
    {"用户名", "UserAccount"}, {"用户编号", "UserID"},   {"姓名", "Name"},  {"证件号码", "CardID"},
    {"电话", "Tel"},          {"手机", "MobileTel"},    {"Email", "Email"},
};
inline constexpr int kUserIdField = 1;

struct UserSearch {
  int field = 0;         // index into kUserSearchFields
  CString keyword;       // trimmed, not empty
  bool prefix = false;   // LIKE 'keyword%' instead of equality; never for the user id
};

// Whether the keyword holds a control character (refused).
bool HasControlCharacter(const CString& keyword);

// The condition: outside a sort group "U.<column> = '<kw>'" (or "U.<column> LIKE '<kw>%' ESCAPE '!'"); in a
// sort group the column stands bare and " AND U.BelongGroupID = '<group>'" follows.  Nothing for a field
// outside the table or a keyword with a control character.
std::optional<CString> UserSearchCondition(const UserSearch& search, bool sortGroup, const CString& groupId);

}  // namespace atelion
