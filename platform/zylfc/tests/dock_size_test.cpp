// A window of a mini dock that asks for its length: the split gives it that many pixels instead of its ratio.
#include <gtest/gtest.h>

#include "dock_test_support.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylView.h"
#include "zylfc/ZylWnd.h"

namespace {

// A pane that asks for the size the test gives it.
class AskingPane : public CZylWnd {
 public:
  CSize asked;

  void OnSetZylWndDockSize(CSize& size) override { size = asked; }
};

using dock_test::RectIn;

// A 400 x 300 view whose pane is docked against its editor with the ratio 0.2.
class DockSizeTest : public testing::Test {
 protected:
  void Dock(int side, CSize asked) {
    ASSERT_TRUE(view_.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(editor_.Create("编辑器", 0, CRect(250, 250, 500, 500), 1, 1, &view_));
    ASSERT_TRUE(pane_.Create("标题", 0, CRect(30, 30, 60, 60), 1, 2, &view_));
    pane_.asked = asked;
    for (CZylWnd* wnd : {static_cast<CZylWnd*>(&editor_), static_cast<CZylWnd*>(&pane_)}) {
      wnd->LockDockStatus(1);
      wnd->Show(1);
    }
    ASSERT_TRUE(view_.DockZylWnd(&pane_, &editor_, side, 0.2, 1, 1));
  }

  CZylView view_;
  CZylWnd editor_;
  AskingPane pane_;
};

TEST_F(DockSizeTest, APaneAsksForItsLengthAlongItsSide) {
  struct Case {
    const char* name;
    int side;
    CSize asked;
    CRect pane;
    CRect editor;
  };
  const Case cases[] = {
      {"top, a height", kZylSideTop, {0, 92}, {0, 0, 400, 92}, {0, 96, 400, 300}},
      {"top, no wish: the ratio", kZylSideTop, {0, 0}, {0, 0, 400, 60}, {0, 64, 400, 300}},
      {"left: the width counts, not the height", kZylSideLeft, {90, 500}, {0, 0, 90, 300}, {94, 0, 400, 300}},
      {"bottom, more than there is: all of it", kZylSideBottom, {0, 1000}, {0, 0, 400, 300}, {0, 0, 400, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Dock(c.side, c.asked));
    EXPECT_EQ(RectIn(pane_, view_), c.pane);
    EXPECT_EQ(RectIn(editor_, view_), c.editor);
    pane_.DestroyWindow();
    editor_.DestroyWindow();
    view_.DestroyWindow();
  }
}

TEST_F(DockSizeTest, AChangedWishTakesEffectWhenTheFrameIsLaidOutAgain) {
  ASSERT_NO_FATAL_FAILURE(Dock(kZylSideTop, {0, 92}));
  pane_.asked = {0, 116};
  pane_.ReflashMainFrame();
  EXPECT_EQ(RectIn(pane_, view_), CRect(0, 0, 400, 116));
  EXPECT_EQ(RectIn(editor_, view_), CRect(0, 120, 400, 300));
}

}  // namespace
