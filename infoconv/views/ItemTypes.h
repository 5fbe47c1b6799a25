// The item types that the view's dispatch and the view itself tell apart.
#pragma once

namespace sifterra {

// The holdings by security: RunConverter sends their end report.
inline constexpr int kTypeFundHoldings = 103;
inline constexpr int kTypeInfoText = 202;
inline constexpr int kTypeInfoLinks = 203;
// The brokers' items: one converter serves the whole range.
inline constexpr int kTypeBrokerFirst = 300;
inline constexpr int kTypeBrokerLast = 399;

}  // namespace sifterra
