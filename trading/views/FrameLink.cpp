/*
 * Each lookup starts from a global pointer that may be null and then answers null, false or
 * default settings, so callers check the result rather than the frame.
 */
#include "views/FrameLink.h"

#include "core/KestroResource.h"
#include "windows/ZylView_Archives.h"

namespace kestro {

CZylView_Archives* ConnectionsView() { return g_pKestroFrame ? g_pKestroFrame->m_pConnView : nullptr; }

bool IsSessionTab(const CWnd* wnd) {
  const CZylView_Archives* archives = ConnectionsView();
  if (!archives || !wnd) return false;
  POSITION pos = archives->GetFirstArchivesWndPosition();
  while (pos)
    if (archives->GetNextArchivesWnd(pos) == wnd) return true;
  return false;
}

CZylWnd_TreeGroup* SessionHoldingConnection(int connectId) {
  return g_pKestroFrame ? g_pKestroFrame->FindSessionByConnectID(connectId) : nullptr;
}

const KestroSettings& CurrentSettings() {
  if (g_pKestroResource) return *g_pKestroResource;
  // Built on the first call without a resource object; later calls may return the object's
  // settings instead.
  static const KestroSettings defaults(InterfaceLanguage());
  return defaults;
}

}  // namespace kestro
