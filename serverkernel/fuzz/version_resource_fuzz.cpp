// Program files of the upgrade list: the version resource read from a PE image.
#include "VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keelbrin::ReadVersionResource({data, size});
  return 0;
}
