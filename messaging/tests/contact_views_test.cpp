// The contact tree (ordering, expansion, tool tips, the helpers, dragging contacts between groups), the
// contact list that drags, and the conversation document's place.
#include <gtest/gtest.h>

#include <vector>

#include "conversation/ConversationClasses.h"
#include "db_test_support.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "views/LinkManView.h"
#include "views/ZylQorQQListView.h"
#include "win/input.h"
#include "zylfc/HostRegistrations.h"

namespace {

// Drives a live contact tree through window messages, mouse input and drag callbacks, then checks
// item order, images, selection, session rows and the stored group. Tree items carry an LPARAM:
// zero and up is the index of a contact row in the session, while groups and some odd entries are
// negative. Tests that need contacts append the rows first and then add items holding those
// indexes. ContactDragTest puts one fixed tree on top of this, and its drop tests follow a contact
// into the tree, the session row, the posted sort message and user.mdb. The last two tests turn to
// the list view and to where conversation windows open.
constexpr LPARAM kCustomGroupA = -1;  // custom contact group 1
constexpr LPARAM kCustomGroupB = -2;  // custom contact group 2

// The row carries no index of its own. Its position in the AppendContacts call decides the number
// that the tree items must hold as data.
FRIEND_INFO Contact(const char* userId, int group, int status, const char* nickname, const char* netAddress = "10.0.0.5:1") {
  FRIEND_INFO row = ContactRow(userId, group, netAddress);
  row.nStatus = status;
  row.strNickname = nickname;
  return row;
}

CPoint RectCentre(const RECT& rect) { return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

// A session with a user list whose contact tree the tests fill; user.mdb exists.
class ContactTreeTest : public DbTest {
 protected:
  // The order matters: the password is set before the databases are created, and the user list
  // must have its window before its contact tree is fetched. A fatal failure in the base set-up
  // stops here instead of running on with half a fixture.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DbTest::SetUp());
    session_.m_dbManager.SetPassword("001001000001");
    session_.m_dbManager.CreateDatabases();
    ASSERT_TRUE(userList_.CreateEx(0, nullptr, "users", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 700), nullptr, 0));
    userList_.RecalcLayout();  // as the host lays out a view it shows
    tree_ = userList_.GetContactTree();
    ASSERT_NE(tree_, nullptr);
  }
  // The window goes here, while session_ is still alive and before the base class cleans up.
  // Member destructors run only after TearDown.
  void TearDown() override {
    userList_.DestroyWindow();
    DbTest::TearDown();
  }

  // Adds the item last under its parent and opens the parent, so that the new item has a rectangle
  // for PointOf. The expansion has to follow the insertion, because a tree control does not expand
  // an item that has no children.
  HTREEITEM AddItem(CBaseTreeView& tree, LPCSTR text, LPARAM data, HTREEITEM parent = TVI_ROOT) {
    HTREEITEM item = tree.InsertItem(text, parent, TVI_LAST);
    tree.SetItemData(item, static_cast<DWORD_PTR>(data));
    if (parent != TVI_ROOT) tree.Expand(parent, TVE_EXPAND);
    return item;
  }
  HTREEITEM AddItem(LPCSTR text, LPARAM data, HTREEITEM parent = TVI_ROOT) { return AddItem(*tree_, text, data, parent); }

  // Gives the middle of the item's text in client coordinates. An item under a collapsed parent
  // has no rectangle; the test then records a failure and the point falls back to (0, 0). EXPECT
  // is used because ASSERT cannot return from a function with a result.
  CPoint PointOf(HTREEITEM item) const {
    RECT rect{};
    EXPECT_TRUE(tree_->GetItemRect(item, &rect, TRUE));
    return RectCentre(rect);
  }

  // Lists the data of direct children only, in their present order. TVI_ROOT as parent gives the
  // top-level items.
  std::vector<LPARAM> ChildData(HTREEITEM parent) const {
    std::vector<LPARAM> data;
    for (HTREEITEM item = tree_->GetChildItem(parent); item; item = tree_->GetNextSiblingItem(item))
      data.push_back(static_cast<LPARAM>(tree_->GetItemData(item)));
    return data;
  }

  TestSession session_;  // made first: the views use it until they go
  CLinkManView userList_;
  // Borrowed from userList_ in SetUp and not freed here; it must not be used once TearDown has
  // destroyed the window.
  CBaseTreeView* tree_ = nullptr;
};

TEST(ContactOrderingTest, PresenceFirstThenNicknameWithoutCase) {
  TestSession session;
  session.AppendContacts(std::vector<FRIEND_INFO>{
      Contact("u0", 1, kFriendOnline, "zed"), Contact("u1", 1, kFriendAway, "alice"),
      Contact("u2", 1, kFriendAway, "Bob"), Contact("u3", 1, kFriendAway, "ALICE"), Contact("u4", 1, kFriendOffline, "amy")});
  // first and second are row indexes, or negative for groups. 20000 lies far beyond the five rows,
  // so it tests an entry without a contact behind it.
  const struct {
    const char* name;
    LPARAM first;
    LPARAM second;
    int sign;
  } cases[] = {
      {"online before away whatever the names", 0, 1, -1},
      {"away after online", 1, 0, 1},
      {"offline before away", 4, 1, -1},
      {"same presence: alice before Bob", 1, 2, -1},
      {"same presence: Bob after alice", 2, 1, 1},
      {"names differing in case only are equal", 1, 3, 0},
      {"a group after a contact", kCustomGroupA, 0, 1},
      {"a contact before a group", 0, kCustomGroupA, -1},
      {"two groups are equal", kCustomGroupA, kServerGroupItem, 0},
      {"an entry that is no row goes first", 20000, 0, -1},
  };
  // The comparator is called directly here, so the test takes the display lock itself for the
  // whole loop.
  CQQDisplayLock lock;
  for (const auto& c : cases) {
    const int result = CBaseTreeView::CompareItems(c.first, c.second, 0);
    // Only the sign of the result counts: a result of 5 becomes 1 - 0 = 1, and -3 becomes 0 - 1 =
    // -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.name;
  }
}

TEST_F(ContactTreeTest, MadeWithItsStylesAndItemHeight) {
  EXPECT_EQ(tree_->GetItemHeight(), CBaseTreeView::kItemHeight);
  const DWORD style = tree_->GetStyle();
  EXPECT_EQ(style & (TVS_HASBUTTONS | TVS_HASLINES | TVS_NOTOOLTIPS), TVS_HASBUTTONS | TVS_HASLINES | TVS_NOTOOLTIPS);
  EXPECT_EQ(style & TVS_EDITLABELS, 0u);
  // The mask holds both edge styles but the expected value only one, so this also fails if the
  // client edge is set.
  EXPECT_EQ(tree_->GetExStyle() & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE), static_cast<DWORD>(WS_EX_STATICEDGE));
}

TEST_F(ContactTreeTest, SortMessageOrdersAGroupsChildren) {
  session_.AppendContacts(std::vector<FRIEND_INFO>{Contact("u0", 1, kFriendOnline, "zed"),
                                                   Contact("u1", 1, kFriendAway, "Bob"),
                                                   Contact("u2", 1, kFriendAway, "alice"),
                                                   Contact("u3", 1, kFriendOffline, "carl", "")});
  HTREEITEM group = AddItem("A", kCustomGroupA);
  for (LPARAM data : {LPARAM{-5}, LPARAM{3}, LPARAM{1}, LPARAM{0}, LPARAM{2}}) AddItem("x", data, group);
  // SendMessage returns after the sort has run, so the order can be read at once. Row 0 is online,
  // 3 offline, 2 and 1 are away as alice and Bob, and -5 is no contact and goes last.
  tree_->SendMessage(kMsgSortChildren, reinterpret_cast<WPARAM>(group));
  EXPECT_EQ(ChildData(group), (std::vector<LPARAM>{0, 3, 2, 1, -5}));
}

TEST_F(ContactTreeTest, ExpandingAGroupShowsItOpenAndBold) {
  const struct {
    const char* name;
    int mode;
    int doubleClicks;  // each one toggles the group
    int image;
    bool bold;
  } cases[] = {
      {"expanded", kTreeModeContacts, 1, 1, true},
      {"collapsed again", kTreeModeContacts, 2, 0, true},
      {"fixed images", kTreeModeFixedImages, 1, 7, false},
  };
  for (const auto& c : cases) {
    tree_->DeleteAllItems();
    tree_->m_nTreeMode = c.mode;
    // Image 7 is neither the open nor the closed picture of a contact group. A 1 or 0 afterwards
    // therefore shows that the tree replaced it, and a 7 that it was left alone.
    HTREEITEM group = tree_->InsertItem("A", 7, 7);
    tree_->SetItemData(group, static_cast<DWORD_PTR>(kCustomGroupA));
    // Inserted without AddItem, which would expand the group itself and turn the meaning of each
    // double click around.
    tree_->InsertItem("x", group);
    // Two double clicks open the group and close it again: the image ends at 0, but the bold text
    // stays. The point is worked out anew for each click, since bold text can change the label's
    // width.
    for (int click = 0; click < c.doubleClicks; ++click)
      ASSERT_TRUE(win::ClickAt(tree_->GetSafeHwnd(), PointOf(group), win::MouseButton::Left, true)) << c.name;
    int image = -1;
    int selected = -1;
    tree_->GetItemImage(group, image, selected);
    EXPECT_EQ(image, c.image) << c.name;
    EXPECT_EQ(selected, c.image) << c.name;
    EXPECT_EQ(tree_->GetItemState(group, TVIS_BOLD) == TVIS_BOLD, c.bold) << c.name;
  }
}

// Two custom groups with contacts, a server group and a contact of group 0.
class ContactDragTest : public ContactTreeTest {
 protected:
  // Items hold 0 to 3 in the order the rows are appended, so amy_ is row 0 and di_ is row 3. The
  // items' parents must agree with nGroup in the rows: 1 under A, 2 under B, and 0 under the
  // server group.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ContactTreeTest::SetUp());
    session_.AppendContacts(std::vector<FRIEND_INFO>{
        Contact("u0", 1, kFriendOnline, "amy"), Contact("u1", 1, kFriendOnline, "bo"),
        Contact("u2", 2, kFriendOnline, "cy"), Contact("u3", 0, kFriendOnline, "di")});
    groupA_ = AddItem("A", kCustomGroupA);
    amy_ = AddItem("amy", 0, groupA_);
    bo_ = AddItem("bo", 1, groupA_);
    groupB_ = AddItem("B", kCustomGroupB);
    cy_ = AddItem("cy", 2, groupB_);
    server_ = AddItem("S", kServerGroupItem);
    di_ = AddItem("di", 3, server_);
  }

  // Plays a drag whose source is this same tree, with the item handle as its data. The result is
  // the drop effect, where 0 means that the drop is refused.
  int DragOver(HTREEITEM dragged, CPoint point, int kind = kDragKindContact) {
    return tree_->OnDragDropOver(kind, tree_, reinterpret_cast<LPARAM>(dragged), point);
  }
  // The point is taken once and used for both calls, so the drop lands where the hover was
  // accepted even if hovering changes the tree. A failed assertion leaves only this helper, and
  // the calling test continues.
  void Drop(HTREEITEM dragged, HTREEITEM target) {
    const CPoint point = PointOf(target);
    ASSERT_EQ(DragOver(dragged, point), kDropEffectMove);
    tree_->OnDragDrop(kDragKindContact, tree_, reinterpret_cast<LPARAM>(dragged), point);
  }
  // The sort request the drop posted to the tree.
  HTREEITEM PostedSort() const {
    // The message is taken from the queue and not dispatched, so the sort never runs here and a
    // second call finds nothing. The tests can thus see where the drop itself put the item.
    MSG message{};
    if (!::PeekMessageA(&message, tree_->GetSafeHwnd(), kMsgSortChildren, kMsgSortChildren, PM_REMOVE)) return nullptr;
    return reinterpret_cast<HTREEITEM>(message.wParam);
  }
  // USER_GROUP of the user's row in user.mdb; "" without one.
  std::string StoredGroup(LPCSTR userId) {
    // Opens a connection of its own, so the answer comes from the database and not from the
    // session's rows.
    AdoConnectionPtr connection;
    EXPECT_EQ(AdoOpenDatabase(connection, session_.m_dbManager.DatabasePath("user.mdb"), ""), 1);
    AdoRecordsetPtr rows = AdoOpenRecordset(connection, "SELECT USER_GROUP FROM UserInfo WHERE USER_ID=?", {userId});
    // Exactly one row must match; two rows for the same user also give "".
    return rows && rows->RecordCount() == 1 ? std::string(AdoGetFieldString(rows, "USER_GROUP", true)) : "";
  }

  // Public for the case tables, which name them by member pointer.
 public:
  HTREEITEM groupA_{}, amy_{}, bo_{}, groupB_{}, cy_{}, server_{}, di_{};
};

TEST_F(ContactDragTest, DragOverTakesMovesToOtherGroupsOnly) {
  const struct {
    const char* name;
    HTREEITEM ContactDragTest::*dragged;
    HTREEITEM ContactDragTest::*target;
    int effect;
  } cases[] = {
      {"contact of the same group", &ContactDragTest::amy_, &ContactDragTest::bo_, 0},
      {"the contact itself", &ContactDragTest::amy_, &ContactDragTest::amy_, 0},
      {"server group", &ContactDragTest::amy_, &ContactDragTest::server_, 0},
      {"contact of group 0", &ContactDragTest::amy_, &ContactDragTest::di_, 0},
      {"group onto its own contact", &ContactDragTest::groupA_, &ContactDragTest::amy_, 0},
      {"contact of another group", &ContactDragTest::amy_, &ContactDragTest::cy_, kDropEffectMove},
      {"another custom group", &ContactDragTest::amy_, &ContactDragTest::groupB_, kDropEffectMove},
  };
  for (const auto& c : cases) {
    // Clears what the previous case selected. Otherwise a refused hover could appear to have
    // selected its target, or an accepted one could pass without selecting anything.
    tree_->SelectItem(nullptr);
    EXPECT_EQ(DragOver(this->*c.dragged, PointOf(this->*c.target)), c.effect) << c.name;
    EXPECT_EQ(tree_->GetSelectedItem(), c.effect ? this->*c.target : nullptr) << c.name << ": the target is selected";
  }
  EXPECT_EQ(DragOver(amy_, CPoint(5, 300)), 0) << "no item under the point";
  EXPECT_EQ(DragOver(amy_, PointOf(cy_), kDragKindContact + 1), 0) << "another kind of data";
  // This list has no window. It serves only as a source other than the tree, which is enough to
  // turn the answer into a copy, even over a contact.
  CZylQorQQListView list;
  EXPECT_EQ(tree_->OnDragDropOver(kDragKindContact, &list, 0, PointOf(amy_)), kDropEffectCopy) << "from another window";
}

TEST_F(ContactDragTest, OnlyContactsOfRealGroupsStartADrag) {
  const struct {
    const char* name;
    HTREEITEM ContactDragTest::*item;
    bool starts;
  } cases[] = {
      {"contact of group 1", &ContactDragTest::amy_, true},
      {"custom group", &ContactDragTest::groupB_, true},
      {"contact of group 0", &ContactDragTest::di_, false},
      {"server group", &ContactDragTest::server_, false},
  };
  // A nonzero result from OnDrag means that a drag has begun. It must be ended before the next
  // case, which would otherwise start with the mouse still captured.
  for (const auto& c : cases) {
    EXPECT_EQ(tree_->OnDrag(PointOf(this->*c.item)) != 0, c.starts) << c.name;
    ::ReleaseCapture();  // ends the drag
  }
  // amy_ could be dragged in the table above, so the 0 that follows comes from this option bit.
  session_.m_nOptionBits |= CKivNetSession::kOptionGroupWording;
  EXPECT_EQ(tree_->OnDrag(PointOf(amy_)), 0) << "the server's option keeps the tree as it is";
}

TEST_F(ContactDragTest, ContactDroppedOnAContactJoinsItsGroupAndIsStored) {
  Drop(amy_, cy_);
  EXPECT_EQ(ChildData(groupA_), std::vector<LPARAM>{1});
  // Sorted, amy (0) would stand before cy (2), as both are online. The order 2, 0 shows the plain
  // drop position, with the sort still waiting in the message queue.
  EXPECT_EQ(ChildData(groupB_), (std::vector<LPARAM>{2, 0})) << "after the target";
  EXPECT_EQ(session_.GetUser(0)->nGroup, 2);
  EXPECT_EQ(PostedSort(), groupB_);
  EXPECT_EQ(StoredGroup("u0"), "2");
}

// A drop on the group's own item puts the contact before the existing children, unlike a drop on a
// contact, which puts it behind that contact. Row 2 moves from B to A, giving 2, 0, 1 and leaving
// B empty.
TEST_F(ContactDragTest, ContactDroppedOnAGroupComesFirstInIt) {
  Drop(cy_, groupA_);
  EXPECT_EQ(ChildData(groupA_), (std::vector<LPARAM>{2, 0, 1}));
  EXPECT_TRUE(ChildData(groupB_).empty());
  // AddItem had already opened this group, so the check is that the drop leaves it open.
  EXPECT_EQ(tree_->GetItemState(groupA_, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
  EXPECT_EQ(session_.GetUser(2)->nGroup, 1);
  EXPECT_EQ(PostedSort(), groupA_);
  EXPECT_EQ(StoredGroup("u2"), "1");
}

TEST_F(ContactDragTest, ContactFromAnotherTreeMovesToTheTopLevel) {
  CLinkManView otherList;
  ASSERT_TRUE(otherList.CreateEx(0, nullptr, "other", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
  CBaseTreeView& other = *otherList.GetContactTree();
  // Holds row 2, the same contact as cy_ in the first tree. After the drop that tree shows the
  // contact twice, once under B and once at the top level.
  HTREEITEM dragged = AddItem(other, "cy", 2);
  ASSERT_EQ(tree_->OnDragDropOver(kDragKindContact, &other, reinterpret_cast<LPARAM>(dragged), PointOf(amy_)),
            kDropEffectCopy);
  tree_->OnDragDrop(kDragKindContact, &other, reinterpret_cast<LPARAM>(dragged), PointOf(amy_));
  // The effect is called a copy, yet the item is gone from the tree it came from.
  EXPECT_EQ(other.GetCount(), 0u);
  EXPECT_EQ(ChildData(TVI_ROOT), (std::vector<LPARAM>{kCustomGroupA, kCustomGroupB, kServerGroupItem, 2}));
  EXPECT_EQ(session_.GetUser(2)->nGroup, 2) << "the row keeps its group";
  // No UserInfo row exists for u2, so this kind of drop stores nothing, whereas a move between
  // groups writes the new group.
  EXPECT_EQ(StoredGroup("u2"), "");
}

// The title is built from the nickname and user id, and the body from what the label has after the
// name, without the status, followed by a fixed hint line. Spaces count: "经理 （在线）" leaves two
// spaces after 经理, "经理（阻止）" leaves one.
TEST_F(ContactTreeTest, ToolTipShowsTheLabelAfterTheNickname) {
  const struct {
    const char* name;
    const char* label;
    const char* body;
  } cases[] = {
      {"online with job", "amy ： 经理 （在线）", "经理  "},
      {"blocked with job", "amy ： 经理（阻止）", "经理 "},
      {"offline with note", "amy - 老客户", "老客户"},
      {"online, nothing after the name", "amy （在线）", ""},
      {"a cut inside a character moves to the next one", "amy经理人", "人"},
  };
  session_.AppendContacts(std::vector<FRIEND_INFO>{Contact("u0", 1, kFriendOnline, "amy")});
  for (const auto& c : cases) {
    tree_->DeleteAllItems();
    HTREEITEM item = AddItem(c.label, 0);
    // Empties the current tip, so that one left by the previous case cannot pass for this one.
    zylfc::SetCurrentToolTip({});
    ASSERT_TRUE(win::MoveMouseTo(tree_->GetSafeHwnd(), PointOf(item))) << c.name;
    const auto tip = zylfc::CurrentToolTip();
    ASSERT_TRUE(tip) << c.name;
    EXPECT_EQ(tip->title, "amy u0") << c.name;
    EXPECT_EQ(tip->body, std::string(c.body) + "\n右键单击可以查看您对此用户的功能操作。") << c.name;
    EXPECT_EQ(tip->number, CBaseTreeView::kToolTipNumber);
    RECT label{};
    tree_->GetItemRect(item, &label, TRUE);
    // The tip's rectangle is the label's moved 18 pixels to the left with its width unchanged:
    // edges at 40 and 90 become 22 and 72.
    EXPECT_EQ(CRect(tip->rect), CRect(label.left - 18, label.top, label.right - 18, label.bottom)) << c.name;
  }
}

TEST_F(ContactTreeTest, GroupsAndOtherEntriesShowNoToolTip) {
  session_.AppendContacts(std::vector<FRIEND_INFO>{Contact("u0", 1, kFriendOnline, "amy")});
  for (LPARAM data : {kCustomGroupA, LPARAM{20000}}) {
    tree_->DeleteAllItems();
    HTREEITEM item = AddItem("A", data);
    // Plants a recognisable tip. If its body is still "before" after the mouse move, the tree has
    // set no tip of its own.
    zylfc::SetCurrentToolTip({nullptr, {}, "", "before", 0});
    ASSERT_TRUE(win::MoveMouseTo(tree_->GetSafeHwnd(), PointOf(item)));
    EXPECT_EQ(zylfc::CurrentToolTip()->body, "before") << data;
  }
}

TEST_F(ContactTreeTest, FindsItemsAndContacts) {
  FRIEND_INFO li = Contact("1001", 1, kFriendOnline, "Li Lei");
  li.strAccount = "LiLei@Branch";
  session_.AppendContacts(std::vector<FRIEND_INFO>{Contact("1000", 1, kFriendOnline, "amy"), li});
  HTREEITEM group = AddItem("Team", kCustomGroupA);
  HTREEITEM amy = AddItem("amy", 0, group);
  HTREEITEM lei = AddItem("lei", 1, group);
  // A top-level entry with no row behind it, as only rows 0 and 1 exist. The searches that find
  // nothing have to get past it too.
  HTREEITEM other = AddItem("other", 20000);
  const HTREEITEM root = tree_->GetRootItem();
  EXPECT_EQ(tree_->FindItemByData(root, 1), lei);
  EXPECT_EQ(tree_->FindItemByData(root, 20000), other);
  EXPECT_EQ(tree_->FindItemByData(root, 7), nullptr);
  EXPECT_EQ(tree_->FindContact(root, "1000"), amy) << "user id";
  EXPECT_EQ(tree_->FindContact(root, "branch"), lei) << "part of the account, case ignored";
  EXPECT_EQ(tree_->FindContact(root, "lei"), lei) << "part of the nickname, case ignored";
  // "100" begins both user ids, 1000 and 1001, but equals neither.
  EXPECT_EQ(tree_->FindContact(root, "100"), nullptr) << "a user id matches whole";
  EXPECT_EQ(tree_->FindContact(root, "team"), nullptr) << "a group's text is not searched";
}

TEST_F(ContactTreeTest, CopiesASubtreeWithItsItems) {
  HTREEITEM group = tree_->InsertItem("A", 1, 1);
  tree_->SetItemData(group, static_cast<DWORD_PTR>(kCustomGroupA));
  // The state image is stored in the item's state bits and not with its normal image, so the copy
  // has to carry it over separately.
  tree_->SetItemState(group, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
  HTREEITEM child = AddItem("amy", 0, group);
  AddItem("sub", -5, child);
  HTREEITEM target = AddItem("B", kCustomGroupB);

  HTREEITEM copy = tree_->CopySubtree(group, target);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(tree_->GetParentItem(copy), target);
  EXPECT_EQ(tree_->GetItemText(copy), "A");
  int image = 0;
  int selected = 0;
  tree_->GetItemImage(copy, image, selected);
  EXPECT_EQ(image, 1);
  EXPECT_EQ(tree_->GetItemState(copy, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(ChildData(copy), std::vector<LPARAM>{0});
  EXPECT_EQ(ChildData(tree_->GetChildItem(copy)), std::vector<LPARAM>{-5});
  // child lies inside group, so the copy would become part of the very subtree being copied.
  EXPECT_EQ(tree_->CopySubtree(group, child), nullptr) << "never into its own subtree";
  // Four items were added (A, amy, sub, B) and the copy brought three more. The refused copy must
  // leave nothing behind.
  EXPECT_EQ(tree_->GetCount(), 7u);
}

TEST_F(ContactTreeTest, ListItemsDragToOtherWindowsOnly) {
  CZylWnd holder;
  ASSERT_TRUE(holder.Create("list", 0, CRect(0, 0, 300, 200), 1, 3, &userList_, 1, RUNTIME_CLASS(CZylQorQQListView)));
  // The cast relies on the runtime class handed to Create above; the two must be changed together.
  auto& list = *static_cast<CZylQorQQListView*>(holder.GetZylWndView());
  holder.LockDockStatus();
  holder.Show(1);
  EXPECT_EQ(list.GetStyle() & (LVS_REPORT | LVS_AUTOARRANGE | LVS_EDITLABELS | WS_BORDER),
            static_cast<DWORD>(LVS_REPORT | LVS_AUTOARRANGE | LVS_EDITLABELS | WS_BORDER));
  list.InsertColumn(0, "name", LVCFMT_LEFT, 80);
  list.InsertItem(0, "amy");
  RECT item{};
  ASSERT_TRUE(list.GetItemRect(0, &item, LVIR_BOUNDS));
  EXPECT_NE(list.OnDrag(RectCentre(item)), 0);
  ::ReleaseCapture();
  EXPECT_EQ(list.OnDrag(CPoint(5, 5000)), 0) << "no item";
  EXPECT_EQ(list.OnDragDropOver(kDragKindContact, tree_, 0, CPoint(5, 5)), kDropEffectCopy);
  EXPECT_EQ(list.OnDragDropOver(kDragKindContact, &list, 0, CPoint(5, 5)), 0);
  // The list accepts the hover with a copy effect, but the drop itself reports 0.
  EXPECT_EQ(list.OnDragDrop(kDragKindContact, tree_, 0, CPoint(5, 5)), 0);
}

TEST(ConversationDocumentTest, EachOpenConversationCascadesTheNextOne) {
  CZFtQQ fileType;
  EXPECT_EQ(fileType.OnRegistZylFileType(), 1);
  EXPECT_EQ(fileType.GetExtension(), ".kivq");
  EXPECT_EQ(fileType.GetTypeName(), "QQ");
  EXPECT_EQ(fileType.GetViewClass(), RUNTIME_CLASS(CZylChatView));
  std::vector<CRect> places;
  // The documents are left open while the loop runs, because each window's place depends on the
  // conversations opened before it.
  for (const char* path : {"C:\\a\\1001.kivq", "C:\\a\\1002.kivq", "C:\\a\\1003.kivq"}) {
    CZylDocument* document = fileType.CreateZylDocument(path, 0);
    ASSERT_NE(document, nullptr) << path;
    EXPECT_TRUE(document->IsKindOf(RUNTIME_CLASS(CZudQQ)));
    CRect place;
    document->GetFirstView()->GetWindowRect(&place);
    places.push_back(place);
  }
  // Windows are 400 by 400, start centred across the screen with their top at 200, and move 20
  // pixels right and down each time. On a screen 1920 wide, left is 960 - 200 = 760, and the next
  // two start at 780 and 800.
  const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2 - 200;
  EXPECT_EQ(places[0], CRect(left, 200, left + 400, 600));
  EXPECT_EQ(places[1], CRect(left + 20, 220, left + 420, 620));
  EXPECT_EQ(places[2], CRect(left + 40, 240, left + 440, 640));
}

}  // namespace
