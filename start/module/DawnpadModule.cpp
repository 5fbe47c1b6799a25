// The workbench start module library: the host binds it first, through the entry functions below, in this
// order: GetResourceName_DLL, InitilizeStartPage_DLL (brands the workbench, registers "StartPage" and hands
// back the two views), StartPageLoadResource_DLL (registers the analysis modules), and ReleaseResource_DLL at
// unloading.  The module's instance handle is set when the library is attached (core/ModuleAttachment.cpp).
#include <cstring>

#include "core/StartBinding.h"
#include "zylfc/ZylModule.h"

namespace {

constexpr char kModuleName[] = "ZylDawnpad";

}  // namespace

int GetResourceName_DLL(char* name, int, int*) {
  std::memcpy(name, kModuleName, sizeof kModuleName);
  return ZYL_MODULE_CHECK_VALUE;
}

int InitilizeStartPage_DLL(HINSTANCE, HICON* icon, void*, char* productText, CRuntimeClass** startView,
                           CRuntimeClass** studioView, void*) {
  return dawnpad::BindStartPage(icon, productText, startView, studioView);
}

void StartPageLoadResource_DLL() { dawnpad::RegisterAnalysisModules(); }

// The icons loaded while binding stay loaded for the life of the process.
int ReleaseResource_DLL() { return 1; }
