/*
 * Sends an edit control the messages that a user, a dialog or a program would send and checks its
 * text, its selection and the notifications its parent hears. ControlParent makes the controls and
 * collects the notifications; Take hands them over and empties the list, so a test calls it before
 * the part it wants to judge. Lengths, limits and offsets count GBK bytes, in which a Chinese
 * character takes two, and much of the testing is about never splitting one. The last test covers
 * the dialog functions that read and write numbers through such a control.
 */
#include "win/edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classic_test_parent.h"
#include "win/cstring.h"
#include "win/dialog_items.h"
#include "win/gdi.h"
#include "win/input.h"

namespace {

using classic_test::Caption;
using classic_test::ControlParent;

std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

void TypeChars(HWND edit, std::string_view bytes) {
  // Without the cast a byte such as 0xD6 would be sign-extended where char is signed, and WM_CHAR
  // would carry a huge value instead of 0xD6.
  for (char c : bytes) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
}

class EditTest : public ::testing::Test {
 protected:
  HWND MakeEdit(DWORD style, LPCSTR text = "") {
    return m_parent.Make(WC_EDITA, WS_BORDER | style, RECT{10, 10, 210, 34}, text);
  }
  ControlParent m_parent;
};

// In "a中文" with a limit of 3, "a" takes one byte and "中" two; "文" no longer fits and raises
// EN_MAXTEXT. "中文x" fills a limit of 5 exactly and raises nothing, since the notice comes only
// with a refused character.
TEST_F(EditTest, TypingKeepsToTheStylesAndTheLimitInBytes) {
  const struct {
    const char* name;
    DWORD style;
    int limit;
    const char* typed;  // WM_CHAR bytes; a double-byte character comes as its two bytes
    const char* expected;
    bool maxText;
  } cases[] = {
      {"plain text", ES_AUTOHSCROLL, 0, "ab c", "ab c", false},
      {"the limit counts bytes", ES_AUTOHSCROLL, 5, "中文x", "中文x", false},
      {"a double-byte character that does not fit whole is refused", ES_AUTOHSCROLL, 3, "a中文", "a中", true},
      {"single-byte characters fill the limit", ES_AUTOHSCROLL, 3, "abcd", "abc", true},
      {"digits only", ES_AUTOHSCROLL | ES_NUMBER, 0, "1a2中3", "123", false},
      {"read-only refuses typing", ES_AUTOHSCROLL | ES_READONLY, 0, "abc", "", false},
      {"upper case", ES_AUTOHSCROLL | ES_UPPERCASE, 0, "aB中c", "AB中C", false},
      {"lower case", ES_AUTOHSCROLL | ES_LOWERCASE, 0, "aB中C", "ab中c", false},
      {"backspace takes a whole character", ES_AUTOHSCROLL, 0, "a中\b", "a", false},
      {"a lead byte without a second byte is dropped", ES_AUTOHSCROLL, 0,
       "\xD6"
       "12",
       "12", false},
  };
  for (const auto& c : cases) {
    HWND edit = MakeEdit(c.style);
    // A limit of 0 in the table means that the control keeps the limit it was made with.
    if (c.limit) SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    // Drops what creation may have caused, so that the search below sees only the notices of
    // typing.
    m_parent.Take();
    TypeChars(edit, c.typed);
    EXPECT_EQ(Caption(edit), c.expected) << c.name;
    const std::vector<UINT> heard = m_parent.Take();
    const bool maxText = std::find(heard.begin(), heard.end(), EN_MAXTEXT) != heard.end();
    EXPECT_EQ(maxText, c.maxText) << c.name;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, AFieldWithoutAutoScrollStopsAtItsWidth) {
  // Without ES_AUTOHSCROLL the text may not grow past the formatting rectangle. The two checks
  // hold it from both sides: the text fits, and one more "w" would not.
  HWND edit = MakeEdit(0);
  TypeChars(edit, std::string(100, 'w'));
  RECT area{};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  const int width = win::MeasureText(Caption(edit), 12).cx;  // the stock GUI font's metric
  EXPECT_LE(width, area.right - area.left);
  EXPECT_GT(width + win::MeasureText("w", 12).cx, area.right - area.left) << "full up to the last character that fits";
}

// Typing, WM_SETTEXT and EM_REPLACESEL each give one pair of EN_UPDATE and EN_CHANGE, three pairs
// in all. WM_SETTEXT also clears the modified flag and the replacement sets it again. In a
// multi-line edit WM_SETTEXT stays silent.
TEST_F(EditTest, EachChangeNotifiesUpdateThenChangeAndSetTextOnlyInASingleLineEdit) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SendMessageA(edit, WM_CHAR, 'a', 0);
  SetDlgItemTextA(m_parent.m_hWnd, classic_test::kControlId, "text");
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 0})) << "WM_SETTEXT puts the caret at the start";
  EXPECT_FALSE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("new"));
  EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

  HWND multi = m_parent.Make(WC_EDITA, ES_MULTILINE, RECT{0, 40, 200, 100}, "", classic_test::kControlId + 1);
  SetDlgItemTextA(m_parent.m_hWnd, classic_test::kControlId + 1, "x");
  SendMessageA(multi, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("lines"));
  EXPECT_TRUE(m_parent.Take().empty());
}

TEST_F(EditTest, ReplaceSelCutsAtTheLimitOnACharacterBoundary) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, "ab");
  SendMessageA(edit, EM_LIMITTEXT, 5, 0);
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  // Puts the caret behind "ab", so that the replacement inserts and removes nothing.
  SendMessageA(edit, EM_SETSEL, 2, 2);
  // Two of the five bytes are taken. "中" uses two more, and the one byte left cannot hold "文", so
  // the insertion stops at four bytes, with EN_MAXTEXT before the change notices.
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("中文字"));
  EXPECT_EQ(Caption(edit), "ab中");
  EXPECT_EQ(m_parent.Take(), (std::vector<UINT>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("longer than five"));
  EXPECT_EQ(Caption(edit), "longer than five") << "WM_SETTEXT takes any length";
}

TEST_F(EditTest, SelectionsSnapToCharactersAndClampToTheText) {
  // The offsets are "a" at 0, "中" at 1 and 2, "b" at 3 and the end at 4. Offset 2 lies inside "中"
  // and moves back to 1.
  HWND edit = MakeEdit(ES_AUTOHSCROLL, "a中b");
  const struct {
    const char* name;
    int start;
    int end;
    std::pair<DWORD, DWORD> expected;
  } cases[] = {
      {"all", 0, -1, {0, 4}},
      {"a range", 1, 3, {1, 3}},
      {"inside a character goes to its start", 2, 4, {1, 4}},
      {"past the end", 3, 99, {3, 4}},
      {"reversed is ordered", 4, 1, {1, 4}},
  };
  for (const auto& c : cases) {
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Selection(edit), c.expected) << c.name;
  }
  // EM_GETSEL answers the ends in order, so it cannot tell where the caret is. The arrow keys show
  // it: the second argument, 1, is the moving end.
  SendMessageA(edit, EM_SETSEL, 4, 1);
  SendMessageA(edit, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{1, 1})) << "the caret was at 1; Left collapses there";
  SendMessageA(edit, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{3, 3})) << "over the whole double-byte character";
  SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Caption(edit), "a中");
}

TEST_F(EditTest, MultiLineTextAnswersTheLineMessages) {
  HWND edit = m_parent.Make(WC_EDITA, ES_MULTILINE | ES_WANTRETURN, RECT{0, 0, 200, 100}, "first\r\n中文\r\n\r\nlast");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 4);
  const classic_test::MessageCase cases[] = {
      {"start of line 1", EM_LINEINDEX, 1, 0, 7},
      {"start of the empty line", EM_LINEINDEX, 2, 0, 13},
      {"no such line", EM_LINEINDEX, 4, 0, -1},
      {"length of the line holding 8", EM_LINELENGTH, 8, 0, 4},
      {"line of offset 16", EM_LINEFROMCHAR, 16, 0, 3},
      {"an offset past the end is on the last line", EM_LINEFROMCHAR, 99, 0, 3},
  };
  classic_test::ExpectAnswers(edit, cases);

  char buffer[8] = {};
  *reinterpret_cast<WORD*>(buffer) = 3;
  // The buffer's first WORD tells the control its size, here 3 bytes. "中" takes two and half of
  // "文" may not follow. EM_GETLINE adds no NUL, so the next check passes the length itself.
  EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 2) << "cut before a split character";
  EXPECT_EQ(std::string(buffer, 2), "中");

  SendMessageA(edit, EM_SETSEL, 5, 5);
  SendMessageA(edit, WM_CHAR, '\r', 0);
  SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
  EXPECT_EQ(Caption(edit), "first\r\n\r\n中文\r\n\r\nlast");
}

TEST_F(EditTest, APasswordEditHidesItsTextOnlyInThePicture) {
  HWND edit = m_parent.Make(WC_EDITA, ES_PASSWORD | ES_AUTOHSCROLL, RECT{0, 0, 120, 20});
  ASSERT_TRUE(win::TypeText(edit, "pw中"));
  EXPECT_EQ(Caption(edit), "pw中");
  SetFocus(m_parent.m_hWnd);  // no caret in the pictures
  EXPECT_EQ(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
  const auto hidden = win::RenderWindow(edit);
  // A password character of 0 shows the text and also takes ES_PASSWORD off the window's style.
  SendMessageA(edit, EM_SETPASSWORDCHAR, 0, 0);
  const auto shown = win::RenderWindow(edit);
  ASSERT_TRUE(hidden && shown);
  EXPECT_FALSE(GetWindowLongA(edit, GWL_STYLE) & ES_PASSWORD);
  EXPECT_NE(*hidden, *shown);
  // Three characters as three stars in three single-byte cells (6 pixels each, from x = 1); the text itself
  // takes four cells.
  const auto inkRight = [](const win::Picture& picture) {
    int right = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (picture.Pixel(x, y) != GetSysColor(COLOR_WINDOW)) right = std::max(right, x);
    return right;
  };
  EXPECT_LT(inkRight(*hidden), 1 + 3 * 6);
  EXPECT_GE(inkRight(*shown), 1 + 3 * 6);
}

// A text counts as a number only as a whole, with blanks allowed around it. 2147483648 is one more
// than a signed int holds but fits an unsigned one; anything refused gives 0 with `translated`
// FALSE, which tells it from a real 0.
TEST(DialogItems, NumbersAreReadWholeWithinTheirRange) {
  ControlParent parent;
  parent.Make(WC_EDITA, ES_AUTOHSCROLL, RECT{0, 0, 100, 20});
  const struct {
    const char* name;
    const char* text;
    BOOL isSigned;
    UINT expected;
    BOOL translated;
  } cases[] = {
      {"a number", "42", TRUE, 42, TRUE},
      {"blanks around it", "  -17 ", TRUE, static_cast<UINT>(-17), TRUE},
      {"the lowest int", "-2147483648", TRUE, 0x80000000u, TRUE},
      {"past the highest int", "2147483648", TRUE, 0, FALSE},
      {"unsigned takes it", "4294967295", FALSE, 4294967295u, TRUE},
      {"unsigned refuses a sign", "-1", FALSE, 0, FALSE},
      {"text after the number", "12ab", TRUE, 0, FALSE},
      {"nothing", "", TRUE, 0, FALSE},
  };
  for (const auto& c : cases) {
    SetDlgItemTextA(parent.m_hWnd, classic_test::kControlId, c.text);
    // Neither TRUE nor FALSE, so the check below fails if the call leaves the variable alone.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(parent.m_hWnd, classic_test::kControlId, &translated, c.isSigned), c.expected) << c.name;
    EXPECT_EQ(translated, c.translated) << c.name;
  }
  SetDlgItemInt(parent.m_hWnd, classic_test::kControlId, static_cast<UINT>(-5), TRUE);
  char text[16];
  EXPECT_EQ(GetDlgItemTextA(parent.m_hWnd, classic_test::kControlId, text, sizeof(text)), 2u);
  EXPECT_STREQ(text, "-5");
  CString member;
  EXPECT_EQ(parent.GetDlgItemText(classic_test::kControlId, member), 2);
  EXPECT_EQ(member, "-5");
  // The buffer still holds "-5" from above, so the empty string shows that a failed read clears
  // it.
  EXPECT_EQ(GetDlgItemTextA(parent.m_hWnd, 999, text, sizeof(text)), 0u);
  EXPECT_STREQ(text, "") << "no such control";
  EXPECT_EQ(SendDlgItemMessageA(parent.m_hWnd, 999, WM_GETTEXTLENGTH, 0, 0), 0);
}

}  // namespace
