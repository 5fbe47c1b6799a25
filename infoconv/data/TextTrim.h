// Removing spaces from the ends of a NUL-terminated text, in place.  Only the space character counts.
#pragma once

namespace sifterra {

void TrimLeft(char* text);
void TrimRight(char* text);
// TrimLeft, then TrimRight.
void TrimSpaces(char* text);

}  // namespace sifterra
