// The workbench's application accelerators: registered by the studio view, listed in order, and a key pressed in
// the main frame reaching the view's OnZylProcessor as the command.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "app_studio_test_support.h"
#include "win/input.h"

using apptest::RecordingStudioView;
using apptest::StudioViewTest;
using testing::ElementsAre;
using testing::Pair;

namespace {

// kZylAccelNone is part of all four combinations, also those with a modifier. Registration refuses
// a modifier without it, as the refused rows further down show.
constexpr UINT kBare = kZylAccelNone;
constexpr UINT kShift = kZylAccelNone | kZylAccelShift;
constexpr UINT kCtrl = kZylAccelNone | kZylAccelCtrl;
constexpr UINT kAlt = kZylAccelNone | kZylAccelAlt;

MSG KeyMessage(HWND window, UINT message, UINT key) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = key;
  // The low word of a key message's lParam is the repeat count, here a single press.
  msg.lParam = 1;
  return msg;
}

class AppAcceleratorTest : public StudioViewTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a called function only returns from that function. The wrapper stops
    // here as well, so no accelerator is registered on a view without a window.
    ASSERT_NO_FATAL_FAILURE(StudioViewTest::SetUp());
    for (const auto& [key, modifiers, command, name] : kTable)
      ASSERT_TRUE(view.RegisterZylAppAccelerator(key, modifiers, command, 0, 0, "", name, 0)) << name;
  }

  struct Row {
    UINT key;
    UINT modifiers;
    UINT command;
    const char* name;
  };
  // The order matters: the tests expect the list in this order and address rows by index, for
  // example listed[1] for the bare F1. F1 and F2 appear with several modifiers, so a match on the
  // key alone would give a wrong command.
  static constexpr Row kTable[] = {
      {VK_F1, kShift, 32303, "系统帮助"}, {VK_F1, kBare, 32300, "工作台"},
      {VK_F2, kBare, 32304, "动态行情列表"}, {VK_F2, kCtrl, 32305, "星空图"},
      {VK_F2, kAlt, 32306, "综合排行"},
  };
};

TEST_F(AppAcceleratorTest, AreListedInTheOrderTheyWereRegistered) {
  std::vector<std::pair<UINT, std::string>> listed;
  for (const zylfc::AppAccelerator& accelerator : zylfc::AppAccelerators()) {
    // The target is the window that registered the accelerator, and it is where the command is
    // sent.
    EXPECT_EQ(accelerator.target, view.GetSafeHwnd());
    listed.emplace_back(accelerator.command, accelerator.name);
  }
  EXPECT_THAT(listed, ElementsAre(Pair(32303u, "系统帮助"), Pair(32300u, "工作台"), Pair(32304u, "动态行情列表"),
                                  Pair(32305u, "星空图"), Pair(32306u, "综合排行")));
}

TEST_F(AppAcceleratorTest, AKeyWithItsModifiersReachesTheViewAsTheCommand) {
  CWnd child;  // a window of the view that has the focus
  ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &view, 5));
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), VK_F2));
  // The key goes to the child, yet the command must arrive at the view that registered it.
  ASSERT_TRUE(win::PressKey(child.GetSafeHwnd(), VK_F2, win::kControl));
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), VK_F2, win::kAlt));  // WM_SYSKEYDOWN
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), VK_F1, win::kShift));
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), VK_F3));             // not registered
  // Ctrl+Shift+F1 must not fall back to the Shift+F1 entry, because modifiers have to match
  // exactly.
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), VK_F1, win::kControl | win::kShift));  // other modifiers
  // Six presses give four commands: the unregistered F3 and the Ctrl+Shift+F1 leave no trace.
  // Shift+F1 yields 32303 and not the 32300 of the bare key.
  EXPECT_THAT(view.commands, ElementsAre(Pair(32304u, 0), Pair(32305u, 0), Pair(32306u, 0), Pair(32303u, 0)));
}

TEST_F(AppAcceleratorTest, AKeyNoAcceleratorTookIsTheViewsLastChance) {
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), '7'));
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), VK_F2));  // an accelerator: no last chance
  ASSERT_TRUE(win::PressKey(view.GetSafeHwnd(), 'A'));    // not taken by the view: goes on
  // Only '7' is recorded. F2 was consumed as an accelerator before the last chance, and 'A' is
  // passed on by the view's override to the base because it is no digit.
  EXPECT_THAT(view.lastChanceKeys, ElementsAre(UINT{'7'}));
  EXPECT_THAT(view.commands, ElementsAre(Pair(32304u, 0)));
}

TEST_F(AppAcceleratorTest, TheMainFrameTranslatesKeysOfAnyWindowBelowIt) {
  CWnd sibling;  // another view of the frame
  ASSERT_TRUE(sibling.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &frame, 6));
  EXPECT_TRUE(zylfc::TranslateAppAccelerator(KeyMessage(sibling.GetSafeHwnd(), WM_KEYDOWN, VK_F2)));
  // Only the key going down triggers the command. If the release did too, one press would run it
  // twice.
  EXPECT_FALSE(zylfc::TranslateAppAccelerator(KeyMessage(sibling.GetSafeHwnd(), WM_KEYUP, VK_F2)));
  EXPECT_THAT(view.commands, ElementsAre(Pair(32304u, 0)));
}

TEST_F(AppAcceleratorTest, ARegisteredKeyTakesTheNewCommandInItsPlace) {
  ASSERT_TRUE(view.RegisterZylAppAccelerator(VK_F1, kBare, 32399, 0, 0, "", "新", 0));
  const std::vector<zylfc::AppAccelerator> listed = zylfc::AppAccelerators();
  // The bare F1 already holds the second place, so registering it again must replace that entry
  // and leave the count at five.
  ASSERT_EQ(listed.size(), std::size(kTable));
  EXPECT_EQ(listed[1].command, 32399u);
  EXPECT_EQ(listed[1].name, "新");
}

TEST_F(AppAcceleratorTest, RefusesWhatCannotBeAKeyOrACommand) {
  const struct {
    const char* what;
    UINT key;
    UINT modifiers;
    UINT command;
  } refused[] = {
      {"no key", 0, kBare, 32300},
      {"modifiers without the bare-key bit", VK_F5, kZylAccelCtrl, 32300},
      {"no command", VK_F5, kBare, 0},
      {"a command a WM_COMMAND cannot carry", VK_F5, kBare, 0x10000},
  };
  for (const auto& row : refused)
    EXPECT_FALSE(view.RegisterZylAppAccelerator(row.key, row.modifiers, row.command, 0, 0, "", "x", 0)) << row.what;
  RecordingStudioView windowless;
  EXPECT_FALSE(windowless.RegisterZylAppAccelerator(VK_F5, kBare, 32300, 0, 0, "", "x", 0)) << "a view without a window";
  // A refusal must not leave a partial entry behind, so the list still holds just the table's
  // rows.
  EXPECT_EQ(zylfc::AppAccelerators().size(), std::size(kTable));
}

TEST_F(AppAcceleratorTest, AViewTakesItsAcceleratorsWithItWhenItGoes) {
  {
    RecordingStudioView second;
    ASSERT_TRUE(second.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 20, 20), &frame, 7));
    ASSERT_TRUE(second.RegisterZylAppAccelerator(VK_F9, kBare, 32332, 0, 0, "", "新闻信息", 0));
    // Destroying the window must already drop its accelerators, since F9 is tried while the object
    // still exists. The count after the block then checks that the object's end changes nothing
    // more.
    second.DestroyWindow();  // the window goes first, then the object
    EXPECT_FALSE(zylfc::TranslateAppAccelerator(KeyMessage(view.GetSafeHwnd(), WM_KEYDOWN, VK_F9)));
  }
  EXPECT_EQ(zylfc::AppAccelerators().size(), std::size(kTable));
}

}  // namespace
