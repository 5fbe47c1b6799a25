/*
 * Checks the chart view's command message in both directions: what the view sends reaches its
 * parent window, and what it receives is kept in a list and answered with 1. Each test runs on the
 * parent and child windows built in SetUp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vandcore/SynchChartView.h"
#include "win/gdi.h"
#include "win/window.h"

namespace {

using vandcore::CZylSynchChartView;
using vandcore::kChartCommandMessage;

// A parent that keeps the chart commands it hears.
class CommandParent : public CWnd {
 public:
  std::vector<std::pair<std::string, LPARAM>> heard;

 protected:
  LRESULT OnChartCommand(WPARAM wParam, LPARAM lParam) {
    // wParam is a pointer to the text, so the text is copied here while the sender's buffer still
    // exists.
    heard.emplace_back(reinterpret_cast<LPCSTR>(wParam), lParam);
    return 7;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandParent, CWnd)
ON_MESSAGE(kChartCommandMessage, &CommandParent::OnChartCommand)
END_MESSAGE_MAP()

class SynchChartViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    view_ = static_cast<CZylSynchChartView*>(RUNTIME_CLASS(CZylSynchChartView)->CreateObject());
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent_, 1));
  }
  void TearDown() override {
    // Destroying the parent also destroys its child window, so this comes first, while the view
    // object still exists to handle its last messages.
    parent_.DestroyWindow();
    delete view_;
  }

  CommandParent parent_;
  CZylSynchChartView* view_ = nullptr;
};

TEST_F(SynchChartViewTest, SendsItsCommandsToItsParent) {
  EXPECT_EQ(view_->SendChartCommand("KLINE 600000", 5), 7);
  ASSERT_EQ(parent_.heard.size(), 1u);
  EXPECT_EQ(parent_.heard[0], (std::pair<std::string, LPARAM>{"KLINE 600000", 5}));
  EXPECT_TRUE(view_->GetReceivedCommands().empty()) << "its own commands are not received ones";
}

TEST_F(SynchChartViewTest, RecordsAndShowsTheCommandsItReceives) {
  EXPECT_EQ(view_->SendMessage(kChartCommandMessage, reinterpret_cast<WPARAM>("ZOOM"), 2), 1);
  // A zero wParam is a null text pointer; the command is still kept, with an empty text and its
  // value.
  EXPECT_EQ(view_->SendMessage(kChartCommandMessage, 0, 3), 1) << "no text";
  ASSERT_EQ(view_->GetReceivedCommands().size(), 2u);
  EXPECT_EQ(view_->GetReceivedCommands()[0].command, "ZOOM");
  EXPECT_EQ(view_->GetReceivedCommands()[1].command, "");
  EXPECT_EQ(view_->GetReceivedCommands()[1].value, 3);
  const std::optional<win::Picture> picture = win::RenderWindow(view_->GetSafeHwnd());
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->Pixel(299, 199), RGB(0, 0, 0)) << "the chart area";
}

}  // namespace
