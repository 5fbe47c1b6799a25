// Texts of ";"-separated items (group lists, function lists) and the small text helpers around them.
//
// Items are always compared whole: "G1" is not an item of "G12;".
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace keelbrin {

// The non-empty pieces between ";" separators, in order, blanks trimmed at both ends.
std::vector<std::string> SplitItems(std::string_view list);
// Whether item is one of the items of list.
bool HasItem(std::string_view list, std::string_view item);

std::string_view TrimBlanks(std::string_view text);
// The text of a fixed-width field up to its first NUL, without a copy.
template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}
std::string_view TrimTrailingBlanks(std::string_view text);
// Leading decimal number of text after every `letter` is removed; false when what remains is not a number.
bool NumberWithout(std::string_view text, char letter, long long& number);

}  // namespace keelbrin
