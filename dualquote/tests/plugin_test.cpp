// The plug-in: its entry functions, the dock view it registers with the host, and the view's activation, which
// has the list subscribe once per change.
#include <optional>
#include <string>

#include "pairboard_test_support.h"
#include "views/PairboardView.h"
#include "zylfc/ZylModule.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleLibraryTest.h"
#include "zyltest/ModuleName.h"

namespace pairboard_test {
namespace {

// Tests the built plug-in library from outside, then its dock view as a window. The first two
// tests open the module file, reading the name it writes and the view it registers with a host.
// The view tests create CPairboardView directly, and its own list subscribes on creation, so
// counts start at 1.
TEST(PairboardLibrary, WritesItsNameAndClearsTheFlag) {
  const std::optional<zyltest::WrittenModuleName> written =
      zyltest::ReadModuleName(zyltest::InBuildFolder(PAIRBOARD_MODULE));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->check, ZYL_MODULE_CHECK_VALUE);
  // Nine letters, the terminator and the x after it make 11 bytes; the explicit length keeps the
  // comparison from stopping at the zero.
  EXPECT_EQ(written->buffer.substr(0, 11), std::string("Pairboard\0x", 11));
  EXPECT_EQ(written->flag, 0);
}

class PairboardModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  PairboardModuleTest() : ModuleLibraryTest("pairboard-module") {}
};

TEST_F(PairboardModuleTest, RegistersTheDockViewWithoutAResourceClass) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(PAIRBOARD_MODULE)));
  host_.Start();
  EXPECT_TRUE(LogTexts(zylhost::HostEvent::Kind::Registered).empty());
  const auto views = Registered(Kind::DockView);
  ASSERT_EQ(views.count("19199 A+H动态行情"), 1u);
  EXPECT_EQ(views.at("19199 A+H动态行情"),
            "style 0x0, icon 0, rect 10 10 300 400, view CPairboardView, frame none, numbers 3 1 1 0 0 1");
}

class PairboardViewTest : public PairboardListTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairboardListTest::SetUp());
    market_.AddPair("HK00902", "SH600011", "华能");
    market_.serving = "serving 1\n";
    // Must come before Create, because the view's list loads its pairs as it is made. MakeList is
    // not used, so list_ stays null.
    market_.ServePairs();
    view_ = std::make_unique<CPairboardView>();
    ASSERT_TRUE(view_->Create(nullptr, "A+H", WS_CHILD, CRect(0, 0, 800, 400), &parent_, 5));
    ASSERT_EQ(market_.Subscriptions().size(), 1u) << "the list subscribes when it is made";
  }
  void TearDown() override {
    // The view is a child of parent_, so it goes before the base TearDown destroys that window.
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    view_.reset();
    PairboardListTest::TearDown();
  }
  void Activate(BOOL active) {
    view_->OnActivateView(active);
    // Activation reaches the list through a posted message, so nothing has happened until the
    // queue is pumped.
    win::PumpMessages();
  }
  std::unique_ptr<CPairboardView> view_;
};

TEST_F(PairboardViewTest, ActivatingTwiceSubscribesOnce) {
  Activate(TRUE);
  Activate(TRUE);
  // One from creation and one from the first activation; the second finds the flag set and adds
  // none.
  EXPECT_EQ(market_.Subscriptions().size(), 2u);
  EXPECT_TRUE(view_->IsSubscribed());
  Activate(FALSE);
  EXPECT_FALSE(view_->IsSubscribed());
}

TEST_F(PairboardViewTest, NoQuotesServedLeavesTheFlagClear) {
  market_.serving = "serving 0\n";
  // The new serving line takes effect only once it is handed to the module.
  market_.ServePairs();
  Activate(TRUE);
  EXPECT_FALSE(view_->IsSubscribed());
  EXPECT_EQ(market_.Subscriptions().size(), 1u);
  Activate(FALSE);
  EXPECT_EQ(market_.Subscriptions().size(), 1u);
  EXPECT_TRUE(market_.Unsubscribed().empty()) << "deactivating without a subscription posts nothing";
}

}  // namespace
}  // namespace pairboard_test
