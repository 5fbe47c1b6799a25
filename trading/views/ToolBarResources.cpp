/*
 * Builds the tool bar resources of two views from fixed button lists. For a bar, one list gives
 * both the width of its picture strip and its button order, so a command added to the list changes
 * the two together. The strip is registered first, then the bar that names it by bitmap id.
 */
#include "views/ToolBarResources.h"

#include <algorithm>
#include <vector>

#include "core/KestroModule.h"
#include "road/KestroFunView.h"
#include "win/bitmap.h"
#include "zylfc/ZylToolBar.h"

namespace kestro {
namespace {

constexpr int kButtonSize = 16;
constexpr int kArchivesButtonSize = 17;
constexpr UINT kArchivesToolBar = 7000;

const std::vector<UINT>& FunViewButtons() {
  static const std::vector<UINT> buttons = {
      kCmdBuy,  kCmdSell,          kCmdHoldings, kCmdCancel, kCmdFilled,    kCmdNews, CZylToolBar::kSeparator,
      kCmdBack, kCmdLoginPassword, kCmdRefresh,  kCmdExport, kCmdProperties};
  return buttons;
}

// The connections view's buttons, in their order on its bar.
const std::vector<UINT>& ArchivesButtons() {
  static const std::vector<UINT> buttons = {32779, 32771, 32772, 32780, 32778, 32773, 32776, CZylToolBar::kSeparator,
                                            32787, CZylToolBar::kSeparator, 32781};
  return buttons;
}

// A strip of placeholder pictures for the buttons of a bar (separators take none).
void RegisterStrip(UINT bitmapId, const std::vector<UINT>& buttons, int size) {
  // Separators have no picture, so they are left out of the width: the function view's 12 entries
  // hold one separator, giving 11 pictures and a strip of 176 by 16; the other bar gets 9
  // pictures, 153 by 17.
  const auto images = static_cast<int>(std::ranges::count_if(buttons, [](UINT id) { return id != CZylToolBar::kSeparator; }));
  win::RegisterBitmapResource(g_hKestroInstance, bitmapId, win::PlaceholderPicture(bitmapId, size * images, size));
}

}  // namespace

void RegisterViewToolBars() {
  RegisterStrip(kFunViewBitmapId, FunViewButtons(), kButtonSize);
  zylfc::RegisterToolBarResource(g_hKestroInstance, kFunViewToolBarId, FunViewButtons(), kButtonSize, kButtonSize,
                                 kFunViewBitmapId);
  // The same number, 7000, is the id of this bar and of its picture strip.
  RegisterStrip(kArchivesToolBar, ArchivesButtons(), kArchivesButtonSize);
  zylfc::RegisterToolBarResource(g_hKestroInstance, kArchivesToolBar, ArchivesButtons(), kArchivesButtonSize,
                                 kArchivesButtonSize, kArchivesToolBar);
}

}  // namespace kestro
