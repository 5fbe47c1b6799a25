// Login answers from the server taken by the messaging module: the own record, the service addresses told to
// the relay, the custom face written once.  Whatever the answer, nothing crashes and the birthday keeps at
// most ten bytes.
#include <memory>

#include "core/ZylQorQQResource.h"
#include "host/ZylHost.h"
#include "panel/KivCtrlView.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"

namespace {

// The module under a host, made once and never destroyed: its windows belong to a thread queue that is gone
// at exit.
CZylQorQQResource& Resource() {
  static CZylQorQQResource& resource = [] {
    zyltest::FuzzRoot();
    zylfc::SetClientHome("C:\\ZylQor");
    auto* host = new zylhost::ZylHost;
    host->AddHostResource(90000, "Murmelo", "", std::make_unique<CZylQorQQResource>());
    host->Start();
    CZylQorQQResource* made = CZylQorQQResource::GetResource();
    if (!made || !made->GetQQDisplay(1)) zyltest::FuzzSetupFailed("the module and its main panel");
    return std::ref(*made);
  }();
  return resource;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CZylQorQQResource& resource = Resource();
  CQorNode answer;
  if (!answer.LoadXML(CString(zyltest::FuzzText({data, size})))) return 0;
  resource.OnZylQorServerSet(&answer, 0);
  // What the login posted (the status blink, the queue) is handled, so nothing piles up.
  for (MSG message{}; ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) ::DispatchMessageA(&message);
  const DIRode& own = resource.GetQQDisplay(0)->m_myInfo;
  zyltest::FuzzRequire(own.strBirthday.GetLength() <= 10, "the birthday keeps at most ten bytes");
  return 0;
}
