// The panel's file-transfer events (progress, aborts, completion) and received message packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/ChatView.h"
#include "conversation/FileDataList.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "core/SystemMessages.h"
#include "files/MessagePackage.h"
#include "files/TransferRows.h"
#include "package_test_support.h"
#include "peers_test_support.h"
#include "session/FileEvent.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "win/gbk.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylFileCombinate.h"
#include "zyltest/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// An event names the other side by this network address. Receive rows hold the same address, but
// send rows hold the contact's account, so an event about a sent file reaches its row only after
// the address has been looked up among the contacts.
constexpr char kSenderAddress[] = "10.0.0.2:4000";
constexpr char kPeerId[] = "li";
constexpr char kPeerAccount[] = "li@branch";
// The fixture gives this address no contact row, so an event from it comes from a sender the panel
// can't look up.
constexpr char kStranger[] = "10.0.0.66:4000";
// The folder constants end in a backslash because the tests form paths by plain appending:
// kContactFolder followed by c.gif is already a whole path.
constexpr char kChatSetFolder[] = "C:\\ChatSet\\";
constexpr char kContactFolder[] = "C:\\ChatSet\\Orvik\\li\\";
constexpr char kSentFile[] = "D:\\Docs\\Report.doc";
// Drive and folder both differ from kSentFile, so a test can tell whether received bytes went to
// the row's local path or to the sender's path that the event carries.
constexpr char kLocalFile[] = "C:\\ChatSet\\Orvik\\接收的文件\\Report.doc";

// A row of the file at path: a send row keeps it as its local path, a receive row the local path given.
FILE_LIST_ITEM Row(const char* peer, const char* path, const char* state, const char* localPath = nullptr) {
  FILE_LIST_ITEM row;
  // This sets the file name and sender folder, by which receive rows are found. Send rows are
  // found by szLocalPath, set next, so one helper can build rows for both lists.
  murmelo::SetSenderPath(row, path);
  win::CopyToField(row.szLocalPath, localPath ? localPath : path);
  win::CopyToField(row.szSize, "0");
  win::CopyToField(row.szState, state);
  win::CopyToField(row.szPeer, peer);
  return row;
}

// The result has no data and a length of zero. The caller owns it until Post hands it to the
// panel, so a test can still change fields such as nLength in between.
std::unique_ptr<FILE_EVENT> Event(const char* peerAddress, const char* path, float progress = 0) {
  auto event = std::make_unique<FILE_EVENT>();
  event->strPeerAddress = peerAddress;
  event->strFilePath = path;
  event->fProgress = progress;
  return event;
}

std::unique_ptr<FILE_EVENT> DataEvent(const char* peerAddress, const char* path, std::string_view data) {
  auto event = Event(peerAddress, path);
  // The buffer comes from new[], so whoever takes it out of the event again must use delete[], as
  // the test of a completion without data does. The bytes are copied, so the text passed in may be
  // a temporary.
  event->pData = new BYTE[data.size()];
  std::memcpy(event->pData, data.data(), data.size());
  event->nLength = static_cast<int>(data.size());
  return event;
}

// The bytes of the file at a Windows path; nullopt when there is none.
std::optional<std::string> StoredBytes(const CString& windowsPath) {
  return win::ReadWholeFile(win::MapPath(windowsPath.GetString()));
}

// The files in the folder (a Windows path) and below it, as paths relative to it (GBK, '/' separated).
std::vector<std::string> FilesUnder(const char* folder) {
  std::vector<std::string> files;
  const fs::path base = win::MapPath(folder);
  // A folder that was not created counts as one without files; without this test the iterator
  // below would throw. Tests that expect nothing to be written compare with an empty list and need
  // not care whether the folder exists.
  if (!fs::exists(base)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(base))
    if (entry.is_regular_file()) files.push_back(win::Utf8ToGbk(fs::relative(entry.path(), base).string()));
  // Directory iteration has no fixed order, so the names are sorted before they are compared with
  // a literal list. Directories were left out above, so empty folders made by a set-up don't
  // disturb the comparison.
  std::sort(files.begin(), files.end());
  return files;
}

// The fixture gives the panel one contact, whose row ties kSenderAddress to kPeerAccount and
// kPeerId. Post runs an event through the panel synchronously, so rows, pages and files can be
// checked right after it. Packages are different: their messages wait in the panel's queue until
// TakeDelivered fetches them.
class FileEventsTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    // Completion doesn't create missing folders, as the failure test below shows, so the folder of
    // kLocalFile has to exist before a test expects the file there.
    fs::create_directories(fs::path(win::MapPath(kLocalFile)).parent_path());
    resource_->m_strUserSetPath = kChatSetFolder;
    // This row is what lets an event's address lead to the account on send rows, to the
    // conversation of kPeerId and to the contact's own package folder.
    FRIEND_INFO contact = ContactRow(kPeerId, 0, kSenderAddress);
    contact.strAccount = kPeerAccount;
    SetContacts({contact});
    // The open requests are kept outside the fixture, so those left by an earlier test would
    // otherwise spoil the exact counts checked here.
    zylfc::ClearFileOpenRequests();
  }
  void TearDown() override {
    // Undelivered messages own heap objects that only their queue entries point to. They are taken
    // and freed while the panel's window handle can still be used, before the base class tears
    // down.
    TakeDelivered();
    PanelTest::TearDown();
  }

  CZylWndFileDataList& SendList() { return List(CKivCtrlView::kSendTab); }
  CZylWndFileDataList& ReceiveList() { return List(CKivCtrlView::kReceiveTab); }
  // The tab must be one of the two transfer tabs, since the result of the cast is used as it is.
  CZylWndFileDataList& List(int tab) { return *dynamic_cast<CZylWndFileDataList*>(panel_->GetArchivesWnd(tab)); }

  // The event through the panel's event message, which frees it.
  void Post(int kind, std::unique_ptr<FILE_EVENT> event) {
    // Ownership passes with release(), so the event must not be touched by the test afterwards.
    // SendMessage returns after the handler has run, which is why no test in this group has to
    // wait for a result.
    panel_->SendMessage(CKivCtrlView::kMsgHeadCmdEvent, reinterpret_cast<WPARAM>(event.release()), kind);
  }

  // The messages the panel posted itself for its conversations, taken off its queue.
  std::vector<QQMsg> TakeDelivered() {
    std::vector<QQMsg> delivered;
    MSG posted{};
    // The filter names one message number at both ends, so other messages of the panel stay in the
    // queue. The loop ends when no delivery is left.
    while (::PeekMessageA(&posted, panel_->GetSafeHwnd(), CKivCtrlView::kMsgIncomingMessage,
                          CKivCtrlView::kMsgIncomingMessage, PM_REMOVE)) {
      // Each posted message carries a heap object in wParam. Owning it here frees it at the end of
      // the round, after its contents have been copied into the result.
      const std::unique_ptr<QQMsg> message(reinterpret_cast<QQMsg*>(posted.wParam));
      delivered.push_back(*message);
    }
    return delivered;
  }

  // The contact's conversation, with the peer's offer of the file on its page.
  CZylWndViewMsg& ConversationShowing(const char* file) {
    int created = 0;
    auto* conversation = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
        kPeerId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, &created, 1));
    // A function that returns a reference can't use the ASSERT macros, which return void, so a
    // failed open is recorded with EXPECT and the next lines still need the conversation.
    EXPECT_NE(conversation, nullptr);
    QQMsg offer;
    offer.strUserID = kPeerId;
    // The path in the brackets ties the offer to later events: a progress or completion event for
    // the same file moves the object this link becomes on the page. Every call adds another offer,
    // and ShownProgress looks at the last one.
    offer.strMessage.Format("<a id=FileCopyStyle href=\"app:hfile(UserID:me)[%s]\">文件大小：10字节</a>", file);
    conversation->GetViewPane().AddMessage(offer);
    return conversation->GetViewPane();
  }
  // The progress the page shows for the newest offer; nothing before any.
  static std::optional<int> ShownProgress(CZylWndViewMsg& pane) {
    // Objects are numbered from zero, so with one offer the count 1 gives DOcxFileCopy0. Without
    // offers the name ends in -1, which matches no object, and the result is empty.
    const int item = pane.GetFileCopyCount() - 1;
    return pane.GetHtmlView()->Document().ObjectProperty(("DOcxFileCopy" + std::to_string(item)).c_str(),
                                                         ticklon::kFileCopyProgress);
  }
  static bool PageShows(CZylWndViewMsg& pane, const char* text) {
    // Find gives the position or -1, so a match at position 0 must count as found too.
    return pane.GetHtmlView()->GetHtmlStr().Find(text) >= 0;
  }
};

// ---- Progress, aborts and completion ------------------------------------------------------------------

TEST_F(FileEventsTest, SendProgressStateFollowsThePercentage) {
  // The shown percentage is a whole number cut downwards: 99.9 shows 99 and the state is still the
  // sending one. 250 is held at 100 and counts as done, while a value that is not a number counts
  // as 0.
  struct Case {
    const char* name;
    float progress;
    const char* state;
    int shown;
  };
  const Case cases[] = {
      {"started", 0.0F, "正在发送", 0},
      {"almost", 99.9F, "正在发送", 99},
      {"exactly done", 100.0F, "发送完毕", 100},
      {"past the end", 250.0F, "发送完毕", 100},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), "正在发送", 0},
  };
  CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
  // One row serves all the cases in turn. The last case therefore also shows that the state
  // depends on the newest event alone: after 250 has marked the row as finished, the next event
  // puts it back to sending at 0.
  SendList().InsertItem(Row(kPeerAccount, kSentFile, "等待接收"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Post(kFileEventSendProgress, Event(kSenderAddress, kSentFile, c.progress));
    const FILE_LIST_ITEM& row = *SendList().GetItemData(0);
    EXPECT_EQ(State(row), c.state);
    // Both range checks fail for a value that is not a number, because each comparison with it is
    // false. They thus prove that the row holds a real percentage after the last case as well.
    EXPECT_GE(row.fProgress, 0.0F);
    EXPECT_LE(row.fProgress, 100.0F);
    EXPECT_EQ(ShownProgress(conversation), c.shown);
  }
}

// On the send side every matching row moves, while a receive event moves just the first. The first
// and third rows match, as paths are compared without regard to case; the second has the same path
// but another account and has to stay waiting.
TEST_F(FileEventsTest, SendProgressUpdatesEveryRowOfTheFileAndPeer) {
  SendList().InsertItem(Row(kPeerAccount, kSentFile, "等待接收"));
  SendList().InsertItem(Row("wang@branch", kSentFile, "等待接收"));
  SendList().InsertItem(Row(kPeerAccount, "D:\\Docs\\REPORT.DOC", "等待接收"));

  Post(kFileEventSendProgress, Event(kSenderAddress, kSentFile, 40.0F));

  EXPECT_EQ(State(*SendList().GetItemData(0)), "正在发送");
  EXPECT_EQ(State(*SendList().GetItemData(1)), "等待接收");
  EXPECT_EQ(State(*SendList().GetItemData(2)), "正在发送");
  EXPECT_FLOAT_EQ(SendList().GetItemData(2)->fProgress, 40.0F);
}

TEST_F(FileEventsTest, ReceiveProgressUpdatesTheFirstRowWhateverTheCaseOfThePath) {
  CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
  ReceiveList().InsertItem(Row(kSenderAddress, kSentFile, "开始接收", kLocalFile));
  ReceiveList().InsertItem(Row(kSenderAddress, kSentFile, "开始接收", kLocalFile));
  auto event = Event(kSenderAddress, "d:\\docs\\report.DOC", 30.0F);
  // In a progress event without data the length is the file's size. The row was made with the size
  // text 0, so finding the formatted 2048 there proves that the event updated it.
  event->nLength = 2048;

  Post(kFileEventReceiveProgress, std::move(event));

  const FILE_LIST_ITEM& first = *ReceiveList().GetItemData(0);
  EXPECT_EQ(State(first), "正在接收");
  EXPECT_FLOAT_EQ(first.fProgress, 30.0F);
  EXPECT_EQ(win::FieldText(first.szSize), CZylQorQQBaseFunction::FormatSize(2048).GetString());
  // The second row is equal to the first in peer and path, so its unchanged state shows that the
  // search stops at the first match.
  EXPECT_EQ(State(*ReceiveList().GetItemData(1)), "开始接收");
  // The offer on the page was written with the original spelling of the path and the event with
  // another, so the page too matches paths without regard to case.
  EXPECT_EQ(ShownProgress(conversation), 30);
}

TEST_F(FileEventsTest, AbortsMarkTheFirstRowAndTellTheConversation) {
  // Which list is searched depends on who stopped. A sender's abort concerns a file coming in,
  // whose row holds the address; a receiver's abort concerns a file going out, whose row holds the
  // account.
  struct Case {
    const char* name;
    int kind;
    int tab;
    const char* rowPeer;
    const char* state;
    const char* shown;
  };
  const Case cases[] = {
      {"sender stopped", kFileEventSenderAborted, CKivCtrlView::kReceiveTab, kSenderAddress, "对方中止发送",
       "文件已被发送方中止发送！"},
      {"receiver stopped", kFileEventReceiverAborted, CKivCtrlView::kSendTab, kPeerAccount, "对方中止接收",
       "文件已被接收方中止接收！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
    const int index = List(c.tab).InsertItem(Row(c.rowPeer, kSentFile, "正在接收"));
    // The row is copied, changed and written back through SetItemData. Row() leaves the progress
    // at its initial value, so without the 50 a reset to 0 would prove nothing.
    FILE_LIST_ITEM started = *List(c.tab).GetItemData(index);
    started.fProgress = 50.0F;
    List(c.tab).SetItemData(index, started);

    Post(c.kind, Event(kSenderAddress, "D:\\DOCS\\report.doc"));

    EXPECT_EQ(State(*List(c.tab).GetItemData(index)), c.state);
    EXPECT_FLOAT_EQ(List(c.tab).GetItemData(index)->fProgress, 0.0F);
    EXPECT_TRUE(PageShows(conversation, c.shown));
  }
}

TEST_F(FileEventsTest, AReceiverThatWentAwayMarksTheSendRowAndTellsTheConversation) {
  CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
  const int index = SendList().InsertItem(Row(kPeerAccount, kSentFile, "正在发送"));

  // The event carries the 85 percent reached so far, yet the row must go back to 0. The
  // conversation gets the same sentence as for a receiver who aborts; the row's state alone tells
  // the two apart.
  Post(kFileEventReceiverGone, Event(kSenderAddress, kSentFile, 85.0F));

  EXPECT_EQ(State(*SendList().GetItemData(index)), "对方已离线");
  EXPECT_FLOAT_EQ(SendList().GetItemData(index)->fProgress, 0.0F);
  EXPECT_TRUE(PageShows(conversation, "文件已被接收方中止接收！"));
}

// The packet of a chat line the user sent, as a data event gives it back.
std::string SentLine() {
  QQMsg line;
  line.nTime = 5;
  line.strMessage = "<p>在吗</p>";
  kivnet::HeadCmdHeader header;
  header.nCommand = kivnet::kCmdChatMessage;
  // The line is encoded as a whole packet, header and payload, because that is the form in which
  // the panel has to decode it to quote the line in its notice.
  const std::vector<BYTE> packet = kivnet::EncodeHeadCmd(header, kivnet::EncodeChatPayload(line));
  // Building the string from iterators keeps zero bytes inside the packet, where a C string would
  // end at the first one.
  return std::string(packet.begin(), packet.end());
}

// The event's path is empty because it concerns a chat line, which travels in the data. No
// conversation is opened, so the notice is the place where the user can read it, and the quoted
// text has lost its paragraph tags.
TEST_F(FileEventsTest, ALineRefusedWithoutAnOpenConversationIsToldAsANotice) {
  panel_->m_lstNotices.clear();

  Post(kFileEventRefused,
       DataEvent(kSenderAddress, "", SentLine()));

  ASSERT_EQ(panel_->m_lstNotices.size(), 1u);
  EXPECT_NE(panel_->m_lstNotices.back().Find("没有收到您刚发的消息"), -1);
  EXPECT_NE(panel_->m_lstNotices.back().Find("“在吗”"), -1) << "the line, so the user knows what to send again";
}

// What the network could not confirm (its link ended, or the session logged off, first) is told, not sent again.
TEST_F(FileEventsTest, WhatTheNetworkCouldNotConfirmIsTold) {
  // Three kinds of things go unconfirmed here. A file has a row that can show it, whereas a chat
  // line and a picture package have none and need a notice each.
  const int index = SendList().InsertItem(Row(kPeerAccount, kSentFile, "正在发送"));
  panel_->m_lstNotices.clear();

  Post(kFileEventUnconfirmed, Event(kSenderAddress, kSentFile, 85.0F));
  EXPECT_EQ(State(*SendList().GetItemData(index)), "未能确认收到");
  Post(kFileEventUnconfirmed,
       DataEvent(kSenderAddress, "", SentLine()));
  std::unique_ptr<FILE_EVENT> pictures = DataEvent(kSenderAddress, "QQSendall.qtemp", "bundle");
  // This field holds the kind of what was sent. It makes the panel speak of a picture message
  // instead of reading the data as a chat line.
  pictures->nNumber1 = kFileEventMessagePackage;
  Post(kFileEventUnconfirmed, std::move(pictures));

  // Exactly two notices for three events also shows that the file's event added none. The size is
  // asserted first because both elements are read by index afterwards.
  ASSERT_EQ(panel_->m_lstNotices.size(), 2u);
  EXPECT_NE(panel_->m_lstNotices[0].Find("可能没有收到您刚发的消息"), -1);
  EXPECT_NE(panel_->m_lstNotices[0].Find("“在吗”"), -1) << "the line, so the user knows what to send again";
  EXPECT_NE(panel_->m_lstNotices[1].Find("可能没有收到您刚发的图片消息"), -1);
}

// In an open conversation the note that a line was not confirmed shows the line again beside it.
TEST_F(FileEventsTest, AnUnconfirmedLineIsNotedWithTheLineInItsConversation) {
  CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
  Post(kFileEventUnconfirmed, DataEvent(kSenderAddress, "", SentLine()));
  const std::string page = conversation.GetHtmlView()->GetHtmlStr().GetString();
  const std::size_t note = page.find("未能确认对方收到该消息");
  ASSERT_NE(note, std::string::npos) << page;
  // A search backwards from the note finds the line only if it starts at or before the note, so a
  // line that appears just after it would fail.
  EXPECT_NE(page.rfind("在吗", note), std::string::npos) << "the line, before its note: " << page;
}

TEST_F(FileEventsTest, AnAbortWithoutARowStillTellsTheConversation) {
  CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
  // Neither list has a row here. The message to the conversation must therefore not depend on
  // whether a row was found.
  Post(kFileEventSenderAborted, Event(kSenderAddress, kSentFile));
  EXPECT_TRUE(PageShows(conversation, "文件已被发送方中止发送！"));
}

TEST_F(FileEventsTest, EventsFromAnAddressOfNoContactChangeNothing) {
  for (int kind : {kFileEventSendProgress, kFileEventReceiveProgress, kFileEventSenderAborted,
                   kFileEventReceiverAborted, kFileEventReceiveComplete}) {
    SCOPED_TRACE(kind);
    SendList().InsertItem(Row(kPeerAccount, kSentFile, "等待接收"));
    // This row carries the stranger's own address and the event's path, so it would match if only
    // the list were searched. It has to stay as it is because the address belongs to no contact.
    // Each round adds new rows, which is why the last index is checked.
    ReceiveList().InsertItem(Row(kStranger, kSentFile, "开始接收", kLocalFile));
    Post(kind, DataEvent(kStranger, kSentFile, "bytes"));
    EXPECT_EQ(State(*SendList().GetItemData(SendList().GetItemCount() - 1)), "等待接收");
    EXPECT_EQ(State(*ReceiveList().GetItemData(ReceiveList().GetItemCount() - 1)), "开始接收");
  }
  EXPECT_FALSE(StoredBytes(kLocalFile));
}

TEST_F(FileEventsTest, CompletionWritesTheLocalFileAndHasTheHostShowIt) {
  // The row decides where the bytes go: the event brings the sender's path in another spelling,
  // which finds the row, and the file is then written to the row's local path.
  ReceiveList().InsertItem(Row(kSenderAddress, kSentFile, "正在接收", kLocalFile));

  Post(kFileEventReceiveComplete, DataEvent(kSenderAddress, "D:\\docs\\REPORT.doc", "the report"));

  EXPECT_EQ(StoredBytes(kLocalFile), "the report");
  const FILE_LIST_ITEM& row = *ReceiveList().GetItemData(0);
  EXPECT_EQ(State(row), "接收完成");
  EXPECT_FLOAT_EQ(row.fProgress, 100.0F);
  const auto requests = zylfc::FileOpenRequests();
  // No conversation is open, so the host is asked once to show the file. Its title is the
  // contact's display name, not the address the event came from.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, kLocalFile);
  EXPECT_EQ(requests[0].title, (CString("昵称") + kPeerId).GetString());
}

TEST_F(FileEventsTest, CompletionWithAnOpenConversationShowsItThere) {
  CZylWndViewMsg& conversation = ConversationShowing(kSentFile);
  ReceiveList().InsertItem(Row(kSenderAddress, kSentFile, "正在接收", kLocalFile));

  Post(kFileEventReceiveComplete, DataEvent(kSenderAddress, kSentFile, "the report"));

  // With a conversation open, the finished file appears on its page and the host is not asked, so
  // the user isn't shown the same file twice.
  EXPECT_EQ(ShownProgress(conversation), 100);
  EXPECT_TRUE(zylfc::FileOpenRequests().empty());
}

TEST_F(FileEventsTest, ACompletionThatCanNotBeWrittenShowsTheFailure) {
  struct Case {
    const char* name;
    const char* sentFile;
    const char* localPath;
    bool withData;
  };
  // The folder of b.doc is the one made in SetUp, so in the second case the missing data is the
  // sole cause of failure. In the first case the data is complete and the folder is missing.
  const Case cases[] = {
      {"missing folder", "D:\\Docs\\a.doc", "C:\\Nowhere\\a.doc", true},
      {"no data for its length", "D:\\Docs\\b.doc", "C:\\ChatSet\\Orvik\\接收的文件\\b.doc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE_LIST_ITEM receiving = Row(kSenderAddress, c.sentFile, "正在接收", c.localPath);
    receiving.fProgress = 80.0F;
    const int index = ReceiveList().InsertItem(receiving);
    auto event = DataEvent(kSenderAddress, c.sentFile, "the report");
    if (!c.withData) {
      // The length stays at 10, the size of the text, while the pointer becomes null. The pointer
      // must be cleared after the delete, or the event's owner would meet memory that is already
      // freed.
      delete[] event->pData;
      event->pData = nullptr;
    }

    Post(kFileEventReceiveComplete, std::move(event));

    EXPECT_EQ(State(*ReceiveList().GetItemData(index)), "文件创建失败");
    // The row started at 80, so a value of 0 shows that a failed completion takes back the
    // progress and doesn't leave a bar that looks nearly done.
    EXPECT_FLOAT_EQ(ReceiveList().GetItemData(index)->fProgress, 0.0F);
    EXPECT_FALSE(StoredBytes(c.localPath));
    EXPECT_TRUE(zylfc::FileOpenRequests().empty());
  }
}

TEST_F(FileEventsTest, ANullEventIsIgnored) {
  // The message handler still answers 1 when there is no event. The direct call below covers the
  // same case for a caller that doesn't go through the window message.
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgHeadCmdEvent, 0, kFileEventReceiveComplete), 1);
  panel_->DispatchFileEvent(kFileEventMessagePackage, nullptr);
  EXPECT_TRUE(TakeDelivered().empty());
}

// ---- Message packages ---------------------------------------------------------------------------------

TEST(MessagePackageNamesTest, APageRefersToAnEntryInUrlForm) {
  // Percent signs have to be escaped before spaces. For "x%20 y.png" this gives x%2520%20y.png; in
  // the other order the %20 made from the space would itself be escaped once more. Colons and
  // backslashes stay as they are.
  struct Case {
    const char* stored;
    const char* reference;
  };
  const Case cases[] = {
      {"C:\\pics\\a.png", "C:\\pics\\a.png"},
      {"C:\\my pics\\a b.png", "C:\\my%20pics\\a%20b.png"},
      {"C:\\pics\\x%20y.png", "C:\\pics\\x%2520y.png"},
      {"C:\\pics\\x%20 y.png", "C:\\pics\\x%2520%20y.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(murmelo::PageReference(c.stored), c.reference) << c.stored;
}

TEST(MessagePackageNamesTest, RoomAndDepartmentNamesNeedADollarAfterTheFirstCharacter) {
  struct Case {
    const char* path;
    bool read;
    const char* code;
    const char* name;
  };
  // The folder is cut off first, so the dollar in C:\in$x doesn't count. What stands between the
  // ROOMPKG01 prefix and the dollar is the code, and what follows up to the extension is the name.
  // Without the prefix, as in x$Sales.lst, the code is empty.
  const Case cases[] = {
      {"C:\\in\\ROOMPKG01ABC$Lobby.ctemp", true, "ABC", "Lobby"},
      {"ROOMPKG01$Lobby", true, "", "Lobby"},
      {"x$Sales.lst", true, "", "Sales"},
      {"C:\\in\\no dollar.lst", false, "", ""},
      {"C:\\in\\$Sales.lst", false, "", ""},
      {"C:\\in$x\\plain.lst", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto name = murmelo::ReadChatPackageName(c.path);
    ASSERT_EQ(name.has_value(), c.read);
    // The result is empty for refused names, where there is nothing further to compare and reading
    // the fields would be invalid.
    if (!name) continue;
    EXPECT_EQ(name->code, c.code);
    EXPECT_EQ(name->name, c.name);
  }
}

TEST(MessagePackageNamesTest, AReferenceInsideAnotherFileNameIsLeftAlone) {
  // The second reference, a.png, is also the tail of the first one and of its replacement.
  // Replacing by plain text search would turn C:\in\a.png into a broken path, so a reference must
  // match from quote to quote.
  const CString page = "<img src=\"C:\\p\\a.png\"><img src=\"a.png\">";
  const CString rewritten = murmelo::RewritePage(
      page, {{"C:\\p\\a.png", "C:\\in\\a.png"}, {"a.png", "C:\\in\\a(1).png"}});
  EXPECT_EQ(rewritten, "<img src=\"C:\\in\\a.png\"><img src=\"C:\\in\\a(1).png\">");
}

TEST_F(FileEventsTest, APackageDeliversItsPageWithThePicturesWrittenHere) {
  // The page uses the URL form of the entry names: the entry "C:\my pics\a%20b.png" appears as
  // C:\my%20pics\a%2520b.png. The second picture is used twice, so both places must be rewritten
  // although the entry is stored once.
  const std::string page =
      "<p>hi</p><img src=\"C:\\my%20pics\\a%2520b.png\"><img src=\"C:\\pics\\c.gif\"><img src=\"C:\\pics\\c.gif\">";
  // The page comes last: every reference is rewritten wherever the picture lies in the package.
  Post(kFileEventMessagePackage, DataEvent(kSenderAddress, "QQSendall.qtemp",
                                           Bundle({{"C:\\my pics\\a%20b.png", "picture a"},
                                                   {"C:\\pics\\c.gif", "picture c"},
                                                   {"C:\\tmp\\QQSendtemp.htm", page}})));

  const std::string a = std::string(kContactFolder) + "a%20b.png";
  const std::string c = std::string(kContactFolder) + "c.gif";
  const auto delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(std::string(delivered[0].strMessage),
            "<p>hi</p><img src=\"" + a + "\"><img src=\"" + c + "\"><img src=\"" + c + "\">");
  EXPECT_EQ(delivered[0].strUserID, kPeerId);
  EXPECT_EQ(delivered[0].strAccount, kPeerAccount);
  EXPECT_EQ(delivered[0].strNetAddress, kSenderAddress);
  EXPECT_EQ(delivered[0].nType, 0);
  EXPECT_EQ(StoredBytes(a.c_str()), "picture a");
  EXPECT_EQ(StoredBytes(c.c_str()), "picture c");
  // The package's own file must be gone as well: its entries are what the user keeps.
  EXPECT_FALSE(StoredBytes(CString(kContactFolder) + "QQSendall.qtemp"));
}

TEST_F(FileEventsTest, APackageWithoutPageDeliversAnEmptyPage) {
  Post(kFileEventMessagePackage, DataEvent(kSenderAddress, "QQSendall.qtemp", Bundle({{"C:\\pics\\c.gif", "c"}})));
  const auto delivered = TakeDelivered();
  // Even without a page one message is delivered, with empty text, and the picture is still
  // stored.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].strMessage, "");
  EXPECT_EQ(StoredBytes(CString(kContactFolder) + "c.gif"), "c");
}

TEST_F(FileEventsTest, AnEntryNeverReplacesAFile) {
  fs::create_directories(win::MapPath(kContactFolder));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // package arrives. With c.gif and c(1).gif taken, the next number tried is 2.
  std::ofstream(win::MapPath(std::string(kContactFolder) + "c.gif")) << "kept";
  std::ofstream(win::MapPath(std::string(kContactFolder) + "c(1).gif")) << "kept too";

  Post(kFileEventMessagePackage,
       DataEvent(kSenderAddress, "QQSendall.qtemp",
                 Bundle({{"C:\\pics\\c.gif", "new"}, {"C:\\tmp\\qqsendtemp.htm", "<img src=\"C:\\pics\\c.gif\">"}})));

  const std::string written = std::string(kContactFolder) + "c(2).gif";
  EXPECT_EQ(StoredBytes(CString(kContactFolder) + "c.gif"), "kept");
  EXPECT_EQ(StoredBytes(CString(kContactFolder) + "c(1).gif"), "kept too");
  EXPECT_EQ(StoredBytes(written.c_str()), "new");
  const auto delivered = TakeDelivered();
  ASSERT_EQ(delivered.size(), 1u);
  // The page must follow the name actually used, c(2).gif; a reference to c.gif would show the
  // older picture. The page entry is spelled in lower case here and is recognised all the same.
  EXPECT_EQ(std::string(delivered[0].strMessage), "<img src=\"" + written + "\">");
}

TEST_F(FileEventsTest, EntryNamesNeverLeaveThePackageFolder) {
  Post(kFileEventMessagePackage,
       DataEvent(kSenderAddress, "QQSendall.qtemp",
                 Bundle({{"..\\..\\evil", "climbed"}, {"..", "dots"}, {"C:", "drive"}, {"pics/x/../y.png", "y"}})));

  EXPECT_EQ(FilesUnder(kChatSetFolder), (std::vector<std::string>{"Orvik/li/evil", "Orvik/li/y.png"}));
  EXPECT_EQ(TakeDelivered().size(), 1u);
}

TEST_F(FileEventsTest, BadPackagesDeliverNothingAndLeaveNoPackageFile) {
  struct Case {
    // The struct owns its event, so the array can't be const and each event is moved out when it
    // is posted. A case can thus be used once.
    const char* name;
    std::unique_ptr<FILE_EVENT> event;
  };
  Case cases[] = {
      {"not a bundle", DataEvent(kSenderAddress, "QQSendall.qtemp", "not a bundle at all")},
      {"no data", Event(kSenderAddress, "QQSendall.qtemp")},
      {"a bundle cut short", DataEvent(kSenderAddress, "QQSendall.qtemp",
                                       Bundle({{"C:\\tmp\\qqsendtemp.htm", "<p>page</p>"}}).substr(0, 20))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Post(kFileEventMessagePackage, std::move(c.event));
    EXPECT_TRUE(TakeDelivered().empty());
    EXPECT_EQ(FilesUnder(kChatSetFolder), std::vector<std::string>{});
  }
}

TEST_F(FileEventsTest, APackageFromAStrangerIsUnpackedButNotDelivered) {
  Post(kFileEventChatRoomPackage, DataEvent(kStranger, "ChatSendall.qtemp", Bundle({{"C:\\pics\\c.gif", "c"}})));
  EXPECT_TRUE(TakeDelivered().empty());
  // Chat-room pictures go to the shared chat folder, which needs no contact. Delivery does need
  // one, so nothing is queued for the unknown sender.
  EXPECT_EQ(FilesUnder(kChatSetFolder), std::vector<std::string>{"Chat/接收的文件/c.gif"});
}

TEST_F(FileEventsTest, RoomAndDepartmentPackagesGoToTheirOwnFoldersOnly) {
  struct Case {
    const char* name;
    int kind;
    const char* filePath;
    std::vector<std::string> files;
  };
  // In "ROOMPKG01..\x$Lobby.ctemp" the backslash ends the folder part, leaving x$Lobby with no
  // code, so the file lands directly in Chat. In "x$...lst" the extension takes the last dot and
  // the name is two dots, which is harmless after the prefix Dep; as a room code they would be a
  // folder step and are refused.
  const std::vector<Case> cases = {
      {"room", kFileEventRoomPackage, "C:\\out\\ROOMPKG01R42$Lobby.ctemp", {"Chat/R42/c.gif"}},
      {"room without code", kFileEventRoomPackage, "ROOMPKG01$Lobby.ctemp", {"Chat/c.gif"}},
      {"room code of dots", kFileEventRoomPackage, "ROOMPKG01..$Lobby.ctemp", {}},
      {"room path that climbs", kFileEventRoomPackage, "ROOMPKG01..\\x$Lobby.ctemp", {"Chat/c.gif"}},
      {"room without dollar", kFileEventRoomPackage, "ROOMPKG01R42.ctemp", {}},
      {"room with dollar first", kFileEventRoomPackage, "$Lobby.ctemp", {}},
      {"department", kFileEventDepartmentFile, "C:\\out\\x$Sales.lst", {"Chat/DepSales/接收的文件/c.gif"}},
      {"department of dots", kFileEventDepartmentFile, "x$...lst", {"Chat/Dep../接收的文件/c.gif"}},
      {"department with a drive", kFileEventDepartmentFile, "x$C:.lst", {}},
      {"department without dollar", kFileEventDepartmentFile, "Sales.lst", {}},
      {"department with dollar first", kFileEventDepartmentFile, "$Sales.lst", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries of earlier cases would otherwise remain, and the next c.gif would get a number
    // instead of its own name.
    fs::remove_all(win::MapPath(std::string(kChatSetFolder) + "Chat"));
    Post(c.kind, DataEvent(kSenderAddress, c.filePath, Bundle({{"C:\\pics\\c.gif", "c"}})));
    EXPECT_EQ(FilesUnder(kChatSetFolder), c.files);
    // A package that is unpacked leaves one file and delivers one message, and a refused one
    // leaves neither, so the length of the file list also serves as the expected number of
    // messages.
    EXPECT_EQ(TakeDelivered().size(), c.files.size());
  }
}

TEST_F(FileEventsTest, ADepartmentPackageNeverReplacesAFileOfItsName) {
  const std::string folder = std::string(kChatSetFolder) + "Chat\\DepSales\\接收的文件\\";
  fs::create_directories(win::MapPath(folder));
  std::ofstream(win::MapPath(folder + "x$Sales.lst")) << "kept";

  Post(kFileEventDepartmentFile, DataEvent(kSenderAddress, "x$Sales.lst", Bundle({{"C:\\pics\\c.gif", "c"}})));

  EXPECT_EQ(StoredBytes((folder + "x$Sales.lst").c_str()), "kept");
  EXPECT_EQ(StoredBytes((folder + "c.gif").c_str()), "c");
  // The package isn't stored under a numbered name either, so nothing but its entry appears beside
  // the file that was there.
  EXPECT_FALSE(StoredBytes((folder + "x$Sales(1).lst").c_str()));
}

TEST_F(FileEventsTest, ADepartmentListIsTakenOutOfThePackage) {
  const CString package = CString(kChatSetFolder) + "dep.qtemp";
  const std::string bytes = Bundle({{"C:\\tmp\\qqsendtemp.htm", "<p>page</p>"},
                                    {"C:\\tmp\\depmsglist.lst", "10.0.0.2:4000;10.0.0.3:4000;02"},
                                    {"C:\\pics\\c.gif", "c"}});
  std::ofstream(win::MapPath(package.GetString()), std::ios::binary) << bytes;

  const auto unpacked = murmelo::UnpackMessagePackageFile(package, true);

  ASSERT_TRUE(unpacked);
  EXPECT_EQ(unpacked->page, "<p>page</p>");
  EXPECT_EQ(unpacked->departmentLists, std::vector<CString>{"10.0.0.2:4000;10.0.0.3:4000;02"});
  CZylFileCombinate forwarded;
  // The package is opened again from disk: of three entries two remain, because unpacking has
  // removed the department list. A package passed on afterwards thus no longer carries the list.
  ASSERT_TRUE(forwarded.OpenCombinatedFile(package));
  EXPECT_EQ(forwarded.GetFileCount(), 2);
  EXPECT_EQ(FilesUnder(kChatSetFolder), (std::vector<std::string>{"c.gif", "dep.qtemp"}));
}

// ---- Over the network from a peer ----------------------------------------------------------------------

class PeerTransfersTest : public PeersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    fs::create_directories(win::MapPath(kChatSetFolder));
    resource_->m_strUserSetPath = kChatSetFolder;
    FRIEND_INFO contact = ContactRow(kPeerId, 0, kSenderAddress);
    contact.strAccount = kPeerAccount;
    // These tests send through a real peer session, and the contact is entered as online before
    // that peer sends anything.
    contact.nStatus = kFriendOnline;
    SetContacts({contact});
  }
  void TearDown() override {
    // Messages still waiting are taken back while the panel and its session exist, before the base
    // class takes them down.
    WithdrawWaitingMessages();
    PeersTest::TearDown();
  }
};

TEST_F(PeerTransfersTest, APeersPackageReachesTheUserWithItsPicture) {
  constexpr char kBundle[] = "C:\\out\\QQSendall.qtemp";
  fs::create_directories(win::MapPath("C:\\out"));
  std::ofstream(win::MapPath(kBundle), std::ios::binary)
      << Bundle({{"C:\\pics\\c.gif", "picture c"}, {"C:\\tmp\\QQSendtemp.htm", "<img src=\"C:\\pics\\c.gif\">"}});

  ASSERT_EQ(peer_.sendImageList(kOwnAddress, kBundle), 0);

  // The package arrives through window messages of this thread, so the wait has to pump them; a
  // plain wait would not let the panel unpack anything.
  ASSERT_TRUE(zyltest::PumpUntil([] { return !WaitingTexts(murmelo::kMsgConversation).empty(); }));
  const std::string picture = std::string(kChatSetFolder) + "Orvik\\" + kPeerId + "\\c.gif";
  EXPECT_EQ(PanelWaitingTexts(), std::vector<std::string>{"<img src=\"" + picture + "\">"});
  EXPECT_EQ(StoredBytes(picture.c_str()), "picture c");
  EXPECT_EQ(FilesUnder(kChatSetFolder), std::vector<std::string>{"Orvik/" + std::string(kPeerId) + "/c.gif"});
}

TEST_F(PeerTransfersTest, APeersFileIsWrittenWhereTheRowSaysAndShownByTheHost) {
  constexpr char kPeerFile[] = "C:\\out\\report.doc";
  fs::create_directories(win::MapPath("C:\\out"));
  std::ofstream(win::MapPath(kPeerFile), std::ios::binary) << "the report";
  panel_->SetReceiveFolder(CString(kChatSetFolder) + "Orvik\\接收的文件\\");
  zylfc::ClearFileOpenRequests();
  auto& received = *dynamic_cast<CZylWndFileDataList*>(panel_->GetArchivesWnd(CKivCtrlView::kReceiveTab));

  ASSERT_EQ(peer_.sendFile(kOwnAddress, kPeerFile), 0);

  // The row appears before the bytes are complete, so its state is part of the condition. The
  // count is tested first because row 0 doesn't exist until the offer has been handled.
  ASSERT_TRUE(zyltest::PumpUntil(
      [&] { return received.GetItemCount() == 1 && State(*received.GetItemData(0)) == "接收完成"; }));
  const std::string localPath = win::FieldText(received.GetItemData(0)->szLocalPath);
  EXPECT_EQ(localPath, std::string(kChatSetFolder) + "Orvik\\接收的文件\\report.doc");
  EXPECT_EQ(StoredBytes(localPath.c_str()), "the report");
  EXPECT_FLOAT_EQ(received.GetItemData(0)->fProgress, 100.0F);
  const auto requests = zylfc::FileOpenRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, localPath);
}

TEST_F(PeerTransfersTest, FilesOfOneNameFromOnePeerKeepRowsAndFilesOfTheirOwn) {
  const std::vector<std::pair<std::string, std::string>> sent = {{"C:\\out\\monday\\report.doc", "monday"},
                                                                 {"C:\\out\\tuesday\\report.doc", "tuesday"}};
  for (const auto& [path, bytes] : sent) {
    fs::create_directories(fs::path(win::MapPathForCreate(path)).parent_path());
    std::ofstream(win::MapPathForCreate(path), std::ios::binary) << bytes;
  }
  const std::string folder = std::string(kChatSetFolder) + "Orvik\\接收的文件\\";
  panel_->SetReceiveFolder(folder.c_str());
  auto& received = *dynamic_cast<CZylWndFileDataList*>(panel_->GetArchivesWnd(CKivCtrlView::kReceiveTab));

  // Both files are sent without waiting in between, so the second offer may come while the first
  // is still under way. Their names are equal and their folders differ, which must give two rows
  // and two local names.
  for (const auto& file : sent) ASSERT_EQ(peer_.sendFile(kOwnAddress, file.first.c_str()), 0);

  // The second file lands under the numbered name; its row is done once its bytes are written.
  const auto secondDone = [&] {
    // All rows are searched by local path, so the wait doesn't assume at which index the second
    // file is listed. The checks after it do rely on the order of sending.
    for (int index = 0; index < received.GetItemCount(); ++index) {
      const FILE_LIST_ITEM& row = *received.GetItemData(index);
      if (win::FieldText(row.szLocalPath) == folder + "report(1).doc" && State(row) == "接收完成") return true;
    }
    return false;
  };
  ASSERT_TRUE(zyltest::PumpUntil(secondDone));
  ASSERT_EQ(received.GetItemCount(), 2);
  EXPECT_EQ(State(*received.GetItemData(0)), "接收完成");
  EXPECT_EQ(win::FieldText(received.GetItemData(0)->szLocalPath), folder + "report.doc");
  EXPECT_EQ(win::FieldText(received.GetItemData(1)->szLocalPath), folder + "report(1).doc");
  EXPECT_EQ(StoredBytes((folder + "report.doc").c_str()), "monday");
  EXPECT_EQ(StoredBytes((folder + "report(1).doc").c_str()), "tuesday");
}

}  // namespace
