// The index module "ZylVandIndex" for a host whose modules bring none: the workbench start module registers
// it by the stand-in's run-time class, and without it the host registers the recording stand-in of
// platform/vandcore itself, which also gives the host the window template "CZylSynchChartView".
#pragma once

#include <filesystem>

namespace zylhost {

class ZylHost;

// The stand-in's stock menu list in the fixtures folder ("<code>:<name>" lines, vandcore/ZylVandIndex.h).
inline constexpr char kStockMenuFixture[] = "stock_menu.txt";

// Registers the stand-in under "ZylVandIndex" unless an object of that name is registered already; the stock
// menu of whichever stand-in serves the name is then the fixtures folder's list when there is one, else its
// built-in list, and its categories and the user's stock lists those of the fixtures' categories.txt.  True when it registered it.
bool AddVandIndexStandIn(ZylHost& host, const std::filesystem::path& fixtures);

}  // namespace zylhost
