// The texts callers hand the kernel as C strings, where a null pointer stands for the empty text.
#pragma once

#include <string_view>

namespace keelbrin {

inline std::string_view TextOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace keelbrin
