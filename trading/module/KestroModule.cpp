// The trading plug-in library: the host binds it through its entry functions, which load the plug-in's icons
// and register the resource class as "Kestro".  The library's instance handle is set when it is attached
// (core/ModuleAttachment.cpp), so it is there before the host calls in.
#include <cstring>

#include "core/KestroModule.h"
#include "core/KestroResource.h"
#include "windows/RegisterForm.h"
#include "zylfc/ZylModule.h"

namespace {

constexpr char kToolNameSetting[] = "TRADETOOLNAME";
constexpr char kDefaultToolName[] = "Kestro交易";
constexpr DWORD kToolNameSize = 256;

}  // namespace

int GetResourceName_DLL(char* name, int, int*) {
  std::memcpy(name, kestro::kModuleName, sizeof kestro::kModuleName);
  return ZYL_MODULE_CHECK_VALUE;
}

int InitilizeResource_DLL(HINSTANCE, HICON* icon) {
  kestro::LoadIcons(kestro::kAllIcons);
  char toolName[kToolNameSize] = {};
  CZylDataChannelCtrl::GetPrivateProfileString_UserDef(kToolNameSetting, kDefaultToolName, toolName, kToolNameSize);
  {
    kestro::ModuleResourceScope resources;
    CZylDataChannelCtrl::RegistZylExtResource(kestro::kResourceId, kestro::kModuleName, toolName,
                                              RUNTIME_CLASS(CKestro_Resource));
  }
  if (icon) *icon = kestro::Icon(kestro::kIconModule);
  return ZYL_MODULE_CHECK_VALUE;
}

int ReleaseResource_DLL() { return kestro::ReleaseIcons(); }

void ZylSeedSessionRandom(unsigned seed) { kestro::login::CodeRandom::Process().Seed(seed); }
