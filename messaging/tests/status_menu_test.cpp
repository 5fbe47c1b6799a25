// The status menu of the header and the status window, the header's clicks, the own status changes the menu
// makes and the automatic-reply choice.
#include <algorithm>
#include <mutex>
#include <utility>

#include "panel/HeaderLayout.h"
#include "panel/ZylWndQorQQStatus.h"
#include "peers_test_support.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/edit.h"
#include "win/input.h"
#include "win/menu.h"

namespace {

using win::UiDriver;
using win::UiKind;

// Checks the status menu, what its commands change, the header's clicks and the notices to
// contacts. Tests set the panel's own status, address and options, issue a command through the
// menu or directly, and pump messages so that the handlers and the status request run. They then
// compare the panel's fields, the stored option record and the requests collected in sent_. The
// header tests must draw the panel before clicking, as drawing places the click areas. The notice
// tests use real peers and a closing mark command to know when a peer has heard everything sent
// before it.
constexpr char kConnectedAddress[] = "10.0.0.5:4000";
constexpr char kOptionFolder[] = "C:\\ZylQor\\options";

// Appends to the caller's list instead of returning one, so a sub-menu's lines land between its
// title and its closing brace at whatever depth they are.
void AppendMenuLines(const std::vector<win::MenuItemShown>& items, std::vector<std::string>& lines) {
  for (const win::MenuItemShown& item : items) {
    if (item.separator) {
      lines.push_back("-");
    } else if (item.popup) {
      lines.push_back(item.text + " {");
      AppendMenuLines(item.items, lines);
      lines.push_back("}");
    } else {
      lines.push_back(std::to_string(item.id) + " " + item.text);
    }
  }
}

// The items of the last pop-up menu shown: "<id> <text>", "-" for a separator, a sub-menu's items between
// "<text> {" and "}"; empty when none was shown.
std::vector<std::string> LastMenuLines() {
  const std::vector<win::UiRecord> menus = UiDriver::Instance().Records(UiKind::Menu);
  std::vector<std::string> lines;
  if (!menus.empty()) AppendMenuLines(menus.back().items, lines);
  return lines;
}

std::string StatusRequest(const char* userId, const char* status) {
  // The parts are joined without escaping, so the id and the status must be plain text free of
  // markup characters.
  return std::string("ModLoginStatus <Business><User><UserID>") + userId + "</UserID><LoginStatus>" + status +
         "</LoginStatus></User></Business>";
}

// The option store's record and automatic-reply texts, in a folder of the test's root.
class OptionStore {
 public:
  OptionStore() { CZylQorQQBaseFunction::KivDB_setDir(kOptionFolder); }
  ~OptionStore() { CZylQorQQBaseFunction::KivDB_setDir(nullptr); }
  // A copy would clear the folder in its destructor while the original was still in use.
  OptionStore(const OptionStore&) = delete;
  OptionStore& operator=(const OptionStore&) = delete;

  static void SaveReplies(const std::vector<CString>& texts) {
    // ASSERT leaves just this helper when a save fails; the calling test is marked as failed but
    // runs on.
    ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply(texts, 0), QikFileResult::Ok);
  }
  static QQOption Stored() {
    QQOption stored;
    // A marker value, so that a load which reports success without filling the field is noticed.
    stored.dwOptions = 0xDEAD;
    // EXPECT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(stored), QikFileResult::Ok);
    return stored;
  }
};

class StatusMenuTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    AnswerRequests({"ModLoginStatus"});
    panel_->m_myInfo.strUserID = "10001";
    panel_->m_myInfo.strNetAddress = kConnectedAddress;
    panel_->m_myInfo.nStatus = kFriendOnline;
  }

  // Chooses the command in the status menu and lets its handler and the status request run.
  void Choose(UINT command) {
    // The choice has to be queued first, since the menu takes it while ShowStatusMenu runs.
    UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(command));
    panel_->ShowStatusMenu(0, CPoint(0, 0));
    win::PumpMessages();
  }
  // Sends the command straight to the panel, which also reaches commands the menu would not offer
  // in the current state.
  void Command(UINT command) {
    panel_->SendMessage(WM_COMMAND, command);
    win::PumpMessages();
  }
  // Whether the status-notice cycle's timer comes due within the next milliseconds.
  bool StatusNoticesDueAfter(DWORD milliseconds) {
    // The clock's advances add up over successive calls. A timer message that is found is removed,
    // so the same tick is not reported twice; if another timer's message is found, it is removed
    // too and the answer is false.
    clock_->Advance(milliseconds);
    MSG timer{};
    return ::PeekMessageA(&timer, *panel_, WM_TIMER, WM_TIMER, PM_REMOVE) &&
           timer.wParam == CKivCtrlView::kTimerStatusNotices;
  }

  // As a member it sets the store's folder before SetUp runs and clears it after TearDown.
  OptionStore store_;
};

// ---- The menu ----------------------------------------------------------------------------------------------------

TEST_F(StatusMenuTest, MenuOffersWhatTheConnectionTheTextsAndTheGroupAllow) {
  // 21 characters (two of them ASCII) and 20 characters.
  const CString longText = "ab一二三四五六七八九十一二三四五六七八九";
  const CString twentyChars = "一二三四五六七八九十一二三四五六七八九十";
  const std::vector<std::string> kHistoryAndSettings = {"-", "42981 聊天记录", "3477 个人设定"};
  const std::vector<std::string> kGroupItems = {"-", "3480 隐身", "-", "3472 离线"};
  // Joins the blocks in the order given, so each expected menu is written as the sections it is
  // made of.
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  const std::vector<std::string> kWithoutTexts = {"3471 上线", "-", "离开 {", "3485 无回复消息", "3487 自定义...", "}"};
  // Without a connection two items remain, whatever the texts and group flags are, and 3477 has
  // another caption. The hidden and offline items depend on the kRefGroupMember bit alone: 0x1
  // beside it changes nothing, and 0x1 | 0x4 without it adds nothing. The 21-character text keeps
  // its first 20 characters, "ab" and 18 more, and gets "..."; the one with exactly 20 stays
  // whole.
  const struct {
    const char* name;
    const char* netAddress;
    DWORD refGroupFlags;
    std::vector<CString> replies;
    std::vector<std::string> menu;
  } cases[] = {
      {"not connected", "", CKivNetSession::kRefGroupMember, {"在开会"}, {"42981 聊天记录", "3477 个人信息"}},
      {"no texts", kConnectedAddress, 0, {}, join({kWithoutTexts, kHistoryAndSettings})},
      {"reference group", kConnectedAddress, CKivNetSession::kRefGroupMember | 0x1, {},
       join({kWithoutTexts, kGroupItems, kHistoryAndSettings})},
      {"other group flags", kConnectedAddress, 0x1 | 0x4, {}, join({kWithoutTexts, kHistoryAndSettings})},
      {"texts cut after 20 characters",
       kConnectedAddress,
       0,
       {"在开会", longText, twentyChars},
       join({{"3471 上线", "-", "离开 {", "40000 在开会", "-", "40001 ab一二三四五六七八九十一二三四五六七八...", "-",
              "40002 一二三四五六七八九十一二三四五六七八九十", "-", "3487 自定义...", "}"},
             kHistoryAndSettings})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->m_myInfo.strNetAddress = c.netAddress;
    panel_->m_nRefGroupFlags = c.refGroupFlags;
    OptionStore::SaveReplies(c.replies);
    // Menus of earlier cases stay on record, so the count must grow by one. Otherwise
    // LastMenuLines would compare the menu of the case before.
    const std::size_t before = MenuCount();
    panel_->ShowStatusMenu(0, CPoint(0, 0));
    ASSERT_EQ(MenuCount(), before + 1);
    EXPECT_EQ(LastMenuLines(), c.menu);
  }
}

TEST_F(StatusMenuTest, ElevenTextsAreAllShownButOnlyTheFirstTenCanBeChosen) {
  std::vector<CString> replies;
  std::vector<std::string> awayItems;
  for (int i = 0; i < 11; ++i) {
    replies.push_back(CString("回复") + std::to_string(i));
    // Each text brings a separator after it, so eleven texts make 22 lines.
    awayItems.insert(awayItems.end(), {std::to_string(40000 + i) + " 回复" + std::to_string(i), "-"});
  }
  OptionStore::SaveReplies(replies);

  // 40010 is the eleventh text, counted from 40000. It is shown, but choosing it must leave the
  // status, the option and the requests as they were.
  Choose(40010);
  // "上线", a separator and the pop-up's title; the texts; "自定义..." and the pop-up's end; the last three.
  const std::vector<std::string> shown = LastMenuLines();
  // 3 lines before the texts, 22 for them, 2 after and the last 3 make 30.
  ASSERT_EQ(shown.size(), 3 + awayItems.size() + 2 + 3);
  const auto firstText = shown.begin() + 3;
  EXPECT_EQ(std::vector<std::string>(firstText, firstText + static_cast<std::ptrdiff_t>(awayItems.size())), awayItems);
  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendOnline);
  EXPECT_EQ(panel_->m_option.dwOptions & CKivCtrlView::kOptionAutoReply, 0u);
  EXPECT_EQ(sent_, std::vector<std::string>{});

  // 40009 is the tenth text and the last that takes effect: it is stored in the panel and in the
  // option record, and one away request goes out.
  Choose(40009);
  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendAway);
  EXPECT_EQ(win::FieldText(panel_->m_option.szAutoReply), "回复9");
  EXPECT_EQ(win::FieldText(OptionStore::Stored().szAutoReply), "回复9");
  EXPECT_EQ(sent_, std::vector<std::string>{StatusRequest("10001", "Left")});
}

TEST_F(StatusMenuTest, StatusWindowOpensTheMenuUpwardsAtTheCursor) {
  ASSERT_NE(resource_->m_pStatusWnd, nullptr);
  ASSERT_TRUE(win::ClickAt(*resource_->m_pStatusWnd, {3, 3}, win::MouseButton::Right));
  win::PumpMessages();
  const std::vector<win::UiRecord> menus = UiDriver::Instance().Records(UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  // This flag puts the menu's bottom edge at the given point, so the menu grows upwards from the
  // cursor.
  EXPECT_EQ(menus.front().type, TPM_BOTTOMALIGN);
  EXPECT_EQ(LastMenuLines().front(), "3471 上线");
}

// ---- The automatic reply -----------------------------------------------------------------------------------------

TEST_F(StatusMenuTest, ChoosingATextSavesItAndGoesAwayWhenConnectedAndNotOffline) {
  OptionStore::SaveReplies({"吃饭去了", "开会中"});
  // The text and the option bit are saved in all five cases; the status moves to away only when
  // connected and not offline.
  const struct {
    const char* name;
    int status;
    const char* netAddress;
    int statusAfter;
  } cases[] = {
      {"online", kFriendOnline, kConnectedAddress, kFriendAway},
      {"hidden", kFriendHidden, kConnectedAddress, kFriendAway},
      {"away already: only the text changes", kFriendAway, kConnectedAddress, kFriendAway},
      {"offline", kFriendOffline, kConnectedAddress, kFriendOffline},
      {"not connected", kFriendOnline, "", kFriendOnline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one panel, so requests, status, address and options are set anew for each.
    sent_.clear();
    panel_->m_myInfo.nStatus = c.status;
    panel_->m_myInfo.strNetAddress = c.netAddress;
    panel_->m_option = QQOption{};
    // Two unrelated bits that must still be set beside the automatic-reply bit, in the panel and
    // in the store.
    panel_->m_option.dwOptions = 0x3;
    win::CopyToField(panel_->m_option.szAutoReply, "吃饭去了");
    // 40001 is the second text, "开会中"; the field starts with the first one, so a choice that is
    // one off would show.
    Command(40001);
    EXPECT_EQ(panel_->m_myInfo.nStatus, c.statusAfter);
    EXPECT_EQ(panel_->m_option.dwOptions, 0x3u | CKivCtrlView::kOptionAutoReply);
    EXPECT_EQ(win::FieldText(panel_->m_option.szAutoReply), "开会中");
    const QQOption stored = OptionStore::Stored();
    EXPECT_EQ(stored.dwOptions, 0x3u | CKivCtrlView::kOptionAutoReply);
    EXPECT_EQ(win::FieldText(stored.szAutoReply), "开会中");
    // A request is expected just when the status changed. Away chosen while already away saves the
    // text but sends nothing.
    const bool wentAway = c.status != c.statusAfter;
    EXPECT_EQ(sent_, wentAway ? std::vector<std::string>{StatusRequest("10001", "Left")} : std::vector<std::string>{});
  }
}

TEST_F(StatusMenuTest, ALongTextIsCutToTheFieldWithoutSplittingACharacter) {
  // 300 double-byte characters: 249 of them fill 498 of the field's 499 bytes.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "长";
  OptionStore::SaveReplies({CString(text)});
  Command(CKivCtrlView::kCmdFirstAutoReply);
  // 249 characters of two bytes make 498. A 250th would need bytes 499 and 500, one more than the
  // field holds, so it is dropped whole rather than halved.
  const std::string kept = text.substr(0, 498);
  EXPECT_EQ(win::FieldText(panel_->m_option.szAutoReply), kept);
  EXPECT_EQ(win::FieldText(OptionStore::Stored().szAutoReply), kept);
  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendAway);
}

TEST_F(StatusMenuTest, AChoiceBeyondTheTextsChangesNothing) {
  OptionStore::SaveReplies({"吃饭去了"});
  panel_->m_option.dwOptions = 0x3;
  // With one stored text the first command past it and the last of the range both point at no
  // text, so both ends of the gap are tried.
  for (UINT command : {CKivCtrlView::kCmdFirstAutoReply + 1, CKivCtrlView::kCmdLastAutoReply}) {
    Command(command);
    EXPECT_EQ(panel_->m_option.dwOptions, 0x3u) << command;
    EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendOnline) << command;
  }
  EXPECT_EQ(sent_, std::vector<std::string>{});
}

TEST_F(StatusMenuTest, NoReplyTurnsTheAutomaticReplyOffAndGoesAway) {
  // The menu has its no-reply item when no texts are stored; with texts in the store, Choose would
  // not find the command.
  OptionStore::SaveReplies({});
  panel_->m_option.dwOptions = 0x3 | CKivCtrlView::kOptionAutoReply;
  win::CopyToField(panel_->m_option.szAutoReply, "吃饭去了");
  Choose(CKivCtrlView::kCmdAutoReplyOff);
  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendAway);
  EXPECT_EQ(panel_->m_option.dwOptions, 0x3u);
  const QQOption stored = OptionStore::Stored();
  EXPECT_EQ(stored.dwOptions, 0x3u);
  // Switching the reply off clears the option bit and keeps the text.
  EXPECT_EQ(win::FieldText(stored.szAutoReply), "吃饭去了");
  EXPECT_EQ(sent_, std::vector<std::string>{StatusRequest("10001", "Left")});
}

TEST_F(StatusMenuTest, GoingAwayRestartsTheStatusNoticeCycle) {
  panel_->m_nStatusCursor = 7;
  // The timer starts at time 0 and EnterAway restarts it at 300. At 600 it is still not due, and
  // at 800, 500 after the restart, it is. Since the period is thus at most 500, a timer that had
  // not been restarted would have come due by 600.
  panel_->SetTimer(CKivCtrlView::kTimerStatusNotices, CKivCtrlView::kStatusNoticesMs);
  EXPECT_FALSE(StatusNoticesDueAfter(300));
  panel_->EnterAway();
  EXPECT_EQ(panel_->m_nStatusCursor, 0);
  EXPECT_FALSE(StatusNoticesDueAfter(300)) << "the cycle starts again from now";
  EXPECT_TRUE(StatusNoticesDueAfter(200));
  // Stops the timer the test set itself, so that it is not still running when the fixture is taken
  // down.
  panel_->KillTimer(CKivCtrlView::kTimerStatusNotices);
}

TEST_F(StatusMenuTest, WithoutConnectionNoStatusCommandChangesTheStatus) {
  OptionStore::SaveReplies({"吃饭去了"});
  panel_->m_myInfo.strNetAddress.Empty();
  // Sent directly, since the menu without a connection doesn't offer these commands; the handlers
  // themselves have to refuse.
  for (UINT command : {CKivCtrlView::kCmdGoHidden, CKivCtrlView::kCmdGoOffline, CKivCtrlView::kCmdAutoReplyOff,
                       CKivCtrlView::kCmdFirstAutoReply}) {
    Command(command);
    EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendOnline) << command;
  }
  EXPECT_EQ(sent_, std::vector<std::string>{});
  // Also shows that no refused command started the notice timer, as nothing is due after a full
  // period.
  EXPECT_FALSE(StatusNoticesDueAfter(CKivCtrlView::kStatusNoticesMs));
}

// ---- The header's clicks -----------------------------------------------------------------------------------------

class StatusHeaderClickTest : public StatusMenuTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StatusMenuTest::SetUp());
    head_ = HeaderStrip();
    panel_->m_myInfo.strNickname = "李";
    editor_ = static_cast<CEdit*>(panel_->GetDlgItem(CKivCtrlView::kInfoEditorId));
    ASSERT_NE(editor_, nullptr);
  }
  // Draws the panel, which places the header's click areas.
  void Draw() { ASSERT_TRUE(win::RenderWindow(*panel_).has_value()); }
  // Takes a point relative to the header's corner and adds the header's place in the panel. Call
  // Draw first, and again after a text has changed, because the click areas follow the drawn text.
  void ClickHeader(POINT at) {
    ASSERT_TRUE(win::ClickAt(*panel_, {head_.left + at.x, head_.top + at.y}));
    win::PumpMessages();
  }
  // The editor's place in the panel.
  CRect EditorRect() const {
    RECT rect{};
    editor_->GetWindowRect(&rect);
    // GetWindowRect answers in screen coordinates, while the header's rectangles are in the
    // panel's.
    panel_->ScreenToClient(&rect);
    return CRect(rect);
  }
  // The extent of the text in the header's font.
  static SIZE TextSize(const std::string& text) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    // The widths match the drawn header only as long as this is the font the header is drawn with.
    font.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 1, 0, 0, 2, 2, "MS Sans Serif");
    CFont* previous = dc.SelectObject(&font);
    const SIZE size = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    // The font is destroyed before the DC, in reverse order of declaration, and GDI should not be
    // asked to delete a font that is still selected.
    dc.SelectObject(previous);
    return size;
  }
  std::string EditorText() const {
    // Holds 255 characters and the terminator; the longest text used here has 120 bytes.
    char text[256] = {};
    editor_->GetWindowText(text, sizeof text);
    return text;
  }
  // An information text whose line ends within the last `margin` pixels left of the header's right edge.
  std::string InfoEndingNearTheRightEdge(int margin) const {
    // Tries lengths in coarse steps of a wide character and, for each, fine steps of up to 39
    // narrow ones, and returns the first text whose line ends inside the margin without reaching
    // the edge. With a margin of 3 the line ends 1 to 3 pixels short. An empty answer means no
    // such text was found, so the caller has to check for it.
    for (std::string wide; wide.size() < 120; wide += "长")
      for (std::string text = wide; text.size() < wide.size() + 40; text += "i") {
        const int right = murmelo::InfoTextRect(head_, TextSize(text)).right;
        if (right >= head_.right - margin && right < head_.right) return text;
      }
    return {};
  }

  RECT head_{};
  CEdit* editor_ = nullptr;
};

TEST_F(StatusHeaderClickTest, StatusButtonOpensTheMenuBelowIt) {
  Draw();
  // "李（在线）" is 60 pixels wide.
  const RECT button = murmelo::StatusButtonRect(head_, 60);
  UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CKivCtrlView::kCmdAutoReplyOff));
  // The button's place is in panel coordinates, so the header's corner is subtracted here and
  // added again by ClickHeader. The 2 pixels move the click inside the button.
  ClickHeader({button.left - head_.left + 2, button.top - head_.top + 2});
  const std::vector<win::UiRecord> menus = UiDriver::Instance().Records(UiKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  // No alignment flag, so the menu opens downwards from its point, unlike the status window's.
  EXPECT_EQ(menus.front().type, 0u);
  EXPECT_EQ(panel_->m_myInfo.nStatus, kFriendAway);
  EXPECT_FALSE(editor_->IsWindowVisible());
}

TEST_F(StatusHeaderClickTest, InformationLineOpensTheEditorOverItWithinTheHeader) {
  // 60 double-byte characters: 720 pixels, wider than the panel.
  std::string longInfo;
  for (int i = 0; i < 60; ++i) longInfo += "长";
  const std::string nearTheEdge = InfoEndingNearTheRightEdge(3);
  ASSERT_FALSE(nearTheEdge.empty());
  const struct {
    const char* name;
    std::string info;
    int clickX;  // from the header's left; negative: from its right
    std::string shown;
  } cases[] = {
      {"no information", "", 50, "<单击此处，键入个人信息>"},
      {"information wider than the header, clicked near its right edge", longInfo, -2, longInfo},
      {"information ending less than 4 pixels left of the header's edge", nearTheEdge, 50, nearTheEdge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the editor the previous case opened, so that its being visible below is the work of
    // this click.
    editor_->ShowWindow(SW_HIDE);
    panel_->m_strMyInfo = c.info.c_str();
    Draw();
    // A negative clickX counts from the right edge: -2 becomes the header's width less 2.
    ClickHeader({c.clickX >= 0 ? c.clickX : head_.right - head_.left + c.clickX, 30});
    ASSERT_TRUE(editor_->IsWindowVisible());
    EXPECT_EQ(EditorText(), c.shown);
    EXPECT_EQ(CWnd::GetFocus(), editor_);
    int start = -1;
    int end = -1;
    // The whole text must be selected, from 0 to its length in bytes, so that typing replaces it.
    // The -1 start values can't pass for a result.
    editor_->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<int>(c.shown.size()));
    CRect line(murmelo::InfoTextRect(head_, TextSize(c.shown)));
    // Cut only where the line reaches the header's edge.
    if (line.right >= head_.right) line.right = head_.right - 4;
    EXPECT_EQ(EditorRect(), line);
    EXPECT_EQ(MenuCount(), 0u);
  }
}

TEST_F(StatusHeaderClickTest, ElsewhereAClickOpensNothing) {
  Draw();
  ClickHeader({20, 20});  // the face
  EXPECT_EQ(MenuCount(), 0u);
  EXPECT_FALSE(editor_->IsWindowVisible());
}

// ---- Hidden and offline: the contacts are told ---------------------------------------------------------------

// A peer that keeps the numbers of the head commands it hears.
class CommandRecorder : public PeerEndpoint {
 public:
  // The address is kept as a pointer, not copied, so the string has to outlive the recorder; the
  // fixture passes static arrays.
  explicit CommandRecorder(const char* netAddress) : PeerEndpoint(netAddress), m_address(netAddress) {}

  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) == kivnet::HeadCmdError::None) {
      std::lock_guard lock(m_mutex);
      m_commands.push_back(static_cast<int>(header.nCommand));
    }
    // Called after the command is stored and the lock released, so the base's counter rises only
    // once the command can be found.
    PeerEndpoint::OnHeadCmd(reserved, netAddress, packet, length);
  }
  LPCSTR Address() const { return m_address; }
  bool Heard(int command) {
    std::lock_guard lock(m_mutex);
    return std::find(m_commands.begin(), m_commands.end(), command) != m_commands.end();
  }
  std::vector<int> TakeCommands() {
    std::lock_guard lock(m_mutex);
    // Hands over the list and leaves an empty one under the same lock, so the next case starts
    // without this case's commands.
    return std::exchange(m_commands, {});
  }

 private:
  LPCSTR m_address;
  std::mutex m_mutex;
  std::vector<int> m_commands;
};

class StatusNoticeTest : public PeersTest {
 protected:
  static constexpr char kListedTwiceAddress[] = "10.0.0.3:4000";
  static constexpr char kSecondAddress[] = "10.0.0.4:4000";
  static constexpr char kBlockedAddress[] = "10.0.0.5:4000";
  // Sent after the notices, so a peer that heard it has heard them.
  static constexpr int kMarkCommand = 4242;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    AnswerRequests({"ModLoginStatus"});
    for (CommandRecorder* peer : {&listedTwice_, &second_, &blocked_}) ASSERT_TRUE(peer->ConnectServer(nullptr));
    // The rows cover one contact listed in two groups under the same address, one plain contact,
    // one without an address and one blocked contact whose peer is connected and could hear a
    // notice.
    FRIEND_INFO blocked = ContactRow("001001000005", 1, kBlockedAddress);
    blocked.dwOptions = kFriendOptionBlocked;
    SetContacts({ContactRow("001001000003", 1, kListedTwiceAddress), ContactRow("001001000004", 1, kSecondAddress),
                 ContactRow("001001000009", 1), blocked, ContactRow("001001000003", 2, kListedTwiceAddress)});
  }
  // The commands each peer heard (listed twice, second, blocked), up to the mark the panel sends last.
  std::vector<std::vector<int>> Heard() {
    std::vector<CommandRecorder*> peers = {&listedTwice_, &second_, &blocked_};
    // The mark goes to the blocked peer as well, so that hearing nothing else is a result and not
    // just a missing wait.
    for (CommandRecorder* peer : peers) panel_->sendqqcmd(peer->Address(), kMarkCommand, 0);
    std::vector<std::vector<int>> heard;
    for (CommandRecorder* peer : peers) {
      // Waiting for the mark before taking the commands keeps a late notice from being missed here
      // and turning up in the next case.
      EXPECT_TRUE(zyltest::WaitUntil([&] { return peer->Heard(kMarkCommand); }));
      heard.push_back(peer->TakeCommands());
    }
    return heard;
  }

  CommandRecorder listedTwice_{kListedTwiceAddress};
  CommandRecorder second_{kSecondAddress};
  CommandRecorder blocked_{kBlockedAddress};
};

TEST_F(StatusNoticeTest, EachContactAddressIsToldOnceAndBlockedContactsNever) {
  // Going hidden sends command 257 itself; going offline tells it without a greeting, also as 257.
  constexpr int kNotice = 257;
  // Each command is tried from another status and again from the status it leads to; the repeat
  // must send neither notices nor a request.
  const struct {
    const char* name;
    UINT command;
    int status;
    int statusAfter;
    const char* told;  // the wire word of the status request; null: nothing happens
  } cases[] = {
      {"hidden", CKivCtrlView::kCmdGoHidden, kFriendOnline, kFriendHidden, "Hidden"},
      {"hidden again", CKivCtrlView::kCmdGoHidden, kFriendHidden, kFriendHidden, nullptr},
      {"offline", CKivCtrlView::kCmdGoOffline, kFriendAway, kFriendOffline, "Offline"},
      {"offline again", CKivCtrlView::kCmdGoOffline, kFriendOffline, kFriendOffline, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    panel_->m_myInfo.nStatus = c.status;
    panel_->SendMessage(WM_COMMAND, c.command);
    win::PumpMessages();
    EXPECT_EQ(panel_->m_myInfo.nStatus, c.statusAfter);
    const std::vector<int> told = c.told ? std::vector<int>{kNotice, kMarkCommand} : std::vector<int>{kMarkCommand};
    // For "hidden" the two reachable peers hear 257 and 4242 and the blocked one just 4242. A
    // second 257 at the address listed twice would fail the comparison, as the lists must match
    // exactly.
    EXPECT_EQ(Heard(), (std::vector<std::vector<int>>{told, told, {kMarkCommand}}));
    EXPECT_EQ(sent_, c.told ? std::vector<std::string>{StatusRequest(kOwnId, c.told)} : std::vector<std::string>{});
  }
}

}  // namespace
