// The file-transfer list window: its context menu and commands, the double click, and what the send list
// keeps of its rows when it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conversation/FileDataList.h"
#include "peers_test_support.h"
#include "session/FileEvent.h"
#include "win/filedialog.h"
#include "win/path.h"
#include "win/shell.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylRegistZylFileType.h"

namespace {

namespace fs = std::filesystem;
namespace ui = win::ui;

constexpr char kSettings[] = "C:\\ChatSet\\";
// The file lies in the folder "Orvik" below the settings path that SetUp gives the resource
// object. Its name means "file send list".
constexpr char kSendListFile[] = "C:\\ChatSet\\Orvik\\文件发送列表.lst";
constexpr UINT kReceiveId = CZylWndFileDataList::kReceiveListId;
constexpr UINT kSendId = CZylWndFileDataList::kSendListId;

// Builds a row as a transfer would leave it; the state text and the progress are what the tests
// vary. The file name is the part after the last backslash. Without a backslash, rfind gives npos,
// adding 1 wraps to 0, and the whole path is taken.
FILE_LIST_ITEM Record(const std::string& localPath, const char* state, float progress) {
  FILE_LIST_ITEM row;
  row.fProgress = progress;
  win::CopyToField(row.szLocalPath, localPath);
  win::CopyToField(row.szSize, "1KB");
  win::CopyToField(row.szState, state);
  win::CopyToField(row.szPeer, "li@branch");
  win::CopyToField(row.szFileName, localPath.substr(localPath.rfind('\\') + 1));
  return row;
}

// Reads the rows by record index, which sorting the lines on the screen does not change.
std::vector<std::string> LocalPaths(CZylWndFileDataList& list) {
  std::vector<std::string> paths;
  for (int i = 0; i < list.GetItemCount(); ++i) paths.push_back(win::FieldText(list.GetItemData(i)->szLocalPath));
  return paths;
}

// Runs waiting messages until none is left, so that posted work is done before a test checks its
// result.
void Pump() {
  while (win::PumpMessages() > 0) {
  }
}

// The user's mouse on a line of the list: a right click (the menu, answered as scripted) or a double click.
void RightClickLine(CZylWndFileDataList& list, int line) {
  // The line is the place on the screen, not the record index; the two differ after a sort. The
  // menu opens on the button release, so its answer must be scripted before this is called.
  const CPoint centre = list.GetLineRect(line).CenterPoint();
  const LPARAM at = MAKELPARAM(centre.x, centre.y);
  list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
  list.SendMessage(WM_RBUTTONUP, 0, at);
  Pump();
}
void DoubleClickLine(CZylWndFileDataList& list, int line) {
  const CPoint centre = list.GetLineRect(line).CenterPoint();
  const LPARAM at = MAKELPARAM(centre.x, centre.y);
  // Windows reports a double click as down, up, double click, up, and the list gets the same
  // sequence here.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  Pump();
}

// Each test makes its own list window, fills it with made-up rows and drives it by mouse or
// WM_COMMAND. The UI driver answers menus and dialogs from a script and records them, while
// requests to open a file are recorded by the shell layer.
class FileDataListTest : public PanelTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only leaves that function. The wrapper stops here too,
    // before resource_ is used.
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    resource_->m_strUserSetPath = kSettings;
    // The last part "x" is never created: parent_path strips it, which leaves the folders
    // C:\ChatSet\Orvik and C:\files.
    for (const char* folder : {"C:\\ChatSet\\Orvik\\x", "C:\\files\\x"})
      fs::create_directories(fs::path(win::MapPathForCreate(folder)).parent_path());
    // The recorded requests outlive a test, so those of the test before must go first.
    win::ClearShellRequests();
  }

  // A list of the panel's kind (child id 4 or 5) with room for its lines.
  std::unique_ptr<CZylWndFileDataList> MakeList(UINT id) {
    auto list = std::make_unique<CZylWndFileDataList>();
    EXPECT_TRUE(list->Create(id == kSendId ? "发送" : "接收", panel_, id, CRect(0, 0, 600, 400)));
    return list;
  }

  // Chooses the command from the row's context menu; then scripts what the command shows.
  void Choose(CZylWndFileDataList& list, int line, UINT command, const std::function<void()>& scriptAfter = {}) {
    // The answers are queued in the order in which they are asked for, the menu first and then the
    // command's dialog. Both must be queued before the click, which runs menu and command before
    // it returns.
    driver_.ExpectMenu(ui::MenuCommand(command));
    if (scriptAfter) scriptAfter();
    RightClickLine(list, line);
  }

  // The items of the menu shown last, as "id text".
  std::vector<std::string> LastMenu() {
    // The driver keeps the menus of the whole test, so the last one belongs to the latest click.
    // No menu at all gives an empty list.
    const auto menus = driver_.Records(win::UiKind::Menu);
    std::vector<std::string> items;
    if (menus.empty()) return items;
    for (const auto& item : menus.back().items) items.push_back(std::to_string(item.id) + " " + item.text);
    return items;
  }

  // A file with the bytes, stamped with the date and time; its Windows path.
  static std::string MakeFile(const std::string& name, const std::string& bytes, int date = -1, int time = 0) {
    // The length is passed on its own, so bytes after a zero byte are written too. The check is an
    // EXPECT because an ASSERT can't be used in a function that returns a value.
    const std::string path = "C:\\files\\" + name;
    EXPECT_EQ(CZylDataChannelCtrl::write_ZfcFile(path.c_str(), bytes.data(), -1, static_cast<int>(bytes.size()), date,
                                                 time, "设置文件", 0),
              1);
    return path;
  }
  static bool Exists(const std::string& path) { return fs::exists(win::MapPath(path)); }

  win::UiDriver& driver_ = win::UiDriver::Instance();
};

// ---- The context menu -------------------------------------------------------------------------------------------

TEST_F(FileDataListTest, TheMenuOffersWhatTheRowsListStateAndProgressAllow) {
  // The states read, from the top: received, receiving, file could not be created, sending,
  // waiting to be received, sent. The third case shows that progress 100 alone does not make a
  // received file: without the finished state the row still offers the abort and not open, save or
  // delete.
  const struct {
    const char* name;
    UINT list;
    const char* state;
    float progress;
    std::vector<std::string> items;
  } cases[] = {
      {"a received file", kReceiveId, "接收完成", 100,
       {"3546 从列表中删除", "3556 打开文件", "42869 另存为...", "42870 删除文件"}},
      {"a file being received", kReceiveId, "正在接收", 40, {"3546 从列表中删除", "3547 中止接收"}},
      {"complete but not written", kReceiveId, "文件创建失败", 100, {"3546 从列表中删除", "3547 中止接收"}},
      {"a file being sent", kSendId, "正在发送", 40, {"3546 从列表中删除", "3548 中止发送"}},
      {"a file on offer", kSendId, "等待接收", 0, {"3546 从列表中删除"}},
      {"a file sent", kSendId, "发送完毕", 100, {"3546 从列表中删除"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(c.list);
    // This row takes index 0, so the row under test is record 1 and code that falls back to the
    // first row can't pass.
    list->InsertItem(Record("C:\\files\\other.doc", "等待接收", 0));
    list->InsertItem(Record("C:\\files\\a.doc", c.state, c.progress));
    // Dismissing the menu shows its items without running a command, so the row stays for the
    // checks below.
    driver_.ExpectMenu(ui::MenuDismissed());
    RightClickLine(*list, 1);
    EXPECT_EQ(LastMenu(), c.items);
    EXPECT_EQ(list->GetClickedRow(), 1);
    EXPECT_EQ(list->GetCursorRecord(), 1) << "the row clicked becomes the current row";
  }
}

TEST_F(FileDataListTest, TheMenuIsTheRowsShownOnTheLineClickedAfterASort) {
  auto list = MakeList(kReceiveId);
  list->InsertItem(Record("C:\\files\\b.doc", "接收完成", 100));
  list->InsertItem(Record("C:\\files\\a.doc", "正在接收", 40));
  list->SortByColumn(1, TRUE);  // by local path: a.doc on line 0
  driver_.ExpectMenu(ui::MenuDismissed());
  RightClickLine(*list, 0);
  EXPECT_EQ(LastMenu(), (std::vector<std::string>{"3546 从列表中删除", "3547 中止接收"}));
  EXPECT_EQ(list->GetClickedRow(), 1);

  const std::size_t menus = driver_.Records(win::UiKind::Menu).size();
  const CRect below = list->GetLineRect(1);
  // The point lies 20 pixels under the last line, so no row is hit. The clicked row must then
  // become -1, or a later command would still act on the row clicked before.
  list->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(below.left + 5, below.bottom + 20));
  EXPECT_EQ(driver_.Records(win::UiKind::Menu).size(), menus) << "no menu below the rows";
  EXPECT_EQ(list->GetClickedRow(), -1);
}

// ---- Opening ----------------------------------------------------------------------------------------------------

TEST_F(FileDataListTest, ADoubleClickOpensAReceivedFileAndASendNotYetDone) {
  const struct {
    const char* name;
    UINT list;
    float progress;
    bool opens;
  } cases[] = {
      {"received", kReceiveId, 100, true},
      {"still arriving", kReceiveId, 60, false},
      {"being sent", kSendId, 60, true},
      {"sent", kSendId, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::ClearShellRequests();
    auto list = MakeList(c.list);
    // The state text is the same in all four cases, so the different outcomes come from the list
    // and the progress alone.
    list->InsertItem(Record("C:\\files\\report.doc", "接收完成", c.progress));
    DoubleClickLine(*list, 0);
    const auto requests = win::ShellRequests();
    // Stops the test if the count is wrong, so that requests[0] below exists.
    ASSERT_EQ(requests.size(), c.opens ? 1u : 0u);
    if (!c.opens) continue;
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].target, "C:\\files\\report.doc");
    EXPECT_EQ(requests[0].show, SW_SHOW);
  }
}

TEST_F(FileDataListTest, AFileOfATypeTheHostKnowsIsOpenedByTheHost) {
  auto list = MakeList(kReceiveId);
  // An empty file is enough: the test looks at who opens it, not at what it holds.
  const std::string path = MakeFile("li.kivq", "");
  list->InsertItem(Record(path, "接收完成", 100));
  Choose(*list, 0, CZylWndFileDataList::kCmdOpenFile);
  CZylRegistZylFileType* fileType = CZylDataChannelCtrl::GetZylRegistFileType(path.c_str());
  ASSERT_NE(fileType, nullptr);
  // The host's own file type holds the document now, and the empty request list below shows that
  // the shell was not asked as well.
  EXPECT_NE(fileType->FindZylDocument(path.c_str()), nullptr);
  EXPECT_TRUE(win::ShellRequests().empty());
}

// ---- Save as and delete -----------------------------------------------------------------------------------------

TEST_F(FileDataListTest, SaveAsCopiesTheBytesWithTheirDateAndTime) {
  auto list = MakeList(kReceiveId);
  // The length 12 counts 6 letters, a zero byte and 5 letters. Without it the string would end at
  // the zero byte, and a copy cut short there would go unnoticed.
  const std::string source = MakeFile("报告.doc", std::string("report\0bytes", 12), 20250102, 30405);
  list->InsertItem(Record(source, "接收完成", 100));

  Choose(*list, 0, CZylWndFileDataList::kCmdSaveAs, [&] { driver_.ExpectSaveFile("C:\\files\\copy.doc"); });

  const auto dialogs = driver_.Records(win::UiKind::SaveFile);
  ASSERT_EQ(dialogs.size(), 1u);
  // The dialog proposes the file name alone, without the folder of the received file.
  EXPECT_EQ(dialogs[0].text, "报告.doc");
  // The mask picks out the two flags that matter, so others may be set as well.
  EXPECT_EQ(dialogs[0].type & (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
  EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"*.*", "*.*"}));
  int length = 0;
  int date = 0;
  int time = 0;
  ASSERT_TRUE(CZylDataChannelCtrl::getinfo_ZfcFile("C:\\files\\copy.doc", &length, &date, &time));
  EXPECT_EQ(win::ReadWholeFile(win::MapPath("C:\\files\\copy.doc")), std::string("report\0bytes", 12));
  EXPECT_EQ(date, 20250102);
  EXPECT_EQ(time, 30405);

  // A copy that can't be written, and a received file that is gone: nothing is written, and the user is told.
  fs::create_directories(fs::path(win::MapPath("C:\\files\\taken.doc")) / "in the way");
  Choose(*list, 0, CZylWndFileDataList::kCmdSaveAs, [&] { driver_.ExpectSaveFile("C:\\files\\taken.doc"); });
  // The row still says the file was received, so the menu still offers to save it although the
  // file is gone.
  fs::remove(win::MapPath(source));
  Choose(*list, 0, CZylWndFileDataList::kCmdSaveAs, [&] { driver_.ExpectSaveFile("C:\\files\\second.doc"); });
  EXPECT_FALSE(Exists("C:\\files\\second.doc"));
  std::vector<std::string> told;
  // The list holds the boxes of the whole test. Exactly two in this order also shows that the
  // first copy, which worked, gave no message.
  for (const win::UiRecord& box : driver_.Records(win::UiKind::MessageBox)) told.push_back(box.text);
  EXPECT_EQ(told, (std::vector<std::string>{"文件另存失败：C:\\files\\taken.doc", "文件另存失败：C:\\files\\second.doc"}));
}

TEST_F(FileDataListTest, DeleteAsksAndThenRemovesTheFileAndTheRow) {
  const struct {
    const char* name;
    bool fileThere;
    int answer;
    bool removed;
  } cases[] = {
      {"confirmed", true, IDOK, true},
      {"cancelled", true, IDCANCEL, false},
      {"the file is gone already", false, IDOK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = MakeList(kReceiveId);
    // The name on disk holds the written-out entity for an ampersand, while the question below
    // shows the plain character. The decoding is for display only; Exists still looks for the name
    // as stored.
    const std::string path = MakeFile("a&amp;b.doc", "bytes");
    if (!c.fileThere) fs::remove(win::MapPath(path));
    list->InsertItem(Record(path, "接收完成", 100));

    Choose(*list, 0, CZylWndFileDataList::kCmdDeleteFile, [&] { driver_.ExpectMessageBox(c.answer); });

    const auto boxes = driver_.Records(win::UiKind::MessageBox);
    // Boxes from earlier cases are still recorded, so only the last one belongs to this case.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "Kiv提示");
    EXPECT_EQ(boxes.back().text, "是否要删除文件：C:\\files\\a&b.doc");
    EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(list->GetItemCount(), c.removed ? 0 : 1);
    // The file is left only if it was there and the user cancelled.
    EXPECT_EQ(Exists(path), c.fileThere && !c.removed);
  }
}

// ---- Rows that are gone, commands not offered -------------------------------------------------------------------

TEST_F(FileDataListTest, CommandsForARowThatIsGoneOrDoesNotOfferThemDoNothing) {
  auto list = MakeList(kSendId);
  const std::string path = MakeFile("mine.doc", "mine");
  list->InsertItem(Record(path, "等待接收", 0));
  const UINT commands[] = {CZylWndFileDataList::kCmdRemoveFromList, CZylWndFileDataList::kCmdOpenFile,
                           CZylWndFileDataList::kCmdSaveAs,         CZylWndFileDataList::kCmdDeleteFile,
                           CZylWndFileDataList::kCmdAbortReceive,   CZylWndFileDataList::kCmdAbortSend};
  // Nothing clicked yet.
  for (UINT command : commands) list->SendMessage(WM_COMMAND, command);
  EXPECT_EQ(list->GetItemCount(), 1);

  // Clicked, but the send row offers none of these: its own file is neither opened, copied nor deleted.
  driver_.ExpectMenu(ui::MenuDismissed());
  RightClickLine(*list, 0);
  for (UINT command : commands)
    if (command != CZylWndFileDataList::kCmdRemoveFromList) list->SendMessage(WM_COMMAND, command);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(State(*list->GetItemData(0)), "等待接收");
  EXPECT_TRUE(win::ShellRequests().empty());

  // The row clicked is removed meanwhile.
  list->DeleteItem(0);
  // The new row takes index 0, the index that was clicked. If the list kept only that index, the
  // command would remove a row the user never chose.
  list->InsertItem(Record("C:\\files\\later.doc", "正在发送", 30));
  list->SendMessage(WM_COMMAND, CZylWndFileDataList::kCmdRemoveFromList);
  EXPECT_EQ(LocalPaths(*list), std::vector<std::string>{"C:\\files\\later.doc"}) << "the index clicked holds another row";
}

// ---- Closing ----------------------------------------------------------------------------------------------------

TEST_F(FileDataListTest, ClosingKeepsTheNewest128UnfinishedSendsAndDropsFinishedRows) {
  auto closing = MakeList(kSendId);
  for (int i = 0; i < CZylWndFileDataList::kMaxSavedRows + 3; ++i) {
    // The loop adds f0 to f130, which is 131 unfinished rows and three more than are kept. The
    // oldest three, f0 to f2, must fall out, which leaves f3 to f130.
    closing->InsertItem(Record("C:\\files\\f" + std::to_string(i) + ".doc", "等待接收", 0));
    // They stand side by side because a loop that deletes a row and then steps on would skip the
    // next one and leave one behind.
    if (i == 10)  // three finished rows in a row
      for (int done = 0; done < 3; ++done)
        closing->InsertItem(Record("C:\\files\\done" + std::to_string(done) + ".doc", "发送完毕", 100));
  }
  // Closing the window is what writes the file; the list itself is not asked to save.
  closing->DestroyWindow();

  auto next = MakeList(kSendId);
  // The argument 1 makes the list read the file and not write it.
  next->SerializeSendList(1);
  const std::vector<std::string> paths = LocalPaths(*next);
  // Stops the test on a wrong count, before front and back are used on a list that may be empty.
  ASSERT_EQ(paths.size(), static_cast<std::size_t>(CZylWndFileDataList::kMaxSavedRows));
  EXPECT_EQ(paths.front(), "C:\\files\\f3.doc");
  EXPECT_EQ(paths.back(), "C:\\files\\f130.doc");
  for (const std::string& path : paths) EXPECT_EQ(path.find("done"), std::string::npos) << path;
}

TEST_F(FileDataListTest, OnlyTheSendListReadsAndWritesTheSendListFile) {
  auto sent = MakeList(kSendId);
  sent->InsertItem(Record("C:\\files\\offered.doc", "等待接收", 0));
  sent->DestroyWindow();
  ASSERT_TRUE(Exists(kSendListFile));
  // The bytes are kept so that the end of the test can show the file unchanged, not merely
  // present.
  const auto before = win::ReadWholeFile(win::MapPath(kSendListFile));

  auto received = MakeList(kReceiveId);
  received->SerializeSendList(1);
  EXPECT_EQ(received->GetItemCount(), 0) << "the receive list does not read it";
  // An unfinished row is in the list when it closes, so a receive list that did save its rows
  // would change the file.
  received->InsertItem(Record("C:\\files\\arriving.doc", "正在接收", 20));
  received->DestroyWindow();
  EXPECT_EQ(win::ReadWholeFile(win::MapPath(kSendListFile)), before) << "nor write it";
}

TEST_F(FileDataListTest, ThePanelsSendListIsSavedWhenTheHostShutsDown) {
  auto* sendTab = dynamic_cast<CZylWndFileDataList*>(panel_->GetTransferTab(CKivCtrlView::kSendTab));
  ASSERT_NE(sendTab, nullptr);
  sendTab->InsertItem(Record("C:\\files\\offered.doc", "等待接收", 0));
  sendTab->InsertItem(Record("C:\\files\\sent.doc", "发送完毕", 100));
  // The test does not close the tab itself; the shutdown must lead to the saving. The result is
  // then read from the file through a separate list that has no window, and sendTab is not used
  // again.
  host_.Shutdown();

  CZylWndFileDataList saved;
  ASSERT_TRUE(saved.LoadSendListFile(kSendListFile));
  EXPECT_EQ(LocalPaths(saved), std::vector<std::string>{"C:\\files\\offered.doc"});
}

// ---- Aborting and removing transfers under way -------------------------------------------------------------------

// A peer with a window that takes every file it is offered into its own folder and keeps the file commands it
// hears ("270 <sender's path>").
class TransferPeer : public NamedPeer {
 public:
  TransferPeer(const char* netAddress, const char* userId, const char* account)
      : NamedPeer(netAddress, userId, account), m_address(netAddress), m_userId(userId), m_account(account) {
    // The window class is registered once for the process, when the first peer is made. Later
    // peers share it, since Windows refuses to register the same name twice.
    static const bool registered = [] {
      WNDCLASS windowClass{0, &TransferPeer::WindowProc, "FileDataListTestPeer"};
      return ::RegisterClassA(&windowClass) != FALSE;
    }();
    EXPECT_TRUE(registered);
    m_hWnd = ::CreateWindowExA(0, "FileDataListTestPeer", "peer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    SetReceiveFolder("C:\\peer\\");
  }
  ~TransferPeer() override {
    SetNetFrameQQToNull();
    // The events of files that arrived since the test last pumped messages.
    MSG posted{};
    // Events still queued are handed to OwnFileEvent just as WindowProc does. This must come
    // before DestroyWindow, which would throw the queued messages away unhandled. The filter takes
    // no other message.
    while (::PeekMessageA(&posted, m_hWnd, CKivNetwork::kMsgFileEvent, CKivNetwork::kMsgFileEvent, PM_REMOVE))
      OwnFileEvent(posted.wParam, posted.lParam);
    ::DestroyWindow(m_hWnd);
  }
  bool Connect() { return ConnectServer(m_hWnd) != FALSE; }
  const char* Address() const { return m_address; }
  const char* UserId() const { return m_userId; }
  const char* Account() const { return m_account; }

  int OnReceiveFile(CString, CString, CString) override { return 1; }
  // Notes the commands 270 and 271 with the path that follows the header as text, then passes
  // every packet on to NamedPeer so that its normal handling still takes place. The lock ends with
  // the inner block and is not held during that call.
  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) == kivnet::HeadCmdError::None &&
        (header.nCommand == 270 || header.nCommand == 271)) {
      std::lock_guard lock(m_lock);
      m_stops.push_back(std::to_string(header.nCommand) + " " +
                        std::string(reinterpret_cast<const char*>(packet + header.nHeaderSize)));
    }
    NamedPeer::OnHeadCmd(reserved, netAddress, packet, length);
  }
  // Returns a copy made under the lock, so the caller can look through it while new commands come
  // in.
  std::vector<std::string> Stops() {
    std::lock_guard lock(m_lock);
    return m_stops;
  }

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != CKivNetwork::kMsgFileEvent) return ::DefWindowProcA(window, message, wParam, lParam);
    OwnFileEvent(wParam, lParam);
    return 0;
  }

  // Only the pointers are kept, so the strings must outlive the peer. The fixture below passes
  // constants and literals, which do.
  const char* m_address;
  const char* m_userId;
  const char* m_account;
  HWND m_hWnd = nullptr;
  std::mutex m_lock;
  std::vector<std::string> m_stops;
};

// Runs real transfers between the panel and two peers. Transfers are held after their first chunk,
// so a row stays under way until the test has clicked its command; the peer's record of stop
// commands then shows what was sent over the network.
class FileTransferListTest : public PeersTest {
 protected:
  static constexpr char kTransferPeerAddress[] = "10.0.0.3:4000";
  static constexpr char kTransferPeerAccount[] = "zhao@branch";
  static constexpr char kOtherPeerAddress[] = "10.0.0.4:4000";
  static constexpr char kOtherPeerAccount[] = "qian@branch";
  static constexpr int kChunk = 256 * 1024;  // the network reports a transfer a chunk at a time

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    std::vector<FRIEND_INFO> contacts;
    // The base SetUp has to come first. Each contact row ties a peer's account to its address, so
    // the panel can match the account of a row in the send list with the peer it sends to.
    for (TransferPeer* peer : {&transferPeer_, &otherPeer_}) {
      ASSERT_TRUE(peer->Connect());
      contacts.push_back(ContactRow(peer->UserId(), 0, peer->Address()));
      contacts.back().strAccount = peer->Account();
    }
    SetContacts(contacts);
    panel_->SetReceiveFolder("C:\\in\\");
    // The helpers click at the centre of a line, so the tabs need a size that gives their lines
    // room.
    for (CWnd* tab : {panel_->GetTransferTab(CKivCtrlView::kSendTab), panel_->GetTransferTab(CKivCtrlView::kReceiveTab)})
      tab->MoveWindow(0, 0, 600, 400);
    network_.HoldTransfers(true);
  }
  void TearDown() override {
    // The transfers are let go first, so that none is still held when the base takes its objects
    // down.
    network_.HoldTransfers(false);
    PeersTest::TearDown();
  }

  CZylWndFileDataList& List(int tab) { return *dynamic_cast<CZylWndFileDataList*>(panel_->GetTransferTab(tab)); }

  // A file of three chunks under "C:\out" (its name may hold a folder); its Windows path.
  static std::string MakeFile(const std::string& name) {
    const std::string path = "C:\\out\\" + name;
    const fs::path file = win::MapPathForCreate(path);
    fs::create_directories(file.parent_path());
    // Three chunks are 786432 bytes. With the first one through, two are still to come, so a held
    // transfer can't have finished.
    std::ofstream(file, std::ios::binary) << std::string(3 * kChunk, 'x');
    return path;
  }

  // The panel offers the file to the peer and sends it; the row waits with the first chunk sent.
  void StartSending(const std::string& path, TransferPeer& peer) {
    panel_->AddSendFile(path.c_str(), peer.Account());
    ASSERT_EQ(panel_->sendFile(peer.Address(), path.c_str()), 0);
    CZylWndFileDataList& list = List(CKivCtrlView::kSendTab);
    ASSERT_TRUE(zyltest::PumpUntil([&] { return State(*list.GetItemData(list.GetItemCount() - 1)) == "正在发送"; }));
  }
  // The peer sends the file; its row waits with the first chunk received.
  void StartReceiving(const std::string& path) {
    ASSERT_EQ(transferPeer_.sendFile(kOwnAddress, path.c_str()), 0);
    CZylWndFileDataList& list = List(CKivCtrlView::kReceiveTab);
    ASSERT_TRUE(zyltest::PumpUntil(
        [&] { return list.GetItemCount() > 0 && State(*list.GetItemData(list.GetItemCount() - 1)) == "正在接收"; }));
  }

  // The peers exist before SetUp runs but connect only there, after the base is ready. As members
  // of the derived class they are destroyed before the base part of the fixture.
  TransferPeer transferPeer_{kTransferPeerAddress, "001001000003", kTransferPeerAccount};
  TransferPeer otherPeer_{kOtherPeerAddress, "001001000004", kOtherPeerAccount};
  win::UiDriver& driver_ = win::UiDriver::Instance();
};

TEST_F(FileTransferListTest, AbortAndRemoveStopTheTransferUnderWay) {
  // An abort keeps the row and changes its state, a removal takes it away, and both must tell the
  // peer. A stopped send is heard as 270 and a stopped receive as 271.
  const struct {
    const char* name;
    int tab;
    UINT command;
    const char* stop;   // what the peer hears
    const char* state;  // of the row kept; null: the row is removed
  } cases[] = {
      {"abort a send", CKivCtrlView::kSendTab, CZylWndFileDataList::kCmdAbortSend, "270", "发送中止"},
      {"remove a send", CKivCtrlView::kSendTab, CZylWndFileDataList::kCmdRemoveFromList, "270", nullptr},
      {"abort a receive", CKivCtrlView::kReceiveTab, CZylWndFileDataList::kCmdAbortReceive, "271", "接收中止"},
      {"remove a receive", CKivCtrlView::kReceiveTab, CZylWndFileDataList::kCmdRemoveFromList, "271", nullptr},
  };
  // The peer keeps the commands of earlier cases, so each case waits for one more than this.
  int stops = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeFile(std::string(c.name) + ".bin");
    CZylWndFileDataList& list = List(c.tab);
    if (c.tab == CKivCtrlView::kSendTab)
      ASSERT_NO_FATAL_FAILURE(StartSending(path, transferPeer_));
    else
      ASSERT_NO_FATAL_FAILURE(StartReceiving(path));
    // Counted after the start, so the new row is record rows - 1. Rows that earlier aborts kept
    // are still in the list: the second send case starts with 2 rows and must end with 1.
    const int rows = list.GetItemCount();

    driver_.ExpectMenu(ui::MenuCommand(c.command));
    // The record index is turned into a line, because the list need not show its rows in the order
    // they were added.
    RightClickLine(list, list.GetRecordLine(rows - 1));

    ASSERT_TRUE(zyltest::WaitUntil([&] { return static_cast<int>(transferPeer_.Stops().size()) > stops; }));
    // For a receive too, this is the path on the sender's side under C:\out, not the place in
    // C:\in where the panel stores the file.
    EXPECT_EQ(transferPeer_.Stops().back(), std::string(c.stop) + " " + path);
    ++stops;
    if (c.state) {
      ASSERT_EQ(list.GetItemCount(), rows);
      EXPECT_EQ(State(*list.GetItemData(rows - 1)), c.state);
      // An abort also sets the progress back to 0, so the first chunk no longer counts.
      EXPECT_EQ(list.GetItemData(rows - 1)->fProgress, 0.0F);
    } else {
      EXPECT_EQ(list.GetItemCount(), rows - 1);
    }
  }
}

TEST_F(FileTransferListTest, RemovingASendStopsThatFileAndNoOtherOfItsName) {
  // Both files are called same.bin and differ only in folder and peer. A stop that looked for the
  // file name alone could hit the wrong transfer.
  const std::string first = MakeFile("a\\same.bin");
  const std::string second = MakeFile("b\\same.bin");
  ASSERT_NO_FATAL_FAILURE(StartSending(first, transferPeer_));
  ASSERT_NO_FATAL_FAILURE(StartSending(second, otherPeer_));
  CZylWndFileDataList& list = List(CKivCtrlView::kSendTab);

  driver_.ExpectMenu(ui::MenuCommand(CZylWndFileDataList::kCmdRemoveFromList));
  // Record 0 is the first file, as it was started first.
  RightClickLine(list, list.GetRecordLine(0));

  ASSERT_TRUE(zyltest::WaitUntil([&] { return !transferPeer_.Stops().empty(); }));
  // Compares the whole list, so a second stop command to this peer would fail as well.
  EXPECT_EQ(transferPeer_.Stops(), std::vector<std::string>{"270 " + first});
  // Lets the second transfer run on. That it reaches the state "sent" below is the proof that the
  // removal did not touch it.
  network_.HoldTransfers(false);
  EXPECT_TRUE(otherPeer_.Stops().empty());
  ASSERT_TRUE(zyltest::PumpUntil([&] { return list.GetItemCount() == 1 && State(*list.GetItemData(0)) == "发送完毕"; }));
  EXPECT_EQ(LocalPaths(list), std::vector<std::string>{second});
}

}  // namespace
