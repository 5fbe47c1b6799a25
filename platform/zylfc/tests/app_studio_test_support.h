// A studio view as a workbench derives it, for the studio base's tests: it records the commands that reach
// OnZylProcessor and paints a header band, and a shown top-level window holds it.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylAppStudioView.h"
#include "zylfc/ZylToolBar.h"
#include "zyltest/ClientHomeRoot.h"

namespace apptest {

constexpr int kHeaderHeight = 64;
constexpr COLORREF kHeaderColour = RGB(10, 120, 200);
inline const CRect kViewRect{0, 0, 640, 400};

class RecordingStudioView : public CZylAppStudioView {
 public:
  LRESULT OnZylProcessor(UINT code, LPARAM param) override {
    commands.emplace_back(code, param);
    return 1;
  }
  // The header: a band along the top; the rest is left to the box.
  void PaintStartHeader(CDC* dc, LPRECT rect) override {
    paintedRect = *rect;
    dc->FillSolidRect(CRect(rect->left, rect->top, rect->right, rect->top + kHeaderHeight), kHeaderColour);
    rect->top += kHeaderHeight;
  }
  // Digits are the view's last-chance keys.
  LRESULT OnZylLastAppProcessor(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN && wParam >= '0' && wParam <= '9') {
      lastChanceKeys.push_back(static_cast<UINT>(wParam));
      return 1;
    }
    return CZylAppStudioView::OnZylLastAppProcessor(message, wParam, lParam);
  }
  int OnGetHelp(CString&, CString& topic, int&) override {
    topic = "workbench.htm";
    return 1;
  }

  std::vector<std::pair<UINT, LPARAM>> commands;
  std::vector<UINT> lastChanceKeys;
  CRect paintedRect;
};

// A shown frame with the studio view filling it, on a clean host.
class StudioViewTest : public zyltest::ClientHomeRootTest {
 protected:
  StudioViewTest() : ClientHomeRootTest("zylfc_app_studio") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClientHomeRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "studio frame", WS_POPUP | WS_VISIBLE, kViewRect, nullptr, 0));
    ASSERT_TRUE(view.CreateEx(0, nullptr, "工作台", WS_CHILD | WS_VISIBLE, kViewRect, &frame, 999));
  }
  void TearDown() override {
    view.DestroyWindow();
    frame.DestroyWindow();
    zylfc::ReleaseFrameToolBars();
    zylfc::RemoveAppAccelerators(nullptr);
    zylfc::ReleaseHostRegistrations();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    ClientHomeRootTest::TearDown();
  }

  CWnd frame;
  RecordingStudioView view;
};

}  // namespace apptest
