// A request frame as a client sends it: decoded, and its text read as a search condition; a condition that is
// read gives a keyword no longer than the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SearchCondition.h"
#include "qorframes/QorFrames.h"
#include "zyltest/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<qorframes::RequestFrame> request = qorframes::DecodeRequest(bytes);
  if (!request) return 0;
  zyltest::FuzzRequire(qorframes::DecodeRequest(qorframes::EncodeRequest(*request))->xml == request->xml,
                       "a request survives its encoding");
  std::string whyNot;
  if (const auto condition = qorserver::ParseSearchCondition(request->xml, whyNot))
    zyltest::FuzzRequire(condition->keyword.size() <= request->xml.size(), "the keyword lies within the text");
  return 0;
}
