#include "host/VandDataResource.h"

#include <algorithm>
#include <memory>
#include <string>

#include "host/EditStockCode.h"
#include "host/HostLog.h"
#include "host/TradeCtrlResource.h"
#include "host/VandIndexStandIn.h"
#include "host/ZylHost.h"
#include "tradesvc/Ticks.h"
#include "tradesvc/TradeServerStandIn.h"
#include "vandcore/RecordingResource.h"
#include "vandcore/StandInRecorder.h"
#include "vandcore/ZylTrdExt.h"
#include "vandcore/ZylVandData.h"
#include "win/gbk.h"
#include "zylfc/ResourceRegistry.h"

namespace zylhost {
namespace {

bool IsRegistered(std::string_view name) {
  return std::ranges::any_of(zylfc::RegisteredResources(), [name](const auto& entry) { return entry.name == name; });
}

struct OutsideModule {
  int id;
  const char* name;
  const char* caption;
  std::unique_ptr<CZylResource> (*make)(const char* name);
};

std::unique_ptr<CZylResource> MakeRecording(const char* name) {
  return std::make_unique<vandcore::CZylRecordingResource>(name);
}
// Takes a name only to fit OutsideModule::make; the object is built without it.
std::unique_ptr<CZylResource> MakeTrdExt(const char*) { return std::make_unique<vandcore::CZylTrdExt>(); }

constexpr OutsideModule kOutsideModules[] = {
    {kZylBaseViewId, vandcore::kZylBaseViewName, "资讯", MakeRecording},
    {kZylTradCtrlId, vandcore::kZylTradCtrlName, "交易", MakeRecording},
    {kVandBSTaskId, vandcore::kVandBSTaskName, "快速交易", MakeRecording},
    {kZylDataCtrlId, vandcore::kZylDataCtrlName, "分析数据管理", MakeRecording},
    {kZylTrdExtId, vandcore::kZylTrdExtName, "委托处理机", MakeTrdExt},
};

// The trading control takes the recording stand-in's id and caption, and answers what the workbench asks of it
// as the stand-in would.
void AddTradeCtrl(ZylHost& host) {
  if (!IsRegistered(vandcore::kZylTradCtrlName))
    host.AddHostResource(kZylTradCtrlId, vandcore::kZylTradCtrlName, "交易",
                         std::make_unique<CZylTradCtrlResource>(&host.Log()));
}

void AddOutsideModuleStandIns(ZylHost& host) {
  for (const OutsideModule& module : kOutsideModules)
    if (!IsRegistered(module.name))
      host.AddHostResource(module.id, module.name, module.caption, module.make(module.name));
}

void LoadAnswerScript(ZylHost& host, const std::filesystem::path& fixtures) {
  const std::filesystem::path script = fixtures / kAnswerScriptFixture;
  if (!std::filesystem::exists(script)) return;
  const int answers = vandcore::LoadAnswerScript(script);
  host.Log().Add(HostEvent::Kind::Session, "answers",
                 std::to_string(answers) + " stand-in answer(s) from " + win::Utf8ToGbk(script.string()));
}

}  // namespace

bool AddVandDataStandIn(ZylHost& host, const std::filesystem::path& fixtures) {
  const bool added = !IsRegistered(vandcore::kZylVandDataName) &&
                     host.AddHostResource(vandcore::kZylVandDataId, vandcore::kZylVandDataName, "行情数据",
                                          std::make_unique<vandcore::CZylVandData>());
  // Looked up by name, as the object may have been registered earlier. The cast gives null when
  // the name belongs to an object of another class, and the fixtures are then skipped.
  auto* data = dynamic_cast<vandcore::CZylVandData*>(CZylDataChannelCtrl::GetResourceClass(vandcore::kZylVandDataName));
  const std::filesystem::path table = fixtures / kCodeTableFixture;
  if (data && std::filesystem::exists(table))
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandDataName,
                   std::to_string(data->LoadCodeTable(table)) + " security code(s) from " +
                       win::Utf8ToGbk(table.string()));
  const std::filesystem::path quotes = fixtures / tradesvc::kBackOfficeFixture;
  if (data && std::filesystem::exists(quotes))
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandDataName,
                   std::to_string(data->LoadQuotes(quotes)) + " quote(s) from " + win::Utf8ToGbk(quotes.string()));
  const std::filesystem::path pairs = fixtures / kPairsFixture;
  if (data && std::filesystem::exists(pairs))
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandDataName,
                   std::to_string(data->LoadPairs(pairs)) + " pair(s) from " + win::Utf8ToGbk(pairs.string()));
  const std::filesystem::path pairQuotes = fixtures / kPairQuotesFixture;
  if (data && std::filesystem::exists(pairQuotes))
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandDataName,
                   std::to_string(data->LoadPairQuotes(pairQuotes)) + " pair quote line(s) from " +
                       win::Utf8ToGbk(pairQuotes.string()));
  // Needs the data object but none of its fixtures, so it is outside the file checks.
  if (data) RegisterEditStockCode(*data);
  const std::filesystem::path ticks = fixtures / tradesvc::kTickFixture;
  if (data && std::filesystem::exists(ticks))
    host.Log().Add(HostEvent::Kind::Session, vandcore::kZylVandDataName,
                   std::to_string(data->LoadTicks(ticks)) + " tick(s) from " + win::Utf8ToGbk(ticks.string()));
  return added;
}

AnalysisStandIns::AnalysisStandIns(ZylHost& host, const std::filesystem::path& fixtures) {
  HostLog& log = host.Log();
  vandcore::SetStandInListener([&log](const std::string& module, const std::string& text) {
    log.Add(HostEvent::Kind::Request, module, text);
  });
  AddVandDataStandIn(host, fixtures);
  AddVandIndexStandIn(host, fixtures);
  AddTradeCtrl(host);
  AddOutsideModuleStandIns(host);
  LoadAnswerScript(host, fixtures);
}

AnalysisStandIns::~AnalysisStandIns() {
  vandcore::SetStandInListener(nullptr);
  vandcore::ResetAnswers();
}

}  // namespace zylhost
