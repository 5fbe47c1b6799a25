// The scope in which the class library loads the marquee module's own resources (bitmaps, dialog templates):
// the module's instance (g_hTickerraInstance) for the scope, the previous one restored after.
#pragma once

#include "core/ZylQorBrevResource.h"
#include "win/bitmap.h"

namespace tickerra {

class ModuleResourceScope {
 public:
  ModuleResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(g_hTickerraInstance); }
  ~ModuleResourceScope() { AfxSetResourceHandle(m_previous); }
  ModuleResourceScope(const ModuleResourceScope&) = delete;
  ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace tickerra
