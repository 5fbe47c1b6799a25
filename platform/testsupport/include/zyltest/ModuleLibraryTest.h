// A module library as the host loads it: a host of the test's own in a private root with the client home,
// and what the host logged and what the module registered with it.  The host shuts down before the root goes.
//
//   class TickerraModuleTest : public zyltest::ModuleLibraryTest {
//    protected:
//     TickerraModuleTest() : ModuleLibraryTest("tickerra-module") {}
//   };
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/ZylHost.h"
#include "zylfc/HostRegistrations.h"
#include "zyltest/ClientHomeRoot.h"

namespace zyltest {

class ModuleLibraryTest : public ClientHomeRootTest {
 protected:
  using Kind = zylfc::HostRegistration::Kind;

  explicit ModuleLibraryTest(std::string_view prefix) : ClientHomeRootTest(prefix) {}

  void TearDown() override {
    host_.Shutdown();
    ClientHomeRootTest::TearDown();
  }

  // "id name" -> values of the registrations of one kind.
  static std::map<std::string, std::string> Registered(Kind kind) {
    std::map<std::string, std::string> found;
    for (const zylfc::HostRegistration& r : zylfc::HostRegistrations())
      if (r.kind == kind) found[std::to_string(r.id) + " " + r.name] = r.values;
    return found;
  }

  // "subject: text" of the host's log events of one kind.
  std::vector<std::string> LogTexts(zylhost::HostEvent::Kind kind) {
    std::vector<std::string> texts;
    for (const zylhost::HostEvent& event : host_.Log().EventsOf(kind))
      texts.push_back(event.subject + ": " + event.text);
    return texts;
  }

  zylhost::ZylHost host_;
};

}  // namespace zyltest
