// Peers reaching the main panel: friend requests and their acceptance, the offline-message notice, incoming
// messages with the automatic reply and their notices, the commands for a contact's open conversation,
// head-command events and the module jobs after login.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "conversation/ChatView.h"
#include "conversation/ScreenSend.h"
#include "conversation_page_support.h"
#include "core/SystemMessages.h"
#include "faces/FaceNumbering.h"
#include "host/RiriZirResource.h"
#include "marquee_module_stub.h"
#include "peers_test_support.h"
#include "session/FileEvent.h"
#include "ticklon/TransmitPacket.h"
#include "zyltest/TypingElsewhere.h"

namespace {

// The expected replies below are built from this prefix: an answered message carries the prefix
// plus the user's reply text, an answered question the prefix alone.
constexpr char kAutoReplyPrefix[] = "<font color=red>系统自动回复</font>：&nbsp;";

// Returns a new[] copy because the pointer travels to the panel as a message's WPARAM; the tests
// hand it over and don't delete it afterwards.
char* NewText(const char* text) {
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

// Drives the panel along two routes. Deliver puts a finished QQMsg straight into the panel's
// window procedure, while FromPeer sends a packet through the network side and needs Settle before
// its effects can be checked.
class PeersPanelTest : public PeersTest {
 protected:
  // A message from the peer as the network's side hands it to the panel's thread.
  QQMsg* FromPeerMessage(const char* text, int type = 0) {
    // The message goes to the panel as a bare pointer. The tests make any changes before Deliver,
    // and neither delete it nor touch it afterwards.
    auto* message = new QQMsg;
    message->nType = type;
    message->nFlags = 1;
    message->strNetAddress = kPeerAddress;
    message->strAccount = kPeerAccount;
    message->strMessage = text;
    message->strUserID = kPeerId;
    return message;
  }
  // SendMessage returns once the panel has handled the message, so a test can check the result on
  // the next line without pumping. The deliverOnly value travels as lParam: 0 announces the
  // message, 1 just puts it into the conversation.
  void Deliver(QQMsg* message, LPARAM deliverOnly = 0) {
    panel_->SendMessage(CKivCtrlView::kMsgIncomingMessage, reinterpret_cast<WPARAM>(message), deliverOnly);
  }

  // What the peer has heard once everything the panel sent it before has arrived.
  std::vector<NamedPeer::Heard> PeerHeard() {
    // The count is read before the marker command goes out, so the wait below looks for something
    // newly heard.
    const int before = peer_.m_nHeard;
    // Command 265 gives the wait something to end on. Without it, the cases in which the panel
    // rightly sends nothing would run into the timeout.
    EXPECT_EQ(panel_->sendqqcmd(kPeerAddress, 265, 0), CKivNet_Send::kSendOk);
    EXPECT_TRUE(zyltest::WaitUntil([&] { return peer_.m_nHeard > before; }));
    // The 265 itself doesn't show up in this list: the tests that expect no reply find it empty
    // straight after sending the marker.
    return peer_.Messages();
  }

  // This user offers the screen to the conversation's peer (the question answered OK).
  static void OfferScreen(CZylChatView& conversation) {
    // The answer has to be queued first, because the question comes up while SendMessage is still
    // running the command.
    win::UiDriver::Instance().ExpectMessageBox(IDOK);
    conversation.SendMessage(WM_COMMAND, CZylChatView::kCmdScreenSend);
  }

  // Gives null when the panel returns no document or one that isn't a chat view, so callers assert
  // on the result. The last argument is 1 here; tests that check for a conversation the panel
  // should already have opened pass 0 instead.
  CZylChatView* OpenConversation(const char* userId) {
    int created = 0;
    return dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(userId, CKivCtrlView::kConversationFileType,
                                                                CKivCtrlView::kConversationExtension, &created, 1));
  }

  // The status follows from the address: an empty address makes an offline row, any other an
  // online one. Tests that need another combination change nStatus afterwards.
  FRIEND_INFO PeerRow(int group = 1, const char* netAddress = kPeerAddress) {
    FRIEND_INFO row = ContactRow(kPeerId, group, netAddress);
    row.strAccount = kPeerAccount;
    row.nStatus = *netAddress ? kFriendOnline : kFriendOffline;
    return row;
  }
};

// ---- Friend requests ---------------------------------------------------------------------------------------

TEST_F(PeersPanelTest, AListedContactsFriendRequestIsAcceptedOthersAreAsked) {
  enum class Outcome { Accepted, Asked, Dropped };
  // The row has no address, so a dropped request can be told from a handled one by the address
  // staying empty.
  FRIEND_INFO blocked = PeerRow(1, "");
  blocked.dwOptions = kFriendOptionBlocked;
  FRIEND_INFO deleted = PeerRow(1, "");
  deleted.nDeleted = 1;
  // Each case changes just the contact table; the packet sent is the same. A row in group -1 and a
  // deleted row count as no contact, so the user is asked as for a stranger.
  const struct {
    const char* name;
    std::vector<FRIEND_INFO> rows;
    Outcome outcome;
  } cases[] = {
      {"listed contact", {PeerRow(1, "")}, Outcome::Accepted},
      {"only a row outside the groups", {PeerRow(-1, "")}, Outcome::Asked},
      {"deleted contact", {deleted}, Outcome::Asked},
      {"stranger", {}, Outcome::Asked},
      {"blocked contact, whose commands are dropped", {blocked}, Outcome::Dropped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts(c.rows);
    // Waiting messages and notices from the case before would spoil the exact counts below, so
    // both are cleared for each case.
    WithdrawWaitingMessages();
    zylfc::ClearNotices();
    // The peer's list keeps growing over the cases, so an acceptance is counted as one entry more
    // than before.
    const std::size_t heardBefore = peer_.Messages().size();
    ASSERT_EQ(FromPeer(Packet(13, "")), KivNetResult::Ok);
    Settle();
    const std::vector<NamedPeer::Heard> heard = PeerHeard();
    const auto asked = Waiting(murmelo::kMsgJoinRequest);
    EXPECT_EQ(heard.size(), heardBefore + (c.outcome == Outcome::Accepted ? 1 : 0));
    EXPECT_EQ(asked.size(), c.outcome == Outcome::Asked ? 1u : 0u);
    // Accepted and asked requests each leave one notice; a blocked contact's request leaves none.
    EXPECT_EQ(zylfc::RecordedNotices().size(), c.outcome == Outcome::Dropped ? 0u : 1u);
    if (c.outcome == Outcome::Accepted) {
      // The acceptance goes back as a chat message of type 2 with the text "ok", the same form the
      // next test sends in the other direction.
      EXPECT_EQ(heard.back().type, 2);
      EXPECT_EQ(heard.back().text, "ok");
      // The row started offline and without an address; accepting the request fills in both from
      // the sender.
      EXPECT_EQ(panel_->GetUser(0)->strNetAddress, kPeerAddress);
      EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
      EXPECT_EQ(zylfc::RecordedNotices().at(0).text, std::string(kPeerAccount) + "已经把你加为好友");
    } else if (!c.rows.empty()) {
      // This covers the row outside the groups, the deleted row and the blocked one: none of them
      // takes over the sender's address.
      EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "");
    }
    if (c.outcome == Outcome::Asked) {
      // The number is derived from the user's id, so the waiting request belongs to this sender.
      EXPECT_EQ(asked[0].number, panel_->UserMessageNumber(kPeerId));
      EXPECT_EQ(asked[0].text, "li向您请求加为好友");
      EXPECT_EQ(MessageOf(asked[0]).strNetAddress, kPeerAddress);
      EXPECT_EQ(MessageOf(asked[0]).strAccount, kPeerAccount);
      EXPECT_EQ(MessageOf(asked[0]).strUserID, kPeerId);
    }
  }
}

TEST_F(PeersPanelTest, AnAcceptanceCountsOnlyAfterTheOwnRequest) {
  SetContacts({PeerRow(1)});
  // This acceptance comes before any request of the user's own, so the group must stay 1.
  ASSERT_EQ(FromPeer(Packet(11, ChatPayload("ok", 2))), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(panel_->GetUser(0)->nGroup, 1) << "nobody asked the peer";

  ASSERT_EQ(panel_->SendFriendRequest(kPeerAddress, kPeerId), CKivNet_Send::kSendOk);
  // Waits until the request has really reached the peer, which sees it as command 13, before the
  // peer answers it.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer_.m_lastCommand == 13; }));
  ASSERT_EQ(FromPeer(Packet(11, ChatPayload("ok", 2))), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(panel_->GetUser(0)->nGroup, CKivCtrlView::kGroupMyFriends);
  EXPECT_TRUE(Waiting(murmelo::kMsgConversation).empty()) << "an acceptance is no message";

  // The row is put back into group 1 so that a second move would show. The first acceptance used
  // up the request, so a repeated one changes nothing.
  panel_->GetUser(0)->nGroup = 1;
  ASSERT_EQ(FromPeer(Packet(11, ChatPayload("ok", 2))), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(panel_->GetUser(0)->nGroup, 1) << "the request was answered already";
}

// ---- Offline-message notice --------------------------------------------------------------------------------

TEST_F(PeersPanelTest, AServicePersonsOfflineMessageIsAnnouncedOnlyForANewContact) {
  // Stands in for the server's lookup of an unknown id. The answer supplies the account from which
  // the new row and the announcement's name are made.
  client_->SetHandler("FindFriend", [](const CClntRequest&) -> zylhost::QorAnswer {
    auto answer = std::make_unique<CQorNode>();
    answer->LoadXML("<Answer><Friend><FriendID>001001000009</FriendID><QorAccount>zhao@branch</QorAccount>"
                    "<Face>12</Face><DN>10.0.0.9:4000</DN><LoginStatus>0</LoginStatus></Friend></Answer>");
    return answer;
  });
  SetContacts({PeerRow()});
  // Two notices go out: the first names a contact already in the table, the second an id the panel
  // has to look up.
  ASSERT_EQ(network_.PostOfflineMessageNotice(kOwnAddress, kPeerId), KivNetResult::Ok);
  ASSERT_EQ(network_.PostOfflineMessageNotice(kOwnAddress, "001001000009"), KivNetResult::Ok);
  // The table starts with one row, so a count of 2 means the looked-up person has been added.
  ASSERT_TRUE(zyltest::PumpUntil([&] { return panel_->m_contacts.GetCount() == 2; }));
  // Handles what is still queued, so that the announcements are counted after the new row is in
  // place.
  win::PumpMessages();
  const auto announced = Waiting(murmelo::kMsgConversation);
  // Two notices give one announcement: the sender who was already listed gets none.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].number, panel_->UserMessageNumber("001001000009"));
  // The name shown is the part of the account before the @: "zhao@branch" becomes "zhao".
  EXPECT_EQ(announced[0].text, "zhao给你发了离线消息");
  // The offline notice is raised with lParam 1, whereas the announcement of an ordinary message
  // carries 0.
  EXPECT_EQ(announced[0].lParam, 1);
  EXPECT_EQ(MessageOf(announced[0]).strUserID, "001001000009");
  EXPECT_EQ(MessageOf(announced[0]).strMessage, "");
}

// ---- Incoming messages --------------------------------------------------------------------------------------

TEST_F(PeersPanelTest, TheAutomaticReplyGoesOutWhileAwayButNeverToAnAutomaticReply) {
  // A reply takes all three settings: the away status, option bit 0x4000 and a reply text. The
  // next test takes them away one at a time and expects silence.
  panel_->m_myInfo.nStatus = DIRode::kLeft;
  panel_->m_option.dwOptions = 0x4000;
  std::strcpy(panel_->m_option.szAutoReply, "我不在");
  const std::string prefix = kAutoReplyPrefix;
  const struct {
    const char* name;
    int type;
    int rowStatus;
    std::vector<std::string> replies;
  } cases[] = {
      {"a message", 0, kFriendOnline, {prefix + "我不在"}},
      {"a question gets the prefix alone", 11, kFriendOnline, {prefix}},
      {"an automatic reply", 1, kFriendOnline, {}},
      {"an offline contact comes online instead", 0, kFriendOffline, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FRIEND_INFO row = PeerRow();
    row.nStatus = c.rowStatus;
    SetContacts({row});
    // Marks where this case's replies start in the peer's growing list.
    const std::size_t before = peer_.Messages().size();
    Deliver(FromPeerMessage("在吗", c.type));
    const std::vector<NamedPeer::Heard> heard = PeerHeard();
    std::vector<std::string> replies;
    for (std::size_t i = before; i < heard.size(); ++i) {
      // Automatic replies travel as type 1, and the third case shows that a received type 1 gets
      // no answer. Together these keep two users who are both away from answering each other
      // without end.
      EXPECT_EQ(heard[i].type, 1);
      replies.push_back(heard[i].text);
    }
    EXPECT_EQ(replies, c.replies);
    // For the last case this is the point: the row was offline, and the message brings it online
    // instead of setting off a reply.
    EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
  }
}

TEST_F(PeersPanelTest, NoAutomaticReplyUnlessAwayWithAReplyText) {
  SetContacts({PeerRow()});
  // Each case drops one of the three conditions and keeps the other two, so a reply would point to
  // the condition that is no longer checked.
  const struct {
    const char* name;
    int ownStatus;
    DWORD options;
    const char* text;
  } cases[] = {{"online", DIRode::kOnline, 0x4000, "我不在"},
               {"switched off", DIRode::kLeft, 0, "我不在"},
               {"no text", DIRode::kLeft, 0x4000, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->m_myInfo.nStatus = c.ownStatus;
    panel_->m_option.dwOptions = c.options;
    std::strcpy(panel_->m_option.szAutoReply, c.text);
    Deliver(FromPeerMessage("在吗"));
    // This looks at all the peer has heard in the test, so a late reply from an earlier case would
    // fail here too.
    EXPECT_TRUE(PeerHeard().empty());
  }
}

TEST_F(PeersPanelTest, NoticesShowTheFirst120CharactersOfThePlainText) {
  SetContacts({PeerRow()});
  // Sixty-five pairs make 130 characters in 195 bytes. Mixing two-byte and one-byte characters
  // tells the units apart: a limit of 120 bytes would stop after 40 pairs, or 80 characters, while
  // 120 characters are 60 pairs in 180 bytes.
  std::string long130;
  for (int i = 0; i < 65; ++i) long130 += "字a";
  const std::string first120 = long130.substr(0, 60 * 3);  // 60 times "字a": three bytes, two characters
  // The markup is taken out before the text is cut, so the <b> tag uses up none of the 120
  // characters, and &amp; appears as a single &. Types 0 and 11 name the sender in the heading;
  // type 10 doesn't.
  const struct {
    const char* name;
    int type;
    std::string text;
    std::string notice;
  } cases[] = {
      {"a message", 0, "<b>" + long130 + "</b>", std::string(kPeerAccount) + "对你说：\n" + first120},
      {"a question", 11, "要<i>开户</i>", std::string(kPeerAccount) + "向你提问：\n要开户"},
      {"a system notice", 10, "维护&amp;升级", "系统消息：\n维护&升级"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    WithdrawWaitingMessages();
    Deliver(FromPeerMessage(c.text.c_str(), c.type));
    EXPECT_EQ(TrayTexts(), std::vector<std::string>{c.notice});
    const auto announced = Waiting(murmelo::kMsgConversation);
    ASSERT_EQ(announced.size(), 1u);
    // The tray balloon and the waiting announcement carry the same shortened text.
    EXPECT_EQ(announced[0].text, c.notice);
    EXPECT_EQ(announced[0].lParam, 0);
    EXPECT_EQ(MessageOf(announced[0]).strMessage, "") << "the raised message only opens the conversation";
    // What the panel keeps for the conversation is the full text with its markup; the shortening
    // applies to the notices alone.
    EXPECT_EQ(PanelWaitingTexts().back(), c.text);
  }
}

TEST_F(PeersPanelTest, EveryMessageToAClosedConversationIsShownWhenTheUserOpensIt) {
  SetContacts({PeerRow()});
  Deliver(FromPeerMessage("第一"));
  Deliver(FromPeerMessage("第二"));
  ASSERT_EQ(Waiting(murmelo::kMsgConversation).size(), 1u) << "the host keeps one per user";
  // The single announcement loses nothing, since the panel holds both texts itself, in the order
  // they arrived.
  EXPECT_EQ(PanelWaitingTexts(), (std::vector<std::string>{"第一", "第二"}));

  ASSERT_TRUE(murmelo::OpenWaitingConversation(kPeerId));
  int created = 0;
  // The last argument is 0, as this is meant to find the conversation opened by the line above.
  auto* conversation = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
      kPeerId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, &created, 0));
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(PageLineTexts(conversation->GetViewPane()), (std::vector<std::string>{"第一", "第二"}));
  // Opening the conversation moves the texts to its page and empties the panel's store, so they
  // aren't shown a second time.
  EXPECT_TRUE(PanelWaitingTexts().empty());
}

// Ids past int's range: each user's waiting conversation is its own, opened and withdrawn alone.
TEST_F(PeersPanelTest, WaitingConversationsOfUsersWithLongIdsStayApart) {
  // As numbers these are 3001000001 and 4002000007, both above 2147483647. A conversion that
  // clamps at that limit would give both users the same number and merge their waiting
  // conversations.
  const std::vector<std::string> ids = {"003001000001", "004002000007"};
  SetContacts({ContactRow(ids[0].c_str(), 1), ContactRow(ids[1].c_str(), 1)});
  for (const std::string& id : ids) {
    QQMsg* message = FromPeerMessage(id.c_str());
    message->strUserID = id.c_str();
    // With the address emptied and the account the same in both messages, the id is what tells the
    // two senders apart.
    message->strNetAddress.Empty();
    Deliver(message);
  }
  const auto waitingIds = [] {
    std::vector<std::string> waiting;
    for (const auto& message : Waiting(murmelo::kMsgConversation))
      waiting.push_back(MessageOf(message).strUserID.GetString());
    return waiting;
  };
  EXPECT_EQ(waitingIds(), ids);
  // Row 0 is the contact with ids[0], following the order given to SetContacts.
  panel_->ActivateUser(0);
  EXPECT_EQ(waitingIds(), std::vector<std::string>{ids[1]}) << "opening the first opens only its own";
  // The second conversation is opened as a document rather than through its waiting message, so it
  // is the activation below that has to withdraw the announcement.
  CZylChatView* conversation = OpenConversation(ids[1].c_str());
  ASSERT_NE(conversation, nullptr);
  conversation->SetChatUser(ids[1].c_str());
  conversation->OnActivateZylView(1);
  EXPECT_TRUE(waitingIds().empty()) << "the second's conversation window took its own";
}

TEST_F(PeersPanelTest, WhereTheConversationIsDecidesHowTheMessageIsShown) {
  SetContacts({PeerRow()});
  CZylChatView* conversation = OpenConversation(kPeerId);
  ASSERT_NE(conversation, nullptr);
  // The "active" case depends on the host counting as active as well as on the conversation being
  // the active window. The value is emptied again at the end.
  zylfc::SetSystemInformation(zylfc::kSystemInfoHostActive, "1");
  // An open but inactive conversation gets a waiting message without text plus a balloon, an
  // active one just the balloon, and a deliver-only message neither. In all three the text reaches
  // the page.
  const struct {
    const char* name;
    bool active;
    LPARAM deliverOnly;
    std::vector<std::string> waiting;  // texts of the waiting "接收对话"
    std::size_t balloons;
  } cases[] = {
      {"open", false, 0, {""}, 1},
      {"active", true, 0, {}, 1},
      {"deliver only", false, 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zylfc::ClearNotices();
    WithdrawWaitingMessages();
    ::SetActiveWindow(c.active ? conversation->GetSafeHwnd() : panel_->GetSafeHwnd());
    // The page keeps its lines from case to case, so the check is for exactly one more line.
    const std::size_t shownBefore = PageLineTexts(conversation->GetViewPane()).size();
    Deliver(FromPeerMessage("你好"), c.deliverOnly);
    ASSERT_EQ(PageLineTexts(conversation->GetViewPane()).size(), shownBefore + 1);
    EXPECT_EQ(PageLineTexts(conversation->GetViewPane()).back(), "你好");
    EXPECT_EQ(WaitingTexts(murmelo::kMsgConversation), c.waiting);
    EXPECT_EQ(TrayTexts().size(), c.balloons);
  }
  zylfc::SetSystemInformation(zylfc::kSystemInfoHostActive, "");
}

// A chat message of type 13 is only delivered: its conversation opens, nothing is announced.
TEST_F(PeersPanelTest, DeliverOnlyOpensAClosedConversation) {
  SetContacts({PeerRow()});
  // This goes through the network side rather than Deliver, so it also covers how type 13 is
  // turned into a deliver-only message.
  ASSERT_EQ(FromPeer(Packet(11, ChatPayload("看这里", 13))), KivNetResult::Ok);
  Settle();
  int created = 0;
  // The last argument is 0: the conversation has to be there already, opened by the peer's
  // message.
  auto* conversation = dynamic_cast<CZylChatView*>(panel_->OpenUserDocument(
      kPeerId, CKivCtrlView::kConversationFileType, CKivCtrlView::kConversationExtension, &created, 0));
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(PageLineTexts(conversation->GetViewPane()), std::vector<std::string>{"看这里"});
  EXPECT_TRUE(Waiting(murmelo::kMsgConversation).empty());
  EXPECT_TRUE(TrayTexts().empty());
}

// The conversation a peer's message opens comes up while the user may be typing in another window: it is shown
// without taking the keyboard, so what he types goes on into the window he chose.
TEST_F(PeersPanelTest, AConversationAPeerOpensTakesNoKeyboard) {
  SetContacts({PeerRow()});
  zyltest::TypingElsewhere user;
  // Typing starts before the message arrives and goes on after it, so the text typed spans the
  // moment the conversation opens.
  user.Begins();

  ASSERT_EQ(FromPeer(Packet(11, ChatPayload("看这里", 13))), KivNetResult::Ok);
  Settle();
  user.GoesOn();

  CWnd* conversation = panel_->ConversationOf(kPeerId);
  ASSERT_NE(conversation, nullptr);
  // Without this check, a conversation that stayed hidden would pass as one that leaves the
  // keyboard alone.
  EXPECT_TRUE(conversation->IsWindowVisible());
  // The whole text has to be in the user's own window; a conversation that took the keyboard would
  // have swallowed the later part.
  EXPECT_EQ(user.Typed(), "abcd");
  EXPECT_EQ(::GetActiveWindow(), user.Window());
}

TEST_F(PeersPanelTest, ASenderGetsOneRowEvenWhenItsRowIsMarkedDeleted) {
  FRIEND_INFO deleted = PeerRow(1, "");
  deleted.nDeleted = 1;
  // A deleted row is used again when it is the sender's only one and then gets the address. Where
  // a live row exists too, that one counts as the sender's: no row is added, the deleted one isn't
  // revived, and both addresses stay empty.
  const struct {
    const char* name;
    std::vector<FRIEND_INFO> rows;
    std::vector<std::string> addresses;  // of the rows afterwards
  } cases[] = {
      {"a stranger gets a row", {}, {kPeerAddress}},
      {"a deleted row is taken again", {deleted}, {kPeerAddress}},
      {"the live row is the sender's", {deleted, PeerRow(2, "")}, {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts(c.rows);
    // Three messages, because a second row for the same sender could first appear with a later
    // one.
    for (int message = 0; message < 3; ++message) Deliver(FromPeerMessage("又是我"));
    std::vector<std::string> addresses;
    for (const FRIEND_INFO& row : panel_->m_contacts.Rows()) addresses.push_back(row.strNetAddress.GetString());
    EXPECT_EQ(addresses, c.addresses);
    if (c.addresses.size() == 1) {
      EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
    }
  }
  SetContacts({});
  Deliver(FromPeerMessage("初次见面"));
  // A stranger's row is filled from the message itself: the account serves as nickname, and the
  // face starts at 0.
  EXPECT_EQ(panel_->GetUser(0)->strNickname, kPeerAccount);
  EXPECT_EQ(panel_->GetUser(0)->nFace, 0);
  EXPECT_EQ(win::FieldText(panel_->GetUser(0)->szUserID), kPeerId);
}

// ---- Commands for the contact's conversation -----------------------------------------------------------------

TEST_F(PeersPanelTest, ScreenAndTypingCommandsReachOnlyAnOpenConversationOfAContact) {
  SetContacts({PeerRow()});
  CZylChatView* conversation = OpenConversation(kPeerId);
  ASSERT_NE(conversation, nullptr);
  conversation->SetChatUser(kPeerId);
  OfferScreen(*conversation);
  // Blocked, the contact reaches its conversation no more.
  panel_->GetUser(0)->dwOptions = kFriendOptionBlocked;
  // The screen is on offer and the conversation open, so the block is the one thing that can stop
  // this command from starting a capture.
  ASSERT_EQ(FromPeer(Packet(25, "")), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(conversation->GetCaptureFrame(), nullptr);
  panel_->GetUser(0)->dwOptions = 0;

  std::string count;
  // The count travels as four bytes, lowest first: 7 becomes 07 00 00 00.
  kivnet::AppendLE32(count, 7);
  ASSERT_EQ(FromPeer(Packet(25, "")), KivNetResult::Ok);
  ASSERT_EQ(FromPeer(Packet(259, count)), KivNetResult::Ok);
  // The screen has to be accepted before the frame packet is handled; the tile count below shows
  // that the frame was taken.
  conversation->SetScreenAccepted(TRUE);
  // The frame reaches the conversation with the packet's header, whose first field is the frame's offset.
  const RECT tile{0, 0, 4, 3};
  const auto bitmap =
      murmelo::screen::CaptureTile(murmelo::screen::CScreenDC(), tile, murmelo::screen::kDepth16Colours);
  ASSERT_TRUE(bitmap.has_value());
  const std::vector<BYTE> frame = murmelo::screen::BuildTilePacket(tile, tile, *bitmap);
  // The string is built from a range because the frame is binary: built from a plain character
  // pointer, it would end at the first zero byte.
  ASSERT_EQ(FromPeer(Packet(27, std::string(frame.begin(), frame.end()))), KivNetResult::Ok);
  Settle();
  // The same command 25 that was dropped during the block now creates the capture frame.
  EXPECT_NE(conversation->GetCaptureFrame(), nullptr);
  EXPECT_NE(conversation->GetSendPane().GetTypingNotice().Find("7"), -1);
  EXPECT_EQ(conversation->GetScreenPane().GetTileCount(), 1);

  // Command 24 is the peer's own offer of its screen. It appears as a line on the page with one
  // link to accept and one to decline.
  ASSERT_EQ(FromPeer(Packet(24, "")), KivNetResult::Ok);
  Settle();
  std::vector<std::string> shown = PageLineTexts(conversation->GetViewPane());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::string("昵称") + kPeerId +
                          "请求对您发送屏幕,您是要<a id=\"scracept\" href=\"app:qqscr[scracept:1]\">接受</a>还是"
                          "<a id=\"scrclose\" href=\"app:qqscr[scrclose:1]\">谢绝</a>该邀请");
  ASSERT_EQ(FromPeer(Packet(30, "")), KivNetResult::Ok);
  ASSERT_EQ(FromPeer(Packet(26, "")), KivNetResult::Ok);
  Settle();
  // After commands 30 and 26 this user's sending has stopped and the capture frame is gone.
  EXPECT_FALSE(conversation->IsScreenSending());
  EXPECT_EQ(conversation->GetCaptureFrame(), nullptr);
  shown = PageLineTexts(conversation->GetViewPane());
  ASSERT_EQ(shown.size(), 2u);
  // The peer's stop answers the invitation on the page: its links give way to what happened.
  EXPECT_EQ(shown[0], std::string("昵称") + kPeerId + "请求对您发送屏幕,您是要取消了还是该邀请");
  EXPECT_EQ(shown[1], "对方已经拒绝了取屏的要求。");
}

TEST_F(PeersPanelTest, CommandsOfAContactWithoutAnOpenConversationOrMalformedAreDropped) {
  FRIEND_INFO deleted = PeerRow();
  deleted.nDeleted = 1;
  // The conversation is opened while the row is deleted, and the row is live just long enough to
  // bind the user and offer the screen. When command 25 arrives, everything it needs is in place
  // except a live contact.
  SetContacts({deleted});
  CZylChatView* conversation = OpenConversation(kPeerId);
  ASSERT_NE(conversation, nullptr);
  SetContacts({PeerRow()});
  conversation->SetChatUser(kPeerId);
  OfferScreen(*conversation);
  SetContacts({deleted});
  ASSERT_EQ(FromPeer(Packet(25, "")), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(conversation->GetCaptureFrame(), nullptr) << "a deleted contact";

  SetContacts({PeerRow()});
  kivnet::HeadCmdHeader chart;
  chart.nCommand = 267;
  // The real payload "abc" has three bytes, while the changed header claims far more than the
  // packet holds.
  std::vector<BYTE> pastPacket = kivnet::EncodeHeadCmd(chart, "abc");
  pastPacket[12] = 200;  // a payload length past the packet
  // Ok means that the network side took the packet. That the panel drops it shows in the
  // conversation staying unchanged.
  ASSERT_EQ(FromPeer(pastPacket), KivNetResult::Ok);
  // Two bytes can't hold the four-byte count, so the typing notice stays empty.
  ASSERT_EQ(FromPeer(Packet(259, "ab")), KivNetResult::Ok);  // no whole count
  Settle();
  EXPECT_EQ(conversation->GetSendPane().GetTypingNotice(), "");

  SetContacts({PeerRow(), ContactRow("001001000007", 1, "10.0.0.7:4000")});
  // This sender is a live contact too, but has no open conversation. Its command must not start a
  // capture in the other contact's.
  ASSERT_EQ(FromServer(Packet(25, "", "001001000007", "qi@branch")), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(conversation->GetCaptureFrame(), nullptr) << "not this contact's conversation";
}

TEST_F(PeersPanelTest, FacesAndNotesOfPeers) {
  // The same user stands in two groups, and a change of face has to reach both rows.
  SetContacts({PeerRow(1), PeerRow(2)});
  ASSERT_EQ(FromPeer(Packet(266, "\x07")), KivNetResult::Ok);
  ASSERT_EQ(FromPeer(Packet(269, "今天休假")), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(panel_->GetUser(0)->nFace, 7);
  EXPECT_EQ(panel_->GetUser(1)->nFace, 7);
  // The note is kept in the panel's configuration file, in section UserConfigInfo with the user's
  // id as key.
  EXPECT_EQ(ProfileText("UserConfigInfo", kPeerId), "今天休假");
}

// A peer's face number that the face lists don't hold (command 266's signed byte, the online notice's 32-bit
// number) reads as face 0 where it arrives: the contact's picture is then found inside the lists.
TEST_F(PeersPanelTest, APeersFaceOutsideTheListsReadsAsFaceZero) {
  // Face 84 is kept as sent, while 86 and the negative values read as 0. The extremes 127 and -128
  // cover the whole range of a signed byte.
  const struct {
    const char* name;
    int sent;
    int kept;
  } cases[] = {
      {"the last built-in face", 84, 84}, {"past the lists", 86, 0},         {"the largest byte", 127, 0},
      {"a negative byte", -1, 0},         {"the smallest byte", -128, 0},
  };
  const auto labelImage = [this] {
    // Starts at -1 so that a label that sets no image fails the lower bound checked below.
    int image = -1;
    DWORD order = 0;
    panel_->GetContactLabel(*panel_->GetUser(0), image, order, "");
    return image;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh row for each case keeps the face set by one case from carrying over into the next.
    SetContacts({PeerRow()});
    ASSERT_EQ(FromPeer(Packet(266, std::string(1, static_cast<char>(c.sent)))), KivNetResult::Ok);
    Settle();
    EXPECT_EQ(panel_->GetUser(0)->nFace, c.kept);
  }
  const struct {
    const char* name;
    DWORD sent;
    int kept;
  } notices[] = {{"face 7", 7, 7}, {"past the lists", 86, 0}, {"a negative face", 0xFFFFFFFF, 0},
                 {"the largest number", 0x7FFFFFFF, 0}};
  for (const auto& c : notices) {
    SCOPED_TRACE(c.name);
    SetContacts({PeerRow(1, "")});
    std::string notice;
    // Four 32-bit values make a 16-byte notice with the face at offset 4 and the status at offset
    // 8. A sent 0xFFFFFFFF reads as -1 when taken as signed.
    for (DWORD value : {DWORD{0}, c.sent, DWORD{kFriendOnline}, DWORD{0}}) kivnet::AppendLE32(notice, value);
    ASSERT_EQ(FromPeer(Packet(256, notice)), KivNetResult::Ok);
    Settle();
    EXPECT_EQ(panel_->GetUser(0)->nFace, c.kept);
    // Goes on to the picture itself, as it is the image index that must lie inside the list.
    const int image = labelImage();
    EXPECT_GE(image, 0);
    EXPECT_LT(image, murmelo::kBuiltInFaceImageCount);
  }
}

// ---- Head-command events --------------------------------------------------------------------------------

TEST_F(PeersPanelTest, HeadCommandEventsRunAgainOrTakeTheContactOffline) {
  SetContacts({PeerRow()});
  // Kind 10: the peer at the address is gone.
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgHeadCmdEvent, reinterpret_cast<WPARAM>(NewText("10.0.0.99:1")),
                                kFileEventPeerGone),
            1);
  EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgHeadCmdEvent, reinterpret_cast<WPARAM>(NewText(kPeerAddress)),
                                kFileEventPeerGone),
            1);
  // The matching contact goes offline and loses its address as well, so the row no longer points
  // to a peer that is gone.
  EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOffline);
  EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "");

  // Kind 7: the head command in the record runs on this thread.
  const std::vector<BYTE> newMail = Packet(263, "");
  // The same mail command is packed into events of three kinds, of which the head-command kind is
  // the one that should run it.
  for (LPARAM kind : {kFileEventNone, kFileEventHeadCmd, kFileEventSendProgress}) {
    // Each round makes its own event and its own data buffer, since both are handed to the panel
    // and not freed here.
    auto* event = new FILE_EVENT;
    event->strPeerAddress = kPeerAddress;
    event->pData = new BYTE[newMail.size()];
    std::memcpy(event->pData, newMail.data(), newMail.size());
    event->nLength = static_cast<int>(newMail.size());
    EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgHeadCmdEvent, reinterpret_cast<WPARAM>(event), kind), 1);
  }
  // After the three events exactly one mailbox message is waiting.
  EXPECT_EQ(Waiting(murmelo::kMsgMyMailbox).size(), 1u);
  // A head-command event without a record is answered with 1 like the others, so the handler has
  // to check for null before it reads the command.
  EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgHeadCmdEvent, 0, kFileEventHeadCmd), 1);
}

// ---- Module jobs ----------------------------------------------------------------------------------------

TEST_F(PeersPanelTest, ModuleJobsTellTheOtherModulesWhatTheLoginBrought) {
  auto marquee = std::make_unique<CMarqueeModuleStub>();
  // The plain pointer is taken before the move, because the host owns the module from then on and
  // the test still has to read its calls.
  CMarqueeModuleStub* marqueeModule = marquee.get();
  ASSERT_TRUE(host_.AddHostResource(kMarqueeModuleId, kMarqueeModuleName, "", std::move(marquee)));
  ASSERT_TRUE(host_.AddHostResource(zylhost::kRiriZirId, zylhost::kRiriZirName, "",
                                    std::make_unique<zylhost::CRiriZirResource>(&host_.Log())));
  // Set to 1 first, so that job 0 clearing it can be seen.
  panel_->m_myInfo.nOpRight = 1;
  panel_->SendMessage(CKivCtrlView::kMsgModuleJob, 0);
  EXPECT_EQ(panel_->m_myInfo.nOpRight, 0);

  panel_->SendMessage(CKivCtrlView::kMsgModuleJob, 1);
  // Comparing the whole list also shows that job 0 before it made no call to the mail module.
  EXPECT_EQ(mail_->calls, (std::vector<CMailModuleStub::Call>{{CMailModuleStub::kShowNewMail, 2, 0}}));

  // The option bit is set before job 6 runs. The job then has to reach three places: the marquee
  // module, the module found in the host's log, and the relay.
  panel_->m_nOptionBits = CKivNetSession::kOptionOfflineRecords;
  panel_->SendMessage(CKivCtrlView::kMsgModuleJob, 6);
  EXPECT_EQ(marqueeModule->calls,
            (std::vector<CMarqueeModuleStub::Call>{{CMarqueeModuleStub::kStartOfflineFetch, 0, 0, {}, {}}}));
  // The log may hold other requests as well, so one entry matching both name and text is enough.
  bool riririZirTold = false;
  for (const auto& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
    riririZirTold |= event.subject == zylhost::kRiriZirName && event.text == "code 0x30003051, wParam 0";
  EXPECT_TRUE(riririZirTold);
  // Command 514 may reach the relay only after SendMessage has returned, so the test pumps until
  // it turns up among the packets kept.
  ASSERT_TRUE(zyltest::PumpUntil([&] {
    for (const auto& packet : relay_->packets)
      if (ReadTransmitHeader(packet).nCommand == 514) return true;
    return false;
  }));

  // These job numbers are expected to do no more than answer 1.
  for (WPARAM nothing : {WPARAM{3}, WPARAM{4}, WPARAM{7}}) EXPECT_EQ(panel_->SendMessage(CKivCtrlView::kMsgModuleJob, nothing), 1);
}

}  // namespace
