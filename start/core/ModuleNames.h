// The registered names of the modules and the view the workbench reaches by name.
#pragma once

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

}  // namespace dawnpad::names
