// The control group's buttons: a press reported to the owner as 0x418 with the button's id, the focus and
// hot items, the group's offset, and the drawing of the focus frame.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win/gdi.h"
#include "win/window.h"
#include "zylfc/ZylCtrlGroup.h"

namespace {

constexpr UINT kOkId = 47009;
constexpr UINT kCancelId = 47010;

// An owner that paints its group and notes the group's reports.
class GroupOwner : public CWnd {
 public:
  CZylCtrlGroup group{this};
  std::vector<WPARAM> reports;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kZylCtrlGroupCommand) {
      reports.push_back(wParam);
      return 1;
    }
    if (message == WM_PAINT) {
      CPaintDC dc(this);
      dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
      group.OnDraw(&dc);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CtrlGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    cancel_ = owner_.group.AddCtrl("取消", nullptr, kCancelId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, nullptr, 0);
    ok_ = owner_.group.AddCtrl("确定", nullptr, kOkId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, nullptr, 0);
    ok_->rect = CRect(65, 60, 165, 84);
    cancel_->rect = CRect(205, 60, 305, 84);
  }
  void TearDown() override { owner_.DestroyWindow(); }

  GroupOwner owner_;
  ZylCtrlGroup_Item* ok_ = nullptr;
  ZylCtrlGroup_Item* cancel_ = nullptr;
};

TEST_F(CtrlGroupTest, APressOnAButtonIsReportedWithItsIdAndTakesTheFocus) {
  struct Case {
    const char* name;
    CPoint point;
    std::vector<WPARAM> reports;
    bool taken;
  };
  const Case cases[] = {
      {"on OK", {100, 70}, {kOkId}, true},
      {"on Cancel", {210, 70}, {kCancelId}, true},
      {"between the buttons", {180, 70}, {}, false},
      {"above them", {100, 50}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.reports.clear();
    owner_.group.SetFocusItem(nullptr, 0);
    EXPECT_EQ(owner_.group.OnLButtonDown(MK_LBUTTON, c.point) != FALSE, c.taken);
    EXPECT_EQ(owner_.reports, c.reports);
    EXPECT_EQ(owner_.group.GetFocusItem() != nullptr, c.taken);
  }
}

TEST_F(CtrlGroupTest, HiddenOrDisabledButtonsAndTheOffset) {
  ok_->enabled = false;
  EXPECT_FALSE(owner_.group.OnLButtonDown(0, CPoint(100, 70)));
  ok_->enabled = true;
  cancel_->visible = false;
  EXPECT_FALSE(owner_.group.OnLButtonDown(0, CPoint(210, 70)));
  EXPECT_EQ(owner_.group.CalcCtrlGroupRect(nullptr), CRect(65, 60, 165, 84)) << "only the visible items";

  owner_.group.SetCtrlGroupPos(10, -20);
  EXPECT_EQ(owner_.group.ItemAt(CPoint(80, 45)), ok_);
  EXPECT_EQ(owner_.group.ItemAt(CPoint(80, 65)), nullptr);
  EXPECT_TRUE(owner_.reports.empty());
}

TEST_F(CtrlGroupTest, TheHotItemFollowsTheMouseAndRepaintsOnlyOnAChange) {
  owner_.group.OnMouseMove(0, CPoint(100, 70));
  EXPECT_EQ(owner_.group.GetHotItem(), ok_);
  owner_.ValidateRect(nullptr);
  owner_.group.OnMouseMove(0, CPoint(101, 71));
  RECT due{};
  EXPECT_FALSE(::GetUpdateRect(owner_.GetSafeHwnd(), &due, FALSE)) << "still the same item";
  owner_.group.OnMouseMove(0, CPoint(5, 5));
  EXPECT_EQ(owner_.group.GetHotItem(), nullptr);
  EXPECT_TRUE(::GetUpdateRect(owner_.GetSafeHwnd(), &due, FALSE));
}

TEST_F(CtrlGroupTest, TheFocusedButtonIsDrawnWithAFocusFrame) {
  owner_.group.SetFocusItem(ok_, 1);
  EXPECT_EQ(owner_.group.GetFocusItem(), ok_);
  const std::optional<win::Picture> shown = win::RenderWindow(owner_.GetSafeHwnd());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Pixel(67, 70), RGB(0, 0, 0)) << "the focused button's frame";
  EXPECT_NE(shown->Pixel(207, 70), RGB(0, 0, 0)) << "none on the other";
  EXPECT_EQ(shown->Pixel(180, 70), RGB(255, 255, 255)) << "nothing between them";
}

}  // namespace
