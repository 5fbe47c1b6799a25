/*
 * Checks three static text helpers of CZylDataChannelCtrl: the initials of Chinese names written
 * into a buffer of a given size, the change from GBK to BIG5, and the character that a key press
 * types. The first two are called directly from tables of inputs and results. The third is mostly
 * called from inside a window's message handling while keys are pressed on it, so that the state
 * of Shift and Control is there to be read. Chinese literals here count two bytes to a character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/input.h"
#include "win/wnd.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

struct PyCodeCase {
  const char* name;
  const char* text;
  int size;
  std::string code;
};

TEST(CreatePyCode, GivesTheInitialsOfWholeCharactersWithinTheSize) {
  const std::string twentyTwo(22, 'x');
  // The size counts the closing NUL. In 24 bytes there is room for 23 characters, the 22 of the
  // prefix and "Z" for the first Han character; in 23 bytes the prefix alone fits.
  const std::string beforeASplit = twentyTwo + "中文";  // a 23-byte cut would fall inside "中"
  const PyCodeCase cases[] = {
      {"Han characters", "中国平安", 24, "ZGPA"},
      {"ASCII kept as it is", "中文abc 1.", 24, "ZWabc 1."},
      {"initials of syllables that start with a vowel", "阿额", 24, "AE"},
      {"full-width forms are their ASCII characters", "（窗口）Ａ１", 24, "(CK)A1"},
      {"punctuation and other scripts give nothing", "股、票の", 24, "GP"},
      {"a stray lead byte at the end gives nothing", "a\x81", 24, "a"},
      {"a code of 23 characters in 24 bytes", beforeASplit.c_str(), 24, twentyTwo + "Z"},
      {"one byte less holds 22", beforeASplit.c_str(), 23, twentyTwo},
      {"empty", "", 24, ""},
      {"null", nullptr, 24, ""},
      {"size 1 holds the NUL alone", "中文", 1, ""},
  };
  for (const PyCodeCase& c : cases) {
    // The buffer is larger than the largest size in the table, 24, and filled with '#'. The byte
    // at index size is the first one the function must leave alone, and it can be checked without
    // reading outside the vector.
    std::vector<char> out(32, '#');
    EXPECT_EQ(CZylDataChannelCtrl::CreatePyCode(c.text, out.data(), c.size), static_cast<int>(c.code.size()))
        << c.name;
    EXPECT_EQ(std::string(out.data()), c.code) << c.name;
    EXPECT_EQ(out[static_cast<std::size_t>(c.size)], '#') << c.name << ": nothing written past the size";
  }
}

TEST(CreatePyCode, WritesNothingWithoutRoom) {
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(CZylDataChannelCtrl::CreatePyCode("中文", out, 0), 0);
  EXPECT_EQ(CZylDataChannelCtrl::CreatePyCode("中文", out, -5), 0);
  // With a size of zero or less not even the closing NUL may be written, so the buffer is not a
  // string after such a call and the returned 0 is what the caller has to go by.
  EXPECT_EQ(out[0], '#');
  EXPECT_EQ(CZylDataChannelCtrl::CreatePyCode("中文", nullptr, 24), 0);
}

TEST(ChnCodeGbkToBig5, GivesTraditionalFormsInBig5) {
  struct Case {
    const char* name;
    const char* gbk;
    std::string big5;
  };
  const Case cases[] = {
      {"simplified forms become traditional", "简体中文", "\xC2\xB2\xC5\xE9\xA4\xA4\xA4\xE5"},
      {"ASCII kept", "A1 中", "A1 \xA4\xA4"},
      {"a character BIG5 lacks", "の", "?"},
      {"empty", "", ""},
      {"null", nullptr, ""},
  };
  for (const Case& c : cases) {
    const CString big5 = CZylDataChannelCtrl::ChnCode_GBKtoBIG5(c.gbk);
    // The string is built with its length and not up to the first NUL, so a stray NUL or extra
    // bytes in the result would show as a difference.
    EXPECT_EQ(std::string(big5.GetString(), static_cast<std::size_t>(big5.GetLength())), c.big5) << c.name;
  }
}

// A window that asks, for every key pressed on it, which character the key press types.
class KeyWindow : public CWnd {
 public:
  struct Typed {
    char character;
    BOOL valid;
    bool operator==(const Typed&) const = default;
  };
  std::vector<Typed> typed;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Shift and Control arrive as key presses too. Leaving them out keeps the list at one entry
    // for the key under test.
    if (message == WM_KEYDOWN && wParam != VK_SHIFT && wParam != VK_CONTROL) {
      // -1 is neither TRUE nor FALSE, so a call that forgets to set the flag cannot match an
      // expected entry.
      BOOL valid = -1;
      const char character = CZylDataChannelCtrl::GetCharFromKeyDownMessage(wParam, lParam, &valid);
      typed.push_back({character, valid});
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(GetCharFromKeyDownMessage, AnswersDigitsLettersFullStopAndSpaceWithTheShiftState) {
  KeyWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "keys", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  struct Case {
    const char* name;
    int key;
    unsigned modifiers;
    // A press that types nothing is expected as the character 0 together with FALSE, so both
    // answers have to agree.
    KeyWindow::Typed typed;
  };
  const Case cases[] = {
      {"digit", '7', win::kNoModifier, {'7', TRUE}},
      {"keypad digit", 0x63, win::kNoModifier, {'3', TRUE}},
      {"letter", 'K', win::kNoModifier, {'k', TRUE}},
      {"letter with Shift", 'K', win::kShift, {'K', TRUE}},
      {"full stop", 0xBE, win::kNoModifier, {'.', TRUE}},
      {"keypad decimal point", 0x6E, win::kNoModifier, {'.', TRUE}},
      {"space", VK_SPACE, win::kNoModifier, {' ', TRUE}},
      {"digit with Shift types a symbol", '7', win::kShift, {0, FALSE}},
      {"letter with Control", 'K', win::kControl, {0, FALSE}},
      {"function key", VK_F5, win::kNoModifier, {0, FALSE}},
      {"arrow", VK_LEFT, win::kNoModifier, {0, FALSE}},
  };
  for (const Case& c : cases) {
    window.typed.clear();
    ASSERT_TRUE(win::PressKey(window, c.key, c.modifiers)) << c.name;
    // Comparing the whole vector also checks the count: a key reported twice, or not at all, fails
    // even when the character is right.
    EXPECT_EQ(window.typed, std::vector<KeyWindow::Typed>{c.typed}) << c.name;
  }
  window.DestroyWindow();
}

TEST(GetCharFromKeyDownMessage, AltHeldTypesNothingAndValidMayBeNull) {
  BOOL valid = TRUE;
  // Bit 29 of a key message's lParam is set while Alt is held down. Setting it by hand spares the
  // test a window and a real Alt press.
  EXPECT_EQ(CZylDataChannelCtrl::GetCharFromKeyDownMessage('K', LPARAM{1} << 29, &valid), 0);
  EXPECT_FALSE(valid);
  EXPECT_EQ(CZylDataChannelCtrl::GetCharFromKeyDownMessage('K', 0, nullptr), 'k');
}

}  // namespace
