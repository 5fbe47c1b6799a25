// The user-list tab: the recent-contacts list rebuilt from the panel's array and updated on presence changes,
// the personal information sent to contacts, notes about contacts, and the contact list's double and right
// clicks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ZylQorQQResource.h"
#include "faces/FaceNumbering.h"
#include "murmelo_test_support.h"
#include "panel/KivCtrlView.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "views/LinkManView.h"
#include "win/input.h"
#include "win/profile.h"
#include "zyltest/WaitUntil.h"

namespace {

// The address Connect gives the panel's own user; the peers in these tests use other addresses.
constexpr char kOwnAddress[] = "10.0.0.1:4000";
constexpr char kConfigFile[] = "C:\\ZylQor\\kivconfig.ini";
// HeardExactly takes this as the sign that a peer has caught up, so it must differ from every
// command the tested code sends.
constexpr int kSentinelCommand = 265;

// Takes the row that ContactRow builds and sets only its status. An empty address makes a contact
// whose address is unknown, which the recent list shows as offline whatever the status.
FRIEND_INFO ListedContact(const char* userId, int group, int status, const char* netAddress) {
  FRIEND_INFO row = ContactRow(userId, group, netAddress);
  row.nStatus = status;
  return row;
}

// The main panel with its user menu and server queries noted instead of carried out.
class RecordingPanel : public CKivCtrlView {
 public:
  // Noting the row index instead of opening a conversation lets a test compare whole sequences of
  // calls, so a call made twice fails as well as a missing one.
  void ActivateUser(int index) override { activated.push_back(index); }
  void PopupUserMenu(int index, int fromList) override { menus.emplace_back(index, fromList); }
  // Only the key is noted; the two numbers are dropped.
  int QueryUser(LPCSTR key, int, int) override {
    queried.emplace_back(key);
    return 0;
  }

  std::vector<int> activated;
  std::vector<std::pair<int, int>> menus;
  std::vector<std::string> queried;
};

// Joins a recording panel with a real user list window. The tests fill the panel's contacts and
// recent entries directly, then drive the list by messages, calls or simulated clicks and read the
// result back from the controls or the panel's records.
class UserListTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base only returns from the base's own SetUp, so the macro is needed
    // to stop here too.
    ASSERT_NO_FATAL_FAILURE(MurmeloRootTest::SetUp());
    panel_.m_strConfigFile = kConfigFile;
    ASSERT_TRUE(userList_.CreateEx(0, nullptr, "users", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 600), nullptr, 0));
    userList_.RecalcLayout();  // as the host lays out a view it shows
    list_ = userList_.GetRecentList();
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override {
    // The window goes while the panel is still alive, since members are destroyed only after
    // TearDown has returned.
    userList_.DestroyWindow();
    MurmeloRootTest::TearDown();
  }

  // The own address has to be in m_myInfo before SetMyInfo and ConnectServer run. Callers wrap
  // this in ASSERT_NO_FATAL_FAILURE, because a failed assertion here leaves only this function.
  void Connect() {
    panel_.m_myInfo.strNetAddress = kOwnAddress;
    panel_.SetMyInfo(&panel_.m_myInfo);
    ASSERT_TRUE(panel_.ConnectServer(nullptr));
  }
  // Waits until the peer heard `count` packets besides a sentinel command sent after everything else, so
  // nothing sent before is still on its way.
  static bool HeardExactly(PeerEndpoint& peer, const char* address, CKivNet_Send& sender, int count) {
    if (sender.sendqqcmd(address, kSentinelCommand, 0) != CKivNet_Send::kSendOk) return false;
    return zyltest::WaitUntil([&] { return peer.m_lastCommand.load() == kSentinelCommand; }) &&
           peer.m_nHeard.load() == count + 1;
  }

  // One list row as plain values, so whole lists can be compared with one EXPECT_EQ and printed
  // readably when they differ.
  struct Item {
    std::string name;
    int image;
    std::string time;
    std::string userId;
    friend bool operator==(const Item&, const Item&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Item& item) {
      return out << item.name << "/" << item.image << "/" << item.time << "/" << item.userId;
    }
  };
  std::vector<Item> RecentItems() const {
    std::vector<Item> items;
    for (int i = 0; i < list_->GetItemCount(); ++i) {
      LVITEM record{};
      // GetItem fills only the fields named in the mask; the image has to be asked for this way
      // because GetItemText gives text only.
      record.mask = LVIF_IMAGE;
      record.iItem = i;
      list_->GetItem(&record);
      items.push_back({list_->GetItemText(i, CLinkManView::kNameColumn).GetString(), record.iImage,
                       list_->GetItemText(i, CLinkManView::kTimeColumn).GetString(),
                       list_->GetItemText(i, kUserIdColumn).GetString()});
    }
    return items;
  }

  // Members are destroyed in reverse order, so the user list goes first, then the panel, then the
  // network. Keep this order when adding members.
  CKivNetwork network_;  // outlives every session
  RecordingPanel panel_;
  CLinkManView userList_;
  // Borrowed from userList_, which creates it, and valid only while that window exists.
  CBaseListView* list_ = nullptr;
};

TEST_F(UserListTest, MadeWithTheTreeAboveTheRecentList) {
  ASSERT_NE(userList_.GetContactTree(), nullptr);
  EXPECT_EQ(list_->m_nListMode, kListModeUserIds);
  EXPECT_EQ(list_->GetStyle() & LVS_REPORT, static_cast<DWORD>(LVS_REPORT));
  EXPECT_EQ(list_->GetColumnWidth(CLinkManView::kNameColumn), 80);
  EXPECT_EQ(list_->GetColumnWidth(CLinkManView::kTimeColumn), 130);
  EXPECT_EQ(list_->GetColumnWidth(kUserIdColumn), 0) << "the user id is kept out of sight";
  CRect tree;
  CRect recent;
  userList_.GetContactTree()->GetWindowRect(&tree);
  list_->GetWindowRect(&recent);
  // Both rectangles are in screen coordinates. The bottom edge lies just outside a rectangle, so
  // the strict comparison also demands a gap between the two controls.
  EXPECT_LT(tree.bottom, recent.top);
  EXPECT_GT(tree.Height(), recent.Height());
}

// Each entry covers one rule: li has an address and keeps its away status, gone has no contact
// row, zhao is online but has no address, chen has a custom face, and wu has the same face number
// 85 without a custom one and falls back to face 0.
TEST_F(UserListTest, RecentListIsRebuiltFromThePanelsEntries) {
  CZylQorQQResource resource;
  resource.SetCustomFaceTable({{"chen", 300}});
  panel_.AppendContacts(std::vector<FRIEND_INFO>{ListedContact("li", 1, kFriendAway, "10.0.0.5:1"),
                                                 ListedContact("zhao", 1, kFriendOnline, ""),
                                                 ListedContact("chen", 1, kFriendOnline, "10.0.0.7:1"),
                                                 ListedContact("wu", 1, kFriendAway, "")});
  // The entry for li holds both li and li@branch; the list is expected to show li in the name
  // column and in the hidden id column.
  panel_.m_recentContacts = {{5, "li", "li@branch", "2025-01-02 10:00:00"},
                             {3, "gone", "gone", "2025-01-02 09:00:00"},
                             {7, "zhao", "zhao", "2025-01-01 08:00:00"},
                             {85, "chen", "chen", "2025-01-01 07:00:00"},
                             {85, "wu", "wu", "2025-01-01 06:00:00"}};
  // The second round shows that a rebuild replaces the old items; if it appended them, eight would
  // be found instead of four.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(userList_.SendMessage(kMsgRebuildRecent), 1);
    EXPECT_EQ(RecentItems(), (std::vector<Item>{
                                 {"li", murmelo::FaceListIndex(5, kFriendAway), "2025-01-02 10:00:00", "li"},
                                 {"zhao", murmelo::FaceListIndex(7, kFriendOffline), "2025-01-01 08:00:00", "zhao"},
                                 {"chen", 300 + kFriendOnline, "2025-01-01 07:00:00", "chen"},
                                 {"wu", murmelo::FaceListIndex(0, kFriendOffline), "2025-01-01 06:00:00", "wu"},
                             }))
        << "round " << round << ": a missing user is left out, an unknown address shows offline";
  }
}

// Sending and display are checked apart: wang has an address but no recent entry, zhao has an
// entry but no address.
TEST_F(UserListTest, PresenceUpdateSendsTheInformationAndChangesOnlyThatEntry) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  PeerEndpoint peer("10.0.0.5:1");
  ASSERT_TRUE(peer.ConnectServer(nullptr));
  panel_.AppendContacts(std::vector<FRIEND_INFO>{ListedContact("li", 1, kFriendOffline, ""),
                                                 ListedContact("zhao", 1, kFriendOffline, "")});
  panel_.m_recentContacts = {{5, "li", "li", "t1"}, {7, "zhao", "zhao", "t2"}};
  userList_.SendMessage(kMsgRebuildRecent);
  const std::vector<Item> before = RecentItems();

  userList_.UpdateRecentPresence("10.0.0.5:1", "wang", "王", 9, kFriendOnline);
  EXPECT_TRUE(HeardExactly(peer, "10.0.0.5:1", panel_, 1));
  EXPECT_EQ(RecentItems(), before) << "no entry of that user";

  // The contact row of zhao still says offline, so the online picture expected below can come only
  // from the status passed here. The new name reaches the panel's entry but not the list's name
  // column.
  userList_.UpdateRecentPresence("", "zhao", "老赵", 9, kFriendOnline);
  EXPECT_EQ(panel_.m_recentContacts[1].nFace, 9);
  EXPECT_EQ(panel_.m_recentContacts[1].strName, "老赵");
  std::vector<Item> expected = before;
  expected[1].image = murmelo::FaceListIndex(9, kFriendOnline);
  EXPECT_EQ(RecentItems(), expected) << "only the picture changes";
  EXPECT_EQ(panel_.m_recentContacts[0].nFace, 5);
}

TEST_F(UserListTest, PersonalInformationGoesOnceToEachReachableContact) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  PeerEndpoint twoGroups("10.0.0.5:1");
  PeerEndpoint blocked("10.0.0.6:1");
  PeerEndpoint plain("10.0.0.7:1");
  for (PeerEndpoint* peer : {&twoGroups, &blocked, &plain}) ASSERT_TRUE(peer->ConnectServer(nullptr));
  // Built apart from the others because ListedContact has no parameter for the option bits.
  FRIEND_INFO blockedRow = ListedContact("wang", 1, kFriendOnline, "10.0.0.6:1");
  blockedRow.dwOptions = kFriendOptionBlocked;
  panel_.AppendContacts(std::vector<FRIEND_INFO>{ListedContact("li", 1, kFriendOnline, "10.0.0.5:1"), blockedRow,
                                                 ListedContact("zhao", 1, kFriendOffline, ""),
                                                 ListedContact("li", 2, kFriendOnline, "10.0.0.5:1"),
                                                 ListedContact("chen", 2, kFriendOnline, "10.0.0.7:1")});
  panel_.m_strMyInfo = "今天休息";
  userList_.SendMyInfoToContacts();
  // The row for li stands in groups 1 and 2 with the same address. One packet plus the sentinel
  // makes two heard; sending once per row would make three.
  EXPECT_TRUE(HeardExactly(twoGroups, "10.0.0.5:1", panel_, 1)) << "a contact in two groups hears it once";
  EXPECT_TRUE(HeardExactly(blocked, "10.0.0.6:1", panel_, 0)) << "a blocked contact hears nothing";
  EXPECT_TRUE(HeardExactly(plain, "10.0.0.7:1", panel_, 1));
}

TEST_F(UserListTest, NotesAreWrittenOnlyUnderPlainUserIds) {
  const std::string longNote(300, 'n');
  // One single-byte letter puts the double-byte characters out of step with the limit. At two
  // bytes each, 129 of them end at byte 259 and the next would end at 261, past the 260 allowed,
  // so the stored note is 259 bytes long.
  const std::string oddNote = "a" + [] {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "备";
    return text;
  }();
  // The note is a bare pointer, so that one case can pass null; the long strings it points to are
  // declared above and outlive the table.
  const struct {
    const char* name;
    const char* userId;
    const char* note;
    bool written;
    std::string stored;
  } cases[] = {
      {"plain", "001001000002", "老客户", true, "老客户"},
      {"control characters dropped", "u2", "a\r\n[MyConfigInfo]\tb=c", true, "a[MyConfigInfo]b=c"},
      {"cut to its size", "u3", longNote.c_str(), true, std::string(260, 'n')},
      {"never inside a character", "u4", oddNote.c_str(), true, oddNote.substr(0, 259)},
      {"path in the id", "..\\x", "n", false, ""},
      {"blank in the id", "a b", "n", false, ""},
      {"key syntax in the id", "a=b", "n", false, ""},
      {"empty id", "", "n", false, ""},
      {"id too long", "1234567890123456", "n", false, ""},
      {"no note", "u9", nullptr, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(userList_.WriteUserNote(c.userId, c.note), c.written) << c.name;
    // Much larger than the longest stored note, so a note that was not cut would be read back
    // whole and fail the comparison.
    char stored[1024] = {};
    ::GetPrivateProfileStringA("UserConfigInfo", c.userId, "", stored, sizeof stored, kConfigFile);
    EXPECT_EQ(stored, c.stored) << c.name;
  }
  // With a null section name the call returns all section names, each ended by a null character,
  // with one more null after the last.
  char sections[256] = {};
  ::GetPrivateProfileStringA(nullptr, nullptr, "", sections, sizeof sections, kConfigFile);
  EXPECT_STREQ(sections, "UserConfigInfo") << "no section was added";
  // EXPECT_STREQ stops at the first null, so this looks one further: the name has 14 characters,
  // its null is at index 14, and a null at index 15 means that no second name follows.
  EXPECT_EQ(sections[std::string_view(sections).size() + 1], '\0');
}

TEST_F(UserListTest, ClicksOnContactsGoToThePanel) {
  CZylQorQQResource resource;  // a stranger is asked of the server only while the module is there
  panel_.AppendContacts(
      std::vector<FRIEND_INFO>{ListedContact("li", 1, kFriendOnline, ""), ListedContact("zhao", 1, kFriendOnline, "")});
  // In the user id cases the item data is 0, the row of li, while the id names zhao in row 1, so a
  // handler that read the wrong source would report 0. The second number of a menu is 1 when the
  // contact was found by user id and 0 when by row.
  const struct {
    const char* name;
    int mode;
    const char* userId;
    LPARAM data;
    win::MouseButton button;
    std::vector<int> activated;
    std::vector<std::pair<int, int>> menus;
    std::vector<std::string> queried;
  } cases[] = {
      {"user id, double click", kListModeUserIds, "zhao", 0, win::MouseButton::Left, {1}, {}, {}},
      {"user id, right click", kListModeUserIds, "zhao", 0, win::MouseButton::Right, {}, {{1, 1}}, {}},
      {"stranger, double click", kListModeUserIds, "gone", 0, win::MouseButton::Left, {}, {}, {"gone"}},
      {"stranger, right click", kListModeUserIds, "gone", 0, win::MouseButton::Right, {}, {}, {}},
      {"row, double click", kListModeRows, "", 1, win::MouseButton::Left, {1}, {}, {}},
      {"row, right click", kListModeRows, "", 1, win::MouseButton::Right, {}, {{1, 0}}, {}},
  };
  for (const auto& c : cases) {
    panel_.activated.clear();
    panel_.menus.clear();
    panel_.queried.clear();
    list_->DeleteAllItems();
    list_->m_nListMode = c.mode;
    const int item = list_->InsertItem(0, "name");
    list_->SetItemText(item, kUserIdColumn, c.userId);
    list_->SetItemData(item, static_cast<DWORD_PTR>(c.data));
    RECT rect{};
    // The label's rectangle is used so that the click lands on the item itself and selects it,
    // which the handlers rely on.
    ASSERT_TRUE(list_->GetItemRect(item, &rect, LVIR_LABEL));
    const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ASSERT_TRUE(win::ClickAt(list_->GetSafeHwnd(), centre, c.button, c.button == win::MouseButton::Left)) << c.name;
    EXPECT_EQ(panel_.activated, c.activated) << c.name;
    EXPECT_EQ(panel_.menus, c.menus) << c.name;
    EXPECT_EQ(panel_.queried, c.queried) << c.name;
  }
  // The last case is a right click and leaves the activated list empty, so it is not cleared again
  // here; a case that activates a user must not be moved to the end.
  list_->DeleteAllItems();
  ASSERT_TRUE(win::ClickAt(list_->GetSafeHwnd(), CPoint(20, 100), win::MouseButton::Left, true));
  EXPECT_TRUE(panel_.activated.empty()) << "a double click on an empty area does nothing";
}

TEST_F(UserListTest, TreeClicksGoToThePanel) {
  panel_.AppendContacts(std::vector<FRIEND_INFO>{ListedContact("li", 1, kFriendOnline, "")});
  CBaseTreeView& tree = *userList_.GetContactTree();
  HTREEITEM group = tree.InsertItem("A", TVI_ROOT, TVI_LAST);
  tree.SetItemData(group, static_cast<DWORD_PTR>(kServerGroupItem));
  // No item data is set, so it stays 0, which is the row of li, the only contact.
  HTREEITEM contact = tree.InsertItem("li", group, TVI_LAST);
  tree.Expand(group, TVE_EXPAND);
  // The handlers pass item data on as the index: the group's kServerGroupItem arrives in the menu
  // call as -22, while a double click ignores negative data.
  const struct {
    const char* name;
    int mode;
    HTREEITEM item;
    win::MouseButton button;
    std::vector<int> activated;
    std::vector<std::pair<int, int>> menus;
  } cases[] = {
      {"double click on a contact", kTreeModeContacts, contact, win::MouseButton::Left, {0}, {}},
      {"double click on a group", kTreeModeContacts, group, win::MouseButton::Left, {}, {}},
      {"right click on a contact", kTreeModeContacts, contact, win::MouseButton::Right, {}, {{0, 0}}},
      {"right click on a group", kTreeModeContacts, group, win::MouseButton::Right, {}, {{-22, 0}}},
      {"another tree mode", kTreeModeFixedImages, contact, win::MouseButton::Left, {}, {}},
      {"another tree mode, right click", kTreeModeFixedImages, contact, win::MouseButton::Right, {}, {}},
  };
  for (const auto& c : cases) {
    panel_.activated.clear();
    panel_.menus.clear();
    tree.m_nTreeMode = c.mode;
    // A double click on a group also folds or unfolds it. Without this the contact could be hidden
    // in the next case, and GetItemRect fails for an item that is not shown.
    tree.Expand(group, TVE_EXPAND);
    RECT rect{};
    ASSERT_TRUE(tree.GetItemRect(c.item, &rect, TRUE)) << c.name;
    const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ASSERT_TRUE(win::ClickAt(tree.GetSafeHwnd(), centre, c.button, c.button == win::MouseButton::Left)) << c.name;
    // This holds in the other tree mode too, because the press selects the item before any handler
    // looks at the mode.
    EXPECT_EQ(tree.GetSelectedItem(), c.item) << c.name << ": the press selects the item";
    EXPECT_EQ(panel_.activated, c.activated) << c.name;
    EXPECT_EQ(panel_.menus, c.menus) << c.name;
  }
}

}  // namespace
