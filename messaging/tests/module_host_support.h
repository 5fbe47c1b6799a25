// The module's resource object driven by a host of the test's own, as the runner drives it, with a relay
// stand-in that keeps what the module sends to the relay.  One at a time: the resource object is one per
// process.  Tests make it inside a MurmeloRootTest, so the host's folders lie under the test's root.
#pragma once

#include <memory>
#include <string_view>

#include "core/ZylQorQQResource.h"
#include "host/ZylHost.h"
#include "panel/KivCtrlView.h"
#include "zyltest/RelayStandIn.h"
#include "zylfc/QorNode.h"

class ModuleUnderHost {
 public:
  static constexpr int kModuleId = 90000;
  static constexpr char kRoute[] = "000001";
  static constexpr char kUserId[] = "001001000001";

  ModuleUnderHost() {
    auto resource = std::make_unique<CZylQorQQResource>();
    m_resource = resource.get();
    if (!host.AddHostResource(kModuleId, "Murmelo", "", std::move(resource))) m_resource = nullptr;
    host.Start();
  }
  ~ModuleUnderHost() { host.Shutdown(); }
  ModuleUnderHost(const ModuleUnderHost&) = delete;
  ModuleUnderHost& operator=(const ModuleUnderHost&) = delete;

  // Logs in with the answer (GBK XML) on route kRoute as user kUserId; false when the XML doesn't load or
  // the host refuses the login.
  bool LogIn(std::string_view answerXml) {
    CQorNode answer;
    return answer.LoadXML(CString(answerXml)) && host.OpenUserDocument(&answer, kRoute, kUserId);
  }

  // Null when the host refused the object.
  CZylQorQQResource* Resource() const { return m_resource; }
  // The main panel the host made for the module; null before Start or when there is none.
  CKivCtrlView* Panel() const { return m_resource ? m_resource->GetQQDisplay(0) : nullptr; }

  CRelayStandIn relay;
  zylhost::ZylHost host;

 private:
  CZylQorQQResource* m_resource = nullptr;
};
