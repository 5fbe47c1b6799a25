// Named memory of the test's own: the view maps the broadcast store by name, and test programs running side
// by side must not meet in it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <string>

#include "data/BroadcastStore.h"
#include "win/filemapping.h"

namespace sifterra_test {

class PrivateMappingScope {
 public:
  PrivateMappingScope() {
    static std::atomic<int> made{0};
    win::SetNamedMappingScope("sifterra-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
  }
  ~PrivateMappingScope() {
    win::UnlinkNamedMapping(sifterra::kBroadcastMemoryName);
    win::SetNamedMappingScope("zyl-" + std::to_string(::geteuid()));
  }
  PrivateMappingScope(const PrivateMappingScope&) = delete;
  PrivateMappingScope& operator=(const PrivateMappingScope&) = delete;
};

}  // namespace sifterra_test
