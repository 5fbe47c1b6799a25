// The on-screen password keyboard: its fixed key table, typing (with a press on one key and a release on
// another), capitals, backspace, the confirm message, and the focus going back to the edit when it shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "win/edit.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/window.h"
#include "windows/Wnd_PassworkKey.h"
#include "zylfclng/ZylFCLng.h"

namespace {

// SetTarget takes this value, and the confirm message has to hand it back unchanged as its wParam.
constexpr int kConfirmCode = 0x5010;
// Neither face is the magenta (255, 0, 255) that the capitals test looks for, so an ordinary key
// face can't pass for it.
constexpr COLORREF kFace1 = RGB(200, 220, 240);
constexpr COLORREF kFace2 = RGB(120, 140, 160);

// A host that records the keyboard's confirm messages.
class KeyHost : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> confirms;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message is noted and still goes on to the base class, so recording changes nothing in
    // how the host handles it.
    if (message == kPassworkKeyConfirmMessage) confirms.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class PassworkKeyTest : public ::testing::Test {
 protected:
  // The host comes first because the edit and the keyboard are its children. The keyboard is
  // created without WS_VISIBLE and gets its target before ShowWindow, since showing it moves the
  // focus to that edit.
  void SetUp() override {
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &host_, 1));
    ASSERT_TRUE(keys_.CreateEx(0, nullptr, "Key", WS_CHILD | WS_BORDER, RECT{0, 30, 266, 164}, &host_,
                               kPassworkKeyId));
    keys_.SetTarget(&edit_, kConfirmCode, kFace1, kFace2, RGB(0, 0, 128));
    keys_.ShowWindow(SW_SHOW);
  }
  // In Win32 a destroyed window takes its children with it, so the edit and the keyboard need no
  // call of their own.
  void TearDown() override { host_.DestroyWindow(); }

  // The point is in the keyboard's client coordinates: key 0 at {2, 2, 21, 23} gives (11, 12).
  CPoint Centre(int key) const { return CRect(keys_.KeyRect(key)).CenterPoint(); }
  // Returns the first key whose caption matches whole, or -1. The callers pass the result straight
  // on to KeyRect, so they must name a caption that exists.
  int KeyOf(const char* caption) const {
    for (int key = 0; key < CWnd_PassworkKey::kKeyCount; ++key)
      if (std::string(keys_.KeyText(key)) == caption) return key;
    return -1;
  }
  void Click(int key) { ASSERT_TRUE(win::ClickAt(keys_.GetSafeHwnd(), Centre(key))); }
  // Splits the text into single bytes, so it reaches one-byte captions only; keys with Chinese
  // captions are clicked by number.
  void Type(const char* captions) {
    for (const char* c = captions; *c; ++c) Click(KeyOf(std::string(1, *c).c_str()));
  }
  std::string Text() const {
    char text[64]{};
    edit_.GetWindowText(text, sizeof text);
    return text;
  }

  KeyHost host_;
  CEdit edit_;
  CWnd_PassworkKey keys_;
};

TEST_F(PassworkKeyTest, KeyTableRowsAndGeometry) {
  struct Case {
    int key;
    const char* caption;
    RECT rect;
  };
  // The first four rows hold 13 keys each, 20 pixels apart across and 22 down: key 51 is 3 * 13 +
  // 12, so its left is 2 + 12 * 20 = 242 and its top 2 + 3 * 22 = 68. The fifth row has keys of
  // mixed widths.
  const Case cases[] = {
      {0, "!", {2, 2, 21, 23}},          {12, "]", {242, 2, 261, 23}},     {13, "1", {2, 24, 21, 45}},
      {25, "=", {242, 24, 261, 45}},     {26, "a", {2, 46, 21, 67}},       {51, "z", {242, 68, 261, 89}},
      {52, "大写", {2, 90, 41, 111}},    {53, "空格", {42, 90, 121, 111}}, {54, "退格", {122, 90, 161, 111}},
      {55, ".", {162, 90, 181, 111}},    {56, "?", {182, 90, 201, 111}},   {57, "确认", {202, 90, 261, 111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(std::string(keys_.KeyText(c.key)), c.caption);
    EXPECT_EQ(CRect(keys_.KeyRect(c.key)), CRect(c.rect));
  }
  EXPECT_EQ(keys_.KeyAt(CPoint(1, 1)), -1) << "the margin";
  EXPECT_EQ(keys_.KeyAt(CPoint(21, 10)), -1) << "the gap between two keys";
  EXPECT_EQ(keys_.KeyAt(CPoint(5, 120)), -1) << "the hint strip";
  EXPECT_EQ(std::string(keys_.FontFace()), "宋体");
  // The language is back at 0 before the face is checked, so the face must be settled while the
  // keyboard is constructed. Resetting it also keeps later tests from running under 950.
  zylfclng::SetLngLanguage(950);
  const CWnd_PassworkKey traditional;
  zylfclng::SetLngLanguage(0);
  EXPECT_EQ(std::string(traditional.FontFace()), "Ms Sans Serif");
}

TEST_F(PassworkKeyTest, ReleaseTypesTheKeyUnderThePointer) {
  ASSERT_TRUE(win::DragTo(keys_.GetSafeHwnd(), Centre(KeyOf("a")), Centre(KeyOf("b"))));
  EXPECT_EQ(Text(), "b");
  Type("1?");
  Click(CWnd_PassworkKey::kSpaceKey);
  EXPECT_EQ(Text(), "b1? ");
  ASSERT_TRUE(win::ClickAt(keys_.GetSafeHwnd(), CPoint(5, 120)));
  EXPECT_EQ(Text(), "b1? ") << "a release outside every key";
}

TEST_F(PassworkKeyTest, CapitalsTurnOnlyLettersUpperAndToggleBack) {
  Click(CWnd_PassworkKey::kCapsKey);
  EXPECT_TRUE(keys_.IsCaps());
  const std::optional<win::Picture> shown = win::RenderWindow(keys_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  const RECT& caps = keys_.KeyRect(CWnd_PassworkKey::kCapsKey);
  // The point is (5, 92), just inside the corner of the key's face.
  EXPECT_EQ(shown->Pixel(caps.left + 3, caps.top + 2), RGB(255, 0, 255)) << "the magenta face after a repaint";
  // The keys are still looked up as "q" with capitals on, so KeyText has to keep the lower-case
  // caption.
  Type("q1?");
  Click(CWnd_PassworkKey::kCapsKey);
  Type("q");
  EXPECT_FALSE(keys_.IsCaps());
  EXPECT_EQ(Text(), "Q1?q");
}

TEST_F(PassworkKeyTest, BackspaceDeletesTheSelectionOrTheCharacterBeforeTheCaret) {
  struct Case {
    const char* name;
    int start, end;
    const char* left;
  };
  const Case cases[] = {
      {"a selection", 1, 3, "ad"},
      {"the character before the caret", 2, 2, "acd"},
      {"nothing at the start", 0, 0, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit_.SetWindowText("abcd");
    // Equal ends mean a bare caret: at 2 in "abcd" the "b" goes, while 1 to 3 selects "bc". The
    // text is set anew first because the case before may have shortened it.
    edit_.SetSel(c.start, c.end);
    Click(CWnd_PassworkKey::kBackspaceKey);
    EXPECT_EQ(Text(), c.left);
  }
}

TEST_F(PassworkKeyTest, ConfirmHidesAndPostsTheCodeWithTheEdit) {
  Type("ab");
  Click(CWnd_PassworkKey::kConfirmKey);
  // A posted message waits in the queue, so the host has nothing recorded until the queue runs.
  win::PumpMessages();
  EXPECT_FALSE(keys_.IsWindowVisible());
  ASSERT_EQ(host_.confirms.size(), 1u);
  EXPECT_EQ(host_.confirms[0].first, static_cast<WPARAM>(kConfirmCode));
  EXPECT_EQ(host_.confirms[0].second, reinterpret_cast<LPARAM>(&edit_));
  EXPECT_EQ(Text(), "ab") << "the confirm key types nothing";
}

TEST_F(PassworkKeyTest, WithoutATargetKeysOnlyRedrawAndConfirmStillHides) {
  keys_.SetTarget(nullptr, kConfirmCode, kFace1, kFace2, 0);
  Type("a");
  Click(CWnd_PassworkKey::kBackspaceKey);
  Click(CWnd_PassworkKey::kConfirmKey);
  win::PumpMessages();
  EXPECT_EQ(Text(), "");
  EXPECT_FALSE(keys_.IsWindowVisible());
  EXPECT_TRUE(host_.confirms.empty());
}

TEST_F(PassworkKeyTest, ShowingPutsTheFocusBackInTheEdit) {
  // SetUp has already shown the keyboard, so it is hidden and the focus moved to the host;
  // otherwise the check could pass on the earlier focus.
  keys_.ShowWindow(SW_HIDE);
  host_.SetFocus();
  keys_.ShowWindow(SW_SHOW);
  EXPECT_EQ(CWnd::GetFocus(), &edit_);
}

TEST_F(PassworkKeyTest, TheHotKeyFollowsThePointerAndLeavesWithIt) {
  ASSERT_TRUE(win::MoveMouseTo(keys_.GetSafeHwnd(), Centre(KeyOf("m"))));
  EXPECT_EQ(keys_.HotKey(), KeyOf("m"));
  // This point is still inside the window but below the last row, which ends at 111, so leaving a
  // key is enough to clear the hot key.
  ASSERT_TRUE(win::MoveMouseTo(keys_.GetSafeHwnd(), CPoint(5, 120)));
  EXPECT_EQ(keys_.HotKey(), -1);
}

}  // namespace
