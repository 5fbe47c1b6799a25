// The panel's custom contact groups (their copy on the server, renaming, ordering and moving them in the user
// tree, taking a contact out of one), adding a friend through the find/add wizard and finding a user in the
// tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AddGroupDlg.h"
#include "dialogs/SearchMainDlg.h"
#include "dialogs/SearchUINByIdDlg.h"
#include "peers_test_support.h"
#include "session/DisplayLock.h"
#include "views/BaseTreeView.h"
#include "views/LinkManView.h"
#include "win/textfield.h"
#include "zyltest/Texts.h"

namespace {

using zyltest::NoticeTexts;
using win::UiKind;
namespace ui = win::ui;

// Comes after the ids 20001 to 20003 that the panel's own three groups carry in the requests
// below, so the slot SetUp adds for it is the fourth: index 3, order 3, code "03".
constexpr int kColleagues = 20004;
constexpr char kFailedModify[] = "修改组失败";

// Builds the whole body the panel is expected to send, so element order matters: tests compare
// complete strings. The group's id stands as both user and friend, and its order travels in
// FriendGroup. The code names the place in the tree: the slot's original number, the id of the
// group it was moved under, or its own id once it was moved to the top level.
std::string ModFriend(const char* id, const char* code, const char* name, int order) {
  return std::string("ModFriend <Business><User><UserID>") + id + "</UserID></User><Friend><FriendID>" + id +
         "</FriendID><QorAccount>" + code + "</QorAccount><Nickname>" + name + "</Nickname><FriendGroup>" +
         std::to_string(order) + "</FriendGroup><Face>0</Face></Friend></Business>";
}

// The panel with a server group and four custom groups at the top level of its user tree, in slot order; a
// fifth slot holds the placeholder id and has no item.
class CustomGroupsTest : public PeersTest {
 protected:
  void SetUp() override {
    // A failed ASSERT in the base SetUp returns only from that function; without this wrapper the
    // next line would go on to use a panel_ that may not be there.
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    tree_ = panel_->GetUserList()->GetContactTree();
    ASSERT_NE(tree_, nullptr);
    AnswerRequests({"AddFriend", "DelFriend", "ModFriend"});
    // Three slots are already in use here, so this one gets index 3 and the placeholder index 4.
    AddSlot(kColleagues, "同事");
    AddSlot(0, "占位", "000000000000");
    serverGroup_ = tree_->InsertItem(TVIF_TEXT | TVIF_PARAM, "总部", 0, 0, 0, 0, kServerGroupItem, TVI_ROOT, TVI_LAST);
    GROUP_INFO server;
    server.hItem = serverGroup_;
    panel_->m_groups.Replace({server});
    // ItemOf reads the item out of the slot, so the four real groups must have one before a test
    // starts. The numbers stand in the order in which the outlines below list the groups after 总部;
    // the placeholder is left out.
    for (int number :
         {CKivCtrlView::kGroupMyFriends, CKivCtrlView::kGroupStrangers, CKivCtrlView::kGroupServiceStaff, kColleagues})
      ASSERT_NE(panel_->GroupItemOf(number), nullptr);
  }

  // Fills the first unused slot. The old count serves as index, order and two-digit code, so it
  // may only be raised at the end: with three slots in use, number 20004 gives order 3, code "03"
  // and id "20004". An explicit id replaces the number, as for the placeholder.
  void AddSlot(int number, const char* name, const char* id = nullptr) {
    CKivCtrlView::FRIEND_GROUP& slot = panel_->m_aMyGroups[panel_->m_nMyGroups];
    slot.nOrder = panel_->m_nMyGroups;
    slot.strID = id ? CString(id) : CString(std::to_string(number).c_str());
    slot.strName = name;
    slot.strCode.Format("%02d", panel_->m_nMyGroups);
    ++panel_->m_nMyGroups;
  }
  // The name must exist, since the result of FindMyGroup is dereferenced unchecked. The reference
  // stands for a place in the array, not for a group: moving or sorting groups can put another one
  // there, so tests look the slot up again by name.
  CKivCtrlView::FRIEND_GROUP& Slot(const char* name) { return *panel_->FindMyGroup(name); }
  HTREEITEM ItemOf(const char* name) { return static_cast<HTREEITEM>(Slot(name).hItem); }
  int SlotIndex(const char* name) { return static_cast<int>(&Slot(name) - panel_->m_aMyGroups.data()); }

  // A contact row of the group with its item under parent (null: the group's item).
  HTREEITEM AddContact(const char* userId, const char* account, int group, HTREEITEM parent = nullptr) {
    FRIEND_INFO row = ContactRow(userId, group);
    row.strAccount = account;
    row.strNickname = account;
    int index = 0;
    {
      CQQDisplayLock lock;
      // The count before appending is the index of the new row, which holds only if both happen
      // under one lock. That index becomes the item's data, through which the tree item and its
      // contact row find each other.
      index = panel_->m_contacts.GetCount();
      panel_->AppendContacts(std::vector<FRIEND_INFO>{row});
    }
    // Asking the panel for the group's item, and not for a fixed place, puts the contact in the
    // right spot even after the group was moved below another.
    if (!parent) parent = static_cast<HTREEITEM>(panel_->GroupItemOf(group));
    return tree_->InsertItem(TVIF_TEXT | TVIF_PARAM, account, 0, 0, 0, 0, index, parent, TVI_LAST);
  }

  // The tree as "text[child,child]" items, top level joined by " ".
  std::string Outline(HTREEITEM first = TVI_ROOT) {
    // Walks the siblings from the given item on and calls itself with the first child of an item
    // that has one. TVI_ROOT is only a marker for the top level, where the walk begins at the
    // tree's real first item and the separator is a space. A group moved below another shows as
    // "我的好友[同事]".
    std::string outline;
    const bool top = first == TVI_ROOT;
    for (HTREEITEM item = top ? tree_->GetRootItem() : first; item; item = tree_->GetNextSiblingItem(item)) {
      if (!outline.empty()) outline += top ? " " : ",";
      outline += tree_->GetItemText(item).GetString();
      if (HTREEITEM child = tree_->GetChildItem(item)) outline += "[" + Outline(child) + "]";
    }
    return outline;
  }
  // Covers the used slots only, so the placeholder is listed although it never shows in an
  // outline.
  std::vector<std::string> SlotNames() {
    std::vector<std::string> names;
    for (int slot = 0; slot < panel_->m_nMyGroups; ++slot)
      names.push_back(panel_->m_aMyGroups[slot].strName.GetString());
    return names;
  }
  static void Pump() {
    // Handling one message can post another, so this goes on until a round reports nothing
    // handled.
    while (win::PumpMessages() > 0) {
    }
  }
  // The high word of the parameter stays 0, as it does for a menu choice. SendMessage returns only
  // when the handler is done, so dialogs must be scripted in driver_ beforehand.
  void Command(UINT id) { panel_->SendMessage(WM_COMMAND, id); }

  // One driver serves the whole process, so its records pile up until Reset; a test that counts
  // message boxes per case has to reset it in between.
  win::UiDriver& driver_ = win::UiDriver::Instance();
  CBaseTreeView* tree_ = nullptr;
  HTREEITEM serverGroup_ = nullptr;
};

// ---- The server's copy ------------------------------------------------------------------------------------------

TEST_F(CustomGroupsTest, EachChangeSendsTheGroupAsAPseudoFriend) {
  const int slot = SlotIndex("同事");
  const struct {
    LPARAM change;
    std::string body;
  } cases[] = {
      {CKivCtrlView::kGroupAdded,
       "AddFriend <Business><User><UserID>20004</UserID></User><Friend><FriendID>20004</FriendID><QorAccount>03"
       "</QorAccount><Nickname>同事</Nickname><FriendGroup>3</FriendGroup></Friend></Business>"},
      {CKivCtrlView::kGroupDeleted,
       "DelFriend <Business><User><UserID>20004</UserID></User><Friend><FriendID>20004</FriendID></Friend></Business>"},
      {CKivCtrlView::kGroupModified, ModFriend("20004", "03", "同事", 3)},
  };
  // The slot index goes in as the first message parameter and the kind of change as the second.
  // The three bodies differ in content: adding sends no Face, modifying does, and deleting needs
  // just the two ids.
  for (const auto& c : cases) {
    sent_.clear();
    EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgSaveGroup, static_cast<WPARAM>(slot), c.change), 1);
    EXPECT_EQ(sent_, std::vector<std::string>{c.body});
  }
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(CustomGroupsTest, SlotsTheServerDoesNotKeepAreNeverSent) {
  // With an id in place, only the slot's position past the count can be the reason that nothing is
  // sent.
  panel_->m_aMyGroups[panel_->m_nMyGroups].strID = "20009";  // past the used slots
  // Three reasons to stay silent: the placeholder id, an index equal to the count, and a negative
  // index. The result is still 1, so a group the server does not keep counts as saved, not as
  // failed.
  for (int slot : {SlotIndex("占位"), panel_->m_nMyGroups, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(panel_->OnSaveGroup(static_cast<WPARAM>(slot), CKivCtrlView::kGroupModified), 1);
  }
  // An empty id is the fourth reason, tried on a slot that would otherwise be sent.
  Slot("同事").strID.Empty();
  EXPECT_EQ(panel_->OnSaveGroup(static_cast<WPARAM>(SlotIndex("同事")), CKivCtrlView::kGroupAdded), 1);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(CustomGroupsTest, AFailedChangeIsNoticedWithTheServersReason) {
  const struct {
    const char* reason;
    std::string notice;
  } cases[] = {{"组已存在", std::string(kFailedModify) + "：\n组已存在！"},
               {"", std::string(kFailedModify) + "：\nKiv提示！"}};
  // A text answer from the server makes the save fail with 0, even when that text is empty. The
  // reason then becomes the notice's second line, and "Kiv提示" takes its place if there is none.
  for (const auto& c : cases) {
    zylfc::ClearNotices();
    client_->SetHandler("ModFriend", [&c](const CClntRequest&) -> zylhost::QorAnswer { return std::string(c.reason); });
    EXPECT_EQ(panel_->OnSaveGroup(static_cast<WPARAM>(SlotIndex("同事")), CKivCtrlView::kGroupModified), 0);
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{c.notice});
  }
}

// ---- Names and order ---------------------------------------------------------------------------------------

TEST_F(CustomGroupsTest, RenamingThroughTheGroupNameForm) {
  const struct {
    const char* name;
    const char* typed;
    bool clash;
    std::string outline;  // of the renamed group's item
    std::vector<std::string> sent;
  } cases[] = {
      {"unchanged name: nothing", "同事", false, "同事", {}},
      {"another group's name: refused", "陌生人", true, "同事", {}},
      {"a new name", "同学", false, "同学", {ModFriend("20004", "03", "同学", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Reset();
    sent_.clear();
    // The item is fetched before the form runs and read again afterwards, which also shows that a
    // rename changes the text of the same item and does not replace it.
    const HTREEITEM item = ItemOf(panel_->FindMyGroup("同事") ? "同事" : "同学");
    tree_->SelectItem(item);
    driver_.ExpectDialog(CAddGroupDlg::kTemplateId, {ui::Type(CAddGroupDlg::kNameEditId, c.typed), ui::Press(IDOK)});
    // Only the clash may bring up a box. In that case the form has already closed with IDOK, and
    // the old name stays in both tree and slot.
    if (c.clash) driver_.ExpectMessageBox(IDOK);
    Command(CKivCtrlView::kCmdRenameGroup);
    // Draining the queue before the checks lets work that the command has posted count as well.
    Pump();
    EXPECT_EQ(tree_->GetItemText(item).GetString(), c.outline);
    EXPECT_NE(panel_->FindMyGroup(c.outline.c_str()), nullptr);
    EXPECT_EQ(sent_, c.sent);
    const auto boxes = driver_.Records(UiKind::MessageBox);
    ASSERT_EQ(boxes.size(), c.clash ? 1u : 0u);
    if (c.clash) {
      EXPECT_EQ(boxes[0].text, "和已有组名称重合，请重新输入!");
      EXPECT_EQ(boxes[0].caption, "Kiv提示");
      // The type also holds the button bits, so the icon has to be masked out before comparing.
      EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    }
  }
}

TEST_F(CustomGroupsTest, RenamingToItsOwnNameSendsTheGroupAgain) {
  // Called directly, the rename does not stop at an unchanged name as the form's command does: it
  // succeeds and sends the group once. An unknown old name gives 0 and adds no request.
  EXPECT_EQ(panel_->RenameGroup("同事", "同事"), 1);
  EXPECT_EQ(panel_->RenameGroup("没有", "新组"), 0);
  Pump();
  EXPECT_EQ(sent_, std::vector<std::string>{ModFriend("20004", "03", "同事", 3)});
}

TEST_F(CustomGroupsTest, SortingByOrderKeepsEqualOrdersInPlace) {
  // The orders are now 2, 1, 2, 3, 4 in slot order. Sorting gives 1, 2, 2, 3, 4, and of the two
  // groups with order 2 the one that stood first, 我的好友, must stay first.
  Slot("我的好友").nOrder = 2;
  Slot("陌生人").nOrder = 1;
  Slot("服务人员").nOrder = 2;
  // The argument 0 leaves the slots alone and returns 0; the sort runs with 1.
  EXPECT_EQ(panel_->SortGroups(0), 0);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"我的好友", "陌生人", "服务人员", "同事", "占位"}));
  EXPECT_EQ(panel_->SortGroups(1), 1);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"陌生人", "我的好友", "服务人员", "同事", "占位"}));
}

// ---- Moving a group in the tree ------------------------------------------------------------------------------

TEST_F(CustomGroupsTest, AGroupMovedToTheEndRenumbersEveryGroupBehindTheServersOnes) {
  AddContact("u1", "li@branch", CKivCtrlView::kGroupMyFriends);
  // A null target means the top level. Orders are then counted from 0 down the tree without the
  // server group, so the three groups behind move up to 0, 1 and 2 and the moved one gets 3. The
  // slots follow the new orders, with the placeholder, still at 4, staying last.
  panel_->MoveGroupItem(ItemOf("我的好友"), nullptr, TVI_LAST);
  EXPECT_EQ(Outline(), "总部 陌生人 服务人员 同事 我的好友[li@branch]");
  EXPECT_EQ(tree_->GetSelectedItem(), ItemOf("我的好友")) << "the slot names the moved item";
  EXPECT_EQ(sent_, (std::vector<std::string>{
                       ModFriend("20002", "01", "陌生人", 0), ModFriend("20003", "02", "服务人员", 1),
                       ModFriend("20004", "03", "同事", 2), ModFriend("20001", "20001", "我的好友", 3)}));
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"陌生人", "服务人员", "同事", "我的好友", "占位"}));
}

TEST_F(CustomGroupsTest, AGroupDroppedOnAnotherGoesBelowItThroughTheTree) {
  const HTREEITEM target = ItemOf("我的好友");
  CRect rect;
  ASSERT_TRUE(tree_->GetItemRect(target, &rect, TRUE));
  // The middle of the target's text means "below this group". Counting goes down into the
  // children, so 同事 becomes 1 and pushes the next two to 2 and 3. Its code turns into 20001, the
  // id of its new parent.
  tree_->OnDragDrop(kDragKindContact, tree_, reinterpret_cast<LPARAM>(ItemOf("同事")), rect.CenterPoint());
  EXPECT_EQ(Outline(), "总部 我的好友[同事] 陌生人 服务人员");
  EXPECT_EQ(sent_,
            (std::vector<std::string>{ModFriend("20004", "20001", "同事", 1), ModFriend("20002", "01", "陌生人", 2),
                                      ModFriend("20003", "02", "服务人员", 3)}))
      << "the first group kept its place";

  sent_.clear();
  // The row of 我的好友 has not moved, so the old rectangle still gives its height; only the x of 5
  // makes this drop mean the top level. 同事 goes behind the others with order 3 and its own id as
  // code.
  tree_->OnDragDrop(kDragKindContact, tree_, reinterpret_cast<LPARAM>(ItemOf("同事")), CPoint(5, rect.top));
  EXPECT_EQ(Outline(), "总部 我的好友 陌生人 服务人员 同事") << "near the left edge: to the top level";
  EXPECT_EQ(sent_,
            (std::vector<std::string>{ModFriend("20002", "01", "陌生人", 1), ModFriend("20003", "02", "服务人员", 2),
                                      ModFriend("20004", "20004", "同事", 3)}));
}

TEST_F(CustomGroupsTest, GroupsInsideAMovedGroupKeepTheirItems) {
  panel_->MoveGroupItem(ItemOf("同事"), ItemOf("我的好友"), TVI_LAST);
  AddContact("u1", "li@branch", kColleagues);  // placed through the group's item, wherever it now lies
  // The inner group travels along and its slot must name the item it has afterwards, or the parent
  // check below would fail. Counting down the tree gives 陌生人 0, 服务人员 1, 我的好友 2 and the inner 同事 3.
  panel_->MoveGroupItem(ItemOf("我的好友"), nullptr, TVI_LAST);
  EXPECT_EQ(Outline(), "总部 陌生人 服务人员 我的好友[同事[li@branch]]");
  EXPECT_EQ(tree_->GetParentItem(ItemOf("同事")), ItemOf("我的好友"));
  EXPECT_EQ(Slot("同事").nOrder, 3);
}

TEST_F(CustomGroupsTest, AGroupIsNeverMovedInsideItself) {
  const HTREEITEM contact = AddContact("u1", "li@branch", CKivCtrlView::kGroupMyFriends);
  const HTREEITEM group = ItemOf("我的好友");
  const std::string before = Outline();
  // The contact lies inside the group, so both targets would place the group within its own
  // branch.
  for (HTREEITEM target : {contact, group}) {
    panel_->MoveGroupItem(group, target, TVI_LAST);
    EXPECT_EQ(Outline(), before);
    EXPECT_EQ(ItemOf("我的好友"), group) << "the slot keeps its item";
  }
  // An item under a collapsed parent has no rectangle, so the group must be open before the
  // contact's place can be asked for.
  tree_->Expand(group, TVE_EXPAND);
  CRect rect;
  ASSERT_TRUE(tree_->GetItemRect(contact, &rect, TRUE));
  tree_->OnDragDrop(kDragKindContact, tree_, reinterpret_cast<LPARAM>(group), rect.CenterPoint());
  EXPECT_EQ(Outline(), before);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(CustomGroupsTest, ContactsAndServerGroupsAreNotMovedAsGroups) {
  const HTREEITEM contact = AddContact("u1", "li@branch", kColleagues);
  const std::string before = Outline();
  panel_->MoveGroupItem(contact, nullptr, TVI_LAST);
  panel_->MoveGroupItem(serverGroup_, nullptr, TVI_LAST);
  EXPECT_EQ(Outline(), before);
  EXPECT_TRUE(sent_.empty());
}

// ---- Taking a contact out of its group -----------------------------------------------------------------------

TEST_F(CustomGroupsTest, RemovingTheCurrentUserFromItsGroupMarksTheRowDeleted) {
  AddContact("u1", "li@branch", kColleagues);
  // This row is number 1 and names group 1, which has no custom slot; its item is put below the
  // server group by hand.
  AddContact("u2", "wang@branch", 1, serverGroup_);  // of a server group: in no custom group
  const struct {
    int row;
    std::string outline;
    int deleted;
  } cases[] = {
      {1, "总部[wang@branch] 我的好友 陌生人 服务人员 同事[li@branch]", 0},
      {7, "总部[wang@branch] 我的好友 陌生人 服务人员 同事[li@branch]", 0},
      {0, "总部[wang@branch] 我的好友 陌生人 服务人员 同事", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    panel_->m_nCurUser = c.row;
    Command(CKivCtrlView::kCmdRemoveFromGroup);
    EXPECT_EQ(Outline(), c.outline);
    // Held just for reading the two rows and released at the end of the round, before the next
    // command runs. The removed contact keeps its row and is merely marked, so the other row's
    // index stays valid.
    CQQDisplayLock lock;
    EXPECT_EQ(panel_->GetUser(0)->nDeleted, c.deleted);
    EXPECT_EQ(panel_->GetUser(1)->nDeleted, 0);
  }
}

// ---- Adding a friend --------------------------------------------------------------------------------------------

// A step of the wizard's script: the user chose this user and finished.
win::UiStep ChooseUser(const char* userId, const char* netAddress) {
  return ui::Call([userId, netAddress] {
    // The step runs while the wizard is open, so the wizard is found as the active window. The
    // cast gives null if another window is in front, and the ASSERT then leaves the step early.
    auto* wizard = dynamic_cast<CSearchMainDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    ASSERT_NE(wizard, nullptr);
    wizard->m_strUserID = userId;
    wizard->m_strNetAddress = netAddress;
    wizard->m_strNickname = "小李";
    wizard->m_strAccount = "xiaoli@branch";
    wizard->m_nFace = 9;
    // Closes the wizard without going through its pages; the panel sees IDOK together with the
    // fields filled in above.
    wizard->EndDialog(IDOK);
  });
}

TEST_F(CustomGroupsTest, OfflineTheWizardIsNotOpened) {
  panel_->m_myInfo.nStatus = DIRode::kOffline;
  Command(CKivCtrlView::kCmdAddFriend);
  EXPECT_TRUE(driver_.Records(UiKind::Dialog).empty());
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n无法查找用户，您没有登录到服务器!"});
}

TEST_F(CustomGroupsTest, AChosenUserWithoutAddressLandsInMyFriends) {
  // The empty address decides the path: nobody can be asked, so the contact is added at once.
  driver_.ExpectDialog(CSearchMainDlg::kTemplateId, {ChooseUser("001001000009", "")});
  Command(CKivCtrlView::kCmdAddFriend);
  Pump();
  CQQDisplayLock lock;
  const int row = panel_->FindUserIndex("001001000009", 0);
  ASSERT_GE(row, 0);
  EXPECT_EQ(panel_->GetUser(row)->nGroup, CKivCtrlView::kGroupMyFriends);
  EXPECT_EQ(panel_->GetUser(row)->strNickname, "小李");
  // Tree items carry the row index as data, so the new row must turn up among the children of this
  // group.
  EXPECT_NE(tree_->FindItemByData(tree_->GetChildItem(ItemOf("我的好友")), row), nullptr);
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(CustomGroupsTest, AChosenUserOnlineIsAskedByAFriendRequest) {
  driver_.ExpectDialog(CSearchMainDlg::kTemplateId, {ChooseUser(kPeerId, kPeerAddress)});
  Command(CKivCtrlView::kCmdAddFriend);
  // The request reaches the peer over the connection at some later moment, so the test waits for
  // it instead of checking right after the command.
  ASSERT_TRUE(zyltest::WaitUntil([this] { return peer_.m_lastCommand == murmelo::kCmdAddedAsFriend; }));
  EXPECT_TRUE(panel_->TakeFriendRequest(kPeerId)) << "its acceptance will count";
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n已向好友发送请求，请等待对方处理！"});
}

TEST_F(CustomGroupsTest, TheWizardWithoutAChosenUserAddsNothing) {
  // IDOK with an empty user id is a choice left open and gets a notice, whereas the cancelled
  // wizard further down stays silent.
  driver_.ExpectDialog(CSearchMainDlg::kTemplateId, {ChooseUser("", "")});
  Command(CKivCtrlView::kCmdAddFriend);
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n没有选择好友!"});
  zylfc::ClearNotices();
  Command(CKivCtrlView::kCmdAddFriend);  // cancelled
  EXPECT_TRUE(NoticeTexts().empty());
  CQQDisplayLock lock;
  EXPECT_EQ(panel_->m_contacts.GetCount(), 0);
}

// ---- Finding a user in the tree -----------------------------------------------------------------------------------

TEST_F(CustomGroupsTest, FindingSelectsTheFirstMatchingContact) {
  AddContact("u1", "li@branch", kColleagues);
  const HTREEITEM wang = AddContact("u2", "Wang@branch", CKivCtrlView::kGroupMyFriends);
  // The selection stands below the wanted contact, so the match can only be found if the search
  // starts at the top. Typing WANG for Wang@branch shows that letter case does not count.
  tree_->SelectItem(ItemOf("同事"));
  driver_.ExpectDialog(CSearchUINByIdDlg::kTemplateId,
                       {ui::Type(CSearchUINByIdDlg::kInputId, "WANG"), ui::Press(IDOK)});
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgFindUser), 1);
  EXPECT_EQ(tree_->GetSelectedItem(), wang);
  ASSERT_EQ(driver_.Records(UiKind::Dialog).size(), 1u);
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].caption, "查找用户");

  tree_->SelectItem(ItemOf("同事"));
  // No dialog is scripted for this call. The message answers 1 here too, so the unchanged
  // selection is what tells a cancelled search from a successful one.
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgFindUser), 1);  // cancelled
  EXPECT_EQ(tree_->GetSelectedItem(), ItemOf("同事"));
}

TEST_F(CustomGroupsTest, FindingDownwardsStartsAtTheSelectedContact) {
  // In tree order wang comes first, then li and wangwu inside 同事. The text "wang" fits both
  // wang@branch and wangwu@branch, so the starting point alone decides which one is found.
  const HTREEITEM wang = AddContact("u2", "wang@branch", CKivCtrlView::kGroupMyFriends);
  const HTREEITEM li = AddContact("u1", "li@branch", kColleagues);
  const HTREEITEM wangwu = AddContact("u3", "wangwu@branch", kColleagues);
  const struct {
    const char* name;
    bool down;
    HTREEITEM found;
  } cases[] = {
      {"downwards from the selected contact", true, wangwu},
      {"from the top", false, wang},
  };
  for (const auto& c : cases) {
    // The previous round moved the selection to its match, so the starting contact has to be
    // chosen again.
    tree_->SelectItem(li);
    std::vector<win::UiStep> steps{ui::Type(CSearchUINByIdDlg::kInputId, "wang")};
    // The box must be ticked before IDOK, which ends the form.
    if (c.down) steps.push_back(ui::Check(CSearchUINByIdDlg::kSearchDownId));
    steps.push_back(ui::Press(IDOK));
    driver_.ExpectDialog(CSearchUINByIdDlg::kTemplateId, std::move(steps));
    EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgFindUser), 1) << c.name;
    EXPECT_EQ(tree_->GetSelectedItem(), c.found) << c.name;
  }
}

}  // namespace
