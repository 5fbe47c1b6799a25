// The entry points libFuzzer calls in a fuzz program of several targets: the target is picked once, by the
// name the program was started under (the target's link to the program), and runs every input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zyltest/FuzzTarget.h"

namespace {

struct RegisteredFuzzTarget {
  const char* name;
  zyltest::FuzzEntry entry;
};

// A function's static, so that it exists before the first registrar of any source runs.
std::vector<RegisteredFuzzTarget>& RegisteredFuzzTargets() {
  static std::vector<RegisteredFuzzTarget> targets;
  return targets;
}

zyltest::FuzzEntry pickedFuzzEntry = nullptr;

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

zyltest::FuzzTargetRegistrar::FuzzTargetRegistrar(const char* name, FuzzEntry entry) {
  RegisteredFuzzTargets().push_back({name, entry});
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
  const char* started = BaseName((*argv)[0]);
  for (const RegisteredFuzzTarget& target : RegisteredFuzzTargets()) {
    if (std::strcmp(target.name, started) == 0) {
      pickedFuzzEntry = target.entry;
      return 0;
    }
  }
  std::fprintf(stderr, "%s: no fuzz target is named \"%s\"; start the program as one of its targets:", (*argv)[0],
               started);
  for (const RegisteredFuzzTarget& target : RegisteredFuzzTargets()) std::fprintf(stderr, " %s", target.name);
  std::fprintf(stderr, "\n");
  std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pickedFuzzEntry(data, size);
}
