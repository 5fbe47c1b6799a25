// Fixed-width text fields: the char[N] members of records that hold GBK text.
//
// A field holds its text followed by a NUL.  Copies into a field cut long text at a character boundary (see
// GbkCharLength), so a character is never split, and clear the rest of the field, so a record's bytes never
// carry what was there before.  Reads stop at the end of the field even when it holds no NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// The longest prefix of text that is at most maxBytes long and does not end inside a character.
std::string_view CutAtCharBoundary(std::string_view text, std::size_t maxBytes);

// Copies text into a field of fieldSize bytes: at most fieldSize - 1 bytes of it, cut as CutAtCharBoundary,
// then NUL up to the end of the field.  text may overlap the field.  A field of size 0 is left untouched.
// Returns the number of text bytes stored, so a caller can tell that the text was cut.
std::size_t CopyToField(char* field, std::size_t fieldSize, std::string_view text);

template <std::size_t N>
std::size_t CopyToField(char (&field)[N], std::string_view text) {
  return CopyToField(field, N, text);
}

// The text of a field: its bytes up to the first NUL, or all fieldSize bytes when it has none.
std::string FieldText(const char* field, std::size_t fieldSize);

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

}  // namespace win
