// The screen-lock view: one of the session's account passwords unlocks it, any other text leaves it shown.
#include <gtest/gtest.h>

#include <memory>

#include "support/TradeCtrlStandIn.h"
#include "frame/KestroSuperFrameWnd.h"
#include "win/input.h"
#include "win/textfield.h"
#include "windows/ZylView_Archives.h"
#include "windows/ZylView_SaveScreen.h"
#include "zylfc/ZylToolBar.h"

namespace {

using kestrotest::Holder;
using kestrotest::SessionTest;
using namespace kestro;

class LockViewTest : public SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    frame_ = std::make_unique<CKestro_SuperFrameWnd>();
    tagAns_Fun1020_Ext holder = Holder(kConnectId, 11, 0, "A100");
    win::CopyToField(holder.szPassword, "135790");
    control_.holders[kConnectId] = {holder};
    session_->RefreshHolders(kConnectId);
    archives_ = std::make_unique<CZylView_Archives>();
    ASSERT_TRUE(archives_->CreateEx(0, nullptr, "archives", WS_POPUP, RECT{0, 0, 400, 100}, nullptr, 0));
    frame_->m_pConnView = archives_.get();
    lock_ = std::make_unique<CZylView_SaveScreen>();
    ASSERT_TRUE(lock_->CreateEx(0, nullptr, "lock", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
    lock_->SetSession(session_.get());
    archives_->SetButtonEnable(kCmdLock, FALSE);
    frame_->m_nIdleSeconds = 99;
  }
  void TearDown() override {
    lock_->DestroyWindow();
    archives_->DestroyWindow();
    frame_.reset();
    SessionTest::TearDown();
  }
  bool Unlocked() const {
    return !lock_->IsWindowVisible() && archives_->GetToolBar()->IsButtonEnabled(kCmdLock) &&
           frame_->m_nIdleSeconds == 0;
  }

  std::unique_ptr<CKestro_SuperFrameWnd> frame_;
  std::unique_ptr<CZylView_Archives> archives_;
  std::unique_ptr<CZylView_SaveScreen> lock_;
};

TEST_F(LockViewTest, OtherTextsLeaveTheScreenLocked) {
  for (const char* text : {"", "13579", "1357900", "246800"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(lock_->TryUnlock(text));
    EXPECT_FALSE(Unlocked());
  }
  EXPECT_FALSE(lock_->TryUnlock(nullptr));
  lock_->SetSession(nullptr);
  EXPECT_FALSE(lock_->TryUnlock("135790")) << "without a session";
  EXPECT_TRUE(control_.CallsOf({tradectrl::kScreenLock}).empty());
}

TEST_F(LockViewTest, TheAccountPasswordTypedAndEnteredUnlocks) {
  lock_->FocusPassword();
  const HWND input = ::GetFocus();
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(win::TypeText(input, "135790"));
  ASSERT_TRUE(win::PressKey(input, VK_RETURN));
  EXPECT_TRUE(Unlocked());
  ASSERT_EQ(control_.CallsOf({tradectrl::kScreenLock}).size(), 1u);
  const auto& call = control_.calls.back();
  EXPECT_EQ(static_cast<int>(call.wParam), kConnectId);
  EXPECT_EQ(call.lParam, 2) << "unlocked";
  char left[32] = {};
  ::GetWindowTextA(input, left, sizeof left);
  EXPECT_STREQ(left, "") << "the input is cleared";
}

}  // namespace
