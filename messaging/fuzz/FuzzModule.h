// The module under a host of the fuzz target's own, made once and never destroyed: its windows belong to a
// thread queue that is gone at exit.
#pragma once

#include <functional>
#include <memory>

#include "core/ZylQorQQResource.h"
#include "host/ZylHost.h"
#include "panel/KivCtrlView.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"

// The resource object, with its main panel made.
inline CZylQorQQResource& FuzzModule() {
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
