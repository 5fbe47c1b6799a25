// Login answers from the server taken by the mail module's resource object: the identity, the mail service's
// address and the mail token.  Whatever the answer, nothing crashes, the address is either empty or the
// service's, and the token is either not made or a whole digest.
#include <string_view>

#include "core/PostwickResource.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(mail_login_answer)(const std::uint8_t* data, std::size_t size) {
  // Under no host: there is no mail frame, the relay is not found and the settings file is missing.
  static CPostwickResource resource;
  CQorNode answer;
  if (!answer.LoadXML(CString(zyltest::FuzzText({data, size})))) return 0;
  resource.m_strMailServiceUrl.Empty();
  resource.m_strToken.Empty();
  resource.OnZylQorServerSet(&answer, 0);
  zylfc::ClearNotices();  // so they don't pile up over the run
  const std::string_view address = resource.m_strMailServiceUrl.GetString();
  zyltest::FuzzRequire(address.empty() || address.ends_with("/EmailInfo.asmx"), "the address is the service's");
  const int tokenLength = resource.m_strToken.GetLength();
  zyltest::FuzzRequire(tokenLength == 0 || tokenLength == 32, "the token is a whole digest");
  return 0;
}
