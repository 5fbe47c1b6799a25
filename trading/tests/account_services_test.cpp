// The account service windows: the default shareholder accounts per market.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/OrderWndTest.h"
#include "windows/ZylWndVip_DefHold.h"

namespace {

using kestrotest::OrderWndTest;
using namespace kestro;

constexpr int kDefHoldWndType = 82;
constexpr int kDefHoldFunction = 1901;

class DefHoldTest : public OrderWndTest {
 protected:
  static tagAns_Fun1020_Ext Record(char market, char board, const char* holder, const char* fund, bool credit = false) {
    tagAns_Fun1020_Ext record = Account(holder, fund, credit);
    record.cMarket = market;
    record.cBoard = board;
    return record;
  }
  CZylWndVip_DefHold& ShowDefHold() {
    auto* wnd = dynamic_cast<CZylWndVip_DefHold*>(Show(kDefHoldWndType, kDefHoldFunction));
    EXPECT_NE(wnd, nullptr);
    return *wnd;
  }
  std::vector<std::string> Entries(const CZylWndVip_DefHold& wnd) const {
    std::vector<std::string> entries;
    for (int row = 0; row < defhold::kMarketCount; ++row) entries.push_back(wnd.Choices().Entries(row));
    return entries;
  }
  // The session's defaults as "market/board holder" texts.
  std::vector<std::string> Defaults() const {
    std::vector<std::string> texts;
    for (int i = 0; i < session_->m_nDefHolderCount; ++i) {
      const tagAns_Fun1020_Ext& d = session_->m_pDefHolders[i];
      texts.push_back(std::to_string(d.cMarket) + "/" + std::to_string(d.cBoard) + " " +
                      win::FieldText(d.szHolder));
    }
    return texts;
  }
};

TEST_F(DefHoldTest, EachMarketOffersItsOwnNonCreditAccounts) {
  SetAccounts({Record(11, 0, "S1", "F1"), Record(11, 0, "SC", "F9", true), Record(11, 1, "H1", "F2"),
               Record(13, 0, "X1", "F3"), Record(12, 0, "B1", "F4"), Record(13, 1, "HB", "F5"),
               Record(12, 2, "TB", "F6"), Record(11, 2, "TA", "F7"), Record(11, 0, "S2", "F8")});
  CZylWndVip_DefHold& wnd = ShowDefHold();
  const std::vector<std::string> expected = {"S1 F1;S2 F8;", "H1 F2;", "TA F7;", "B1 F4;", "HB F5;", "TB F6;"};
  EXPECT_EQ(Entries(wnd), expected) << "a credit account and market 13 on board 0 are in no choice";
  EXPECT_EQ(wnd.Form().FindItem(47039)->text, "S1 F1;S2 F8;");
  EXPECT_EQ(wnd.Form().FindItem(47039 - 7)->text, "深圳Α股东:");
}

TEST_F(DefHoldTest, TheChoiceSelectsTheLastAccountThatIsADefault) {
  SetAccounts({Record(11, 0, "S1", "F1"), Record(11, 0, "S2", "F2"), Record(11, 0, "S3", "F3"),
               Record(11, 1, "H1", "F4")});
  session_->SetDefaultHolder(Record(11, 0, "S2", "F2"));
  session_->m_pDefHolders[session_->m_nDefHolderCount] = Record(11, 0, "S3", "F3");
  ++session_->m_nDefHolderCount;
  CZylWndVip_DefHold& wnd = ShowDefHold();
  EXPECT_EQ(wnd.Choices().Selection(0), 2);
  EXPECT_EQ(wnd.m_nSelections[0], 2);
  EXPECT_EQ(wnd.Choices().Selection(1), 0) << "the market's first account";
  EXPECT_EQ(wnd.Choices().Selection(3), 0) << "an empty market";
}

TEST_F(DefHoldTest, AConfirmedChoiceBecomesTheDefaultOfItsMarketAndBoard) {
  SetAccounts({Record(11, 0, "S1", "F1"), Record(11, 0, "S2", "F2"), Record(11, 1, "H1", "F3")});
  ASSERT_EQ(Defaults(), (std::vector<std::string>{"11/0 S1", "11/1 H1"}));
  struct Case {
    const char* name;
    int answer;
    std::vector<std::string> defaults;
  };
  const Case cases[] = {
      {"No changes nothing", IDNO, {"11/0 S1", "11/1 H1"}},
      {"Yes replaces the market's default", IDYES, {"11/0 S2", "11/1 H1"}},
  };
  for (const Case& c : cases) {
    CZylWndVip_DefHold& wnd = ShowDefHold();
    wnd.m_nSelections[0] = 1;
    wnd.Form().UpdateData(FALSE);
    win::UiDriver::Instance().ExpectMessageBox(c.answer);
    wnd.OnZylProcessor(CZylWndVip_DefHold::kConfirmId, 0);
    EXPECT_EQ(Defaults(), c.defaults) << c.name;
  }
  const auto boxes = win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "确认要修改默认股东？");
  EXPECT_EQ(boxes[0].caption, "设置缺省股东");
  EXPECT_EQ(ShowDefHold().Choices().Selection(0), 1) << "the next set-up finds the new default";
}

TEST_F(DefHoldTest, ADefaultOfANewMarketAndBoardIsAppended) {
  SetAccounts({Record(11, 0, "S1", "F1")});
  session_->SetDefaultHolder(Record(12, 2, "TB", "F6"));
  EXPECT_EQ(Defaults(), (std::vector<std::string>{"11/0 S1", "12/2 TB"}));
}

TEST_F(DefHoldTest, EnterOnTheLastChoiceConfirmsAndEscGoesBack) {
  SetAccounts({Record(11, 0, "S1", "F1")});
  CZylWndVip_DefHold& wnd = ShowDefHold();
  wnd.Form().SetFocusItem(wnd.Form().FindItem(47044), 0);
  win::UiDriver::Instance().ExpectMessageBox(IDNO);
  MSG enter{};
  enter.hwnd = wnd.GetSafeHwnd();
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_TRUE(wnd.PreTranslateMessage(&enter));
  Pump();
  EXPECT_EQ(win::UiDriver::Instance().Records(win::UiKind::MessageBox).size(), 1u);

  session_->m_nNextWndType = 0;
  EXPECT_EQ(wnd.OnZylProcessor(32212, 0), 1);
  EXPECT_EQ(session_->m_nNextWndType, 50);
}

}  // namespace
