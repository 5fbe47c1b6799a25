// The conversation window with a peer session on the in-process network: its panes and tool bar, binding the
// peer, Esc and closing, the peer coming online, chart commentary both ways, and screen sending from the offer
// to the tiles, with the peer's screen frames on the other side.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "conversation/ChatView.h"
#include "conversation/ScreenSend.h"
#include "conversation/TSHtmlEditCtrl.h"
#include "conversation/TSHtmlViewCtrl.h"
#include "gated_peer_support.h"
#include "peers_test_support.h"
#include "ticklon/ScreenSnap.h"
#include "vandcore/SynchChartView.h"
#include "win/input.h"
#include "zylfc/ZylDocument.h"
#include "zylfc/ZylRegistZylFileType.h"
#include "zylfc/ZylToolBar.h"

namespace {

using murmelo::screen::ReadTilePacket;
using vandcore::CZylSynchChartView;

// A peer that keeps every head command it hears.
class RecordingPeer : public PeerEndpoint {
 public:
  // One command as it arrived, with the session header already cut off the payload.
  struct Heard {
    int command;
    std::vector<BYTE> payload;
  };

  // The endpoint is given the record by pointer, so the fields are filled in first.
  RecordingPeer(const char* netAddress, const char* userId) : PeerEndpoint(netAddress) {
    m_record.strNetAddress = netAddress;
    m_record.strUserID = userId;
    m_record.strAccount = "buddy@branch";
    SetMyInfo(&m_record);
  }

  // Notes the packet and then hands it to the base class in any case, so the peer goes on behaving
  // as a normal endpoint. A packet whose header does not decode is not recorded.
  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) == kivnet::HeadCmdError::None) {
      // Delivery and Taken may run on different threads. The lock ends with this block, so the
      // base class's handler runs without it.
      std::lock_guard lock(m_mutex);
      m_heard.push_back({static_cast<int>(header.nCommand),
                         std::vector<BYTE>(packet + header.nHeaderSize, packet + length)});
    }
    PeerEndpoint::OnHeadCmd(reserved, netAddress, packet, length);
  }

  // Leaves the list empty, so a command is handed out once and the next call returns only what
  // came later.
  std::vector<Heard> Taken() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_heard, {});
  }

 private:
  DIRode m_record;
  std::mutex m_mutex;
  std::vector<Heard> m_heard;
};

// The panel under test is one side of the conversation and buddy_ the other, both on the same
// in-process network. Tests act through the window or through FromBuddy, move the clock with
// Advance, and read what reached the other side with BuddyHeard.
class ChatViewTest : public PeersTest {
 protected:
  static constexpr char kBuddyAddress[] = "10.0.0.3:4000";
  static constexpr char kBuddyId[] = "001001000003";
  // Sent by BuddyHeard as an end mark. It must differ from the commands the tests look for, or the
  // wait would end too early.
  static constexpr int kMarkCommand = 265;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    ASSERT_TRUE(buddy_.ConnectServer(nullptr));
  }
  // The buddy leaves the network before the base class takes its own side down.
  void TearDown() override {
    buddy_.SetNetFrameQQToNull();
    PeersTest::TearDown();
  }

  // An offline contact has both the offline status and no address, so the two fields agree in
  // either case.
  static FRIEND_INFO BuddyRow(bool online) {
    FRIEND_INFO row = ContactRow(kBuddyId, 1, online ? kBuddyAddress : "");
    row.nStatus = online ? kFriendOnline : kFriendOffline;
    row.nRights = kFriendRightShown;
    return row;
  }

  // The buddy's conversation, opened and bound as the panel does.
  CZylChatView* Open(bool online = true) {
    // The contact must be in the list before SetChatUser, which leaves the window unbound for an
    // ID it does not find there.
    SetContacts({BuddyRow(online)});
    int created = 0;
    // Null when no view was opened or when it has another type, which is why the tests check the
    // result before using it.
    auto* chat = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
        kBuddyId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, &created, 1));
    if (chat) chat->SetChatUser(kBuddyId);
    // Handles posted messages until a round finds none, so the window is settled when the test
    // goes on.
    while (win::PumpMessages() > 0) {
    }
    return chat;
  }

  // The commands the buddy heard, once everything sent to it before has arrived.
  std::vector<RecordingPeer::Heard> BuddyHeard() {
    std::vector<RecordingPeer::Heard> heard;
    // The mark takes the same way as the commands before it, so once it has arrived they have
    // arrived too. This rests on the link keeping the order.
    EXPECT_EQ(panel_->sendqqcmd(kBuddyAddress, kMarkCommand, 0), CKivNet_Send::kSendOk);
    // Taken empties the peer's list, so the parts are gathered here over as many polls as it takes
    // until the mark stands at the end.
    EXPECT_TRUE(zyltest::WaitUntil([&] {
      for (auto& each : buddy_.Taken()) heard.push_back(std::move(each));
      return !heard.empty() && heard.back().command == kMarkCommand;
    }));
    // The mark is removed, so the caller sees only what the window sent. As the peer's list is now
    // empty as well, a test can call this just to discard earlier commands.
    heard.pop_back();
    return heard;
  }
  std::vector<int> BuddyCommands() {
    std::vector<int> commands;
    for (const auto& each : BuddyHeard()) commands.push_back(each.command);
    return commands;
  }

  // A packet from the buddy over its own link, handled by the panel.
  void FromBuddy(int command, std::string_view payload) {
    // The two temporary packets have the same content and live until the end of the call, so the
    // size of one fits the data of the other.
    ASSERT_EQ(network_.RelayPeerHeadCmd(kBuddyAddress, kOwnAddress, Packet(command, payload, kBuddyId).data(),
                                        Packet(command, payload, kBuddyId).size()),
              KivNetResult::Ok);
    Settle();
  }

  static std::string PageOf(CZylChatView& chat) {
    return chat.GetViewPane().GetHtmlView()->GetHtmlStr().GetString();
  }

  void Advance(UINT ms) {
    // Moving the clock only makes timers due; they run when the messages are pumped below.
    clock_->Advance(ms);
    while (win::PumpMessages() > 0) {
    }
  }

  // The screen offer answered with the box's button (IDOK: the peer is asked).
  void OfferScreen(CZylChatView& chat, int answer, UINT command = CZylChatView::kCmdScreenSend) {
    // The answer has to be queued before the command, because the box is opened and answered while
    // SendMessage is still running.
    win::UiDriver::Instance().ExpectMessageBox(answer);
    chat.SendMessage(WM_COMMAND, command);
  }

  RecordingPeer buddy_{kBuddyAddress, kBuddyId};
};

// ---- The window and the peer ----------------------------------------------------------------------------------

TEST_F(ChatViewTest, PanesToolBarAndTitleFollowThePeersPresence) {
  // The same checks for both states of the peer; where they differ, the expected value is worked
  // out from online.
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online);
    CZylChatView* chat = Open(online);
    ASSERT_NE(chat, nullptr);
    for (CZylWnd* pane : std::initializer_list<CZylWnd*>{&chat->GetViewPane(), &chat->GetSendPane(),
                                                         &chat->GetUserPane()})
      EXPECT_TRUE(pane->IsWindowVisible()) << pane->GetDlgCtrlID();
    // History and screen panes exist from the start but stay hidden until they are needed.
    for (CZylWnd* pane : std::initializer_list<CZylWnd*>{&chat->GetHistoryPane(), &chat->GetScreenPane()})
      EXPECT_FALSE(pane->IsWindowVisible()) << pane->GetDlgCtrlID();
    EXPECT_EQ(chat->GetViewPane().GetDlgCtrlID(), static_cast<int>(CZylChatView::kReceivedPane));
    EXPECT_EQ(chat->GetUserPane().GetDlgCtrlID(), static_cast<int>(CZylChatView::kUserPane));

    CZylToolBar* bar = chat->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "主工具条");
    EXPECT_EQ(bar->GetLanguageGroup(), 3008);
    EXPECT_EQ(bar->GetLanguageKeyID(), 3159u);
    EXPECT_EQ(bar->GetButtonText(CZylChatView::kCmdHall), "大厅");
    EXPECT_EQ(bar->GetButtonTip(CZylChatView::kCmdHall), "转到大厅");
    for (UINT shown : {CZylChatView::kCmdGoMainPanel, CZylChatView::kCmdHall, CZylChatView::kCmdGoMail,
                       CZylChatView::kCmdHistory})
      EXPECT_TRUE(bar->IsButtonVisible(shown)) << shown;
    for (UINT hidden : {42939u, 42958u, 42957u}) EXPECT_FALSE(bar->IsButtonVisible(hidden)) << hidden;
    EXPECT_EQ(bar->IsButtonVisible(CZylChatView::kCmdScreenSend), online);
    // The commentary button needs a pane besides an online peer. The chart test registers the
    // chart's view template before it opens the window, and there the button is visible.
    EXPECT_EQ(bar->IsButtonVisible(CZylChatView::kCmdCommentary), online && chat->GetCommentaryPane() != nullptr);

    const std::string nickname = std::string("昵称") + kBuddyId;
    EXPECT_EQ(chat->GetZylViewTitle(), nickname + (online ? "交谈中（在线）" : "交谈中（离线）"));
    EXPECT_EQ(chat->GetUserPane().GetText(), nickname + "  交谈中请勿轻信汇款、中奖消息，勿轻易拨打陌生电话。");
    EXPECT_NE(chat->GetFaceIcon(), nullptr);
    const CZylRegistZylFileType* fileType = CZylDataChannelCtrl::GetHft(CKivCtrlView::kConversationFileType);
    // Exactly one document: the round before has closed its own, and opening has not made a
    // second.
    ASSERT_TRUE(fileType && fileType->GetDocumentCount() == 1);
    EXPECT_EQ(fileType->GetDocument(0)->GetFirstView(), chat);
    EXPECT_EQ(fileType->GetDocument(0)->GetDocumentIcon(), chat->GetFaceIcon()) << "the face is the document's icon";
    ASSERT_FALSE(panel_->m_recentContacts.empty());
    EXPECT_EQ(panel_->m_recentContacts.front().strUserID, kBuddyId);
    // Without this the second round would find the conversation still open instead of opening a
    // new one for the offline peer.
    panel_->CloseUserDocument(kBuddyId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension);
  }
}

TEST_F(ChatViewTest, AnIdThatIsNoContactLeavesTheWindowUnbound) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The window was bound to the buddy by Open. With the list emptied, the next call finds no
  // contact for its ID.
  SetContacts({});
  chat->SetChatUser("001001000099");
  EXPECT_EQ(chat->GetZylViewTitle(), std::string("昵称") + kBuddyId + "交谈中（在线）");
  // The title keeps its old text, so the missing line about going offline is what shows that no
  // peer is bound any more.
  chat->OnPeerOffline();
  EXPECT_EQ(PageOf(*chat).find("已经下线了"), std::string::npos);
}

TEST_F(ChatViewTest, ReceiveOnlyModeHidesTheComposePaneAndCommentary) {
  // Set before the window is opened, so that the panes and buttons are arranged for this mode from
  // the start.
  panel_->m_bReceiveOnly = 1;
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  EXPECT_FALSE(chat->GetSendPane().IsWindowVisible());
  EXPECT_FALSE(chat->GetToolBar()->IsButtonEnabled(CZylChatView::kCmdCommentary));
}

// ---- Esc and closing -----------------------------------------------------------------------------------------

TEST_F(ChatViewTest, EscInAnEmptyComposeClosesWithoutAQuestionInTheHistoryHidesIt) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The handle is kept because the view object must not be used after the close, while IsWindow
  // can still be asked about a handle.
  const HWND window = chat->GetSafeHwnd();

  chat->SendMessage(WM_COMMAND, CZylChatView::kCmdHistory);
  ASSERT_TRUE(chat->IsHistoryShown());
  EXPECT_TRUE(chat->GetHistoryPane().IsWindowVisible());
  EXPECT_EQ(chat->GetToolBar()->GetButtonTip(CZylChatView::kCmdHistory), "关闭聊天记录");
  // The same key has two meanings, depending on the pane that has it. In the history it hides that
  // pane and the conversation stays open.
  win::PressKey(chat->GetHistoryPane().GetHtmlView()->GetSafeHwnd(), VK_ESCAPE);
  while (win::PumpMessages() > 0) {
  }
  EXPECT_FALSE(chat->IsHistoryShown());
  EXPECT_FALSE(chat->GetHistoryPane().IsWindowVisible());
  ASSERT_TRUE(::IsWindow(window));

  // The editor is empty, so there is nothing to lose and Esc closes the window at once. From here
  // on chat must not be used.
  win::PressKey(chat->GetSendPane().GetEditor()->GetSafeHwnd(), VK_ESCAPE);
  while (win::PumpMessages() > 0) {
  }
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(panel_->ConversationOf(kBuddyId), nullptr) << "the document is closed";
  EXPECT_TRUE(win::UiDriver::Instance().Records().empty()) << "no question";
}

TEST_F(ChatViewTest, EscWithATextAsksAndCancelKeepsTheConversation) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  chat->GetSendPane().SetHtml("<p>还没发</p>");
  // Buttons are counted from kZylFirstCustomButton, so + 2 is the third option, 取消.
  win::UiDriver::Instance().ExpectMessageBox(kZylFirstCustomButton + 2);
  win::PressKey(chat->GetSendPane().GetEditor()->GetSafeHwnd(), VK_ESCAPE);
  while (win::PumpMessages() > 0) {
  }
  const auto records = win::UiDriver::Instance().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].caption, "选择");
  EXPECT_EQ(records[0].options, (std::vector<std::string>{"发送(&Y)", "不发送(&S)", "取消(&N)"}));
  EXPECT_TRUE(::IsWindow(chat->GetSafeHwnd()));
}

// ---- The peer's presence -------------------------------------------------------------------------------------

TEST_F(ChatViewTest, APeerComingOnlineGetsTheOfflineQueueAsMessages) {
  CZylChatView* chat = Open(false);
  ASSERT_NE(chat, nullptr);
  // The peer is offline, so the line goes into the queue instead of onto the network.
  chat->GetSendPane().SendToPeer("<p>稍后见</p>", kBuddyId);
  ASSERT_EQ(chat->GetSendPane().GetOfflineQueue().size(), 1u);

  FromBuddy(kivnet::kCmdUserOnline, kivnet::EncodeOnlinePayload(0, 3, DIRode::kOnline, ""));
  std::vector<std::string> messages;
  for (const auto& heard : BuddyHeard()) {
    // Other commands may be sent when the peer comes online; only the chat messages matter here.
    if (heard.command != kivnet::kCmdChatMessage) continue;
    const auto chatPayload = murmelo::ReadChatPayload(heard.payload);
    ASSERT_TRUE(chatPayload.has_value());
    EXPECT_EQ(chatPayload->type, 0);
    messages.push_back(chatPayload->text.GetString());
  }
  // The whole list is compared, so a line sent twice would fail as surely as a line lost. The
  // queue must be empty as well, or a later change of presence could send it again.
  EXPECT_EQ(messages, std::vector<std::string>{"<p>稍后见</p>"});
  EXPECT_TRUE(chat->GetSendPane().GetOfflineQueue().empty());
  EXPECT_NE(PageOf(*chat).find("已经上线了，转为即时交流状态"), std::string::npos);
  // After the change the title begins with 与, which the title set at opening does not have.
  EXPECT_EQ(chat->GetZylViewTitle(), std::string("与昵称") + kBuddyId + "交谈中（在线）");
  EXPECT_TRUE(chat->GetToolBar()->IsButtonVisible(CZylChatView::kCmdScreenSend));
}

// ---- Chart commentary ----------------------------------------------------------------------------------------

TEST_F(ChatViewTest, ChartCommandsGoToTheOnlinePeerAndComeBackToTheChartView) {
  // Registered before the window is opened, because the commentary pane gets its chart view from
  // this template.
  ASSERT_TRUE(resource_->RegistZylWndTemplate(vandcore::kSynchChartTemplateId, 0, vandcore::kSynchChartViewTemplate,
                                              "窗口", "", RUNTIME_CLASS(CZylSynchChartView), 0));
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(chat->GetToolBar()->IsButtonVisible(CZylChatView::kCmdCommentary));
  chat->SendMessage(WM_COMMAND, CZylChatView::kCmdCommentary);
  EXPECT_TRUE(chat->GetCommentaryPane()->IsWindowVisible());
  EXPECT_EQ(chat->GetToolBar()->GetButtonTip(CZylChatView::kCmdCommentary), "关闭同步解盘");

  // The cast also checks that the view made from the template is of the registered class.
  auto* view = dynamic_cast<CZylSynchChartView*>(chat->GetCommentaryPane()->GetChartView());
  ASSERT_NE(view, nullptr);

  // A command of the chart goes to the peer as its value and text.
  view->SendChartCommand("画线", 7);
  const auto heard = BuddyHeard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].command, kivnet::kCmdChartCommand);
  // The value goes first as four bytes, the lowest in front, so 7 is 07 00 00 00. The text follows
  // with its closing zero. The length 4 is given to the string because a plain literal would end
  // at its first zero.
  EXPECT_EQ(std::string(heard[0].payload.begin(), heard[0].payload.end()),
            std::string("\x07\0\0\0", 4) + "画线" + '\0');

  // The peer's command reaches the chart; a payload without its value reaches nothing.
  FromBuddy(kivnet::kCmdChartCommand, std::string("\x09\0\0\0", 4) + "撤销" + '\0');
  // Two bytes are fewer than the four of the value, so the packet is dropped and the count below
  // stays at 1.
  FromBuddy(kivnet::kCmdChartCommand, "ab");
  ASSERT_EQ(view->GetReceivedCommands().size(), 1u);
  EXPECT_EQ(view->GetReceivedCommands()[0].command, "撤销");
  EXPECT_EQ(view->GetReceivedCommands()[0].value, 9);

  // Only the contact list changes here; the window stays open with its chart, so the command
  // itself has to notice that the peer is offline.
  SetContacts({BuddyRow(false)});
  // Earlier notices are cleared, so the one counted below comes from the refused command.
  zylfc::ClearNotices();
  view->SendChartCommand("画线", 7);
  EXPECT_TRUE(BuddyHeard().empty());
  ASSERT_EQ(zylfc::RecordedNotices().size(), 1u);
  EXPECT_EQ(zylfc::RecordedNotices()[0].text, "对方不在线，无法进行同步解盘操作");
}

// ---- Screen sending ------------------------------------------------------------------------------------------

TEST_F(ChatViewTest, AnUnansweredScreenOfferEndsAfterTwentySeconds) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // A depth from the button's menu offers the screen; the question is declined.
  win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CZylChatView::kCmdDepthMonochrome + 1));
  // Choosing a depth leads straight to the question, so both answers are queued before the command
  // that opens the menu.
  win::UiDriver::Instance().ExpectMessageBox(IDCANCEL);
  chat->SendMessage(WM_COMMAND, CZylChatView::kCmdScreenDepthMenu);
  while (win::PumpMessages() > 0) {
  }
  const auto menu = win::UiDriver::Instance().Records().at(0);
  ASSERT_EQ(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[0].text, "以黑白色传送");
  EXPECT_EQ(menu.items[3].text, "以16位真彩传送");
  EXPECT_FALSE(chat->IsScreenSending());
  // The chosen depth stays although the offer was declined: the second menu entry,
  // kCmdDepthMonochrome + 1, gives 16 colours.
  EXPECT_EQ(chat->GetColourDepth(), murmelo::screen::kDepth16Colours);
  EXPECT_TRUE(BuddyCommands().empty());
  // Clears the menu and the declined box from the records, so that the next offer's box is the
  // only one and stands at index 0.
  win::UiDriver::Instance().Reset();

  OfferScreen(*chat, IDOK);
  const auto records = win::UiDriver::Instance().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].caption, "Kiv提示");
  EXPECT_EQ(records[0].text, std::string("是否要对昵称") + kBuddyId + "开始发送屏幕");
  // The window counts as sending from the offer on, before the peer has answered. That is why the
  // button already says 停止发送.
  EXPECT_TRUE(chat->IsScreenSending());
  EXPECT_EQ(chat->GetToolBar()->GetButtonText(CZylChatView::kCmdScreenSend), "停止发送");
  EXPECT_EQ(BuddyCommands(), std::vector<int>{murmelo::kCmdScreenInvitation});

  // One millisecond before the limit the offer still stands; the next millisecond ends it.
  Advance(CZylChatView::kScreenAnswerMs - 1);
  EXPECT_TRUE(chat->IsScreenSending());
  Advance(1);
  EXPECT_FALSE(chat->IsScreenSending());
  EXPECT_EQ(chat->GetToolBar()->GetButtonText(CZylChatView::kCmdScreenSend), "发送屏幕");
  EXPECT_FALSE(chat->GetToolBar()->IsButtonChecked(CZylChatView::kCmdScreenSend));
  EXPECT_NE(PageOf(*chat).find("没有响应你的发送屏幕消息，自动关闭"), std::string::npos);
  // The peer is told that the offer has ended. The invitation is not in this list because the
  // check above has already taken it.
  EXPECT_EQ(BuddyCommands(), std::vector<int>{murmelo::kCmdScreenCancelled});
}

TEST_F(ChatViewTest, AnAcceptedSendGoesTileByTileAndBlackAndWhiteStopsItKeepingTheDepth) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // An acceptance without an offer before it must not create a capture frame.
  FromBuddy(murmelo::kCmdScreenAccepted, "");
  EXPECT_EQ(chat->GetCaptureFrame(), nullptr) << "the peer can't start a send nobody offered";

  // A depth command sets the depth and makes the offer in one step, so the box is asked here as
  // well.
  OfferScreen(*chat, IDOK, CZylChatView::kCmdDepthHighColour);
  EXPECT_EQ(chat->GetColourDepth(), murmelo::screen::kDepthHighColour);
  FromBuddy(murmelo::kCmdScreenAccepted, "");
  ASSERT_NE(chat->GetCaptureFrame(), nullptr);
  EXPECT_NE(PageOf(*chat).find("已经开始屏幕发送"), std::string::npos);
  // Discards the invitation, so that what is read after the next frame consists of tiles alone.
  BuddyHeard();

  Advance(CZylChatView::kScreenFrameMs);
  const auto heard = BuddyHeard();
  ASSERT_FALSE(heard.empty());
  for (const auto& packet : heard) {
    ASSERT_EQ(packet.command, murmelo::kCmdScreenFrame);
    // The session's header in front, as the peer's panel hands the packet on.
    std::vector<BYTE> delivered(kivnet::kHeadCmdHeaderSize, 0);
    // The first byte holds the header's length, and the tile starts after that many bytes. The
    // rest of the header stays zero.
    delivered[0] = static_cast<BYTE>(kivnet::kHeadCmdHeaderSize);
    delivered.insert(delivered.end(), packet.payload.begin(), packet.payload.end());
    const auto tile = ReadTilePacket(delivered);
    ASSERT_TRUE(tile.has_value());
    // The tile begins with a BITMAPINFOHEADER: byte 14 is the low byte of its bits per pixel, and
    // byte 0 the low byte of its own size, 40.
    EXPECT_EQ(tile->bitmap[14], 16) << "16-bit tiles on the 32-bit screen";
    EXPECT_EQ(tile->bitmap[0], 40);
  }
  // A second frame of the same screen has no changed tile, so nothing is sent.
  Advance(CZylChatView::kScreenFrameMs);
  EXPECT_TRUE(BuddyHeard().empty()) << "nothing after an unchanged frame";

  // While a send is running this command stops it and asks nothing, yet the new depth is kept for
  // the next offer.
  chat->SendMessage(WM_COMMAND, CZylChatView::kCmdDepthMonochrome);
  EXPECT_FALSE(chat->IsScreenSending());
  EXPECT_EQ(chat->GetCaptureFrame(), nullptr);
  EXPECT_EQ(chat->GetColourDepth(), murmelo::screen::kDepthMonochrome);
  EXPECT_NE(PageOf(*chat).find("您已经关闭了屏幕发送"), std::string::npos);
  EXPECT_EQ(BuddyCommands(), std::vector<int>{murmelo::kCmdScreenCancelled});
  // One more frame period shows that no capture goes on after the stop.
  Advance(CZylChatView::kScreenFrameMs);
  EXPECT_TRUE(BuddyHeard().empty());
}

TEST_F(ChatViewTest, ThePeersCancelStopsTheSend) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  OfferScreen(*chat, IDOK);
  FromBuddy(murmelo::kCmdScreenAccepted, "");
  ASSERT_NE(chat->GetCaptureFrame(), nullptr);
  // The stop comes from the other side this time, so the page names the peer as the one who
  // cancelled.
  FromBuddy(murmelo::kCmdScreenCancelled, "");
  EXPECT_EQ(chat->GetCaptureFrame(), nullptr);
  EXPECT_FALSE(chat->IsScreenSending());
  EXPECT_NE(PageOf(*chat).find("已经取消了你的屏幕发送"), std::string::npos);
  // Tiles sent before the cancel may still be in the list; they are taken out so that the check
  // after the next period counts only later ones.
  BuddyHeard();
  Advance(CZylChatView::kScreenFrameMs);
  EXPECT_TRUE(BuddyHeard().empty());
}

TEST_F(ChatViewTest, ThePeersFramesShowOnlyWhileAcceptedAndMalformedOnesAreDropped) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The tile is a tenth of the capture in both directions, 4 of 40 and 3 of 30.
  const RECT capture{0, 0, 40, 30};
  const RECT tileRect{0, 0, 4, 3};
  // A real tile of the local screen serves as the peer's frame, so the packet is well formed and
  // the damaged copies below differ from it only where intended.
  const auto bitmap =
      murmelo::screen::CaptureTile(murmelo::screen::CScreenDC(), tileRect, murmelo::screen::kDepth256Colours);
  ASSERT_TRUE(bitmap.has_value());
  const std::vector<BYTE> tile = murmelo::screen::BuildTilePacket(tileRect, capture, *bitmap);
  const std::string payload(tile.begin(), tile.end());

  // The same packet is sent before and after the acceptance, so the acceptance alone makes the
  // difference.
  FromBuddy(murmelo::kCmdScreenFrame, payload);
  EXPECT_EQ(chat->GetScreenPane().GetTileCount(), 0) << "not accepted";

  chat->SetScreenAccepted(TRUE);
  FromBuddy(murmelo::kCmdScreenFrame, payload);
  EXPECT_EQ(chat->GetScreenPane().GetTileCount(), 1);
  // A copy, because the good payload is still needed for the shortened packet.
  std::string lying = payload;
  lying[murmelo::screen::kSentLengthOffset] = static_cast<char>(0xFF);  // a length past the packet
  FromBuddy(murmelo::kCmdScreenFrame, lying);
  // Cut off after 20 bytes, so the tile is incomplete. Like the packet with the false length it
  // must leave the count at 1.
  FromBuddy(murmelo::kCmdScreenFrame, payload.substr(0, 20));
  EXPECT_EQ(chat->GetScreenPane().GetTileCount(), 1);
}

// ---- Closing, the user pane, activation ---------------------------------------------------------------------

TEST_F(ChatViewTest, ClosingStopsTheScreenBothWays) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The offer and its acceptance start the send to the peer, and SetScreenAccepted opens the other
  // direction, so the close has two things to stop.
  OfferScreen(*chat, IDOK);
  FromBuddy(murmelo::kCmdScreenAccepted, "");
  chat->SetScreenAccepted(TRUE);
  BuddyHeard();
  EXPECT_EQ(chat->OnCloseZylView(), 1);
  EXPECT_EQ(chat->GetCaptureFrame(), nullptr);
  // One cancel for each direction.
  EXPECT_EQ(BuddyCommands(), (std::vector<int>{murmelo::kCmdScreenCancelled, murmelo::kCmdScreenCancelled}));
}

// Every road that closes a conversation stops the screen both ways, once: the window's own close (which closes
// its document after), the log-off's and the end's closing of the documents.
TEST_F(ChatViewTest, EveryRoadThatClosesAConversationStopsTheScreenOnce) {
  // The lambdas capture nothing, so they convert to plain function pointers; panel and chat are
  // passed in instead.
  const struct {
    const char* name;
    void (*close)(CKivCtrlView& panel, CZylChatView& chat);
  } cases[] = {
      {"the window's own close", [](CKivCtrlView&, CZylChatView& chat) { chat.SendMessage(WM_CLOSE); }},
      {"the log-off", [](CKivCtrlView& panel, CZylChatView&) { panel.CloseConversations(); }},
      {"the end",
       [](CKivCtrlView&, CZylChatView&) {
         CZylDataChannelCtrl::GetHft(CKivCtrlView::kConversationFileType)->CloseAllZylDocuments();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened anew in each round, as the round before has closed its conversation.
    CZylChatView* chat = Open();
    ASSERT_NE(chat, nullptr);
    OfferScreen(*chat, IDOK);
    FromBuddy(murmelo::kCmdScreenAccepted, "");
    chat->SetScreenAccepted(TRUE);
    BuddyHeard();
    // The chat may be gone after this call, so the checks below use the file type and the peer
    // only.
    c.close(*panel_, *chat);
    EXPECT_EQ(CZylDataChannelCtrl::GetHft(CKivCtrlView::kConversationFileType)->GetDocumentCount(), 0);
    // Exactly two commands. The window's own close goes on to close its document, and a second
    // stop on that way would make four.
    EXPECT_EQ(BuddyCommands(), (std::vector<int>{murmelo::kCmdScreenCancelled, murmelo::kCmdScreenCancelled}));
  }
}

TEST_F(ChatViewTest, AClickOnTheUserPaneShowsThePeersDetailsAndActivationGivesTheEditor) {
  CZylChatView* chat = Open();
  ASSERT_NE(chat, nullptr);
  // A value no contact has, so the 0 below must come from the click. The buddy is the only contact
  // and therefore has index 0.
  panel_->m_nCurUser = -1;
  CRect pane;
  chat->GetUserPane().GetClientRect(&pane);
  // The centre of the client area is inside the pane whatever its size.
  ASSERT_TRUE(win::ClickAt(chat->GetUserPane().GetSafeHwnd(), pane.CenterPoint()));
  while (win::PumpMessages() > 0) {
  }
  EXPECT_EQ(panel_->m_nCurUser, 0);
  const auto records = win::UiDriver::Instance().Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().kind, win::UiKind::Dialog);

  // Activation returns the window that is to have the focus, here the compose editor, so the user
  // can type at once.
  EXPECT_EQ(chat->OnActivateZylView(1), chat->GetSendPane().GetEditor());
}

// ---- A line the peer's session never took ---------------------------------------------------------------------

TEST_F(ChatViewTest, ALineThePeerNeverTookBecauseItLoggedOffWaitsAsAnOfflineLine) {
  CZylChatView* chat = Open(true);
  ASSERT_NE(chat, nullptr);
  // The buddy gives up its address first, since the gated peer connects under the same one.
  buddy_.SetNetFrameQQToNull();
  GatedPeer busy(kBuddyAddress);
  ASSERT_TRUE(busy.ConnectServer(nullptr));
  // The steps and checks are in the shared helper. The conversation was opened while the peer was
  // online, so the line starts out as a direct message and not as an offline one.
  ExpectAnUntakenLineToWaitAsAnOfflineLine(*chat, busy, kBuddyId);
}

}  // namespace
