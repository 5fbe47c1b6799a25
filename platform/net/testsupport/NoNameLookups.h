// Host names in fuzz inputs are never looked up: every name is unknown, so no input reaches a name server and
// only numeric addresses (loopback, in the namespace fuzz.sh runs the targets in) are connected to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/Socket.h"

inline void LookUpNoNames() {
  [[maybe_unused]] static const bool resolverSet = [] {
    SockSetResolver([](const std::string&) -> std::optional<std::uint32_t> { return std::nullopt; });
    return true;
  }();
}
