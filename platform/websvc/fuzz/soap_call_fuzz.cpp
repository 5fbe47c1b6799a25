// Requests sent to the web-service stand-in: the first line is the SOAPAction header, the rest the body.  An
// accepted request names an operation that can only name a file of the fixture folder.
#include <algorithm>
#include <optional>
#include <string>

#include "websvc/SoapCall.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(soap_call)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string_view soapAction = input.substr(0, lineEnd);
  const std::string_view body = input.substr(std::min(lineEnd + 1, input.size()));
  std::string reason;
  const std::optional<std::string> operation = zylwebsvc::OperationOfRequest(soapAction, body, reason);
  zyltest::FuzzRequire(operation ? zylwebsvc::IsOperationName(*operation) : !reason.empty(),
                       "an accepted operation is a plain name, a refused request has its reason");
  return 0;
}
