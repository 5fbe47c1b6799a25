// The user list: pages of 100 with the page box, the search's bodies, and users dragged onto a group.
#include <gtest/gtest.h>

#include <array>

#include "atelion_test_support.h"
#include "core/WorkroomAnswers.h"
#include "join/JoinWorkroomDlg.h"
#include "rights/OpRightDlg.h"
#include "stats/UserStatDlg.h"
#include "users/FindUserDlg.h"
#include "users/ModGroupUserDlg.h"
#include "users/UserSearch.h"
#include "users/UserListWnd.h"
#include "win/input.h"
#include "win/msgbox.h"

namespace {

using namespace atelion_test;
using win::UiItem;
namespace ui = win::ui;

// The id that the QryChildGroup answer in SetUp gives 用户组. GroupUsers and the expected bodies
// compare against it, so the id here and the one in that answer must change together.
constexpr char kUserGroup[] = "001001G00002";
// Deliberately no multiple of the page size of 100: 250 users fill pages 1 and 2 and leave 50 for
// page 3, so a short last page gets tested as well.
constexpr int kMembers = 250;

// Takes the text after the first open up to the next close. Without open the result is empty, so a
// missing element and an empty one look the same to the caller.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  // If close is missing, find returns npos and the length becomes huge; substr cuts it at the end
  // of the text, so the rest of the text comes back rather than an error.
  return text.substr(from, text.find(close, from) - from);
}

// The id pads the number to five digits while the account doesn't: 7 gives 001001U00007 and user7.
// Belong and UserBelong hold different texts on purpose, so a test can tell which of the two
// elements filled the Belong column.
std::string UserRow(int number, const char* belongGroup) {
  char id[16];
  std::snprintf(id, sizeof id, "001001U%05d", number);
  return std::string("<User><UserID>") + id + "</UserID><UserAccount>user" + std::to_string(number) +
         "</UserAccount><Sex>男</Sex><State>广东</State><City>深圳</City><Belong>个人用户</Belong>"
         "<UserBelong>机构用户</UserBelong><Status>正常</Status><BelongGroupID>" + belongGroup +
         "</BelongGroupID><Level>2</Level></User>";
}

// The server's users: the member group holds kMembers, group A and the user group three each.
std::string GroupUsers(const SentRequest& request) {
  // A group that matches none of the branches below, or a body without a GroupID, gets an empty
  // Users element and a total of 0.
  const std::string group = Between(request.body, "<GroupID>", "</GroupID>");
  const int page = std::atoi(Between(request.body, "<PageNo>", "</PageNo>").c_str());
  std::string rows;
  int total = 0;
  if (group == kMemberGroup) {
    total = kMembers;
    // Pages count from 1 and user numbers from 0. Page 3 runs from 200 to min(300, 250), which
    // makes 50 rows; a page past the end gives no rows but still the full total.
    for (int number = (page - 1) * 100; number < std::min(page * 100, kMembers); ++number) rows += UserRow(number, kMemberGroup);
  } else if (group == kGroupA || group == kUserGroup) {
    total = 3;
    // Users 900 to 902 are listed here, yet their BelongGroupID is the member group's. Being in a
    // group and belonging to the workroom are thus separate facts in the data, which the test on
    // opening foreign users relies on.
    for (int number = 0; number < 3; ++number) rows += UserRow(900 + number, kMemberGroup);
  }
  // Total counts the whole group, not the rows sent with this page; the page box is worked out
  // from it.
  return "<Answer><Users>" + rows + "</Users><Page><Total>" + std::to_string(total) + "</Total></Page></Answer>";
}

// Runs the module against scripted server answers and logs in, so that each test starts with the
// group tree expanded, no group selected and an empty request log. Tests act through window
// messages and the mouse, then compare the requests in module_->sent, the list's contents and the
// dialogs driver_ recorded. Dialogs, menus and message boxes are scripted before the action that
// opens them, because they run inside that action.
class UserListTest : public AtelionRootTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp leaves just that function; the macro ends this one too, so
    // the module isn't started on a half-built root.
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    module_ = std::make_unique<AtelionUnderHost>();
    // The answers are registered before the login and the expanding of the tree, which are the
    // steps that use them.
    module_->Answer("Workroom!Login", LoginAnswer());
    // 成员组 is the one group marked as a sort group. The search and the menus behave differently
    // there, so the tests pair it with 甲组, an ordinary group.
    module_->Answer("QryChildGroup",
                    "<Answer><Groups>"
                    "<Group><GroupID>001001G00002</GroupID><Name>用户组</Name><ChildNum>0</ChildNum></Group>"
                    "<Group><GroupID>001001G00003</GroupID><Name>成员组</Name><ChildNum>0</ChildNum><IsSortGroup>Tr</IsSortGroup></Group>"
                    "<Group><GroupID>001001G00005</GroupID><Name>甲组</Name><ChildNum>0</ChildNum></Group>"
                    "<Group><GroupID>001001G00006</GroupID><Name>乙组</Name><ChildNum>0</ChildNum></Group>"
                    "</Groups></Answer>");
    // Answered by a function because the rows depend on the group and page in the request. A test
    // that calls Answer for the same operation later replaces it with a fixed text.
    module_->AnswerBy("QryGroupUser", GroupUsers);
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    ASSERT_TRUE(module_->Frame()->Login(kWorkroom, kAdmin));
    list_ = &module_->Users()->UserListWnd();
    tree_ = &module_->Users()->GroupWnd();
    // Group() looks through the root's children, so they have to be in the tree before a test
    // selects one.
    tree_->Tree().Expand(tree_->Tree().GetRootItem(), TVE_EXPAND);
    // Drops the requests of the login and the tree, so a test's counts and indexes start with its
    // own.
    module_->sent.clear();
  }
  void TearDown() override {
    // The module goes first because it was built on what the base fixture set up; from here on
    // list_ and tree_ dangle.
    module_.reset();
    AtelionRootTest::TearDown();
  }

  // Compares the whole item text and looks at the root's direct children, not deeper. An unknown
  // name gives nullptr.
  HTREEITEM Group(const CString& name) {
    for (HTREEITEM item = tree_->Tree().GetChildItem(tree_->Tree().GetRootItem()); item;
         item = tree_->Tree().GetNextSiblingItem(item))
      if (tree_->Tree().GetItemText(item) == name) return item;
    return nullptr;
  }
  // Clears the log first, so afterwards sent holds just what selecting the group asked for. Tests
  // that look at a later command clear it once more.
  void Select(const CString& name) {
    module_->sent.clear();
    tree_->Tree().SelectItem(Group(name));
  }
  // SendMessage returns after the window has handled the command, so requests, list and records
  // can be checked at once, and modal dialogs have already come and gone.
  void Command(UINT id) { list_->SendMessage(WM_COMMAND, id, 0); }
  // The pages asked for since the last look.
  std::vector<std::string> PagesAsked() {
    // A request without a PageNo adds an empty string, so an unexpected request of another kind
    // also makes the comparison fail. Clearing the log lets each call report one step.
    std::vector<std::string> pages;
    for (const SentRequest& request : module_->sent) pages.push_back(Between(request.body, "<PageNo>", "</PageNo>"));
    module_->sent.clear();
    return pages;
  }
  // Drags the selected rows from row onto a group of the tree, the modifier keys held.
  void DragRows(int row, HTREEITEM target, unsigned modifiers = win::kNoModifier) {
    CListCtrl& list = list_->List();
    CRect rowRect;
    list.GetItemRect(row, &rowRect, LVIR_LABEL);
    CRect itemRect;
    // TRUE asks for the rectangle of the item's text rather than the whole line, so its centre
    // lies on the label.
    tree_->Tree().GetItemRect(target, &itemRect, TRUE);
    CPoint onTarget = itemRect.CenterPoint();
    // The drag is described in the list's client coordinates, while the target belongs to the
    // tree. The point therefore goes from tree client to screen and from there to list client,
    // where it may well lie outside the list.
    tree_->Tree().ClientToScreen(&onTarget);
    list.ScreenToClient(&onTarget);
    const CPoint from = rowRect.CenterPoint();
    // The middle point is 8 pixels away in both directions: a drag begins once the pointer has
    // clearly left the spot pressed, and only then does it go to the target.
    const std::array<POINT, 3> path = {from, CPoint(from.x + 8, from.y + 8), onTarget};
    win::DragAlong(list.m_hWnd, path, win::MouseButton::Left, modifiers);
  }
  // Adds to the selection and clears nothing, so rows selected earlier stay selected until the
  // list is refilled.
  void SelectRows(std::initializer_list<int> rows) {
    for (const int row : rows) list_->List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  std::unique_ptr<AtelionUnderHost> module_;
  // Both pointers borrow windows that belong to module_ and are valid from SetUp until it is
  // reset.
  CUserListWnd* list_ = nullptr;
  CGroupWnd* tree_ = nullptr;
};

TEST_F(UserListTest, AGroupOf250UsersShowsThreePagesAndThePagingStopsAtItsEdges) {
  Select("成员组");
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].body,
            "<Business><Group><GroupID>001001G00003</GroupID></Group><Page><PageNo>1</PageNo><PageSize>100</PageSize>"
            "</Page></Business>");
  EXPECT_EQ(list_->List().GetItemCount(), 100);
  EXPECT_EQ(list_->PageText(), "1 / 3");
  EXPECT_EQ(list_->List().GetItemText(0, CUserListWnd::kColumnBelong), "个人用户");
  // The first page's own request has been checked; left in the log it would be counted as asked
  // for by the first step.
  module_->sent.clear();
  // The steps build on each other: each starts on the page the one before left, so their order
  // matters. An empty asked means that the command sent nothing, not even a repeat of the current
  // page.
  const struct {
    const char* name;
    UINT command;
    std::vector<std::string> asked;
    const char* page;
    int rows;
  } steps[] = {
      {"previous from the first page", CUserListWnd::kCommandPreviousPage, {}, "1 / 3", 100},
      {"first on the first page", CUserListWnd::kCommandFirstPage, {}, "1 / 3", 100},
      {"next", CUserListWnd::kCommandNextPage, {"2"}, "2 / 3", 100},
      {"last", CUserListWnd::kCommandLastPage, {"3"}, "3 / 3", 50},
      {"next from the last page", CUserListWnd::kCommandNextPage, {}, "3 / 3", 50},
      {"previous", CUserListWnd::kCommandPreviousPage, {"2"}, "2 / 3", 100},
      {"first", CUserListWnd::kCommandFirstPage, {"1"}, "1 / 3", 100},
  };
  for (const auto& step : steps) {
    Command(step.command);
    EXPECT_EQ(PagesAsked(), step.asked) << step.name;
    EXPECT_EQ(list_->PageText(), step.page) << step.name;
    EXPECT_EQ(list_->List().GetItemCount(), step.rows) << step.name;
  }
}

TEST_F(UserListTest, AGroupWithoutUsersOrWithoutANumericTotalHasNoPages) {
  // Replaces GroupUsers for this test, so the total is in the test's hands whichever group is
  // selected.
  module_->Answer("QryGroupUser", "<Answer><Users/><Page><Total>0</Total></Page></Answer>");
  Select("甲组");
  EXPECT_EQ(list_->List().GetItemCount(), 0);
  EXPECT_EQ(list_->PageText(), "");
  // One row with an unreadable total: the row still shows, but there are no pages, so the paging
  // commands below have nowhere to go and send nothing.
  module_->Answer("QryGroupUser", "<Answer><Users>" + UserRow(1, kMemberGroup) + "</Users><Page><Total>many</Total></Page></Answer>");
  Select("用户组");
  EXPECT_EQ(list_->List().GetItemCount(), 1);
  EXPECT_EQ(list_->PageCount(), 0);
  module_->sent.clear();
  Command(CUserListWnd::kCommandNextPage);
  Command(CUserListWnd::kCommandLastPage);
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
}

TEST_F(UserListTest, TheSearchSendsAConditionTheKeywordCannotChange) {
  module_->Answer("QryUser!ByCondition", "<Answer><Users>" + UserRow(7, kMemberGroup) + "</Users></Answer>");
  // Quotes are doubled in exact and prefix searches alike; the wildcards and the escape sign ! are
  // escaped for a prefix. So a%b_c! becomes a!%b!_c!! and the search adds its own unescaped % at
  // the end. In the sort group the operation differs and the condition also names the group.
  const struct {
    const char* name;
    const char* group;
    int field;
    const char* keyword;
    bool prefix;
    const char* operation;
    const char* condition;
  } cases[] = {
      {"exact in a sort group", "成员组", 0, " abc ", false, "QryUser!ByCondition",
       "UserAccount = 'abc' AND U.BelongGroupID = '001001G00003'"},
      {"prefix outside a sort group", "甲组", 2, "O'Neil", true, "QryGroupUser", "U.Name LIKE 'O''Neil%' ESCAPE '!'"},
      {"wildcards match literally", "甲组", 6, "a%b_c!", true, "QryGroupUser",
       "U.Email LIKE 'a!%b!_c!!%' ESCAPE '!'"},
      {"a quote can't end the literal", "成员组", 3, "x' OR '1'='1", false, "QryUser!ByCondition",
       "CardID = 'x'' OR ''1''=''1' AND U.BelongGroupID = '001001G00003'"},
      {"the user id is always exact", "甲组", 1, "001001U00007", false, "QryGroupUser", "U.UserID = '001001U00007'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting the group lists its users; the log is cleared afterwards so that the search is the
    // single request left.
    Select(c.group);
    module_->sent.clear();
    std::vector<win::UiStep> steps = {ui::Select(CFindUserDlg::kFieldId, UiItem::Row(c.field)),
                                      ui::Type(CFindUserDlg::kKeywordId, c.keyword)};
    if (c.prefix) steps.push_back(ui::Check(CFindUserDlg::kPrefixId));
    steps.push_back(ui::Press(IDOK));
    // The script has to be in place before the command, since the search dialog opens and closes
    // within it.
    driver_.ExpectDialog(CFindUserDlg::kTemplateId, steps);
    Command(CUserListWnd::kCommandSearch);
    ASSERT_EQ(module_->sent.size(), 1u);
    EXPECT_EQ(module_->sent[0].operation, c.operation);
    EXPECT_EQ(Between(module_->sent[0].body, "<Condition>", "</Condition>"), c.condition);
  }
  // The last case searched 甲组, whose rows come from GroupUsers just as in a plain listing. A
  // listing shows Belong (个人用户); a search fills the same column from UserBelong.
  EXPECT_EQ(list_->List().GetItemText(0, CUserListWnd::kColumnBelong), "机构用户") << "the search's own element";
}

TEST_F(UserListTest, ASearchNeedsAGroupAndAKeyword) {
  // No group has been selected since the login, so the command is refused before a search dialog
  // opens; the script expects nothing but the message box.
  driver_.ExpectMessageBox(IDOK);
  Command(CUserListWnd::kCommandSearch);
  Select("甲组");
  module_->sent.clear();
  // Two blanks are not an empty edit box, but they are trimmed away and count as no keyword.
  driver_.ExpectDialog(CFindUserDlg::kTemplateId, {ui::Type(CFindUserDlg::kKeywordId, "  "), ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  Command(CUserListWnd::kCommandSearch);
  // The records were not reset in between, so both refusals appear, in the order they were shown.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"请先选择组！", "请输入需要查询的关键字！"}));
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
}

TEST(PageCountTest, TheTotalGivesWholePagesAndAnythingElseNone) {
  // Pages round up: 101 users at 100 a page make 2, while exactly 100 make 1. The text has to be a
  // number from end to end, so the trailing blank in "3 " gives 0, and so does a number too large
  // for a 32-bit int.
  const struct {
    const char* total;
    int pages;
  } cases[] = {{"250", 3}, {"100", 1}, {"101", 2}, {"0", 0}, {"-5", 0}, {"many", 0}, {"3 ", 0}, {"999999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(atelion::PageCountOf(c.total, 100), c.pages) << c.total;
}

TEST(UserSearchTest, KeywordsWithControlCharactersAndUnknownFieldsGiveNoCondition) {
  // A tab and the DEL character are refused in an exact and in a prefix search. No condition at
  // all comes back, rather than one with the character taken out.
  EXPECT_FALSE(atelion::UserSearchCondition({0, "a\tb", false}, false, kGroupA));
  EXPECT_FALSE(atelion::UserSearchCondition({0, "a\x7f", true}, true, kGroupA));
  // 7 and -1 lie just outside the fields 0 to 6 that the search test uses.
  EXPECT_FALSE(atelion::UserSearchCondition({7, "a", false}, false, kGroupA));
  EXPECT_FALSE(atelion::UserSearchCondition({-1, "a", false}, false, kGroupA));
  // The prefix flag is set here and still has no effect: the user id is compared with =, without
  // LIKE, % or ESCAPE.
  EXPECT_EQ(atelion::UserSearchCondition({1, "01", true}, false, kGroupA), CString("U.UserID = '01'"));
}

// "羅" is C1 5F: its second byte is an underscore, which goes out as it is, inside its character.
TEST(UserSearchTest, APrefixEscapesWildcardsButNotTheSecondByteOfADoubleByteCharacter) {
  // The second keyword starts with the bytes C1 5F 5F. Escaping byte by byte would put a ! inside
  // the character; stepping over the pair leaves the first 5F alone and escapes the second, which
  // is a real underscore. The third puts the character between plain letters, so the scan must
  // find its way back to single bytes.
  const struct {
    const char* keyword;
    const char* condition;
  } cases[] = {
      {"羅", "U.Name LIKE '羅%' ESCAPE '!'"},
      {"羅_a%!", "U.Name LIKE '羅!_a!%!!%' ESCAPE '!'"},
      {"a羅b_", "U.Name LIKE 'a羅b!_%' ESCAPE '!'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(atelion::UserSearchCondition({2, c.keyword, true}, false, kGroupA), CString(c.condition)) << c.keyword;
}

TEST_F(UserListTest, DraggedUsersMoveOneByOneAndTheListReloads) {
  module_->Answer("MoveGroupUser", "<Answer/>");
  // The question names the first user moved and adds 等 when there are more. RemoveFromOld is Fa
  // when Ctrl is held or the users come from 用户组, and the question then says that they stay
  // members of their present group.
  const struct {
    const char* name;
    const char* from;
    std::vector<int> rows;  // selected before the drag, which starts on the first
    bool ctrl;              // held from the press on, which also adds the row pressed to the selection
    std::vector<int> moved;
    const char* question;
    const char* removeFromOld;
  } cases[] = {
      {"one user", "甲组", {1}, false, {1}, "确认移动用户(用户代码:001001U00901)到组(组代码:001001G00006),\n吗？", "Tr"},
      {"several users", "甲组", {0, 2}, false, {0, 2},
       "确认移动用户(用户代码:001001U00900)等到组(组代码:001001G00006),\n吗？", "Tr"},
      {"with Ctrl the users stay in their group", "甲组", {2}, true, {1, 2},
       "确认移动用户(用户代码:001001U00901)等到组(组代码:001001G00006),\n并保留用户仍为现有组的一员吗？", "Fa"},
      {"out of the user group, which they stay in", "用户组", {0}, false, {0},
       "确认移动用户(用户代码:001001U00900)到组(组代码:001001G00005),\n并保留用户仍为现有组的一员吗？", "Fa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.from);
    module_->sent.clear();
    // Forgets the last case's records, so MessageTexts gives this case's question alone.
    driver_.Reset();
    // SelectRows only adds, so this counts on the reload after the last drop having left no row
    // selected.
    for (const int row : c.rows) SelectRows({row});
    driver_.ExpectMessageBox(IDYES);
    // The Ctrl case presses row 1 while row 2 is selected, which makes rows 1 and 2 move; the
    // other cases press a row already selected. Users from 用户组 go to 甲组, the others to 乙组, so that
    // the target always differs from the source.
    DragRows(c.ctrl ? c.moved.front() : c.rows.front(), Group(std::string(c.from) == "用户组" ? "甲组" : "乙组"),
             c.ctrl ? win::kControl : win::kNoModifier);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.question});
    std::vector<std::string> moved;
    for (const SentRequest& request : module_->sent)
      if (request.operation == "MoveGroupUser") moved.push_back(request.body);
    // Fatal on a mismatch, because the loop below indexes c.moved by the requests found, and
    // back() further down needs a log that isn't empty.
    ASSERT_EQ(moved.size(), c.moved.size());
    const std::string source = std::string(c.from) == "用户组" ? kUserGroup : kGroupA;
    const std::string target = std::string(c.from) == "用户组" ? kGroupA : "001001G00006";
    // One digit completes the id: row 1 shows user 901, so "001001U0090" and "1" give
    // 001001U00901. This holds for rows 0 to 9.
    for (std::size_t i = 0; i < moved.size(); ++i)
      EXPECT_EQ(moved[i], "<Business><GroupUser><GroupID>" + source + "</GroupID><UserID>001001U0090" +
                              std::to_string(c.moved[i]) + "</UserID></GroupUser><Group><GroupID>" + target +
                              "</GroupID></Group><RemoveFromOld>" + c.removeFromOld + "</RemoveFromOld></Business>");
    EXPECT_EQ(module_->sent.back().operation, "QryGroupUser") << "the list reloads";
  }
}

TEST_F(UserListTest, DropsOntoTheCurrentGroupTheRootOrTheWorkroomsGroupsAreRefused) {
  Select("甲组");
  module_->sent.clear();
  // 甲组 is the group already listed; the other two are refused although they are different groups.
  for (const char* target : {"甲组", "用户组", "成员组"}) EXPECT_FALSE(tree_->CanDropUsers(Group(target))) << target;
  EXPECT_FALSE(tree_->CanDropUsers(tree_->Tree().GetRootItem()));
  SelectRows({0});
  // Goes through the mouse as well, so the refusal is tested in the drop itself and not just in
  // CanDropUsers: no question appears and nothing is sent.
  DragRows(0, tree_->Tree().GetRootItem());
  EXPECT_TRUE(driver_.Records().empty());
  EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
}

}  // namespace

namespace {

// Adds the mouse side of the list's commands to the fixture: where a row is, and which menu a
// right click on it brings up.
class UserCommandTest : public UserListTest {
 protected:
  // The point is in the list's client coordinates and on the row's label, so a click there hits
  // the item and not the blank space beside it.
  CPoint RowCentre(int row) {
    CRect rect;
    list_->List().GetItemRect(row, &rect, LVIR_LABEL);
    return rect.CenterPoint();
  }
  // The menu a right click on the row shows, its items' texts; the menu is dismissed.
  std::vector<std::string> MenuOf(int row) {
    // MenuOf reads all menus on record, so those of earlier calls have to go first or their items
    // would be returned too.
    driver_.Reset();
    driver_.ExpectMenu(ui::MenuDismissed());
    win::ClickAt(list_->List().m_hWnd, RowCentre(row), win::MouseButton::Right);
    std::vector<std::string> texts;
    // Separators come back as "-", so the comparison covers the grouping and order of the items as
    // well as their texts.
    for (const win::UiRecord& menu : driver_.Records(win::UiKind::Menu))
      for (const win::MenuItemShown& item : menu.items) texts.push_back(item.separator ? "-" : item.text);
    return texts;
  }
};

TEST_F(UserCommandTest, TheMenuOffersWhatTheGroupAllows) {
  const struct {
    const char* group;
    std::vector<std::string> items;
  } cases[] = {
      {"成员组", {"添加用户(&A)", "删除用户(&D)", "-", "修改用户信息(&E)", "申请加入(&A).."}},
      {"甲组", {"从该组中移除(&R)", "设置附加信息(&M)..."}},
      {"用户组", {"剔除用户(&R)", "设置附加信息(&M)..."}},
  };
  for (const auto& c : cases) {
    Select(c.group);
    EXPECT_EQ(MenuOf(0), c.items) << c.group;
  }
}

TEST_F(UserCommandTest, RemovingFromTheUserGroupNamesTheWorkroom) {
  module_->Answer("DelGroupUser", "<Answer/>");
  for (const char* group : {"甲组", "用户组"}) {
    SCOPED_TRACE(group);
    Select(group);
    module_->sent.clear();
    // The scripted menu picks the command, so the right click below runs the whole removal,
    // confirmation included, before it returns.
    driver_.ExpectMenu(ui::MenuCommand(CUserListWnd::kCommandRemoveFromGroup));
    driver_.ExpectMessageBox(IDYES);
    // No row is selected beforehand: the right click itself decides that user 901 on row 1 is the
    // one removed.
    win::ClickAt(list_->List().m_hWnd, RowCentre(1), win::MouseButton::Right);
    // Exactly one request means that the list is not asked for again; the row count further down
    // shows that the row is taken out locally, leaving 2 of 3.
    ASSERT_EQ(module_->Operations(), std::vector<std::string>{"DelGroupUser"});
    // From 用户组 the request also carries the WorkroomID; from an ordinary group the element is left
    // out altogether, not sent empty.
    const std::string workroom = std::string(group) == "用户组" ? "<WorkroomID>001001W00001</WorkroomID>" : "";
    EXPECT_EQ(module_->sent[0].body, "<Business><GroupUser><GroupID>" +
                                         std::string(std::string(group) == "用户组" ? kUserGroup : kGroupA) +
                                         "</GroupID><UserID>001001U00901</UserID>" + workroom + "</GroupUser></Business>");
    EXPECT_EQ(list_->List().GetItemCount(), 2);
  }
}

TEST_F(UserCommandTest, OutsideASortGroupOnlyMembersOfTheWorkroomOpen) {
  Select("甲组");
  // The row came with the member group's id, so the foreign user is made by overwriting the cell.
  // It works because the check reads the group from the list's column.
  list_->List().SetItemText(2, CUserListWnd::kColumnBelongGroupId, "001001G00099");
  driver_.ExpectMessageBox(IDOK);
  win::ClickAt(list_->List().m_hWnd, RowCentre(2), win::MouseButton::Left, true);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"不能修改或者查看非本营业部组用户详细信息！"});
}

TEST_F(UserCommandTest, AnEmptyLevelOpensTheMemberDialogWithZero) {
  module_->Answer("ModGroupUser", "<Answer/>");
  Select("甲组");
  // Stands for a user without a level. The dialog is confirmed untouched, so the 0 in the request
  // comes from how the empty text was read, and the row takes it over afterwards.
  list_->List().SetItemText(0, CUserListWnd::kColumnLevel, "");
  list_->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  module_->sent.clear();
  driver_.ExpectDialog(CModGroupUserDlg::kTemplateId, {ui::Press(IDOK)});
  Command(CUserListWnd::kCommandMemberDetails);
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(Between(module_->sent[0].body, "<Level>", "</Level>"), "0");
  EXPECT_EQ(list_->List().GetItemText(0, CUserListWnd::kColumnLevel), "0");
}

// A single workroom, because the tests choose none in the dialog: it is the one their applications
// name.
constexpr char kOtherWorkrooms[] =
    "<Answer><Workrooms><Workroom><WorkroomID>002001W00001</WorkroomID><Name>乙工作室</Name><AllowJoin>Tr</AllowJoin>"
    "</Workroom></Workrooms></Answer>";

TEST_F(UserCommandTest, ApplyingToJoinSendsOneApplicationPerSelectedUserAndCollectsTheFailures) {
  module_->Answer("Workroom!QueryList", kOtherWorkrooms);
  // Refuses user 2 and accepts the others. The flag in Outcome marks the failure, and the text
  // beside it is then the reason that ends up in the message.
  module_->DecideBy("JoinWorkroom", [](const SentRequest& request) {
    const bool refused = request.body.find("<UserID>001001U00002</UserID>") != std::string::npos;
    return AtelionUnderHost::Outcome{refused, refused ? "已经申请" : "<Answer/>"};
  });
  Select("成员组");
  // The member group's first page starts at user 0, so rows 1 and 2 are users 1 and 2, one
  // accepted and one refused.
  SelectRows({1, 2});
  module_->sent.clear();
  driver_.ExpectDialog(CJoinWorkroomDlg::kTemplateId,
                       {ui::Check(CJoinWorkroomDlg::kVipId), ui::Type(CJoinWorkroomDlg::kRemarkId, "大户"), ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  Command(CUserListWnd::kCommandApplyJoin);
  // The workrooms are queried once, then one application goes out per user. Fatal, since the
  // checks below index into the log.
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"Workroom!QueryList", "JoinWorkroom", "JoinWorkroom"}));
  EXPECT_EQ(module_->sent[0].route, kRoute);
  EXPECT_EQ(module_->sent[1].route, kRoute);
  // The remark joins three parts with semicolons: 通道及软件, which the test didn't choose, VIP from
  // the check box, and the text typed.
  EXPECT_EQ(module_->sent[1].body,
            "<Business><JoinWorkroom><WorkroomID>002001W00001</WorkroomID><UserID>001001U00001</UserID>"
            "<Op>申请加入</Op><Remark>通道及软件;VIP;大户</Remark></JoinWorkroom></Business>");
  // The accepted user isn't mentioned: the single box at the end lists failures, with account, id
  // and the server's reason.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"申请加入到“乙工作室”(编号: 002001W00001)产生错误：\n\n"
                                                     "用户“user2”(编号: 001001U00002)失败: 已经申请\n"});
}

TEST_F(UserCommandTest, ApplyingToJoinNeedsMembersOfTheWorkroomSelected) {
  // Both refusals come before the workrooms are queried, so no request and no dialog is expected.
  // In 成员组 the group is right but no row is selected.
  const struct {
    const char* group;
    const char* refusal;
  } cases[] = {
      {"甲组", "仅本工作室成员可以申请加入其他工作室！"},
      {"成员组", "请选择用户申请加入！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    Select(c.group);
    module_->sent.clear();
    driver_.Reset();
    driver_.ExpectMessageBox(IDOK);
    Command(CUserListWnd::kCommandApplyJoin);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(module_->Operations(), std::vector<std::string>{});
  }
}

TEST_F(UserCommandTest, TheFundAccountEditionAsksForEachUser) {
  // The edition is global state that outlives the fixture, so the test has to put it back itself.
  zylfc::SetOemEdition(CQorWMFrame::kSpecialEdition);
  module_->Answer("Workroom!QueryList", kOtherWorkrooms);
  module_->Answer("JoinWorkroom", "<Answer/>");
  Select("成员组");
  SelectRows({0, 1});
  module_->sent.clear();
  driver_.ExpectDialog(CJoinWorkroomDlg::kTemplateId, {ui::Press(IDOK)});
  // The answers are used in order: No for user0, Yes for user1. Declining skips that one user and
  // the loop goes on, so a single application is sent, for 001001U00001.
  driver_.ExpectMessageBox(IDNO);
  driver_.ExpectMessageBox(IDYES);
  Command(CUserListWnd::kCommandApplyJoin);
  // Put back right after the command and ahead of the ASSERT below, which could leave the test
  // early and pass the edition on to later tests.
  zylfc::SetOemEdition(0);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"确认为资金帐号“ user0”申请“通道及软件;”吗",
                                                      "确认为资金帐号“ user1”申请“通道及软件;”吗"}));
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"Workroom!QueryList", "JoinWorkroom"}));
  EXPECT_NE(module_->sent[1].body.find("<UserID>001001U00001</UserID>"), std::string::npos);
}

TEST_F(UserListTest, TheRightsCommandsOpenTheOperationRightsOfTheSelectedUserOrGroup) {
  module_->Answer("OpRight!QueryList", "<Answer/>");
  module_->Answer("OpRight!QryGroupRights", "<Answer/>");
  module_->Answer("QryCodeDefineList", "<Answer/>");
  Select("甲组");
  list_->List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  module_->sent.clear();
  driver_.Reset();
  // One script for each of the three commands below, all cancelled, so the requests in the log are
  // those made on opening.
  for (int run = 0; run < 3; ++run) driver_.ExpectDialog(COpRightDlg::kTemplateId, {ui::Press(IDCANCEL)});
  Command(CUserListWnd::kCommandUserRights);
  // The two group commands ask opposite questions: first the rights the group holds, then the
  // rights others hold over it. The captions and the operations sent tell them apart.
  tree_->SendMessage(WM_COMMAND, CGroupWnd::kCommandHolderRights, 0);
  tree_->SendMessage(WM_COMMAND, CGroupWnd::kCommandGroupRights, 0);
  std::vector<std::string> captions;
  for (const win::UiRecord& record : driver_.Records(win::UiKind::Dialog)) captions.push_back(record.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"用户“user901”拥的操作权限", "组“甲组”拥的操作权限", "拥有对组“甲组”的操作权限"}))
      << "a user shows as the row's account";
  // Each dialog sends two requests, its rights query and then the code definitions, so the bodies
  // of interest are at indexes 0, 2 and 4.
  ASSERT_EQ(module_->Operations(), (std::vector<std::string>{"OpRight!QueryList", "QryCodeDefineList", "OpRight!QueryList",
                                                             "QryCodeDefineList", "OpRight!QryGroupRights", "QryCodeDefineList"}));
  EXPECT_EQ(module_->sent[0].body, "<Business><IsUserRight>Tr</IsUserRight><User><UserID>001001U00901</UserID></User></Business>");
  EXPECT_EQ(module_->sent[2].body, "<Business><IsUserRight>Fa</IsUserRight><Group><GroupID>001001G00005</GroupID></Group></Business>");
  EXPECT_EQ(module_->sent[4].body, "<Business><RightGroup><GroupID>001001G00005</GroupID></RightGroup></Business>");
}

TEST_F(UserListTest, StatisticsOpenForTheListedGroupOnly) {
  Command(CUserListWnd::kCommandStatistics);
  EXPECT_EQ(module_->sent.size(), 0u) << "no group listed, no dialog";
  Select("甲组");
  module_->sent.clear();
  // Registered just before the dialog that needs it, which sends its query on opening; cancelling
  // it adds no second request.
  module_->Answer("StatUser!ByBelongGroup", "<Answer/>");
  driver_.ExpectDialog(CUserStatDlg::kTemplateId, {ui::Press(IDCANCEL)});
  Command(CUserListWnd::kCommandStatistics);
  ASSERT_EQ(module_->sent.size(), 1u);
  EXPECT_EQ(module_->sent[0].body, "<Business><StatUser><GroupID>001001G00005</GroupID></StatUser></Business>");
}

}  // namespace
