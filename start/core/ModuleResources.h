// The scope in which the class library loads the start module's own resources (bitmaps, icons, dialog
// templates): the module's instance (g_hDawnpadInstance) for the scope, the previous one restored after.
#pragma once

#include "core/StartModule.h"
#include "win/bitmap.h"

namespace dawnpad {

class ModuleResourceScope {
 public:
  ModuleResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(g_hDawnpadInstance); }
  ~ModuleResourceScope() { AfxSetResourceHandle(m_previous); }
  ModuleResourceScope(const ModuleResourceScope&) = delete;
  ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace dawnpad
