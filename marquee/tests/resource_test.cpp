// The resource object under a host: the login answer, the ticker of the task-status bar and its settings, the
// editor kind, and the codes other modules send to "Tickerra".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ResourceIds.h"
#include "publish/RollMsgGroupWnd.h"
#include "ticklon/TransmitPacket.h"
#include "tickerra_test_support.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;
using tickerra_test::Group;
using tickerra_test::kAccount;
using tickerra_test::kUserId;
using tickerra_test::LoginAnswer;
using tickerra_test::MessagingTables;
using tickerra_test::Service;

constexpr int kShowGroups = CZylQorBrevResource::kCodeShowGroups;
constexpr int kNewTicker = CZylQorBrevResource::kCodeNewTicker;

// The windows of the task-status bar, left to right.
std::vector<HWND> TaskStatusWindows() {
  std::vector<HWND> windows;
  // The walk covers direct children whether they are visible or not, so a ticker hidden by its
  // settings is still counted.
  for (HWND child = GetWindow(zylfc::TaskStatusBar(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    windows.push_back(child);
  return windows;
}

// One row of the group list as a test expects it. `row` is the item data, which is the group's
// index in the full table and not its position in the list: with the third of four groups left
// out, the fourth sits at position 2 but carries row 3. The defaulted comparison covers all three
// fields, so whole lists can be compared at once.
struct ListItem {
  std::string text;
  DWORD_PTR row;
  int checked;
  bool operator==(const ListItem&) const = default;
};

std::vector<ListItem> ListItems(CCheckListBox& list) {
  std::vector<ListItem> items;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    items.push_back({text.GetString(), list.GetItemData(i), list.GetCheck(i)});
  }
  return items;
}

class ResourceTest : public TickerraRootTest {
 protected:
  void TearDown() override {
    // Notices are kept outside the fixture, so any left here would show up in the next test that
    // compares them.
    zylfc::ClearNotices();
    TickerraRootTest::TearDown();
  }
};

TEST_F(ResourceTest, LoginAnswerGivesIdentityAndServiceAddress) {
  const struct {
    const char* name;
    std::string services;
    const char* defaultServer;  // DefaultInfoSvr; null: not set
    const char* serviceUrl;
    std::vector<std::string> notices;
  } cases[] = {
      {"the offline service's address, unchanged", Service("BbsSvr", "http://b") + Service("OutlineSvr", "http://o/x"),
       "http://d", "http://o/x", {}},
      {"the first offline service wins", Service("OutlineSvr", "http://first") + Service("OutlineSvr", "http://second"),
       nullptr, "http://first", {}},
      {"no offline service: the configured default", Service("BbsSvr", "http://b"), "http://d",
       "http://d/ZylEmailWebService/OutlineInfo.asmx", {}},
      {"no services: the notice and the default", "", "http://d", "http://d/ZylEmailWebService/OutlineInfo.asmx",
       {"无法找到用户节点"}},
      {"no services and no default: no address", "", nullptr, "", {"无法找到用户节点"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePrivateProfileString(kConfigSection, "DefaultInfoSvr", c.defaultServer, kConfigFile);
    // The last two cases expect the same notice; without clearing, the fifth would find it twice.
    zylfc::ClearNotices();
    TickerraUnderHost module;
    ASSERT_TRUE(module.LogIn(LoginAnswer(c.services)));
    // A listed offline service is taken as it stands, while the configured default is only a
    // server and gets the service path appended.
    EXPECT_STREQ(module.Resource()->m_strServiceUrl, c.serviceUrl);
    EXPECT_STREQ(module.Resource()->m_strUserID, kUserId);
    EXPECT_STREQ(module.Resource()->m_strUserName, kAccount);
    EXPECT_EQ(NoticeTexts(), c.notices);
  }
}

TEST_F(ResourceTest, NullLoginAnswerChangesNothing) {
  TickerraUnderHost module;
  // Called directly, past the login helper. A null answer must stay silent, unlike an answer
  // without services, which raises a notice.
  module.Resource()->OnZylQorServerSet(nullptr, 0);
  EXPECT_TRUE(module.Resource()->m_strUserID.IsEmpty());
  EXPECT_TRUE(module.Resource()->m_strServiceUrl.IsEmpty());
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(ResourceTest, TickerSitsInTheTaskStatusBarAsTheSettingsSay) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    int width;
    int items;
    bool visible;
  } cases[] = {
      {"no settings file: the defaults", {}, 80, 1, true},
      {"width, items, shown", {{"ZMD_SIZE", "150"}, {"ZMD_Item", "3"}, {"ZMD_Hide", "0"}}, 150, 3, true},
      {"ZMD_Hide 1: hidden", {{"ZMD_Hide", "1"}}, 80, 1, false},
      {"zero and negative: the defaults", {{"ZMD_SIZE", "0"}, {"ZMD_Item", "-2"}}, 80, 1, true},
      {"not numbers: the defaults", {{"ZMD_SIZE", "wide"}, {"ZMD_Item", "3x"}, {"ZMD_Hide", "yes"}}, 80, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString file = TickerSettingsFile();
    // A null key removes the whole section. Otherwise the ZMD_Hide of 1 from the third case would
    // also hide the ticker in the fourth, which doesn't set it.
    WritePrivateProfileString(kTickerSection, nullptr, nullptr, file);
    for (const auto& [key, value] : c.settings) WriteTickerSetting(key, value);
    TickerraUnderHost module;
    ASSERT_TRUE(module.LogIn());
    CZylQorRollWnd* ticker = module.Ticker();
    ASSERT_NE(ticker, nullptr);
    // Exactly one window also shows that the module of the previous case took its ticker out of
    // the bar.
    EXPECT_EQ(TaskStatusWindows(), std::vector<HWND>{ticker->GetSafeHwnd()});
    EXPECT_EQ(ticker->GetWidth(), c.width);
    EXPECT_EQ(ticker->GetRotationLimit(), c.items);
    EXPECT_EQ(ticker->IsWindowVisible() != FALSE, c.visible);
    // The bar's ticker may store its width in the settings; one made by the new-ticker code may
    // not.
    EXPECT_TRUE(ticker->WritesWidth());
  }
}

TEST_F(ResourceTest, SecondLoginKeepsOneTickerInTheBar) {
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  ASSERT_TRUE(module.LogIn());
  ASSERT_NE(module.Ticker(), nullptr);
  EXPECT_EQ(TaskStatusWindows(), std::vector<HWND>{module.Ticker()->GetSafeHwnd()});
}

TEST_F(ResourceTest, HiddenTickerShowsOnlyWithTheShowCode) {
  WriteTickerSetting("ZMD_Hide", "1");
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  ASSERT_NE(module.Ticker(), nullptr);
  EXPECT_FALSE(module.Ticker()->IsWindowVisible());
  EXPECT_EQ(module.Send(CZylQorBrevResource::kCodeShowTicker, SW_SHOW), 0);
  EXPECT_TRUE(module.Ticker()->IsWindowVisible());
  module.Send(CZylQorBrevResource::kCodeShowTicker, SW_HIDE);
  EXPECT_FALSE(module.Ticker()->IsWindowVisible());
}

TEST_F(ResourceTest, TickerCodesReachTheTicker) {
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  const CString text = "今天下午三点开会";
  const CString time = "2026-01-01 11:59:00.000";
  // The code carries the addresses of both strings, so they have to live at least until `Send`
  // returns.
  EXPECT_EQ(module.Send(CZylQorBrevResource::kCodeAddMessage, reinterpret_cast<WPARAM>(&text),
                        reinterpret_cast<LPARAM>(&time)),
            0);
  EXPECT_STREQ(module.Ticker()->Entries()[0].text, text);
  EXPECT_STREQ(module.Ticker()->Entries()[0].time, time);
  EXPECT_EQ(module.Send(CZylQorBrevResource::kCodeTickerItems, 4), 0);
  EXPECT_EQ(module.Ticker()->GetRotationLimit(), 4);
}

TEST_F(ResourceTest, WithoutConfigFileThePlainEditorAndNoOfflineFetch) {
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  EXPECT_EQ(module.Resource()->m_nEditType, 0);
  ASSERT_NE(module.View(), nullptr);
  EXPECT_EQ(module.View()->GetEditType(), 0);

  EXPECT_EQ(module.Send(CZylQorBrevResource::kCodeOfflineFetch), 0);
  // An hour passes without a packet, because no ZMD_STARTTIME was written to arm the fetch.
  clock_->Advance(3600 * 1000);
  win::PumpMessages();
  EXPECT_TRUE(module.relay.packets.empty());
}

TEST_F(ResourceTest, ConfigFileGivesTheEditorKindAndArmsTheOfflineFetch) {
  WriteConfig("ZMD_EDITTYPE", "1");
  // The value counts seconds: nothing may go out after 1000 ms, and one packet must be out after
  // 2000 ms.
  WriteConfig("ZMD_STARTTIME", "2");
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  EXPECT_EQ(module.Resource()->m_nEditType, 1);
  EXPECT_EQ(module.View()->GetEditType(), 1);

  module.Send(CZylQorBrevResource::kCodeOfflineFetch);
  clock_->Advance(1000);
  win::PumpMessages();
  EXPECT_TRUE(module.relay.packets.empty());
  clock_->Advance(1000);
  win::PumpMessages();
  // Must stop the test on failure, since the next line reads the first packet.
  ASSERT_EQ(module.relay.packets.size(), 1u);
  EXPECT_EQ(ReadTransmitHeader(module.relay.packets[0]).nCommand, 514);
}

TEST_F(ResourceTest, EditorKindThatIsNoKindIsThePlainEditor) {
  // Covers a number just above the known kinds 0 and 1, one below them, and text that is no
  // number.
  for (const char* value : {"2", "-1", "html"}) {
    SCOPED_TRACE(value);
    WriteConfig("ZMD_EDITTYPE", value);
    TickerraUnderHost module;
    ASSERT_TRUE(module.LogIn());
    EXPECT_EQ(module.Resource()->m_nEditType, 0);
  }
}

TEST_F(ResourceTest, ShowGroupsRefillsTheListFromAFreshTable) {
  // The module gets the address of these tables, so they are declared first to outlive it, and a
  // later change to them is seen at the next request.
  MessagingTables tables;
  tables.groups = {Group("001G0000", "本部"), Group("001G0001", "销售部"), Group("001G0002", "不列出", 0x1000),
                   Group("001G0003", "技术部", 0x1001)};
  TickerraUnderHost module(&tables);
  ASSERT_TRUE(module.LogIn());
  CCheckListBox& list = module.View()->GroupList().List();
  // Only the difference counts, as logging in may already have asked for groups.
  const int asksBefore = module.Messaging()->groupAsks;

  const CString known = "001G0003";
  const CString unknown = "001G000";  // a prefix of every id: whole ids only
  const struct {
    const char* name;
    const CString* groupId;
    LPARAM flag;
    std::vector<ListItem> items;
  } cases[] = {
      {"a listed group is checked", &known, 1,
       {{"本部", 0, 0}, {"销售部", 1, 0}, {"技术部", 3, 1}}},
      {"lParam 0: nothing happens", nullptr, 0,
       {{"本部", 0, 0}, {"销售部", 1, 0}, {"技术部", 3, 1}}},
      {"an unknown id: refilled, nothing checked", &unknown, 1,
       {{"本部", 0, 0}, {"销售部", 1, 0}, {"技术部", 3, 0}}},
  };
  // The cases share one module and depend on their order: the second expects the check mark that
  // the first one set, and the third expects it gone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(module.Send(kShowGroups, reinterpret_cast<WPARAM>(c.groupId), c.flag), 0);
    EXPECT_EQ(ListItems(list), c.items);
  }
  // Two of the three sends had a nonzero lParam; the one with 0 must not ask for the table.
  EXPECT_EQ(module.Messaging()->groupAsks, asksBefore + 2);
  EXPECT_EQ(zylfc::ActiveZylViewId(), tickerra::kViewPublishing);

  // With the first group gone, the rows move up by one: 销售部 goes from 1 to 0 and 技术部 from 3 to 2.
  // Stale item data would show here.
  tables.groups.erase(tables.groups.begin());
  // No group id is passed, so the list is refilled with nothing checked.
  module.Send(kShowGroups, 0, 1);
  EXPECT_EQ(ListItems(list), (std::vector<ListItem>{{"销售部", 0, 0}, {"技术部", 2, 0}}));
}

TEST_F(ResourceTest, ShowGroupsWithoutMessagingModuleEmptiesTheList) {
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  // No tables were given to this host, and the code still answers 0 instead of failing.
  EXPECT_EQ(module.Send(kShowGroups, 0, 1), 0);
  EXPECT_EQ(module.View()->GroupList().List().GetCount(), 0);
}

TEST_F(ResourceTest, NewTickerReplacesTheOldOneThroughTheHost) {
  WriteTickerSetting("ZMD_SIZE", "120");
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  // The handle is kept instead of the object, because the ticker is replaced below and only its
  // handle can still be checked with `IsWindow`.
  const HWND barTicker = module.Ticker()->GetSafeHwnd();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, RECT{0, 0, 200, 100}, nullptr, 0));

  char* first = nullptr;
  // The answer is 1 when a ticker was made, and its address comes back through the last argument
  // as a `char*`.
  EXPECT_EQ(module.Send(kNewTicker, reinterpret_cast<WPARAM>(&parent), 0, &first), 1);
  ASSERT_NE(first, nullptr);
  auto* firstTicker = reinterpret_cast<CZylQorRollWnd*>(first);
  EXPECT_EQ(module.Ticker(), firstTicker);
  EXPECT_FALSE(IsWindow(barTicker));
  EXPECT_TRUE(TaskStatusWindows().empty());
  // Saved before the second send, after which `firstTicker` must not be used any more.
  const HWND firstWindow = firstTicker->GetSafeHwnd();
  EXPECT_EQ(GetParent(firstWindow), parent.GetSafeHwnd());
  EXPECT_EQ(GetDlgCtrlID(firstWindow), 2);
  CRect rect;
  firstTicker->GetClientRect(&rect);
  EXPECT_EQ(rect, CRect(0, 0, 20, 20));
  EXPECT_FALSE(firstTicker->WritesWidth());

  char* second = nullptr;
  EXPECT_EQ(module.Send(kNewTicker, reinterpret_cast<WPARAM>(&parent), 0, &second), 1);
  EXPECT_FALSE(IsWindow(firstWindow));
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(module.Ticker(), reinterpret_cast<CZylQorRollWnd*>(second));

  // The bar's ticker kept its width; the 20-pixel tickers wrote nothing.
  EXPECT_EQ(ReadTickerSetting("ZMD_SIZE"), 120);
  // The current ticker is a child of this window, so its window goes too, while the module still
  // exists.
  parent.DestroyWindow();
}

TEST_F(ResourceTest, NewTickerWithoutParentChangesNothing) {
  TickerraUnderHost module;
  ASSERT_TRUE(module.LogIn());
  CZylQorRollWnd* ticker = module.Ticker();
  char* out = nullptr;
  // Without a parent the answer is 0, the out pointer stays untouched and the bar's ticker remains
  // in place.
  EXPECT_EQ(module.Send(kNewTicker, 0, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module.Ticker(), ticker);
}

}  // namespace
