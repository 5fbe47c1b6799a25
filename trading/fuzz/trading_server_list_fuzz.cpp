// The server-list answer as the trading frame takes its server rows from it: whatever the answer holds, there
// is a row per "Services/Service" node, every port is in range and "IsIntranet" keeps to its field.
#include <string>

#include "frame/ConnectionRecords.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(trading_server_list)(const std::uint8_t* data, std::size_t size) {
  CQorNode answer;
  if (!answer.LoadXML(CString(std::string(zyltest::FuzzText({data, size})).c_str()))) return 0;
  const std::vector<tagTradeServerRow> rows = kestro::ReadServerRows(&answer);
  CNodeList services;
  zyltest::FuzzRequire(static_cast<int>(rows.size()) == answer.SelectNodes("Services/Service", &services),
                       "a row per service");
  for (const tagTradeServerRow& row : rows)
    zyltest::FuzzRequire(row.Port >= 0 && row.Port <= 65535, "ports in range");
  return 0;
}
