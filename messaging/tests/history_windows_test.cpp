// The history windows: a chat window's history pane with its page bar, and the local message manager with
// its search, user directory and dock view, on the user's real msg.mdb.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "conversation/ChatView.h"
#include "dialogs/UserFindDlg.h"
#include "history/FindHistoryTxtDlg.h"
#include "history/LocMsgManager.h"
#include "history/WndHistory.h"
#include "html_view_test_support.h"
#include "win/input.h"
#include "zylfc/ZylToolBar.h"

namespace {

using win::UiKind;
namespace ui = win::ui;
using PageWnd = CZylHistoryPageWnd;
using Manager = CZylLocMsgManagerWnd;
using Strings = std::vector<std::string>;

constexpr char kSecondPeerId[] = "001001000003";
constexpr char kThirdPeerId[] = "001001000004";
// This id has no contact row in the tests; it stands for history or server answers about somebody
// outside the list.
constexpr char kStrangerId[] = "001001000099";

// Returns the first capture group of each match in page order, so a pattern must contain a group.
Strings Matches(const CString& html, const char* pattern) {
  // The iterators refer to both the text and the expression, so each needs a named object that
  // outlives the loop.
  const std::string text = html.GetString();
  const std::regex expression(pattern);
  Strings found;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), expression); match != std::sregex_iterator();
       ++match)
    found.push_back((*match)[1].str());
  return found;
}
Strings Hrefs(const CTSHtmlViewCtrl& view) { return Matches(view.GetHtmlStr(), "href=\"([^\"]*)\""); }
// The group spans the whole pattern because only the number of matches counts. It relies on the
// page writing "checked" directly after the name.
int CheckedBoxes(const CTSHtmlViewCtrl& view) {
  return static_cast<int>(Matches(view.GetHtmlStr(), "(name=\"HisDel_[0-9]+\" checked)").size());
}
bool Contains(const CString& html, const char* text) { return html.Find(text) >= 0; }

class HistoryWindowsTest : public HtmlViewTest {
 protected:
  // All records get the same time and text, so tests that use this look at counts, links and users
  // rather than at message texts. Being void it can assert, but a failure does not stop the
  // caller.
  void StoreFor(const char* peerId, int count) {
    std::vector<MSG_RECORD> records(static_cast<std::size_t>(count), MSG_RECORD{0, 1767225600, "消息", 0});
    ASSERT_EQ(panel_->m_dbManager.SaveHistory(peerId, records, -1), 1);
  }
  // Lists the users that have a history table, contact or not. It is sorted so that it can be
  // compared without depending on the database's order.
  Strings UsersWithTables() {
    CStringArray ids;
    panel_->m_dbManager.GetHistoryUserList(ids);
    Strings users;
    for (int i = 0; i < ids.GetSize(); ++i) users.emplace_back(ids[i].GetString());
    std::ranges::sort(users);
    return users;
  }
  // SendMessage returns only after the window has handled the command, so results can be checked
  // right away and any dialog must be scripted beforehand.
  static void Command(CWnd& window, UINT id) { window.SendMessage(WM_COMMAND, id); }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// ---- The history pane --------------------------------------------------------------------------------------

class HistoryPaneTest : public HistoryWindowsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HistoryWindowsTest::SetUp());
    // The chat window is the pane's parent and has to exist first. The peer is set before any page
    // is loaded.
    ASSERT_TRUE(chat_.CreateEx(0, nullptr, "", WS_OVERLAPPED, RECT{0, 0, 500, 400}, nullptr, 0));
    ASSERT_TRUE(pane_.CreatePageWnd("聊天记录", CZylChatView::kHistoryPane, &chat_));
    pane_.SetPeer(kPeerId);
    ASSERT_NE(pane_.GetHtmlView(), nullptr);
    ASSERT_NE(pane_.GetPageBar(), nullptr);
  }
  void TearDown() override {
    // Destroying the parent window takes its child windows along, while the base fixture's objects
    // are still there.
    chat_.DestroyWindow();
    HistoryWindowsTest::TearDown();
  }
  CTSHtmlViewCtrl& View() { return *pane_.GetHtmlView(); }
  CZylToolBar& Bar() { return *pane_.GetPageBar(); }

  // Declared before the pane, so the pane object is destroyed first.
  CZylView chat_;
  CZylWndHistory pane_;
};

TEST_F(HistoryPaneTest, AFullFirstPageOffersTheOlderPages) {
  const auto enabled = [this](UINT id) { return Bar().IsButtonEnabled(id) != FALSE; };
  // State before any page is loaded: only the commands that need no current page are enabled.
  EXPECT_TRUE(enabled(PageWnd::kCmdFirstPage) && enabled(PageWnd::kCmdFindText));
  EXPECT_FALSE(enabled(PageWnd::kCmdPreviousPage) || enabled(PageWnd::kCmdNextPage) || enabled(PageWnd::kCmdLastPage));
  EXPECT_FALSE(Bar().IsButtonChecked(PageWnd::kCmdSelectAll));

  // Each step stores more records, then loads the newest page.
  const struct {
    const char* name;
    int added;
    bool next;
    bool last;
    bool noHistoryNote;
  } kSteps[] = {
      {"no records", 0, false, false, true},
      {"199 records", 199, false, false, false},
      {"200 records", 1, true, true, false},
      {"201 records", 1, true, true, false},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (step.added) StoreFor(kPeerId, step.added);
    pane_.LoadFirstPage();
    EXPECT_FALSE(enabled(PageWnd::kCmdPreviousPage));
    EXPECT_EQ(enabled(PageWnd::kCmdNextPage), step.next);
    EXPECT_EQ(enabled(PageWnd::kCmdLastPage), step.last);
    EXPECT_EQ(Contains(View().GetHtmlStr(), "目前没有历史聊天记录！"), step.noHistoryNote);
  }
  // Of the 201 records the first page took 200, which leaves one for this page.
  Command(pane_, PageWnd::kCmdNextPage);
  EXPECT_EQ(View().GetShownCount(), 1) << "下页 shows the oldest record";
  EXPECT_TRUE(enabled(PageWnd::kCmdPreviousPage));
  Command(pane_, PageWnd::kCmdFirstPage);
  EXPECT_EQ(View().GetShownCount(), CTSHtmlViewCtrl::kHistoryPageSize);
}

TEST_F(HistoryPaneTest, SelectAllAndInvertCheckThePageAndDeleteRemovesTheChecked) {
  StoreFor(kPeerId, 3);
  pane_.LoadFirstPage();
  // The label follows the select-all button and not the boxes: after the first invert no box is
  // checked, yet the button stays down and reads "全不选". The last step presses that button again
  // and so clears the boxes.
  const struct {
    const char* name;
    UINT command;
    int checked;
    const char* label;
  } kSteps[] = {
      {"select all", PageWnd::kCmdSelectAll, 3, "全不选"},
      {"invert", PageWnd::kCmdInvertChecks, 0, "全不选"},
      {"invert again", PageWnd::kCmdInvertChecks, 3, "全不选"},
      {"select none", PageWnd::kCmdSelectAll, 0, "全选"},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.name);
    Command(pane_, step.command);
    EXPECT_EQ(CheckedBoxes(View()), step.checked);
    EXPECT_EQ(Bar().GetButtonText(PageWnd::kCmdSelectAll), step.label);
    EXPECT_EQ(Bar().IsButtonChecked(PageWnd::kCmdSelectAll) != FALSE, std::string(step.label) == "全不选");
  }

  // The loop left the button up, so this press checks all three boxes again.
  Command(pane_, PageWnd::kCmdSelectAll);
  driver_.ExpectMessageBox(IDOK);
  Command(pane_, PageWnd::kCmdDeleteChecked);
  EXPECT_EQ(StoredCount(), 0);
}

TEST_F(HistoryPaneTest, TheKeywordFormRefusesAnEmptyKeywordAndSearchesThePeersMessages) {
  StoreTexts({"苹果", "香蕉", "苹果派"});
  pane_.LoadFirstPage();
  const CString firstPage = View().GetHtmlStr();

  // The dialog is modal inside the command, so its script has to be queued before the command is
  // sent.
  driver_.ExpectDialog(CFindHistoryTxtDlg::kTemplateId, {ui::Press(IDCANCEL)});
  Command(pane_, PageWnd::kCmdFindText);
  EXPECT_EQ(View().GetHtmlStr(), firstPage) << "cancelled";

  driver_.Reset();
  // The first OK meets an empty edit box and is refused with a message box, after which the dialog
  // is still open for the keyword and the second OK.
  driver_.ExpectDialog(CFindHistoryTxtDlg::kTemplateId,
                       {ui::Press(IDOK), ui::Type(CFindHistoryTxtDlg::kKeywordEditId, "苹果"), ui::Press(IDOK)});
  driver_.ExpectMessageBox(IDOK);
  Command(pane_, PageWnd::kCmdFindText);
  const std::vector<win::UiRecord> boxes = driver_.Records(UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "搜索内容不能为空");
  EXPECT_EQ(boxes[0].caption, "提示");
  EXPECT_TRUE(Contains(View().GetHtmlStr(), "的查找结果"));
  // The results come newest first; record 2 does not contain the keyword.
  EXPECT_EQ(Matches(View().GetHtmlStr(), "HisDel_([0-9]+)"), (Strings{"3", "1"}));
}

// ---- The local message manager -------------------------------------------------------------------------------

class MessageManagerTest : public HistoryWindowsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HistoryWindowsTest::SetUp());
    // The account lets the tests find this contact by typing an account as well as an id. The
    // stranger is deliberately not in the list.
    FRIEND_INFO peer = ContactRow(kPeerId, 0, kPeerAddress);
    peer.strAccount = kPeerAccount;
    SetContacts({peer, ContactRow(kSecondPeerId), ContactRow(kThirdPeerId)});
    view_ = resource_->GetLocMsgManagerDisplay(0);
    ASSERT_NE(view_, nullptr);
    ASSERT_NE(Search().GetHtmlView(), nullptr);
  }
  Manager& Search() { return view_->GetSearchWnd(); }
  CTSHtmlViewCtrl& Page() { return *Search().GetHtmlView(); }
  // Reads the bar's own style bit. IsWindowVisible would also report false while a parent is
  // hidden, and the manager's view is hidden until the panel opens it.
  bool PageBarShown() { return (Search().GetPageBar()->GetStyle() & WS_VISIBLE) != 0; }
  // Does what typing into the user box and pressing the search button do.
  void SearchFor(const char* text) {
    Search().GetUserEdit().SetWindowText(text);
    Command(Search(), Manager::kCmdSearch);
  }

  CZylLocMsgManagerBaseView* view_ = nullptr;
};

TEST_F(MessageManagerTest, AnEmptySearchListsTheContactsWithStoredMessagesAndLinksBackFromEach) {
  // The two contacts with records are to be listed. The stranger has records but no contact row,
  // and the third contact has a row but no records, so both stay out.
  StoreFor(kPeerId, 2);
  StoreFor(kSecondPeerId, 1);
  StoreFor(kStrangerId, 1);
  SearchFor("");
  EXPECT_EQ(Hrefs(Page()), (Strings{"app:histy[001001000003]", "app:delhy[001001000003]", "app:histy[001001000002]",
                                    "app:delhy[001001000002]"}))
      << "contacts with a table only, the last found first";
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "您和昵称001001000003的聊天记录："));
  EXPECT_FALSE(PageBarShown());
  EXPECT_EQ(UsersWithTables(), (Strings{kPeerId, kSecondPeerId, kStrangerId})) << "the search made no table";

  ASSERT_TRUE(Page().ClickLink("app:histy[001001000002]"));
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "您和昵称001001000002的聊天记录："));
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "app:tophy[0]")) << "back to the directory of two users";
  EXPECT_EQ(Page().GetShownCount(), 2);
  EXPECT_TRUE(PageBarShown());

  ASSERT_TRUE(Page().ClickLink("app:tophy[0]"));
  // Two links for each of the two users.
  EXPECT_EQ(Hrefs(Page()).size(), 4u);
  EXPECT_FALSE(PageBarShown());
}

TEST_F(MessageManagerTest, OneUserIsShownWithoutALinkBack) {
  StoreFor(kPeerId, 1);
  // The first two inputs name one user and open that history directly. The third yields a
  // directory: the second id has no records and "nobody" matches no one, so one user is listed and
  // has to be clicked.
  const struct {
    const char* name;
    const char* typed;
  } kCases[] = {
      {"a user id", kPeerId},
      {"an account, empty pieces dropped", ";li@branch;;"},
      {"a directory of one user", "001001000002;001001000004;nobody"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Empties the page so that the history shown by the case before cannot satisfy the checks.
    Page().SetHtmlStr("");
    SearchFor(c.typed);
    if (Contains(Page().GetHtmlStr(), "app:histy[")) {
      ASSERT_TRUE(Page().ClickLink("app:histy[001001000002]"));
    }
    EXPECT_TRUE(Contains(Page().GetHtmlStr(), "您和昵称001001000002的聊天记录："));
    EXPECT_FALSE(Contains(Page().GetHtmlStr(), "tophy"));
    EXPECT_TRUE(PageBarShown());
  }
}

TEST_F(MessageManagerTest, SearchesWithoutStoredMessagesSayWhatIsMissing) {
  SearchFor("");
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "没有符合您查找要求的历史记录"));
  EXPECT_TRUE(Search().GetListedUsers().empty());

  // A contact named directly gets a history page even without records, whereas the empty search
  // above only reports that nothing matches.
  SearchFor(kThirdPeerId);
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "您和昵称001001000004的聊天记录："));
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "目前没有历史聊天记录！"));
  EXPECT_FALSE(Search().GetPageBar()->IsButtonEnabled(Manager::kCmdNextPage));
}

TEST_F(MessageManagerTest, TheUserPickerIsSeededWithTheTypedNamesAndGivesBackItsChoice) {
  // A choice comes back in the reverse order of the typed names with a semicolon after each;
  // cancelling leaves the edit box as it was.
  const struct {
    const char* name;
    int button;
    const char* after;
  } kCases[] = {
      {"chosen", IDOK, "x@y;li@branch;"},
      {"cancelled", IDCANCEL, "li@branch;x@y"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Search().GetUserEdit().SetWindowText("li@branch;x@y");
    driver_.ExpectDialog(CUserFindDlg::kTemplateId, {ui::Press(c.button)});
    Command(Search(), Manager::kCmdFindUsers);
    char text[64] = {};
    Search().GetUserEdit().GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, c.after);
  }
}

TEST_F(MessageManagerTest, AStrangerFoundOnTheServerGetsNoTableAndThePageStays) {
  // Answers each lookup with the same person, so the search by id and the one by account both find
  // somebody who is not a contact.
  client_->SetHandler("FindFriend", [](const CClntRequest&) -> zylhost::QorAnswer {
    auto tree = std::make_unique<CQorNode>();
    tree->LoadXML(
        "<Answer><Friend><FriendID>001001000099</FriendID><QorAccount>zed@branch</QorAccount>"
        "<Face>3</Face></Friend></Answer>");
    return tree;
  });
  // A marker page: it must still be there word for word after both searches.
  Page().SetHtmlStr("<p>before</p>");
  for (const char* typed : {kStrangerId, "zed@branch"}) {
    SCOPED_TRACE(typed);
    SearchFor(typed);
    EXPECT_STREQ(Page().GetHtmlStr(), "<p>before</p>");
  }
  EXPECT_TRUE(UsersWithTables().empty());
}

// A shared workbench: A leaves the manager on his history with a colleague; B, logged in after him, has lines
// with the same colleague in his own store.
TEST_F(MessageManagerTest, ALogOffLeavesNothingOfTheHistoryShownAndTheNextUsersDeleteTakesNoneOfHisRecords) {
  StoreFor(kPeerId, 3);
  // Typed rather than passed in, because the leftover name in the edit box is one of the things
  // checked after the log-off.
  Search().GetUserEdit().SetWindowText(kPeerId);
  Command(Search(), Manager::kCmdSearch);
  ASSERT_EQ(Page().GetShownCount(), 3);

  panel_->LeaveForNextUser();
  EXPECT_FALSE(Contains(Page().GetHtmlStr(), "HisDel_")) << Page().GetHtmlStr().GetString();
  EXPECT_FALSE(Contains(Page().GetHtmlStr(), kPeerId));
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "请输入相关的查询条件，点击搜索。"));
  EXPECT_FALSE(PageBarShown());
  // The user box must be empty too, since the typed id would tell the next user whom A had looked
  // up.
  char typed[64] = {};
  Search().GetUserEdit().GetWindowText(typed, sizeof typed);
  EXPECT_STREQ(typed, "");

  ASSERT_TRUE(zylfc::SetUserFolders(kRoute, "001001000009"));
  // The next user's data folder has to exist before the databases are created in it.
  std::filesystem::create_directories(
      win::MapPathForCreate(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData)));
  panel_->m_dbManager.CreateDatabases();
  // The same colleague and the same number of records as before, so ids kept from A's page could
  // match rows of B.
  StoreFor(kPeerId, 3);
  Command(Search(), Manager::kCmdSelectAll);
  Command(Search(), Manager::kCmdDeleteChecked);
  EXPECT_EQ(StoredCount(), 3) << "B's own lines with the colleague are all kept";
  // No question may come up, as no page with boxes is shown. The text behind << is evaluated only
  // when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(MessageBoxes().empty()) << MessageBoxes().front().text;
}

TEST_F(MessageManagerTest, ThePanelsCommandOpensItWithItsIntroductionOnceAndEscHidesIt) {
  EXPECT_FALSE(view_->IsWindowVisible());
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdHistoryView);
  EXPECT_TRUE(view_->IsWindowVisible());
  EXPECT_EQ(zylfc::ActiveZylViewId(), 3015);
  EXPECT_TRUE(view_->IsActivated());
  EXPECT_TRUE(Contains(Page().GetHtmlStr(), "请输入相关的查询条件，点击搜索。"));
  // The runner reaches the edit box as "ZylQor"/3015/1/0/42948: the search bar is the first bar of the window.
  const HWND window = ::GetDlgItem(view_->GetSafeHwnd(), CZylLocMsgManagerBaseView::kSearchWndId);
  EXPECT_EQ(window, Search().GetSafeHwnd());
  // Walks the same path as the runner: the bar with id 0 inside the search window, then the edit
  // box inside that bar.
  EXPECT_EQ(::GetDlgItem(::GetDlgItem(window, 0), Manager::kUserEditId), Search().GetUserEdit().GetSafeHwnd());

  SearchFor("");
  // A copy of the directory, to show that opening the manager again does not replace what the user
  // was looking at.
  const CString directory = Page().GetHtmlStr();
  panel_->SendMessage(WM_COMMAND, CKivCtrlView::kCmdHistoryView);
  EXPECT_EQ(Page().GetHtmlStr(), directory) << "the introduction shows only the first time";

  ASSERT_TRUE(win::PressKey(Page().GetSafeHwnd(), VK_ESCAPE));
  // Handles messages until none are left, so that the key press has taken effect before visibility
  // is checked.
  while (win::PumpMessages() > 0) {
  }
  EXPECT_FALSE(view_->IsWindowVisible());
}

}  // namespace
