// The module against the workroom's server: qorserver's library on a PostgreSQL of the test program's own,
// reached through the host's server connection over the server's socket.  The log-in and the group tree come
// from the database; "MoveGroup" needs the right to manage the target group; the operation-rights dialog's rows
// are the rights the kernel checks; an invitation gets the server's new id and the chooser of an application
// offers the workrooms the server says take them; a user who is not online is told so.
#include <gtest/gtest.h>

#include <array>

#include "atelion_test_support.h"
#include "core/ModuleResources.h"
#include "groups/GroupWnd.h"
#include "info/InfoRightDlg.h"
#include "join/InviteUserDlg.h"
#include "join/JoinWorkroomDlg.h"
#include "rights/OpRightDlg.h"
#include "users/FindUserDlg.h"
#include "users/UserListWnd.h"
#include "host/QorServerLink.h"
#include "pgcluster/PgCluster.h"
#include "qorserver/QorServer.h"
#include "qorserver/QorSocketServer.h"
#include "qorserver/WorkroomDatabase.h"
#include "win/input.h"
#include "win/msgbox.h"
#include "zylfc/ZylModule.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/Peers.h"
#include "zyltest/TempFolder.h"

namespace {

using namespace atelion_test;

// The tests rely on a start state in which kVip lies under kCustomers while kCustomers and
// kServiceGroup are both children of the root. The drag test changes that state and puts it back.
constexpr char kCustomers[] = "001001G00004";
constexpr char kVip[] = "001001G00005";
constexpr char kServiceGroup[] = "001001G00006";
// The mask asked of the kernel's IsHasOpRight. Ticking row 6 of the rights dialog's check list
// must make the kernel grant it, or the rights test fails.
constexpr int kManageRight = 0x20000;
constexpr char kAdminPassword[] = "user001";  // the seed's passwords are the accounts

// One database and one server serve the whole suite, while each test gets a module of its own.
// What a test writes to the database therefore outlives it, and a test that changes a row others
// depend on has to put it back before it ends.
class ServerRoadTest : public AtelionRootTest {
 protected:
  // Each step needs the one before it: the folder holds the cluster's data and the socket, the
  // scripts need the cluster, the server needs its connection string and the socket server needs
  // the server. A step that fails returns at once and leaves s_socket null, which is the one thing
  // SetUp looks at; the reason travels in s_whyNot.
  static void SetUpTestSuite() {
    // In /tmp, whatever $TMPDIR says: the sockets' paths must stay within the limit of a Unix socket address.
    s_folder = std::make_unique<zyltest::TempFolder>("atpg", "/tmp");
    s_cluster = pgcluster::PgCluster::Start(s_folder->Path(), s_whyNot);
    // The null test comes first, so a cluster that did not start is not dereferenced for loading
    // the scripts.
    if (!s_cluster ||
        !qorserver::LoadWorkroomDatabase(*s_cluster,
                                         {zyltest::InBuildFolder(ATELION_KERNEL_SQL),
                                          zyltest::InBuildFolder(ATELION_WORKROOM_SQL),
                                          zyltest::InBuildFolder(ATELION_WORKROOM_FIXTURES)},
                                         s_whyNot))
      return;
    s_server = std::make_unique<qorserver::CQorServer>();
    if (!s_server->Start(s_cluster->ConnectionString(), s_whyNot)) return;
    s_socket = std::make_unique<qorserver::CQorSocketServer>(*s_server);
    // A socket server that cannot listen is dropped again, so that a non-null s_socket means the
    // whole chain is up.
    if (!s_socket->Listen(SocketPath(), s_whyNot)) s_socket.reset();
  }
  // Takes the chain down in the reverse of its start, since each object was built on the one
  // released after it. Stop is guarded because the suite may have given up before there was a
  // socket; reset on the pointers that are still null does nothing.
  static void TearDownTestSuite() {
    if (s_socket) s_socket->Stop();
    s_socket.reset();
    s_server.reset();
    s_cluster.reset();
    s_folder.reset();
  }
  // Used for listening and for linking, so both ends name the same socket. It reads s_folder and
  // must not be called before SetUpTestSuite has made the folder.
  static std::filesystem::path SocketPath() { return s_folder->Path() / "qor.sock"; }

  // Builds a new module for the test and links its route to the shared server with the
  // administrator's account. Logging in to the workroom is left to the tests, which call LogIn
  // themselves.
  void SetUp() override {
    // An ASSERT that fails in the base SetUp leaves only that function; the macro carries the
    // failure on, so that no module is built on a half-made fixture.
    ASSERT_NO_FATAL_FAILURE(AtelionRootTest::SetUp());
    // s_socket is null after a failure at any step of the suite's start, and s_whyNot then gives
    // the reason for the message.
    if (!s_socket) ZYLTEST_PEER_MISSING() << "no workroom server: " << s_whyNot;
    module_ = std::make_unique<AtelionUnderHost>();
    module_->LinkRoute(kRoute, zylhost::LinkToQorServer(SocketPath(), kAdmin, kAdminPassword));
    ASSERT_TRUE(CZylDataChannelCtrl::ActiveZylView(2402));
    // Wide enough for the tree to show its deeper items whole.
    module_->Frame()->MoveWindow(0, 0, 900, 600);
  }
  // The module goes first, while what the base fixture set up is still there, in the reverse of
  // SetUp.
  void TearDown() override {
    module_.reset();
    AtelionRootTest::TearDown();
  }

  // Goes through the data channel by the module's name, as a caller outside the module would, with
  // the two ids passed as pointers in WPARAM and LPARAM. Success gives ZYL_MODULE_CHECK_VALUE; a
  // refused log-in shows a message box and gives -1.
  LONG LogIn() {
    return CZylDataChannelCtrl::GetResourceData("ZylQorWM", 1, reinterpret_cast<WPARAM>(kWorkroom),
                                                reinterpret_cast<LPARAM>(kAdmin), nullptr, 0, nullptr);
  }
  CTreeCtrl& Tree() { return module_->Users()->GroupWnd().Tree(); }
  CGroupWnd& Groups() { return module_->Users()->GroupWnd(); }
  // Searches depth first: an item, then what lies below it, then its next sibling. Find(kVip)
  // passes the root and kCustomers before it meets kVip under kCustomers. It sees just the items
  // already in the tree and gives null for the rest, so the tests expand the parents before they
  // ask for a child.
  HTREEITEM Find(const char* groupId, HTREEITEM from = nullptr) {
    // Without a starting item the walk begins at the root; with one, at its first child, so the
    // starting item itself is not compared again.
    for (HTREEITEM item = from ? Tree().GetChildItem(from) : Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item)) {
      if (Groups().GroupIdOf(item) == groupId) return item;
      if (HTREEITEM found = Find(groupId, item)) return found;
    }
    return nullptr;
  }
  // The direct children only, in the order the tree shows them; an item without children gives an
  // empty vector. A test that does not care for the order sorts the result itself.
  std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> ids;
    for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
      ids.emplace_back(Groups().GroupIdOf(item));
    return ids;
  }
  // The middle of the item's text in the tree's client coordinates. The item is scrolled into view
  // first, because GetItemRect fills in no rectangle for an item that is not visible; TRUE limits
  // the rectangle to the text, so the point does not fall on the empty part of the row.
  CPoint Centre(HTREEITEM item) {
    CRect rect;
    Tree().EnsureVisible(item);
    Tree().GetItemRect(item, &rect, TRUE);
    return rect.CenterPoint();
  }
  // Presses on the item and lets go on the target. The middle point lies eight pixels off the
  // start in both directions, for example (50, 30) then (58, 38), so the movement is seen as a
  // drag before the pointer comes to the target. A box that the drop opens has to be expected
  // before this is called.
  void Drag(HTREEITEM item, HTREEITEM target) {
    const CPoint from = Centre(item);
    const std::array<POINT, 3> path = {from, CPoint(from.x + 8, from.y + 8), Centre(target)};
    win::DragAlong(Tree().m_hWnd, path);
  }
  static inline std::unique_ptr<zyltest::TempFolder> s_folder;
  static inline std::unique_ptr<pgcluster::PgCluster> s_cluster;
  static inline std::unique_ptr<qorserver::CQorServer> s_server;
  static inline std::unique_ptr<qorserver::CQorSocketServer> s_socket;
  // Filled by the step of SetUpTestSuite that failed and kept for the whole suite, so that every
  // test can name the reason.
  static inline std::string s_whyNot;
  // Made anew in SetUp, so no window or tree state passes from one test to the next. The
  // references from Tree and Groups are valid only while it lives.
  std::unique_ptr<AtelionUnderHost> module_;
};

TEST_F(ServerRoadTest, TheLogInAndTheGroupTreeComeFromTheDatabase) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  // LogIn hands no data back to its caller; the record it fills is the module's global one, read
  // here field by field.
  EXPECT_EQ(win::FieldText(g_WorkroomRecord.Name), "龙岗工作室");
  EXPECT_EQ(win::FieldText(g_WorkroomRecord.MemberGroupID), "001001G00003");
  EXPECT_EQ(g_WorkroomRecord.AllowJoin, 1);
  HTREEITEM root = Tree().GetRootItem();
  ASSERT_NE(root, nullptr);
  Tree().Expand(root, TVE_EXPAND);
  std::vector<std::string> children = Children(root);
  // The ids are compared as a set, so the order in which the database returns the groups does not
  // matter.
  std::sort(children.begin(), children.end());
  EXPECT_EQ(children, (std::vector<std::string>{"001001G00002", "001001G00003", kCustomers, kServiceGroup}));
  EXPECT_TRUE(Groups().IsSortGroup(Find("001001G00003")));
}

// Drags kVip from kCustomers to kServiceGroup and back, checking the tree after each drop. Both
// parents are looked at, since a group that was copied and not moved would still satisfy the check
// of the new parent.
TEST_F(ServerRoadTest, TheAdministratorMovesAGroupOfHisWorkroomByDraggingIt) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);
  Tree().Expand(Find(kCustomers), TVE_EXPAND);
  // Queued before the drag, because the question opens while the drop is still being handled.
  driver_.ExpectMessageBox(IDYES);
  Drag(Find(kVip), Find(kServiceGroup));
  // An error from the server would come as a second box, so the count also shows that the move was
  // accepted.
  EXPECT_EQ(MessageTexts().size(), 1u) << "only the question";
  EXPECT_EQ(Children(Find(kServiceGroup)), std::vector<std::string>{kVip});
  EXPECT_EQ(Children(Find(kCustomers)), std::vector<std::string>{});
  // The item's has-children mark is stored apart from the child items themselves, so it is checked
  // as well; a stale mark would leave an expand button with nothing behind it.
  EXPECT_FALSE(Tree().ItemHasChildren(Find(kCustomers)));

  // The database as it was, for the other tests.
  driver_.ExpectMessageBox(IDYES);
  Drag(Find(kVip), Find(kCustomers));
  EXPECT_EQ(Children(Find(kCustomers)), std::vector<std::string>{kVip});
}

// The dialog is judged by its effect and not by its list: the right must be refused before,
// granted after the row is stored and refused again after the row is deleted.
TEST_F(ServerRoadTest, TheManageRightGivenInGroupModeReachesTheGroupsMembersUntilTheRowIsDeleted) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);
  // A member of the member group and of the customers' group, with no right of his own.
  const std::vector<std::string> memberGroups = {"001001G00003", kCustomers};
  // Asks the server's rights object directly, in the same process and past the module. The user's
  // groups are handed in by the caller, so the right can reach him through one of them although no
  // row names him. A result above 0 means granted.
  const auto manages = [&] {
    return s_server->Rights().IsHasOpRight("001001000002", memberGroups, 'G', kManageRight, kServiceGroup) > 0;
  };
  // Without this check a right already in the database would make the later grant look like the
  // dialog's work.
  ASSERT_FALSE(manages());

  // The member group is given "管理" over the service group.
  Tree().SelectItem(Find(kServiceGroup));
  // Add opens the chooser, whose steps are queued next; then row 6 is ticked for the new row and
  // OK stores it. The whole script must stand before the command is sent, since SendMessage
  // returns only when the dialog has closed.
  driver_.ExpectDialog(COpRightDlg::kTemplateId, {win::ui::Press(COpRightDlg::kAddId),
                                                  win::ui::Check(COpRightDlg::kCheckListId, win::UiItem::Row(6)),
                                                  win::ui::Press(IDOK)});
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseGroupSteps("成员组"));
  Groups().SendMessage(WM_COMMAND, CGroupWnd::kCommandGroupRights, 0);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_TRUE(manages()) << "the kernel checks what the dialog stored";

  // The row deleted in the dialog takes the right away.
  driver_.ExpectDialog(COpRightDlg::kTemplateId, {win::ui::Click(COpRightDlg::kRightsListId, win::UiItem::Row(0)),
                                                  win::ui::Press(COpRightDlg::kDeleteId), win::ui::Press(IDCANCEL)});
  driver_.ExpectMessageBox(IDYES);
  Groups().SendMessage(WM_COMMAND, CGroupWnd::kCommandGroupRights, 0);
  // This one question is the only box of both openings; the list was still empty after the first.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"确实需要删除该用户此权限吗？"});
  EXPECT_FALSE(manages());
  // Counts the rows themselves, because a row left behind without the right would pass the check
  // through the kernel.
  EXPECT_EQ(
      s_cluster->Execute("SELECT count(*) FROM dbo.OpRight WHERE target_code = '" + std::string(kServiceGroup) + "'"),
      "0");
}

// The same road for information rights: a row is added in the dialog, the kernel's answer is
// compared with the ticks, and deleting the row takes all of it away.
TEST_F(ServerRoadTest, TheInformationRightsTickedForAUserAreTheRightsTheKernelGivesHim) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  constexpr char kResearch[] = "001001C00003";
  constexpr DWORD kEveryRight = 0x1FFFF;
  const std::vector<std::string> groups = {"001001G00003", kCustomers};
  // Asks for every bit of the mask at once, so the result is the set of rights the user really
  // has. None at all gives 0 or less, which is why the checks for no rights use LE.
  const auto rights = [&] { return s_server->Rights().IsHasInfoRight("001001000002", groups, kEveryRight, kResearch, ""); };
  ASSERT_LE(rights(), 0) << "none";

  // user002, the customers' only user, added with "删除" ticked beside the three rights a new row starts with.
  CInfoRightDlg dialog;
  dialog.Setup("001001", kResearch);
  driver_.ExpectDialog(CInfoRightDlg::kTemplateId, {win::ui::Press(CInfoRightDlg::kAddId),
                                                    win::ui::Check(CInfoRightDlg::kCheckListId, win::UiItem::Row(4)),
                                                    win::ui::Press(IDOK)});
  driver_.ExpectDialog(CChooseUserDlg::kTemplateId, ChooseUserSteps());
  {
    // The test opens this dialog itself and not by a command to one of the module's windows, so it
    // enters the module's resource scope for the length of DoModal.
    atelion::ModuleResourceScope resources;
    ASSERT_EQ(dialog.DoModal(), IDOK);
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  // The four bits make 0x3A. Equality is asked for, so a right that was granted without a tick
  // would fail the test just as a missing one would.
  EXPECT_EQ(rights(), 0x20 | 0x10 | 0x8 | 0x2) << "可见, 读取, 查询列表 and 删除";

  CInfoRightDlg again;
  again.Setup("001001", kResearch);
  // Delete is pressed with no row clicked first and no question expected, unlike in the
  // operation-rights dialog. The dialog is then left by Cancel, which shows that the deletion did
  // not wait for OK.
  driver_.ExpectDialog(CInfoRightDlg::kTemplateId, {win::ui::Press(CInfoRightDlg::kDeleteId), win::ui::Press(IDCANCEL)});
  {
    atelion::ModuleResourceScope resources;
    again.DoModal();
  }
  EXPECT_LE(rights(), 0) << "the row deleted at once";
}

// Checks the pages by their row counts, then runs a table of searches in the same list, each
// through the search dialog and the real database.
TEST_F(ServerRoadTest, TheMemberGroupsUsersComeInPagesAndTheSearchFindsThemLiterally) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  Tree().Expand(Tree().GetRootItem(), TVE_EXPAND);
  Tree().SelectItem(Find("001001G00003"));
  CUserListWnd& list = module_->Users()->UserListWnd();
  // The group has 250 users in pages of 100, so there are three pages and the last one holds 50.
  EXPECT_EQ(list.List().GetItemCount(), 100);
  EXPECT_EQ(list.PageText(), "1 / 3");
  list.SendMessage(WM_COMMAND, CUserListWnd::kCommandLastPage, 0);
  EXPECT_EQ(list.PageText(), "3 / 3");
  EXPECT_EQ(list.List().GetItemCount(), 50);

  // With the prefix box ticked "user00" finds user001 to user009, nine rows. "user_0" and "user1%"
  // must find nothing; taken as SQL wildcards they would match many accounts. The quote in
  // "o'user1" must not end the string in the query.
  const struct {
    const char* keyword;
    bool prefix;
    int rows;
  } searches[] = {{"user00", true, 9}, {"user_0", true, 0}, {"user1%", true, 0}, {"user250", false, 1},
                  {"o'user1", false, 0}, {"羅", true, 1}, {"羅_", true, 1}, {"羅_9", false, 1}};
  // An account whose double-byte character ends in the byte of "_" ("羅" is C1 5F).
  s_cluster->Execute("UPDATE dbo.Users SET account = '羅_9' WHERE user_id = '001001000200'");
  // Each pass opens the search dialog again and ticks the prefix box only where the case asks for
  // it. The keyword goes into the failure message, since the cases share one EXPECT.
  for (const auto& search : searches) {
    std::vector<win::UiStep> steps = {win::ui::Type(CFindUserDlg::kKeywordId, search.keyword)};
    if (search.prefix) steps.push_back(win::ui::Check(CFindUserDlg::kPrefixId));
    steps.push_back(win::ui::Press(IDOK));
    driver_.ExpectDialog(CFindUserDlg::kTemplateId, steps);
    list.SendMessage(WM_COMMAND, CUserListWnd::kCommandSearch, 0);
    EXPECT_EQ(list.List().GetItemCount(), search.rows) << search.keyword;
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{}) << "the server took every condition";
  // Puts the account back, as the database is shared with the other tests.
  s_cluster->Execute("UPDATE dbo.Users SET account = 'user200' WHERE user_id = '001001000200'");
}

// Logs in once, has the server forget that the user is online while the module's link stays up,
// and logs in again: the same call now fails. Nothing is put back, since the next SetUp makes a
// new link with account and password.
TEST_F(ServerRoadTest, AUserWhoIsNotOnlineIsToldSo) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  s_server->OnlineUsers().RemoveOnlineUser(kAdmin);
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(LogIn(), -1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"登录证券营业部或工作室失败：\n您没有登录！！"});
}

namespace ui = win::ui;

TEST_F(ServerRoadTest, AnInvitationGetsTheNewIdAndTheChooserOffersTheWorkroomsTakingApplications) {
  ASSERT_EQ(LogIn(), ZYL_MODULE_CHECK_VALUE);
  // Three dialogs are opened from the test itself, so one resource scope covers them all.
  atelion::ModuleResourceScope resources;
  CInviteUserDlg invited;
  driver_.ExpectDialog(CInviteUserDlg::kTemplateId, {ui::Type(CInviteUserDlg::kUserId, "user005"), ui::Press(IDOK)});
  ASSERT_EQ(invited.DoModal(), IDOK);
  // The dialog cannot know the id beforehand; a value above 0 shows that it was read from the
  // server's answer. It also serves to delete the row just below.
  EXPECT_GT(invited.RequestId(), 0);
  s_cluster->Execute("DELETE FROM dbo.JoinRequest WHERE id = " + std::to_string(invited.RequestId()));

  CInviteUserDlg unknown;
  // The refused OK leaves the dialog open, so the script needs a Cancel after it to let DoModal
  // return.
  driver_.ExpectDialog(CInviteUserDlg::kTemplateId,
                       {ui::Type(CInviteUserDlg::kUserId, "nobody"), ui::Press(IDOK), ui::Press(IDCANCEL)});
  driver_.ExpectMessageBox(IDOK);
  EXPECT_EQ(unknown.DoModal(), IDCANCEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"处理请求失败：\n1: 用户不存在\n！"});

  CJoinWorkroomDlg chooser;
  chooser.SetRoute(kRoute);
  std::vector<std::string> offered;
  // The entries are copied while the chooser is open, because its combo box is gone once DoModal
  // returns.
  driver_.ExpectDialog(CJoinWorkroomDlg::kTemplateId,
                       {ui::Call([&offered] { offered = ComboItems(CJoinWorkroomDlg::kWorkroomListId); }), ui::Press(IDOK)});
  ASSERT_EQ(chooser.DoModal(), IDOK);
  EXPECT_EQ(offered, (std::vector<std::string>{"龙岗工作室", "罗湖营业部"}));
  // OK was pressed with nothing picked, so this is the workroom the chooser had selected by
  // itself, the first of the two offered.
  EXPECT_EQ(chooser.WorkroomId(), "001001W00001");
}

}  // namespace
