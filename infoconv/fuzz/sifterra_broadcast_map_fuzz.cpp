// The networks' broadcast addresses in the module's settings file: every network ends up either with an
// address its whole line gives (a broadcast address, or any with ",unicast") or among those reported unmapped.
#include <filesystem>
#include <string>

#include "data/IpxBroadcast.h"
#include "data/SifterraSettings.h"
#include "win/profile.h"
#include "zyltest/FuzzSupport.h"

// Maps the networks from the input, then reads each mapped network's line again on its own and
// compares the two results.
ZYL_FUZZ_TARGET(sifterra_broadcast_map)(const std::uint8_t* data, std::size_t size) {
  constexpr char kSettings[] = "C:\\ZylQor\\zylconfig\\Sifterra.INI";
  std::filesystem::create_directories(zyltest::FuzzRoot() / "c" / "zylqor" / "zylconfig");
  zyltest::WriteFuzzFile(kSettings, zyltest::FuzzText({data, size}));
  sifterra::IpxTargets targets;
  targets.networkCount = sifterra::kMaxIpxNetworks;
  // Gives each network a different last byte, 0x0a for the first and 0x0b for the second, so each
  // one looks up its own line.
  for (int i = 0; i < targets.networkCount; ++i) targets.networks[i] = {0, 0, 0, static_cast<BYTE>(0x0a + i)};
  const std::size_t unmapped = sifterra::MapIpxNetworks(kSettings, targets).size();
  std::size_t mapped = 0;
  for (int i = 0; i < targets.networkCount; ++i) {
    const std::optional<std::uint32_t> address = SockIpxNetworkAddress(targets.networks[i]);
    if (!address) continue;
    ++mapped;
    // Twice the longest permitted line, so a longer one shows up as a length above the limit and
    // is not cut to a size that looks valid.
    char line[2 * sifterra::kLongestBroadcastMapLine] = {};
    const DWORD length = GetPrivateProfileStringA(sifterra::kBroadcastMapSection,
                                                  sifterra::IpxNetworkText(targets.networks[i]).c_str(), "", line,
                                                  sizeof line, kSettings);
    zyltest::FuzzRequire(length <= sifterra::kLongestBroadcastMapLine, "a mapped network's line is whole");
    const std::optional<sifterra::BroadcastTarget> target = sifterra::ParseBroadcastTarget(line);
    zyltest::FuzzRequire(target && target->address == *address, "a mapped network has the address of its line");
    // An address that is no broadcast address is accepted only if its line asks for unicast.
    zyltest::FuzzRequire(target->unicast || SockIsBroadcastAddress(*address),
                         "only a broadcast address without unicast");
  }
  // Mapped networks are counted by lookup and unmapped ones by the returned list, so a network
  // missing from both, or present in both, upsets the sum.
  zyltest::FuzzRequire(mapped + unmapped == static_cast<std::size_t>(targets.networkCount),
                       "every network accounted for");
  return 0;
}
