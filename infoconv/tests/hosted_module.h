// The module under a host of the test's own, as the host-driven tests set it up: the server connection with
// its one branch and the module added and started, the conversion view activated, and the view's reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SifterraResource.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "lists/TransProgress.h"
#include "views/ZylSifterra_View.h"
#include "win/clock.h"
#include "win/textfield.h"
#include "worker/ZylTrans_Thread.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zyltest/WaitUntil.h"

namespace sifterra_test {

// Adds the server connection, given the branch at route, and the module to the host and starts it.  The
// module, or null (the test failed) when the host refused either.
inline CZylResource_Sifterra* StartModule(zylhost::ZylHost& host,
                                          std::unique_ptr<zylhost::CZylQorClientResource> client, const char* route) {
  client->AddServer({"营业部", route, "zhang", "", true});
  auto module = std::make_unique<CZylResource_Sifterra>();
  CZylResource_Sifterra* started = module.get();
  if (!host.AddHostResource(zylhost::kZylQorClientId, kZylQorClientName, "", std::move(client)) ||
      !host.AddHostResource(4033, "Sifterra", "信息转换", std::move(module))) {
    ADD_FAILURE() << "the host refused the server connection or the module";
    return nullptr;
  }
  host.Start();
  return started;
}

// The module's conversion view, activated; null (the test failed) when the module made none.
inline CZylSifterra_View* ActivateView() {
  auto* view = dynamic_cast<CZylSifterra_View*>(CZylDataChannelCtrl::GetZylView(4034));
  EXPECT_NE(view, nullptr);
  EXPECT_TRUE(CZylDataChannelCtrl::ActiveZylView(4034));
  return view;
}

// Lets the worker wake, a wake period of the manual clock at a time, while this thread handles what the worker
// sends it, until condition holds.
template <class Condition>
bool RunWorkerUntil(win::ManualClock& clock, Condition condition) {
  return zyltest::PumpUntil([&] {
    if (condition()) return true;
    clock.Advance(CZylTrans_Thread::kWakeMs);
    return false;
  });
}

// The text of the detail list's line; "" for a line without a report.
inline std::string ReportText(CZylSifterra_View& view, int line) {
  const auto* report = reinterpret_cast<const TransProgress*>(
      view.DetailList().GetItemData(view.DetailList().GetDataBufferRecord(line)));
  return report ? win::FieldText(report->text) : std::string();
}

// The reports of the detail list, oldest first.
inline std::vector<std::string> ReportTexts(CZylSifterra_View& view) {
  std::vector<std::string> texts;
  for (int line = view.DetailList().GetItemCount() - 1; line >= 0; --line) texts.push_back(ReportText(view, line));
  return texts;
}

}  // namespace sifterra_test
