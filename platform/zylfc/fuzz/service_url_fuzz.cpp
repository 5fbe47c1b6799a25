// Web service addresses from login answers: the directory part is the address cut after a '/' (or the whole
// address with a '/' added when its path has none), it ends in '/', and it is its own directory part.
#include <cstdint>
#include <string>
#include <string_view>

#include "win/cstring.h"
#include "zylfc/ZylUrl.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(service_url)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const std::string address(input.substr(0, input.find('\0')));  // addresses reach the parser as C texts
  const CString directory = zylfc::ParseUrl(address.c_str());
  const std::string_view parsed(directory, static_cast<std::size_t>(directory.GetLength()));
  if (address.empty()) {
    zyltest::FuzzRequire(parsed.empty(), "an empty address has no directory");
    return 0;
  }
  zyltest::FuzzRequire(parsed.ends_with('/'), "a directory ends in '/'");
  const std::string_view kept = parsed.substr(0, parsed.size() - 1);
  zyltest::FuzzRequire(std::string_view(address).starts_with(kept), "the directory is taken from the address");
  zyltest::FuzzRequire(zylfc::ParseUrl(directory) == directory, "a directory is its own directory part");
  return 0;
}
