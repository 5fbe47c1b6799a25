#include "views/FrameLink.h"

#include "core/KestroResource.h"

namespace kestro {

FrameLink& Frame() {
  static FrameLink link;
  return link;
}

const KestroSettings& CurrentSettings() {
  if (g_pKestroResource) return *g_pKestroResource;
  static const KestroSettings defaults(InterfaceLanguage());
  return defaults;
}

}  // namespace kestro
