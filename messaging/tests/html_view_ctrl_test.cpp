// The conversation page's links, its menus and its renderer of stored messages.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "conversation/AppLinks.h"
#include "conversation/ChatView.h"
#include "conversation/InsertRecordDlg.h"
#include "html_view_test_support.h"
#include "session/DisplayLock.h"
#include "win/clipboard.h"
#include "win/shell.h"
#include "zylfc/HostRegistrations.h"
#include "zyltest/WaitUntil.h"

namespace {

// ---- Reading links ---------------------------------------------------------------------------------------

TEST(AppLinksTest, LinksAreReadByTheirMarkers) {
  // The argument runs to a bracket that must be the last character: a ] inside a path is kept,
  // while hpage[1]x is refused. An id form has to be closed and hold an id that is neither empty,
  // nor 17 characters long, nor split by a space. An empty argument is still a valid link.
  const struct {
    const char* text;
    bool valid;
    const char* name;
    const char* userId;
    const char* argument;
  } kCases[] = {
      {"hpage[-1]", true, "hpage", "", "-1"},
      {"hfile(UserID:001001000001)[C:\\a]b\\c.txt]", true, "hfile", "001001000001", "C:\\a]b\\c.txt"},
      {"hcopy[f_cancel:3]", true, "hcopy", "", "f_cancel:3"},
      {"hpage[]", true, "hpage", "", ""},
      {"hpage", false, "", "", ""},
      {"hpage[1", false, "", "", ""},
      {"hpage[1]x", false, "", "", ""},
      {"hfile(UserID:0010)[", false, "", "", ""},
      {"hfile(UserID:)[x]", false, "", "", ""},
      {"hfile(UserID:00100100000100100)[x]", false, "", "", ""},
      {"hfile(UserID:a b)[x]", false, "", "", ""},
      {"hp[1]", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto link = murmelo::ParseAppLink(c.text);
    ASSERT_EQ(link.has_value(), c.valid);
    // A refused text has no value to look into, so the field checks below are for parsed links.
    if (!link) continue;
    EXPECT_EQ(link->name, c.name);
    EXPECT_EQ(link->userId, c.userId);
    EXPECT_EQ(link->argument, c.argument);
    // idForm is set exactly when an id was read, which tells hfile(UserID:...)[x] from hfile[x].
    EXPECT_EQ(link->idForm, *c.userId != '\0');
  }
}

TEST(AppLinksTest, ADoubleByteCharacterEndingInABracketEndsNoArgument) {
  // "乗" is 0x81 0x5D in GBK: its second byte is the value of ']'.
  EXPECT_FALSE(murmelo::ParseAppLink("hpage[\x81\x5D").has_value());
  const auto link = murmelo::ParseAppLink("hfile(UserID:001001000001)[C:\\\x81\x5D.txt]");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->argument, "C:\\\x81\x5D.txt");
}

// Both kinds of slash separate, and the part after the last one counts. The result is empty where
// that part is missing, is . or .., or holds a colon or a control character, so callers can take
// an empty name as a refusal.
TEST(AppLinksTest, LinkedFileNamesArePlainNamesOnly) {
  const struct {
    const char* path;
    const char* name;
  } kCases[] = {
      {"C:\\docs\\report.doc", "report.doc"},
      {"/home/li/notes.txt", "notes.txt"},
      {"C:\\docs/sub\\a.txt", "a.txt"},
      {"report", "report"},
      {"C:\\docs\\", ""},
      {"C:\\docs\\..", ""},
      {"..", ""},
      {"C:\\docs\\.", ""},
      {"C:\\a\\b\x01.txt", ""},
      {"C:\\a\\evil:stream", ""},
      {"C:", ""},
      {"", ""},
      // The second byte of "乗" (0x5C) is no separator.
      {"C:\\文件\\\x81\x5Cname.txt", "\x81\x5Cname.txt"},
  };
  for (const auto& c : kCases) EXPECT_EQ(murmelo::LinkedFileName(c.path), c.name) << c.path;
  // A name of 256 characters is refused whole, not cut to a shorter one.
  EXPECT_EQ(murmelo::LinkedFileName(std::string(256, 'a')), "");
}

TEST(AppLinksTest, UserLinksAndCheckedIdsAndStockCodes) {
  EXPECT_EQ(murmelo::UserInfoLinkId("userinfo:001001000009"), "001001000009");
  EXPECT_EQ(murmelo::UserInfoLinkId("userinfo:"), "");
  EXPECT_EQ(murmelo::UserInfoLinkId("userinfo:0010/../x"), "");
  EXPECT_EQ(murmelo::UserInfoLinkId("usrinfo:001001000009"), "");

  // The ids come back in the order of the form, not sorted. Skipped are the foreign field x, the
  // empty number, the negative one, the box that is off and the number followed by a letter.
  EXPECT_EQ(murmelo::CheckedHistoryIds("HisDel_12=on&HisDel_7=on&x=1&HisDel_=on&HisDel_-3=on&HisDel_9=off&HisDel_4x=on"),
            (std::vector<int>{12, 7}));
  EXPECT_TRUE(murmelo::CheckedHistoryIds("").empty());

  // Five candidates give two links: one in an anchor with an id and one bare in the text. The
  // others lack the colon, the code or the end of the link.
  const auto links = murmelo::FindStockCodeLinks(
      "<a href=\"app:hcode(UserID:001001000001)[600000:浦发银行]\">a</a> app:hcode[000001:平安银行] "
      "app:hcode[nocolon] app:hcode[:x] app:hcode(UserID:0010");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].code, "600000");
  EXPECT_EQ(links[0].name, "浦发银行");
  EXPECT_EQ(links[1].code, "000001");
}

// ---- The page ----------------------------------------------------------------------------------------------

// The index module "ZylVandIndex": fills the stock sub-menu with one command and keeps the commands it gets.
class IndexModuleStub : public CZylResource {
 public:
  static constexpr int kAddToWatchList = 0x100001;

  // One entry point serves two calls. For the fill code wParam is the menu to extend and the call
  // is not recorded; for other codes wParam points to an array of lParam stock entries. The codes
  // are copied into strings, so the tests can compare them after the page's array is gone.
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char*, int, char**) override {
    if (code == CTSHtmlViewCtrl::kIndexFillMenu) {
      reinterpret_cast<CMenu*>(wParam)->AppendMenu(MF_STRING, kAddToWatchList, "加入自选股");
      return 1;
    }
    const auto* entries = reinterpret_cast<const STOCK_CODE_ENTRY*>(wParam);
    for (LPARAM i = 0; i < lParam; ++i) codes.emplace_back(entries[i].szCode);
    commands.push_back(code);
    // Differs from the 1 of the fill call and from the 1 the page itself answers for foreign
    // codes.
    return 7;
  }

  std::vector<int> commands;
  std::vector<std::string> codes;
};

class HtmlViewCtrlTest : public HtmlViewTest {
 protected:
  // The raw pointer is taken before the move, because the host owns the module afterwards and
  // index is empty.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HtmlViewTest::SetUp());
    auto index = std::make_unique<IndexModuleStub>();
    index_ = index.get();
    ASSERT_TRUE(host_.AddHostResource(7302, CTSHtmlViewCtrl::kIndexModule, "", std::move(index)));
  }
  // Gives the most recent menu of the test, or an empty list when none was shown, so a missing
  // menu fails a comparison instead of reading past the end.
  static std::vector<win::MenuItemShown> LastMenuItems() {
    const auto menus = Menus();
    return menus.empty() ? std::vector<win::MenuItemShown>() : menus.back().items;
  }
  static std::vector<std::string> Texts(const std::vector<win::MenuItemShown>& items) {
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(item.separator ? "-" : item.text);
    return texts;
  }
  // Waits until the peer has heard count head commands.
  void PeerHears(int count) {
    // A fatal failure here leaves just this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The count is a lower bound; a test that needs an
    // exact number compares m_nHeard itself.
    ASSERT_TRUE(zyltest::WaitUntil([&] { return peer_.m_nHeard >= count; }));
  }

  // Owned by host_; valid once SetUp has run.
  IndexModuleStub* index_ = nullptr;
};

TEST_F(HtmlViewCtrlTest, AFileLinkAsksThePeerOnlyWhenItWasSentToTheOwnUser) {
  // The first three links must stay silent for different reasons: another user's id, a path that
  // ends in no plain name, and no id at all. ClickLink still returns true for them, so the proof
  // is in what the peer hears.
  ASSERT_TRUE(page_.ClickLink("app:hfile(UserID:001001000003)[C:\\docs\\a.txt]"));
  ASSERT_TRUE(page_.ClickLink("app:hfile(UserID:001001000001)[C:\\docs\\..]"));
  ASSERT_TRUE(page_.ClickLink("app:hfile[C:\\docs\\a.txt]"));
  ASSERT_TRUE(page_.ClickLink("app:hfile(UserID:001001000001)[C:\\docs\\a.txt]"));
  ASSERT_NO_FATAL_FAILURE(PeerHears(1));
  // The wait above ends with the first command heard. Settling gives a wrongly sent further one
  // the time to arrive before the exact count.
  Settle();
  EXPECT_EQ(peer_.m_nHeard, 1) << "only the last link asks";
  EXPECT_EQ(peer_.m_lastCommand, 20);
}

TEST_F(HtmlViewCtrlTest, RecordsAreRenderedWithEscapedNamesAndCleanedTexts) {
  panel_->GetUser(0)->strNickname = "<b>李</b>";
  panel_->m_myInfo.strName = "王&";
  // A record is given as sender, time, text and record id. Sender 0 is rendered as the contact in
  // class other, sender 1 as the own user in class mine.
  const std::vector<MSG_RECORD> records = {
      {0, 1767225600, "hi<script>alert(1)</script><img src=x onerror=alert(2)>", 5},
      {1, 1767225660, "<a href=\"app:hfile(UserID:001001000002)[C:\\a.txt]\">a.txt</a>", 6},
  };
  const std::string html = page_.RenderMessageRecords(records, TRUE, TRUE, FALSE).GetString();
  // The checkbox name carries the record id, here 5 as HisDel_5, which is the form
  // CheckedHistoryIds reads back. The nickname is escaped, so its <b> shows as text.
  EXPECT_TRUE(html.starts_with("<form action=\"\" method=\"POST\" name=\"HisDelete\"><div class=other>"
                               "<input type=checkbox name=HisDel_5>&lt;b&gt;李&lt;/b&gt; ("))
      << html;
  EXPECT_EQ(html.find("script"), std::string::npos) << html;
  EXPECT_EQ(html.find("onerror"), std::string::npos) << html;
  EXPECT_NE(html.find("<div class=mine><input type=checkbox name=HisDel_6>王&amp; ("), std::string::npos) << html;
  EXPECT_NE(html.find("（已经发出了文件链接）"), std::string::npos);
  // In the own record hfile has become lfile, with id and path kept.
  EXPECT_NE(html.find("app:lfile(UserID:001001000002)"), std::string::npos) << "the own link is no request";
  EXPECT_TRUE(html.ends_with("</div></form>"));

  // Reversed, plain, and without a contact.
  const std::vector<MSG_RECORD> plain = {{0, 0, "<hbeg>a", 1}, {0, 0, "b", 2}};
  // With the three flags turned over there is no form, no name and no checkbox. Record b comes
  // first, a <br> leads both texts, and <hbeg> has turned into the blue font around a.
  EXPECT_EQ(page_.RenderMessageRecords(plain, FALSE, FALSE, TRUE), "<br>b<br><font color=\"blue\">a</font>");
  // Without a contact the same records that gave a full form above give an empty string.
  page_.SetContact("");
  EXPECT_EQ(page_.RenderMessageRecords(records, TRUE, TRUE, FALSE), "");
}

TEST_F(HtmlViewCtrlTest, ThreeStockLinksOfferTheIndexModulesSubMenuForAll) {
  // All three codes have to come from the selection: the click at 5,5 is on no particular link.
  page_.SetSelectionHtml(
      "<a href=\"app:hcode(UserID:001001000001)[600000:浦发银行]\">浦发银行</a>"
      "<a href=\"app:hcode(UserID:001001000001)[600036:招商银行]\">招商银行</a>"
      "<a href=\"app:hcode(UserID:001001000001)[000001:平安银行]\">平安银行</a>");
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(IndexModuleStub::kAddToWatchList));
  EXPECT_EQ(page_.RightClickAt(CPoint(5, 5)), 1);
  ASSERT_EQ(page_.GetStockCodes().size(), 3u);
  EXPECT_EQ(Texts(LastMenuItems()),
            (std::vector<std::string>{"复制(&C)", "保存到快捷回复(&K)", "-", "文字大小", "-", "全部加入到自选品种", "-",
                                      "走势", "K线图"}));
  // Items 3 and 5 are the entries with sub-menus, counted with separators. The second is filled by
  // the index module while the menu is built.
  EXPECT_EQ(Texts(LastMenuItems()[3].items), (std::vector<std::string>{"最小", "较小", "中", "较大", "最大"}));
  EXPECT_EQ(Texts(LastMenuItems()[5].items), std::vector<std::string>{"加入自选股"});
  // Choosing the module's own item sends its id back as the code, together with the three
  // collected stock codes in selection order.
  EXPECT_EQ(index_->commands, std::vector<int>{IndexModuleStub::kAddToWatchList});
  EXPECT_EQ(index_->codes, (std::vector<std::string>{"600000", "600036", "000001"}));
  EXPECT_EQ(page_.OnZylProcessor(0x2000000, 0), 1) << "codes outside the index module's answer 1";
}

TEST_F(HtmlViewCtrlTest, RightClicksOnPicturesAndEmptySpaceShowNoMenu) {
  page_.SetHtmlStr("<p>text</p><img id=pic src=\"a.bmp\"><a id=user href=\"app:hprob(UserID:001001000001)"
                   "[userinfo:001001000009]\">张三</a><a id=me href=\"app:hprob(UserID:001001000001)"
                   "[userinfo:001001000001]\">me</a>");
  // A picture answers 0 and empty space 1, though neither shows a menu, so the return value alone
  // does not tell whether one appeared.
  EXPECT_EQ(page_.RightClickElement("pic", CPoint(1, 1)), 0);
  EXPECT_EQ(page_.RightClickAt(CPoint(399, 299)), 1);
  EXPECT_TRUE(Menus().empty());

  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CTSHtmlViewCtrl::kCmdMailToUser));
  EXPECT_EQ(page_.RightClickElement("user", CPoint(1, 1)), 1);
  // The target is the id in the link's argument, not the one in the UserID form, which here is the
  // own user's.
  EXPECT_EQ(page_.GetMenuTargetUser(), "001001000009");
  EXPECT_EQ(Texts(LastMenuItems()).back(), "发送邮件");
  ASSERT_EQ(mail_->calls.size(), 1u);
  EXPECT_EQ(mail_->calls[0].code, CMailModuleStub::kCompose);
  // The module gets a pointer to a CString, not a character pointer, and the string must still be
  // alive when the test reads it.
  EXPECT_EQ(*reinterpret_cast<const CString*>(mail_->calls[0].wParam), "001001000009");

  page_.RightClickElement("me", CPoint(1, 1));
  // This needs a new menu to have been shown: had none appeared, the last one would still be the
  // other user's, which ends in this very item.
  EXPECT_NE(Texts(LastMenuItems()).back(), "发送邮件") << "no user menu for the own user";
}

TEST_F(HtmlViewCtrlTest, CopyOnAnAnchorCopiesTheAnchorAndLeavesNoSelection) {
  page_.SetHtmlStr("<a id=site href=\"mailto:li@branch.cn\">li</a>");
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CTicklonHtmlViewCtrl::kCopyCommand));
  EXPECT_EQ(page_.RightClickElement("site", CPoint(1, 1)), 1);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  const auto* copied = static_cast<const char*>(::GlobalLock(::GetClipboardData(CF_TEXT)));
  // The clipboard gets the element as the page writes it out, so id=site from the source comes
  // back with quotes.
  EXPECT_STREQ(copied, "<a id=\"site\" href=\"mailto:li@branch.cn\">li</a>");
  ::CloseClipboard();
  // Copying must leave nothing selected. A selection left behind would give the next right click,
  // on empty space, something to offer a menu for.
  EXPECT_TRUE(page_.GetSelectionHtml().IsEmpty());
  EXPECT_EQ(page_.RightClickAt(CPoint(399, 299)), 1);
  EXPECT_EQ(Menus().size(), 1u) << "empty space shows no menu afterwards";
}

TEST_F(HtmlViewCtrlTest, TheMenuTargetStrangerIsTakenIntoMyFriends) {
  SetContacts({ContactRow(kPeerId, 0, kPeerAddress), ContactRow("001001000009", CKivCtrlView::kGroupStrangers, "10.0.0.9:4000")});
  page_.SetHtmlStr("<a id=user href=\"app:hprob(UserID:001001000001)[userinfo:001001000009]\">张三</a>");
  // The right click sets the target user. The command sent below carries no id and relies on this
  // one.
  page_.RightClickElement("user", CPoint(1, 1));
  ASSERT_EQ(page_.GetMenuTargetUser(), "001001000009");
  page_.SendMessage(WM_COMMAND, CTSHtmlViewCtrl::kCmdAddUserToTree, 0);
  {
    // The row is read under the display lock, and the block ends the lock before the message queue
    // is looked at.
    CQQDisplayLock lock;
    const FRIEND_INFO* row = panel_->FindUser("001001000009", 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nGroup, CKivCtrlView::kGroupMyFriends);
  }
  // The panel asks the server to make the former stranger a friend.
  MSG posted{};
  // Taken from the queue by the test, so the panel never handles the request.
  ASSERT_TRUE(::PeekMessageA(&posted, *panel_, CKivCtrlView::kMsgUserRequest, CKivCtrlView::kMsgUserRequest, PM_REMOVE));
  EXPECT_EQ(posted.wParam, CKivCtrlView::kUserRequestAddFriend);
  // The posted text is a heap array that belongs to whoever receives the message. As the test
  // removed it, the test has to free it.
  delete[] reinterpret_cast<char*>(posted.lParam);
}

TEST_F(HtmlViewCtrlTest, HistoryAndMailLinksReachTheirWindowsAndModules) {
  ASSERT_TRUE(page_.ClickLink("app:histy[001001000005]"));
  // An argument that is no plain id is swallowed: the link counts as handled, but no history
  // window opens, as the single entry in shownUsers shows.
  ASSERT_TRUE(page_.ClickLink("app:histy[../x]"));
  ASSERT_TRUE(page_.ClickLink("app:tophy[0]"));
  EXPECT_EQ(host_window_.shownUsers, std::vector<std::string>{"001001000005"});
  EXPECT_EQ(host_window_.directoryShown, 1);

  ASSERT_TRUE(page_.ClickLink("app:htype[1]"));
  ASSERT_TRUE(page_.ClickLink("app:htype[2]"));
  // Two htype links give one call, so one of the two arguments does not reach the mail module.
  ASSERT_EQ(mail_->calls.size(), 1u);
  EXPECT_EQ(mail_->calls[0], (CMailModuleStub::Call{CMailModuleStub::kShowNewMail, 0, 0}));

  // The confirmation is answered with OK beforehand. Even then the page just reports that there is
  // no such operation.
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  ASSERT_TRUE(page_.ClickLink("app:delhy[张三]"));
  EXPECT_EQ(MessageBoxes().back().text, "是否删除张三历史记录？");
  EXPECT_NE(page_.GetHtmlStr().Find("目前无删除历史记录操作！"), -1);
}

TEST_F(HtmlViewCtrlTest, AMailAddressIsOfferedToTheMailModuleAndToTheShell) {
  win::ClearShellRequests();
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CTSHtmlViewCtrl::kCmdMailBySystem));
  ASSERT_TRUE(page_.ClickLink("mailto:li@branch.cn"));
  EXPECT_EQ(Texts(LastMenuItems()), (std::vector<std::string>{"Zylmar邮件发送", "系统邮件发送"}));
  const auto requests = win::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, "open");
  // The shell gets the link whole, scheme included, while the mail module further down gets the
  // bare address.
  EXPECT_EQ(requests[0].target, "mailto:li@branch.cn");
  EXPECT_TRUE(requests[0].parameters.empty());

  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CTSHtmlViewCtrl::kCmdMailByZylmar));
  ASSERT_TRUE(page_.ClickLink("mailto:wang@branch.cn"));
  ASSERT_EQ(mail_->calls.size(), 1u);
  EXPECT_EQ(mail_->calls[0].code, CMailModuleStub::kCompose);
  EXPECT_EQ(*reinterpret_cast<const CString*>(mail_->calls[0].wParam), "wang@branch.cn");
}

// The panel's categories are offered from the second on ("历史" is not one to save into).
TEST_F(HtmlViewCtrlTest, TheSelectionIsSavedAsAQuickPhraseOfTheChosenCategory) {
  // Loads the categories from the database, so that the dialog has something to offer.
  panel_->ReloadQuickTypes();
  const struct {
    const char* name;
    std::vector<win::UiStep> choice;
    int typeId;
  } kCases[] = {
      {"the first offered", {}, 1},
      {"the user's choice", {win::ui::Select(CInsertRecordDlg::kPhraseListId, win::UiItem::Named("盘整用语"))}, 4},
  };
  page_.SetSelectionHtml("<b>稍等</b>");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    int offered = 0;
    // The steps are copied because the case table is const and the list is extended and then moved
    // into the driver.
    std::vector<win::UiStep> steps = c.choice;
    steps.push_back(win::ui::Call([&] {
      // Runs while the dialog is open, the one time its combo box can be counted. If another
      // window were active, offered would stay 0 and the check below would fail.
      if (auto* dialog = dynamic_cast<CInsertRecordDlg*>(CWnd::FromHandle(::GetActiveWindow())))
        offered = dialog->GetComposePane().GetComboSlot(0)->GetCount();
    }));
    steps.push_back(win::ui::Press(IDOK));
    // The menu answer is queued along with the dialog's steps before the click, since the chosen
    // command opens the dialog and RightClickAt returns after it has closed.
    win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CTSHtmlViewCtrl::kCmdSaveQuickReply));
    win::UiDriver::Instance().ExpectDialog(CInsertRecordDlg::kTemplateId, std::move(steps));
    page_.RightClickAt(CPoint(5, 5));
    std::vector<QUICK_INFO> phrases;
    panel_->m_dbManager.ReadQuickInfos(phrases, c.typeId);
    EXPECT_EQ(offered, 4);
    // The cases save into different categories, 1 and 4, so one phrase is expected both times
    // although the first case's phrase is still stored.
    ASSERT_EQ(phrases.size(), 1u);
    EXPECT_EQ(phrases[0].strText, "<b>稍等</b>");
    EXPECT_EQ(phrases[0].nTime, static_cast<int>(win::CurrentClock().TimeOfDay()));
  }
}

TEST_F(HtmlViewCtrlTest, TheOpenDocumentMessageFreesBothTextsAndOpensOnlyWithBoth) {
  auto copy = [](const char* text) {
    // The message passes ownership of the text to the page, so it needs a heap copy of its own,
    // with one byte more for the terminating zero.
    char* heap = new char[std::strlen(text) + 1];
    std::strcpy(heap, text);
    return reinterpret_cast<WPARAM>(heap);
  };
  zylfc::ClearFileOpenRequests();
  // With the second text missing nothing is opened, yet the answer is 1 as in the full case.
  EXPECT_EQ(page_.SendMessage(CTSHtmlViewCtrl::kMsgOpenDocument, copy("C:\\a.kivq"), 0), 1);
  EXPECT_TRUE(zylfc::FileOpenRequests().empty());
  EXPECT_EQ(page_.SendMessage(CTSHtmlViewCtrl::kMsgOpenDocument, copy("C:\\a.kivq"), copy("李")), 1);
  ASSERT_EQ(zylfc::FileOpenRequests().size(), 1u);
  EXPECT_EQ(zylfc::FileOpenRequests()[0].path, "C:\\a.kivq");
}

// ---- In a conversation window ------------------------------------------------------------------------------

class ConversationPageTest : public HtmlViewCtrlTest {
 protected:
  // The ids of the anchors are what the tests click and look up; the same words stand in the link
  // arguments that the page acts on.
  static constexpr char kInvitation[] =
      "请求对您发送屏幕,您是要<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>还是"
      "<a id=\"scrclose\" href=\"app:qqscr[scrclose:1]\">谢绝</a>该邀请";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HtmlViewCtrlTest::SetUp());
    int created = 0;
    // Opens a real conversation document through the panel. The cast gives null if the view is of
    // another type, and the test then stops in SetUp.
    chat_ = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(kPeerId, CKivCtrlView::kConversationFileType,
                                                                 CKivCtrlView::kConversationExtension, &created, 1));
    ASSERT_NE(chat_, nullptr);
    chat_->SetChatUser(kPeerId);
    page_in_chat_ = chat_->GetViewPane().GetHtmlView();
    ASSERT_NE(page_in_chat_, nullptr);
    chat_->GetViewPane().AppendToPage(kInvitation);
  }

  // The peer offers a file on the page: transfer item 0.
  void OfferFile(const char* peerPath) {
    QQMsg message;
    message.nTime = 1767225600;
    message.strUserID = kPeerId;
    message.strNetAddress = kPeerAddress;
    message.strAccount = kPeerAccount;
    // The link is addressed to kOwnId, as a link for another user would not be asked for. The
    // peer's path goes in as a format argument, so percent signs in it are not interpreted.
    message.strMessage.Format(
        "<a id=\"FileCopyStyle\" href=\"app:hfile(UserID:%s)[%s]\">a.txt 文件大小：100字节</a>", kOwnId, peerPath);
    chat_->GetViewPane().AddMessage(message);
    // The ids the tests use, such as DOcxHrefAccept0, end in the item's index. They hold because
    // exactly one file is on offer.
    ASSERT_EQ(chat_->GetViewPane().GetFileCopyCount(), 1);
  }
  // Valid only after OfferFile, since item 0 does not exist before.
  FILE_COPY_ITEM& Item() { return *chat_->GetViewPane().GetFileCopyItem(0); }
  bool HasElement(LPCSTR id) const {
    HtmlElementInfo info;
    return page_in_chat_->GetElement(id, info) != FALSE;
  }
  // The received-files folder of the own user, made, with a file of that name in it.
  CString ReceivedFilesFolderHolding(const char* name) {
    // The folder is returned with its trailing backslash, so a caller appends a file name
    // directly.
    const CString folder = page_in_chat_->GetUserFolder() + "接收的文件\\";
    std::filesystem::create_directories(win::MapPathForCreate(folder.GetString()));
    std::ofstream(win::MapPathForCreate((folder + name).GetString())) << "x";
    return folder;
  }

  CZylChatView* chat_ = nullptr;
  CTSHtmlViewCtrl* page_in_chat_ = nullptr;
};

TEST_F(ConversationPageTest, AcceptingTheScreenRemovesTheDeclineLinkAndTellsThePeer) {
  ASSERT_TRUE(page_in_chat_->ClickElement("scracept"));
  // The command travels to the peer on its own time, so the test waits for it before looking at
  // which one came.
  ASSERT_NO_FATAL_FAILURE(PeerHears(1));
  EXPECT_EQ(peer_.m_lastCommand, 25);
  EXPECT_TRUE(chat_->IsScreenAccepted());
  HtmlElementInfo info;
  EXPECT_FALSE(page_in_chat_->GetElement("scrclose", info));
  // The clicked link goes too, replaced by plain text, so the invitation cannot be answered twice.
  EXPECT_FALSE(page_in_chat_->GetElement("scracept", info));
  EXPECT_NE(page_in_chat_->GetHtmlStr().Find("接受了"), -1);
}

TEST_F(ConversationPageTest, DecliningTheScreenRemovesTheAcceptLinkAndTellsThePeer) {
  // Set beforehand, so that the FALSE below is the work of declining and not just the initial
  // state.
  chat_->SetScreenAccepted(TRUE);
  ASSERT_TRUE(page_in_chat_->ClickElement("scrclose"));
  ASSERT_NO_FATAL_FAILURE(PeerHears(1));
  EXPECT_EQ(peer_.m_lastCommand, 26);
  EXPECT_FALSE(chat_->IsScreenAccepted());
  HtmlElementInfo info;
  EXPECT_FALSE(page_in_chat_->GetElement("scracept", info));
  const CString html = page_in_chat_->GetHtmlStr();
  EXPECT_NE(html.Find("取消了"), -1);
  EXPECT_NE(html.Find("您已经取消了屏幕发送的请求昵称001001000002"), -1) << html.GetString();
}

TEST_F(ConversationPageTest, AcceptingAPeerWithoutAddressSaysSoAndKeepsBothLinks) {
  // Empties the address in the panel's own row, which leaves the contact known but out of reach.
  panel_->GetUser(0)->strNetAddress.Empty();
  ASSERT_TRUE(page_in_chat_->ClickElement("scracept"));
  EXPECT_FALSE(chat_->IsScreenAccepted());
  HtmlElementInfo info;
  // The link staying on the page means that the invitation can still be answered later.
  EXPECT_TRUE(page_in_chat_->GetElement("scrclose", info));
  EXPECT_NE(page_in_chat_->GetHtmlStr().Find("对方不在线无法响应请求"), -1);
}

}  // namespace

namespace {

TEST_F(ConversationPageTest, AcceptingAFileReceivesItUnderAFreeNameOfTheReceivedFilesFolder) {
  panel_->m_nOptionBits |= 0x20000;
  // An empty user folder would make the path below a relative one.
  ASSERT_FALSE(page_in_chat_->GetUserFolder().IsEmpty());
  const CString folder = ReceivedFilesFolderHolding("a.txt");
  ASSERT_NO_FATAL_FAILURE(OfferFile("C:\\docs\\a.txt"));
  ASSERT_TRUE(page_in_chat_->ClickElement("DOcxHrefAccept0"));
  // a.txt is already in the folder, so the number goes before the extension: a.txt becomes
  // a(1).txt, and the existing file is left alone.
  EXPECT_EQ(Item().strLocalPath, folder + "a(1).txt");
  ASSERT_NO_FATAL_FAILURE(PeerHears(1));
  EXPECT_EQ(peer_.m_lastCommand, 20);
  // Once accepted, both ways of receiving disappear and the cancel link for the same index takes
  // their place.
  EXPECT_FALSE(HasElement("DOcxHrefAccept0"));
  EXPECT_FALSE(HasElement("DOcxHrefSavoth0"));
  HtmlElementInfo cancel;
  ASSERT_TRUE(page_in_chat_->GetElement("DOcxHrefCancel0", cancel));
  EXPECT_EQ(cancel.href, "app:hcopy[f_cancel:0]");
}

TEST_F(ConversationPageTest, SaveAsAsksForThePathTheUserChose) {
  ASSERT_NO_FATAL_FAILURE(OfferFile("C:\\docs\\a.txt"));
  // Two dialogs are answered in turn, first cancelled and then given a path. The second works only
  // because cancelling left link and item untouched.
  win::UiDriver::Instance().ExpectFileDialogCancel();
  ASSERT_TRUE(page_in_chat_->ClickElement("DOcxHrefSavoth0"));
  EXPECT_TRUE(HasElement("DOcxHrefSavoth0")) << "cancelled: nothing changes";
  EXPECT_TRUE(Item().strLocalPath.IsEmpty());

  win::UiDriver::Instance().ExpectSaveFile("C:\\saved\\b.txt");
  ASSERT_TRUE(page_in_chat_->ClickElement("DOcxHrefSavoth0"));
  EXPECT_EQ(Item().strLocalPath, "C:\\saved\\b.txt");
  ASSERT_NO_FATAL_FAILURE(PeerHears(1));
  EXPECT_EQ(peer_.m_lastCommand, 20);
  EXPECT_FALSE(HasElement("DOcxHrefSavoth0"));
  const auto dialogs = win::UiDriver::Instance().Records(win::UiKind::SaveFile);
  ASSERT_EQ(dialogs.size(), 2u);
  // The dialog proposes the last part of the peer's path. Index 1 is the second dialog, as the
  // cancelled one is recorded too.
  EXPECT_EQ(dialogs[1].text, "a.txt");
}

TEST_F(ConversationPageTest, AFileWhosePathEndsInNoPlainNameIsNotAskedFor) {
  ASSERT_NO_FATAL_FAILURE(OfferFile("C:\\docs\\.."));
  ASSERT_TRUE(page_in_chat_->ClickLink("app:hcopy[f_accept:0]"));
  // Item 7 was never offered. An index outside the list is taken as handled and does nothing.
  ASSERT_TRUE(page_in_chat_->ClickLink("app:hcopy[f_accept:7]"));
  // Silence can't be waited for by a condition, so the page gets time to send before the count is
  // compared with 0.
  Settle();
  EXPECT_EQ(peer_.m_nHeard, 0);
  EXPECT_TRUE(Item().strLocalPath.IsEmpty());
  EXPECT_TRUE(HasElement("DOcxHrefAccept0"));
}

TEST_F(ConversationPageTest, AFinishedReceiptRewritesTheStoredLinkAndOffersToOpenTheFile) {
  panel_->m_nOptionBits |= 0x20000;
  ASSERT_NO_FATAL_FAILURE(OfferFile("C:\\docs\\a.txt"));
  ASSERT_TRUE(page_in_chat_->ClickLink("app:hcopy[f_accept:0]"));
  // Kept as a copy, to compare with the stored link and the opened file after the receipt has
  // changed the item.
  const CString local = Item().strLocalPath;
  page_in_chat_->OnFileTransferDone(40, 0);
  // At 40 the progress bar moves and nothing else is checked; the steps below belong to 100.
  EXPECT_EQ(page_in_chat_->Document().ObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress), 40);
  page_in_chat_->OnFileTransferDone(100, 0);
  EXPECT_EQ(Item().strPeerPath, "Over");
  std::vector<MSG_RECORD> stored;
  panel_->m_dbManager.ReadHistoryPage(kPeerId, stored, 0, true, 10);
  ASSERT_EQ(stored.size(), 1u);
  // The history record is rewritten from hfile with the peer's path to lfile with the local path,
  // so that showing it again does not ask the peer for the file.
  EXPECT_NE(stored[0].strText.Find("app:lfile(UserID:001001000001)[" + local + "]"), -1) << stored[0].strText.GetString();
  HtmlElementInfo open;
  ASSERT_TRUE(page_in_chat_->GetElement("DOcxHrefCancel0", open) == FALSE);
  EXPECT_NE(page_in_chat_->GetHtmlStr().Find("app:hcopy[f_myopen:0]"), -1);

  zylfc::ClearFileOpenRequests();
  // The link carries just the index 0. The path to open comes from the item.
  ASSERT_TRUE(page_in_chat_->ClickLink("app:hcopy[f_myopen:0]"));
  ASSERT_EQ(zylfc::FileOpenRequests().size(), 1u);
  EXPECT_EQ(zylfc::FileOpenRequests()[0].path, local.GetString());
}

TEST_F(ConversationPageTest, CancellingAFileNoListRunsTellsThePeer) {
  // The name holds markup on purpose: it has to appear on the page as a&lt;b&gt;.txt and not
  // become an element.
  ASSERT_NO_FATAL_FAILURE(OfferFile("C:\\docs\\a<b>.txt"));
  win::UiDriver::Instance().ExpectMessageBox(IDOK);
  // The offer was never accepted, so no transfer is running that could be stopped. After the
  // confirmation the peer is told directly.
  ASSERT_TRUE(page_in_chat_->ClickLink("app:hcopy[f_cancel:0]"));
  ASSERT_NO_FATAL_FAILURE(PeerHears(1));
  EXPECT_EQ(peer_.m_lastCommand, 271);
  EXPECT_NE(page_in_chat_->GetHtmlStr().Find("已经取消了文件a&lt;b&gt;.txt的接收"), -1)
      << page_in_chat_->GetHtmlStr().GetString();
  EXPECT_EQ(MessageBoxes().back().text, "您是否要中止此处文件传输");
}

}  // namespace
