// The hand-over dialog on the platform clock: waiting for the last packets at sign-off while the thread's
// other messages go on, and handing a forum attachment or post to the relay.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/SendOverDlg.h"
#include "core/ZylQorQQResource.h"
#include "panel/PanelSupport.h"
#include "zyltest/RelayStandIn.h"
#include "session_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "ticklonnet/KivNetwork.h"
#include "win/clock.h"
#include "win/dialog.h"
#include "win/uidriver.h"
#include "win/window.h"
#include "win/wnd.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/WaitUntil.h"

namespace {

using win::UiKind;
namespace ui = win::ui;

constexpr char kPeerAddress[] = "10.0.0.2:4000";
// The part of the status text that stays the same. The dialog adds one to six dots to it.
constexpr char kStatus[] = "正在发送下线消息中";

// A peer that keeps the packets it is given on their way until released.
class HoldingPeer : public CKivNet_Send {
 public:
  // SetMyInfo gets a pointer to m_info, so the address is filled in first and the member lives as
  // long as the peer.
  explicit HoldingPeer(const char* netAddress) {
    m_info.strNetAddress = netAddress;
    SetMyInfo(&m_info);
  }
  ~HoldingPeer() override {
    // A delivery may still be waiting in OnHeadCmd. It has to be let go before the mutex and the
    // condition variable it uses are destroyed.
    Release();
    SetNetFrameQQToNull();
  }
  int OnReceiveFile(CString, CString, CString) override { return 0; }
  void OnHeadCmd(int, LPCSTR, BYTE*, UINT) override {
    std::unique_lock lock(m_mutex);
    // Blocks the delivery, which keeps the packet on its way for the sender. The predicate covers
    // spurious wake-ups and also a Release that came before the packet: m_released never goes back
    // to false, so later packets pass at once.
    m_releasedChanged.wait(lock, [this] { return m_released; });
  }
  void Release() {
    {
      // The lock covers only the flag and is gone before the notification, so a woken thread does
      // not run straight into a held mutex.
      std::lock_guard lock(m_mutex);
      m_released = true;
    }
    m_releasedChanged.notify_all();
  }

 private:
  DIRode m_info;
  std::mutex m_mutex;
  std::condition_variable m_releasedChanged;
  bool m_released = false;
};

// A window of the thread that counts its timer ticks and the messages posted to it.
class BusyWnd : public CWnd {
 public:
  static constexpr UINT kMsgPosted = WM_USER + 7;
  BusyWnd() { CreateEx(0, nullptr, "busy", WS_OVERLAPPED, RECT{}, nullptr, 0); }
  int ticks = 0;
  int posted = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Messages are counted and then passed on, so the window otherwise behaves as usual.
    if (message == WM_TIMER) ++ticks;
    if (message == kMsgPosted) ++posted;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class SendOverDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // From here on time moves only as the clock is advanced, which lets the tests compare elapsed
    // times exactly.
    clock_ = &win::UseManualClock();
    driver_.Reset();
    session_.m_myInfo.strNetAddress = "10.0.0.5:4000";
    session_.SetMyInfo(&session_.m_myInfo);
    ASSERT_TRUE(peer_.ConnectServer(nullptr));
    ASSERT_TRUE(session_.ConnectServer(nullptr));
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    // The clock is shared by the whole process, so it is put back for the tests that follow.
    win::UseRealClock();
  }
  // A packet to the peer that stays on its way until the peer is released.
  void SendAPacket() {
    // kSendOk does not mean delivered: the peer holds the packet in OnHeadCmd, so CheckSendIng
    // stays true afterwards. An ASSERT failing here ends this helper only, not the test that
    // called it.
    ASSERT_EQ(session_.sendqqcmd(kPeerAddress, 265, 0), CKivNet_Send::kSendOk);
    ASSERT_TRUE(session_.CheckSendIng());
  }
  static std::string StatusText() {
    // Nine characters of three bytes in UTF-8 and at most six dots make 33 bytes and the closing
    // null, so 64 leave room. The dialog must be the active window, so this is called from a step.
    char text[64] = {};
    ::GetDlgItemTextA(::GetActiveWindow(), CSendOverDlg::kStatusId, text, sizeof text);
    return text;
  }
  // After each of ticks ticks, the status text is noted in shown.
  std::vector<win::UiStep> TicksNoting(int ticks, std::vector<std::string>& shown) {
    std::vector<win::UiStep> steps;
    for (int i = 0; i < ticks; ++i) {
      steps.push_back(ui::Wait(CSendOverDlg::kTickMs));
      // shown is captured by reference, so the caller's vector has to outlive the run of the
      // dialog.
      steps.push_back(ui::Call([&shown] { shown.push_back(StatusText()); }));
    }
    return steps;
  }
  std::uint64_t Now() const { return clock_->MonotonicMs(); }

  win::ManualClock* clock_ = nullptr;
  win::UiDriver& driver_ = win::UiDriver::Instance();
  const murmelo::panel::ModuleResourceScope resources_;
  // Declared before peer_ and session_, hence built before them and destroyed after them.
  CKivNetwork network_;
  HoldingPeer peer_{kPeerAddress};
  TestSession session_;
};

// The 300 ms pass before WaitForSends decides whether a dialog is needed. They appear again as the
// fixed part of the elapsed times in the tests below.
TEST_F(SendOverDialogTest, NothingOnItsWayShowsNoDialog) {
  const std::uint64_t start = Now();
  session_.WaitForSends();
  EXPECT_TRUE(driver_.Records(UiKind::Dialog).empty());
  EXPECT_EQ(Now() - start, 300u);
}

// Three ticks are noted while the packet is held, the fourth finds nothing left and closes the
// dialog. That makes 300 ms plus four ticks.
TEST_F(SendOverDialogTest, TicksWithGrowingDotsUntilThePacketsHaveLeft) {
  SendAPacket();
  std::vector<std::string> shown;
  std::vector<win::UiStep> steps = TicksNoting(3, shown);
  steps.push_back(ui::Call([this] { peer_.Release(); }));
  // The delivery finishes on another thread in real time, which the manual clock does not cover.
  // Waiting for it here ensures that the next tick finds nothing on its way; otherwise the number
  // of ticks would vary from run to run.
  steps.push_back(ui::Call([this] { ASSERT_TRUE(zyltest::WaitUntil([this] { return !session_.CheckSendIng(); })); }));
  steps.push_back(ui::Wait(CSendOverDlg::kTickMs));
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, steps);

  const std::uint64_t start = Now();
  session_.WaitForSends();
  const std::string status = kStatus;
  EXPECT_EQ(shown, (std::vector<std::string>{status + ".", status + "..", status + "..."}));
  const auto dialogs = driver_.Records(UiKind::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "正在发送下线消息，请稍候");
  EXPECT_TRUE(dialogs[0].ended);
  EXPECT_EQ(dialogs[0].answer, IDOK);
  EXPECT_EQ(Now() - start, 300u + 4 * CSendOverDlg::kTickMs) << "closed on the first tick with nothing to send";
}

TEST_F(SendOverDialogTest, WithNothingLeftToSendClosesAtTheFirstTick) {
  CSendOverDlg dialog(session_);
  // Offers ten ticks, but the dialog ends itself at the first. The elapsed time is therefore one
  // tick, without the 300 ms, since the dialog is opened directly and not through WaitForSends.
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, {ui::Wait(10 * CSendOverDlg::kTickMs)});
  const std::uint64_t start = Now();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Now() - start, CSendOverDlg::kTickMs);
}

TEST_F(SendOverDialogTest, GivesUpAtTheTwelfthTick) {
  SendAPacket();
  std::vector<std::string> shown;
  // Eleven ticks are noted, and the twelfth ends the dialog, so no text can be read after that
  // one.
  std::vector<win::UiStep> steps = TicksNoting(CSendOverDlg::kMaxSendingTicks + 1, shown);
  steps.push_back(ui::Wait(10 * CSendOverDlg::kTickMs));  // ends at the next tick
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, steps);

  const std::uint64_t start = Now();
  session_.WaitForSends();
  EXPECT_TRUE(session_.CheckSendIng()) << "still on its way";
  const std::string status = kStatus;
  std::vector<std::string> expected;
  // The dots start again at one after six, so the eleven notes run from 1 to 6 and then from 1 to
  // 5.
  for (int dots : {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5}) expected.push_back(status + std::string(dots, '.'));
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(driver_.Records(UiKind::Dialog).size(), 1u);
  // Giving up ends with IDOK just as success does, so the answer alone does not tell whether the
  // packets have left. CheckSendIng does.
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].answer, IDOK);
  EXPECT_EQ(Now() - start, 300u + 12 * CSendOverDlg::kTickMs);
}

TEST_F(SendOverDialogTest, TheThreadsMessagesKeepFlowingMeanwhile) {
  BusyWnd busy;
  // Started before WaitForSends, so ticks can also come in during the time before the dialog
  // opens. That is why the check below asks for at least the ten ticks of the 1000 ms wait and not
  // for exactly ten.
  busy.SetTimer(1, 100);
  SendAPacket();
  int ticksSeen = 0;
  driver_.ExpectDialog(CSendOverDlg::kTemplateId,
                       {ui::Call([&busy] { busy.PostMessage(BusyWnd::kMsgPosted); }), ui::Wait(1000),
                        ui::Call([&] { ticksSeen = busy.ticks; }), ui::Wait(10 * CSendOverDlg::kTickMs)});
  session_.WaitForSends();
  EXPECT_EQ(busy.posted, 1);
  EXPECT_GE(ticksSeen, 10);
  busy.DestroyWindow();
}

// ---- Handing forum attachments and posts to the relay -----------------------------------------------------------

constexpr char kOwnUserId[] = "001001000001";
// For the dialog it matters here that an address is set at all: with an empty one it ends without
// sending.
constexpr char kForumAddress[] = "http://bbs.example/BbsService.asmx";

// The dialog, telling whether anything but the dialog itself (the driver backing out) cancelled it.
class WatchedSendOverDlg : public CSendOverDlg {
 public:
  WatchedSendOverDlg(int mode, const char* pathOrText) {
    // The mode decides which member is filled. The other one keeps its initial value.
    m_nMode = mode;
    (mode == kUploadAttachment ? m_strAttachmentPath : m_strPostText) = pathOrText;
  }
  void OnCancel() override {
    // DoModal returns IDCANCEL both when the dialog gives up by itself and when the driver backs
    // out. This flag is what tells the two apart.
    cancelledFromOutside = true;
    CSendOverDlg::OnCancel();
  }
  bool cancelledFromOutside = false;
};

// The command has to be that of the request, 257 for an attachment and 256 for a post, or the
// dialog ignores the answer. The text is the new id on success and the reason on failure.
struct RelayAnswer {
  int command;
  bool failed;
  std::string text;
};

class SendOverRelayTest : public testing::Test {
 protected:
  void SetUp() override {
    clock_ = &win::UseManualClock();
    driver_.Reset();
    zylfc::ClearNotices();
    resource_.m_strBbsSvr = kForumAddress;
    session_.m_myInfo.strUserID = kOwnUserId;
  }
  void TearDown() override {
    EXPECT_EQ(driver_.Finish(), std::vector<std::string>{});
    zylfc::ClearNotices();
    win::UseRealClock();
  }

  // Hands the dialog the relay's answer as the relay does.
  void Deliver(CWnd& dialog, const std::vector<BYTE>& bytes) {
    // WM_COPYDATA lends the data for the length of the call. SendMessage returns only when the
    // dialog has handled it, so the caller's bytes live long enough. The cast is needed because
    // lpData is not a pointer to const.
    COPYDATASTRUCT data{0, static_cast<DWORD>(bytes.size()), const_cast<BYTE*>(bytes.data())};
    dialog.SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(relay_->GetSafeHwnd()), reinterpret_cast<LPARAM>(&data));
  }
  static std::vector<BYTE> AnswerBytes(const RelayAnswer& answer) {
    int total = 0;
    const std::unique_ptr<BYTE[]> packet = MakeAnswerPacket(answer.command, answer.text, answer.failed, &total);
    // Two pointers in braces select the vector's range constructor, as pointers do not convert to
    // BYTE. The bytes are copied before the packet is freed.
    return {packet.get(), packet.get() + total};
  }
  win::UiStep Answering(CWnd& dialog, const RelayAnswer& answer) {
    // The answer is captured by value, since the callers pass temporaries and the step runs later.
    // The dialog is captured by reference.
    return ui::Call([this, &dialog, answer] { Deliver(dialog, AnswerBytes(answer)); });
  }
  static std::vector<std::string> NoticeTexts() {
    std::vector<std::string> texts;
    for (const zylfc::HostNotice& notice : zylfc::RecordedNotices()) texts.push_back(notice.text);
    return texts;
  }
  std::uint64_t Now() const { return clock_->MonotonicMs(); }

  win::ManualClock* clock_ = nullptr;
  win::UiDriver& driver_ = win::UiDriver::Instance();
  const murmelo::panel::ModuleResourceScope resources_;
  CZylQorQQResource resource_;
  TestSession session_;
  // Held by pointer, so that a test can take the relay away before it opens a dialog.
  std::unique_ptr<CRelayStandIn> relay_ = std::make_unique<CRelayStandIn>();
};

// Lowest byte first: 296 is 0x128 and becomes 28 01 00 00.
void AppendInt32(std::vector<BYTE>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(value >> shift));
}

// The dialog's header: the answer wait (bytes 18-19) is the dialog's own, so that the relay never serves a
// packet the dialog has given up on.
std::vector<BYTE> RequestHeader(std::uint32_t command, std::uint32_t total, BYTE urgent) {
  constexpr std::uint32_t kWaitSeconds = CSendOverDlg::kAnswerWaitMs / 1000;
  std::vector<BYTE> bytes;
  // Four values of four bytes and the four single bytes below make 20 bytes, which is also the
  // first value written.
  for (std::uint32_t value : {20u, 1u, command, total}) AppendInt32(bytes, value);
  // The seconds are split into low and high byte, so 60 would become 3C 00. The braces make the
  // compiler reject a wait whose high part no longer fits into a byte.
  for (BYTE value : {urgent, BYTE{0}, BYTE{kWaitSeconds & 0xFF}, BYTE{kWaitSeconds >> 8}}) bytes.push_back(value);
  return bytes;
}

// Fills the field with zeros up to width, so the 12 characters of the user id are followed by four
// zero bytes in a field of 16. The text must not be longer than width, because the unsigned
// subtraction would wrap around.
void AppendField(std::vector<BYTE>& bytes, std::string_view text, std::size_t width) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.resize(bytes.size() + width - text.size(), 0);
}

TEST_F(SendOverRelayTest, SendsTheAttachmentPacket) {
  // The path arrives percent-encoded: %20 becomes a blank and %2b a plus sign, while %zz is not a
  // hexadecimal pair and stays as it is.
  WatchedSendOverDlg dialog(CSendOverDlg::kUploadAttachment, "C:\\My%20Files\\a%2bb%zz.txt");
  // No steps are needed: the packet goes out when the dialog opens, and then the driver backs out.
  // The result of DoModal is therefore of no interest here.
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, {});
  dialog.DoModal();

  // The total is 20 bytes of header, 16 for the user id, 256 for the path and 4 for the closing
  // number, 296 in all.
  std::vector<BYTE> expected = RequestHeader(257, 296, 0);
  AppendField(expected, kOwnUserId, 16);
  AppendField(expected, "C:\\My Files\\a+b%zz.txt", 256);
  AppendInt32(expected, 1);
  ASSERT_EQ(relay_->packets.size(), 1u);
  EXPECT_EQ(relay_->packets[0], expected);
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].caption, "正在上传论坛附件，请稍候");
}

TEST_F(SendOverRelayTest, SendsThePostPacket) {
  const std::string post = "<Info><Title>新帖</Title></Info>";
  WatchedSendOverDlg dialog(CSendOverDlg::kSubmitPost, post.c_str());
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, {});
  dialog.DoModal();

  // The 21 are the 20 bytes of the header and the null that closes the text. Unlike the
  // attachment, a post is marked urgent.
  std::vector<BYTE> expected = RequestHeader(256, static_cast<std::uint32_t>(post.size() + 21), 1);
  AppendField(expected, post, post.size() + 1);
  ASSERT_EQ(relay_->packets.size(), 1u);
  EXPECT_EQ(relay_->packets[0], expected);
  EXPECT_EQ(driver_.Records(UiKind::Dialog)[0].caption, "正在提交帖子，请稍候");
}

// The two modes treat a refusal differently. An attachment ends at once and shows the relay's
// text; a post is sent again without a notice, so three refusals and a success make four packets.
// A success without an id still counts as a failure for an attachment.
TEST_F(SendOverRelayTest, EndsByTheRelaysAnswer) {
  const RelayAnswer busy{256, true, "服务器忙"};
  const struct {
    const char* name;
    int mode;
    std::vector<RelayAnswer> answers;
    INT_PTR result;
    std::string resultText;
    std::size_t packetsSent;
    std::vector<std::string> notices;
  } cases[] = {
      {"attachment id", CSendOverDlg::kUploadAttachment, {{257, false, "501"}}, IDOK, "501", 1, {}},
      {"attachment without an id", CSendOverDlg::kUploadAttachment, {{257, false, ""}}, IDCANCEL, "", 1, {}},
      {"attachment refused", CSendOverDlg::kUploadAttachment, {{257, true, "文件太大"}}, IDCANCEL, "", 1, {"文件太大"}},
      {"post id", CSendOverDlg::kSubmitPost, {{256, false, "9001"}}, IDOK, "9001", 1, {}},
      {"post after silent retries", CSendOverDlg::kSubmitPost, {busy, busy, busy, {256, false, "9002"}}, IDOK, "9002",
       4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relay_->packets.clear();
    zylfc::ClearNotices();
    WatchedSendOverDlg dialog(c.mode, c.mode == CSendOverDlg::kUploadAttachment ? "C:\\a.txt" : "<Info/>");
    std::vector<win::UiStep> steps;
    for (const RelayAnswer& answer : c.answers) steps.push_back(Answering(dialog, answer));
    driver_.ExpectDialog(CSendOverDlg::kTemplateId, steps);

    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_FALSE(dialog.cancelledFromOutside);
    EXPECT_EQ(dialog.m_strResult, c.resultText.c_str());
    EXPECT_EQ(relay_->packets.size(), c.packetsSent);
    EXPECT_EQ(NoticeTexts(), c.notices);
  }
}

TEST_F(SendOverRelayTest, IgnoresAnswersWithoutATextOrForAnotherCommand) {
  WatchedSendOverDlg dialog(CSendOverDlg::kSubmitPost, "<Info/>");
  // Built as a failure of the right command and then cut down to the header. If it counted, the
  // post would be sent again, which the check for a single packet would reveal.
  std::vector<BYTE> headerOnly = AnswerBytes({256, true, ""});
  headerOnly.resize(kTransmitHeaderSize);
  driver_.ExpectDialog(CSendOverDlg::kTemplateId,
                       {ui::Call([&] { Deliver(dialog, headerOnly); }), Answering(dialog, {257, false, "501"}),
                        Answering(dialog, {512, true, "失败"}), Answering(dialog, {256, false, "9003"})});

  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_strResult, "9003");
  EXPECT_EQ(relay_->packets.size(), 1u) << "nothing sent again";
  EXPECT_TRUE(NoticeTexts().empty());
}

// Eight failures of a post in a row: a notice and the question; anything but Cancel starts another round.
TEST_F(SendOverRelayTest, AsksAfterEightFailedPosts) {
  WatchedSendOverDlg dialog(CSendOverDlg::kSubmitPost, "<Info/>");
  std::vector<win::UiStep> steps;
  // Two full rounds of failures. Each round ends with a question: the first is answered with OK
  // and starts the second round, the second with Cancel and ends the dialog.
  for (int i = 0; i < 2 * CSendOverDlg::kPostAttempts; ++i) steps.push_back(Answering(dialog, {256, true, "超时"}));
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, steps);
  driver_.ExpectMessageBox(IDOK);
  driver_.ExpectMessageBox(IDCANCEL);

  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(dialog.cancelledFromOutside);
  EXPECT_EQ(relay_->packets.size(), 2u * CSendOverDlg::kPostAttempts);
  // One notice for each round, shown at its last failure; the earlier failures of a round stay
  // silent.
  EXPECT_EQ(NoticeTexts(), (std::vector<std::string>{"超时", "超时"}));
  const std::vector<win::UiRecord> boxes = driver_.Records(UiKind::MessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Kiv提示");
  EXPECT_EQ(boxes[0].text, "正文已发送失败8次，是否继续发送正文？");
  // MB_OKCANCEL (0x01) together with MB_ICONQUESTION (0x20).
  EXPECT_EQ(boxes[0].type, 0x21u);
}

// The path that is too long has 3 + 253 = 256 characters, so the field of 256 bytes would have no
// room for the closing null.
TEST_F(SendOverRelayTest, EndsAtOnceWhenNothingCouldGoOut) {
  const struct {
    const char* name;
    int mode;
    std::string pathOrText;
    const char* forumAddress;
    bool relayRunning;
  } cases[] = {
      {"no attachment path", CSendOverDlg::kUploadAttachment, "", kForumAddress, true},
      {"a path longer than its field", CSendOverDlg::kUploadAttachment, "C:\\" + std::string(253, 'a'), kForumAddress,
       true},
      {"no post text", CSendOverDlg::kSubmitPost, "", kForumAddress, true},
      {"no forum address", CSendOverDlg::kSubmitPost, "<Info/>", "", true},
      {"no relay", CSendOverDlg::kSubmitPost, "<Info/>", kForumAddress, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resource_.m_strBbsSvr = c.forumAddress;
    // The relay is not created again, so this case has to stay the last one.
    if (!c.relayRunning) relay_.reset();
    WatchedSendOverDlg dialog(c.mode, c.pathOrText.c_str());
    driver_.ExpectDialog(CSendOverDlg::kTemplateId, {});
    const std::uint64_t start = Now();

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // With no steps given, the driver would back out with the same IDCANCEL. The flag shows that
    // the dialog ended by itself, and the unchanged clock that it did so without waiting for a
    // tick.
    EXPECT_FALSE(dialog.cancelledFromOutside);
    EXPECT_EQ(Now(), start);
    if (relay_) {
      EXPECT_TRUE(relay_->packets.empty());
    }
  }
}

// The wait for an answer runs from the last packet sent.
TEST_F(SendOverRelayTest, GivesUpWhenTheRelayDoesNotAnswerWithinAMinute) {
  constexpr std::uint64_t kFirstWait = 50000;
  WatchedSendOverDlg dialog(CSendOverDlg::kSubmitPost, "<Info/>");
  // The failure after the first wait makes the dialog send a second packet, which starts the wait
  // afresh. The last step offers twice the allowed time, so the dialog has to end itself within
  // it.
  driver_.ExpectDialog(CSendOverDlg::kTemplateId, {ui::Wait(kFirstWait), Answering(dialog, {256, true, "超时"}),
                                                    ui::Wait(2 * CSendOverDlg::kAnswerWaitMs)});
  const std::uint64_t start = Now();

  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(dialog.cancelledFromOutside);
  EXPECT_EQ(relay_->packets.size(), 2u);
  // Measured from the second packet. If the wait ran from the opening of the dialog, this would
  // come out below kAnswerWaitMs.
  const std::uint64_t waited = Now() - start - kFirstWait;
  EXPECT_GE(waited, CSendOverDlg::kAnswerWaitMs);
  // The end may come up to one tick late, as the time is checked on the ticks.
  EXPECT_LT(waited, CSendOverDlg::kAnswerWaitMs + CSendOverDlg::kTickMs);
  // A first refusal of a post is silent, so this one notice belongs to giving up.
  EXPECT_EQ(NoticeTexts().size(), 1u);
}

}  // namespace
