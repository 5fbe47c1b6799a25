// Document open and the menu bar: what the studio view registers with the host for the edition and the
// modules present, and what its menu-bar buttons do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dawnpad_test_support.h"
#include "studio/ZylQorStudioView.h"
#include "win/hotkey.h"
#include "zylfc/QorNode.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylResource.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// A module that gives one answer to every resource-data call.
class AnsweringModule : public CZylResource {
 public:
  // The same answer serves any id and parameters, so a test chooses what a module says and need
  // not know which question the view asks: 1 from "ZylTradCtrl", 0 from "ZylLngEditor".
  explicit AnsweringModule(LONG answer) : m_answer(answer) {}
  LONG ResourceData(int, WPARAM, LPARAM, char*, int, char**) override { return m_answer; }

 private:
  LONG m_answer;
};

// Keeps the order of registration, so comparing the result with a list checks the order of the
// menus as well as their names.
std::vector<std::string> AppMenuNames() {
  std::vector<std::string> names;
  for (const zylfc::StudioAppMenu& menu : zylfc::StudioRegistrations().appMenus) names.push_back(menu.name);
  return names;
}

std::vector<int> MenuBarButtonIds() {
  std::vector<int> ids;
  for (const zylfc::StudioMenuButton& button : zylfc::StudioRegistrations().menuBarButtons) ids.push_back(button.id);
  return ids;
}

class StudioDocumentTest : public DawnpadRootTest {
 protected:
  StudioDocumentTest() : DawnpadRootTest("studio-document") {}

  // The module state is emptied before the host exists, so an edition left by another test cannot
  // shape the view. The host calls are cleared last, so that a test counts its own calls and not
  // those of making the view.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DawnpadRootTest::SetUp());
    dawnpad::g_module = {};
    m_host = std::make_unique<DawnpadUnderHost>();
    m_view = m_host->MakeStudioView();
    ASSERT_NE(m_view, nullptr);
    zylfc::ClearHostCalls();
  }
  // The host goes first, while the registrations and slots it used still exist. What follows is
  // shared by the whole process and would otherwise reach the next test.
  void TearDown() override {
    m_host.reset();
    zylfc::ReleaseStudioRegistrations();
    zylfc::ResetApplicationSlots();
    dawnpad::g_module = {};
    DawnpadRootTest::TearDown();
  }

  // A failing ASSERT in here leaves this helper only; the calling test is marked as failed but
  // runs on.
  void AddModule(int id, LPCSTR name, LONG answer) {
    ASSERT_TRUE(m_host->host.AddHostResource(id, name, name, std::make_unique<AnsweringModule>(answer)));
  }

  std::unique_ptr<DawnpadUnderHost> m_host;
  // Belongs to the host and goes with it: after m_host.reset() the pointer must not be used.
  CZylQorStudioView* m_view = nullptr;
};

// Windows counts the references of a global atom. If the second open added the name again, the
// single release at the end would leave the count at 1 and GlobalFindAtomA would still find it.
TEST_F(StudioDocumentTest, TheHideKeyIsRegisteredOnceAndReleasedWithTheView) {
  m_view->OnOpenUserDocument(0, 0);
  m_view->OnOpenUserDocument(0, 0);
  EXPECT_NE(GlobalFindAtomA("ZylQorHideKey"), 0);
  m_host.reset();
  EXPECT_EQ(GlobalFindAtomA("ZylQorHideKey"), 0) << "the atom was added more than once";
}

TEST_F(StudioDocumentTest, MenusFollowTheModulesAndTheSettings) {
  struct Case {
    const char* name;
    const char* hideMessaging;
    const char* messagingEnabled;
    const char* hideTrade;
    std::vector<std::string> menus;
  };
  const std::vector<Case> cases = {
      {"all shown", "0", "1", "0", {"报价", "走势", "分析", "资讯", "交流", "交易", "工具"}},
      {"messaging disabled", "0", "", "0", {"报价", "走势", "分析", "资讯", "交易", "工具"}},
      {"messaging hidden", "1", "1", "0", {"报价", "走势", "分析", "资讯", "交易", "工具"}},
      {"trade hidden though the control answers", "0", "1", "1", {"报价", "走势", "分析", "资讯", "交流", "工具"}},
  };
  // The control stays registered and answers 1 in all four cases, so the trade menu missing from
  // the last one is due to the setting alone.
  AddModule(20, "ZylTradCtrl", 1);
  for (const Case& c : cases) {
    // Without this release the menus of the previous case would still be in the list that is
    // compared.
    zylfc::ReleaseStudioRegistrations();
    WriteUserDef("MenuBar_HideICQ", c.hideMessaging);
    WriteUserDef("MenuBar_HideTrade", c.hideTrade);
    zylfc::SetSystemInformation(zylfc::kSystemInfoMessagingEnabled, c.messagingEnabled);
    m_view->OnOpenUserDocument(0, 0);
    EXPECT_EQ(AppMenuNames(), c.menus) << c.name;
  }
}

TEST_F(StudioDocumentTest, TheVendorChartEditionSetsSlot21OnlyWithoutALanguageEditor) {
  dawnpad::g_module.vendorChart = 1;
  m_view->OnOpenUserDocument(0, 0);
  for (int slot : {20, 21, 28, 29, 30}) EXPECT_EQ(CZylAppStudioView::GetApplicationInt(slot), 1) << slot;

  // Puts slot 21 back to 0 after the first open set it. The editor then answers 0, so its being
  // registered is what keeps the slot unset.
  zylfc::ResetApplicationSlots();
  AddModule(30, "ZylLngEditor", 0);
  m_view->OnOpenUserDocument(0, 0);
  EXPECT_EQ(CZylAppStudioView::GetApplicationInt(21), 0);
  for (int slot : {20, 28, 29, 30}) EXPECT_EQ(CZylAppStudioView::GetApplicationInt(slot), 1) << slot;
}

TEST_F(StudioDocumentTest, TheTopTenAliasIsSetOnlyWithAName) {
  m_view->OnOpenUserDocument(0, 0);
  EXPECT_THAT(dawnpad_test::HostCallsOf("SetZylViewAliasName"), IsEmpty());
  dawnpad::g_module.topTenSearchName = "股东搜索";
  m_view->OnOpenUserDocument(0, 0);
  EXPECT_EQ(dawnpad_test::HostCallsOf("SetZylViewAliasName").size(), 1u);
}

// The calls are cleared between the two draws, and ElementsAre matches the whole list, so the null
// answer makes exactly two deletions and no other host call.
TEST_F(StudioDocumentTest, ANullLoginAnswerRemovesTheForumAndTradingButtonsOnly) {
  CQorNode answer;
  m_view->DrawMenuBarButtons(&answer, 0);
  EXPECT_THAT(MenuBarButtonIds(), Contains(1));
  zylfc::ClearHostCalls();

  m_view->DrawMenuBarButtons(nullptr, 0);
  EXPECT_THAT(MenuBarButtonIds(), Not(Contains(1)));
  std::vector<std::string> names;
  for (const zylfc::HostCall& call : zylfc::RecordedHostCalls()) names.push_back(call.name);
  EXPECT_THAT(names, ElementsAre("DeleteAppMenuButton", "DeleteAppMenuButton"));
}

TEST_F(StudioDocumentTest, MenuBarButtonsActAsTheirTableSays) {
  CQorNode answer;
  m_view->DrawMenuBarButtons(&answer, 0);
  // Entry 0 is reached as button 100, entry 3 as button 103. Of the eight ids pressed below, 3, 4
  // and 100 open a page; the disabled entry, the unknown kind 7, the path out of the folder and
  // ids 99 and 5 open none.
  m_view->SetMenuBarButtonEntry(0, 3, true, "http://entry.example/");
  m_view->SetMenuBarButtonEntry(1, 3, false, "http://disabled.example/");
  m_view->SetMenuBarButtonEntry(2, 7, true, "http://unknown-kind.example/");
  m_view->SetMenuBarButtonEntry(3, 2, true, ".\\..\\outside.exe");
  for (int id : {3, 4, 100, 101, 102, 103, 99, 5}) m_view->OnMenuBarButton(id, 0, 0);
  const std::vector<std::string> opened = dawnpad_test::HostCallsOf("RunIE");
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_THAT(opened[0], ::testing::HasSubstr("http://www.zylmar.com/pay.htm"));
  EXPECT_THAT(opened[1], ::testing::HasSubstr("http://edu.zylmar.com/"));
  EXPECT_THAT(opened[2], ::testing::HasSubstr("http://entry.example/"));
  EXPECT_EQ(m_view->OnStudioTitle("title", "text"), CString());
}

}  // namespace
