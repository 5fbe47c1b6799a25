/*
 * Stores modules' strings by number and copies them out through LoadStringA, which treats an
 * unregistered number as an empty text and returns 0.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "ui/numbered_resources.h"
#include "win/bitmap.h"

namespace {

win::detail::NumberedResources<std::string>& Strings() {
  static auto* strings = new win::detail::NumberedResources<std::string>;  // never destroyed, like every table
  return *strings;
}

}  // namespace

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  const std::string text = Strings().Find(instance, id).value_or(std::string());
  // One byte is kept for the terminator: a 10-byte text with max 4 copies 3 bytes and returns 3.
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(max - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

namespace win {

void RegisterStringResource(HINSTANCE module, UINT id, std::string text) {
  Strings().Register(module, id, std::move(text));
}

}  // namespace win
