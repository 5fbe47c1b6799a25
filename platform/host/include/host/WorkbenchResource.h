// The personal workbench module "VERaraduvidi", as far as modules ask it: it hears of task messages.
//
// | code       | wParam                  | lParam | buffer | result |
// |------------|-------------------------|--------|--------|--------|
// | 0x30003001 | the task message's data | 0      | none   | 1      |
//
// Code 0x30003001 is noted in the host log with its wParam, and answered 1; other codes get the base's
// answer (-1, "not supported").
#pragma once

#include "zylfc/ZylResource.h"

namespace zylhost {

class HostLog;

inline constexpr char kWorkbenchName[] = "VERaraduvidi";
constexpr int kWorkbenchId = 110;
constexpr int kWorkbenchTask = 0x30003001;

class CWorkbenchResource : public CZylResource {
  DECLARE_DYNAMIC(CWorkbenchResource)

 public:
  explicit CWorkbenchResource(HostLog* log = nullptr);

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  HostLog* m_log;
};

}  // namespace zylhost
