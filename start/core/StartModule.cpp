/*
 * Defines the module's shared globals and forwards the main-window lookup to the host.
 */
#include "core/StartModule.h"

#include "zylfc/ZylDataChannelCtrl.h"

CZylQorStudioView* g_pStudioView = nullptr;

namespace dawnpad {

ModuleGlobals g_module;

CWnd* GetMainWindow() { return CZylDataChannelCtrl::GetZylMainWnd(); }

}  // namespace dawnpad
