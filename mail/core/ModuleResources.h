// The scope in which the class library loads the mail module's own resources (bitmaps, icons, menus,
// dialog templates): the module's instance (g_hModuleInstance) for the scope, the previous one restored after.
#pragma once

#include "core/PostwickResource.h"
#include "win/bitmap.h"

namespace postwick {

class ModuleResourceScope {
 public:
  ModuleResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(g_hModuleInstance); }
  ~ModuleResourceScope() { AfxSetResourceHandle(m_previous); }
  ModuleResourceScope(const ModuleResourceScope&) = delete;
  ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace postwick
