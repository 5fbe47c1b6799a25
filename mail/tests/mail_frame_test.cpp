// The mail frame: its bars and panes, the texts it builds, the folder menu, the quick replies, and the receive
// cycle against a relay stand-in, each answer handed to the frame as the relay would.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "frame/FolderMenu.h"
#include "frame/MailCommandIds.h"
#include "frame/ZylMailOutlookView.h"
#include "postwick_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "ticklon/ZylQQRecords.h"
#include "views/ZylMailInfoView.h"
#include "win/copydata.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/HostRegistrations.h"

namespace {

using namespace postwick;
using namespace postwick_test;

// An item's link shows the part after its last backslash, while the href keeps the whole path. In
// the row with empty items, ";C:\a.txt;;D:\b\c.zip;" splits at the semicolons into five items,
// three of them empty, which leaves two links. In the double-byte row a byte-wise search for the
// last backslash would stop inside the name and show just ".txt". Escaping applies to the href and
// to the shown name alike, and the backslashes stay as they are.
TEST(MailFrameTextsTest, AttachmentPathsBecomeOneLinkEach) {
  const struct {
    const char* name;
    std::string paths;
    std::string links;
  } cases[] = {
      {"none", "", ""},
      {"one", "C:\\docs\\report.doc", "<p><a href=\"app:hfile[C:\\docs\\report.doc]\">report.doc</a></p>"},
      {"two, empty items skipped", ";C:\\a.txt;;D:\\b\\c.zip;",
       "<p><a href=\"app:hfile[C:\\a.txt]\">a.txt</a></p><p><a href=\"app:hfile[D:\\b\\c.zip]\">c.zip</a></p>"},
      {"no folder", "notes.txt", "<p><a href=\"app:hfile[notes.txt]\">notes.txt</a></p>"},
      {"a double-byte name whose second byte is a backslash", "C:\\\x81\x5C\x81\x5C.txt",
       "<p><a href=\"app:hfile[C:\\\x81\x5C\x81\x5C.txt]\">\x81\x5C\x81\x5C.txt</a></p>"},
      {"markup characters escaped", "C:\\a&b\\\"x<y>.txt",
       "<p><a href=\"app:hfile[C:\\a&amp;b\\&quot;x&lt;y&gt;.txt]\">&quot;x&lt;y&gt;.txt</a></p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(CZylMailBaseWnd::BuildAttachmentLinks(c.paths.c_str())), c.links);
  }
  // The null pointer is checked apart from the table because the rows hold std::string, whose
  // c_str() cannot be null.
  EXPECT_EQ(std::string(CZylMailBaseWnd::BuildAttachmentLinks(nullptr)), "");
}

// The chain sets the depth of the folder: the rows below add five digits per level, so
// "000010000200003" is on the third level and is expected with two leading spaces, and the twenty
// digits of the fourth level with four. Chains of five and ten digits are not indented.
MailGroupRecord Folder(const char* chain, const char* name) {
  MailGroupRecord folder;
  folder.strParentId = chain;
  folder.strName = name;
  return folder;
}

// Command ids run up from kMoveToFolderFirst without a gap, so this list fits rows in which no
// folder is unnamed and all are called "folder".
std::vector<FolderMenuItem> ManyFolderItems(int count) {
  std::vector<FolderMenuItem> items;
  for (int visit = 0; visit < count; ++visit) items.push_back({kMoveToFolderFirst + visit, "folder"});
  return items;
}

// A command id is the folder's position counted from the end of the list, not its place in the
// menu. With 甲, an unnamed folder and 乙, 乙 is visited first and gets 52000, the unnamed one uses
// up 52001 without an item, and 甲 gets 52002. Closing that gap would make an id point at another
// folder.
TEST(MailFrameTextsTest, TheFolderMenuListsTheLastNineteenFoldersThenMore) {
  std::vector<FolderMenuItem> nineteenAndMore = ManyFolderItems(kFolderMenuItems);
  // A default item separates the folders from the 更多... entry. Nineteen folders fill the menu
  // without either of them; from the twentieth on both are there and the list stops growing, so
  // twenty and thirty folders give the same items.
  nineteenAndMore.push_back({});
  nineteenAndMore.push_back({kMoreFoldersCommand, "更多..."});
  const struct {
    const char* name;
    std::vector<MailGroupRecord> folders;
    std::vector<FolderMenuItem> items;
  } cases[] = {
      {"no folders", {}, {}},
      {"last first, indented below the second level",
       {Folder("00001", "收藏"), Folder("0000100002", "工作"), Folder("000010000200003", "项目"),
        Folder("00001000020000300004", "周报")},
       {{52000, "    周报"}, {52001, "  项目"}, {52002, "工作"}, {52003, "收藏"}}},
      {"an unnamed folder counts a visit", {Folder("00001", "甲"), Folder("00002", ""), Folder("00003", "乙")},
       {{52000, "乙"}, {52002, "甲"}}},
      {"nineteen", std::vector<MailGroupRecord>(19, Folder("00001", "folder")), ManyFolderItems(19)},
      {"twenty", std::vector<MailGroupRecord>(20, Folder("00001", "folder")), nineteenAndMore},
      {"thirty", std::vector<MailGroupRecord>(30, Folder("00001", "folder")), nineteenAndMore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderMenuItems(c.folders), c.items);
  }
}

// The module under a host with the relay stand-in, logged in, its store open, on the manual clock.
class MailFrameTest : public PostwickRootTest {
 protected:
  // The driver is reset before the host is built, so that what it records belongs to this test.
  // The macro around the base call is needed because a fatal failure in a called function returns
  // from that function alone, and SetUp would go on with a half-made fixture.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PostwickRootTest::SetUp());
    win::UiDriver::Instance().Reset();
    module_ = std::make_unique<PostwickUnderHost>();
    frame_ = module_->Frame();
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(frame_->m_pInfoView, nullptr);
  }
  // The module goes first, so the check on the driver also covers what happens while the module is
  // torn down. From the reset on frame_ must not be used, since the frame was obtained from the
  // module.
  void TearDown() override {
    module_.reset();
    zylfc::ClearNotices();
    EXPECT_TRUE(win::UiDriver::Instance().Finish().empty());
    PostwickRootTest::TearDown();
  }

  // Logs in (with the answer given), lets the reading view open the user's store, and forgets the login's
  // packets.
  void LogIn(std::string_view answer = LoginAnswer()) {
    // A failed ASSERT returns from LogIn but not from the test, which is why callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(module_->LogIn(answer));
    win::PumpMessages();
    module_->relay.packets.clear();
  }

  // SendMessage runs the handler before it returns; the pump then handles what the handler posted.
  // kReceiveCommand is a toggle: it starts a cycle when the frame is idle and stops one that is
  // running, so the tests use the same press for both.
  void Press(UINT command) {
    frame_->SendMessage(WM_COMMAND, command, 0);
    win::PumpMessages();
  }

  // What the relay answers, as it answers: WM_COPYDATA with the whole packet, to the frame's reply window.
  void Deliver(const BYTE* packet, int length) {
    // The length is passed apart from the bytes, so a test can hand over a packet cut short. The
    // const_cast is there because lpData is not a pointer to const. SendMessage is synchronous, so
    // the bytes need to live no longer than this call.
    COPYDATASTRUCT data{0, static_cast<DWORD>(length), const_cast<BYTE*>(packet)};
    ::SendMessage(frame_->ReplyWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    win::PumpMessages();
  }
  // The failed flag and the text are independent: an answer can be a failure and still carry a
  // success text, or no text at all.
  void Answer(int command, std::string_view text, bool failed = false) {
    int length = 0;
    const auto packet = MakeAnswerPacket(command, text, failed, &length);
    Deliver(packet.get(), length);
  }

  // Time moves in a single step without real waiting, and the messages are pumped afterwards, so a
  // test can stop just short of a deadline, as with 999 and then 1 millisecond.
  void Advance(std::uint64_t milliseconds) {
    clock_->Advance(milliseconds);
    win::PumpMessages();
  }

  // The packets sent since the last call: "129", "128", "130:17", "131:17".
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const std::vector<BYTE>& packet : module_->relay.packets) {
      const int command = ReadTransmitHeader(packet).nCommand;
      std::string entry = std::to_string(command);
      // In packets 130 and 131 the mail's id is the 32-bit integer 16 bytes past the header; the
      // other commands are listed by number alone.
      if (command == kCmdGetMailInfoList || command == kCmdDeleteEmailInfo)
        entry += ":" + std::to_string(ReadInt32(packet, kTransmitHeaderSize + 16));
      sent.push_back(entry);
    }
    // Reading empties the list, so a second call in a row returns nothing. Tests rely on this to
    // tell the packets of one step from those of the next.
    module_->relay.packets.clear();
    return sent;
  }

  // The caption mirrors the state of the cycle: 停止 while one is running, 接收 when the frame is
  // idle.
  std::string ReceiveCaption() const {
    return std::string(frame_->m_pMainToolBar->GetButtonText(kReceiveCommand));
  }
  std::string Status() const { return std::string(frame_->m_pStatusToolBar->GetButtonText(kStatusButton)); }

  // The ids come from the reading view's list in memory, not from a query on the store.
  std::vector<std::string> ListedServerIds() const {
    std::vector<std::string> ids;
    for (const MailRecord& mail : frame_->m_pInfoView->m_Mails) ids.push_back(std::string(mail.strMsgId));
    return ids;
  }

  // The announced count and the listed ids are separate arguments so that they can disagree:
  // Mailbox(2, {}) announces two mails and 2048 bytes but lists no id.
  static std::string Mailbox(int items, const std::vector<int>& ids) {
    std::string infos;
    for (int id : ids) infos += Element("EmailInfo", Element("InfoID", std::to_string(id)));
    return Element("NewDataSet", Element("EmailBox", Element("Items", std::to_string(items)) +
                                                         Element("InfoSize", std::to_string(items * 1024))) +
                                     infos);
  }
  // Element nests markup given to it as it is, so the HTML of ShortContent is written escaped
  // here; a bare tag would become a child element of the document instead of text.
  static std::string Mail(int id) {
    return Element("NewDataSet",
                   Element("EmailInfoList", Element("InfoID", std::to_string(id)) + Element("SendToID", kUserId) +
                                                Element("FromUserID", "001001000003") + Element("FromUserName", "lilei") +
                                                Element("InputTime", "2026-01-01T11:00:00") +
                                                Element("Title", "邮件" + std::to_string(id)) +
                                                Element("InfoSize", "100") + Element("DtCount", "0") +
                                                Element("ShortContent", "&lt;p&gt;hello&lt;/p&gt;")));
  }

  // Pressed "接收", logged in, the mailbox listing ids: the first 130 is due in a second.
  void StartCycleWith(const std::vector<int>& ids) {
    // The frame must be idle here, or this press would stop a cycle instead of starting one.
    // Packets left unread from an earlier step would also fail the comparison at the end, which in
    // turn takes 129 and 128 off the list, so the test's next Sent() begins with the mails.
    Press(kReceiveCommand);
    Answer(kCmdChenkUserPwd, "登录成功");
    Answer(kCmdGetMailboxInfo, Mailbox(static_cast<int>(ids.size()), ids));
    ASSERT_EQ(Sent(), (std::vector<std::string>{"129", "128"}));
  }

  std::unique_ptr<PostwickUnderHost> module_;
  // Borrowed from module_ and valid until TearDown resets it.
  CZylMailBaseWnd* frame_ = nullptr;
};

// There is no LogIn here: the captions, the status text, the folder -1 and the idle flag are what
// the frame has right after it is created.
TEST_F(MailFrameTest, TheFrameHoldsItsBarsPanesAndStatusButton) {
  CZylToolBar& main = *frame_->m_pMainToolBar;
  const struct {
    UINT id;
    const char* caption;
    const char* tip;
  } buttons[] = {{3564, "新建", "新建邮件"},     {32778, "接收", "接收新邮件"}, {32779, "转移", "转移到文件夹"},
                 {32780, "删除", "删除邮件"},     {32781, "回复", "回复邮件"},   {32782, "转发", "转发邮件"},
                 {32786, "补齐", "按时间从服务器补齐已读邮件"}};
  for (const auto& button : buttons) {
    EXPECT_EQ(std::string(main.GetButtonText(button.id)), button.caption) << button.id;
    EXPECT_EQ(std::string(main.GetButtonTip(button.id)), button.tip) << button.id;
  }
  EXPECT_EQ(main.GetName(), "主工具条");
  EXPECT_EQ(main.GetLanguageGroup(), 3008);
  EXPECT_EQ(main.GetLanguageKeyID(), 3163u);

  CZylToolBar& status = *frame_->m_pStatusToolBar;
  EXPECT_EQ(status.GetName(), "邮箱状态");
  EXPECT_EQ(Status(), "点击接收，连接邮件服务器");
  EXPECT_EQ(std::string(status.GetButtonTip(kStatusButton)), "点击接收");
  // The frame gets a size before the rectangles are read, as the positions of the bars are
  // compared next: equal tops, and the status bar starting exactly where the main bar ends.
  frame_->MoveWindow(0, 0, 800, 500);
  CRect mainRect, statusRect;
  main.GetWindowRect(&mainRect);
  status.GetWindowRect(&statusRect);
  EXPECT_EQ(statusRect.top, mainRect.top) << "the status bar lies beside the main bar";
  EXPECT_EQ(statusRect.left, mainRect.right);

  ASSERT_NE(frame_->m_pOutlookView, nullptr);
  EXPECT_EQ(frame_->GetView(0), frame_->m_pOutlookView);
  EXPECT_EQ(frame_->GetView(1), frame_->m_pInfoView);
  EXPECT_EQ(std::string(frame_->m_pOutlookView->GetZylViewTitle()), "功能");
  EXPECT_EQ(frame_->m_nCurrentFolder, -1);
  EXPECT_EQ(frame_->m_bReceiving, 0);
}

TEST_F(MailFrameTest, QuickRepliesComeFromTheUsersFileOrAreTheFiveDefaults) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  std::vector<std::string> texts;
  for (const QQ_REPLY_RECORD& reply : frame_->QuickReplies()) texts.push_back(std::string(reply.strText));
  EXPECT_EQ(texts, (std::vector<std::string>{"哦", "好了，好了，我知道了", "是吗？", "不会是真的吧？", "确实不错，呵呵"}));
  // The defaults are numbered from 0, so the fifth has the id 4.
  EXPECT_EQ(frame_->QuickReplies().back().nID, 4);

  const CString file = CString(CZylDataChannelCtrl::GetZylQorSystemInformation(8)) + "\\QReply.Qik";
  const std::vector<QQ_REPLY_RECORD> own = {{7, "马上到"}, {9, "<b>收到</b>"}};
  ASSERT_EQ(CZylQQReplyRecord::SaveHistoryRecord(file, own), QikFileResult::Ok);
  // The file was written after the login, so the frame is told to open the user's document again.
  // The user's replies then replace the defaults instead of joining them, and keep their own ids 7
  // and 9 and their text, markup included.
  EXPECT_EQ(frame_->OnOpenUserDocument(), 1);
  EXPECT_EQ(frame_->QuickReplies(), own);
}

TEST_F(MailFrameTest, AReceiveCycleFetchesEachQueuedMailASecondApartAndDeletesItOnceStored) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  Press(kReceiveCommand);
  EXPECT_EQ(ReceiveCaption(), "停止");
  EXPECT_EQ(std::string(frame_->m_pMainToolBar->GetButtonTip(kReceiveCommand)), "停止接收邮件");
  EXPECT_EQ(Sent(), std::vector<std::string>{"129"});
  Answer(kCmdChenkUserPwd, "登录成功");
  EXPECT_EQ(Sent(), std::vector<std::string>{"128"});
  Answer(kCmdGetMailboxInfo, Mailbox(2, {17, 18}));
  EXPECT_EQ(Status(), "邮件列表已成功获取");
  // One millisecond short of the second nothing may go out; the next millisecond brings the first
  // request.
  Advance(999);
  EXPECT_TRUE(Sent().empty());
  Advance(1);
  EXPECT_EQ(Sent(), std::vector<std::string>{"130:17"});
  // Mail 17 has not been answered yet, so even five seconds do not bring the request for 18.
  Advance(5000);
  EXPECT_TRUE(Sent().empty()) << "one request out at a time";
  // The delete follows the answer without the clock moving, whereas the request for the next mail
  // waits for another second.
  Answer(kCmdGetMailInfoList, Mail(17));
  EXPECT_EQ(Sent(), std::vector<std::string>{"131:17"});
  EXPECT_EQ(ListedServerIds(), std::vector<std::string>{"17"});
  Advance(1000);
  EXPECT_EQ(Sent(), std::vector<std::string>{"130:18"});
  // The last mail ends the cycle at once: caption, tip and status change back with no further step
  // of the clock.
  Answer(kCmdGetMailInfoList, Mail(18));
  EXPECT_EQ(Sent(), std::vector<std::string>{"131:18"});
  EXPECT_EQ(Status(), "邮件已接收完毕");
  EXPECT_EQ(ReceiveCaption(), "接收");
  EXPECT_EQ(std::string(frame_->m_pMainToolBar->GetButtonTip(kReceiveCommand)), "接收新邮件");
  EXPECT_EQ(frame_->m_bReceiving, 0);
  Advance(10000);
  EXPECT_TRUE(Sent().empty()) << "an empty queue ends the cycle: no new login";
}

TEST_F(MailFrameTest, ACycleStartedAfterMidnightLogsInWithTheNewDaysToken) {
  // The zone is set before the login because the token depends on the local date, and the day must
  // change at local midnight.
  const ScopedTimeZone zone(kChinaTimeZone);
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // Reads the token as a zero-terminated string 16 bytes past the header of the first packet held.
  // It does not clear the list, and at(0) throws if nothing was sent.
  const auto loginToken = [this] {
    const std::vector<BYTE>& packet = module_->relay.packets.at(0);
    return std::string(reinterpret_cast<const char*>(packet.data()) + kTransmitHeaderSize + 16);
  };
  Press(kReceiveCommand);
  EXPECT_EQ(loginToken(), kTokenOfNow);
  // This press stops the first cycle, so that the press after midnight starts a new one. Sent()
  // then shows that stopping sent nothing, and clears the list so that the next login is again
  // packet 0.
  Press(kReceiveCommand);
  EXPECT_EQ(Sent(), std::vector<std::string>{"129"});
  Advance(4 * 3600 * 1000);  // 20:00 local time becomes midnight
  Press(kReceiveCommand);
  EXPECT_EQ(loginToken(), kTokenOfNextDay);
}

// The rows share one login and one frame, so a row that left a cycle running would turn the next
// row's press into a stop. The row with a count but no ids shows that the queue is filled from the
// listed ids: two mails are announced, none can be fetched, and the cycle ends.
TEST_F(MailFrameTest, EveryOtherEndOfACycleLeavesTheFrameIdle) {
  struct Reply {
    int command;
    std::string text;
    bool failed = false;
  };
  const struct {
    const char* name;
    std::vector<Reply> replies;
    std::vector<std::string> sent;
    const char* status;
  } cases[] = {
      {"a refused login", {{kCmdChenkUserPwd, "用户登录邮箱失败，原因：密码错误", true}}, {"129"},
       "用户登录邮箱失败，原因：密码错误"},
      // The relay answers a login the service refused without a reason with its success text, failed.
      {"a login refused with the success text", {{kCmdChenkUserPwd, "登录成功", true}}, {"129"}, "用户登录邮箱失败"},
      {"a login refused without a text", {{kCmdChenkUserPwd, "", true}}, {"129"}, "用户登录邮箱失败"},
      {"an empty mailbox", {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, Mailbox(0, {})}}, {"129", "128"},
       "邮件列表已成功获取"},
      {"a count without ids", {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, Mailbox(2, {})}}, {"129", "128"},
       "邮件列表已成功获取"},
      {"a failed mailbox answer",
       {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, "用户获取邮箱信息失败", true}},
       {"129", "128"},
       "用户获取邮箱信息失败"},
      {"a failed mailbox answer without a text",
       {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, "", true}},
       {"129", "128"},
       "用户获取邮箱信息失败"},
      {"a mailbox answer that is no XML", {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, "<NewDataSet>"}},
       {"129", "128"}, "无法加载XML！"},
      {"a mailbox answer of another root",
       {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, "<DataSet><EmailBox/></DataSet>"}},
       {"129", "128"},
       "没有找到信息节点！"},
      {"an empty mailbox answer", {{kCmdChenkUserPwd, "登录成功"}, {kCmdGetMailboxInfo, ""}}, {"129", "128"},
       "点击接收，连接邮件服务器"},
  };
  ASSERT_NO_FATAL_FAILURE(LogIn());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The status text outlives a cycle, so it is put back to the idle text before a row starts.
    // The last row depends on this: its empty answer ends the cycle and leaves the text as it was.
    frame_->m_pStatusToolBar->SetButtonText(kStatusButton, "点击接收，连接邮件服务器", "", "点击接收", 1);
    Press(kReceiveCommand);
    for (const Reply& reply : c.replies) Answer(reply.command, reply.text, reply.failed);
    // Five seconds are well past the one-second step, so a timer still running would show up as an
    // extra packet in the comparison.
    Advance(5000);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(ReceiveCaption(), "接收");
    EXPECT_EQ(frame_->m_bReceiving, 0);
    EXPECT_TRUE(frame_->PendingMailIds().empty());
  }
}

TEST_F(MailFrameTest, StopWhileTheLoginIsOutLogsInNoFurther) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  Press(kReceiveCommand);
  Press(kReceiveCommand);
  EXPECT_EQ(Status(), "邮件已接收完毕");
  // Both answers arrive after the stop. The accepted login must not lead to a 128, nor the mailbox
  // list to a 130, so the first 129 remains the sole packet.
  Answer(kCmdChenkUserPwd, "登录成功");
  Answer(kCmdGetMailboxInfo, Mailbox(1, {17}));
  Advance(5000);
  EXPECT_EQ(Sent(), std::vector<std::string>{"129"});
  EXPECT_EQ(ReceiveCaption(), "接收");
}

TEST_F(MailFrameTest, StopWhileAMailIsOutKeepsThatMailAndFetchesNothingMore) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(StartCycleWith({17, 18, 19}));
  Advance(1000);
  EXPECT_EQ(Sent(), std::vector<std::string>{"130:17"});
  // The stop comes while 130 for mail 17 is unanswered. The caption and the queue change at once,
  // but the answer to that request is still accepted below, stored and followed by its delete; 18
  // and 19 are not asked for.
  Press(kReceiveCommand);
  EXPECT_EQ(ReceiveCaption(), "接收");
  EXPECT_TRUE(frame_->PendingMailIds().empty()) << "stop empties the queue";
  Answer(kCmdGetMailInfoList, Mail(17));
  EXPECT_EQ(Sent(), std::vector<std::string>{"131:17"}) << "the mail on its way is kept";
  Advance(10000);
  EXPECT_TRUE(Sent().empty()) << "no timer, no login";
  EXPECT_EQ(frame_->m_bReceiving, 0);
}

TEST_F(MailFrameTest, AMailTheStoreCannotKeepStaysOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // This second connection to the store's file stays open until the test ends and is what makes
  // saving the mail fail. It is opened after LogIn, because the view has to open the store first.
  AdoConnection holder;
  ASSERT_TRUE(holder.Open(win::MapPath(std::string(frame_->m_pInfoView->m_MailDb.Path()))));
  ASSERT_NO_FATAL_FAILURE(StartCycleWith({17, 18}));
  Advance(1000);
  EXPECT_EQ(Sent(), std::vector<std::string>{"130:17"});
  Answer(kCmdGetMailInfoList, Mail(17));
  // Mail 18 was still queued. That five seconds bring no 130:18 shows that a failed save gives up
  // the rest of the queue, not just the one mail.
  Advance(5000);
  EXPECT_TRUE(Sent().empty()) << "no 131, and the cycle ends";
  EXPECT_TRUE(ListedServerIds().empty());
  EXPECT_EQ(Status(), "邮件保存失败，未收取的邮件仍留在服务器上");
  EXPECT_EQ(ReceiveCaption(), "接收");
}

TEST_F(MailFrameTest, AMailWhoseDeleteWasLostKeepsTheUsersFolderAndReadMarkAndIsDeletedAgain) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  MailDatabase& store = frame_->m_pInfoView->m_MailDb;
  ASSERT_NO_FATAL_FAILURE(StartCycleWith({17}));
  Advance(1000);
  Answer(kCmdGetMailInfoList, Mail(17));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"130:17", "131:17"}));
  // The user files and reads it; the delete never reached the service, which lists the mail again.
  ASSERT_TRUE(store.ExecuteSql("UPDATE MailInfo SET MAIL_GROUP = 4, MAIL_BREAD = 1, MAIL_STATUS = ?",
                               {std::string("已读")}));
  // The same id is listed a second time, as the service would do if it had not carried out the
  // first 131.
  ASSERT_NO_FATAL_FAILURE(StartCycleWith({17}));
  Advance(1000);
  Answer(kCmdGetMailInfoList, Mail(17));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"130:17", "131:17"}));
  // One row means that the second copy was matched to the stored mail instead of being added.
  // Folder 4, the read mark and the status 已读 must survive that, while the 131 above was sent
  // again so the server can drop its copy.
  const std::vector<MailRecord> stored = store.QueryMails("SELECT * FROM MailInfo");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].nGroup, 4);
  EXPECT_NE(stored[0].nRead, 0);
  EXPECT_EQ(std::string(stored[0].strStatus), "已读");
}

TEST_F(MailFrameTest, AFailedMailAnswerSkipsThatMailAndTheCycleEndsWithTheFailure) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(StartCycleWith({17, 18}));
  Advance(1000);
  Answer(kCmdGetMailInfoList, "用户获取邮件信息失败，原因：邮件不存在", true);
  // Unlike a failed save, a failed answer for one mail does not end the cycle: the caption still
  // offers the stop, and 18 is requested a second later.
  EXPECT_EQ(ReceiveCaption(), "停止");
  Advance(1000);
  Answer(kCmdGetMailInfoList, "<NewDataSet>");  // passed over, as a document without a mail
  // Neither mail is followed by a 131, since neither was received. The unreadable second document
  // leaves the status alone, so the failure of the first is what the user sees at the end.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"130:17", "130:18"}));
  EXPECT_EQ(Status(), "用户获取邮件信息失败，原因：邮件不存在");
  EXPECT_EQ(ReceiveCaption(), "接收");
}

TEST_F(MailFrameTest, AFailedMailAnswerWithoutATextEndsTheCycleWithAFailure) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  ASSERT_NO_FATAL_FAILURE(StartCycleWith({17}));
  Advance(1000);
  // With no text from the relay the frame falls back to its own message, so the cycle does not end
  // looking like a success.
  Answer(kCmdGetMailInfoList, "", true);
  EXPECT_EQ(Sent(), std::vector<std::string>{"130:17"}) << "no delete";
  EXPECT_EQ(Status(), "用户获取邮件信息失败");
  EXPECT_EQ(ReceiveCaption(), "接收");
}

TEST_F(MailFrameTest, AnswersNoLongerThanTheirHeaderOrOfAnotherShapeDoNothing) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  Press(kReceiveCommand);
  ASSERT_EQ(Sent(), std::vector<std::string>{"129"});
  int length = 0;
  auto packet = MakeAnswerPacket(kCmdChenkUserPwd, "登录成功", false, &length);
  // Four answers that must be ignored: a header with nothing after it, a header four bytes short,
  // a packet of full length whose first integer is overwritten with 24, and a well-formed answer
  // to a command the cycle is not waiting for.
  Deliver(packet.get(), kTransmitHeaderSize);
  Deliver(packet.get(), kTransmitHeaderSize - 4);
  WriteInt32(std::span(packet.get(), length), 0, 24);
  Deliver(packet.get(), length);
  Answer(kCmdGetHistoryMailInfo, "登录成功");
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ReceiveCaption(), "停止");
  // The proper answer comes last to prove that the ignored ones neither ended the cycle nor used
  // up its wait for the login.
  Answer(kCmdChenkUserPwd, "登录成功");
  EXPECT_EQ(Sent(), std::vector<std::string>{"128"}) << "the cycle went on waiting";
}

TEST_F(MailFrameTest, WithoutAServiceAddressReceivingStaysIdle) {
  // This login answer names just the OutlineSvr service, so the frame has no address for receiving
  // mail, and the press sends not even the 129.
  ASSERT_NO_FATAL_FAILURE(LogIn(LoginAnswer(Service("OutlineSvr", "http://offline.test"))));
  Press(kReceiveCommand);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(frame_->m_bReceiving, 0);
  EXPECT_EQ(ReceiveCaption(), "接收");
}

TEST_F(MailFrameTest, WithoutTheRelayTheCycleEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // The relay's window goes away after the login, so the failure is met when the cycle tries to
  // send its first packet. The frame is idle again within the same press, with no answer or timer
  // needed.
  module_->relay.DestroyWindow();
  Press(kReceiveCommand);
  EXPECT_EQ(Status(), "无法连接邮件中转程序");
  EXPECT_EQ(ReceiveCaption(), "接收");
  EXPECT_EQ(frame_->m_bReceiving, 0);
}

TEST_F(MailFrameTest, AMailboxAnswerOutsideACycleShowsTheCountAndFetchesNothing) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // Asks for the mailbox directly, without a 129 before it and without starting a cycle. The
  // answer updates the status as usual, but its ids 17 and 18 must not be fetched.
  frame_->RequestMailboxInfo();
  EXPECT_EQ(Sent(), std::vector<std::string>{"128"});
  Answer(kCmdGetMailboxInfo, Mailbox(2, {17, 18}));
  Advance(5000);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Status(), "邮件列表已成功获取");
  EXPECT_EQ(ReceiveCaption(), "接收");
}

// Three ways to the menu are tried: the toolbar's notification, which returns 1 as handled, the
// move command and the 更多... command. Nobody is logged in, so there are no user folders, and the
// driver must have recorded no menu.
TEST_F(MailFrameTest, TheFolderMenuWithoutUserFoldersShowsNothing) {
  EXPECT_EQ(frame_->SendMessage(WM_USER + 1, kFolderMenuCode, 0), 1);
  Press(kMoveCommand);
  Press(kMoreFoldersCommand);
  EXPECT_TRUE(win::UiDriver::Instance().Records(win::UiKind::Menu).empty());
}

}  // namespace
