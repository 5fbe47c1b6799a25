/*
 * Serves the host's entry functions by naming the module, loading its icon and start picture and
 * registering its resource class under two ids. BindResource keeps its icon in g_hSifterraIcon
 * until ReleaseIcon destroys it, while BindStartPage hands out a separately loaded icon and keeps
 * no handle to it.
 */
#include "core/SifterraBinding.h"

#include <cstring>

#include "core/SifterraModule.h"
#include "core/SifterraResource.h"
#include "core/SifterraStartView.h"
#include "win/bitmap.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylModule.h"

namespace sifterra {

namespace {

HICON LoadModuleIcon() {
  return ::LoadIconA(g_hSifterraInstance, MAKEINTRESOURCEA(static_cast<WORD>(kIconModule)));
}

void RegisterResourceClass(int id) {
  CZylDataChannelCtrl::RegistZylExtResource(id, kModuleName, kModuleCaption, RUNTIME_CLASS(CZylResource_Sifterra));
}

}  // namespace

int BindName(char* name, int* flag) {
  if (name) std::memcpy(name, kModuleName, sizeof kModuleName);
  if (flag) *flag = 1;
  return ZYL_MODULE_CHECK_VALUE;
}

int BindResource(HICON* icon) {
  ModuleResourceScope resources;
  // A repeated call replaces the icon, so a handle given out by the earlier call is no longer
  // valid afterwards.
  if (g_hSifterraIcon) ::DestroyIcon(g_hSifterraIcon);
  g_hSifterraIcon = LoadModuleIcon();
  if (icon) *icon = g_hSifterraIcon;
  RegisterResourceClass(kResourceId);
  return ZYL_MODULE_CHECK_VALUE;
}

int BindStartPage(HICON* icon, HBITMAP* bitmap, char* productText, CRuntimeClass** startView,
                  CRuntimeClass** studioView) {
  ModuleResourceScope resources;
  if (icon) *icon = LoadModuleIcon();
  if (bitmap) *bitmap = ::LoadBitmapA(g_hSifterraInstance, MAKEINTRESOURCEA(static_cast<WORD>(kBitmapStartPage)));
  if (productText) std::memcpy(productText, kProductText, sizeof kProductText);
  RegisterResourceClass(kStartPageResourceId);
  if (startView) *startView = RUNTIME_CLASS(CZylSifterra_StartView);
  if (studioView) *studioView = nullptr;
  return ZYL_MODULE_CHECK_VALUE;
}

int ReleaseIcon() {
  if (g_hSifterraIcon) ::DestroyIcon(g_hSifterraIcon);
  // Null makes a second release harmless and keeps a later BindResource from destroying the same
  // handle again.
  g_hSifterraIcon = nullptr;
  return 1;
}

}  // namespace sifterra
