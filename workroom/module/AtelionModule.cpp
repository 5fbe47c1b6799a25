// The workroom module library: the host binds it through its entry functions, which register the resource
// class as "ZylQorWM".  The module's instance handle is set when the library is attached
// (core/ModuleAttachment.cpp), so it is there before the host calls in.
#include <cstring>

#include "core/ModuleResources.h"
#include "core/QorWMResource.h"
#include "core/ResourceIds.h"
#include "core/WorkroomRecord.h"
#include "zylfc/ZylModule.h"

namespace {

constexpr char kModuleName[] = "ZylQorWM";
constexpr char kModuleCaption[] = "证券营业部或工作室管理";
constexpr int kRegistrationFailed = -1;

}  // namespace

int GetResourceName_DLL(char* name, int, int*) {
  std::strcpy(name, kModuleName);
  return ZYL_MODULE_CHECK_VALUE;
}

// The registration runs under the module's resources; no icon is handed back.
int InitilizeResource_DLL(HINSTANCE, HICON*) {
  atelion::ModuleResourceScope resources;
  g_WorkroomRecord = {};
  if (!CZylDataChannelCtrl::RegistZylExtResource(atelion::kModuleResourceId, kModuleName, kModuleCaption,
                                                 RUNTIME_CLASS(CQorWMResource)))
    return kRegistrationFailed;
  return ZYL_MODULE_CHECK_VALUE;
}

int ReleaseResource_DLL() { return 1; }
