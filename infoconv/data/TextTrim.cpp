/*
 * Strips edge spaces inside the caller's writable buffer, ignoring null.
 */
#include "data/TextTrim.h"

#include <cstring>

namespace sifterra {

void TrimLeft(char* text) {
  if (!text) return;
  std::size_t start = 0;
  while (text[start] == ' ') ++start;
  // The ranges overlap, hence memmove; + 1 carries the terminator along.
  if (start > 0) std::memmove(text, text + start, std::strlen(text + start) + 1);
}

void TrimRight(char* text) {
  if (!text) return;
  std::size_t end = std::strlen(text);
  while (end > 0 && text[end - 1] == ' ') --end;
  // For "ab  ", end drops from 4 to 2.
  text[end] = '\0';
}

void TrimSpaces(char* text) {
  TrimLeft(text);
  TrimRight(text);
}

}  // namespace sifterra
