/*
 * Answers the workbench task code with 1 and passes other codes on to the base resource.
 */
#include "host/WorkbenchResource.h"

#include <string>

#include "host/HostLog.h"

namespace zylhost {

IMPLEMENT_DYNAMIC(CWorkbenchResource, CZylResource)

CWorkbenchResource::CWorkbenchResource(HostLog* log) : m_log(log) {}

LONG CWorkbenchResource::ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) {
  if (code != kWorkbenchTask) return CZylResource::ResourceData(code, wParam, lParam, buffer, length, out);
  // The log may be null; the task is answered all the same.
  if (m_log) m_log->Add(HostEvent::Kind::Request, kWorkbenchName, "code 0x30003001, wParam " + std::to_string(wParam));
  return 1;
}

}  // namespace zylhost
