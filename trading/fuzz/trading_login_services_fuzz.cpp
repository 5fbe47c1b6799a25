// The login answer's services as the trading plug-in takes its servers from them: whatever the answer holds,
// there are no more servers than services, each text ends within its field, and a later answer without
// services leaves none.
#include <cstring>

#include "core/KestroResource.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(trading_login_services)(const std::uint8_t* data, std::size_t size) {
  CQorNode answer;
  if (!answer.LoadXML(CString(std::string(zyltest::FuzzText({data, size})).c_str()))) return 0;
  CKestro_Resource resource;
  resource.OnZylQorServerSet(&answer, 0);
  CNodeList services;
  const int serviceCount = answer.SelectNodes("Services/Service", &services);
  zyltest::FuzzRequire(resource.m_nServerCount >= 0 && resource.m_nServerCount <= serviceCount,
                       "no more servers than services");
  for (int i = 0; i < resource.m_nServerCount; ++i) {
    const tagTradeServer& server = resource.m_pServers[i];
    zyltest::FuzzRequire(std::memchr(server.IP, '\0', sizeof server.IP) && std::memchr(server.Name, '\0', sizeof server.Name),
                         "every text ends within its field");
  }
  CQorNode empty("Answer");
  resource.OnZylQorServerSet(&empty, 0);
  zyltest::FuzzRequire(resource.m_nServerCount == 0, "an answer without services leaves no servers");
  return 0;
}
