/*
 * Checks that CZylResource::OpenZylFile, called while a ZylHost exists, answers true for a path
 * and false for an empty one, and that just the first call leaves a Request event, holding path
 * and title, in the log.
 */
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "zylfc/ZylResource.h"

namespace {

TEST_F(HostRootTest, AFileAModuleAsksToOpenIsLoggedAsARequestAndNotOpened) {
  zylhost::ZylHost host;
  EXPECT_TRUE(CZylResource::OpenZylFile("C:\\ZylQor\\接收的文件\\报表.xls", "张三", 0));
  EXPECT_FALSE(CZylResource::OpenZylFile("", "张三", 0));

  std::vector<std::string> requests;
  for (const zylhost::HostEvent& event : host.Log().EventsOf(zylhost::HostEvent::Kind::Request))
    requests.push_back(event.subject + ": " + event.text);
  EXPECT_EQ(requests, std::vector<std::string>{
                          "OpenZylFile: path \"C:\\ZylQor\\接收的文件\\报表.xls\", title \"张三\" (recorded, not opened)"});
  host.Shutdown();
}

}  // namespace
