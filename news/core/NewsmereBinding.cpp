/*
 * Copies out the module's name and registers its resource class for the host.
 */
#include "core/NewsmereBinding.h"

#include <cstring>

#include "core/NewsmereModule.h"
#include "core/NewsmereResource.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylModule.h"

namespace newsmere {

int BindName(char* name) {
  // sizeof counts the NUL, so 9 bytes are copied for the eight letters.
  if (name) std::memcpy(name, kModuleName, sizeof kModuleName);
  return ZYL_MODULE_CHECK_VALUE;
}

int BindResource() {
  // Must live until the registration is done.
  const ModuleResourceScope resources;
  CZylDataChannelCtrl::RegistZylExtResource(kResourceId, kModuleName, kCaption, RUNTIME_CLASS(CNewsmereResource));
  return ZYL_MODULE_CHECK_VALUE;
}

}  // namespace newsmere
