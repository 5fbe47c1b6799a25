/*
 * Splits a list at its semicolons into distinct addresses, once the number at its end has been
 * checked.
 */
#include "files/DepartmentList.h"

#include <unordered_set>

#include "core/LeadingNumber.h"

namespace murmelo {

namespace {

constexpr std::size_t kShortestList = 3;
constexpr std::size_t kNumberDigits = 2;

}  // namespace

std::optional<std::vector<std::string>> DepartmentAddresses(std::string_view list) {
  std::vector<std::string> addresses;
  if (list.size() < kShortestList || LeadingNumber(CString(list.substr(list.size() - kNumberDigits))) <= 0)
    return addresses;
  std::unordered_set<std::string_view> seen;
  std::size_t start = 0;
  // In "a;;b;05" the search from start + 1 gives "a" and ";b"; the "05" has no semicolon after it
  // and is left out.
  for (std::size_t end = list.find(';', 1); end != std::string_view::npos; end = list.find(';', start + 1)) {
    const std::string_view piece = list.substr(start, end - start);
    start = end + 1;
    if (!seen.insert(piece).second) continue;
    // Repeats were skipped above, so only a further different address exceeds the limit.
    if (addresses.size() == kMaxDepartmentAddresses) return std::nullopt;
    addresses.emplace_back(piece);
  }
  return addresses;
}

}  // namespace murmelo
