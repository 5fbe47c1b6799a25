// Figures the trading server gives: money, amounts, prices and values are doubles read from its answers, and a
// server may send any bytes.  A window computes with such a figure only when it is one (finite, and no larger
// than any account, holding or price can be), and shows an unknown figure, and whatever it would have computed
// from it, as kUnknownFigure: never a sum of NaNs, nor a cast of one to an integer.
#pragma once

#include <optional>
#include <string>

namespace ordwin {

// Beyond any money, holding or price a trading server can mean.
constexpr double kLargestFigure = 1e15;
constexpr char kUnknownFigure[] = "--";

// The figure, when it is one.
std::optional<double> KnownFigure(double value);
// The figure printed with format (one double conversion), or kUnknownFigure.
std::string FigureText(const char* format, std::optional<double> figure);
inline std::string FigureText(const char* format, double value) { return FigureText(format, KnownFigure(value)); }
// How many whole units of price a figure of money buys, lots of `lot` and at most `most`; none when either is
// not a figure or the price is not above 0.
std::optional<long long> UnitsBought(std::optional<double> money, double price, long long lot, long long most);

}  // namespace ordwin
