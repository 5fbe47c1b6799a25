// The mail module library: the host binds it through its entry functions, which register the resource class
// as "Postwick".  The module's instance handle and icon are set when the library is attached
// (core/ModuleAttachment.cpp), so they are there before the host calls in.
#include <cstring>

#include "core/PostwickResource.h"
#include "zylfc/ZylModule.h"

namespace {

constexpr char kModuleName[] = "Postwick";
constexpr char kModuleCaption[] = "Zylmar邮箱";
constexpr int kResourceId = 3006;

}  // namespace

int GetResourceName_DLL(char* name, int, int*) {
  std::strcpy(name, kModuleName);
  return ZYL_MODULE_CHECK_VALUE;
}

// The icon is not handed back: the module's icon is its own (g_hModuleIcon).
int InitilizeResource_DLL(HINSTANCE, HICON*) {
  CZylDataChannelCtrl::RegistZylExtResource(kResourceId, kModuleName, kModuleCaption, RUNTIME_CLASS(CPostwickResource));
  return ZYL_MODULE_CHECK_VALUE;
}

int ReleaseResource_DLL() { return 1; }
