// The module's application object and the work of its entry functions (module/PairboardModule.cpp).  The
// module registers no resource class: the host reaches it only through the dock view it registers.
//
// Host's user-interface thread, in the order the host calls the entry functions.
#pragma once

#include "win/types.h"

namespace pairboard {

inline constexpr char kModuleName[] = "Pairboard";

// GetResourceName_DLL: "Pairboard" and its NUL into name; the flag becomes 0.
int BindName(char* name, int* flag);
// InitilizeResource_DLL: keeps the instance and registers the dock view "A+H动态行情".
int BindResource(HINSTANCE instance);
// The instance the host gave InitilizeResource_DLL.
HINSTANCE ModuleInstance();

}  // namespace pairboard

// The application object: made when the library is attached, which fails when InitInstance does.
class CPairboardApp {
 public:
  // Nothing to start: the socket layer needs no start-up on this system.
  BOOL InitInstance() { return TRUE; }
};
