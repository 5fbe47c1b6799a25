/*
 * Turns typed prices and quantities into 32 bit integers and prices back into text, without
 * floating point. Both parsers go through Digits, which accepts only plain digits within a limit,
 * so signs, blanks and empty text give no value. Zero is refused as well.
 */
#include "ordwin/OrderEntry.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace ordwin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as a number no greater than limit; none when empty or greater.
std::optional<std::int64_t> Digits(std::string_view text, std::int64_t limit) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after each digit, so a long run of digits stops before the 64 bit value can overflow.
    if (value > limit) return std::nullopt;
  }
  return value;
}

}  // namespace

// With a scale of 10000, "12.3" becomes 12 * 10000 + 3000 = 123000. "12." and ".5" are refused,
// and so are more decimals than allowed.
std::optional<std::int32_t> ParsePrice(std::string_view text, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxPriceDecimals);
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > static_cast<std::size_t>(decimals)))
    return std::nullopt;
  const auto units = Digits(whole, kMost / kPriceScale);
  std::optional<std::int64_t> parts = fraction.empty() ? std::optional<std::int64_t>(0) : Digits(fraction, kMost);
  if (!units || !parts) return std::nullopt;
  // Pads the fraction to full precision: "3" is multiplied by ten for each missing digit.
  for (std::size_t i = fraction.size(); i < static_cast<std::size_t>(kMaxPriceDecimals); ++i) *parts *= 10;
  const std::int64_t scaled = *units * kPriceScale + *parts;
  if (scaled <= 0 || scaled > kMost) return std::nullopt;
  return static_cast<std::int32_t>(scaled);
}

std::optional<std::int32_t> ParseQuantity(std::string_view text) {
  const auto value = Digits(text, std::numeric_limits<std::int32_t>::max());
  if (!value || *value <= 0) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// Cuts surplus digits without rounding: 123456 with two decimals gives "12.34".
std::string FormatPrice(std::int32_t scaled, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxPriceDecimals);
  char text[24];
  std::snprintf(text, sizeof text, "%d.%04d", scaled / kPriceScale, scaled % kPriceScale);
  std::string shown = text;
  shown.resize(shown.size() - static_cast<std::size_t>(kMaxPriceDecimals - decimals));
  // With no decimals the cut leaves "12.", so the point goes too.
  if (decimals == 0) shown.pop_back();
  return shown;
}

}  // namespace ordwin
