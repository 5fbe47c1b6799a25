// The compose pane of a conversation with a peer on the in-process network: how a typed message leaves
// (directly, as a picture bundle, into the offline queue and on to the relay), the typing notice, quick
// replies and the peer ids it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "conversation/ChatView.h"
#include "conversation/InsertRecordDlg.h"
#include "conversation/TSHtmlEditCtrl.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "conversation/WndSendMsg.h"
#include "dialogs/FindDepDlg.h"
#include "dialogs/SearchMainDlg.h"
#include "murmelo_test_support.h"
#include "peers_test_support.h"
#include "session/DisplayLock.h"
#include "ticklon/TransmitPacket.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylFileCombinate.h"

namespace {

// Windows paths as the program sees them; win::MapPath turns them into places on disk, and the
// tests write to those same places through root_ / "c/...". Both end in a backslash because file
// names are appended directly, as in kPeerFolder + "UnsentRecord.rcd".
constexpr char kUserSettings[] = "C:\\ZylQor\\users\\000001\\001001000001\\ChatSet\\";
constexpr char kPeerFolder[] = "C:\\ZylQor\\users\\000001\\001001000001\\ChatSet\\Orvik\\001001000002\\";

// A peer with a window, which keeps the message packages (bundles) posted to it: name and bytes.
class PackagePeer : public NamedPeer {
 public:
  // The window comes before Connect, which hands its handle to the network. The user data is set
  // after CreateWindowExA returns, so messages sent during creation find a null peer, which
  // WindowProc has to tolerate.
  PackagePeer(const char* netAddress, const char* userId, const char* account) : NamedPeer(netAddress, userId, account) {
    // A window class name can be registered once per process, while several tests build a
    // PackagePeer. The static makes the first construction register it and later ones reuse the
    // result.
    static const bool registered = [] {
      WNDCLASS windowClass{0, &PackagePeer::WindowProc, "ComposePaneTestPeer"};
      return ::RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    m_hWnd = ::CreateWindowExA(0, "ComposePaneTestPeer", "peer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // Leaves the network before the window goes, so that no package is posted to a destroyed handle,
  // or to a WindowProc whose user data points at a dead object.
  ~PackagePeer() override {
    SetNetFrameQQToNull();
    ::DestroyWindow(m_hWnd);
  }
  // Kept out of the constructor so that a test can assert the result; a send made before this call
  // has nobody to reach.
  bool Connect() { return ConnectServer(m_hWnd) != FALSE; }

  struct Package {
    std::string name;
    std::string bytes;
  };
  const std::vector<Package>& Packages() const { return m_packages; }

 private:
  // Runs when the test's thread dispatches messages, so a test has to pump before it looks at
  // Packages().
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != CKivNetwork::kMsgFileEvent) return ::DefWindowProcA(window, message, wParam, lParam);
    // Ownership is taken before the peer and the kind of event are looked at, so an event that is
    // not kept is freed too.
    const std::unique_ptr<FILE_EVENT> event = OwnFileEvent(wParam, lParam);
    auto* peer = reinterpret_cast<PackagePeer*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // The bytes are copied with their explicit length: a bundle is binary and may hold zero bytes,
    // and the event is freed when this function returns.
    if (peer && event && lParam == kFileEventMessagePackage)
      peer->m_packages.push_back({event->strFilePath.GetString(),
                                  std::string(reinterpret_cast<const char*>(event->pData),
                                              static_cast<std::size_t>(event->nLength))});
    return 0;
  }

  HWND m_hWnd = nullptr;
  std::vector<Package> m_packages;
};

class ComposePaneTest : public PeersTest {
 protected:
  static constexpr char kPicturePeerAddress[] = "10.0.0.3:4000";
  static constexpr char kPicturePeerId[] = "001001000003";

  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone; the wrapper stops this
    // one as well, before it uses members that may not be set.
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    std::filesystem::create_directories(root_ / "c/zylqor/users/000001/001001000001/ChatSet");
    resource_->m_strUserSetPath = kUserSettings;
    zylfc::SetSystemInformation(zylfc::kSystemInfoUserData, "C:\\ZylQor\\users\\000001\\001001000001");
    // With this bit off the relay is not asked to take the queue, so the upload tests need it on;
    // two tests clear it on purpose.
    panel_->m_nOptionBits |= CKivNetSession::kOptionOfflineRecords;
    // Drops whatever the base set-up made the relay record, so that packet counts cover the test's
    // own actions.
    relay_->packets.clear();
  }

  // The address decides the case. The default one is online and connected, "" gives an offline
  // peer, and an address nobody is connected at gives a peer that looks online but refuses the
  // message.
  FRIEND_INFO Peer(const char* netAddress = kPeerAddress) {
    FRIEND_INFO row = ContactRow(kPeerId, 1, netAddress);
    row.strAccount = kPeerAccount;
    row.nStatus = *netAddress ? kFriendOnline : kFriendOffline;
    return row;
  }

  // The compose pane of the peer's conversation, opened as the user opens it.
  CZylWndSendMsg& OpenPane(const char* userId = kPeerId) {
    // SetChatUser runs just for a newly made document. Opening a conversation that is still open
    // returns the same pane, with the offline queue it already has.
    int created = 0;
    conversation_ = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
        userId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, &created, 1));
    // ASSERT_NE can't be used here, since it needs a function that returns void.
    EXPECT_NE(conversation_, nullptr);
    if (created) conversation_->SetChatUser(userId);
    return conversation_->GetSendPane();
  }
  // Types the HTML into the pane's editor and sends it as the send button does.
  static void Send(CZylWndSendMsg& pane, const char* html) {
    pane.GetEditor()->SetHtmlStr(html);
    pane.OnSendMsg();
  }

  // What the peer heard once everything sent to it before has arrived.
  std::vector<NamedPeer::Heard> PeerHeard() {
    // Command 265 is sent as a marker: it raises the heard count even when the action under test
    // sent nothing, so a test can also show that no further message came. The marker itself does
    // not appear in Messages().
    const int before = peer_.m_nHeard;
    EXPECT_EQ(panel_->sendqqcmd(kPeerAddress, 265, 0), CKivNet_Send::kSendOk);
    EXPECT_TRUE(zyltest::WaitUntil([&] { return peer_.m_nHeard > before; }));
    return peer_.Messages();
  }
  // The conversation page's markup (the received pane shows the own messages too).
  std::string Page() const { return conversation_->GetViewPane().GetHtmlView()->GetHtmlStr().GetString(); }

  std::vector<std::vector<BYTE>> OfflineUploads() const {
    std::vector<std::vector<BYTE>> found;
    // Other packets to the relay are passed over, so the size of the result counts uploads of the
    // offline queue.
    for (const std::vector<BYTE>& packet : relay_->packets)
      if (ReadTransmitHeader(packet).nCommand == kCmdInsertOutLineByXml) found.push_back(packet);
    return found;
  }
  static std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    // The record grows until ClearNotices, so a test with several cases clears it before the step
    // whose notice it compares.
    for (const auto& notice : zylfc::RecordedNotices())
      if (notice.kind == zylfc::HostNotice::Kind::SystemMessage) texts.push_back(notice.text);
    return texts;
  }
  // A picture file in "C:\pictures"; its Windows path.
  std::string MakePicture(const std::string& name) {
    // The folder on disk and the returned path name the same place, one through root_ and one
    // through the mapped drive C.
    std::filesystem::create_directories(root_ / "c/pictures");
    WriteBmp(root_ / "c/pictures" / name, 2, 2, [](int, int) { return RGB(10, 20, 30); });
    return "C:\\pictures\\" + name;
  }
  static bool Exists(const std::string& windowsPath) {
    return std::filesystem::exists(win::MapPath(windowsPath));
  }

  // Borrowed from the open document. After CloseUserDocument it must not be used until OpenPane
  // has set it again.
  CZylChatView* conversation_ = nullptr;
};

// ---- Sending to an online peer ------------------------------------------------------------------------------

TEST_F(ComposePaneTest, AMessageReachesThePeerAndIsEchoedWithItsType) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  ASSERT_NE(pane.GetEditor(), nullptr);
  // The plain message has to go first: the page keeps earlier messages, so the question's mark
  // would still be found when the plain case checks that there is none.
  const struct {
    const char* name;
    bool question;
    int type;
    const char* text;
  } cases[] = {
      {"a message", false, 0, "你好"},
      {"a question", true, 11, "请问价格"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in each round, because a send clears the flag.
    pane.SetQuestionMode(c.question);
    Send(pane, c.text);
    const auto heard = PeerHeard();
    ASSERT_FALSE(heard.empty());
    // The peer keeps the messages of earlier rounds too, so the newest one is compared.
    EXPECT_EQ(heard.back().type, c.type);
    EXPECT_EQ(heard.back().text, c.text);
    EXPECT_NE(Page().find(c.text), std::string::npos) << "the own copy is shown";
    EXPECT_EQ(Page().find("问题已发出") != std::string::npos, c.question) << "the own copy is a question too";
    EXPECT_FALSE(pane.IsQuestionMode()) << "the flag is cleared after a send";
    EXPECT_EQ(pane.GetEditor()->GetSrcMsg(), "");
  }
}

TEST_F(ComposePaneTest, AMessageWaitsInTheEditorWhileTheLinkIsNotUp) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  // The case that takes the network down comes last, as nothing brings it up again. The first case
  // leaves the network up and fails on the server route alone.
  const struct {
    const char* name;
    int connectMode;
    bool connected;
    const char* notice;
  } cases[] = {
      {"the server connection carries the link and is not up", 1, true, "Kiv提示：\n直通车正在连接通讯中，请稍后再发!"},
      {"the messaging network is down", 0, false, "Kiv提示：\n直通车通讯连接处于断开状态!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    panel_->m_nConnectMode = c.connectMode;
    // The second case gets the known route back, so the missing network is the one cause left for
    // its notice.
    panel_->m_strRoute = c.connectMode == 1 ? "999999" : kRoute;  // a route the connection module doesn't know
    if (!c.connected) panel_->SetNetFrameQQToNull();
    Send(pane, "稍后");
    // Comparing whole vectors checks the count as well as the text: one notice for each refused
    // send.
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{c.notice});
    EXPECT_EQ(pane.GetEditor()->GetSrcMsg(), "稍后") << "the text stays";
  }
}

// Another send to the same peer at the same time (another copy of the program, the screen send) has its own page
// and bundle of the same names: this send neither sends nor deletes them, and leaves nothing of its own.
TEST_F(ComposePaneTest, APictureMessageGoesAsABundleOfThePageAndItsPicturesWrittenApartFromAnotherSends) {
  // The fixture's own peer has no window to receive packages, so this test brings one that has,
  // under another id and address.
  PackagePeer picturePeer(kPicturePeerAddress, kPicturePeerId, "zhou@branch");
  ASSERT_TRUE(picturePeer.Connect());
  FRIEND_INFO row = ContactRow(kPicturePeerId, 1, kPicturePeerAddress);
  row.strAccount = "zhou@branch";
  SetContacts({row});
  CZylWndSendMsg& pane = OpenPane(kPicturePeerId);
  CTSHtmlEditCtrl& editor = *pane.GetEditor();
  const CString folder = pane.GetPeerFolder();
  ASSERT_FALSE(folder.IsEmpty());
  const std::filesystem::path folderOnDisk = win::MapPath(folder.GetString());
  // Both decoys carry the names this send uses for its page and bundle. Their contents are
  // recognisable, so the comparison at the end notices an overwrite as well as a deletion.
  std::ofstream(folderOnDisk / "QQSendtemp.htm", std::ios::binary) << "another send's page";
  std::ofstream(folderOnDisk / "QQSendall.qtemp", std::ios::binary) << "another send's bundle";
  // A set, because directory_iterator gives the entries in no fixed order.
  const auto entries = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folderOnDisk)) names.insert(entry.path().filename());
    return names;
  };
  editor.SetHtmlStr("看图");
  ASSERT_EQ(editor.DropFiles({MakePicture("a.bmp").c_str(), MakePicture("b.bmp").c_str()}), 2);
  // Taken after the drop, which puts a.bmp and b.bmp into the peer folder. An earlier snapshot
  // would make these pictures look like files the send left behind.
  const std::set<std::string> before = entries();
  pane.OnSendMsg();

  // The package arrives as a window message on this thread, so the wait has to pump messages.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return !picturePeer.Packages().empty(); }));
  // A reference into the peer's vector, valid as long as no further package is added.
  const PackagePeer::Package& package = picturePeer.Packages().front();
  // The bundle travels under a bare file name, while the entries inside it carry full paths.
  EXPECT_EQ(package.name, "QQSendall.qtemp");
  // OpenCombinatedFile wants a file on disk. The temporary stream closes at the end of this
  // statement, so the bytes are written before the bundle is opened, and the place is outside the
  // peer folder, where it would upset entries().
  std::ofstream(root_ / "c/received.qtemp", std::ios::binary) << package.bytes;
  CZylFileCombinate bundle;
  ASSERT_TRUE(bundle.OpenCombinatedFile("C:\\received.qtemp"));
  std::vector<std::string> names;
  // GetNextFile moves the position on, and it becomes null after the last entry.
  for (POSITION position = bundle.GetFirstFilePosition(); position;) {
    CString name;
    bundle.GetNextFile(position, name);
    names.push_back(name.GetString());
  }
  ASSERT_EQ(names.size(), 3u);
  const std::string pageName = names[0];
  // Only the start and the end of the path are fixed; the folder between them is left open, since
  // the send picks a place apart from the decoy. The content read below tells this page from the
  // decoy.
  EXPECT_TRUE(pageName.starts_with(folder.GetString()) && pageName.ends_with("\\QQSendtemp.htm")) << pageName;
  // The pictures follow the page in the order they were dropped.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
            (std::vector<std::string>{std::string(folder.GetString()) + "a.bmp", std::string(folder.GetString()) + "b.bmp"}));
  char* data = nullptr;
  int length = 0, date = 0, time = 0;
  ASSERT_TRUE(bundle.ReadFile(pageName.c_str(), data, length, date, time));
  // ReadFile hands over an array the caller has to free. It is read by length below, not up to a
  // terminator.
  const std::unique_ptr<char[]> page(data);
  // rfind with position 0 matches at the very start or not at all, so 0 means that the page begins
  // with this text.
  EXPECT_EQ(std::string(page.get(), static_cast<std::size_t>(length)).rfind("看图<IMG src=\"file:///", 0), 0u);

  EXPECT_EQ(entries(), before) << "the send's own files are gone, the other send's stay";
  const auto bytes = [&](const char* name) {
    std::ifstream in(folderOnDisk / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes("QQSendtemp.htm"), "another send's page");
  EXPECT_EQ(bytes("QQSendall.qtemp"), "another send's bundle");
  EXPECT_TRUE(std::filesystem::is_directory(win::MapPath(std::string(folder.GetString()) + "发送的文件")));
  EXPECT_TRUE(std::filesystem::is_directory(win::MapPath(std::string(folder.GetString()) + "接收的文件")));
}

// ---- The offline queue -------------------------------------------------------------------------------------

TEST_F(ComposePaneTest, TheTwoHundredAndFirstOfflineLineUploadsTwoHundredAndStaysAlone) {
  SetContacts({Peer("")});
  CZylWndSendMsg& pane = OpenPane();
  // The lines are numbered so that the first and the last can be told apart in the upload. 200
  // lines just fit: the queue is full, but nothing has been uploaded yet.
  for (int line = 1; line <= CZylWndSendMsg::kMaxOfflineLines; ++line) Send(pane, ("第" + std::to_string(line)).c_str());
  EXPECT_TRUE(OfflineUploads().empty());
  ASSERT_EQ(pane.GetOfflineQueue().size(), 200u);

  // The full queue is uploaded first, then the new line is queued: 200 lines go to the relay and
  // one stays.
  Send(pane, "第201");
  const auto uploads = OfflineUploads();
  ASSERT_EQ(uploads.size(), 1u);
  // The XML follows the packet header as zero-terminated text, so the string is built from the
  // pointer alone.
  const std::string xml(reinterpret_cast<const char*>(uploads[0].data() + kTransmitHeaderSize));
  std::size_t infos = 0;
  for (std::size_t at = xml.find("<Info>"); at != std::string::npos; at = xml.find("<Info>", at + 1)) ++infos;
  EXPECT_EQ(infos, 200u);
  // The tags make the match exact: without them 第1 would also be found in 第10 or 第100.
  EXPECT_NE(xml.find("<ShortContent>第1</ShortContent>"), std::string::npos);
  EXPECT_NE(xml.find("<ShortContent>第200</ShortContent>"), std::string::npos);
  EXPECT_EQ(xml.find("第201"), std::string::npos);
  ASSERT_EQ(pane.GetOfflineQueue().size(), 1u);
  EXPECT_EQ(pane.GetOfflineQueue()[0].strText, "第201");
  EXPECT_EQ(pane.GetOfflineQueue()[0].nMine, 0);
  EXPECT_FALSE(Exists("C:\\ZylQor\\users\\000001\\001001000001\\DownRecord.rcd"));
}

TEST_F(ComposePaneTest, TheOfflineQueueStaysUntilTheRelayTakesIt) {
  SetContacts({Peer("")});
  CZylWndSendMsg& pane = OpenPane();
  for (int line = 1; line <= CZylWndSendMsg::kMaxOfflineLines; ++line) Send(pane, "排队");
  relay_->DestroyWindow();  // the relay is not running
  zylfc::ClearNotices();

  pane.UploadOfflineRecords();
  EXPECT_EQ(pane.GetOfflineQueue().size(), 200u) << "nothing was handed over";
  // The queue is full and can't be handed over, so the new line is given up rather than an old
  // one. The last entry is still an old line, which shows that nothing was pushed out.
  Send(pane, "第201");
  EXPECT_EQ(pane.GetOfflineQueue().size(), 200u);
  EXPECT_EQ(pane.GetOfflineQueue().back().strText, "排队");
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Kiv提示：\n离线消息未能交给中转程序，本条消息没有保存!"});
  EXPECT_NE(Page().find("第201"), std::string::npos) << "the own copy still shows";

  // With the option off the relay is never asked: the queue stays too.
  relay_.reset();
  relay_ = std::make_unique<CRelayStandIn>();
  // The relay is running again, so the cleared option is the one reason left for sending it
  // nothing.
  panel_->m_nOptionBits &= ~CKivNetSession::kOptionOfflineRecords;
  pane.UploadOfflineRecords();
  EXPECT_TRUE(relay_->packets.empty());
  EXPECT_EQ(pane.GetOfflineQueue().size(), 200u);
}

TEST_F(ComposePaneTest, AQueueTheRelayDoesNotTakeAtCloseWaitsForTheNextConversation) {
  const struct {
    const char* name;
    bool relayRunning;
    bool offlineOption;
  } cases[] = {
      {"the relay is not running", false, true},
      {"the offline option is off", true, false},
  };
  // The file sits in the peer's own folder, so a kept queue belongs to one conversation.
  const std::string kept = std::string(kPeerFolder) + "UnsentRecord.rcd";
  // As the host closes a conversation: the view hears of it, then the document goes.
  const auto closeConversation = [this] {
    conversation_->OnCloseZylView();
    // From here on conversation_ and the pane references of that conversation must be taken as
    // gone, which is why the reopened pane gets a reference of its own.
    panel_->CloseUserDocument(kPeerId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts({Peer("")});
    CZylWndSendMsg& pane = OpenPane();
    Send(pane, "留着");
    Send(pane, "也留着");
    if (!c.relayRunning) relay_->DestroyWindow();
    if (!c.offlineOption) panel_->m_nOptionBits &= ~CKivNetSession::kOptionOfflineRecords;
    // Cleared after the two sends, so the comparison sees what closing alone reports.
    zylfc::ClearNotices();
    closeConversation();
    EXPECT_EQ(NoticeTexts(),
              std::vector<std::string>{"Kiv提示：\n离线消息未能交给中转程序，已经保存，下次打开对话时再发送!"});
    EXPECT_TRUE(Exists(kept));

    // Opening loads the kept lines in their old order and removes the file, so the next opening
    // can't queue them a second time.
    CZylWndSendMsg& reopened = OpenPane();
    ASSERT_EQ(reopened.GetOfflineQueue().size(), 2u);
    EXPECT_EQ(reopened.GetOfflineQueue()[0].strText, "留着");
    EXPECT_EQ(reopened.GetOfflineQueue()[1].strText, "也留着");
    EXPECT_FALSE(Exists(kept));

    // Taken by the relay at the next close, nothing is kept.
    relay_.reset();
    relay_ = std::make_unique<CRelayStandIn>();
    // Turned on again for this close, and for the next case, which has to start from the normal
    // state.
    panel_->m_nOptionBits |= CKivNetSession::kOptionOfflineRecords;
    closeConversation();
    EXPECT_EQ(OfflineUploads().size(), 1u);
    EXPECT_FALSE(Exists(kept));
  }
}

// A line the peer's session refuses is neither lost nor shown or stored as received: it waits in the offline
// queue, and goes with it when the peer comes online.
TEST_F(ComposePaneTest, ALineThePeerRefusesWaitsInTheOfflineQueue) {
  // No peer is connected at this address. The row still counts as online because the address is
  // not empty, so the pane tries the direct way and is refused.
  constexpr char kUnconnectedAddress[] = "10.0.0.9:4000";
  // The test reads the stored record back, so the history database has to exist before the message
  // is sent.
  panel_->m_dbManager.SetPassword(kOwnId);
  panel_->m_dbManager.CreateDatabases();
  SetContacts({Peer(kUnconnectedAddress)});
  CZylWndSendMsg& pane = OpenPane();
  Send(pane, "你好");
  ASSERT_EQ(pane.GetOfflineQueue().size(), 1u);
  EXPECT_EQ(pane.GetOfflineQueue()[0].strText, "你好");
  // The same remark goes to the page and to the stored record, so the history does not later claim
  // that the message was received.
  EXPECT_NE(Page().find("你好<font color=\"red\">离线提示：对方没有收到该消息，已转为离线消息</font>"), std::string::npos);
  std::vector<MSG_RECORD> stored;
  panel_->m_dbManager.ReadHistoryPage(kPeerId, stored, 0, true, 10);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].strText.Find("对方没有收到该消息"), -1);

  Send(pane, "再说");
  {
    // The session comes from the lock, so it is used inside this block alone, and the lock is
    // released before the checks and the wait that follow.
    CQQDisplayLock lock;
    // The address is passed in, so one queue can be tried at a refusing address and then at a
    // connected one without touching the contact.
    pane.SendOfflineQueue(*lock.Session(), kUnconnectedAddress);
  }
  EXPECT_EQ(pane.GetOfflineQueue().size(), 2u) << "refused again, both stay";
  {
    CQQDisplayLock lock;
    pane.SendOfflineQueue(*lock.Session(), kPeerAddress);
  }
  EXPECT_TRUE(pane.GetOfflineQueue().empty());
  // The two lines go one after the other; the peer's network may still be reading the second.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer_.Messages().size() >= 2; }));
  std::vector<std::string> heard;
  for (const auto& message : peer_.Messages()) heard.push_back(message.text);
  // The queue is sent oldest first, so the peer hears the lines in the order they were typed.
  EXPECT_EQ(heard, (std::vector<std::string>{"你好", "再说"}));
}

// A picture message that can't reach the peer, offline or refused by the network, is queued as a refused line
// is: its pictures become notes in the queued text, and the own copy tells.
TEST_F(ComposePaneTest, APictureForAnOfflineOrRefusingPeerIsQueuedAsANote) {
  // The refused case comes second: the offline case checks that the page has no remark about a
  // refusal, which would fail if one were already there.
  const struct {
    const char* name;
    const char* address;
    const char* picture;
    bool refusedNote;
  } cases[] = {{"offline", "", "c.bmp", false}, {"refused by the network", "10.0.0.9:4000", "d.bmp", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts({Peer(c.address)});
    CZylWndSendMsg& pane = OpenPane();
    // Both cases use the same peer, and the queue may still hold the first case's line, so growth
    // by one is checked instead of a fixed size.
    const std::size_t queued = pane.GetOfflineQueue().size();
    CTSHtmlEditCtrl& editor = *pane.GetEditor();
    editor.SetHtmlStr("图:");
    ASSERT_EQ(editor.DropFiles({MakePicture(c.picture).c_str()}), 1);
    const std::string tag = "<IMG src=\"file:///" + std::string(pane.GetPeerFolder().GetString()) + c.picture + "\">";
    // Confirms that the editor holds a real image tag pointing into the peer folder, so the note
    // found in the queue later must have replaced it.
    ASSERT_EQ(std::string(editor.GetSrcMsg().GetString()), "图:" + tag);
    pane.OnSendMsg();

    ASSERT_EQ(pane.GetOfflineQueue().size(), queued + 1);
    // The receiver's note differs from the sender's: the queued text says that the picture can't
    // be received, the own copy says that it could not be sent.
    EXPECT_EQ(pane.GetOfflineQueue().back().strText, "图:<font color=red>离线提示：该图像无法接收</font>");
    EXPECT_NE(Page().find("离线提示：无法传送该图像"), std::string::npos) << "the own copy tells";
    EXPECT_NE(Page().find(c.picture), std::string::npos) << "and keeps the picture";
    EXPECT_EQ(Page().find("对方没有收到该消息") != std::string::npos, c.refusedNote);
    // Queuing alone does not contact the relay; that waits for a full queue or the close.
    EXPECT_TRUE(relay_->packets.empty());
  }
}

// ---- The typing notice -----------------------------------------------------------------------------------

TEST_F(ComposePaneTest, TheTypingNoticeIsHiddenAfterTenSeconds) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  CZylToolBar& bar = *pane.GetSendToolBar();
  pane.ShowTypingNotice(5);
  EXPECT_EQ(pane.GetTypingNotice(), "li@branch正在回复您的消息，已经写了5个字");
  EXPECT_TRUE(bar.IsButtonVisible(CZylWndSendMsg::kTypingNoticeButton));
  EXPECT_EQ(bar.GetButtonTip(CZylWndSendMsg::kTypingNoticeButton), pane.GetTypingNotice());
  EXPECT_EQ(bar.GetAnimateFrame(CZylWndSendMsg::kTypingNoticeButton), 0) << "the animation starts";
  // Time stands still until the test moves it, and due timers are handled when messages are
  // pumped, so each step needs both calls.
  clock_->Advance(300);
  win::PumpMessages();
  EXPECT_EQ(bar.GetAnimateFrame(CZylWndSendMsg::kTypingNoticeButton), 1) << "a frame each 300 ms";

  // With the 300 ms already passed this makes kTypingNoticeMs - 1 in all: the last moment at which
  // the notice still shows. One millisecond more hides it.
  clock_->Advance(CZylWndSendMsg::kTypingNoticeMs - 301);
  win::PumpMessages();
  EXPECT_TRUE(bar.IsButtonVisible(CZylWndSendMsg::kTypingNoticeButton));
  clock_->Advance(1);
  win::PumpMessages();
  EXPECT_FALSE(bar.IsButtonVisible(CZylWndSendMsg::kTypingNoticeButton));
  EXPECT_EQ(bar.GetAnimateFrame(CZylWndSendMsg::kTypingNoticeButton), -1) << "stopped with the notice";
  EXPECT_EQ(pane.GetTypingNotice(), "");
}

// ---- Quick replies ---------------------------------------------------------------------------------------

TEST_F(ComposePaneTest, TheQuickReplyMenuShowsAtMostFourPhrases) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  const struct {
    const char* name;
    int phrases;
    std::vector<std::string> items;
  } cases[] = {
      {"six phrases", 6, {"短语0", "短语1", "短语2", "短语3", "", "设置快捷回复"}},
      {"two phrases", 2, {"短语0", "短语1", "", "设置快捷回复"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the menu recorded in the previous case, so that one record is expected.
    win::UiDriver::Instance().Reset();
    panel_->m_quickReplies.clear();
    // The phrases are stored as markup but expected as bare text in the menu. Of six, 短语0 to 短语3
    // are shown, followed by a separator, written here as "", and the settings entry.
    for (int i = 0; i < c.phrases; ++i)
      panel_->m_quickReplies.push_back({0, ("<b>短语" + std::to_string(i) + "</b>").c_str()});
    // The menu blocks until it is answered, so the answer has to be queued before it opens.
    win::UiDriver::Instance().ExpectMenu(win::ui::MenuDismissed());
    pane.OnZylProcessor(CZylWndSendMsg::kQuickReplyDrop, 0);
    const auto menus = win::UiDriver::Instance().Records(win::UiKind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::string> items;
    for (const auto& item : menus[0].items) items.push_back(item.separator ? "" : item.text);
    EXPECT_EQ(items, c.items);
  }
}

TEST_F(ComposePaneTest, AChosenQuickReplyIsSentAtOnce) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  panel_->m_quickReplies = {{0, "第一句"}, {0, "第二句"}};
  // Quick reply commands count from zero, so + 1 picks the second phrase.
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CZylWndSendMsg::kCmdFirstQuickReply + 1));
  pane.OnZylProcessor(CZylWndSendMsg::kQuickReplyDrop, 0);
  win::PumpMessages();
  const auto heard = PeerHeard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "第二句");
  // The list has two phrases, at offsets 0 and 1, so offset 3 must be ignored instead of read
  // beyond the end.
  pane.OnQuickReplyCommand(CZylWndSendMsg::kCmdFirstQuickReply + 3);  // past the list: nothing
  EXPECT_EQ(PeerHeard().size(), 1u);
}

// ---- Join requests and dialog mode -----------------------------------------------------------------------

TEST_F(ComposePaneTest, AChosenPlaceBecomesAJoinLinkInTheText) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  std::vector<std::string> kinds;
  // The handler writes into kinds by reference, so the test can tell which type of place each
  // button asked for.
  client_->SetHandler("Workroom!QueryList", [&kinds](const CClntRequest& request) -> zylhost::QorAnswer {
    kinds.push_back(request.m_pBody->GetValue("Workroom/Type").GetString());
    auto answer = std::make_unique<CQorNode>();
    // The id and the name contain characters that need escaping. The answer's W&lt;1 is read as
    // W<1 and has to be escaped again in the link, or the markup would break.
    EXPECT_TRUE(answer->LoadXML("<Answer><Workrooms><Workroom><WorkroomID>W&lt;1</WorkroomID><Name>东城&amp;营业部</Name>"
                                "<AllowJoin>true</AllowJoin></Workroom></Workrooms></Answer>"));
    return answer;
  });
  const struct {
    const char* name;
    UINT command;
    const char* kind;
    const char* link;
  } cases[] = {
      {"a branch office", CZylWndSendMsg::kJoinBranchButton, "营业部",
       "<a href=\"app:zylbbs(UserID:001001000001)[saskjoin:W&lt;1]\">申请加入“东城&amp;营业部”</a>"},
      {"a workroom", CZylWndSendMsg::kJoinWorkroomButton, "工作室",
       "<a href=\"app:zylbbs(UserID:001001000001)[jaskjoin:W&lt;1]\">申请加入“东城&amp;营业部”</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the editor so that each link is compared alone, not behind the one before.
    pane.GetEditor()->ClearSendMsg();
    win::UiDriver::Instance().ExpectDialog(
        CFindDepDlg::kTemplateId,
        {win::ui::WaitUntil([] {
           // Selecting row 0 of an empty list would fail, so the script waits until the places
           // have been filled in.
           return ::SendMessageA(::GetDlgItem(::GetActiveWindow(), CFindDepDlg::kPlaceListId), LB_GETCOUNT, 0, 0) > 0;
         }),
         win::ui::Select(CFindDepDlg::kPlaceListId, win::UiItem::Row(0)), win::ui::Press(IDOK)});
    // SendMessage returns after the dialog has closed, so the link can be checked at once.
    pane.SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(kinds.back(), c.kind);
    EXPECT_EQ(pane.GetEditor()->GetSrcMsg(), c.link);
  }
}

TEST_F(ComposePaneTest, DialogModeOffersThePhrasesInsteadOfSending) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  pane.EnterDialogMode({"第一条", "第二条"});
  EXPECT_TRUE(pane.IsDlgMode());
  EXPECT_TRUE(pane.GetEditor()->IsDlgMode());
  EXPECT_FALSE(pane.GetSendToolBar()->IsWindowVisible());
  // The single list of phrases takes slot 0 with its first phrase chosen; slot 1 exists too but
  // has to stay hidden.
  CComboBox* phrases = pane.GetComboSlot(0);
  ASSERT_NE(phrases, nullptr);
  EXPECT_EQ(phrases->GetCount(), 2);
  EXPECT_EQ(phrases->GetCurSel(), 0);
  EXPECT_TRUE(phrases->IsWindowVisible());
  ASSERT_NE(pane.GetComboSlot(1), nullptr);
  EXPECT_FALSE(pane.GetComboSlot(1)->IsWindowVisible());
  for (UINT id : {CZylWndSendMsg::kPictureButton, CZylWndSendMsg::kQuickReplyButton,
                  CZylWndSendMsg::kJoinBranchButton, CZylWndSendMsg::kJoinWorkroomButton})
    EXPECT_FALSE(pane.GetMainToolBar()->IsButtonVisible(id)) << id;
}

// The find wizard's "发送消息" sends a message with pictures the same way, pictures and all; a found user who is
// no contact is made a stranger first, as only contacts are sent packages.
TEST_F(ComposePaneTest, TheFindWizardSendsAMessageWithPicturesAsABundleToo) {
  namespace ui = win::ui;
  PackagePeer picturePeer(kPicturePeerAddress, kPicturePeerId, "zhou@branch");
  ASSERT_TRUE(picturePeer.Connect());
  FRIEND_INFO row = ContactRow(kPicturePeerId, 1, kPicturePeerAddress);
  row.strAccount = "zhou@branch";
  client_->SetHandler("FindFriend", [](const CClntRequest&) -> zylhost::QorAnswer {
    auto answer = std::make_unique<CQorNode>();
    EXPECT_TRUE(answer->LoadXML(std::string("<Answer><Friend><FriendID>") + kPicturePeerId +
                                "</FriendID><QorAccount>zhou@branch</QorAccount><DN>" + kPicturePeerAddress +
                                "</DN><LoginStatus>0</LoginStatus></Friend></Answer>"));
    return answer;
  });
  const std::string picture = MakePicture("a.bmp");
  // The last column is the group expected afterwards: the contact keeps group 1, while the unknown
  // user has to be filed under strangers, or no package could be sent to it.
  const struct {
    const char* name;
    std::vector<FRIEND_INFO> contacts;
    int group;  // of the found user's row afterwards
  } cases[] = {{"a contact", {row}, 1}, {"a found user who is no contact", {}, CKivCtrlView::kGroupStrangers}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts(c.contacts);
    // The same peer serves both cases and keeps its packages, so the wait is for one more than
    // before.
    const std::size_t before = picturePeer.Packages().size();
    win::UiDriver& driver = win::UiDriver::Instance();
    // The whole script is queued ahead, in the order the windows open: the wizard, the menu on the
    // result row, then the message dialog. DoModal below doesn't return until all of it has run.
    driver.ExpectDialog(CSearchMainDlg::kTemplateId,
                        {ui::Click(CSearchWayPage::kByNameId), ui::Press(IDOK), ui::Type(CSearchNamePage::kNameId, "zhou"),
                         ui::Press(IDOK), ui::RightClick(CSearchResultPage::kListId, win::UiItem::Row(0))});
    driver.ExpectMenu(ui::MenuCommand(CSearchResultPage::kSendMessageCommand));
    driver.ExpectDialog(CInsertRecordDlg::kTemplateId, {ui::Call([&] {
                                                          // FromHandlePermanent gives null for a window with
                                                          // no object of its own attached, so the check below
                                                          // also shows that the expected dialog is the active
                                                          // one.
                                                          auto* editor = dynamic_cast<CInsertRecordDlg*>(
                                                              CWnd::FromHandlePermanent(::GetActiveWindow()));
                                                          ASSERT_NE(editor, nullptr);
                                                          CTSHtmlEditCtrl& html = *editor->GetComposePane().GetEditor();
                                                          html.SetHtmlStr("看图");
                                                          ASSERT_EQ(html.DropFiles({picture.c_str()}), 1);
                                                        }),
                                                        ui::Press(IDOK)});
    CSearchMainDlg wizard(*panel_);
    wizard.DoModal();

    ASSERT_TRUE(zyltest::PumpUntil([&] { return picturePeer.Packages().size() > before; }));
    EXPECT_EQ(picturePeer.Packages().back().name, "QQSendall.qtemp");
    EXPECT_NE(picturePeer.Packages().back().bytes.find("a.bmp"), std::string::npos);
    // The message must travel as the bundle alone: a plain page would point at picture files that
    // exist just on the sender's disk.
    EXPECT_TRUE(picturePeer.Messages().empty()) << "no page linking to the sender's files";
    EXPECT_TRUE(NoticeTexts().empty());
    // The lock is held to the end of the round because found points into the session's own list.
    CQQDisplayLock lock;
    const FRIEND_INFO* found = panel_->FindUser(kPicturePeerId, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->nGroup, c.group);
  }
}

// ---- Binding ---------------------------------------------------------------------------------------------

TEST_F(ComposePaneTest, APeerIdThatIsNoPlainNameIsRefused) {
  SetContacts({Peer()});
  CZylWndSendMsg& pane = OpenPane();
  // The id becomes a folder name, so parts that would lead elsewhere are refused: a parent step,
  // both path separators, a drive colon and a control character. A refused id leaves both the peer
  // and its folder empty.
  for (const char* id : {"..", "a\\b", "a/b", "c:x", "a\x01"}) {
    SCOPED_TRACE(id);
    CZylWndSendMsg other;
    other.SetPeer(id);
    EXPECT_EQ(other.GetPeer(), "");
    EXPECT_EQ(other.GetPeerFolder(), "");
  }
  // The pane bound earlier keeps its peer, and its folder is built from the settings path and the
  // id.
  EXPECT_EQ(pane.GetPeer(), kPeerId);
  EXPECT_EQ(pane.GetPeerFolder(), kPeerFolder);
}

}  // namespace
