/*
 * Checks CString and CStringArray on text in a double-byte code page, where one character can take
 * two bytes and lengths and indexes count bytes. The recurring risk is a second byte that equals
 * an ASCII character, so searching, replacing, trimming and case changes must step by whole
 * characters. The other tests cover clamped or throwing indexes, text that aliases its own
 * arguments, and direct buffer access. Each test builds its own objects, so the order of the tests
 * does not matter.
 */
#include "win/cstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Double-byte characters whose second byte is an ASCII character: 淺 = 9C 5C ('\\'), 乗 = 81 5C ('\\'),
// 丄 = 81 41 ('A'), 乤 = 81 61 ('a'), 東 = 96 7C ('|').
static_assert(sizeof("淺") == 3 && "淺"[1] == '\\');
// Compilation stops here if narrow literals are not in the double-byte code page. In UTF-8, for
// example, 丄 is E4 B8 84, so its second byte is not 'A' and the cases below would no longer test
// second bytes.
static_assert("丄"[1] == 'A' && "乤"[1] == 'a' && "東"[1] == '|');

TEST(CStringBasics, ConstructionAndElementAccess) {
  EXPECT_EQ(CString(nullptr), "");
  EXPECT_EQ(CString('x', 3), "xxx");
  EXPECT_EQ(CString('x', -1), "");
  EXPECT_EQ(CString("abcdef", 3), "abc");
  EXPECT_EQ(CString("ab\0cd", 5), "ab");  // a field's text stops at its NUL
  EXPECT_EQ(CString(std::string_view("abcdef").substr(2, 2)), "cd");
  // Length is in bytes: two characters of two bytes each give 4.
  EXPECT_EQ(CString(std::string("中文")).GetLength(), 4);

  CString text("abc");
  EXPECT_EQ(text.GetAt(0), 'a');
  EXPECT_EQ(text[2], 'c');
  // The index equal to the length reads the terminating NUL, but SetAt refuses that same index
  // below, so the terminator cannot be overwritten.
  EXPECT_EQ(text.GetAt(3), '\0');
  EXPECT_THROW(text.GetAt(4), std::out_of_range);
  EXPECT_THROW(text.GetAt(-1), std::out_of_range);
  text.SetAt(1, 'X');
  EXPECT_EQ(text, "aXc");
  EXPECT_THROW(text.SetAt(3, 'd'), std::out_of_range);
  EXPECT_STREQ(static_cast<LPCSTR>(text), "aXc");
  text.Empty();
  EXPECT_TRUE(text.IsEmpty());
}

TEST(CStringBasics, ComparisonsAndConcatenation) {
  const CString abc("abc");
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE("abc" == abc);
  EXPECT_TRUE(abc != CString("abd"));
  EXPECT_TRUE(abc < CString("abd"));
  EXPECT_TRUE(abc < "b");
  // 'z' is 7A and the first byte of 中 is D6. As a signed char D6 would be negative and sort before
  // 'z'.
  EXPECT_TRUE(CString("z") < "中");  // bytes compare unsigned
  EXPECT_LT(abc.Compare("abd"), 0);
  EXPECT_GT(abc.Compare(nullptr), 0);
  EXPECT_EQ(CString("AbC中").CompareNoCase("aBc中"), 0);
  // The bytes are 81 41 and 81 61, so folding case byte by byte would make two different
  // characters equal.
  EXPECT_NE(CString("丄").CompareNoCase("乤"), 0);  // differ only in a second byte 'A' / 'a'

  EXPECT_EQ(abc + "d", "abcd");
  EXPECT_EQ("x" + abc, "xabc");
  EXPECT_EQ(abc + abc, "abcabc");
  EXPECT_EQ(abc + '!', "abc!");
  EXPECT_EQ('<' + abc, "<abc");
  CString text("a");
  // The appended text is the string's own buffer, so growing it must not lose the source. The
  // steps give "aa", "aab", "aabc".
  text += text;
  text += "b";
  text += 'c';
  EXPECT_EQ(text, "aabc");
}

TEST(CStringFormat, FormatsAnyLengthAndAppends) {
  CString text;
  text.Format("%s-%05d-%.2f", "中文", 42, 1.5);
  EXPECT_EQ(text, "中文-00042-1.50");
  text.AppendFormat("[%c]", 'z');
  EXPECT_EQ(text, "中文-00042-1.50[z]");

  // The result is 100000 characters plus two brackets, so formatting must size its buffer to the
  // output and not cut it at a fixed limit.
  const std::string longText(100000, 'q');
  text.Format("<%s>", longText.c_str());
  EXPECT_EQ(text.GetLength(), 100002);
  EXPECT_EQ(text.Mid(1, 100000), longText.c_str());

  text = "self";
  // Both arguments point into the text being replaced, so the result must be complete before the
  // old buffer is changed or released.
  text.Format("%s+%s", text.GetString(), text.GetString());
  EXPECT_EQ(text, "self+self");
}

TEST(CStringSubstrings, LeftMidRightClampTheirArguments) {
  const CString text("abcdef");
  // A negative count gives an empty text and a count past the end is cut. A negative start becomes
  // 0 with the count unchanged, so Mid(-2, 2) still returns two characters.
  const struct {
    CString got;
    const char* expected;
  } cases[] = {
      {text.Left(2), "ab"},     {text.Left(99), "abcdef"}, {text.Left(-1), ""},
      {text.Mid(4), "ef"},      {text.Mid(1, 2), "bc"},    {text.Mid(5, 9), "f"},
      {text.Mid(9), ""},        {text.Mid(-2, 2), "ab"},   {text.Right(2), "ef"},
      {text.Right(99), "abcdef"}, {text.Right(-3), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(CStringSearch, FindsOnlyWholeCharacters) {
  // Expected values are byte indexes, or -1 for no match. In the first row the bytes are 9C 5C 78
  // 5C: the 5C at 1 belongs to 淺, so the match is at 3. A start past the end and an empty needle
  // both find nothing.
  const struct {
    const char* text;
    const char* needle;  // a single byte is searched as a char
    int start;
    int expected;
  } cases[] = {
      {"淺x\\", "\\", 0, 3},
      {"淺", "\\", 0, -1},
      {"乗淺", "\\", 0, -1},
      {"丄A", "A", 0, 2},
      {"東|", "|", 0, 2},
      {"a\\b\\", "\\", 2, 3},
      {"a\\b", "\\", 9, -1},
      {"淺a\\a", "\\a", 0, 3},
      {"淺", "\x9C", 0, -1},  // a lead byte alone is half a character
      {"ab中ab", "ab", 1, 4},
      {"abc", "", 0, -1},
  };
  for (const auto& c : cases) {
    const CString text(c.text);
    // One-byte needles run through the char overload as well as the string overload, and both must
    // agree.
    if (std::strlen(c.needle) == 1) {
      EXPECT_EQ(text.Find(c.needle[0], c.start), c.expected) << c.text;
    }
    EXPECT_EQ(text.Find(c.needle, c.start), c.expected) << c.text;
  }
  // The bytes are 61 5C 9C 5C. Seen from the end, the last 5C looks like a backslash, and only its
  // place after 9C shows that it is half of 淺.
  EXPECT_EQ(CString("a\\淺").ReverseFind('\\'), 1);
  EXPECT_EQ(CString("淺").ReverseFind('\\'), -1);
  EXPECT_EQ(CString("a.b.c").ReverseFind('.'), 3);
}

TEST(CStringEdit, ReplaceAndRemoveLeaveDoubleByteCharactersAlone) {
  // The text holds four 5C bytes, but two of them are second bytes of 淺 and 乗, so only two are
  // replaced.
  CString path("c:\\淺\\乗x");
  EXPECT_EQ(path.Replace('\\', '/'), 2);
  EXPECT_EQ(path, "c:/淺/乗x");

  CString letters("丄A丄");
  EXPECT_EQ(letters.Remove('A'), 1);
  EXPECT_EQ(letters, "丄丄");

  // The text begins 9C 5C 5C 6E. The match must start at the second 5C, after 淺 is complete.
  CString words("淺\\n and \\n");
  EXPECT_EQ(words.Replace("\\n", "<br>"), 2);
  EXPECT_EQ(words, "淺<br> and <br>");
  EXPECT_EQ(words.Replace("missing", "x"), 0);
  EXPECT_EQ(words.Replace("", "x"), 0);
  EXPECT_EQ(words, "淺<br> and <br>");

  // Replaced text is not searched again. Each original "a" counts once, and a rescan would keep
  // finding new ones without end.
  CString grow("aa");
  EXPECT_EQ(grow.Replace("a", "aa"), 2);
  EXPECT_EQ(grow, "aaaa");
}

TEST(CStringEdit, InsertAndDeleteClampTheirIndexes) {
  // Insert and Delete return the new length. An insert index past the end appends and a negative
  // one goes to the front, while Delete cuts its count at the end and does nothing when it starts
  // beyond it.
  CString text("ace");
  EXPECT_EQ(text.Insert(1, 'b'), 4);
  EXPECT_EQ(text.Insert(3, "d"), 5);
  EXPECT_EQ(text.Insert(99, "!"), 6);
  EXPECT_EQ(text.Insert(-5, "<"), 7);
  EXPECT_EQ(text, "<abcde!");
  EXPECT_EQ(text.Delete(0), 6);
  EXPECT_EQ(text.Delete(4, 99), 4);
  EXPECT_EQ(text.Delete(99, 1), 4);
  EXPECT_EQ(text, "abcd");
}

TEST(CStringEdit, TrimTakesOnlySingleByteCharacters) {
  // In "a淺\\\\" the bytes end in 5C 5C 5C. Two are trimmed and the third stays, because it
  // completes 淺.
  const struct {
    const char* name;
    CString got;
    const char* expected;
  } cases[] = {
      {"white space", CString(" \t ab c\r\n").Trim(), "ab c"},
      {"left only", CString("  ab  ").TrimLeft(), "ab  "},
      {"right only", CString("  ab  ").TrimRight(), "  ab"},
      {"given char", CString("xxabxx").Trim('x'), "ab"},
      {"given set", CString("-=ab=-").TrimLeft("=-"), "ab=-"},
      {"second byte is the char", CString("a淺").TrimRight('\\'), "a淺"},
      {"second byte after a trimmed char", CString("a淺\\\\").TrimRight("\\"), "a淺"},
      {"second byte letter", CString("丄").TrimRight("A"), "丄"},
      {"all trimmed", CString("   ").Trim(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(CStringEdit, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(CString("abc中Z丄").MakeUpper(), "ABC中Z丄");
  // Lowering byte by byte would turn 丄 (81 41) into 乤 (81 61).
  EXPECT_EQ(CString("ABC乤z丄").MakeLower(), "abc乤z丄");
}

TEST(CStringBuffer, WrittenBufferIsTakenUpToItsNulOrTheGivenLength) {
  CString text("old");
  // GetBuffer keeps the current text and gives room to write. ReleaseBuffer must follow direct
  // writes so that the length is set again. Here it stops at the NUL, which is the eighth byte
  // copied.
  char* buffer = text.GetBuffer(10);
  EXPECT_STREQ(buffer, "old");
  std::memcpy(buffer, "written", 8);
  text.ReleaseBuffer();
  EXPECT_EQ(text, "written");

  buffer = text.GetBuffer(4);  // shorter than the text: the text stays
  EXPECT_STREQ(buffer, "written");
  text.ReleaseBuffer(3);
  EXPECT_EQ(text, "wri");

  buffer = text.GetBuffer(5);
  std::memcpy(buffer, "12345", 5);  // the whole buffer, with the NUL after it left as it was
  text.ReleaseBuffer();
  EXPECT_EQ(text, "12345");

  // The text is cut to "12" before the write. The length 99 given on release is limited to the
  // buffer, so two characters remain.
  buffer = text.GetBufferSetLength(2);
  buffer[1] = 'x';
  text.ReleaseBuffer(99);
  EXPECT_EQ(text, "1x");
}

TEST(CStringArrayBasics, AddInsertRemoveAndBounds) {
  // The inserts give a b c c d e. SetAt and RemoveAt then leave a b c d e, and the reference from
  // operator[] changes the last item in place.
  CStringArray items;
  EXPECT_TRUE(items.IsEmpty());
  EXPECT_EQ(items.Add("b"), 0);
  EXPECT_EQ(items.Add("d"), 1);
  items.InsertAt(0, "a");
  items.InsertAt(2, "c", 2);
  items.InsertAt(5, "e");
  ASSERT_EQ(items.GetSize(), 6);
  EXPECT_EQ(items.GetCount(), 6);
  items.SetAt(3, "d");
  items.RemoveAt(4);
  items[4] += "!";
  const char* expected[] = {"a", "b", "c", "d", "e!"};
  ASSERT_EQ(items.GetSize(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items.GetAt(i), expected[i]);

  // With five items, 5 is out of range for access and removal, but InsertAt still accepts it as an
  // append and throws from 6 on. A removal count past the end is cut, so RemoveAt(3, 99) leaves
  // three.
  EXPECT_THROW(items.GetAt(5), std::out_of_range);
  EXPECT_THROW(items.SetAt(-1, "x"), std::out_of_range);
  EXPECT_THROW(items.InsertAt(6, "x"), std::out_of_range);
  EXPECT_THROW(items.RemoveAt(5), std::out_of_range);
  items.RemoveAt(3, 99);
  EXPECT_EQ(items.GetSize(), 3);
  items.RemoveAll();
  EXPECT_EQ(items.GetSize(), 0);
}

}  // namespace
