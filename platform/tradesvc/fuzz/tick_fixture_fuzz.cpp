// Tick fixtures as the stand-ins read them: every tick taken is in time order with its bid and ask in order.
#include <string>
#include <vector>

#include "tradesvc/Ticks.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(tick_fixture)(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> problems;
  const std::vector<tradesvc::Tick> ticks = tradesvc::ReadTicks(zyltest::FuzzText({data, size}), problems);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    zyltest::FuzzRequire(ticks[i].bid > 0 && ticks[i].ask >= ticks[i].bid, "a tick's bid and ask are in order");
    zyltest::FuzzRequire(i == 0 || ticks[i - 1].atMs <= ticks[i].atMs, "ticks are in time order");
  }
  tradesvc::TickTape tape(ticks, 0);
  zyltest::FuzzRequire(tape.TakeDue(UINT32_MAX).size() == ticks.size(), "every tick falls due");
  return 0;
}
