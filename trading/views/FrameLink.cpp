#include "views/FrameLink.h"

#include "core/KestroResource.h"

namespace kestro {

CZylView_Archives* ConnectionsView() { return g_pKestroFrame ? g_pKestroFrame->m_pConnView : nullptr; }

const KestroSettings& CurrentSettings() {
  if (g_pKestroResource) return *g_pKestroResource;
  static const KestroSettings defaults(InterfaceLanguage());
  return defaults;
}

}  // namespace kestro
