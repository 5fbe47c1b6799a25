/*
 * Ties the module's pictures and icons to the lifetime of one namespace-scope object. Its
 * constructor registers generated pictures under the module's instance and then loads icons from
 * them, so registration has to come first. The destructor undoes both, and the two free functions
 * at the end only read what the constructor stored.
 */
#include "core/ModuleAttachment.h"

#include <array>
#include <utility>

#include "core/ResourceIds.h"
#include "faces/FaceNumbering.h"
#include "panel/PanelResources.h"
#include "win/bitmap.h"
#include "win/module_instance.h"

namespace murmelo {
namespace {

// An icon's position here is also its index in m_icons.
constexpr std::array kAttachIcons = {kIconChatHistoryView, kIconMainPanelView, kIconPanel3157, kIconPanel3080,
                                     kIconFriendRequest,   kIconForumView,     kIconPanel3257};

// Module pictures are generated: there are no resource files.
void RegisterPictures(HINSTANCE instance) {
  constexpr int kIconSize = 32;
  for (UINT id : kAttachIcons) win::RegisterIconResource(instance, id, win::PlaceholderPicture(id, kIconSize, kIconSize));
  for (UINT id : {kIconLargeModule, kIconFaceListFirst, kIconFaceListSecond})
    win::RegisterIconResource(instance, id, win::PlaceholderPicture(id, kIconSize, kIconSize));
  for (UINT id : kPanelIcons) win::RegisterIconResource(instance, id, win::PlaceholderPicture(id, kIconSize, kIconSize));
  for (UINT id : kBitmapLargeDefaultFace)
    win::RegisterBitmapResource(instance, id, win::PlaceholderPicture(id, kLargeFaceSize, kLargeFaceSize));
  for (UINT id : kBitmapSmallDefaultFace)
    win::RegisterBitmapResource(instance, id, win::PlaceholderPicture(id, kSmallFaceSize, kSmallFaceSize));
  for (UINT id : kBitmapStatusIcons)
    win::RegisterBitmapResource(instance, id, win::PlaceholderPicture(id, kStatusIconSize, kStatusIconSize));
  RegisterPanelResources(instance);
}

class Attachment {
 public:
  // The object is the module's own static data, so its address identifies the module.
  Attachment() : m_instance(win::ModuleInstanceOf(this)) {
    RegisterPictures(m_instance);
    // Size 0 without LR_DEFAULTSIZE keeps the picture's own 32 x 32; without LR_SHARED the handles
    // are ours to destroy.
    for (std::size_t i = 0; i < kAttachIcons.size(); ++i)
      m_icons[i] = static_cast<HICON>(
          ::LoadImageA(m_instance, MAKEINTRESOURCEA(static_cast<WORD>(kAttachIcons[i])), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  }
  ~Attachment() {
    // An icon that failed to load stayed null.
    for (HICON icon : m_icons)
      if (icon) ::DestroyIcon(icon);
    win::UnregisterResources(m_instance);
  }
  // A copy would destroy the same icons twice.
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  HINSTANCE Instance() const { return m_instance; }
  HICON Icon(UINT id) const {
    // The handle stays owned here; callers must not destroy it.
    for (std::size_t i = 0; i < kAttachIcons.size(); ++i)
      if (kAttachIcons[i] == id) return m_icons[i];
    return nullptr;
  }

 private:
  HINSTANCE m_instance;
  std::array<HICON, kAttachIcons.size()> m_icons{};
};

// Initialisation order across source files is unspecified, so other static initialisers must not
// rely on it.
const Attachment g_attachment;

}  // namespace

HINSTANCE ModuleInstance() { return g_attachment.Instance(); }

HICON ModuleIcon(UINT id) { return g_attachment.Icon(id); }

}  // namespace murmelo
