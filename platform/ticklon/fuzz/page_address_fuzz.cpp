// Addresses the page control reads from pages: the first line is the address of the page shown, the rest a
// link on it.  A link resolved against an http(s) page stays on http(s) unless it names its own scheme or
// drive, and the request target of any http(s) address can travel in a request line.
#include <algorithm>
#include <optional>
#include <string>

#include "ticklon/HttpPage.h"
#include "zyltest/FuzzSupport.h"

namespace {

bool MayTravelInARequestLine(const std::string& target) {
  return target.starts_with('/') && target.find('#') == std::string::npos && std::ranges::none_of(target, [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte <= 0x20 || byte >= 0x7F;
         });
}

}  // namespace

ZYL_FUZZ_TARGET(page_address)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string_view base = input.substr(0, lineEnd);
  const std::string_view link = input.substr(std::min(lineEnd + 1, input.size()));
  const std::string resolved = ticklon::ResolveAddress(base, link);
  const bool linkStandsAlone = link.find(':') != std::string_view::npos;
  if (ticklon::IsHttpAddress(base) && !linkStandsAlone)
    zyltest::FuzzRequire(ticklon::IsHttpAddress(resolved), "a link on an http page stays on http");
  for (const std::string_view address : {base, std::string_view(resolved)}) {
    if (const std::optional<ticklon::HttpTarget> target = ticklon::HttpTargetOf(address)) {
      zyltest::FuzzRequire(!target->host.empty() && target->port >= 1 && target->port <= 65535,
                           "a target has a host and a port");
      zyltest::FuzzRequire(MayTravelInARequestLine(target->pathAndQuery), "a target can travel in a request line");
    }
  }
  return 0;
}
