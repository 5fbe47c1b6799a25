// The news viewer's module library: the host binds it through its entry functions, in this order:
// GetResourceName_DLL, InitilizeResource_DLL, and ReleaseResource_DLL at unloading (core/NewsmereBinding.h).
// The library's instance handle is set when it is attached (core/ModuleAttachment.cpp).
#include "core/NewsmereBinding.h"
#include "zylfc/ZylModule.h"

int GetResourceName_DLL(char* name, int, int*) { return newsmere::BindName(name); }

int InitilizeResource_DLL(HINSTANCE, HICON*) { return newsmere::BindResource(); }

// Nothing of the entry functions is left to free.
int ReleaseResource_DLL() { return 1; }
