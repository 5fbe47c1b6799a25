// The department list of a received message package: "addr;addr;...;NN", the net addresses the package is
// passed on to and a two-digit number, which must be above 0 for the list to pass anything on.
//
// The list comes from whoever sent the package, so reading it is bounded: linear in its length, and a list
// naming more than kMaxDepartmentAddresses different addresses is passed on to nobody.
//
// Threads: any.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmelo {

inline constexpr std::size_t kMaxDepartmentAddresses = 1000;

// The different addresses of the list, in their order: the pieces before its last ";", each found from one
// character after its start (so a piece is never cut at its own first character, and none is empty).  Empty
// when the list is shorter than 3 characters or its last two characters are no number above 0; nullopt when
// it names more than kMaxDepartmentAddresses addresses.
std::optional<std::vector<std::string>> DepartmentAddresses(std::string_view list);

}  // namespace murmelo
