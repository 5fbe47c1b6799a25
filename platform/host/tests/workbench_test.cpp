/*
 * Checks that a workbench resource added to a host answers a task message with 1 and another code
 * with -1, and that the host's log records just the first as a request.
 */
#include <memory>
#include <string>

#include "host/HostLog.h"
#include "host/WorkbenchResource.h"
#include "host/ZylHost.h"
#include "host_test_support.h"

namespace {

TEST_F(HostRootTest, WorkbenchLogsTaskMessagesAndAnswersOne) {
  zylhost::ZylHost host;
  ASSERT_TRUE(host.AddHostResource(zylhost::kWorkbenchId, zylhost::kWorkbenchName, "个人工作台",
                                   std::make_unique<zylhost::CWorkbenchResource>(&host.Log())));
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData(zylhost::kWorkbenchName, zylhost::kWorkbenchTask, 42, 0, nullptr, 0,
                                                 nullptr),
            1);
  char reason[64] = {};
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData(zylhost::kWorkbenchName, 0x30003002, 42, 0, reason, sizeof reason,
                                                 nullptr),
            -1)
      << "another code";

  std::vector<std::string> requests;
  for (const zylhost::HostEvent& event : host.Log().EventsOf(zylhost::HostEvent::Kind::Request))
    requests.push_back(event.subject + ": " + event.text);
  // Comparing the whole list also proves that the 0x30003002 call left no Request event; 42 is the
  // wParam passed above.
  EXPECT_EQ(requests, std::vector<std::string>{"VERaraduvidi: code 0x30003001, wParam 42"});
  host.Shutdown();
}

}  // namespace
