// Page requests sent to the web-service stand-in: the input is the page name (the request's path after the
// page folder, decoded), a '?' and the query.  Every fixture name it may be answered from is a plain file name
// of the page folder, ending with the page's own fixture.
#include <algorithm>
#include <string>
#include <vector>

#include "websvc/PageFixtures.h"
#include "win/path.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(page_request)(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zyltest::FuzzText({data, size});
  const std::size_t queryStart = std::min(input.find('?'), input.size());
  const std::string_view name = input.substr(0, queryStart);
  const std::string_view query = input.substr(std::min(queryStart + 1, input.size()));
  const std::vector<std::string> fixtures = zylwebsvc::PageFixtureNames(name, query);
  zyltest::FuzzRequire(
      std::ranges::all_of(fixtures, [](const std::string& fixture) { return win::IsPlainFileName(fixture); }),
      "every fixture is a plain file name");
  zyltest::FuzzRequire(fixtures.empty() == !win::IsPlainFileName(name), "only page names have fixtures");
  return 0;
}
