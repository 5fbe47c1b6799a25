// The order form's strict reading of the typed price and quantity: digits and at most one point, at most the
// entry's decimals, within the entry's bounds.  Prices become 1/10000 of the currency unit exactly (no
// floating point on the way), and what does not fit the order record's signed 32-bit fields is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ordwin {

inline constexpr std::int32_t kPriceScale = 10000;
inline constexpr int kMaxPriceDecimals = 4;

// The price in 1/10000, or none: empty, a sign, letters, blanks, a second point, more than decimals
// decimals, zero, or above what the record's price field holds.
std::optional<std::int32_t> ParsePrice(std::string_view text, int decimals);
// The quantity, or none: anything but digits, zero, or above the record's field.
std::optional<std::int32_t> ParseQuantity(std::string_view text);
// The text of a price in 1/10000 with decimals decimals (cut, not rounded: the record's value as typed).
std::string FormatPrice(std::int32_t scaled, int decimals);

}  // namespace ordwin
