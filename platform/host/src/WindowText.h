// Inside the host library: a window's text as it stands.
#pragma once

#include <string>

#include "win/window.h"

namespace zylhost {

// The caption of a window (GBK); "" for no window.
inline std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace zylhost
