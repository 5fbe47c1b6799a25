/*
 * Keeps one icon handle per image index, null until Icon first needs it, and destroys the handles
 * on Attach, Forget and destruction.
 */
#include "faces/FaceIconCache.h"

namespace murmelo {

FaceIconCache::~FaceIconCache() { DestroyIcons(); }

void FaceIconCache::Attach(CImageList* list) {
  DestroyIcons();
  m_list = list;
  if (m_list) m_icons.assign(static_cast<std::size_t>(m_list->GetImageCount()), nullptr);
}

HICON FaceIconCache::Icon(int index, HICON fallback) {
  if (!m_list || index < 0 || index >= m_list->GetImageCount()) return fallback;
  const auto slot = static_cast<std::size_t>(index);
  // Attach made one slot per image held then; an image added later needs more, so index 260 grows
  // 257 slots to 261.
  if (slot >= m_icons.size()) m_icons.resize(slot + 1, nullptr);
  if (!m_icons[slot]) m_icons[slot] = m_list->ExtractIcon(index);
  return m_icons[slot] ? m_icons[slot] : fallback;
}

void FaceIconCache::Forget(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_icons.size()) return;
  HICON& icon = m_icons[static_cast<std::size_t>(index)];
  if (icon) ::DestroyIcon(icon);
  icon = nullptr;
}

void FaceIconCache::DestroyIcons() {
  for (HICON icon : m_icons)
    if (icon) ::DestroyIcon(icon);
  m_icons.clear();
}

}  // namespace murmelo
