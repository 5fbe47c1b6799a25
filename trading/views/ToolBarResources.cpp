#include "views/ToolBarResources.h"

#include "core/KestroModule.h"
#include "road/KestroFunView.h"
#include "win/bitmap.h"
#include "zylfc/ZylToolBar.h"

namespace kestro {
namespace {

constexpr int kButtonSize = 16;

const std::vector<UINT>& FunViewButtons() {
  static const std::vector<UINT> buttons = {
      kCmdBuy,  kCmdSell,          kCmdHoldings, kCmdCancel, kCmdFilled,    kCmdNews, CZylToolBar::kSeparator,
      kCmdBack, kCmdLoginPassword, kCmdRefresh,  kCmdExport, kCmdProperties};
  return buttons;
}

void RegisterStrip(UINT bitmapId, std::size_t images) {
  win::RegisterBitmapResource(g_hKestroInstance, bitmapId,
                              win::PlaceholderPicture(bitmapId, kButtonSize * static_cast<int>(images), kButtonSize));
}

}  // namespace

const std::vector<UINT>& ArchivesToolBarButtons() {
  static const std::vector<UINT> buttons = {32771, 32772, 32773, 32774, 32775, 32776,
                                            32777, 32778, 32779, 32780, 32787};
  return buttons;
}

void RegisterViewToolBars() {
  RegisterStrip(kFunViewBitmapId, FunViewButtons().size() - 1);
  zylfc::RegisterToolBarResource(g_hKestroInstance, kFunViewToolBarId, FunViewButtons(), kButtonSize, kButtonSize,
                                 kFunViewBitmapId);
  RegisterStrip(kArchivesBitmapId, ArchivesToolBarButtons().size());
}

}  // namespace kestro
