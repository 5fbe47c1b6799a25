// The function view's dispatch of tree items, disconnect and re-login, and its
// processor codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/TradeCtrlStandIn.h"
#include "views/FunTreeDispatch.h"
#include "win/uidriver.h"

namespace {

using namespace kestro;

class FunViewDispatchTest : public kestrotest::SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    win::UiDriver::Instance().Reset();
    session_->m_nNextWndType = 3;
  }
  void TearDown() override {
    win::UiDriver::Instance().Reset();
    SessionTest::TearDown();
  }

  void Pick(int data, CZylWnd_TreeGroup* from = nullptr) {
    EXPECT_EQ(view_->OnFunTreeNotify(reinterpret_cast<WPARAM>(from ? from : session_.get()), data), 1);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const win::UiRecord& box : win::UiDriver::Instance().Records(win::UiKind::MessageBox))
      texts.push_back(box.text);
    return texts;
  }
};

TEST_F(FunViewDispatchTest, PickedItemsShowTheirWindow) {
  control_.SetFunctions(kConnectId, {1002, 1040, 1050});
  struct Case {
    int data;
    int wndType;
    int toolbarState;
  };
  const Case cases[] = {{9, 7, 4}, {10, 5, 2}, {6, 6, 3}, {1300, 40, 1}, {1806, 84, 1}, {1811, 85, 1}, {21, 3, -1}};
  for (const Case& c : cases) {
    session_->m_nNextWndType = 3;
    Pick(c.data);
    EXPECT_EQ(session_->m_nFunctionCode, c.data);
    EXPECT_EQ(session_->m_nNextWndType, c.wndType) << c.data;
    if (c.toolbarState >= 0) {
      EXPECT_EQ(view_->GetToolbarState(), c.toolbarState) << c.data;
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FunViewDispatchTest, IgnoredAndRefused) {
  CZylWnd_TreeGroup other;
  session_->m_nFunctionCode = 4;
  Pick(9, &other);
  Pick(0);
  EXPECT_EQ(session_->m_nFunctionCode, 4) << "another session or no data";

  control_.SetFunctions(kConnectId, {1002});
  Pick(1302);
  EXPECT_EQ(session_->m_nNextWndType, 3);
  control_.calls.clear();
  Pick(1713);
  EXPECT_TRUE(control_.calls.empty()) << "no need to ask the login";
  Pick(171103);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kNotOfferedText, kNotOfferedText,
                                               "tree itemdata=171103, nMainFun=17, nSubID=1711, nSubID1=3"}));
}

TEST_F(FunViewDispatchTest, DisconnectAndReloginWithoutOrderHandlers) {
  Pick(3);
  EXPECT_EQ(session_->m_nNextWndType, 2);
  EXPECT_EQ(session_->m_nFunctionCode, 0);
  EXPECT_EQ(view_->m_pCurSession, session_.get());

  TakeProcessors();
  control_.calls.clear();
  view_->Relogin();
  EXPECT_EQ(TakeProcessors(),
            (std::vector<std::pair<WPARAM, LPARAM>>{
                {kProcessorStatusChanged, 0}, {kProcessorShowSession, reinterpret_cast<LPARAM>(session_.get())}}));
  EXPECT_EQ(control_.CallsOf({tradectrl::kLogout}),
            (std::vector<std::pair<int, int>>{{tradectrl::kLogout, kConnectId}}));
  EXPECT_STREQ(view_->m_Status.szText, "重新注册");

  view_->m_pCurSession = nullptr;
  view_->Disconnect();
  view_->Relogin();
  EXPECT_TRUE(TakeProcessors().empty()) << "no session, nothing";
}

TEST_F(FunViewDispatchTest, QuickOrdersAndEscape) {
  std::memcpy(session_->m_QuickOrder + 65, "A123", 4);
  std::memcpy(session_->m_QuickOrder + 81, "600000", 6);
  std::memcpy(session_->m_QuickOrder + 89, "浦发银行", 8);
  TakeProcessors();
  EXPECT_EQ(view_->OnZylProcessor(41011, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 20);
  EXPECT_EQ(session_->m_nFunctionCode, 5);
  EXPECT_EQ(session_->m_strStockCode, CString("600000"));
  EXPECT_EQ(session_->m_strStockName, CString("浦发银行"));
  EXPECT_EQ(session_->m_strHolderCode, CString("A123"));
  EXPECT_EQ(TakeProcessors(), (std::vector<std::pair<WPARAM, LPARAM>>{{41013, 0}}));

  EXPECT_EQ(view_->OnZylProcessor(32212, 0), 0) << "Esc is the windows' own";
  session_->m_nNextWndType = 42;
  EXPECT_EQ(view_->OnZylProcessor(32212, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 3);
}

}  // namespace
