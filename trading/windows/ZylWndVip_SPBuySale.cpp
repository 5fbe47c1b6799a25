/*
 * Plugs the sweep-order form into the buy/sell window through its constructor, then supplies the
 * saved tab and the way back.
 */
#include "windows/ZylWndVip_SPBuySale.h"

#include <memory>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"

using namespace kestro;

namespace {

constexpr int kTabSaveId = 5;
constexpr int kSpecialPanelWndType = 55;
constexpr int kSpecialTreeGroup = 16;

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndVip_SPBuySale, CZylWnd_BuySale)

CZylWndVip_SPBuySale::CZylWndVip_SPBuySale() : CZylWnd_BuySale(std::make_unique<CZylWnd_SPBS>()) {}

void CZylWndVip_SPBuySale::RegisterTabs() { RegisterSaveData(kTabSaveId, &m_nTab, 1, kSaveDataKind); }

void CZylWndVip_SPBuySale::Back() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session) return;
  // The tree selection comes before the panel is shown; without a view or a session neither
  // happens.
  SelectFunction(*session, kSpecialTreeGroup);
  ShowNextWnd(*view, *session, kSpecialPanelWndType);
}
