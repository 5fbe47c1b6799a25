// The tool bar resources of the plug-in's views, registered under the library's instance: the function
// view's (resource 7001, images bitmap 7008, 16 pixels) and the connections view's (resource 7000, images
// bitmap 7000, 17 pixels).  The images are placeholder pictures, one square per button.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/types.h"

namespace kestro {

// Registers both (again, which replaces them).
void RegisterViewToolBars();

}  // namespace kestro
