// A fuzz target's entry.  The targets of one fuzz/ folder are one program, and each target is a link to it
// named after the target: started under a target's name, the program runs that target alone.
//
//   ZYL_FUZZ_TARGET(http_download)(const std::uint8_t* data, std::size_t size) { ...; return 0; }
//
// defines the entry and registers it under its name at static initialisation.  The program's
// LLVMFuzzerInitialize (platform/testsupport/fuzz/FuzzTargets.cpp) picks the target by the name it was started
// under; a name that is no target's ends the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyltest {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTargetRegistrar {
  FuzzTargetRegistrar(const char* name, FuzzEntry entry);
};

}  // namespace zyltest

#define ZYL_FUZZ_TARGET(name)                                                                          \
  static int ZylFuzzEntry_##name(const std::uint8_t* data, std::size_t size);                          \
  static const ::zyltest::FuzzTargetRegistrar zylFuzzRegistrar_##name{#name, ZylFuzzEntry_##name};    \
  static int ZylFuzzEntry_##name
