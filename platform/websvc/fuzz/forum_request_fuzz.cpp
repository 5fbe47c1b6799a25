// Requests to the web-service stand-in's forum post store: the input is the request's body, sent twice.  Only
// SendMsgToSvr is answered; a post it takes is kept once, and the same post again gets the same id.
#include <optional>
#include <string>

#include "websvc/ForumService.h"
#include "websvc/SoapAnswerWriter.h"
#include "websvc/SoapCall.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(forum_request)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const std::optional<zylwebsvc::SoapCall> call = zylwebsvc::ReadSoapCall("", zyltest::FuzzText({data, size}), reason);
  if (!call) return 0;
  zylwebsvc::ForumService service;
  service.Keep();
  const std::optional<zylwebsvc::MailAnswer> first = service.Answer(*call);
  zyltest::FuzzRequire(first.has_value() == (call->operation == "SendMsgToSvr"), "only the post is answered");
  if (!first || first->fault) return 0;
  const std::optional<zylwebsvc::MailAnswer> again = service.Answer(*call);
  zyltest::FuzzRequire(again && again->outputs == first->outputs, "the same post again gets the same answer");
  zyltest::FuzzRequire(service.Posts().size() == (first->outputs.front().second == "true" ? 1u : 0u),
                       "a post taken is kept once");
  zylwebsvc::AnswerBody(call->operation, first->outputs);
  return 0;
}
