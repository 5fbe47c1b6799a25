/*
 * Gives the host the module's name and registers its dock view by runtime class; BindResource also
 * keeps the instance that ModuleInstance returns, which is null until then.
 */
#include "core/PairboardBinding.h"

#include <cstring>

#include "views/PairboardView.h"
#include "zylfc/ZylModule.h"
#include "zylfc/ZylResource.h"

namespace pairboard {
namespace {

constexpr RECT kViewRect = {10, 10, 300, 400};

HINSTANCE g_instance = nullptr;

}  // namespace

int BindName(char* name, int* flag) {
  // Either pointer may be null; name needs room for 10 bytes with the NUL.
  if (name) std::memcpy(name, kModuleName, sizeof kModuleName);
  if (flag) *flag = 0;
  return ZYL_MODULE_CHECK_VALUE;
}

int BindResource(HINSTANCE instance) {
  static CPairboardApp app;
  if (!app.InitInstance()) return 0;
  g_instance = instance;
  CZylResource::LoadModuleDockView(CPairboardView::kCaption, "", 0, CPairboardView::kViewId, 0, kViewRect,
                                   RUNTIME_CLASS(CPairboardView), nullptr, 3, 1, 1, 0, 0, 1);
  return ZYL_MODULE_CHECK_VALUE;
}

HINSTANCE ModuleInstance() { return g_instance; }

}  // namespace pairboard
