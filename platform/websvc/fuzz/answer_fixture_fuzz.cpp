// Answer fixtures of the web-service stand-in.  Whatever is accepted can be written as an answer.
#include <string>

#include "websvc/AnswerFixture.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(answer_fixture)(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const auto outputs = zylwebsvc::ReadAnswerFixture(zyltest::FuzzText({data, size}), reason);
  zyltest::FuzzRequire(outputs || !reason.empty(), "a refused fixture has its reason");
  if (outputs) zylwebsvc::AnswerBody("Op", *outputs);
  return 0;
}
