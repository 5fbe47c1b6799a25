// The registered names of the modules and the view the workbench reaches by name, and the call that asks a
// module by its name.
#pragma once

#include "zylfc/ZylDataChannelCtrl.h"

namespace dawnpad::names {

inline constexpr char kStartPage[] = "StartPage";
inline constexpr char kMessagingModule[] = "Murmelo";
inline constexpr char kMarketDataModule[] = "ZylVandData";
inline constexpr char kIndexModule[] = "ZylVandIndex";
inline constexpr char kChartModule[] = "ZylVandChart";
inline constexpr char kBaseViewModule[] = "ZylBaseView";
inline constexpr char kTradeModule[] = "ZylTradCtrl";
inline constexpr char kTradeTasksModule[] = "VandBSTask";
// The language editor of an installation; asked only whether it is there.
inline constexpr char kLanguageEditorModule[] = "ZylLngEditor";
// The chart module's dock view.
inline constexpr char kChartView[] = "分析图表";

// The market-data module's code asking whether the installation has a market-data server of its own.
inline constexpr int kMarketDataOwnServer = 0x1000301A;

}  // namespace dawnpad::names

namespace dawnpad {

// The answer of the module registered under name to code with its arguments (CZylDataChannelCtrl::GetResourceData).
inline LONG AskModule(LPCSTR name, int code, WPARAM wParam = 0, LPARAM lParam = 0, char** out = nullptr) {
  return CZylDataChannelCtrl::GetResourceData(name, code, wParam, lParam, nullptr, 0, out);
}

}  // namespace dawnpad
