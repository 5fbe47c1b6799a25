// Preconditions that the code states in prose ("owner thread only") are checked in the sanitize build:
// ZYL_EXPECT(condition, "what must hold") logs the failure with its place and aborts.  Elsewhere it
// compiles to nothing and the condition is not evaluated, so it must have no effect the program needs.
#pragma once

#ifdef ZYL_CHECK_EXPECTATIONS
#define ZYL_EXPECT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::win::detail::ExpectationFailed(#condition, message, __FILE__, __LINE__))
#else
#define ZYL_EXPECT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

namespace win::detail {

[[noreturn]] void ExpectationFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace win::detail
