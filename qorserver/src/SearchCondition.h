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

// Whether the field is one of the user's private ones (the card number and the phones), which only those who
// may read them may search by.
bool IsPrivateUserField(std::string_view field);

}  // namespace qorserver
