/*
 * Cuts lists at ";" into trimmed items, tests for membership, and offers the blank trimming and
 * number reading that go with them. HasItem splits the list anew on each call, and the trimming
 * functions return views into the caller's text, which must outlive them.
 */
#include "ItemList.h"

#include <limits>

namespace keelbrin {

namespace {
constexpr std::string_view kBlanks = " \t\r\n";
}

std::vector<std::string> SplitItems(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    // Without a further ";" end is npos, and substr then takes all the rest.
    const std::string_view item = TrimBlanks(list.substr(0, end));
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return items;
}

bool HasItem(std::string_view list, std::string_view item) {
  for (const std::string& each : SplitItems(list)) {
    // Only the list's items are trimmed, so an item passed in with outer blanks never matches.
    if (each == item) return true;
  }
  return false;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool NumberWithout(std::string_view text, char letter, long long& number) {
  constexpr long long kLimit = std::numeric_limits<long long>::max() / 10;
  long long value = 0;
  bool anyDigit = false;
  for (const char c : text) {
    // The letter is skipped wherever it stands: "S12S3" without 'S' gives 123.
    if (c == letter) continue;
    if (c < '0' || c > '9' || value > kLimit) return false;
    value = value * 10 + (c - '0');
    anyDigit = true;
  }
  // A text with no digits sets number to 0 and returns false, while a wrong character returns
  // earlier and leaves number untouched.
  number = value;
  return anyDigit;
}

}  // namespace keelbrin
