// Coverage for libFuzzer from code that g++ instrumented with -fsanitize-coverage=trace-pc.
//
// g++ calls __sanitizer_cov_trace_pc at the start of every basic block.  Each call counts the edge from the
// previous block into one of a fixed number of counters (two edges may share one).  The counters live in
// the section libFuzzer reads as extra counters: it clears them before each input and takes every counter
// that moved, by the size of the move, as coverage of that input.
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kEdgeCounters = 1u << 16;

thread_local std::uintptr_t previousBlock = 0;

}  // namespace

alignas(64) __attribute__((section("__libfuzzer_extra_counters"), used))
std::uint8_t zylFuzzEdgeCounters[kEdgeCounters];

// Never instrumented itself, or every call would call it again.
extern "C" __attribute__((no_sanitize_coverage, no_sanitize("address", "undefined"))) void
__sanitizer_cov_trace_pc() {
  const auto block = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  std::uint8_t& counter = zylFuzzEdgeCounters[(block ^ previousBlock) % kEdgeCounters];
  previousBlock = block >> 1;
  if (counter != UINT8_MAX) ++counter;
}

// g++'s trace-cmp also reports comparisons of floating-point numbers, which libFuzzer has no use for.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
