/*
 * Uses dladdr to find the base address of the module containing an address.
 */
#include "win/module_instance.h"

#include <dlfcn.h>

HINSTANCE win::ModuleInstanceOf(const void* addressInModule) {
  Dl_info info{};
  if (!::dladdr(addressInModule, &info)) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}
