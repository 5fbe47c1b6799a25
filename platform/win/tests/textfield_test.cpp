/*
 * Checks the helpers that copy text into fixed-size char fields, read it back and cut it to a byte
 * limit without splitting a multi-byte character. The cases count bytes: a Chinese character here
 * takes two, and one case uses a four-byte character. CopyToField keeps a byte for the NUL, while
 * CutAtCharBoundary may use the whole limit.
 */
#include "win/textfield.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

struct CopyCase {
  const char* name;
  std::size_t fieldSize;
  std::string_view text;
  std::string_view stored;
};

TEST(TextField, CopyStoresNulTerminatedTextCutAtCharacterBoundaryAndClearsTheRest) {
  const CopyCase cases[] = {
      {"ascii", 8, "abc", "abc"},
      {"exact fit", 4, "abc", "abc"},
      {"ascii cut", 4, "abcdef", "abc"},
      {"chinese", 8, "中文", "中文"},
      {"chinese exact fit", 5, "中文", "中文"},
      {"cut would split a character", 4, "中文", "中"},
      {"cut would split after ascii", 5, "a中文", "a中"},
      {"no room for a character", 2, "中", ""},
      {"cut would split a four-byte character", 5, "a\x81\x30\x81\x30", "a"},
      {"empty", 4, "", ""},
      {"one byte field", 1, "abc", ""},
  };
  for (const CopyCase& c : cases) {
    std::array<char, 16> memory;
    // The X filling exposes both a write past the field and a tail left uncleared. For 中文 in a
    // field of 4, the 16 bytes must be 中, two NULs and twelve X.
    memory.fill('X');
    const std::size_t stored = win::CopyToField(memory.data(), c.fieldSize, c.text);

    std::string expected(c.stored);
    expected.resize(c.fieldSize, '\0');
    expected.resize(memory.size(), 'X');  // nothing written past the field
    EXPECT_EQ(std::string(memory.data(), memory.size()), expected) << c.name;
    EXPECT_EQ(stored, c.stored.size()) << c.name;
  }
}

TEST(TextField, ArrayFormUsesTheWholeArray) {
  struct Record {
    char name[6];
    char next[4];
  } record{};
  // Six bytes leave five for text. After "ab中" only one of them is free, so 文 is dropped and four
  // bytes are stored.
  EXPECT_EQ(win::CopyToField(record.name, "ab中文"), 4u);
  EXPECT_EQ(win::FieldText(record.name), "ab中");
  EXPECT_EQ(win::FieldText(record.next), "");
}

TEST(TextField, ZeroSizeFieldIsLeftAlone) {
  char byte = 'X';
  EXPECT_EQ(win::CopyToField(&byte, 0, "abc"), 0u);
  EXPECT_EQ(byte, 'X');
}

TEST(TextField, CopyMayTakeTextFromTheFieldItself) {
  char field[8] = "abcdef";
  // The source overlaps the destination, so clearing the field before copying would wipe the text.
  win::CopyToField(field, std::string_view(field + 2));
  EXPECT_EQ(win::FieldText(field), "cdef");
}

TEST(TextField, ReadStopsAtNulOrAtTheEndOfAnUnterminatedField) {
  struct Record {
    char name[4];
    char next[4];
  };
  const Record terminated{{'a', 'b', '\0', 'z'}, {'n', 'e', 'x', '\0'}};
  // There is no NUL in name: a read past its four bytes would run on into next and give "abcdnex".
  const Record unterminated{{'a', 'b', 'c', 'd'}, {'n', 'e', 'x', '\0'}};
  const Record empty{{'\0', 'b', 'c', 'd'}, {'n', 'e', 'x', '\0'}};
  EXPECT_EQ(win::FieldText(terminated.name), "ab");
  EXPECT_EQ(win::FieldText(unterminated.name), "abcd");
  EXPECT_EQ(win::FieldText(empty.name), "");
  EXPECT_EQ(win::FieldText(unterminated.name, 2), "ab");
}

TEST(TextField, CutKeepsDoubleByteCharactersWhole) {
  const struct {
    std::string_view text;
    std::size_t maxBytes;
    std::string_view expected;
  } cases[] = {
      {"中文", 3, "中"},
      {"中文", 4, "中文"},
      {"a中", 2, "a"},
      {"abc", 0, ""},
      {"a\xD6", 2, "a\xD6"},  // short enough: kept as it is, even when it ends in a lone lead byte
      {"a\xD6", 1, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::CutAtCharBoundary(c.text, c.maxBytes), c.expected) << c.text;
}

}  // namespace
