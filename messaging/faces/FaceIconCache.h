// Icons of a face image list, extracted on first use and kept.
//
// The cache covers every image the list holds, also those added after it was attached (custom faces), so
// no face falls back to the default icon because it sits high in the list.
#pragma once

#include <vector>

#include "win/imagelist.h"

namespace murmelo {

class FaceIconCache {
 public:
  FaceIconCache() = default;
  ~FaceIconCache();
  FaceIconCache(const FaceIconCache&) = delete;
  FaceIconCache& operator=(const FaceIconCache&) = delete;

  // Serves the images of list (not owned; it must outlive the cache or be detached by another Attach).
  // Icons cached for a previous list are destroyed.
  void Attach(CImageList* list);
  // The icon of image index; fallback when no list is attached or the list has no such image.  The cache
  // keeps the icon: callers never destroy it.
  HICON Icon(int index, HICON fallback);
  // Drops the icon of image index, after the list's image there was replaced.
  void Forget(int index);

 private:
  void DestroyIcons();

  CImageList* m_list = nullptr;
  std::vector<HICON> m_icons;
};

}  // namespace murmelo
