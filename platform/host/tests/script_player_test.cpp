#include "host/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostLog.h"
#include "host/HostWindow.h"
#include "host/PictureIndex.h"
#include "host/QorClientResource.h"
#include "host/ZylHost.h"
#include "ticklon/TicklonHtmlViewCtrl.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNet_Send.h"
#include "ticklonnet/KivNetwork.h"
#include "win/clock.h"
#include "win/combobox.h"
#include "win/dropfiles.h"
#include "win/edit.h"
#include "win/gbk.h"
#include "win/listview.h"
#include "win/menu.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/treeview.h"
#include "zylfc/ClntRequest.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylArchivesView.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylSelectList.h"
#include "zyltest/TempFolder.h"
#include "zyltest/Utf8.h"
#include "zyltest/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

using zyltest::Utf8;
std::string Gbk(const char8_t* text) { return win::Utf8ToGbk(Utf8(text)); }

bool Contains(const std::vector<std::string>& texts, std::string_view part) {
  return std::ranges::any_of(texts, [&](const std::string& text) { return text.find(part) != text.npos; });
}

// The messaging panel as the runner's script reaches it: dock view 3001, a tab host with the user-list tab
// (archive 10) whose tab strip's menu offers the switch to online users only.
class CPanelStandIn : public CZylArchivesView {
  DECLARE_DYNCREATE(CPanelStandIn)

 public:
  static constexpr int kViewId = 3001;
  static constexpr UINT kCmdOnlineOnly = 42987;
  int m_nSwitched = 0;

  // Registers the view as a module's resource object does.
  static CPanelStandIn* Load() {
    CZylResource module;
    const ZylDockView* view = module.LoadDockView("ZylmarPyxtalk", "", 0, kViewId, 0, RECT{20, 20, 600, 430},
                                                  RUNTIME_CLASS(CPanelStandIn), nullptr, 0, 0, 0, 0, 0, 0);
    return view ? static_cast<CPanelStandIn*>(view->pView) : nullptr;
  }

 protected:
  int OnCreate(LPCREATESTRUCT createStruct) {
    if (CZylArchivesView::OnCreate(createStruct) == -1) return -1;
    return AddArchivesWnd("联系人名单", "用户列表", 0, 10, nullptr, 0) ? 0 : -1;
  }
  void OnArchivesFrameRButtonUp(int, CPoint point, LPCSTR, int) override {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdOnlineOnly, "只显示在线用户");
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
  }
  void OnOnlineOnly() { ++m_nSwitched; }

  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CPanelStandIn, CZylArchivesView)

BEGIN_MESSAGE_MAP(CPanelStandIn, CZylArchivesView)
ON_WM_CREATE()
ON_COMMAND(CPanelStandIn::kCmdOnlineOnly, &CPanelStandIn::OnOnlineOnly)
END_MESSAGE_MAP()

// The host window of a session with the fixture server, on the manual clock, its pictures in a folder and its
// drives (where peers and the user keep files) in a folder of the test's.
class ScriptPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::SetFileSystemRoot((folder_.Path() / "drives").string());
    win::UiDriver::Instance().Reset();
    ASSERT_TRUE(window_.Open());
    win::UiDriver::Instance().SetObserver(&pictures_);
  }
  void TearDown() override {
    win::UiDriver::Instance().SetObserver(nullptr);
    zylfc::ReleaseHostRegistrations();
  }

  // Plays the script (UTF-8) and answers what went wrong.
  std::vector<std::string> Play(const std::string& text, zylhost::CZylQorClientResource* server = nullptr,
                                std::string sessionAddress = "", std::function<void()> signOff = {}) {
    std::string error;
    std::optional<zylhost::SessionScript> script = zylhost::ParseSessionScript(text, "s.txt", error);
    EXPECT_TRUE(script) << error;
    if (!script) return {error};
    const zylhost::ScriptPlayer::Context context{folder_.Path() / "pushes", folder_.Path() / "files", server,
                                                 &pictures_, &log_, false, std::move(sessionAddress),
                                                 std::move(signOff), {}, requestsInFlight_, logIn_};
    zylhost::ScriptPlayer player(std::move(*script), context, sessionTime_);
    player.Play(0);
    return player.Finish();
  }

  std::function<std::size_t()> requestsInFlight_;  // none: the session sends no requests
  std::function<std::string(const std::filesystem::path&)> logIn_;  // none: the session has no login

  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const auto& entry : pictures_.Entries()) kinds.push_back(entry.kind);
    return kinds;
  }

  win::ManualClock& clock_ = win::UseManualClock();  // before the session time is taken
  zyltest::TempFolder folder_{"zylhost_player"};
  zylhost::HostLog log_;
  zylhost::HostWindow window_{log_, {"Zylmar演示服务器", "127.0.0.1:8702"}};
  zylhost::SessionTime sessionTime_;
  zylhost::PictureIndex pictures_{folder_.Path() / "pictures", sessionTime_};
};

// The host window's menu opens the server settings, which are filled and taken; the messaging panel is shown
// and its tab strip's menu chosen from (the first lines of the runner's script, whose whole session needs the
// messaging module: runner_test plays it).
TEST_F(ScriptPlayerTest, PlaysTheHostWindowAndPanelLines) {
  CPanelStandIn* panel = CPanelStandIn::Load();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Play(Utf8(u8R"(clock manual
at 100ms
choose 32771
expect dialog 101: type 1001 "Zylmar测试服务器"; type 1002 "127.0.0.1:8703"; picture; press OK
rightclick ZylQorHost at 60,40
picture ZylQorHost
at 300ms
show view 3001
choose 42987
rightclick "ZylQor"/3001 on tab 10
picture "ZylQor"/3001
)")),
            std::vector<std::string>{});
  EXPECT_TRUE(panel->IsWindowVisible());
  EXPECT_EQ(panel->m_nSwitched, 1);

  EXPECT_EQ(window_.Settings().name, "Zylmar测试服务器");
  EXPECT_EQ(window_.Settings().address, "127.0.0.1:8703");
  const auto logged = log_.EventsOf(zylhost::HostEvent::Kind::Session);
  const auto settings =
      std::ranges::find(logged, std::string(zylhost::kHostWindowCaption), &zylhost::HostEvent::subject);
  ASSERT_NE(settings, logged.end());
  EXPECT_EQ(settings->text, "服务器设置: 名称 \"Zylmar测试服务器\", 地址 \"127.0.0.1:8703\"");
  const auto shown = std::ranges::find(logged, std::string("view 3001"), &zylhost::HostEvent::subject);
  ASSERT_NE(shown, logged.end());
  char caption[64] = {};
  GetWindowTextA(panel->GetSafeHwnd(), caption, sizeof caption);
  EXPECT_EQ(shown->text, "shown, \"" + std::string(caption) + "\"");

  // The menu, the dialog as shown and as filled, the window afterwards, the panel's menu and the panel; each a
  // file, listed in order.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"pop-up menu", "dialog 101", "dialog 101", "window", "pop-up menu",
                                               "window"}));
  ASSERT_TRUE(pictures_.WriteIndex());
  const std::optional<std::string> index = win::ReadWholeFile((pictures_.Folder() / "index.html").string());
  ASSERT_TRUE(index);
  std::size_t previous = 0;
  for (const auto& entry : pictures_.Entries()) {
    EXPECT_TRUE(fs::is_regular_file(pictures_.Folder() / entry.file)) << entry.file;
    const std::size_t at = index->find("<img src=\"" + entry.file + "\"");
    EXPECT_NE(at, std::string::npos) << entry.file;
    EXPECT_GT(at, previous) << entry.file;
    previous = at;
  }
  EXPECT_NE(index->find(Utf8(u8"&ldquo;服务器设置&rdquo;")), std::string::npos);
}

// A session on the messaging network that keeps the head commands it hears.
class CHeardSession : public CKivNet_Send {
 public:
  explicit CHeardSession(const char* address) {
    m_record.strNetAddress = address;
    SetMyInfo(&m_record);
  }
  ~CHeardSession() override { SetNetFrameQQToNull(); }

  // "<command> from <address> <account> <user id>: <payload>", the payload's bytes as they came.
  std::vector<std::string> Heard() const {
    std::lock_guard lock(m_mutex);
    return m_heard;
  }

  void OnHeadCmd(int, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    ASSERT_EQ(kivnet::DecodeHeadCmd(packet, length, header), kivnet::HeadCmdError::None);
    const std::string payload(reinterpret_cast<const char*>(packet) + header.nHeaderSize, header.nPayloadLength);
    std::lock_guard lock(m_mutex);
    m_heard.push_back(std::to_string(header.nCommand) + " from " + netAddress + " " + header.strAccount + " " +
                      header.strUserID + ": " + payload);
  }
  int OnReceiveFile(CString, CString, CString) override { return 0; }

 private:
  DIRode m_record;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_heard;
};

// Peer lines reach the session as head commands from the peer, with its ids; a connected peer hears what the
// session sends it, in the host log.
// Items of a tree by the text they show, as the trading session's trees are clicked: a collapsed item is
// opened to, and a double click reaches the item too.
TEST_F(ScriptPlayerTest, ClicksOnATreeItemByItsText) {
  CPanelStandIn* panel = CPanelStandIn::Load();
  ASSERT_NE(panel, nullptr);
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 0, 200, 300}, panel, 77));
  const HTREEITEM account = tree.InsertItem(Gbk(u8"账户").c_str());
  tree.InsertItem(Gbk(u8"断开连接").c_str(), account);
  const HTREEITEM query = tree.InsertItem(Gbk(u8"查询").c_str());

  EXPECT_EQ(Play(Utf8(u8"show view 3001\nclick \"ZylQor\"/3001/77 on item \"断开连接\"\n")),
            std::vector<std::string>{});
  EXPECT_EQ(std::string(tree.GetItemText(tree.GetSelectedItem()).GetString()), Gbk(u8"断开连接"));
  EXPECT_EQ(Play(Utf8(u8"doubleclick \"ZylQor\"/3001/77 on item \"查询\"\n")), std::vector<std::string>{});
  EXPECT_EQ(tree.GetSelectedItem(), query);

  const struct {
    const char* what;
    const char8_t* script;
    const char8_t* error;
  } failures[] = {
      {"no such item", u8"rightclick \"ZylQor\"/3001/77 on item \"买入\"",
       u8"s.txt:1: ZylQor/3001/77: control 77 has no \"买入\""},
      {"a window without items", u8"click ZylQorHost on item \"x\"", u8"s.txt:1: ZylQorHost is no control with items"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> errors = Play(Utf8(c.script));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(Utf8(c.error), 0), 0u) << errors[0];
  }
}

// "texts" writes what a window and its shown children show into the log: captions and edit texts, every tree
// item (collapsed ones too), every list row with its columns; a hidden child shows nothing.  Without a window,
// every shown top-level window's.
TEST_F(ScriptPlayerTest, TextsWriteWhatTheWindowShowsIntoTheLog) {
  CPanelStandIn* panel = CPanelStandIn::Load();
  ASSERT_NE(panel, nullptr);
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 300}, panel, 77));
  tree.InsertItem(Gbk(u8"断开连接").c_str(), tree.InsertItem(Gbk(u8"账户").c_str()));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{200, 0, 400, 300}, panel, 78));
  list.InsertColumn(0, "code", LVCFMT_LEFT, 60);
  list.InsertColumn(1, "name", LVCFMT_LEFT, 60);
  list.SetItemText(list.InsertItem(0, "600000"), 1, Gbk(u8"浦发银行").c_str());
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 300, 400, 320}, panel, 79));
  edit.SetWindowText(Gbk(u8"未发出的话").c_str());
  CEdit hidden;
  ASSERT_TRUE(hidden.Create(WS_CHILD, RECT{0, 320, 400, 340}, panel, 80));
  hidden.SetWindowText("hidden");

  ASSERT_EQ(Play("show view 3001\ntexts \"ZylQor\"/3001\ntexts\n"), std::vector<std::string>{});
  std::vector<std::string> texts;
  for (const zylhost::HostEvent& event : log_.EventsOf(zylhost::HostEvent::Kind::Session))
    if (event.subject == "texts") texts.push_back(event.text);
  for (const char8_t* shown : {u8"ZylQor/3001: 账户", u8"ZylQor/3001: 断开连接", u8"ZylQor/3001: 600000\t浦发银行",
                               u8"ZylQor/3001: 未发出的话", u8"\"ZylQorHost\": ZylQorHost", u8"\"ZylQor\": 未发出的话"})
    EXPECT_NE(std::ranges::find(texts, Gbk(shown)), texts.end()) << Utf8(shown);
  for (const std::string& text : texts) EXPECT_EQ(text.find("hidden"), std::string::npos) << text;
}

// A module's window with a group tree (4000) that loads each level when first expanded, and a user list (4001)
// whose rows are dragged onto the tree's groups: the drag allows every group but "成员组", showing the arrow
// or the no-drop cursor, and notes the drop with the Ctrl key's state.
class CGroupsAndUsers : public CWnd {
 public:
  CTreeCtrl tree;
  CListCtrl list;
  std::vector<std::string> heard;  // GBK

  bool Open(CWnd* parent) {
    if (!CreateEx(0, nullptr, "groups", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), parent, 2402)) return false;
    tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 0, 150, 300}, this, 4000);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{150, 0, 400, 300}, this, 4001);
    list.InsertColumn(0, "用户编号", LVCFMT_LEFT, 100);
    for (const char* user : {"001001000001", "001001000002", "001001000003"}) list.InsertItem(list.GetItemCount(), user);
    TVINSERTSTRUCT root{};
    root.hParent = TVI_ROOT;
    root.hInsertAfter = TVI_LAST;
    root.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    root.item.pszText = const_cast<LPSTR>("龙岗证券营业部");
    root.item.cChildren = 1;  // its groups come when it is first expanded
    tree.InsertItem(&root);
    return true;
  }

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
    if (header->code == TVN_ITEMEXPANDING && !tree.GetChildItem(change->itemNew.hItem)) {
      heard.push_back("load " + std::string(tree.GetItemText(change->itemNew.hItem).GetString()));
      for (const char* group : {"用户组", "成员组", "大客户组"}) tree.InsertItem(group, change->itemNew.hItem);
    } else if (header->code == TVN_SELCHANGED) {
      heard.push_back("selected " + std::string(tree.GetItemText(change->itemNew.hItem).GetString()));
    } else if (header->code == LVN_BEGINDRAG) {
      m_bDragging = true;
      SetCapture();
    } else {
      return CWnd::OnNotify(0, lParam, result);
    }
    *result = 0;
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!m_bDragging || (message != WM_MOUSEMOVE && message != WM_LBUTTONUP)) return CWnd::WindowProc(message, wParam, lParam);
    CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    MapWindowPoints(&tree, &point, 1);
    const HTREEITEM target = tree.HitTest(point);
    const bool allowed = target && tree.GetItemText(target) != "成员组";
    if (message == WM_MOUSEMOVE) {
      ::SetCursor(LoadCursor(nullptr, allowed ? IDC_ARROW : IDC_NO));
      return 0;
    }
    m_bDragging = false;
    ReleaseCapture();
    heard.push_back("dropped on " + std::string(target ? tree.GetItemText(target).GetString() : "nothing") +
                    ((GetKeyState(VK_CONTROL) & 0x8000) ? " with Ctrl" : ""));
    return 0;
  }

 private:
  bool m_bDragging = false;
};

// A module's resource object that notes the resource-data calls it hears.
class CNotingResource : public CZylResource {
 public:
  static inline std::vector<std::string> heard;
  LONG ResourceData(int code, WPARAM wParam, LPARAM lParam, char* buffer, int length, char**) override {
    heard.push_back(std::to_string(code) + " " + reinterpret_cast<const char*>(wParam) + " " +
                    reinterpret_cast<const char*>(lParam));
    if (code == 1) return 0x4D5A;
    win::CopyToField(buffer, static_cast<std::size_t>(length), "非法的命令！");
    return -1;
  }
};

TEST_F(ScriptPlayerTest, ResourceCallsSelectionsAndDragsReachTheModule) {
  zylhost::ZylHost host;
  ASSERT_TRUE(host.AddHostResource(2402, "ZylQorWM", "证券营业部或工作室管理", std::make_unique<CNotingResource>()));
  CNotingResource::heard.clear();
  CPanelStandIn* panel = CPanelStandIn::Load();
  ASSERT_NE(panel, nullptr);
  CGroupsAndUsers module;
  ASSERT_TRUE(module.Open(panel));

  EXPECT_EQ(Play(Utf8(u8"show view 3001\n"
                      u8"resource \"ZylQorWM\" 1 \"001001W00001\" \"001001000001\"\n"
                      u8"resource \"ZylQorWM\" 7 \"\" \"\"\n"
                      u8"select \"ZylQor\"/3001/2402/4000 \"龙岗证券营业部/成员组\"\n"
                      u8"select \"ZylQor\"/3001/2402/4001 row 1\n")),
            std::vector<std::string>{});
  EXPECT_EQ(module.list.GetNextItem(-1, LVNI_SELECTED), 1) << "row 1 selected";
  EXPECT_EQ(Play(Utf8(u8"drag \"ZylQor\"/3001/2402/4001 row 1 onto \"大客户组\" ctrl\n"
                      u8"drag \"ZylQor\"/3001/2402/4001 row 2 onto \"成员组\"\n")),
            std::vector<std::string>{});
  EXPECT_EQ(CNotingResource::heard, (std::vector<std::string>{"1 001001W00001 001001000001", "7  "}));
  EXPECT_EQ(module.heard, (std::vector<std::string>{"load 龙岗证券营业部", "selected 成员组", "dropped on 大客户组 with Ctrl",
                                                    "dropped on 成员组"}));
  std::vector<std::string> lines;
  for (const zylhost::HostEvent& event : log_.EventsOf(zylhost::HostEvent::Kind::Session)) lines.push_back(event.text);
  EXPECT_TRUE(Contains(lines, "ZylQorWM 1 -> 19802"));
  EXPECT_TRUE(Contains(lines, "ZylQorWM 7 -> -1: 非法的命令！"));
  EXPECT_TRUE(Contains(lines, "row 1 onto \"大客户组\" with Ctrl, dropped with the arrow cursor"));
  EXPECT_TRUE(Contains(lines, "dropped with the no-drop cursor"));

  const std::vector<std::string> errors = Play(Utf8(u8"select \"ZylQor\"/3001/2402/4000 \"龙岗证券营业部/无此组\"\n"
                                                    u8"drag \"ZylQor\"/3001/2402/4001 row 0 onto \"无此组\"\n"));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("control 4000 has no"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("no tree or list of the window has"), std::string::npos) << errors[1];
  host.Shutdown();
}

TEST_F(ScriptPlayerTest, PeerLinesReachTheSessionOverTheNetwork) {
  const CKivNetwork network;
  CHeardSession session("127.0.0.1:8702");
  ASSERT_TRUE(session.ConnectServer(nullptr));
  std::string error;
  std::optional<zylhost::SessionScript> script = zylhost::ParseSessionScript(
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" connect\n"
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" online 20 \"busy\"\n"
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" chat \"hello\"\n"
      "peer \"10.0.0.9:9\" \"guest@zyl\" \"001001000099\" friend\n"
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" offline\n"
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" offline \"bye\"\n"
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" typing 5\n"
      "peer \"10.0.0.5:9\" \"li@zyl\" \"001001000005\" screen accept\n",
      "s.txt", error);
  ASSERT_TRUE(script) << error;
  // The player keeps its peers connected until it goes.
  zylhost::ScriptPlayer player(std::move(*script),
                               {{}, {}, nullptr, &pictures_, &log_, false, "127.0.0.1:8702", {}, {}}, sessionTime_);
  player.Play(0);
  EXPECT_EQ(player.Finish(), std::vector<std::string>{});
  ASSERT_TRUE(zyltest::WaitUntil([&] { return session.Heard().size() == 7; })) << session.Heard().size();
  const std::vector<std::string> heard = session.Heard();
  using namespace std::string_literals;
  EXPECT_EQ(heard[0], "256 from 10.0.0.5:9 li@zyl 001001000005: "s + kivnet::EncodeOnlinePayload(0, 20, 0, "busy"));
  EXPECT_EQ(heard[1].find("11 from 10.0.0.5:9 li@zyl 001001000005: "), 0u) << heard[1];
  EXPECT_TRUE(heard[1].ends_with("hello"s + '\0')) << heard[1];
  EXPECT_EQ(heard[2], "13 from 10.0.0.9:9 guest@zyl 001001000099: "s + kivnet::EncodeIntPayload(0));
  EXPECT_EQ(heard[3], "257 from 10.0.0.5:9 li@zyl 001001000005: ");
  EXPECT_EQ(heard[4], "258 from 10.0.0.5:9 li@zyl 001001000005: bye"s + '\0');
  EXPECT_EQ(heard[5], "259 from 10.0.0.5:9 li@zyl 001001000005: "s + kivnet::EncodeIntPayload(5));
  EXPECT_EQ(heard[6], "25 from 10.0.0.5:9 li@zyl 001001000005: "s + kivnet::EncodeIntPayload(0));

  // The peer is a session of the network: it hears the session's probe.
  ASSERT_EQ(session.sendqqcmd("10.0.0.5:9", 265, 1), CKivNet_Send::kSendOk);
  ASSERT_TRUE(zyltest::WaitUntil([&] {
    const auto events = log_.EventsOf(zylhost::HostEvent::Kind::Session);
    return std::ranges::any_of(events, [](const zylhost::HostEvent& event) {
      return event.subject == "peer 10.0.0.5:9" && event.text.starts_with("hears command 265 from 127.0.0.1:8702");
    });
  }));

  EXPECT_EQ(Play("peer \"10.0.0.6:9\" \"li@zyl\" \"1\" friend\n", nullptr, "127.0.0.1:1"),
            std::vector<std::string>{"s.txt:1: the head command could not be sent: no session is connected there"});
}

// Minutes of session time pass on the manual clock: a 60 s timer fires every minute of a ten-minute wait.
TEST_F(ScriptPlayerTest, TheManualClockLetsMinutesPass) {
  static int ticks = 0;
  ticks = 0;
  SetTimer(window_.GetSafeHwnd(), 77, 60000, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  EXPECT_TRUE(Play("clock manual\nwait 10m\npicture ZylQorHost\n").empty());
  KillTimer(window_.GetSafeHwnd(), 77);
  EXPECT_EQ(ticks, 10);
  ASSERT_EQ(pictures_.Entries().size(), 1u);
  EXPECT_EQ(pictures_.Entries().front().atMs, 600000u);
}

// A dialog's run step lets the platform time it names pass, no faster than real time, however long that takes:
// a run longer than a condition's bound of real time ends by its own time, and the steps after it are played.
TEST_F(ScriptPlayerTest, ADialogsRunLetsItsWholeTimePass) {
  EXPECT_EQ(Play(Utf8(u8R"(clock manual
choose 32771
expect dialog 101: run 11s; picture; type 1001 "later"; press OK
rightclick ZylQorHost at 60,40
)")),
            std::vector<std::string>{});
  EXPECT_EQ(window_.Settings().name, "later");
  ASSERT_FALSE(pictures_.Entries().empty());
  EXPECT_GE(pictures_.Entries().back().atMs, 11000u) << "the picture after the run";
}

// A message box the program brings up by itself, 90 s into the session: "await" holds the script until it has
// come, so the picture after it is taken later; one that does not come in time is an error of the line.
TEST_F(ScriptPlayerTest, AwaitHoldsTheScriptUntilWhatIsExpectedHasCome) {
  static HWND host = nullptr;
  host = window_.GetSafeHwnd();
  SetTimer(host, 78, 90000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(host, 78);
    MessageBoxA(host, "later", "ZylQorHost", MB_OK);
  });
  EXPECT_TRUE(Play("clock manual\nexpect messagebox: press OK\nawait 5m\npicture ZylQorHost\n").empty());
  ASSERT_EQ(pictures_.Entries().size(), 2u);  // the message box, then the window
  EXPECT_GE(pictures_.Entries().back().atMs, 90000u);

  SetTimer(host, 78, 90000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(host, 78);
    MessageBoxA(host, "later", "ZylQorHost", MB_OK);
  });
  const std::vector<std::string> errors = Play("clock manual\nexpect messagebox: press OK\nawait 1m\n");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "s.txt:3: 1 expected thing(s) did not come within 60000 ms");
  KillTimer(host, 78);
}

// "await answers" holds the script until no request is in flight (here answered 90 s into the session); one
// never answered is an error of the line, as is the line in a session that sends no requests.
TEST_F(ScriptPlayerTest, AwaitAnswersHoldsTheScriptUntilNoRequestIsInFlight) {
  static HWND host = nullptr;
  static std::atomic<std::size_t> inFlight{1};
  host = window_.GetSafeHwnd();
  requestsInFlight_ = [] { return inFlight.load(); };
  SetTimer(host, 79, 90000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(host, 79);
    inFlight = 0;
  });
  EXPECT_TRUE(Play("clock manual\nawait answers 5m\npicture ZylQorHost\n").empty());
  ASSERT_EQ(pictures_.Entries().size(), 1u);
  EXPECT_GE(pictures_.Entries().back().atMs, 90000u);

  inFlight = 1;
  EXPECT_EQ(Play("clock manual\nawait answers 1m\n"),
            std::vector<std::string>{"s.txt:2: 1 expected thing(s) or answer(s) did not come within 60000 ms"});
  requestsInFlight_ = {};
  EXPECT_EQ(Play("await answers 1m\n"),
            std::vector<std::string>{"s.txt:1: this session sends no requests to await answers of"});
}

// "await item" holds the script until the window shows the item, as a download a worker brings shows it: a tree
// item at a path that a timer adds 90 s into the session, then the first line of a select list, filled at 120 s,
// then a combo box's entry, as a login window fills its branch list when the server answers, at 150 s.  An item
// that never comes is an error naming the window and the item when the line's limit is reached, as is a window
// that never comes.
TEST_F(ScriptPlayerTest, AwaitItemHoldsTheScriptUntilTheWindowShowsTheItem) {
  struct Article {
    char title[16];
  };
  static struct Shown {
    HWND host;
    CTreeCtrl* tree;
    HTREEITEM top;
    CZylSelectList* list;
    CComboBox* branches;
  } shown{};
  CPanelStandIn* panel = CPanelStandIn::Load();
  ASSERT_NE(panel, nullptr);
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, RECT{0, 0, 200, 300}, panel, 77));
  CZylSelectList list;
  ASSERT_TRUE(list.Create("", panel, 78, RECT{200, 0, 500, 300}));
  ZylLISTCTRL_HEAD head;
  head.nKind = kZylColText;
  head.nSize = sizeof(Article::title);
  head.nWidth = 200;
  ASSERT_TRUE(list.SetHeadDef(&head, 1, sizeof(Article)));
  CComboBox branches;
  ASSERT_TRUE(branches.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 300, 200, 400}, panel, 76));
  shown = {window_.GetSafeHwnd(), &tree, tree.InsertItem("Tyrn"), &list, &branches};
  SetTimer(shown.host, 80, 90000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(shown.host, 80);
    shown.tree->InsertItem(Gbk(u8"市场评论").c_str(), shown.top);
  });
  SetTimer(shown.host, 81, 120000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(shown.host, 81);
    static const Article article{"today"};
    shown.list->SetListData(&article, 1);
  });
  SetTimer(shown.host, 82, 150000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(shown.host, 82);
    shown.branches->AddString("0001)  main");
  });

  EXPECT_EQ(Play(Utf8(u8"clock manual\nshow view 3001\n"
                      u8"await item \"ZylQor\"/3001/77 \"Tyrn/市场评论\" 5m\npicture ZylQorHost\n"
                      u8"await item \"ZylQor\"/3001/78 row 0 5m\npicture ZylQorHost\n"
                      u8"await item \"ZylQor\"/3001/78 \"today\" 5m\n"
                      u8"await item \"ZylQor\"/3001/76 row 0 5m\npicture ZylQorHost\n"
                      u8"await item \"ZylQor\"/3001/76 \"0001)  main\" 5m\n")),
            std::vector<std::string>{});
  ASSERT_EQ(pictures_.Entries().size(), 3u);
  EXPECT_GE(pictures_.Entries()[0].atMs, 90000u);
  EXPECT_LT(pictures_.Entries()[0].atMs, 120000u);
  EXPECT_GE(pictures_.Entries()[1].atMs, 120000u);
  EXPECT_LT(pictures_.Entries()[1].atMs, 150000u);
  EXPECT_GE(pictures_.Entries()[2].atMs, 150000u);

  const std::uint64_t start = sessionTime_.Ms();
  EXPECT_EQ(Play(Utf8(u8"clock manual\nawait item \"ZylQor\"/3001/77 \"Tyrn/研究报告\" 1m\npicture ZylQorHost\n"
                      u8"await item \"ZylQor\"/3001/79 row 0 1m\n")),
            (std::vector<std::string>{
                Utf8(u8"s.txt:2: the item \"Tyrn/研究报告\" of ZylQor/3001/77 did not come within 60000 ms"),
                "s.txt:4: the item row 0 of ZylQor/3001/79 did not come within 60000 ms (ZylQor/3001 has no control 79)"}));
  ASSERT_EQ(pictures_.Entries().size(), 4u);
  EXPECT_GE(pictures_.Entries()[3].atMs, start + 60000) << "the line waited out its limit";
  EXPECT_LT(pictures_.Entries()[3].atMs, start + 120000) << "and no longer";
}

// "await window", "await enabled" and "await page" hold the script until a window reaches its state on another
// process's or a worker's pace: a button an answer shows 60 s into the session, enables at 90 s, and a page view
// whose page arrives at 120 s.  A state never reached is an error naming the window and the state when the
// line's limit is reached.
TEST_F(ScriptPlayerTest, AwaitWindowHoldsTheScriptUntilTheWindowIsShownEnabledOrHasItsPage) {
  static struct Late {
    HWND host;
    CWnd* button;
    CTicklonHtmlViewCtrl* page;
  } late{};
  CWnd pageHost;
  ASSERT_TRUE(pageHost.CreateEx(0, nullptr, "Page host", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  CTicklonHtmlViewCtrl page;
  ASSERT_TRUE(page.Create(RECT{0, 0, 300, 200}, &pageHost, 7));
  CWnd button;
  ASSERT_TRUE(button.CreateEx(0, "BUTTON", "Go", WS_CHILD | WS_DISABLED, RECT{0, 0, 80, 20}, &pageHost, 8));
  std::ofstream(win::MapPathForCreate("C:\\notice.htm")) << "<html><body>arrived</body></html>";
  late = {window_.GetSafeHwnd(), &button, &page};
  SetTimer(late.host, 83, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(late.host, 83);
    late.button->ShowWindow(SW_SHOWNA);
  });
  SetTimer(late.host, 84, 90000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(late.host, 84);
    late.button->EnableWindow(TRUE);
  });
  SetTimer(late.host, 85, 120000, [](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(late.host, 85);
    late.page->Navigate("C:\\notice.htm");
  });

  EXPECT_EQ(Play("clock manual\nawait window \"Page host\"/8 5m\npicture ZylQorHost\n"
                 "await enabled \"Page host\"/8 5m\npicture ZylQorHost\n"
                 "await page \"Page host\"/7 \"arrived\" 5m\npicture ZylQorHost\n"),
            std::vector<std::string>{});
  ASSERT_EQ(pictures_.Entries().size(), 3u);
  const std::uint64_t due[] = {60000, 90000, 120000};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(pictures_.Entries()[i].atMs, due[i]) << i;
    EXPECT_LT(pictures_.Entries()[i].atMs, due[i] + 30000) << i;
  }

  button.EnableWindow(FALSE);
  EXPECT_EQ(Play("clock manual\nawait enabled \"Page host\"/8 1m\nawait page \"Page host\"/7 \"gone\" 1m\n"
                 "await window \"Page host\"/9 1m\n"),
            (std::vector<std::string>{
                "s.txt:2: \"Page host\"/8 was not shown and enabled within 60000 ms",
                "s.txt:3: \"Page host\"/7 was not showing a loaded page that holds \"gone\" within 60000 ms",
                "s.txt:4: \"Page host\"/9 was not shown within 60000 ms (\"Page host\" has no control 9)"}));
}

// What can't be played is an error naming the line, the control or the expectation, and the session goes on.
TEST_F(ScriptPlayerTest, WhatCantBePlayedIsAnErrorNamingIt) {
  const struct {
    const char* what;
    std::string script;
    std::string error;
  } cases[] = {
      {"unknown control in a dialog",
       "expect dialog 101: type 1099 \"x\"; press OK\ncommand ZylQorHost 32771",
       "dialog 101: cannot type \"x\" into 1099: there is no control 1099"},
      {"unknown window", "\nrightclick NoSuchWindow", "s.txt:2: there is no window captioned \"NoSuchWindow\""},
      {"unknown control of a window", "click ZylQorHost/77", "s.txt:1: ZylQorHost has no control 77"},
      {"a menu that never came", "choose 32771", "the script expected a pop-up menu (choose 32771), which never came"},
      {"a push without a server connection", "push Nobody!Asked a.xml",
       "s.txt:1: this session has no server connection"},
      {"a view the host has not", "show view 4242", "s.txt:1: there is no view 4242"},
      {"a tab of a window that has none", "click ZylQorHost on tab 10", "s.txt:1: ZylQorHost is no tab host"},
      {"a peer without a network", "peer \"10.0.0.5:9\" \"a\" \"1\" friend",
       "s.txt:1: this session has no messaging network to connect to"},
      {"a dropped file that is not there", "drop ZylQorHost \"missing.txt\"", "missing.txt can't be copied to"},
      {"a drop no window takes", "drop ZylQorHost \"a.txt\"", "s.txt:1: the input reached no window at ZylQorHost"},
      {"a sign-off without a user document", "signoff", "s.txt:1: this session has no user document to close"},
      {"a page call on a window that shows no page", "page ZylQorHost GetMyUserID",
       "s.txt:1: ZylQorHost is no page view"},
      {"held transfers without a network", "transfers hold", "s.txt:1: this session has no messaging network"},
  };
  fs::create_directories(folder_.Path() / "files");
  std::ofstream(folder_.Path() / "files" / "a.txt") << "a";
  for (const auto& c : cases) {
    win::UiDriver::Instance().Reset();
    const std::vector<std::string> errors = Play(c.script);
    EXPECT_TRUE(Contains(errors, c.error)) << c.what << ": " << ::testing::PrintToString(errors);
  }
  EXPECT_EQ(window_.Settings().name, "Zylmar演示服务器");  // the dialog with the unknown control was cancelled
}

// A window that takes dropped files and keeps their paths.
class CDropTarget : public CWnd {
 public:
  std::vector<std::string> dropped;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_DROPFILES) return CWnd::WindowProc(message, wParam, lParam);
    char path[MAX_PATH];
    const auto drop = reinterpret_cast<HDROP>(wParam);
    for (UINT i = 0; DragQueryFileA(drop, i, path, MAX_PATH) > 0; ++i) dropped.emplace_back(path);
    DragFinish(drop);
    return 0;
  }
};

// The user drops files of the script's files folder on a window: copies on the user's disk are dropped.
TEST_F(ScriptPlayerTest, DroppedFilesAreCopiedToTheUsersDiskAndDropped) {
  fs::create_directories(folder_.Path() / "files");
  std::ofstream(folder_.Path() / "files" / Utf8(u8"图 1.png")) << "picture";
  std::ofstream(folder_.Path() / "files" / "b.txt") << "text";
  CDropTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "Drop target", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
  DragAcceptFiles(target.GetSafeHwnd(), TRUE);
  EXPECT_EQ(Play(Utf8(u8"drop \"Drop target\" \"图 1.png\" \"b.txt\"\n")), std::vector<std::string>{});
  ASSERT_EQ(target.dropped.size(), 2u);
  EXPECT_EQ(target.dropped[0], win::Utf8ToGbk(Utf8(u8"C:\\ScriptUser\\图 1.png")));
  EXPECT_EQ(win::ReadWholeFile(win::MapPath(target.dropped[0])), std::optional<std::string>("picture"));
  EXPECT_EQ(target.dropped[1], "C:\\ScriptUser\\b.txt");
}

// A page line calls the page view's external object as the page's script would.
TEST_F(ScriptPlayerTest, PageLinesCallThePageViewsExternalObject) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Page host", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  CTicklonHtmlViewCtrl page;
  ASSERT_TRUE(page.Create(RECT{0, 0, 300, 200}, &host, 7));
  std::vector<std::vector<CString>> calls;
  page.RegisterExternalMethod("OpenEdit", [&](const std::vector<CString>& args) {
    calls.push_back(args);
    return CString("1");
  });
  EXPECT_EQ(Play(Utf8(u8"page \"Page host\"/7 OpenEdit \"回复\" \"\"\n")), std::vector<std::string>{});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<CString>{win::Utf8ToGbk(Utf8(u8"回复")).c_str(), ""}));
  EXPECT_EQ(Play("page \"Page host\"/7 NoSuchMethod\n"),
            std::vector<std::string>{"s.txt:1: the page view has no method NoSuchMethod"});
}

// The user signs off in the middle of the script; the lines after it still play.
TEST_F(ScriptPlayerTest, SignOffClosesTheUserDocumentWhereTheScriptSays) {
  int signOffs = 0;
  EXPECT_EQ(Play("signoff\nwait 1s\nclick ZylQorHost\n", nullptr, "", [&] { ++signOffs; }),
            std::vector<std::string>{});
  EXPECT_EQ(signOffs, 1);
}

// After a signoff the next user logs in with the answer file the line names, from the pushes folder.
TEST_F(ScriptPlayerTest, LoginOpensTheDocumentOfTheNamedAnswer) {
  EXPECT_EQ(Play("login second.xml\n"), std::vector<std::string>{"s.txt:1: this session has no login"});
  std::vector<std::filesystem::path> logins;
  logIn_ = [&logins](const std::filesystem::path& answerFile) -> std::string {
    logins.push_back(answerFile);
    return answerFile.filename() == "refused.xml" ? "the host refused the login" : "";
  };
  EXPECT_EQ(Play("signoff\nlogin \"second.xml\"\nlogin refused.xml\n", nullptr, "", [] {}),
            std::vector<std::string>{"s.txt:3: the host refused the login"});
  EXPECT_EQ(logins, (std::vector<std::filesystem::path>{folder_.Path() / "pushes" / "second.xml",
                                                         folder_.Path() / "pushes" / "refused.xml"}));
}

// A top-level window that hears answers of the server connection: "<Name> <context>" of a tree, the error text
// of a failure.
struct AnswerWindow {
  static inline std::vector<std::string> heard;
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_QOR_RESPONSE) return DefWindowProcA(window, message, wParam, lParam);
    std::unique_ptr<CResponse> response(reinterpret_cast<CResponse*>(wParam));
    heard.push_back(response->IsSucceeded() ? std::string(response->GetAnswer()->GetValue("Name")) + " " +
                                                  std::to_string(response->m_dwContext)
                                            : std::string(response->m_szError));
    return 0;
  }
  static HWND Make(LPCSTR caption) {
    heard.clear();
    const WNDCLASS answerClass{0, &Proc, "AnswerWindow"};
    RegisterClassA(&answerClass);
    return CreateWindowExA(0, "AnswerWindow", caption, 0, 0, 0, 0, 0, nullptr, 0, nullptr);
  }
};

// A pushed answer reaches the window of the operation's last posted request, with its context.
TEST_F(ScriptPlayerTest, PushesAnswerTheLastPostedRequest) {
  auto& heard = AnswerWindow::heard;
  const HWND reply = AnswerWindow::Make("");
  zylhost::CZylQorClientResource server(&log_);
  server.SetHandler("Service!QueryList", [](const CClntRequest&) -> zylhost::QorAnswer {
    auto answer = std::make_unique<CQorNode>("Answer");
    answer->AddMultiLevelNode("Name", "first");
    return answer;
  });
  CClntRequest request;
  request.SetOperation("Service!QueryList");
  request.m_nMode = CClntRequest::kPostMode;
  request.m_hReplyWnd = reply;
  request.m_dwContext = 7;
  char reason[256] = {};
  ASSERT_EQ(server.ResourceData(kQorClientSendRequest, reinterpret_cast<WPARAM>(&request), 0, reason, 256, nullptr), 0)
      << reason;
  fs::create_directories(folder_.Path() / "pushes");
  std::ofstream(folder_.Path() / "pushes" / "second.xml") << "<Answer><Name>second</Name></Answer>";
  std::ofstream(folder_.Path() / "pushes" / "refused.xml") << "<Failure>busy</Failure>";

  const std::vector<std::string> errors =
      Play("push Service!QueryList second.xml\npush Service!QueryList refused.xml\npush Service!QueryList none.xml\n"
           "push Workroom!Login second.xml\n",
           &server);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 7", "second 7", "busy"}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].find("s.txt:3: the answer file"), 0u) << errors[0];
  EXPECT_EQ(errors[1], Utf8(u8"s.txt:4: 没有等待应答的请求：Workroom!Login"));
  DestroyWindow(reply);
}

// The server list's answer, which no request asks for, goes to the window the script names with its context.
TEST_F(ScriptPlayerTest, ServerListAnswersArePostedWithTheirContext) {
  const HWND frame = AnswerWindow::Make("TradeFrame");
  zylhost::CZylQorClientResource server(&log_);
  fs::create_directories(folder_.Path() / "pushes");
  std::ofstream(folder_.Path() / "pushes" / "list.xml") << "<Answer><Name>servers</Name></Answer>";
  std::ofstream(folder_.Path() / "pushes" / "refused.xml") << "<Failure>busy</Failure>";

  const std::vector<std::string> errors =
      Play("serverlist TradeFrame 2 list.xml\nserverlist TradeFrame 3 refused.xml\nserverlist NoFrame 2 list.xml\n"
           "serverlist TradeFrame 3 none.xml\n",
           &server);
  EXPECT_EQ(AnswerWindow::heard, (std::vector<std::string>{"servers 2", "busy"}));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "s.txt:3: there is no window captioned \"NoFrame\"");
  EXPECT_EQ(errors[1].find("s.txt:4: the answer file"), 0u) << errors[1];
  EXPECT_EQ(Play("serverlist TradeFrame 2 list.xml\n"),
            std::vector<std::string>{"s.txt:1: this session has no server connection to answer from"});
  DestroyWindow(frame);
}

}  // namespace
