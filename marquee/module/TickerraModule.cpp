// The marquee module library: the host binds it through its entry functions, which register the resource
// class as "Tickerra".  The module's instance handle is set when the library is attached
// (core/ModuleAttachment.cpp), so it is there before the host calls in.
#include <cstring>

#include "core/ModuleResources.h"
#include "core/ResourceIds.h"
#include "core/ZylQorBrevResource.h"
#include "zylfc/ZylModule.h"

namespace {

constexpr char kModuleName[] = "Tickerra";
constexpr char kModuleCaption[] = "BrevICQ";

}  // namespace

int GetResourceName_DLL(char* name, int, int*) {
  std::strcpy(name, kModuleName);
  return ZYL_MODULE_CHECK_VALUE;
}

// The registration runs under the module's resources; no icon is handed back.
int InitilizeResource_DLL(HINSTANCE, HICON*) {
  tickerra::ModuleResourceScope resources;
  CZylDataChannelCtrl::RegistZylExtResource(tickerra::kModuleResourceId, kModuleName, kModuleCaption,
                                            RUNTIME_CLASS(CZylQorBrevResource));
  return ZYL_MODULE_CHECK_VALUE;
}

int ReleaseResource_DLL() { return 1; }
