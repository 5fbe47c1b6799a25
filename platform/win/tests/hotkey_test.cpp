// Global atoms and hot keys: the tables' rules, and a pressed combination arriving as WM_HOTKEY.
#include "win/hotkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/copydata.h"
#include "win/input.h"
#include "window_journal.h"

namespace {

TEST(GlobalAtom, CountsReferencesOfOneNameWithoutRegardToCase) {
  const ATOM first = GlobalAddAtomA("Workbench.HideKey");
  // String atoms start at 0xC000; the values below are integer atoms.
  ASSERT_GE(first, 0xC000);
  EXPECT_EQ(GlobalAddAtomA("WORKBENCH.hidekey"), first);
  EXPECT_EQ(GlobalFindAtomA("workbench.HIDEKEY"), first);
  char name[64] = {};
  EXPECT_EQ(GlobalGetAtomNameA(first, name, sizeof name), 17u);
  EXPECT_STREQ(name, "Workbench.HideKey");

  // Two adds made two references and finding made none, so the second delete frees the name. A
  // successful delete answers 0.
  EXPECT_EQ(GlobalDeleteAtom(first), 0);
  EXPECT_EQ(GlobalFindAtomA("Workbench.HideKey"), first) << "one reference is left";
  EXPECT_EQ(GlobalDeleteAtom(first), 0);
  EXPECT_EQ(GlobalFindAtomA("Workbench.HideKey"), 0);
  EXPECT_EQ(GlobalDeleteAtom(first), first) << "a freed atom is no longer in the table";
}

TEST(GlobalAtom, IntegerAtomsAndBadNames) {
  // A # followed by digits names an integer atom: its value is the number itself, with no
  // references to count, so deleting it simply succeeds.
  EXPECT_EQ(GlobalAddAtomA("#42"), 42);
  EXPECT_EQ(GlobalDeleteAtom(42), 0);
  EXPECT_EQ(GlobalAddAtomA(""), 0);
  EXPECT_EQ(GlobalAddAtomA(nullptr), 0);
  // One character more than the longest name allowed, 255.
  EXPECT_EQ(GlobalAddAtomA(std::string(256, 'a').c_str()), 0);
  char name[8] = {};
  EXPECT_EQ(GlobalGetAtomNameA(0xFFF0, name, sizeof name), 0u);
}

using window_journal::CJournalWnd;
using window_journal::Journal;
using Lines = std::vector<std::string>;

// Includes the plain key, so a hot key that also arrived as WM_KEYDOWN would add a line and fail
// the comparison.
const std::initializer_list<UINT> kKeyMessages = {WM_HOTKEY, WM_KEYDOWN};

class HotKeyTest : public ::testing::Test {
 protected:
  HotKeyTest() {
    EXPECT_TRUE(frame_.Make("frame", WS_VISIBLE, RECT{0, 0, 200, 100}));
    EXPECT_TRUE(editor_.Make("editor", WS_VISIBLE, RECT{0, 0, 100, 50}, &frame_, 1));
    journal_.Heard({});
  }
  ~HotKeyTest() override {
    // A test may have destroyed the editor already; otherwise it goes before its parent frame.
    if (editor_.m_hWnd) editor_.DestroyWindow();
    frame_.DestroyWindow();
  }

  // Declared ahead of the windows, which take it at construction and are destroyed before it.
  Journal journal_;
  CJournalWnd frame_{journal_}, editor_{journal_};
};

TEST_F(HotKeyTest, APressedCombinationPostsWmHotKeyInsteadOfTheKey) {
  ASSERT_TRUE(RegisterHotKey(frame_, 7, MOD_CONTROL | MOD_SHIFT, VK_RETURN));
  ASSERT_TRUE(win::PressKey(editor_, VK_RETURN, win::kControl | win::kShift));
  // The key is pressed in the editor, but the message goes to the frame that registered it: id 7,
  // then MOD_CONTROL 2 + MOD_SHIFT 4 = 6 and VK_RETURN, 13.
  EXPECT_EQ(journal_.Heard(kKeyMessages), (Lines{"frame hotkey 7 6+13"}));

  win::PressKey(editor_, VK_RETURN, win::kControl);
  EXPECT_EQ(journal_.Heard({WM_HOTKEY}), Lines{}) << "another combination is an ordinary key";
  EXPECT_TRUE(UnregisterHotKey(frame_, 7));
  win::PressKey(editor_, VK_RETURN, win::kControl | win::kShift);
  EXPECT_EQ(journal_.Heard({WM_HOTKEY}), Lines{});
}

TEST_F(HotKeyTest, ACombinationBelongsToOneRegistration) {
  ASSERT_TRUE(RegisterHotKey(frame_, 1, MOD_ALT, 'Q'));
  SetLastError(0);
  EXPECT_FALSE(RegisterHotKey(editor_, 2, MOD_ALT, 'Q'));
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  EXPECT_FALSE(RegisterHotKey(frame_, 1, MOD_ALT, 'Q')) << "registering twice fails like any repeat";
  EXPECT_FALSE(UnregisterHotKey(editor_, 2));
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_NOT_REGISTERED);
  EXPECT_TRUE(UnregisterHotKey(frame_, 1));
  EXPECT_TRUE(RegisterHotKey(editor_, 2, MOD_ALT, 'Q'));
  EXPECT_TRUE(UnregisterHotKey(editor_, 2));
}

TEST_F(HotKeyTest, ADestroyedWindowLosesItsHotKeys) {
  ASSERT_TRUE(RegisterHotKey(editor_, 3, MOD_CONTROL, VK_F2));
  // No unregister call follows: destroying the window has to free the combination for the frame.
  editor_.DestroyWindow();
  EXPECT_TRUE(RegisterHotKey(frame_, 3, MOD_CONTROL, VK_F2));
  EXPECT_TRUE(UnregisterHotKey(frame_, 3));
  EXPECT_FALSE(RegisterHotKey(nullptr, 1, MOD_CONTROL, VK_F3));
}

}  // namespace
