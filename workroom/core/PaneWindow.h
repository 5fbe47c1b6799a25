// How the workroom's views make the windows of their panes (CZylWnd::Create): the host's window kind and
// option, and the rectangle they start with before their dock lays them out.
#pragma once

#include "win/types.h"

namespace atelion {

inline constexpr int kPaneKind = 31;
inline constexpr RECT kPaneRect = {0, 0, 200, 200};
inline constexpr int kPaneOption = 1;

}  // namespace atelion
