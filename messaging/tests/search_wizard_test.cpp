// The find/add user wizard and the small find-user dialog, driven through the UI driver against a server that
// answers from fixtures and records each request.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/SearchMainDlg.h"
#include "dialogs/SearchUINByIdDlg.h"
#include "panel_test_support.h"
#include "core/LeadingNumber.h"
#include "session/DisplayLock.h"
#include "win/button.h"
#include "win/treeview.h"
#include "zylfc/SystemInformation.h"

namespace {

using win::UiItem;
namespace ui = win::ui;

// SetUp makes this the signed-in user. Tests rely on both halves of the account: "me" typed alone
// means the own user, and "@zylqor" is what a bare name is completed with.
constexpr char kSearcherId[] = "me";
constexpr char kSearcherAccount[] = "me@zylqor";

// One user node of a user-list answer.
std::string UserXml(const char* id, const char* account, const char* address, const char* loginStatus = "0") {
  // Login status "0" with a non-empty address is what the random list shows. Status "1" is left
  // out despite an address, and so is an empty address despite status "0".
  return std::string("<User><UserID>") + id + "</UserID><QorAccount>" + account + "</QorAccount><DN>" + address +
         "</DN><Face>3</Face><Sex>男</Sex><State>江苏</State><City>南京</City><LoginStatus>" + loginStatus +
         "</LoginStatus></User>";
}
std::string UsersXml(const std::vector<std::string>& users) {
  std::string xml = "<Answer><Users>";
  for (const std::string& user : users) xml += user;
  return xml + "</Users></Answer>";
}
// The child count is written as given and not checked against the registered answers, so a test
// has to keep the two in step: g1 announces 1 child and the answer for "g1" lists one.
std::string GroupXml(const char* id, const char* name, int layer, int children, const char* parent = "") {
  return std::string("<Group><GroupID>") + id + "</GroupID><Name>" + name + "</Name><Layer>" + std::to_string(layer) +
         "</Layer><ChildNum>" + std::to_string(children) + "</ChildNum><SupGroupID>" + parent + "</SupGroupID></Group>";
}
std::string GroupsXml(const std::vector<std::string>& groups) {
  std::string xml = "<Answer><Groups>";
  for (const std::string& group : groups) xml += group;
  return xml + "</Groups></Answer>";
}
// A lookup answer uses Friend and FriendID where a list uses User and UserID, so the two builders
// cannot stand in for each other. Face 5 and status 2 also differ from UserXml.
std::string FoundXml(const char* id, const char* account, const char* address) {
  return std::string("<Answer><Friend><FriendID>") + id + "</FriendID><QorAccount>" + account +
         "</QorAccount><Face>5</Face><DN>" + address + "</DN><Sex>女</Sex><LoginStatus>2</LoginStatus></Friend></Answer>";
}

// One request as the server received it.
struct Sent {
  std::string operation;
  // Shared, so that the copies RequestsOf hands out refer to the one recorded tree.
  std::shared_ptr<CQorNode> body;
  std::string Value(const char* path) const { return body->GetValue(path).GetString(); }
};

// Answers and recorded requests live in the fixture, not in a wizard, so one test can run several
// wizards against the same server. Such a test clears requests_ itself wherever it counts requests
// per run.
class SearchWizardTest : public PanelTest {
 protected:
  void SetUp() override {
    // Leaves SetUp when the base set-up failed, before panel_ is used.
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    panel_->m_myInfo.strUserID = kSearcherId;
    panel_->m_myInfo.strAccount = kSearcherAccount;
    zylfc::ClearNotices();
  }

  // The server answers the operation with the tree of xml; an answer keyed by a value of the request's
  // Group/GroupID wins over the plain one.
  void Answer(const std::string& operation, std::string xml, const std::string& groupId = "*") {
    // A second call for the same operation and group replaces the text. The handler reads answers_
    // anew at each request, so the replacement holds from the next request on, even for a wizard
    // that is already open.
    answers_[operation][groupId] = std::move(xml);
    client_->SetHandler(operation, [this, operation](const CClntRequest& request) -> zylhost::QorAnswer {
      auto body = std::make_shared<CQorNode>();
      // The request is only lent for the call, so its body is copied by writing it out as XML and
      // parsing that again. The tests read the copy long after the request has been answered.
      body->LoadXML(request.m_pBody->ConvertToXML());
      requests_.push_back({operation, body});
      const auto& byGroup = answers_[operation];
      // The root query for child groups falls through to "*", while the query for "g1" gets its
      // own answer. A user query for "g3" also ends at "*" when no answer was registered for that
      // group.
      auto answer = byGroup.find(request.m_pBody->GetValue("Group/GroupID").GetString());
      if (answer == byGroup.end()) answer = byGroup.find("*");
      // Reached when an operation has answers for particular groups only and the request names
      // another one. The reply is then a plain text instead of a tree.
      if (answer == byGroup.end()) return std::string("没有答案");
      auto tree = std::make_unique<CQorNode>();
      // A malformed fixture is reported here with its text, rather than as a puzzling failure in
      // the dialog. It is an EXPECT because the ASSERT macros return without a value, which this
      // lambda cannot do.
      EXPECT_TRUE(tree->LoadXML(answer->second.c_str())) << answer->second;
      return tree;
    });
  }
  std::vector<Sent> RequestsOf(const std::string& operation) const {
    std::vector<Sent> found;
    for (const Sent& sent : requests_)
      if (sent.operation == operation) found.push_back(sent);
    return found;
  }

  // The steps must be handed over before DoModal, which returns only once the dialog has closed.
  // When they run out with the dialog still open, the driver backs out and the result is IDCANCEL,
  // which several tests expect as the sign that the wizard stayed.
  INT_PTR Run(CSearchMainDlg& wizard, std::vector<win::UiStep> steps) {
    driver_.ExpectDialog(CSearchMainDlg::kTemplateId, std::move(steps));
    return wizard.DoModal();
  }

  // Usable only from a step, while the dialog's windows exist. FromHandlePermanent finds just the
  // objects attached to a window, so the cast yields the page's own list control and not a
  // temporary wrapper.
  static CSortListCtrl& ResultList(CSearchMainDlg& wizard) {
    return *dynamic_cast<CSortListCtrl*>(CWnd::FromHandlePermanent(
        ::GetDlgItem(wizard.GetPageWnd(CSearchMainDlg::kResultPage)->GetSafeHwnd(), CSearchResultPage::kListId)));
  }
  // Column 0 holds the name without its server part: "li@zylqor" is listed as "li".
  static std::vector<std::string> ResultNames(CSearchMainDlg& wizard) {
    std::vector<std::string> names;
    CSortListCtrl& list = ResultList(wizard);
    for (int row = 0; row < list.GetItemCount(); ++row) names.emplace_back(list.GetItemText(row, 0).GetString());
    return names;
  }
  static CTreeCtrl& GroupTree(CSearchMainDlg& wizard) {
    return *dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(
        ::GetDlgItem(wizard.GetPageWnd(CSearchMainDlg::kGroupPage)->GetSafeHwnd(), CSearchGroupPage::kTreeId)));
  }
  // The tree's items as "text" lines indented two blanks a level, in walk order.
  static std::vector<std::string> TreeLines(CTreeCtrl& tree, HTREEITEM first, int depth = 0) {
    std::vector<std::string> lines;
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
      lines.push_back(std::string(2 * depth, ' ') + tree.GetItemText(item).GetString());
      // The children go in directly after their parent and before its next sibling, one level
      // deeper. A group whose children have not been loaded yet contributes just its own line.
      for (std::string& line : TreeLines(tree, tree.GetChildItem(item), depth + 1)) lines.push_back(std::move(line));
    }
    return lines;
  }
  // Searches depth first and returns the first exact match in walk order, so with two items of the
  // same text the upper one wins. Items that are still to be loaded cannot be found, which is why
  // the tests wait for the item count before they expand.
  static HTREEITEM FindItem(CTreeCtrl& tree, HTREEITEM first, const std::string& text) {
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
      if (tree.GetItemText(item).GetString() == text) return item;
      if (HTREEITEM found = FindItem(tree, tree.GetChildItem(item), text)) return found;
    }
    return nullptr;
  }
  // Opens the group's item as a click on its button does, once its answer is due.
  static win::UiStep ExpandGroup(CSearchMainDlg& wizard, std::string text) {
    // The text is captured by value, because the step runs inside DoModal, long after this
    // function has returned. The wizard is captured by reference and has to outlive the run.
    return ui::Call([&wizard, text] {
      CTreeCtrl& tree = GroupTree(wizard);
      HTREEITEM item = FindItem(tree, tree.GetRootItem(), text);
      // Ends only this step when the item is missing; the steps after it still run.
      ASSERT_NE(item, nullptr) << text;
      tree.Expand(item, TVE_EXPAND);
    });
  }
  static std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }

  win::UiDriver& driver_ = win::UiDriver::Instance();
  // Operation, then group id or "*", then the XML of the answer.
  std::map<std::string, std::map<std::string, std::string>> answers_;
  std::vector<Sent> requests_;
};

// Of the five users two remain. "me" is the own user, u2 has no address and u3 has login status
// "1", so the list reads li, sun. Choosing the second row also shows that the row is matched to
// its own user and not to the position in the answer, where sun is fifth.
TEST_F(SearchWizardTest, RandomOnlineUsersAreTheDefaultAndOfflineOnesAreLeftOut) {
  Answer("OnlineUser!GetList", UsersXml({UserXml(kSearcherId, kSearcherAccount, "10.0.0.1:1"),
                                         UserXml("u1", "li@zylqor", "10.0.0.7:1"),
                                         UserXml("u2", "wang@zylqor", ""),
                                         UserXml("u3", "zhao@zylqor", "10.0.0.8:1", "1"),
                                         UserXml("u4", "sun@zylqor", "10.0.0.9:1")}));
  CSearchMainDlg wizard(*panel_);
  bool randomChecked = false;
  std::vector<std::string> listed;
  std::string nextText;
  const INT_PTR result = Run(
      wizard,
      {ui::Call([&] {
         randomChecked = wizard.GetPageWnd(CSearchMainDlg::kWayPage)->IsDlgButtonChecked(CSearchWayPage::kRandomId);
       }),
       ui::Press(IDOK), ui::WaitUntil([&] { return ResultList(wizard).GetItemCount() > 0; }), ui::Call([&] {
         // Names and button text are copied out here, since the controls are gone once DoModal has
         // returned.
         listed = ResultNames(wizard);
         CString text;
         wizard.GetDlgItemText(IDOK, text);
         nextText = text.GetString();
       }),
       ui::Click(CSearchResultPage::kListId, UiItem::Named("sun")), ui::Press(IDOK)});
  EXPECT_TRUE(randomChecked);
  EXPECT_EQ(wizard.GetWay(), CSearchWayPage::kWayRandom);
  EXPECT_EQ(listed, (std::vector<std::string>{"li", "sun"})) << "the own user and offline users are left out";
  EXPECT_EQ(nextText, "完成");
  // Has to be an ASSERT, because the next line indexes the first request.
  ASSERT_EQ(RequestsOf("OnlineUser!GetList").size(), 1u);
  EXPECT_EQ(RequestsOf("OnlineUser!GetList")[0].Value("Rand"), "true");
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(wizard.m_strUserID, "u4");
  EXPECT_EQ(wizard.m_strAccount, "sun@zylqor");
  // The answer carries no nickname, so the name part of the account serves as one.
  EXPECT_EQ(wizard.m_strNickname, "sun");
  EXPECT_EQ(wizard.m_strNetAddress, "10.0.0.9:1");
  EXPECT_EQ(wizard.m_nFace, 3);
}

// Both refusals come before anything is asked of the server: "me" stands for me@zylqor, the own
// account, and an empty name has nothing to look up. The other two cases differ in the server part
// alone: "li" becomes li@zylqor, while li@other keeps its own.
TEST_F(SearchWizardTest, TheNamePageCompletesTheNameAndRefusesEmptyAndOwnNames) {
  struct Case {
    const char* label;
    const char* typed;
    const char* lookedUp;  // null: no lookup
    const char* notice;    // null: none
  };
  const Case cases[] = {
      {"a bare name gets the own server part", "li", "li@zylqor", nullptr},
      {"a name with a server part is used as typed", "li@other", "li@other", nullptr},
      {"the own account", "me", nullptr, "Kiv提示：\n不能加自己为好友!"},
      {"nothing typed", "", nullptr, "Kiv提示：\n用户名称不能为空!"},
  };
  Answer("FindFriend", FoundXml("u1", "li@zylqor", "10.0.0.7:1"));
  for (const Case& c : cases) {
    // The fixture outlives each wizard, so without clearing, the lookup and notice of one case
    // would be counted again in the next.
    requests_.clear();
    zylfc::ClearNotices();
    CSearchMainDlg wizard(*panel_);
    // No page has this number, so a step that never ran fails the comparison below.
    int pageAfterName = -1;
    Run(wizard, {ui::Click(CSearchWayPage::kByNameId), ui::Press(IDOK), ui::Type(CSearchNamePage::kNameId, c.typed),
                 ui::Press(IDOK), ui::Call([&] { pageAfterName = wizard.GetPage(); })});
    const std::vector<Sent> lookups = RequestsOf("FindFriend");
    if (c.lookedUp) {
      ASSERT_EQ(lookups.size(), 1u) << c.label;
      EXPECT_EQ(lookups[0].Value("User/QorAccount"), c.lookedUp) << c.label;
      EXPECT_EQ(pageAfterName, CSearchMainDlg::kResultPage) << c.label;
    } else {
      EXPECT_TRUE(lookups.empty()) << c.label;
      EXPECT_EQ(pageAfterName, CSearchMainDlg::kNamePage) << c.label;
    }
    // An empty list is expected where the case names no notice, so an unexpected notice fails as
    // well.
    EXPECT_EQ(NoticeTexts(), c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{}) << c.label;
  }
}

// The own account can slip past the name page under another spelling. "alias" is looked up like
// any name, and only the id in the answer, "me", shows who it is, so the refusal comes when the
// wizard is to finish.
TEST_F(SearchWizardTest, AUserFoundByNameIsListedOfflineAndTheOwnUserIsRefusedOnFinish) {
  CSearchMainDlg wizard(*panel_);
  // Stops with the first result row selected. The caller adds the press that finishes, and may add
  // checks after it.
  const auto findByName = [&](const char* name) {
    return std::vector<win::UiStep>{ui::Click(CSearchWayPage::kByNameId), ui::Press(IDOK),
                                    ui::Type(CSearchNamePage::kNameId, name), ui::Press(IDOK),
                                    ui::Click(CSearchResultPage::kListId, UiItem::Row(0))};
  };
  // Another spelling of the own account, which the server resolves to the own user.
  Answer("FindFriend", FoundXml(kSearcherId, "alias@zylqor", "10.0.0.1:1"));
  std::vector<win::UiStep> steps = findByName("alias");
  steps.push_back(ui::Press(IDOK));
  steps.push_back(ui::Call([&] { EXPECT_EQ(wizard.GetPage(), CSearchMainDlg::kResultPage); }));
  // The refused finish leaves the dialog open, so it is the driver backing out that ends it.
  EXPECT_EQ(Run(wizard, steps), IDCANCEL);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n不能加自己为好友!"});

  CSearchMainDlg second(*panel_);
  // Replaces the alias answer for the second wizard. The empty address makes the user offline,
  // which would keep him out of the random list but not out of a lookup's result.
  Answer("FindFriend", FoundXml("u1", "li@zylqor", ""));
  steps = findByName("li");
  steps.push_back(ui::Press(IDOK));
  ASSERT_EQ(Run(second, steps), IDOK);
  EXPECT_EQ(second.m_strUserID, "u1");
  EXPECT_EQ(second.m_strNetAddress, "") << "offline, and listed all the same";
}

// The expected item counts follow the loading: 3 for the heading, 总部 and 分部; 4 once 总部 has brought
// 研发; 5 once 研发 has brought 测试. The answer for g2 also lists g1, which would make 6 if it were
// added, and expanding that one would lead round the circle again.
TEST_F(SearchWizardTest, TheGroupTreeLoadsLazilyAndSurvivesGroupsNamingEachOtherAsParents) {
  // g1 names its own grandchild g2 as its parent: g2's children list g1 again.
  Answer("QryChildGroup", GroupsXml({GroupXml("g1", "总部", 1, 1, "g2"), GroupXml("g9", "分部", 1, 0)}));
  Answer("QryChildGroup", GroupsXml({GroupXml("g2", "研发", 2, 1, "g1")}), "g1");
  Answer("QryChildGroup", GroupsXml({GroupXml("g1", "总部", 3, 1, "g2"), GroupXml("g3", "测试", 3, 0, "g2")}), "g2");
  Answer("QryGroupUser", UsersXml({UserXml("u1", "li@zylqor", "10.0.0.7:1")}));
  CSearchMainDlg wizard(*panel_);
  std::vector<std::string> tree;
  const INT_PTR result =
      Run(wizard, {ui::Click(CSearchWayPage::kByGroupId), ui::Press(IDOK),
                   ui::WaitUntil([&] { return GroupTree(wizard).GetCount() == 3; }), ExpandGroup(wizard, "总部"),
                   ui::WaitUntil([&] { return GroupTree(wizard).GetCount() == 4; }), ExpandGroup(wizard, "研发"),
                   ui::WaitUntil([&] {
                     // Both conditions are needed to know that the answer for g2 was asked for and
                     // has reached the tree.
                     return RequestsOf("QryChildGroup").size() == 3 && GroupTree(wizard).GetCount() == 5;
                   }),
                   ui::Call([&] { tree = TreeLines(GroupTree(wizard), GroupTree(wizard).GetRootItem()); }),
                   ui::Click(CSearchGroupPage::kTreeId, UiItem::Named("测试")), ui::Press(IDOK),
                   ui::WaitUntil([&] { return ResultList(wizard).GetItemCount() > 0; }),
                   ui::Click(CSearchResultPage::kListId, UiItem::Row(0)), ui::Press(IDOK)});
  // The heading is the tree's root item, so the top groups already stand one level in.
  EXPECT_EQ(tree, (std::vector<std::string>{"QOR组列表", "  总部", "    研发", "      测试", "  分部"}))
      << "the second 总部 below 研发 is left out";
  const std::vector<Sent> groupQueries = RequestsOf("QryChildGroup");
  ASSERT_EQ(groupQueries.size(), 3u);
  // The first query names the user and asks for the root groups; the later ones name a group and
  // leave IsRoot empty. Three queries in all also means that 分部 and 测试, which announce no
  // children, were not asked about.
  EXPECT_EQ(groupQueries[0].Value("User/UserID"), kSearcherId);
  EXPECT_EQ(groupQueries[0].Value("Group/IsRoot"), "true");
  EXPECT_EQ(groupQueries[1].Value("Group/GroupID"), "g1");
  EXPECT_EQ(groupQueries[1].Value("Group/IsRoot"), "");
  ASSERT_EQ(RequestsOf("QryGroupUser").size(), 1u);
  EXPECT_EQ(RequestsOf("QryGroupUser")[0].Value("Group/GroupID"), "g3");
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(wizard.m_strUserID, "u1");
}

// The frame paints its own background, so every page lies above it, or the frame would hide the page.
TEST_F(SearchWizardTest, ThePagesLieAboveTheFrame) {
  CSearchMainDlg wizard(*panel_);
  std::vector<HWND> pagesAboveFrame;
  std::vector<HWND> pages;
  Run(wizard, {ui::Call([&] {
                 const HWND frame = wizard.GetDlgItem(CSearchMainDlg::kFrameId)->GetSafeHwnd();
                 // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so
                 // everything collected before the frame is reached lies above it.
                 for (HWND child = ::GetWindow(wizard, GW_CHILD); child && child != frame;
                      child = ::GetWindow(child, GW_HWNDNEXT))
                   pagesAboveFrame.push_back(child);
                 for (int page = 0; page < CSearchMainDlg::kPageCount; ++page)
                   pages.push_back(wizard.GetPageWnd(page)->GetSafeHwnd());
               }),
               ui::Press(IDCANCEL)});
  // Without this check the loop below would pass on an empty list if the step had not run.
  ASSERT_EQ(pages.size(), static_cast<std::size_t>(CSearchMainDlg::kPageCount));
  for (HWND page : pages) EXPECT_NE(std::ranges::find(pagesAboveFrame, page), pagesAboveFrame.end());
}

// The random way has no page of its own between the first page and the results, so Back leads
// straight to the first page, where there is nothing further to go back to.
TEST_F(SearchWizardTest, BackEmptiesTheResultsAndReturnsToThePageOfTheWay) {
  Answer("OnlineUser!GetList", UsersXml({UserXml("u1", "li@zylqor", "10.0.0.7:1")}));
  CSearchMainDlg wizard(*panel_);
  int rowsAfterBack = -1;
  int pageAfterBack = -1;
  // The starting values are the opposite of what is expected, so they fail the checks if the last
  // step is not reached.
  bool backEnabled = true;
  Run(wizard, {ui::Press(IDOK), ui::WaitUntil([&] { return ResultList(wizard).GetItemCount() > 0; }),
               ui::Press(CSearchMainDlg::kBackId), ui::Call([&] {
                 rowsAfterBack = ResultList(wizard).GetItemCount();
                 pageAfterBack = wizard.GetPage();
                 backEnabled = wizard.GetDlgItem(CSearchMainDlg::kBackId)->IsWindowEnabled();
               })});
  EXPECT_EQ(rowsAfterBack, 0);
  EXPECT_EQ(pageAfterBack, CSearchMainDlg::kWayPage);
  EXPECT_FALSE(backEnabled);
}

// The list has a row, but none is selected. Finishing gives the notice and keeps the wizard open
// until the driver backs out.
TEST_F(SearchWizardTest, FinishWithoutASelectedRowStays) {
  Answer("OnlineUser!GetList", UsersXml({UserXml("u1", "li@zylqor", "10.0.0.7:1")}));
  CSearchMainDlg wizard(*panel_);
  EXPECT_EQ(Run(wizard, {ui::Press(IDOK), ui::WaitUntil([&] { return ResultList(wizard).GetItemCount() > 0; }),
                         ui::Press(IDOK)}),
            IDCANCEL);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n请选择一个用户!"});
}

TEST_F(SearchWizardTest, AddingAnOfflineUserFromTheListPutsItAmongTheFriends) {
  Answer("FindFriend", FoundXml("u1", "li@zylqor", ""));
  driver_.ExpectDialog(CSearchMainDlg::kTemplateId,
                       {ui::Click(CSearchWayPage::kByNameId), ui::Press(IDOK), ui::Type(CSearchNamePage::kNameId, "li"),
                        ui::Press(IDOK), ui::RightClick(CSearchResultPage::kListId, UiItem::Row(0))});
  // The menu's answer is registered ahead as well, since the menu opens from the right click while
  // DoModal is running.
  driver_.ExpectMenu(ui::MenuCommand(CSearchResultPage::kAddFriendCommand));
  CSearchMainDlg wizard(*panel_);
  wizard.DoModal();
  const auto menus = driver_.Records(win::UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 2u);
  EXPECT_EQ(menus[0].items[0].text, "加为好友");
  EXPECT_EQ(menus[0].items[1].text, "发送消息");
  // Held until the end of the test, because the checks read through the pointer FindUser returns.
  CQQDisplayLock lock;
  const FRIEND_INFO* added = panel_->FindUser("u1", 0);
  ASSERT_NE(added, nullptr);
  // A friend keeps the group as a number while the group's own id is text, hence the conversion
  // before comparing.
  EXPECT_EQ(added->nGroup, murmelo::LeadingNumber(panel_->FindMyGroup("我的好友")->strID));
  EXPECT_EQ(added->strNetAddress, "");
}

// The page is pushed away and shrunk to 10 by 10, then one timer period passes. Both rectangles
// are in screen coordinates and can be compared directly.
TEST_F(SearchWizardTest, TheTimerKeepsTheCurrentPageInsideTheFrame) {
  CSearchMainDlg wizard(*panel_);
  RECT frame{};
  RECT page{};
  Run(wizard, {ui::Call([&] {
                 ::MoveWindow(wizard.GetPageWnd(CSearchMainDlg::kWayPage)->GetSafeHwnd(), 400, 300, 10, 10, FALSE);
               }),
               ui::Wait(CSearchMainDlg::kPlaceTimerMs), ui::Call([&] {
                 wizard.GetDlgItem(CSearchMainDlg::kFrameId)->GetWindowRect(&frame);
                 wizard.GetPageWnd(CSearchMainDlg::kWayPage)->GetWindowRect(&page);
               })});
  EXPECT_GE(page.left, frame.left);
  EXPECT_GE(page.top, frame.top);
  EXPECT_LE(page.right, frame.right);
  EXPECT_LE(page.bottom, frame.bottom);
  // Shows that the size was restored too, since a page of 10 by 10 could also lie inside the
  // frame. It also fails on the zeroed rectangles if the last step never ran.
  EXPECT_GT(page.right - page.left, 100);
}

// ---- The small find-user dialog -------------------------------------------------------------------------------

class SearchUINByIdTest : public SearchWizardTest {
 protected:
  // Hides the base class's Run, so tests of this fixture can pass only the small dialog.
  INT_PTR Run(CSearchUINByIdDlg& dialog, std::vector<win::UiStep> steps) {
    driver_.ExpectDialog(CSearchUINByIdDlg::kTemplateId, std::move(steps));
    return dialog.DoModal();
  }
};

// What decides is the number the input starts with. If it is not zero, the input must be 12
// characters long and is looked up as an id exactly as typed: "012345678901" keeps its zero and
// "12345678901a" passes, while "123abc" is too short. If it is zero or there is none, the input is
// a name whatever its length, so "000000000000" gets the server part.
TEST_F(SearchUINByIdTest, NumbersNeedTwelveDigitsAndOtherInputIsAName) {
  struct Case {
    const char* label;
    const char* typed;
    INT_PTR result;
    const char* byId;       // the lookup by user id, or null
    const char* byAccount;  // the lookup by account, or null
  };
  const Case cases[] = {
      {"11 digits", "12345678901", IDCANCEL, nullptr, nullptr},
      {"13 digits", "1234567890123", IDCANCEL, nullptr, nullptr},
      {"12 digits with a leading zero", "012345678901", IDOK, "012345678901", nullptr},
      {"zero is a name", "0", IDOK, nullptr, "0@zylqor"},
      {"twelve zeros are a name", "000000000000", IDOK, nullptr, "000000000000@zylqor"},
      {"a number followed by letters is a number", "123abc", IDCANCEL, nullptr, nullptr},
      {"twelve characters led by a number", "12345678901a", IDOK, "12345678901a", nullptr},
      {"letters before digits are a name", "abc123", IDOK, nullptr, "abc123@zylqor"},
      {"a name", "li", IDOK, nullptr, "li@zylqor"},
  };
  Answer("FindFriend", FoundXml("u1", "li@zylqor", "10.0.0.7:1"));
  for (const Case& c : cases) {
    requests_.clear();
    zylfc::ClearNotices();
    CSearchUINByIdDlg dialog(*panel_);
    EXPECT_EQ(Run(dialog, {ui::Type(CSearchUINByIdDlg::kInputId, c.typed), ui::Press(IDOK)}), c.result) << c.label;
    const std::vector<Sent> lookups = RequestsOf("FindFriend");
    // A case with neither lookup is one the length check refuses, before any request goes out.
    if (!c.byId && !c.byAccount) {
      EXPECT_TRUE(lookups.empty()) << c.label;
      EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"您输入的用户ID长度有误"}) << c.label;
      continue;
    }
    ASSERT_EQ(lookups.size(), 1u) << c.label;
    // The unused field is checked to be empty, so an id is not sent as an account as well, nor the
    // other way round.
    EXPECT_EQ(lookups[0].Value("User/UserID"), c.byId ? c.byId : "") << c.label;
    EXPECT_EQ(lookups[0].Value("User/QorAccount"), c.byAccount ? c.byAccount : "") << c.label;
    // The server answers u1 in every case. A lookup by id nevertheless keeps the typed id, and
    // only a lookup by name takes the id from the answer.
    EXPECT_EQ(dialog.m_strFoundID, c.byId ? c.byId : "u1") << c.label;
  }
}

TEST_F(SearchUINByIdTest, TreeModeAsksNothingAndShowsTheSearchDirection) {
  CSearchUINByIdDlg dialog(*panel_);
  // Mode, caption and prompt are set before DoModal, since the dialog shows them when it opens.
  dialog.m_bTreeMode = 1;
  dialog.m_strCaption = "查找用户";
  dialog.m_strPrompt = "请输入用户名";
  bool checkShown = false;
  std::string prompt;
  // The first press comes with the input still empty, and the dialog answers with a notice and
  // stays. The second press, after typing, ends it with IDOK.
  ASSERT_EQ(Run(dialog, {ui::Press(IDOK), ui::Call([&] {
                           checkShown = dialog.GetDlgItem(CSearchUINByIdDlg::kSearchDownId)->IsWindowVisible();
                           CString text;
                           dialog.GetDlgItemText(CSearchUINByIdDlg::kPromptId, text);
                           prompt = text.GetString();
                         }),
                         ui::Type(CSearchUINByIdDlg::kInputId, "li"), ui::Check(CSearchUINByIdDlg::kSearchDownId),
                         ui::Press(IDOK)}),
            IDOK);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"请输入查找的用户信息"}) << "the empty input stays";
  EXPECT_TRUE(checkShown);
  EXPECT_EQ(prompt, "请输入用户名");
  // Read after the dialog has closed: input and check mark have to be in the members by then, not
  // just in the controls.
  EXPECT_EQ(dialog.m_strInput, "li");
  EXPECT_TRUE(dialog.m_bSearchDown);
  EXPECT_TRUE(requests_.empty());
  ASSERT_EQ(driver_.Records(win::UiKind::Dialog).size(), 1u);
  EXPECT_EQ(driver_.Records(win::UiKind::Dialog)[0].caption, "查找用户");
}

}  // namespace
