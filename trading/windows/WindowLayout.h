// The measures, in pixels, that the layouts of the trading windows share.
#pragma once

namespace kestro {

// The quote board beside an order form.
inline constexpr int kBoardWidth = 186;
inline constexpr int kBoardHeight = 236;

// The tabs of the lists: beside the form, below it, and of the batch windows.
inline constexpr int kSideTabTop = 2;
inline constexpr int kSideTabHeight = 22;
inline constexpr int kSideListsTop = 24;
inline constexpr int kStackedTabHeight = 26;
inline constexpr int kListTabHeight = 26;

// The rows of a form drawn row by row.
inline constexpr int kFirstRowTop = 35;
inline constexpr int kRowHeight = 20;

// The title drawn at the top of a form.
inline constexpr int kTitleLeft = 20;
inline constexpr int kTitleTop = 5;
inline constexpr int kTitleBottom = 28;
inline constexpr int kTitleFontHeight = 20;

}  // namespace kestro
