// The information conversion module library: the host binds it through its entry functions, in this order:
// GetResourceName_DLL, InitilizeResource_DLL, InitilizeStartPage_DLL when the workbench shows the module's
// start page, and ReleaseResource_DLL at unloading (core/SifterraBinding.h).  The library's instance handle
// is set when it is attached (core/ModuleAttachment.cpp).
#include "core/SifterraBinding.h"
#include "zylfc/ZylModule.h"

int GetResourceName_DLL(char* name, int, int* flag) { return sifterra::BindName(name, flag); }

int InitilizeResource_DLL(HINSTANCE, HICON* icon) { return sifterra::BindResource(icon); }

int InitilizeStartPage_DLL(HINSTANCE, HICON* icon, void* bitmap, char* productText, CRuntimeClass** startView,
                           CRuntimeClass** studioView, void*) {
  return sifterra::BindStartPage(icon, static_cast<HBITMAP*>(bitmap), productText, startView, studioView);
}

int ReleaseResource_DLL() { return sifterra::ReleaseIcon(); }
