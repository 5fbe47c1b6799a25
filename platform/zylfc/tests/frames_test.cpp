// The host's frame: views side by side, laid out by their ratios, again on a resize, and painted as one picture.
#include <gtest/gtest.h>

#include <vector>

#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/uidriver.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylSuperFrameWnd.h"
#include "zylfc/ZylToolBar.h"
#include "zylfc/ZylView.h"

namespace {

// An invented handle that serves as the key for the bitmap registered below; it belongs to no
// loaded module.
const HINSTANCE kFramesModule = reinterpret_cast<HINSTANCE>(0x7E20);
constexpr UINT kStripBitmap = 3565;
const COLORREF kViewColours[] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 40, 200)};

}  // namespace

// A view painted all over in a colour of its place in the frame.
class CTestColourView : public CZylView {
  DECLARE_DYNCREATE(CTestColourView)

 protected:
  void OnDraw(CDC* pDC) override {
    CRect client;
    GetClientRect(&client);
    // The frame numbers its views' control ids from kZylFrameFirstViewId, so the difference is the
    // view's place: the first is painted in the first colour. The remainder keeps a fourth view
    // within the table.
    pDC->FillSolidRect(&client, kViewColours[(GetDlgCtrlID() - kZylFrameFirstViewId) % 3]);
  }
};
IMPLEMENT_DYNCREATE(CTestColourView, CZylView)

// A view that notes when it is told of its activation.
class CTestActivationView : public CZylView {
  DECLARE_DYNCREATE(CTestActivationView)

 public:
  // One entry for each call, in order, so a test sees repeated and missing calls as well as the
  // last state.
  std::vector<bool> told;
  void OnActivateZylView(bool activated) override { told.push_back(activated); }
};
IMPLEMENT_DYNCREATE(CTestActivationView, CZylView)

class ZylFramesTest : public testing::Test {
 protected:
  void SetUp() override { win::UiDriver::Instance().Reset(); }
  void TearDown() override { EXPECT_TRUE(win::UiDriver::Instance().Finish().empty()); }

  // The frame as a shown top-level window of 400 x 300.
  static void Open(CZylSuperFrameWnd& frame) {
    // A fatal assertion here returns from Open only; the calling test runs on with a frame that
    // has no window.
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  }
  // With show left at -1 the view comes up shown, which the resize, refusal and painting tests
  // depend on.
  static CWnd* AddColourView(CZylSuperFrameWnd& frame, float ratio, int show = -1) {
    return frame.AddView("view", 0, 2, 0, RUNTIME_CLASS(CTestColourView), nullptr, 0, ratio, show);
  }
  static CRect RectIn(CWnd& wnd, CWnd& parent) {
    CRect rect;
    wnd.GetWindowRect(&rect);
    // Window rectangles are in screen coordinates; converting them makes the expected numbers
    // independent of where the frame stands.
    parent.ScreenToClient(&rect);
    return rect;
  }
};

TEST_F(ZylFramesTest, ViewsShareTheWidthByTheirRatiosAmongTheShownOnes) {
  struct Case {
    const char* name;
    std::vector<float> ratios;
    std::vector<int> shown;
    std::vector<CRect> expected;  // the shown views', left to right
  };
  // A shown view takes its ratio's share among the shown views still to be placed, a gap of 4
  // follows, and the last one takes the rest. For 0.5 and 0.3 that is 400 * 0.5 / 0.8 = 250, then
  // 254 to 400. With three views the first ends at 200; of the 196 left from 204 the second gets
  // 196 * 0.2 / 0.5 = 78, so it ends at 282 and the third starts at 286.
  const Case cases[] = {
      {"halves", {0.5f, 0.5f}, {1, 1}, {{0, 0, 200, 300}, {204, 0, 400, 300}}},
      {"0.5 and 0.3", {0.5f, 0.3f}, {1, 1}, {{0, 0, 250, 300}, {254, 0, 400, 300}}},
      {"three", {0.5f, 0.2f, 0.3f}, {1, 1, 1}, {{0, 0, 200, 300}, {204, 0, 282, 300}, {286, 0, 400, 300}}},
      {"middle hidden", {0.5f, 0.2f, 0.3f}, {1, 0, 1}, {{0, 0, 250, 300}, {254, 0, 400, 300}}},
      {"first hidden", {0.5f, 0.2f}, {0, 1}, {{0, 0, 400, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZylSuperFrameWnd frame;
    Open(frame);
    std::vector<CWnd*> shownViews;
    for (size_t i = 0; i < c.ratios.size(); ++i) {
      CWnd* view = AddColourView(frame, c.ratios[i], c.shown[i]);
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->IsWindowVisible(), c.shown[i] != 0);
      if (c.shown[i]) shownViews.push_back(view);
    }
    ASSERT_EQ(shownViews.size(), c.expected.size());
    // Compared only once the last view is in, because a view's width depends on those beside it:
    // the first one alone would fill the frame.
    for (size_t i = 0; i < shownViews.size(); ++i) EXPECT_EQ(RectIn(*shownViews[i], frame), c.expected[i]) << i;
  }
}

TEST_F(ZylFramesTest, AResizeOrAViewShownAgainLaysTheViewsOutAgain) {
  CZylSuperFrameWnd frame;
  Open(frame);
  CWnd* outlook = AddColourView(frame, 0.5f);
  CWnd* info = AddColourView(frame, 0.3f);
  ASSERT_TRUE(outlook && info);
  // The ratios are applied to the new width: 600 * 0.5 / 0.8 = 375, and the second view starts 4
  // further on at 379.
  frame.MoveWindow(0, 0, 600, 200);
  EXPECT_EQ(RectIn(*outlook, frame), CRect(0, 0, 375, 200));
  EXPECT_EQ(RectIn(*info, frame), CRect(379, 0, 600, 200));
  ASSERT_TRUE(frame.ShowView(outlook, FALSE));
  EXPECT_EQ(RectIn(*info, frame), CRect(0, 0, 600, 200)) << "a hidden view gives way";
  // Hiding does not lose the ratio; the view comes back at its former width of 375.
  ASSERT_TRUE(frame.ShowView(outlook, TRUE));
  EXPECT_EQ(RectIn(*outlook, frame), CRect(0, 0, 375, 200));
}

TEST_F(ZylFramesTest, WhatIsNotAViewOfTheFrameIsRefused) {
  CZylSuperFrameWnd unmade;
  EXPECT_EQ(AddColourView(unmade, 0.5f), nullptr) << "no window";
  CZylSuperFrameWnd frame, other;
  Open(frame);
  Open(other);
  EXPECT_EQ(frame.GetActiveZylView(), nullptr);
  // A ratio has to be above 0 and not above 1; exactly 1.0 is accepted for the plain view below.
  for (float ratio : {0.0f, -0.5f, 1.5f}) EXPECT_EQ(AddColourView(frame, ratio), nullptr) << ratio;
  EXPECT_EQ(frame.AddView("doc", 0, 2, 0, RUNTIME_CLASS(CZylDocument), nullptr, 0, 0.5f), nullptr) << "not a window";
  CWnd* plain = frame.AddView("plain", 0, 2, 0, nullptr, nullptr, 0, 1.0f);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->IsKindOf(RUNTIME_CLASS(CZylView))) << "no class: a plain host view";
  CWnd* second = AddColourView(frame, 0.5f);
  CWnd* stranger = AddColourView(other, 0.5f);
  // Two views, although five calls on this frame were refused before: a refusal leaves no entry
  // behind.
  EXPECT_EQ(frame.GetViewCount(), 2);
  EXPECT_EQ(frame.GetView(1), second);
  EXPECT_EQ(frame.GetView(2), nullptr);
  EXPECT_EQ(frame.GetActiveZylView(), plain) << "the first view is the active one";
  // The stranger is a real view, but of the other frame. The calls must fail and must not hide it
  // there either.
  EXPECT_FALSE(frame.SetActiveZylView(stranger));
  EXPECT_FALSE(frame.ShowView(stranger, FALSE));
  EXPECT_FALSE(frame.ShowView(nullptr, FALSE));
  EXPECT_TRUE(stranger->IsWindowVisible());
  EXPECT_TRUE(frame.SetActiveZylView(second));
  EXPECT_EQ(frame.GetActiveZylView(), second);
}

TEST_F(ZylFramesTest, TheFramePaintsItsToolBarAndEachViewInItsPlace) {
  win::RegisterBitmapResource(kFramesModule, kStripBitmap, win::PlaceholderPicture(kStripBitmap, 24, 24));
  // LoadToolBar is given just a bitmap id, so the module that holds the picture has to be the
  // current resource module while the bar is made.
  AfxSetResourceHandle(kFramesModule);
  CZylSuperFrameWnd frame;
  Open(frame);
  const UINT ids[] = {3566};
  CZylToolBar* bar = frame.LoadToolBar(kStripBitmap, 0xFF00FF, ids, 1, 24, 24, "status", &frame, &frame);
  CWnd* left = AddColourView(frame, 0.5f);
  CWnd* right = AddColourView(frame, 0.5f);
  // Put back before the assertion below can leave the test, so a failure here does not hand the
  // invented module on to later tests.
  AfxSetResourceHandle(nullptr);
  win::UnregisterResources(kFramesModule);
  ASSERT_TRUE(bar && left && right);
  const CRect barRect = RectIn(*bar, frame);
  const CRect leftRect = RectIn(*left, frame);
  const CRect rightRect = RectIn(*right, frame);
  EXPECT_EQ(leftRect, CRect(0, barRect.bottom, 200, 300)) << "the views share what the tool bar leaves";
  EXPECT_EQ(rightRect.left, 204);

  const auto picture = win::RenderWindow(frame);
  ASSERT_TRUE(picture);
  const int middle = leftRect.CenterPoint().y;
  EXPECT_EQ(picture->Pixel(leftRect.CenterPoint().x, middle), kViewColours[0]);
  EXPECT_EQ(picture->Pixel(rightRect.CenterPoint().x, middle), kViewColours[1]);
  // The left view ends at 200 and the right one starts at 204, so column 202 falls in the gap
  // between them.
  EXPECT_EQ(picture->Pixel(202, middle), ::GetSysColor(COLOR_BTNFACE)) << "the splitter";
  // The right and bottom edges lie just outside the rectangle; the last painted pixel is one less
  // in each direction.
  EXPECT_EQ(picture->Pixel(rightRect.right - 1, rightRect.bottom - 1), kViewColours[1]);
}

TEST_F(ZylFramesTest, TheViewsAreToldWhenTheActiveOneChangesAndWhenTheFrameIsTold) {
  CZylSuperFrameWnd frame;
  Open(frame);
  auto* first = static_cast<CTestActivationView*>(
      frame.AddView("委托明细", 0, 2, 0, RUNTIME_CLASS(CTestActivationView), nullptr, 0, 0.5f));
  auto* second = static_cast<CTestActivationView*>(
      frame.AddView("委托管理", 0, 2, 0, RUNTIME_CLASS(CTestActivationView), nullptr, 0, 0.2f));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->told.empty()) << "the first view becomes active without being told";
  // The frame passes its own activation on to its active view, which at this point is the first
  // one.
  frame.OnActivateZylView(true);
  EXPECT_EQ(first->told, std::vector<bool>{true});
  ASSERT_TRUE(frame.SetActiveZylView(second));
  ASSERT_TRUE(frame.SetActiveZylView(second));
  // Changing the active view tells the old one false and the new one true. The later false to the
  // frame reaches the second view alone.
  EXPECT_EQ(first->told, (std::vector<bool>{true, false}));
  EXPECT_EQ(second->told, std::vector<bool>{true}) << "told once: the second call changed nothing";
  frame.OnActivateZylView(false);
  EXPECT_EQ(second->told, (std::vector<bool>{true, false}));
}
