// The information conversion module library: the host binds it through its entry functions.
#include "zylfc/ZylModule.h"

int GetResourceName_DLL(char*, int, int*) { return ZYL_MODULE_CHECK_VALUE; }

int InitilizeResource_DLL(HINSTANCE, HICON*) { return ZYL_MODULE_CHECK_VALUE; }

int InitilizeStartPage_DLL(HINSTANCE, HICON*, void*, char*, CRuntimeClass**, CRuntimeClass**, void*) {
  return ZYL_MODULE_CHECK_VALUE;
}

int ReleaseResource_DLL() { return 1; }
