// The information module "RiriZir", as far as the messaging module asks it: it hears of offline fetches,
// information notices, information-sort answers and refreshes, and does nothing with them here.
//
// | code       | wParam                                        | lParam | buffer | result |
// |------------|-----------------------------------------------|--------|--------|--------|
// | 0x30003051 | 0 (the offline fetch, also called directly)   | 0      | none   | 1      |
// | 0x30003053 | CString* of an information notice, or 0       | 0      | none   | 1      |
// | 0x30003055 | CResponse* of an "InfoSort!GetChildren" answer | 0      | none   | 1      |
// | 0x30003058 | 0 (an information refresh)                    | 0      | none   | 1      |
//
// Every call is noted in the host log and answered 1, whatever its code: the notice with its text, the answer
// with its name and its tree as XML (a failed answer with its error text), any other code with its wParam.
#pragma once

#include "zylfc/ZylResource.h"

namespace zylhost {

class HostLog;

inline constexpr char kRiriZirName[] = "RiriZir";
constexpr int kRiriZirId = 102;
constexpr int kRiriZirOfflineFetch = 0x30003051;
constexpr int kRiriZirNotice = 0x30003053;
constexpr int kRiriZirInfoSortAnswer = 0x30003055;
constexpr int kRiriZirRefresh = 0x30003058;

class CRiriZirResource : public CZylResource {
  DECLARE_DYNAMIC(CRiriZirResource)

 public:
  explicit CRiriZirResource(HostLog* log = nullptr);

  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char** out) override;

 private:
  HostLog* m_log;
};

}  // namespace zylhost
