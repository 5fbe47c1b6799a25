// The scope in which the class library loads the workroom module's own resources (dialog templates, menus,
// tool bars, bitmaps): the module's instance for the scope, the previous one restored after.
#pragma once

#include "core/QorWMResource.h"
#include "zylfc/ZylResourceApp.h"

namespace atelion {

class ModuleResourceScope : public CZylResourceApp {
 public:
  ModuleResourceScope() : CZylResourceApp(g_hAtelionInstance) {}
};

}  // namespace atelion
