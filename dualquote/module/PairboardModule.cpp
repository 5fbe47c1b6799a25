// The A+H quote list's module library: the host binds it through its entry functions, in this order:
// GetResourceName_DLL, InitilizeResource_DLL, and ReleaseResource_DLL at unloading (core/PairboardBinding.h).
#include "core/PairboardBinding.h"
#include "zylfc/ZylModule.h"

int GetResourceName_DLL(char* name, int, int* flag) { return pairboard::BindName(name, flag); }

int InitilizeResource_DLL(HINSTANCE instance, HICON*) { return pairboard::BindResource(instance); }

// Nothing of the entry functions is left to free.
int ReleaseResource_DLL() { return 1; }
