// The information conversion module as a loaded library: its instance handle (set when the library is
// attached, core/ModuleAttachment.cpp), its registered names and ids, its resource ids and the icon the entry
// functions load.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/types.h"
#include "zylfc/ZylResourceApp.h"

extern HINSTANCE g_hSifterraInstance;
// The module icon: loaded by InitilizeResource_DLL, destroyed by ReleaseResource_DLL; null otherwise.
extern HICON g_hSifterraIcon;

namespace sifterra {

inline constexpr char kModuleName[] = "Sifterra";
inline constexpr char kModuleCaption[] = "信息转换";
inline constexpr char kProductText[] = "Zylmar信息转换";
inline constexpr int kResourceId = 4033;
inline constexpr int kStartPageResourceId = 4035;
inline constexpr int kViewId = 4034;

// Resources of the module.
inline constexpr UINT kIconModule = 6000;
inline constexpr UINT kBitmapStartPage = 11002;
inline constexpr UINT kToolBarView = 10002;
inline constexpr UINT kDialogSetTrans = 11000;
inline constexpr UINT kDialogSpecSet = 11001;
inline constexpr UINT kDialogAnnouncement = 11003;

// The library's own resources for a scope.
class ModuleResourceScope : public CZylResourceApp {
 public:
  ModuleResourceScope() : CZylResourceApp(g_hSifterraInstance) {}
};

}  // namespace sifterra
