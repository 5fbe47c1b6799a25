// The panel's file-transfer lists on the in-process network: files offered to users and asked for by them,
// the answers to requests that are not served, files arriving from peers, and sending to the users of a list
// or of a department list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "files/DepartmentList.h"
#include "files/FileRequests.h"
#include "files/TransferRows.h"
#include "package_test_support.h"
#include "peers_test_support.h"
#include "session/DisplayLock.h"
#include "session/FileEvent.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "views/ZylQorQQListView.h"
#include "win/log.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/ZylWnd.h"

namespace {

// A peer with a window: it keeps the chat messages it hears (NamedPeer), the files it is offered (taking none
// of their bytes) and the packages posted to its window.
class FilePeer : public NamedPeer {
 public:
  FilePeer(const char* netAddress, const char* userId, const char* account) : NamedPeer(netAddress, userId, account) {
    // A window class name can be registered once per process, while every test builds several
    // peers. The static local does it on first use and keeps the result for the check in each
    // later constructor.
    static const bool registered = [] {
      WNDCLASS windowClass{0, &FilePeer::WindowProc, "FileListsTestPeer"};
      return ::RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    // The pointer to this object is stored after the window exists, so messages sent during
    // creation find null in its place. WindowProc allows for that.
    m_hWnd = ::CreateWindowExA(0, "FileListsTestPeer", "peer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~FilePeer() override {
    // The session is cut before the window is destroyed, so the network has no chance to post an
    // event to a handle that is gone.
    SetNetFrameQQToNull();
    ::DestroyWindow(m_hWnd);
  }

  bool Connect() { return ConnectServer(m_hWnd) != FALSE; }

  struct Offer {
    std::string from;
    std::string path;
  };
  int OnReceiveFile(CString peer, CString peerPath, CString) override {
    // Offers come in on a network thread while the test reads them on its own, hence the lock. The
    // answer 0 turns the file down, so its bytes don't travel and the sender's row doesn't move
    // on.
    std::lock_guard lock(m_offersLock);
    m_offers.push_back({peer.GetString(), peerPath.GetString()});
    return 0;
  }
  std::vector<Offer> Offers() {
    // The caller gets a copy made under the lock, so it can go through the offers while more
    // arrive.
    std::lock_guard lock(m_offersLock);
    return m_offers;
  }
  // The file names of the message packages posted to the window, and the number of files it finished
  // sending (user-interface thread).
  const std::vector<std::string>& Packages() const { return m_packages; }
  // No lock is needed here: the count changes in WindowProc, which runs on the thread that created
  // the window, so that thread must pump messages before the number can grow.
  int FilesSent() const { return m_filesSent; }
  bool HasHeard(const std::string& text) {
    for (const Heard& message : Messages())
      if (message.text == text) return true;
    return false;
  }

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != CKivNetwork::kMsgFileEvent) return ::DefWindowProcA(window, message, wParam, lParam);
    // The event is taken over before anything else is checked, so it is freed on every path,
    // including the one where the window has no peer yet.
    const std::unique_ptr<FILE_EVENT> event = OwnFileEvent(wParam, lParam);
    auto* peer = reinterpret_cast<FilePeer*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!peer || !event) return 0;
    if (lParam == kFileEventMessagePackage) peer->m_packages.push_back(event->strFilePath.GetString());
    // Progress events come repeatedly, and those below 100 are passed over, so the count tells of
    // files that went out to the end.
    if (lParam == kFileEventSendProgress && event->fProgress >= 100) ++peer->m_filesSent;
    return 0;
  }

  HWND m_hWnd = nullptr;
  // This lock covers m_offers alone. The two members after it belong to the window's thread.
  std::mutex m_offersLock;
  std::vector<Offer> m_offers;
  std::vector<std::string> m_packages;
  int m_filesSent = 0;
};

std::vector<FILE_LIST_ITEM> RowsOf(CZylWndFileDataList& list) {
  std::vector<FILE_LIST_ITEM> rows;
  // Rows are copied, so a result shows the list at the time of the call. A test that wants to see
  // a later state has to call this again.
  for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(*list.GetItemData(i));
  return rows;
}

std::string LocalPath(const FILE_LIST_ITEM& row) { return win::FieldText(row.szLocalPath); }

// The fixture connects three peers with windows of their own to the panel's network. The panel's
// side runs on the test thread and needs pumping; offers and chat messages reach the peers without
// it. A test that expects something not to arrive needs Flush before its check.
class FileListsTest : public PeersTest {
 protected:
  static constexpr char kAddressA[] = "10.0.0.11:4000";
  static constexpr char kAccountA[] = "zhao@branch";
  static constexpr char kAddressB[] = "10.0.0.12:4000";
  static constexpr char kAccountB[] = "qian@branch";
  static constexpr char kAddressC[] = "10.0.0.13:4000";
  static constexpr char kAccountC[] = "sun@branch";
  // A requester nobody is connected at, so there is no direct link to it.
  static constexpr char kUnlinkedAddress[] = "10.0.0.99:4000";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    // A peer that failed to connect would make the tests of silence pass for the wrong reason, so
    // each connection is asserted.
    for (FilePeer* peer : {&peerA_, &peerB_, &peerC_}) ASSERT_TRUE(peer->Connect());
    std::filesystem::create_directories(root_ / "c/files");
    panel_->SetReceiveFolder("C:\\in\\");
  }

  CZylWndFileDataList& SendList() { return *murmelo::TransferList(panel_->GetArchivesWnd(CKivCtrlView::kSendTab)); }
  CZylWndFileDataList& ReceiveList() {
    return *murmelo::TransferList(panel_->GetArchivesWnd(CKivCtrlView::kReceiveTab));
  }

  // A file of that size (sparse) in "C:\files"; its Windows path.
  std::string MakeFile(const std::string& name, std::uintmax_t size) {
    const std::string path = "C:\\files\\" + name;
    // The file is made empty and then stretched to its size, so even the one just above 512MB
    // costs no writing of data. Making the same name again starts from an empty file.
    const std::string file = win::MapPathForCreate(path);
    std::ofstream(file, std::ios::binary).close();
    std::filesystem::resize_file(file, size);
    return path;
  }
  void RemoveFile(const std::string& name) { std::filesystem::remove(win::MapPath("C:\\files\\" + name)); }

  // Peer A asks the panel for the file, as a peer program does (head command 20 over its link).
  void AskAsPeerA(const std::string& path) {
    ASSERT_EQ(peerA_.askFile(kOwnAddress, kAccountA, path.c_str(), "C:\\in\\file"), 0);
    // Settling lets the panel handle the request. The answer still has to travel to the peer, so
    // callers wait for that separately.
    ASSERT_NO_FATAL_FAILURE(Settle());
  }

  // Contact rows of the peers: A, B and C, and B a second time (another group).
  static std::vector<FRIEND_INFO> PeerContacts() {
    // The order matters: A, B, C and B again are rows 0 to 3, and ListUsersTest refers to them by
    // these numbers. The repeated B checks that a contact in two groups is reached once.
    std::vector<FRIEND_INFO> rows;
    for (auto [address, account, id] :
         {std::tuple{kAddressA, kAccountA, "001001000011"}, std::tuple{kAddressB, kAccountB, "001001000012"},
          std::tuple{kAddressC, kAccountC, "001001000013"}, std::tuple{kAddressB, kAccountB, "001001000012"}}) {
      rows.push_back(ContactRow(id, 0, address));
      rows.back().strAccount = account;
    }
    return rows;
  }

  // Every peer hears one more chat message from the panel, sent after what the test sent them; once each has
  // heard it and the test thread has handled what was posted to the peers' windows meanwhile, everything
  // sent before has arrived.
  void Flush() {
    // The number makes each marker new, so a marker heard in an earlier round can't end the wait
    // too soon.
    const std::string marker = "marker " + std::to_string(++flushes_);
    for (const char* address : {kAddressA, kAddressB, kAddressC}) {
      QQMsg message;
      message.strNetAddress = address;
      message.strMessage = marker.c_str();
      ASSERT_EQ(panel_->SendQQMsg(message, 0), 0);
    }
    ASSERT_TRUE(zyltest::PumpUntil(
        [&] { return peerA_.HasHeard(marker) && peerB_.HasHeard(marker) && peerC_.HasHeard(marker); }));
    // Hearing the marker proves that the network has delivered, but packages are posted to the
    // peers' windows. Pumping until nothing is handled brings those into Packages() as well.
    while (win::PumpMessages() > 0) {
    }
  }

  FilePeer peerA_{kAddressA, "001001000011", kAccountA};
  FilePeer peerB_{kAddressB, "001001000012", kAccountB};
  FilePeer peerC_{kAddressC, "001001000013", kAccountC};
  int flushes_ = 0;
};

// ---- Offering and requests -------------------------------------------------------------------------------------

TEST_F(FileListsTest, AnOfferedFileTravelsWhenItsUserAsksForIt) {
  const std::string path = MakeFile("季度报告.doc", 1536);
  // Offering lists the file and sends nothing: the row waits with progress 0 until the named user
  // asks for exactly this path.
  panel_->AddSendFile(path.c_str(), kAccountA);

  const auto rows = RowsOf(SendList());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fProgress, 0);
  EXPECT_EQ(win::FieldText(rows[0].szFileName), "季度报告.doc");
  EXPECT_EQ(win::FieldText(rows[0].szSenderFolder), "C:\\files\\");
  EXPECT_EQ(LocalPath(rows[0]), path);
  EXPECT_EQ(win::FieldText(rows[0].szSize), CZylQorQQBaseFunction::FormatSize(1536).GetString());
  EXPECT_EQ(State(rows[0]), "等待接收");
  EXPECT_EQ(win::FieldText(rows[0].szPeer), kAccountA);

  AskAsPeerA(path);
  // Offers reach the peer on a network thread, so waiting without pumping is enough here.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return !peerA_.Offers().empty(); }));
  EXPECT_EQ(peerA_.Offers()[0].from, kOwnAddress);
  EXPECT_EQ(peerA_.Offers()[0].path, path);
  // A refusal would come as a chat message, so an empty list shows that the request was served.
  EXPECT_TRUE(peerA_.Messages().empty());
  EXPECT_EQ(State(RowsOf(SendList())[0]), "等待接收") << "the row moves on with the transfer's events";
}

TEST_F(FileListsTest, AFileIsListedOncePerUser) {
  const std::string path = MakeFile("a.txt", 10);
  // A row is identified by file and user together. The second call with the same pair changes
  // nothing, while the same file for another user makes a row of its own.
  panel_->AddSendFile(path.c_str(), kAccountA);
  panel_->AddSendFile(path.c_str(), kAccountA);
  EXPECT_EQ(SendList().GetItemCount(), 1);
  panel_->AddSendFile(path.c_str(), kAccountB);
  EXPECT_EQ(SendList().GetItemCount(), 2);
  panel_->AddSendFile("C:\\files\\missing.txt", kAccountA);
  EXPECT_EQ(SendList().GetItemCount(), 2) << "a file that can't be read is not listed";
}

TEST_F(FileListsTest, ARequestThatIsNotServedIsAnsweredWithTheReason) {
  const std::string big = MakeFile("big.iso", 536870913);  // one byte above the limit of a direct link
  const std::string gone = MakeFile("gone.txt", 5);
  const std::string other = MakeFile("other.txt", 5);
  for (const auto& path : {big, gone}) panel_->AddSendFile(path.c_str(), kAccountA);
  // This file is listed for B while A will ask for it. The answer is the same text as for a file
  // that was never listed, so the reply doesn't reveal that someone else was offered it.
  panel_->AddSendFile(other.c_str(), kAccountB);
  // The file is removed after it was listed, since a file missing at the time of the offer would
  // not get a row at all.
  RemoveFile("gone.txt");

  const struct {
    const char* name;
    std::string path;
    std::string reply;
    // These are the notices shown to the user on the panel's side. Of the four refusals only the
    // one about size tells the local user too; the others concern the requester alone.
    std::vector<std::string> notices;
  } cases[] = {
      {"never listed", "C:\\files\\secret.txt", "C:\\files\\secret.txt不能传送给你或此文件已经发送完毕！", {}},
      {"listed for another user", other, other + "不能传送给你或此文件已经发送完毕！", {}},
      {"gone since it was offered", gone, gone + "已删除或改名，无法传送", {}},
      {"above the limit of a direct link",
       big,
       big + "的大小超过了512MB，无法传送",
       {"Kiv提示：\n你要发送的文件大小已超过512MB，发送被取消！"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    // Messages pile up over the cases, so the wait is for one more than before and the newest one
    // is checked.
    const std::size_t heard = peerA_.Messages().size();
    ASSERT_NO_FATAL_FAILURE(AskAsPeerA(c.path));
    ASSERT_TRUE(zyltest::WaitUntil([&] { return peerA_.Messages().size() > heard; }));
    EXPECT_EQ(peerA_.Messages().back().type, 9);
    EXPECT_EQ(peerA_.Messages().back().text, c.reply);
    std::vector<std::string> notices;
    for (const auto& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
    EXPECT_EQ(notices, c.notices);
  }
  EXPECT_TRUE(peerA_.Offers().empty());
  EXPECT_EQ(SendList().GetItemCount(), 3) << "refused rows stay";
}

TEST_F(FileListsTest, ARequesterOverADirectLinkGetsFilesAboveTenMB) {
  // The size is 10 times 1048576 plus one byte. It is refused without a direct link, as the next
  // test shows, and passes here because the peer is connected.
  const std::string path = MakeFile("video.mp4", 10485761);
  panel_->AddSendFile(path.c_str(), kAccountA);
  AskAsPeerA(path);
  ASSERT_TRUE(zyltest::WaitUntil([&] { return !peerA_.Offers().empty(); }));
  EXPECT_TRUE(peerA_.Messages().empty());
  EXPECT_TRUE(zylfc::RecordedNotices().empty());
}

TEST_F(FileListsTest, WithoutADirectLinkTenMBIsTheLimit) {
  // The limit itself is allowed: 10485760 bytes give no notice, and one byte more gives one.
  const struct {
    const char* name;
    std::uintmax_t size;
    std::vector<std::string> notices;
  } cases[] = {
      {"exactly the limit is sent", 10485760, {}},
      {"one byte more is refused", 10485761, {"Kiv提示：\n你要发送的文件大小已超过10MB，发送被取消！"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    const std::string path = MakeFile(std::to_string(c.size) + ".bin", c.size);
    // The file is listed for C's account, and the request below carries that account from an
    // unlinked address. It passes the check of the user and can fail by size alone, with the limit
    // for requesters without a direct link.
    panel_->AddSendFile(path.c_str(), kAccountC);
    // The request comes from an address no session is connected at, with the listed user's account.
    ASSERT_EQ(FromServer(Packet(20, path + '\0', "001001000013", kAccountC), kUnlinkedAddress), KivNetResult::Ok);
    ASSERT_NO_FATAL_FAILURE(Settle());
    std::vector<std::string> notices;
    for (const auto& notice : zylfc::RecordedNotices()) notices.push_back(notice.text);
    EXPECT_EQ(notices, c.notices);
  }
  // The requester, unreachable here, is told the same limit.
  EXPECT_EQ(murmelo::OversizeReply("C:\\files\\x.bin", murmelo::RequestSizeLimit(false)),
            "C:\\files\\x.bin的大小超过了10MB，无法传送");
  // The limits are 10 and 512 times 1048576 bytes.
  EXPECT_EQ(murmelo::RequestSizeLimit(false), 10485760);
  EXPECT_EQ(murmelo::RequestSizeLimit(true), 536870912);
}

// ---- Files arriving --------------------------------------------------------------------------------------------

TEST_F(FileListsTest, APeersFileGetsAReceiveRow) {
  const std::string path = MakeFile("photo.png", 100);
  // The panel isn't asked beforehand: the offer alone makes the row, which holds the sender's
  // address, since that is what the later events of the transfer carry.
  ASSERT_EQ(peerB_.sendFile(kOwnAddress, path.c_str()), 0);
  ASSERT_TRUE(zyltest::PumpUntil([&] { return ReceiveList().GetItemCount() == 1; }));
  const FILE_LIST_ITEM row = RowsOf(ReceiveList())[0];
  EXPECT_EQ(win::FieldText(row.szFileName), "photo.png");
  EXPECT_EQ(win::FieldText(row.szSenderFolder), "C:\\files\\");
  EXPECT_EQ(win::FieldText(row.szPeer), kAddressB);
  EXPECT_FALSE(LocalPath(row).empty());
  // The transfer's own events may have moved the row on already.
  const std::set<std::string> receiving = {"开始接收", "正在接收", "接收完成"};
  EXPECT_TRUE(receiving.contains(State(row))) << State(row);
  // The panel took the file: its bytes travel to the end.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return peerB_.FilesSent() == 1; }));
  // What is still queued is handled now, so that no event of this transfer is left for the
  // tear-down.
  while (win::PumpMessages() > 0) {
  }
}

TEST_F(FileListsTest, ASecondStartOfAFileBeingReceivedLeavesItsRow) {
  // An answer of 1 means the transfer is taken and 0 that it is not started again. A row that is
  // starting or under way keeps its local path, whereas a finished row is used once more: it goes
  // back to the starting state and takes the new path.
  const struct {
    const char* name;
    const char* state;  // of the row already listed
    int answer;
  } cases[] = {
      {"starting", "开始接收", 0},
      {"under way", "正在接收", 0},
      {"finished", "接收完成", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a path of its own, so its first start makes a new row and isn't affected by
    // the states set before.
    const CString path = CString("D:\\out\\") + c.name + ".txt";
    ASSERT_EQ(panel_->OnReceiveFile(kAddressA, path, "C:\\in\\first.txt"), 1);
    const int index = murmelo::FindReceiveRow(ReceiveList(), kAddressA, path);
    ASSERT_GE(index, 0);
    FILE_LIST_ITEM listed = *ReceiveList().GetItemData(index);
    // The state is set by hand, so each stage can be tried without a real transfer being caught at
    // that moment.
    murmelo::SetRowText(listed.szState, c.state);
    ReceiveList().SetItemData(index, listed);

    EXPECT_EQ(panel_->OnReceiveFile(kAddressA, path, "C:\\in\\second.txt"), c.answer);
    const FILE_LIST_ITEM row = *ReceiveList().GetItemData(index);
    EXPECT_EQ(State(row), c.answer ? "开始接收" : c.state);
    EXPECT_EQ(LocalPath(row), c.answer ? "C:\\in\\second.txt" : "C:\\in\\first.txt");
  }
  // Three cases with two starts each leave three rows, so the restart of the finished file reused
  // its row.
  EXPECT_EQ(ReceiveList().GetItemCount(), 3);
  EXPECT_EQ(panel_->OnReceiveFile(kAddressB, "D:\\out\\starting.txt", "C:\\in\\b.txt"), 1) << "another peer's file";
  EXPECT_EQ(ReceiveList().GetItemCount(), 4);
}

TEST_F(FileListsTest, AFileOfTheSameNameFromAnotherFolderIsATransferOfItsOwn) {
  ASSERT_EQ(panel_->OnReceiveFile(kAddressA, "D:\\week 1\\plan.xls", "C:\\in\\plan.xls"), 1);
  FILE_LIST_ITEM first = *ReceiveList().GetItemData(0);
  murmelo::SetRowText(first.szState, "正在接收");
  ReceiveList().SetItemData(0, first);

  // Name and peer are those of the row under way and only the folder differs. Were the folder
  // ignored, this start would be answered with 0 and the second file lost.
  EXPECT_EQ(panel_->OnReceiveFile(kAddressA, "D:\\week 2\\plan.xls", "C:\\in\\plan(1).xls"), 1);

  const auto rows = RowsOf(ReceiveList());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(State(rows[0]), "正在接收");
  EXPECT_EQ(LocalPath(rows[0]), "C:\\in\\plan.xls");
  EXPECT_EQ(LocalPath(rows[1]), "C:\\in\\plan(1).xls");
  EXPECT_EQ(murmelo::FindReceiveRow(ReceiveList(), kAddressA, "d:\\WEEK 2\\plan.xls"), 1);
  EXPECT_EQ(panel_->OnReceiveFile(kAddressA, "D:\\Week 1\\plan.xls", "C:\\in\\plan(2).xls"), 0)
      << "the file under way is still started once";
}

TEST_F(FileListsTest, ANetworkThreadWaitsForTheReceiveListButNotForADisconnect) {
  auto answer =
      std::async(std::launch::async, [this] { return panel_->OnReceiveFile(kAddressA, "D:\\a.txt", "C:\\in\\a.txt"); });
  // The other thread waits until this one has handled its request, so this thread must keep
  // pumping. Calling get() straight away would leave both waiting for each other. A wait of zero
  // seconds merely asks whether the result is there.
  ASSERT_TRUE(
      zyltest::PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(answer.get(), 1);
  EXPECT_EQ(ReceiveList().GetItemCount(), 1);

  // A peer's file whose offer waits for this thread while this thread disconnects the panel: the disconnect
  // waits for the panel's delivery thread, which gives up the offer.
  const std::string path = MakeFile("late.txt", 10);
  ASSERT_EQ(peerB_.sendFile(kOwnAddress, path.c_str()), 0);
  MSG offer{};
  // The message is looked at and left in the queue, so the offer is known to be waiting while
  // nobody has answered it. Pumping here would answer it and spoil the case.
  ASSERT_TRUE(zyltest::WaitUntil([&] {
    return ::PeekMessageA(&offer, *panel_, CKivCtrlView::kMsgReceiveOffer, CKivCtrlView::kMsgReceiveOffer, PM_NOREMOVE);
  }));
  panel_->SetNetFrameQQToNull();
  // The given-up offer's message is still queued. Handling it now shows that it adds no row after
  // its sender has stopped waiting.
  while (win::PumpMessages() > 0) {
  }
  EXPECT_EQ(ReceiveList().GetItemCount(), 1) << "a given-up offer is not listed";
}

// ---- Sending to the users of a list ----------------------------------------------------------------------------

class ListUsersTest : public FileListsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FileListsTest::SetUp());
    std::vector<FRIEND_INFO> rows = PeerContacts();
    // This becomes row 4. It can be offered a file, because that needs an account only, but no
    // message can be sent to it.
    rows.push_back(ContactRow("001001000014", 0, ""));  // no address
    rows.back().strAccount = "li@branch";
    SetContacts(rows);
    ASSERT_TRUE(holder_.Create("list", 0, CRect(0, 0, 200, 200), 1, 7001, panel_, 1, RUNTIME_CLASS(CZylQorQQListView)));
    list_ = static_cast<CZylQorQQListView*>(holder_.GetZylWndView());
    list_->InsertColumn(0, "name", LVCFMT_LEFT, 80);
    // Items naming rows 0 (A), 2 (C), 4 (no address), then entries that are no rows.
    for (DWORD_PTR data : {DWORD_PTR{0}, DWORD_PTR{2}, DWORD_PTR{4}, DWORD_PTR{20001}, static_cast<DWORD_PTR>(-22)}) {
      const int item = list_->InsertItem(list_->GetItemCount(), "user");
      // The item's data is the number of a contact row. B's rows 1 and 3 are left out so that a
      // peer exists who must not be reached, and the last two numbers must be passed over without
      // ending the walk.
      list_->SetItemData(item, data);
    }
  }

  CZylWnd holder_;
  // This points at the view inside holder_ and is valid as long as that window exists.
  CZylQorQQListView* list_ = nullptr;
};

TEST_F(ListUsersTest, ATextGoesToEveryListedContactWithAnAddress) {
  panel_->SendToUsersOf(list_, 0, "大家好");
  // The flush gives the check on B its meaning: without it, B might simply not have received the
  // text yet.
  ASSERT_NO_FATAL_FAILURE(Flush());
  EXPECT_TRUE(peerA_.HasHeard("大家好"));
  EXPECT_TRUE(peerC_.HasHeard("大家好"));
  EXPECT_FALSE(peerB_.HasHeard("大家好")) << "not listed";
  EXPECT_EQ(peerA_.Messages().front().type, 0);
}

TEST_F(ListUsersTest, PicturesGoAsAPackageAndOtherModesSendNothing) {
  // The content doesn't matter here, since the peers note just the file name of a package. That
  // name arrives without its folder.
  const std::string bundle = MakeFile("pictures.kpk", 64);
  panel_->SendToUsersOf(list_, 1, bundle.c_str());
  panel_->SendToUsersOf(list_, 2, "unknown mode");
  ASSERT_NO_FATAL_FAILURE(Flush());
  EXPECT_EQ(peerA_.Packages(), std::vector<std::string>{"pictures.kpk"});
  EXPECT_EQ(peerC_.Packages(), std::vector<std::string>{"pictures.kpk"});
  EXPECT_TRUE(peerB_.Packages().empty());
  EXPECT_FALSE(peerA_.HasHeard("unknown mode"));
}

TEST_F(ListUsersTest, AFileIsOfferedToEveryListedContact) {
  const std::string path = MakeFile("notice.pdf", 50);
  panel_->SendFileToUsersOf(list_, path.c_str());
  std::vector<std::string> peers;
  for (const auto& row : RowsOf(SendList())) peers.push_back(win::FieldText(row.szPeer));
  // The contact without an address is offered the file too, because an offer is a row in the local
  // list and nothing is sent until the user asks.
  EXPECT_EQ(peers, (std::vector<std::string>{kAccountA, kAccountC, "li@branch"}));
}

TEST_F(ListUsersTest, OnlyAUserListViewAsTheActiveArchiveIsWalked) {
  // These two calls name no list and take the active archive instead. The list built in SetUp
  // isn't that archive, so its contacts must not be reached.
  panel_->SendToListUsers(0, "hello");
  panel_->SendFileToListUsers(MakeFile("x.txt", 1).c_str());
  ASSERT_NO_FATAL_FAILURE(Flush());
  EXPECT_FALSE(peerA_.HasHeard("hello")) << "the active archive is the user-list tab";
  EXPECT_EQ(SendList().GetItemCount(), 0);
}

// ---- Department lists ------------------------------------------------------------------------------------------

// That many addresses of no contact, each followed by ";".
std::string Strangers(std::size_t count) {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) list += "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ":1;";
  return list;
}

TEST_F(FileListsTest, ADepartmentListReachesEachOfItsContactsOnce) {
  SetContacts(PeerContacts());
  const std::string bundle = MakeFile("dept.kpk", 64);
  const std::string own = kOwnAddress;
  const std::string a = kAddressA;
  const std::string b = kAddressB;
  const std::string c = kAddressC;
  const struct {
    const char* name;
    std::string list;
    std::vector<int> reached;  // packages at A, B, C
  } cases[] = {
      {"three addresses and 02", a + ";" + b + ";" + c + ";02", {1, 1, 1}},
      {"three addresses and 00", a + ";" + b + ";" + c + ";00", {0, 0, 0}},
      {"own address and repeats skipped", own + ";" + a + ";" + a + ";" + b + ";01", {1, 1, 0}},
      {"a stranger is skipped", "10.0.0.77:4000;" + c + ";05", {0, 0, 1}},
      {"no number", a + ";" + b + ";", {0, 0, 0}},
      {"too short", "a;", {0, 0, 0}},
      {"as many addresses as a list may name, repeats aside",
       Strangers(murmelo::kMaxDepartmentAddresses - 1) + a + ";" + a + ";01",
       {1, 0, 0}},
      {"one address more than a list may name", Strangers(murmelo::kMaxDepartmentAddresses) + a + ";01", {0, 0, 0}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The peers keep every package they were ever sent, so each case is judged by the increase.
    const std::vector<int> before = {static_cast<int>(peerA_.Packages().size()),
                                     static_cast<int>(peerB_.Packages().size()),
                                     static_cast<int>(peerC_.Packages().size())};
    panel_->SendImagesToList(bundle.c_str(), test.list.c_str());
    // Most cases expect at least one peer to get nothing, which can be said only once everything
    // sent earlier has arrived.
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_EQ((std::vector<int>{static_cast<int>(peerA_.Packages().size()) - before[0],
                                static_cast<int>(peerB_.Packages().size()) - before[1],
                                static_cast<int>(peerC_.Packages().size()) - before[2]}),
              test.reached);
  }
}

// A package passes its department list on in the user's name: only a colleague's does, from an address of the
// contact table.  Anyone else's package keeps its content here and passes nothing on, which is logged.
class DepartmentPackagesTest : public FileListsTest {
 protected:
  static constexpr char kSettings[] = "C:\\ChatSet\\";
  static constexpr char kStranger[] = "10.0.0.77:4000";
  static constexpr char kStrangerId[] = "001001000077";
  static constexpr char kStrangerAccount[] = "wu@branch";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FileListsTest::SetUp());
    ASSERT_TRUE(stranger_.Connect());
    resource_->m_strUserSetPath = kSettings;
    std::filesystem::create_directories(win::MapPathForCreate(kSettings));
    // The sink keeps a copy of each line and then passes it to the sink that was set before. The
    // lock is released first, so the other sink runs without it. Lines may come from network
    // threads, hence the lock.
    previousSink_ = win::SetLogSink([this](win::LogLevel level, std::string_view text) {
      {
        std::lock_guard lock(loggedLock_);
        logged_.emplace_back(text);
      }
      if (previousSink_) previousSink_(level, text);
    });
  }
  void TearDown() override {
    // The sink refers to this fixture, so the earlier one is put back before anything else is
    // taken down.
    win::SetLogSink(previousSink_);
    FileListsTest::TearDown();
  }

  // The lines logged so far about a department list of a package from the sender.
  int DepartmentListLines(const std::string& sender) {
    std::lock_guard lock(loggedLock_);
    return static_cast<int>(std::count_if(logged_.begin(), logged_.end(), [&](const std::string& line) {
      // Both the subject and the sender must appear in one line, so messages about other senders
      // or other parts of a package don't count.
      return line.find("department list") != std::string::npos && line.find(sender) != std::string::npos;
    }));
  }

  // The stranger comes online at the panel (head command 256), which adds it to the strangers' group.
  void StrangerComesOnline() {
    std::string notice;
    // The notice is four little-endian 32-bit numbers, of which the third is the status; the
    // others are zero.
    for (DWORD value : {0u, 0u, static_cast<DWORD>(kFriendOnline), 0u}) kivnet::AppendLE32(notice, value);
    const std::vector<BYTE> packet = Packet(256, notice, kStrangerId, kStrangerAccount);
    ASSERT_EQ(network_.RelayPeerHeadCmd(kStranger, kOwnAddress, packet.data(), packet.size()), KivNetResult::Ok);
    ASSERT_TRUE(zyltest::PumpUntil([&] {
      // The contact table is shared with other threads, so it is read under the display lock. The
      // lock is taken anew in each try and is not held while the wait pumps messages.
      CQQDisplayLock lock;
      return panel_->FindUserByAddress(kStranger) != nullptr;
    }));
  }

  win::LogSink previousSink_;
  std::mutex loggedLock_;
  std::vector<std::string> logged_;
  FilePeer stranger_{kStranger, kStrangerId, kStrangerAccount};
};

TEST_F(DepartmentPackagesTest, OnlyAColleaguesPackageIsPassedOnToItsDepartmentList) {
  // The list names B and C with the number 02, so a package that is passed on reaches both of them
  // exactly once.
  const std::string package = Bundle({{"C:\\tmp\\qqsendtemp.htm", "<p>page</p>"},
                                      {"C:\\tmp\\depmsglist.lst", std::string(kAddressB) + ";" + kAddressC + ";02"},
                                      {"C:\\pics\\c.gif", "picture"}});
  const struct {
    const char* name;
    const char* sender;
    int kind;
    const char* packageName;
    const char* picture;  // where the package's picture is kept, under the settings folder
    bool passedOn;
    // One case sets this. It shows that having a row isn't enough: a stranger who came online is
    // in the table, yet the list of that package isn't followed.
    bool onlineFirst = false;  // the sender came online first, and has a row among the strangers
  } cases[] = {
      {"a colleague's message package", kAddressA, kFileEventMessagePackage, "QQSendall.qtemp",
       "Orvik\\001001000011\\c.gif", true},
      {"a message package of a stranger who came online first", kStranger, kFileEventMessagePackage,
       "QQSendall.qtemp", "Orvik\\001001000077\\c.gif", false, true},
      {"a colleague's chat-room package", kAddressA, kFileEventChatRoomPackage, "ChatSendall.qtemp",
       "Chat\\接收的文件\\c.gif", true},
      {"a stranger's chat-room package", kStranger, kFileEventChatRoomPackage, "ChatSendall.qtemp",
       "Chat\\接收的文件\\c.gif", false},
      {"a stranger's room package", kStranger, kFileEventRoomPackage, "ROOMPKG01R42$Lobby.ctemp", "Chat\\R42\\c.gif",
       false},
      {"a stranger's department package", kStranger, kFileEventDepartmentFile, "x$Sales.lst",
       "Chat\\DepSales\\接收的文件\\c.gif", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The contacts are set anew for each case, so a stranger's row from an earlier one doesn't
    // carry over.
    SetContacts(PeerContacts());
    if (c.onlineFirst) {
      ASSERT_NO_FATAL_FAILURE(StrangerComesOnline());
    }
    // Several cases store their picture under the same path. An old file would end the wait below
    // at once, before the new package has been handled.
    std::filesystem::remove_all(win::MapPathForCreate(kSettings));
    std::filesystem::create_directories(win::MapPathForCreate(kSettings));
    const std::size_t atB = peerB_.Packages().size();
    const std::size_t atC = peerC_.Packages().size();
    const int loggedBefore = DepartmentListLines(c.sender);
    // A message package comes over the sender's own session; the others as the server relays them.
    if (c.kind == kFileEventMessagePackage) {
      // The file is made empty under the package's name and then filled, because the peer sends it
      // from disk and that name travels with it.
      const std::string file = MakeFile(c.packageName, 0);
      std::ofstream(win::MapPath(file), std::ios::binary) << package;
      // The table and this test use the same constant array, so comparing the pointers is enough
      // to choose the peer.
      FilePeer& sender = c.sender == kStranger ? stranger_ : peerA_;
      ASSERT_EQ(sender.sendImageList(kOwnAddress, file.c_str()), 0);
    } else {
      ASSERT_EQ(network_.PushFileEvent(kOwnAddress, c.sender, c.kind, c.packageName, package), KivNetResult::Ok);
    }

    const std::string picture = std::string(kSettings) + c.picture;
    ASSERT_TRUE(zyltest::PumpUntil([&] { return win::ReadWholeFile(win::MapPath(picture)) == "picture"; }))
        << "the package's content is kept";
    // The picture on disk shows that the package was unpacked. The flush then makes sure that
    // anything passed on has reached B and C before they are counted.
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_EQ(peerB_.Packages().size() - atB, c.passedOn ? 1u : 0u);
    EXPECT_EQ(peerC_.Packages().size() - atC, c.passedOn ? 1u : 0u);
    // A list that is not followed is logged exactly once, and one that is followed isn't logged
    // this way, so the two outcomes can't be confused.
    EXPECT_EQ(DepartmentListLines(c.sender) - loggedBefore, c.passedOn ? 0 : 1);
  }
}

// ---- Rows -----------------------------------------------------------------------------------------------------

TEST(TransferRowsTest, PathsCompareAsWindowsNamesAndNamesFollowTheLastBackslash) {
  CZylWndFileDataList list;
  FILE_LIST_ITEM row;
  murmelo::SetRowText(row.szPeer, "zhao@branch");
  murmelo::SetRowText(row.szLocalPath, "C:\\Data\\Report.TXT");
  murmelo::SetSenderPath(row, "E:\\Out\\Report.TXT");
  list.InsertItem(row);
  // A folder longer than its field is kept as far as it fits, and still finds its row.
  const std::string deep = "E:\\" + std::string(200, 'd') + "\\";
  // The row is used again with just its sender path changed, so both rows share peer and local
  // path. A send search therefore finds row 0, and the long folder can be told apart only on the
  // receive side.
  murmelo::SetSenderPath(row, deep + "Report.TXT");
  list.InsertItem(row);
  const struct {
    const char* name;
    // Both searches have the same signature, so one table can try them. The last argument is the
    // index to start from and the result is an index or -1.
    int (*find)(CZylWndFileDataList&, LPCSTR, LPCSTR, int);
    const char* peer;
    std::string path;
    int from;
    int found;
  } cases[] = {
      {"a send row by its path in any case", murmelo::FindSendRow, "zhao@branch", "c:\\data\\report.txt", 0, 0},
      {"a send row not by another folder", murmelo::FindSendRow, "zhao@branch", "D:\\Data\\Report.TXT", 0, -1},
      {"a send row not by its name alone", murmelo::FindSendRow, "zhao@branch", "Report.TXT", 0, -1},
      {"a receive row by the sender's path in any case", murmelo::FindReceiveRow, "zhao@branch",
       "e:\\out\\report.txt", 0, 0},
      {"a receive row not by the name in another folder", murmelo::FindReceiveRow, "zhao@branch",
       "E:\\In\\Report.TXT", 0, -1},
      {"a receive row not by its name alone", murmelo::FindReceiveRow, "zhao@branch", "Report.TXT", 0, -1},
      {"a receive row not by a path without a name", murmelo::FindReceiveRow, "zhao@branch", "E:\\Out\\", 0, -1},
      {"a receive row by a folder longer than its field", murmelo::FindReceiveRow, "zhao@branch",
       deep + "report.txt", 0, 1},
      {"peers compare exactly", murmelo::FindSendRow, "Zhao@branch", "C:\\Data\\Report.TXT", 0, -1},
      {"rows before the start are passed over", murmelo::FindReceiveRow, "zhao@branch", "E:\\Out\\Report.TXT", 1,
       -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.find(list, c.peer, c.path.c_str(), c.from), c.found) << c.name;

  EXPECT_EQ(murmelo::FileNamePart("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(murmelo::FileNamePart("plain.txt"), "plain.txt");
  EXPECT_EQ(murmelo::FileNamePart("C:\\dir\\"), "");
  // A double-byte character whose second byte is a backslash.
  EXPECT_EQ(murmelo::FileNamePart("C:\\x\\\x95\x5C.txt"), "\x95\x5C.txt");

  // Four double-byte characters take 8 bytes and leave no room for the NUL. Three take 6, and the
  // one byte then left before the NUL can't hold half a character, so it stays unused.
  char field[8];
  murmelo::SetRowText(field, "表表表表");
  EXPECT_EQ(win::FieldText(field), "表表表") << "cut at a character boundary, NUL kept";
}

}  // namespace
