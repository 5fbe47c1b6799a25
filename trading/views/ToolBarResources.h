// The tool bar resources of the plug-in's views, registered under the library's instance: the function
// view's "Tool_normal" (resource 7001, images bitmap 7008) and the connections view's (bitmap 7003).  The
// images are placeholder pictures, one 16-pixel square per button.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <vector>

#include "win/types.h"

namespace kestro {

inline constexpr UINT kArchivesBitmapId = 7003;

// The connections view's buttons, in their order on its bar.
const std::vector<UINT>& ArchivesToolBarButtons();

// Registers both (again, which replaces them).
void RegisterViewToolBars();

}  // namespace kestro
