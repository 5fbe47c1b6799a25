/*
 * Keeps unusable numbers apart from real ones: a figure that is not finite or too large becomes an
 * empty optional, which prints as kUnknownFigure.
 */
#include "ordwin/ServerFigures.h"

#include <cmath>
#include <cstdio>

namespace ordwin {

std::optional<double> KnownFigure(double value) {
  if (!std::isfinite(value) || std::fabs(value) > kLargestFigure) return std::nullopt;
  return value;
}

std::string FigureText(const char* format, std::optional<double> figure) {
  if (!figure) return kUnknownFigure;
  char text[64];
  std::snprintf(text, sizeof text, format, *figure);
  return text;
}

// With money 10000, price 12.34 and lot 100, 8.1 lots round down to 8, giving 800; a most of 500
// makes it 500.
std::optional<long long> UnitsBought(std::optional<double> money, double price, long long lot, long long most) {
  if (!money || !KnownFigure(price) || !(price > 0) || lot <= 0) return std::nullopt;
  const double lots = std::floor(*money / price / static_cast<double>(lot));
  if (!(lots > 0)) return 0;
  const double mostLots = std::floor(static_cast<double>(most) / static_cast<double>(lot));
  // The cap comes before the conversion, so a huge quotient cannot overflow long long.
  return static_cast<long long>(std::min(lots, mostLots)) * lot;
}

}  // namespace ordwin
