// The analysis modules and the other outside modules that the workbench reaches by registered name, as the host
// serves them after its modules are loaded (their recording stand-ins: platform/vandcore).
//
// The workbench start module registers "ZylVandData", "ZylVandIndex", "ZylVandChart" and "ZylPlotwick" itself,
// by the stand-ins' run-time classes; without it the host registers the market-data and index modules.  The
// outside modules that no module of ours brings ("ZylBaseView", "ZylTradCtrl", "VandBSTask", "ZylDataCtrl",
// "ZylTrdExt") are the host's in any case.  Each is registered only while its name is free.
//
// Threads: the host's user-interface thread.
#pragma once

#include <filesystem>

namespace zylhost {

class ZylHost;

// Fixtures: the market-data module's code table (vandcore/ZylVandData.h), its pairs and quotes tables
// (vandcore/PairTables.h) and the stand-ins' answer script (vandcore/StandInRecorder.h), all optional.
inline constexpr char kCodeTableFixture[] = "codes.txt";
inline constexpr char kPairsFixture[] = "pairs.txt";
inline constexpr char kPairQuotesFixture[] = "pair_quotes.txt";
inline constexpr char kAnswerScriptFixture[] = "standin_answers.txt";

constexpr int kZylBaseViewId = 104;
constexpr int kZylTradCtrlId = 105;
constexpr int kVandBSTaskId = 106;
constexpr int kZylDataCtrlId = 107;
constexpr int kZylTrdExtId = 108;

// Registers the market-data stand-in under "ZylVandData" (id 100) unless an object of that name is registered
// already, then loads the fixtures' code table, pairs and pair quotes and the trading server's quotes
// (trading/backoffice.txt) into whichever stand-in serves the name.  True when it registered it.
bool AddVandDataStandIn(ZylHost& host, const std::filesystem::path& fixtures);

// The stand-ins of the host, made once its modules are loaded: the market-data and index modules (unless a
// module registered them), the five outside modules, the fixtures' answer script.  While it lives every call a
// stand-in records, and each of its remarks, goes into the host's log as a Request event of the module; when
// it goes, the answer table is back to its built-in answers.  Make it after the host and let it go before.
class AnalysisStandIns {
 public:
  AnalysisStandIns(ZylHost& host, const std::filesystem::path& fixtures);
  ~AnalysisStandIns();
  AnalysisStandIns(const AnalysisStandIns&) = delete;
  AnalysisStandIns& operator=(const AnalysisStandIns&) = delete;
};

}  // namespace zylhost
