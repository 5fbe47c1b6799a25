// The trading plug-in as a loaded library: attaching it registers its icon pictures under its own instance
// handle; detaching destroys the icons still loaded and withdraws the pictures.
#include <map>

#include "core/KestroModule.h"
#include "win/bitmap.h"
#include "win/gdi_picture.h"
#include "win/module_instance.h"

HINSTANCE g_hKestroInstance = nullptr;

namespace kestro {
namespace {

constexpr int kIconSize = 32;

// Declared before the attachment, so it is still there when detaching releases the icons.
std::map<UINT, HICON> g_icons;

class Attachment {
 public:
  Attachment() {
    g_hKestroInstance = win::ModuleInstanceOf(this);
    for (const std::initializer_list<UINT> ids : {kAllIcons, kViewIcons})
      for (const UINT id : ids)
        win::RegisterIconResource(g_hKestroInstance, id, win::PlaceholderPicture(id, kIconSize, kIconSize));
  }
  ~Attachment() {
    ReleaseIcons();
    win::UnregisterResources(g_hKestroInstance);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

const Attachment g_attachment;

}  // namespace

void LoadIcons(std::initializer_list<UINT> ids) {
  ModuleResourceScope resources;
  for (const UINT id : ids) {
    HICON& icon = g_icons[id];
    if (icon) ::DestroyIcon(icon);
    icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(static_cast<WORD>(id)));
  }
}

HICON Icon(UINT id) {
  const auto found = g_icons.find(id);
  return found == g_icons.end() ? nullptr : found->second;
}

BOOL ReleaseIcons() {
  BOOL result = TRUE;
  for (const auto& [id, icon] : g_icons)
    if (icon) result = ::DestroyIcon(icon);
  g_icons.clear();
  return result;
}

ModuleResourceScope::ModuleResourceScope() : CZylResourceApp(g_hKestroInstance) {}

}  // namespace kestro
