// Do-nothing coverage hooks for every program and library of an instrumented build that is not a fuzz target.
//
// With -fsanitize-coverage=trace-pc,trace-cmp, g++ calls these from every basic block and comparison.  They are
// weak, so a fuzz target's engine (libFuzzer.a and EdgeCoverage.cpp) takes their place, and every program
// exports them, so the modules a program loads call the program's hooks.
#include <cstdint>

#define ZYL_COVERAGE_HOOK extern "C" __attribute__((weak, no_sanitize_coverage, visibility("default"))) void

ZYL_COVERAGE_HOOK __sanitizer_cov_trace_pc() {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_cmp2(std::uint16_t, std::uint16_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_cmp4(std::uint32_t, std::uint32_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_cmp8(std::uint64_t, std::uint64_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_const_cmp2(std::uint16_t, std::uint16_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_const_cmp4(std::uint32_t, std::uint32_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_const_cmp8(std::uint64_t, std::uint64_t) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_cmpf(float, float) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_cmpd(double, double) {}
ZYL_COVERAGE_HOOK __sanitizer_cov_trace_switch(std::uint64_t, std::uint64_t*) {}

#undef ZYL_COVERAGE_HOOK
