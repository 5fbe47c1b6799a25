// The POSITION of a walk over a list kept in a vector: the index plus one, so null stays "no more".
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace zylfc {

inline POSITION PositionOfIndex(std::size_t index) {
  return reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(index + 1));
}

inline std::size_t IndexOfPosition(POSITION position) {
  return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(position)) - 1;
}

}  // namespace zylfc
