/*
 * Calls ShellExecute while a host is alive and compares the request events in the host's log with
 * the programs and arguments given. The recorded shell requests are cleared before and after, so
 * that those of another test do not mix in.
 */
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/ZylHost.h"
#include "host_test_support.h"
#include "win/shell.h"
#include "win/window.h"

namespace {

TEST_F(HostRootTest, ALinkOpenedWithAProgramIsLoggedAsOneArgumentAndNotRun) {
  zylhost::ZylHost host;
  win::ClearShellRequests();
  // Spaces, quotes and shell characters show that the argument is logged as one unchanged text.
  const char* link = "http://example.com/a b?x=\"1\"&y=2;rm -rf";
  ShellExecute(nullptr, "open", "explorer", link, "", SW_SHOWNORMAL);
  ShellExecute(nullptr, "open", "C:\\ZylQor\\接收的文件\\报表.xls", nullptr, nullptr, SW_SHOW);

  std::vector<std::string> requests;
  for (const zylhost::HostEvent& event : host.Log().EventsOf(zylhost::HostEvent::Kind::Request))
    requests.push_back(event.subject + ": " + event.text);
  EXPECT_EQ(requests, (std::vector<std::string>{
                          "ShellExecute: open \"explorer\" with \"" + std::string(link) + "\" (recorded, not run)",
                          "ShellExecute: open \"C:\\ZylQor\\接收的文件\\报表.xls\" (recorded, not run)"}));
  host.Shutdown();
  win::ClearShellRequests();
}

}  // namespace
