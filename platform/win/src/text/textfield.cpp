/*
 * Stores text in fixed-size char fields, cutting it only between whole GBK characters, and reads
 * it back.
 */
#include "win/textfield.h"

#include <cstring>

#include "win/gbk.h"

namespace win {

std::string_view CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = 0;
  while (end < maxBytes) {
    const std::size_t next = end + GbkCharLength(text, end);
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

std::size_t CopyToField(char* field, std::size_t fieldSize, std::string_view text) {
  if (fieldSize == 0) return 0;
  // One byte is reserved for the terminator: two double-byte characters in a 4-byte field leave 3
  // usable bytes, so one character is stored and two zeros follow.
  const std::string_view stored = CutAtCharBoundary(text, fieldSize - 1);
  if (!stored.empty()) std::memmove(field, stored.data(), stored.size());
  std::memset(field + stored.size(), 0, fieldSize - stored.size());
  return stored.size();
}

std::string FieldText(const char* field, std::size_t fieldSize) {
  const void* nul = std::memchr(field, '\0', fieldSize);
  const std::size_t length = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : fieldSize;
  return std::string(field, length);
}

}  // namespace win
