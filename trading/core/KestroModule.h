// The trading plug-in as a loaded library: its instance handle, under which its pictures are registered when
// the library is attached (core/ModuleAttachment.cpp), and the icons the entry functions and the resource
// object load from it.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <initializer_list>

#include "win/types.h"
#include "zylfc/ZylResourceApp.h"

extern HINSTANCE g_hKestroInstance;

namespace kestro {

inline constexpr char kModuleName[] = "Kestro";
inline constexpr int kResourceId = 4504;

// Icon resources.
inline constexpr UINT kIconModule = 2002;     // handed to the host, and the dock view's icon
inline constexpr UINT kIconSpare = 7006;      // loaded and released, not shown
inline constexpr UINT kIconSession = 7009;    // each session tab
inline constexpr UINT kIconOrderFirst = 26002;  // 26002 to 26005: the batch and multi-stock order windows
inline constexpr int kOrderIconCount = 4;

// Every icon in the order the library loads them.
inline constexpr std::initializer_list<UINT> kAllIcons = {kIconModule, kIconSpare, kIconSession, kIconOrderFirst + 1,
                                                          kIconOrderFirst, kIconOrderFirst + 2, kIconOrderFirst + 3};

// Icons the views load themselves: the screen lock's and the keyboard buttons'.
inline constexpr std::initializer_list<UINT> kViewIcons = {128, 7008};

// Loads the icons (under the library's own resources), each in place of the handle loaded before.
void LoadIcons(std::initializer_list<UINT> ids);
// The handle of a loaded icon; null when it isn't loaded.
HICON Icon(UINT id);
// Destroys every loaded icon; the result of the last destruction (TRUE when none was loaded).
BOOL ReleaseIcons();

// The library's own resources for a scope (the platform's module resource scope on the library's instance).
class ModuleResourceScope : public CZylResourceApp {
 public:
  ModuleResourceScope();
};

}  // namespace kestro
