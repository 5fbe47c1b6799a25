// The user search's filter as the workroom module sends it ("Condition"): a comparison of one user field with a
// quoted keyword, read here into its parts so that the database gets the field by name from a fixed list and
// the keyword as a bound value; the text itself never reaches the database.
//
//   [U.]<field> = '<keyword>'
//   [U.]<field> LIKE '<keyword>%' [ESCAPE '<c>']
//   ... [AND U.BelongGroupID = '<group id>']
//
// Keywords are quoted with each single quote doubled.  In a LIKE keyword the last character is the one
// wildcard "%"; every other "%" or "_" must be escaped with the ESCAPE character (which also escapes itself),
// and stands for itself.  The words (field names, LIKE, ESCAPE, AND) are read without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorserver {

struct SearchCondition {
  std::string field;          // an element name of the user: "UserAccount", "UserID", "Name", ...
  std::string keyword;        // GBK, as the user typed it
  bool prefix = false;        // LIKE: the field begins with the keyword
  std::string belongGroupID;  // the sort group the user must belong to; empty when not asked
};

// The parts of a condition; nullopt with the reason in whyNot for anything else, for an unknown field, a
// control character, or a wildcard the comparison can't honour.
std::optional<SearchCondition> ParseSearchCondition(std::string_view text, std::string& whyNot);

// Who may read a field of the search, and so search by it: whoever may list the group (the account and the id,
// which the list shows), whoever may read the user's record (the name and the e-mail address), or only his
// administrator and he himself (the card number and the phones).
enum class FieldReaders { kList, kRecord, kPrivate };
FieldReaders ReadersOf(std::string_view field);

}  // namespace qorserver
