// The index module "ZylVandIndex" for a host whose modules bring none: the workbench start module registers
// the real one, and without it the host registers the recording stand-in of platform/vandcore, which also
// gives the host the window template "CZylSynchChartView".
#pragma once

#include <filesystem>

namespace zylhost {

class ZylHost;

// The stand-in's stock menu list in the fixtures folder ("<code>:<name>" lines, vandcore/ZylVandIndex.h).
inline constexpr char kStockMenuFixture[] = "stock_menu.txt";

// Registers the stand-in under "ZylVandIndex" unless an object of that name is registered already; its stock
// menu is the fixtures folder's list when there is one, else its built-in list.  True when it registered it.
bool AddVandIndexStandIn(ZylHost& host, const std::filesystem::path& fixtures);

}  // namespace zylhost
