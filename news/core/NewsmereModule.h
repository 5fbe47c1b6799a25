// The news viewer as a loaded library: its instance handle (set when the library is attached,
// core/ModuleAttachment.cpp), its registered names and ids, its resources and the messages its windows
// exchange.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/types.h"
#include "zylfc/ZylResourceApp.h"

extern HINSTANCE g_hNewsmereInstance;

namespace newsmere {

inline constexpr char kModuleName[] = "Newsmere";
// The partner's information service: the dock view's title, the tree's root and the template's name.
inline constexpr char kCaption[] = "Tyrn";
inline constexpr int kResourceId = 3005;
inline constexpr int kDockViewId = 3021;
inline constexpr int kTemplateId = 3005;
inline constexpr char kTemplateName[] = "TyrnWnd";

// Resources of the module: the tree's images (three 16 x 16) and the page of a category without news.
inline constexpr UINT kBitmapTreeImages = 3246;
inline constexpr char kEmptyCategoryPage[] = "VIEW.HTM";

// Messages between the view's windows: build the tree (sent to the tree window), and the processor code
// (WM_USER+1) that gives the article list the focus.
inline constexpr UINT kMsgBuildTree = 0x3524;
inline constexpr int kCodeListFocus = 0x3524;
// The host's Esc command, posted to the host view as a processor code.
inline constexpr int kCodeHostEscape = 32212;

// The library's own resources for a scope.
class ModuleResourceScope : public CZylResourceApp {
 public:
  ModuleResourceScope() : CZylResourceApp(g_hNewsmereInstance) {}
};

}  // namespace newsmere
