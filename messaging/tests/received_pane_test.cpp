// The received pane of a conversation: message lines and their history, file links turned into file-copy
// controls, the transfers they show, and the stored messages shown when the conversation opens with the one
// request for the peer's offline messages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "conversation/ReceivedPage.h"
#include "received_pane_test_support.h"
#include "ticklon/HtmlDocument.h"

namespace {

constexpr char kOtherUser[] = "001001000007";

// ---- Peer ---------------------------------------------------------------------------------------------------

TEST_F(ReceivedPaneTest, APeerGetsAFolderOnlyUnderAPlainName) {
  struct Case {
    const char* peerId;
    bool folder;
  };
  const Case cases[] = {{kPeerId, true}, {"..", false}, {"..\\ChatSet", false}, {"a/b", false}, {"C:", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peerId);
    // SetUp has already bound a peer, so the view may hold that peer's folder. Clearing it makes
    // an empty result mean that this id got no folder, not that an old value was missed.
    Pane().GetHtmlView()->SetFileFolder("");
    Pane().SetPeer(c.peerId);
    const CString expected = CString(kUserSettings) + "Orvik\\" + c.peerId + "\\";
    EXPECT_EQ(Pane().GetHtmlView()->GetFileFolder(), c.folder ? expected : CString());
    // The contact follows the id even when the id gets no folder.
    EXPECT_EQ(Pane().GetHtmlView()->GetContact(), c.peerId);
    if (c.folder) {
      for (const char* sub : {"发送的文件", "接收的文件"})
        EXPECT_TRUE(std::filesystem::is_directory(win::MapPath((expected + sub).GetString()))) << sub;
    }
  }
  // Counted after all the ids were tried. A folder made for ".." would put its two subfolders
  // straight into the settings folder, and "..\\ChatSet" would add a second ChatSet there, so
  // either would raise the count above 1.
  const auto entries = std::distance(std::filesystem::directory_iterator(win::MapPath(kUserSettings)),
                                     std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1) << "only Orvik";
  // The user folder is named by the own id, so none of the peer ids tried above may have moved it.
  EXPECT_EQ(Pane().GetHtmlView()->GetUserFolder(), CString(kUserSettings) + "Orvik\\" + kOwnId + "\\");
}

// ---- Lines and history -------------------------------------------------------------------------------------

TEST_F(ReceivedPaneTest, MessagesAreShownAsTheirSenderAndStoredUnlessSystemLines) {
  struct Case {
    const char* name;
    const char* userId;
    int type;
    std::vector<const char*> shown;
    int storedMine;  // -1: not stored
  };
  // The side depends on whether the sender is the peer, not on whether it is the own user:
  // kOtherUser gets the own nickname and nMine 1. Of the types listed, type 10 alone leaves no
  // record; the expired link of type 9 is stored like a message.
  const Case cases[] = {
      {"the peer's message", kPeerId, 0, {"<div class=\"other\">李&lt;四&gt; (", "你好"}, 0},
      {"another user's message is an own line", kOtherUser, 0, {"<div class=\"mine\">王五 ("}, 1},
      {"own message", kOwnId, 0, {"<div class=\"mine\">王五 ("}, 1},
      {"the peer's question", kPeerId, 11, {"客户提问"}, 0},
      {"own question", kOwnId, 11, {"问题已发出"}, 1},
      {"the peer's answer", kPeerId, 12, {"问题的解答"}, 0},
      {"expired file link", kPeerId, 9, {"系统提示</font>", "（文件链接已失效）"}, 0},
      {"system line", kPeerId, 10, {"系统提示 (", "你好"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page can be emptied between cases but the history keeps growing. So the shown text is
    // searched on a fresh page, while storing is judged by the change in the record count.
    Pane().GetHtmlView()->SetHtmlStr("");
    const std::size_t storedBefore = History().size();
    Pane().AddMessage(Message(c.userId, c.type, "你好"));
    for (const char* text : c.shown) EXPECT_TRUE(PageHas(text)) << Page().GetString();
    const std::vector<MSG_RECORD> history = History();
    if (c.storedMine < 0) {
      EXPECT_EQ(history.size(), storedBefore);
    } else {
      // This has to stop the test on failure: back() would otherwise read an older case's record,
      // or an empty vector.
      ASSERT_EQ(history.size(), storedBefore + 1);
      EXPECT_EQ(history.back().nMine, c.storedMine);
      // The record holds the bare message text; the sender line and the notices exist on the page
      // alone.
      EXPECT_EQ(history.back().strText, "你好");
      // This is the default time of Message(), so the record keeps the message's own time and not
      // the moment of storing.
      EXPECT_EQ(history.back().nTime, 1767225600);
    }
  }
}

// The harmless tag must survive without its attribute, which shows that the text is filtered and
// not dropped or escaped as a whole. The stored text is checked too, because it is put on a page
// again when the history is shown.
TEST_F(ReceivedPaneTest, APeersMarkupIsCleanedBeforeThePageAndTheHistory) {
  Pane().AddMessage(Message(kPeerId, 0, "<b onclick=\"steal()\">看</b><script>steal()</script><img src=\"x.gif\">"));

  EXPECT_TRUE(PageHas("<b>看</b>"));
  EXPECT_FALSE(PageHas("script"));
  EXPECT_FALSE(PageHas("onclick"));
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0].strText.Find("script"), -1);
  EXPECT_NE(History()[0].strText.Find("<b>看</b>"), -1);
}

TEST_F(ReceivedPaneTest, LinesScrollThePageToItsEnd) {
  Pane().AddMessage(Message(kPeerId, 0, "你好"));
  // The scroll is checked after the test clock has moved on and the posted messages are handled,
  // so it need not happen inside AddMessage.
  clock_->Advance(500);
  Pump();
  EXPECT_TRUE(Pane().GetHtmlView()->IsScrolledToEnd());
}

// ---- File links ---------------------------------------------------------------------------------------------

CString FileAnchor(const char* path, const char* sizeText) {
  // Path and size text go in as they are, so a caller escapes markup characters itself, as in
  // "a&amp;b.doc". The size is part of the visible link text, and that is where the conversion
  // reads it from.
  CString anchor;
  anchor.Format("<A id=FileCopyStyle href=\"app:hfile(UserID:001001000001)[%s]\">a.doc %s</A>", path, sizeText);
  return anchor;
}

TEST(ReceivedPageMarkup, FileCopyControlsAreWrittenByteForByte) {
  struct Case {
    const char* name;
    bool own;
    const char* markup;
  };
  // An own file gets nType 0, a back colour and a single cancel link. A received one gets nType 1,
  // no back colour and three links: refuse, accept and save as.
  const Case cases[] = {
      {"own file", true,
       "<div class=mine>x<br><OBJECT id=DOcxFileCopy0 classid=clsid:e0a80949-accb-4586-b5fa-83459c11fd1a>"
       "<PARAM NAME=\"_Version\" VALUE=\"65536\"><PARAM NAME=\"_ExtentX\" VALUE=\"5646\">"
       "<PARAM NAME=\"_ExtentY\" VALUE=\"1770\"><PARAM NAME=\"_StockProps\" VALUE=\"0\">"
       "<PARAM NAME=\"nLen\" VALUE=\"2048\"><PARAM NAME=\"strFilePath\" VALUE=\"C:\\文件\\a&amp;b.doc\">"
       "<PARAM NAME=\"MyBackColor\" VALUE=\"16443110\"><PARAM NAME=\"nType\" VALUE=\"0\">"
       "<PARAM NAME=\"strNickName\" VALUE=\"李&lt;四&gt;\"></OBJECT>"
       "<p>&nbsp;&nbsp;<a id=\"DOcxHrefCancel0\" href=\"app:hcopy[f_cancel:0]\">取消</a></p>y</div>"},
      {"received file", false,
       "<div class=mine>x<br><OBJECT id=DOcxFileCopy0 classid=clsid:e0a80949-accb-4586-b5fa-83459c11fd1a>"
       "<PARAM NAME=\"_Version\" VALUE=\"65536\"><PARAM NAME=\"_ExtentX\" VALUE=\"5646\">"
       "<PARAM NAME=\"_ExtentY\" VALUE=\"1770\"><PARAM NAME=\"_StockProps\" VALUE=\"0\">"
       "<PARAM NAME=\"nLen\" VALUE=\"2048\"><PARAM NAME=\"strFilePath\" VALUE=\"C:\\文件\\a&amp;b.doc\">"
       "<PARAM NAME=\"nType\" VALUE=\"1\"><PARAM NAME=\"strNickName\" VALUE=\"李&lt;四&gt;\"></OBJECT>"
       "<p>&nbsp;&nbsp;<a id=\"DOcxHrefCancel0\" href=\"app:hcopy[f_cancel:0]\">拒绝</a>&nbsp;&nbsp;"
       "<a id=\"DOcxHrefAccept0\" href=\"app:hcopy[f_accept:0]\">接受</a>&nbsp;&nbsp;"
       "<a id=\"DOcxHrefSavoth0\" href=\"app:hcopy[f_savoth:0]\">另存为...</a></p>y</div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list starts empty, so the file becomes item 0 and each id and command in the expected
    // markup carries a 0.
    std::vector<FILE_COPY_ITEM> items;
    // The x and y around the anchor show that the text beside it is kept and the anchor alone is
    // replaced.
    const CString line = "<div class=mine>x" + FileAnchor("C:\\文件\\a&amp;b.doc", "文件大小：2048字节") + "y</div>";
    EXPECT_EQ(murmelo::ConvertFileLinks(line, c.own, "李<四>", items), c.markup);
    ASSERT_EQ(items.size(), 1u);
    // The item holds the decoded path with a plain "&", the form in which later calls name the
    // file, while the markup above holds it escaped.
    EXPECT_EQ(items[0].strPeerPath, "C:\\文件\\a&b.doc");
    EXPECT_EQ(items[0].nSize, 2048);
    EXPECT_EQ(items[0].bOwn, c.own ? 1 : 0);
  }
}

TEST(ReceivedPageMarkup, AnchorsWithoutASizeOrAReadableLinkStayLinks) {
  // The line is both the input and the expected result.
  struct Case {
    const char* name;
    CString line;
  };
  // Each line lacks one thing a control needs: a positive size closed by its unit, a path, the
  // user id part, the closing tag or the right anchor id.
  const Case cases[] = {
      {"no size text", FileAnchor("C:\\a.doc", "")},
      {"size 0", FileAnchor("C:\\a.doc", "文件大小：0字节")},
      {"negative size", FileAnchor("C:\\a.doc", "文件大小：-5字节")},
      {"size text not closed", FileAnchor("C:\\a.doc", "文件大小：12")},
      {"no path", FileAnchor("", "文件大小：12字节")},
      {"link without its user id", "<a id=FileCopyStyle href=\"app:hfile[C:\\a.doc]\">a 文件大小：12字节</a>"},
      {"anchor never closed", "<a id=FileCopyStyle href=\"app:hfile(UserID:1)[C:\\a]\">文件大小：12字节"},
      {"another anchor", "<a id=Other href=\"app:hfile(UserID:1)[C:\\a]\">文件大小：12字节</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FILE_COPY_ITEM> items;
    EXPECT_EQ(murmelo::ConvertFileLinks(c.line, false, "李四", items), c.line);
    // A refused link must not leave an item behind, since the list's length decides the number of
    // the next control.
    EXPECT_TRUE(items.empty());
  }
}

TEST(ReceivedPageMarkup, EveryFileOfALineGetsTheNextItemNumber) {
  // Three items stand for files of earlier lines. Numbering goes on from the list's size, so the
  // two anchors here become 3 and 4.
  std::vector<FILE_COPY_ITEM> items(3);
  // The second anchor has its id in other quotes and another case, and it must be recognised all
  // the same.
  const CString line = FileAnchor("C:\\a.doc", "文件大小：1字节") + "<b>和</b>" +
                       "<a ID='filecopystyle' HREF=\"app:hfile(UserID:1)[c:\\b.doc]\">文件大小：2字节</a>";
  const CString converted = murmelo::ConvertFileLinks(line, false, "李四", items);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3].nItem, 3);
  EXPECT_EQ(items[4].strPeerPath, "c:\\b.doc");
  EXPECT_NE(converted.Find("DOcxFileCopy3"), -1);
  // The text between the two anchors stays in place, and the line break comes directly before the
  // control.
  EXPECT_NE(converted.Find("<b>和</b><br><OBJECT id=DOcxFileCopy4"), -1);
}

TEST_F(ReceivedPaneTest, AFileOfferedOnThePageShowsItsTransfer) {
  Pane().AddMessage(Message(kPeerId, 0, FileAnchor("C:\\docs\\report.doc", "文件大小：2048字节")));
  ASSERT_EQ(Pane().GetFileCopyCount(), 1);
  HtmlElementInfo element;
  ASSERT_TRUE(Pane().GetHtmlView()->GetElement("DOcxFileCopy0", element));
  EXPECT_EQ(element.kind, "OBJECT");
  // The history keeps the link, the page shows the control.
  EXPECT_NE(History()[0].strText.Find("app:hfile(UserID:001001000001)[C:\\docs\\report.doc]"), -1);

  // The path is spelled in another case than in the offer; the transfer must still be found, as
  // Windows paths ignore case.
  Pane().UpdateFileProgress("c:\\DOCS\\REPORT.DOC", 40);
  EXPECT_EQ(Pane().GetHtmlView()->Document().ObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress), 40);

  // With 1 the page tells that the sender stopped, and the links for accepting and saving leave
  // the page. With 0 it tells that the receiver stopped, as the tests below check.
  Pane().OnFileCopyAborted("C:\\docs\\report.doc", 1);
  EXPECT_TRUE(PageHas("文件已被发送方中止发送！"));
  EXPECT_FALSE(Pane().GetHtmlView()->GetElement("DOcxHrefAccept0", element));
  EXPECT_FALSE(Pane().GetHtmlView()->GetElement("DOcxHrefSavoth0", element));
}

// A peer's anchors keep no id of the page's own: the page's transfer links stay the ones its commands reach.
TEST_F(ReceivedPaneTest, APeersMarkupNeverStandsInForTheTransferLinks) {
  // These are the ids item 0 will take when the next message brings a real file. If they were
  // kept, the page would hold each id twice, with the peer's element standing first.
  Pane().AddMessage(Message(kPeerId, 0,
                            "<a id=\"DOcxHrefCancel0\" href=\"app:x\">假</a>"
                            "<object id=\"DOcxFileCopy0\" classid=\"clsid:e0a80949-accb-4586-b5fa-83459c11fd1a\">"
                            "</object>"));
  Pane().AddMessage(Message(kPeerId, 0, FileAnchor("C:\\docs\\report.doc", "文件大小：2048字节")));
  Pane().UpdateFileProgress("C:\\docs\\report.doc", 40);
  Pane().OnFileCopyAborted("C:\\docs\\report.doc", 0);

  // The text of the peer's anchor stays on the page; its id is what must go.
  EXPECT_TRUE(PageHas("假"));
  HtmlElementInfo element;
  EXPECT_FALSE(Pane().GetHtmlView()->GetElement("DOcxHrefCancel0", element)) << "the page's cancel link was replaced";
  EXPECT_TRUE(PageHas("文件已被接收方中止接收！"));
  // The progress set before the abort is still on the page's own control, so the update reached
  // that one and the abort did not replace it.
  EXPECT_EQ(Pane().GetHtmlView()->Document().ObjectProperty("DOcxFileCopy0", ticklon::kFileCopyProgress), 40);
}

TEST_F(ReceivedPaneTest, StoredMessagesShownLaterLeaveTheNumbersOfOfferedFiles) {
  Pane().AddMessage(Message(kPeerId, 0, FileAnchor("C:\\a.doc", "文件大小：1字节")));
  std::vector<MSG_RECORD> stored{{.nMine = 0, .nTime = 1767225600, .strText = "旧的"}};
  // The record goes straight into the database, so the page can get this line from
  // ShowRecentHistory alone.
  ASSERT_EQ(panel_->m_dbManager.SaveHistory(kPeerId, stored, -1), 1);
  Pane().ShowRecentHistory();
  Pane().AddMessage(Message(kPeerId, 0, FileAnchor("C:\\b.doc", "文件大小：2字节")));

  // Showing the history must not restart the item list. If it did, b.doc would become item 0 as
  // well and two controls would share one id.
  ASSERT_EQ(Pane().GetFileCopyCount(), 2);
  EXPECT_EQ(Pane().GetFileCopyItem(0)->strPeerPath, "C:\\a.doc");
  EXPECT_EQ(Pane().GetFileCopyItem(1)->strPeerPath, "C:\\b.doc");
  // Aborting by the path of a.doc has to end at link 0 and leave link 1 alone.
  Pane().OnFileCopyAborted("C:\\a.doc", 0);
  HtmlElementInfo element;
  EXPECT_FALSE(Pane().GetHtmlView()->GetElement("DOcxHrefCancel0", element));
  EXPECT_TRUE(Pane().GetHtmlView()->GetElement("DOcxHrefCancel1", element));
}

TEST_F(ReceivedPaneTest, AReceiverAbortChangesOnlyTheCancelLink) {
  Pane().AddMessage(Message(kPeerId, 0, FileAnchor("C:\\docs\\report.doc", "文件大小：2048字节")));
  Pane().OnFileCopyAborted("C:\\docs\\report.doc", 0);
  // This file was never offered, so the call must change nothing. Had it matched the transfer, the
  // 1 would have taken away the accept link checked below.
  Pane().OnFileCopyAborted("C:\\docs\\other.doc", 1);
  EXPECT_TRUE(PageHas("文件已被接收方中止接收！"));
  HtmlElementInfo element;
  EXPECT_FALSE(Pane().GetHtmlView()->GetElement("DOcxHrefCancel0", element));
  EXPECT_TRUE(Pane().GetHtmlView()->GetElement("DOcxHrefAccept0", element));
}

// ---- Recent history and the offline query -------------------------------------------------------------------

// The query of relay command 514 as the relay reads it: header and the 444-byte record.
std::vector<BYTE> ExpectedOfflineQuery() {
  // 20 bytes of header and 444 of record make 464. The packets are compared whole, so each byte
  // not set below is required to be zero.
  std::vector<BYTE> packet(464, 0);
  // Numbers are written low byte first: 514 is 0x202 and becomes 02 02 00 00.
  auto put32 = [&packet](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) packet[at + i] = static_cast<BYTE>(value >> (8 * i));
  };
  // Copies the characters without a terminator; the zeroed buffer supplies it.
  auto text = [&packet](std::size_t at, const char* value) { std::memcpy(&packet[at], value, std::strlen(value)); };
  // The header: its own size, the version, the command and the total length with the header
  // included.
  put32(0, 20);
  put32(4, 1);
  put32(8, 514);
  put32(12, 464);
  packet[20 + 0] = 1;  // OrderAsc
  packet[20 + 1] = 1;  // IsAll
  put32(20 + 8, 514);  // the reply command
  // The peer's id comes first and the own id stands at 44; swapping them would ask for the wrong
  // side's messages.
  text(20 + 12, "001001000002");
  text(20 + 28, "离线记录");
  text(20 + 44, "001001000001");
  text(20 + 332, "未读");
  return packet;
}

TEST_F(ReceivedPaneTest, RecentHistoryShowsTheLastTwentyOldestFirstThenAsksOnceForOfflineMessages) {
  std::vector<MSG_RECORD> stored;
  // The times rise by one second a line, which gives the 25 lines a definite order.
  for (int i = 0; i < 25; ++i)
    stored.push_back({.nMine = 0, .nTime = 1767225600 + i, .strText = CString("第") + std::to_string(i).c_str()});
  ASSERT_EQ(panel_->m_dbManager.SaveHistory(kPeerId, stored, -1), 1);
  // Without this option no query is sent, as the last test of this group shows.
  panel_->m_nOptionBits |= CKivNetSession::kOptionOfflineRecords;
  // Something already on the page, to show that the history goes in above it.
  Pane().AppendToPage("<p>已在页上</p>");

  Pane().ShowRecentHistory();
  Pane().ShowRecentHistory();

  const CString page = Page();
  // The last twenty of 第0 to 第24 are 第5 to 第24, so 第4 is the newest line left out.
  EXPECT_EQ(page.Find("第4<"), -1);
  // Find gives -1 for a missing text, and -1 would pass the "less than" check below, so the line
  // must be proved present first.
  ASSERT_NE(page.Find("第5<"), -1);
  EXPECT_LT(page.Find("第5<"), page.Find("第24<"));
  EXPECT_LT(page.Find("第24<"), page.Find("已在页上"));
  ASSERT_EQ(relay_->packets.size(), 1u);
  EXPECT_EQ(relay_->packets[0], ExpectedOfflineQuery());
}

// A conversation opened on waiting lines shows (and stores) them before its posted recent history comes, and the
// history is asked for again when the file list request fails: the page shows each stored line once.
TEST_F(ReceivedPaneTest, RecentHistoryLeavesOutWhatThePageAlreadyShowsAndComesOnce) {
  std::vector<MSG_RECORD> stored{{.nMine = 0, .nTime = 1767225600, .strText = "旧的话"}};
  ASSERT_EQ(panel_->m_dbManager.SaveHistory(kPeerId, stored, -1), 1);
  // AddMessage both shows and stores the line, so the history now contains something the page
  // already has.
  Pane().AddMessage(Message(kPeerId, 0, "没读的话"));

  Pane().ShowRecentHistory();
  Pane().ShowRecentHistory();

  const std::string page = Page().GetString();
  // Counts occurrences, because a plain search could not tell a line shown twice from one shown
  // once.
  auto times = [&page](const std::string& text) {
    int count = 0;
    for (std::size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(times("没读的话"), 1) << page;
  EXPECT_EQ(times("旧的话"), 1) << page;
  EXPECT_LT(page.find("旧的话"), page.find("没读的话"));
}

TEST_F(ReceivedPaneTest, NoOfflineQueryWhileOnlyReceivingOrWithTheOptionOff) {
  struct Case {
    const char* name;
    int receiveOnly;
    DWORD options;
  };
  // Each case blocks the query by one condition and leaves the other in its favour.
  const Case cases[] = {
      {"receive only", 1, CKivNetSession::kOptionOfflineRecords},
      {"option off", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values stay on the panel between cases, so each case sets both.
    panel_->m_bReceiveOnly = c.receiveOnly;
    panel_->m_nOptionBits = c.options;
    Pane().ShowRecentHistory();
    EXPECT_TRUE(relay_->packets.empty());
  }
}

}  // namespace
