// Head commands: the readers of their payloads, and the session's filter and dispatch as a peer and the
// server reach the main panel over the in-process messaging network.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/LeadingNumber.h"
#include "core/SystemMessages.h"
#include "host/RiriZirResource.h"
#include "marquee_module_stub.h"
#include "peers_test_support.h"
#include "session/HeadCommand.h"

namespace {

// Packs the values as consecutive little-endian 32-bit words, the integer head of most payloads
// here. Ints({24, 0, 0, 0, 5, 5}) is 24 bytes long, so its first value points at whatever is
// appended right behind it.
std::string Ints(std::initializer_list<DWORD> values) {
  std::string bytes;
  for (DWORD value : values) kivnet::AppendLE32(bytes, value);
  return bytes;
}

// The span only borrows the string. A temporary argument lives until the end of the full
// expression, long enough for a reader called in that expression, but the span must not be stored
// beyond it.
std::span<const BYTE> Bytes(const std::string& text) {
  return {reinterpret_cast<const BYTE*>(text.data()), text.size()};
}

// Compresses into a buffer 64 bytes larger than the text, because short or random input can grow,
// then cuts it to the length returned. A length of zero or less gives an empty string.
std::string Packed(const std::string& text) {
  std::string packed(text.size() + 64, '\0');
  const int length = CZylDataChannelCtrl::CompressData(text.data(), static_cast<int>(text.size()), packed.data(),
                                                       static_cast<int>(packed.size()));
  packed.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return packed;
}

DWORD Size(const std::string& text) { return static_cast<DWORD>(text.size()); }

// Folds "no result" and "empty result" into different strings, so one column of a case table can
// expect either. The text is taken up to its first NUL.
std::string Text(const std::optional<CString>& text) { return text ? text->GetString() : "<none>"; }

// ---- Payload readers --------------------------------------------------------------------------------------------

TEST(HeadCommandPayloadTest, ChatTextsAreReadInsideThePayloadAndExpandedUpToTheCap) {
  // The 300 equal characters guarantee that compression pays off; the markup in front has to come
  // through the reader unchanged.
  const std::string text = "你好，<b>世界</b>" + std::string(300, 'x');
  const std::string packed = Packed(text);
  // A plain payload states the same length twice, a packed one states two different lengths.
  // Without a real gain here the packed cases would not differ from the plain ones.
  ASSERT_LT(packed.size(), text.size());
  // Overwrites the last two bytes but keeps the size, so offset and lengths still fit the payload
  // and only the compressed content can be the cause of the refusal.
  const std::string damaged = packed.substr(0, packed.size() - 2) + "!!";
  // The six ints are text offset, type, flags, time, expanded length and stored length. In the
  // wrapping case 24 + 0xFFFFFFF0 is 8 in 32 bits, which lies inside the 27-byte payload, so a
  // bounds check on the 32-bit sum would let it through. The cap case claims 1048577 bytes, one
  // more than 1 MiB.
  const struct {
    const char* name;
    std::string payload;
    std::string text;
  } cases[] = {
      {"as it is", ChatPayload(text), text},
      {"packed", Ints({24, 0, 0, 0, Size(text), Size(packed)}) + packed, text},
      {"the text ends with the payload", Ints({24, 0, 0, 0, 5, 5}) + "abcde", "abcde"},
      {"the text ends at its NUL", Ints({24, 0, 0, 0, 5, 5}) + std::string("ab\0de", 5), "ab"},
      {"shorter than its ints", Ints({24, 0, 0, 0, 0}), "<none>"},
      {"text offset past the payload", Ints({4000, 0, 0, 0, 1, 1}) + "a", "<none>"},
      {"stored length past the payload", Ints({24, 0, 0, 0, 100, 100}) + "abc", "<none>"},
      {"offset and length wrapping around", Ints({24, 0, 0, 0, 0xFFFFFFF0, 0xFFFFFFF0}) + "abc", "<none>"},
      {"packed beyond the cap", Ints({24, 0, 0, 0, 1024 * 1024 + 1, Size(packed)}) + packed, "<none>"},
      {"packed to another length", Ints({24, 0, 0, 0, Size(text) + 1, Size(packed)}) + packed, "<none>"},
      {"damaged", Ints({24, 0, 0, 0, Size(text), Size(damaged)}) + damaged, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chat = murmelo::ReadChatPayload(Bytes(c.payload));
    EXPECT_EQ(Text(chat ? std::optional(chat->text) : std::nullopt), c.text);
  }
  // Different values in type, flags and time show that each int lands in its own field.
  const auto chat = murmelo::ReadChatPayload(Bytes(Ints({24, 11, 7, 1234, 2, 2}) + "hi"));
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->type, 11);
  EXPECT_EQ(chat->flags, 7);
  EXPECT_EQ(chat->time, 1234);
}

// The ints are greetByMessage, face, status and text length. A length outside 1 to 50 costs only
// the text, and the notice is still read; fewer than four ints give no notice at all. A length of
// 10 with three bytes left yields those three, unlike a chat text, which is refused when it runs
// past the payload.
TEST(HeadCommandPayloadTest, OnlineStatusTextOnlyWithALengthOfOneToFifty) {
  const std::string fifty(50, 's');
  // The fifty-one case really has 51 text bytes behind its ints, so it is the limit and not the
  // payload's end that drops the text. 0xFFFFFFFF stands for a negative length, -1 as a signed
  // int.
  const struct {
    const char* name;
    std::string payload;
    std::string text;
  } cases[] = {
      {"no text", Ints({1, 3, 2, 0}) + "busy", ""},
      {"fifty", Ints({1, 3, 2, 50}) + fifty + '\0', fifty},
      {"fifty-one", Ints({1, 3, 2, 51}) + fifty + "s", ""},
      {"negative", Ints({1, 3, 2, 0xFFFFFFFF}) + "busy", ""},
      {"longer than the payload", Ints({1, 3, 2, 10}) + "bus", "bus"},
      {"shorter than its ints", Ints({1, 3, 2}), "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto notice = murmelo::ReadOnlineNotice(Bytes(c.payload));
    EXPECT_EQ(Text(notice ? std::optional(notice->statusText) : std::nullopt), c.text);
  }
  // Sixteen bytes, just the four ints, are a complete notice.
  const auto notice = murmelo::ReadOnlineNotice(Bytes(Ints({1, 3, 2, 0})));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->greetByMessage, 1);
  EXPECT_EQ(notice->face, 3);
  EXPECT_EQ(notice->status, 2);
}

TEST(HeadCommandPayloadTest, ForwardedQuestionsKeepTheirFieldsInsideTheRecord) {
  const std::string text = "怎么开户？";
  // The record is 144 bytes: 12 of ints, 64 of address, 16 of asker id and 52 of asker name. The
  // offset 144 therefore puts the text directly behind the name.
  std::string record = Ints({144, Size(text), Size(text)});
  record += std::string("10.0.0.9:4000").append(51, '\0');
  record += std::string("001001000009").append(4, '\0');
  record += std::string(52, 'n');  // a name filling its field, without a NUL
  const auto question = murmelo::ReadForwardedQuestion(Bytes(record + text));
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, text.c_str());
  EXPECT_EQ(question->netAddress, "10.0.0.9:4000");
  EXPECT_EQ(question->askerId, "001001000009");
  // The question's text follows the name without a NUL between them, so a reader that looked for
  // the terminator alone would return the name with the question attached. The field's 52 bytes
  // have to end it.
  EXPECT_EQ(question->askerName, std::string(52, 'n').c_str());
  // One byte less than the fixed record is refused before any field is used.
  EXPECT_FALSE(murmelo::ReadForwardedQuestion(Bytes(record.substr(0, 143))));
  // Keeps the fields after the 12 bytes of ints but claims ten bytes of text where only three
  // follow.
  const std::string pastEnd = Ints({144, 10, 10}) + record.substr(12);
  EXPECT_FALSE(murmelo::ReadForwardedQuestion(Bytes(pastEnd + "abc")));
}

TEST(HeadCommandPayloadTest, HeaderFieldsAndTextsStayInsideThePacket) {
  kivnet::HeadCmdHeader header;
  header.nCommand = 267;
  std::vector<BYTE> packet = kivnet::EncodeHeadCmd(header, "abc");
  kivnet::HeadCmdError error;
  auto command = murmelo::ReadHeadCommand("10.0.0.2:4000", packet.data(), packet.size(), error);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->Text(), "abc");  // no NUL: the packet's end ends it
  EXPECT_EQ(command->DeclaredPayload()->size(), 3u);
  // Three payload bytes are one short of an int.
  EXPECT_FALSE(command->FirstInt());
  // The declared length is checked against the bytes present: four declared over three gives no
  // payload rather than a shortened one.
  command->declaredLength = 4;
  EXPECT_FALSE(command->DeclaredPayload());

  packet[4] = 2;  // version 2
  // A refusal returns nothing and leaves its reason in the error argument.
  EXPECT_FALSE(murmelo::ReadHeadCommand("10.0.0.2:4000", packet.data(), packet.size(), error));
  EXPECT_EQ(error, kivnet::HeadCmdError::BadVersion);
}

// ---- Filter and dispatch -------------------------------------------------------------------------------------

class HeadCommandTest : public PeersTest {
 protected:
  void SetUp() override {
    // A fatal assertion in a called function only leaves that function, so the wrapper is what
    // stops this set-up when the base one fails.
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    auto marquee = std::make_unique<CMarqueeModuleStub>();
    // The raw pointer is taken before the stub is moved into the host. The host owns it from then
    // on, so marquee_ may be used only while host_ keeps the resource.
    marquee_ = marquee.get();
    ASSERT_TRUE(host_.AddHostResource(kMarqueeModuleId, kMarqueeModuleName, "", std::move(marquee)));
    // This resource writes to the host's own log, which is where RiriZirCalls finds its requests.
    ASSERT_TRUE(host_.AddHostResource(zylhost::kRiriZirId, zylhost::kRiriZirName, "",
                                      std::make_unique<zylhost::CRiriZirResource>(&host_.Log())));
  }

  static int OwnNumber() { return murmelo::LeadingNumber(kOwnId); }

  // Returns the texts of the requests addressed to this resource in log order. The log is not
  // cleared here, so the result covers the whole test so far.
  std::vector<std::string> RiriZirCalls() {
    std::vector<std::string> calls;
    for (const auto& event : host_.Log().EventsOf(zylhost::HostEvent::Kind::Request))
      if (event.subject == zylhost::kRiriZirName) calls.push_back(event.text);
    return calls;
  }

  CMarqueeModuleStub* marquee_ = nullptr;
};

// Command 263 (new mail) shows whether a packet got through: it raises "我的邮箱".
TEST_F(HeadCommandTest, TheFilterDropsMalformedPacketsAndWhatBlockedOrOfflineContactsSend) {
  // Peer sends the packet over the network; Direct hands the bytes to the panel's handler just as
  // the case built them, which the malformed packets need.
  enum class Way { Peer, Direct };
  kivnet::HeadCmdHeader header;
  header.nHeaderSize = 100;
  header.nCommand = 263;
  std::vector<BYTE> version2 = Packet(263, "");
  version2[4] = 2;
  std::vector<BYTE> headerPastPacket = Packet(263, "");
  // Byte 0 is the low byte of the header size. Setting it to the packet's size plus one makes the
  // header end one byte behind the packet; the cast keeps that value only while the packet stays
  // below 255 bytes.
  headerPastPacket[0] = static_cast<BYTE>(headerPastPacket.size() + 1);
  FRIEND_INFO blocked = ContactRow(kPeerId, 1, kPeerAddress);
  blocked.dwOptions = kFriendOptionBlocked;
  // The user's own offline status stops contacts only: the same packet from somebody without a row
  // still arrives. In the stranger cases the list holds another id, 001001000007, so the sender is
  // looked up and not found. The longer header comes from a stranger too, as its contact list is
  // empty.
  const struct {
    const char* name;
    std::vector<BYTE> packet;
    Way way;
    std::vector<FRIEND_INFO> rows;
    int ownStatus;
    bool delivered;
  } cases[] = {
      {"a contact", Packet(263, ""), Way::Peer, {ContactRow(kPeerId, 1)}, kFriendOnline, true},
      {"a longer header", kivnet::EncodeHeadCmd(header, "x"), Way::Peer, {}, kFriendOnline, true},
      {"shorter than a header", std::vector<BYTE>(71, 0), Way::Direct, {}, kFriendOnline, false},
      {"header past the packet", headerPastPacket, Way::Direct, {}, kFriendOnline, false},
      {"version 2", version2, Way::Direct, {}, kFriendOnline, false},
      {"a blocked contact", Packet(263, ""), Way::Peer, {blocked}, kFriendOnline, false},
      {"a contact while offline", Packet(263, ""), Way::Peer, {ContactRow(kPeerId, 1)}, kFriendOffline, false},
      {"a stranger while offline", Packet(263, ""), Way::Peer, {ContactRow("001001000007", 1)}, kFriendOffline, true},
      {"a stranger", Packet(263, ""), Way::Peer, {ContactRow("001001000007", 1)}, kFriendOnline, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts(c.rows);
    panel_->m_myInfo.nStatus = c.ownStatus;
    if (c.way == Way::Peer) {
      ASSERT_EQ(FromPeer(c.packet), KivNetResult::Ok);
      Settle();
    } else {
      // The handler takes a non-const pointer while the case table is const, so the bytes may only
      // be read through it.
      panel_->OnHeadCmd(0, kPeerAddress, const_cast<BYTE*>(c.packet.data()), static_cast<UINT>(c.packet.size()));
    }
    EXPECT_EQ(Waiting(murmelo::kMsgMyMailbox).size(), c.delivered ? 1u : 0u);
    // The check above counts all waiting mail messages, so one left behind would make the next
    // delivered case count two.
    WithdrawWaitingMessages();
  }
}

TEST_F(HeadCommandTest, NoticesGoToTheHostAndToTheOtherModules) {
  ASSERT_EQ(FromServer(Packet(15, "")), KivNetResult::Ok);
  // Thirteen bytes: four characters of two bytes each, the NUL and "rest". The host must get only
  // the part before the NUL.
  ASSERT_EQ(FromServer(Packet(17, std::string("行情提示\0rest", 13))), KivNetResult::Ok);
  ASSERT_EQ(FromServer(Packet(31, "走马灯")), KivNetResult::Ok);
  ASSERT_EQ(FromServer(Packet(32, "")), KivNetResult::Ok);
  ASSERT_EQ(FromServer(Packet(33, std::string("巡检", 4))), KivNetResult::Ok);  // no NUL: the packet ends it
  Settle();
  const auto announcement = Waiting("公告消息");
  ASSERT_EQ(announcement.size(), 1u);
  EXPECT_EQ(announcement[0].number, OwnNumber());
  EXPECT_EQ(announcement[0].text, "有新的公告信息待审核！");
  // The requests appear in the order sent. 17 passes its text on; 15, 31 and 33 show their effect
  // in the other checks, which leaves 32 for the second request.
  EXPECT_EQ(RiriZirCalls(), (std::vector<std::string>{"code 0x30003053, text \"行情提示\"", "code 0x30003058, wParam 0"}));
  ASSERT_EQ(marquee_->calls.size(), 1u);
  EXPECT_EQ(marquee_->calls[0].code, CMarqueeModuleStub::kPushedMessage);
  EXPECT_EQ(marquee_->calls[0].text, "走马灯");
  // The test does not set this time, so only its shape is compared: 23 characters, with zero
  // milliseconds.
  EXPECT_EQ(marquee_->calls[0].time.size(), std::string("2026-01-01 08:00:00.000").size());
  EXPECT_TRUE(marquee_->calls[0].time.ends_with(".000"));
  const auto task = Waiting(murmelo::kMsgTask);
  ASSERT_EQ(task.size(), 1u);
  // The sender's account precedes a fixed phrase, and the payload of 33 is set in title marks. The
  // payload of 34 further down follows the account without any phrase.
  EXPECT_EQ(task[0].text, std::string(kPeerAccount) + "向你发布了新的任务《巡检》");
  EXPECT_EQ(task[0].wParam, 1u);

  // 34 raises its message under the same title as 33, so it is sent only after the count of one
  // has been checked. Afterwards at(0) is the message of 34, not the earlier one.
  ASSERT_EQ(FromServer(Packet(34, "明早开会")), KivNetResult::Ok);
  ASSERT_EQ(FromServer(Packet(263, "")), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(Waiting(murmelo::kMsgTask).at(0).text, std::string(kPeerAccount) + "明早开会");
  EXPECT_EQ(Waiting(murmelo::kMsgMyMailbox).at(0).text, "您的邮箱刚收到新邮件");
}

TEST_F(HeadCommandTest, APackedChatMessageArrivesExpanded) {
  std::string text;
  // Forty repeats give a long text that compresses well, so the stored and the expanded length
  // differ clearly.
  for (int i = 0; i < 40; ++i) text += "今天的行情不错。";
  const std::string packed = Packed(text);
  // The fourth int is the time, 2026-01-01 00:00 UTC in seconds, and has to come out unchanged as
  // nTime.
  ASSERT_EQ(FromPeer(Packet(11, Ints({24, 0, 0, 1767225600, Size(text), Size(packed)}) + packed)), KivNetResult::Ok);
  Settle();
  const auto waiting = Waiting(murmelo::kMsgConversation);
  ASSERT_EQ(waiting.size(), 1u);
  const QQMsg& message = NewestPanelWaiting();
  EXPECT_EQ(message.strMessage, text.c_str());
  EXPECT_EQ(message.strUserID, kPeerId);
  EXPECT_EQ(message.strNetAddress, kPeerAddress);
  EXPECT_EQ(message.nTime, 1767225600);
}

// A colleague forwards a user's question: the question with a banner naming who asks, every name escaped.
TEST_F(HeadCommandTest, AForwardedQuestionCarriesABannerWithTheNamesEscaped) {
  FRIEND_INFO colleague = ContactRow(kPeerId, 1, kPeerAddress);
  // The nickname contains markup so that the first banner shows whether the colleague's name is
  // escaped; the asker's name does the same for the second.
  colleague.strNickname = "<b>李</b>";
  colleague.strAccount = kPeerAccount;
  const std::string question = "怎么开户？";
  // Builds the same 144-byte record as the payload test, with the question behind it. The address
  // must not exceed 64 bytes nor the name 52, or the padding count would wrap around to a huge
  // number.
  const auto record = [&](const std::string& address) {
    std::string bytes = Ints({144, Size(question), Size(question)});
    bytes += address + std::string(64 - address.size(), '\0');
    bytes += std::string("001001000009").append(4, '\0');
    const std::string name = "张<三>";
    return bytes + name + std::string(52 - name.size(), '\0') + question;
  };
  // With the asker's own address the banner names the colleague who forwards. Without one it links
  // to the asker by id and shows the asker's name. In both cases the account field keeps the raw
  // name, since only the message text is HTML.
  const struct {
    const char* name;
    std::string address;
    std::string message;
    std::string account;
  } cases[] = {
      {"the asking user's address",
       "10.0.0.9:4000",
       question + "<p><font color=red>&lt;b&gt;李&lt;/b&gt;向你转交的此用户提出的问题</font></p>",
       "张<三>"},
      {"no address: the colleague's",
       "",
       question + "<p><font color=red>这是向你转交的<a href=\"app:hprob(UserID:" + kOwnId +
           ")[userinfo:001001000009]\">张&lt;三&gt;</a>用户提出的问题</font></p>",
       "张<三>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts({colleague});
    WithdrawWaitingMessages();
    ASSERT_EQ(FromPeer(Packet(28, record(c.address))), KivNetResult::Ok);
    Settle();
    const auto waiting = Waiting(murmelo::kMsgConversation);
    ASSERT_EQ(waiting.size(), 1u);
    const QQMsg& message = NewestPanelWaiting();
    EXPECT_EQ(message.nType, 10);
    EXPECT_EQ(message.strMessage, c.message.c_str());
    EXPECT_EQ(message.strAccount, c.account.c_str());
    // An empty address field falls back to the colleague's address. The user id below is the
    // colleague's in both cases, never the asker's.
    EXPECT_EQ(message.strNetAddress, c.address.empty() ? kPeerAddress : c.address.c_str());
    EXPECT_EQ(message.strUserID, kPeerId);
  }
  // The sender now has no row. The last case's message is still waiting and has to go first, or
  // the check for none would find it.
  SetContacts({});
  WithdrawWaitingMessages();
  ASSERT_EQ(FromPeer(Packet(28, record(""))), KivNetResult::Ok);
  Settle();
  EXPECT_TRUE(Waiting(murmelo::kMsgConversation).empty()) << "only a colleague forwards";
}

// The network writes the link's own ids into a peer's packet: a packet claiming another contact is the
// peer's own, and the contact's row keeps its address.
TEST_F(HeadCommandTest, APeerCannotSpeakForAnotherContact) {
  // This row belongs to the contact being claimed; the peer that really sends has no row at all.
  SetContacts({ContactRow("001001000007", 1, "10.0.0.7:4000")});
  panel_->GetUser(0)->strAccount = "qi@branch";
  ASSERT_EQ(FromPeer(Packet(11, ChatPayload("我是七号"), "001001000007", "qi@branch")), KivNetResult::Ok);
  Settle();
  // An address replaced by the peer's would mean that the claimed id had been believed.
  EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "10.0.0.7:4000");
  EXPECT_EQ(panel_->GetUser(0)->strAccount, "qi@branch");
  const auto waiting = Waiting(murmelo::kMsgConversation);
  ASSERT_EQ(waiting.size(), 1u);
  // The message is filed under the id and account of the link it came in on, although the packet
  // named others.
  EXPECT_EQ(MessageOf(waiting[0]).strUserID, kPeerId);
  EXPECT_EQ(MessageOf(waiting[0]).strAccount, kPeerAccount);
}

TEST_F(HeadCommandTest, OnlineNoticesCarryAStatusTextOfAtMostFiftyBytes) {
  const std::string fifty(50, 'a');
  // Both cases send the same 51 text bytes and differ only in the declared length: 50 shows the
  // first fifty, 51 shows nothing.
  const struct {
    const char* name;
    DWORD length;
    std::vector<std::string> shown;
  } cases[] = {{"fifty", 50, {fifty}}, {"fifty-one", 51, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FRIEND_INFO row = ContactRow(kPeerId, 1);
    row.nRights = kFriendRightShown;
    SetContacts({row});
    WithdrawWaitingMessages();
    ASSERT_EQ(FromPeer(Packet(256, Ints({0, 3, 0, c.length}) + fifty + "a")), KivNetResult::Ok);
    Settle();
    // Address and status are taken from the notice even when its text is refused.
    EXPECT_EQ(panel_->GetUser(0)->strNetAddress, kPeerAddress);
    EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOnline);
    EXPECT_EQ(PanelWaitingTexts(), c.shown);
  }
}

TEST_F(HeadCommandTest, OfflineNoticesWithAndWithoutAPartingText) {
  const struct {
    const char* name;
    std::vector<BYTE> packet;
    std::vector<std::string> shown;
  } cases[] = {
      {"257", Packet(257, ""), {}},
      {"258 without payload", Packet(258, ""), {}},
      {"258 with a text", Packet(258, std::string("再见", 4)), {"再见"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetContacts({ContactRow(kPeerId, 1, kPeerAddress)});
    // Starts the row online with an address, so that both changes made by the notice can be seen.
    panel_->GetUser(0)->nStatus = kFriendOnline;
    WithdrawWaitingMessages();
    ASSERT_EQ(FromPeer(c.packet), KivNetResult::Ok);
    Settle();
    EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOffline);
    EXPECT_EQ(panel_->GetUser(0)->strNetAddress, "");
    EXPECT_EQ(PanelWaitingTexts(), c.shown);
  }
}

TEST_F(HeadCommandTest, UnknownCommandsChangeNothing) {
  SetContacts({ContactRow(kPeerId, 1, kPeerAddress)});
  // All five are sent before anything is checked; a change caused by any one of them would show in
  // the final state.
  for (int command : {265, 12, 268, 1280, 4000}) ASSERT_EQ(FromPeer(Packet(command, "x")), KivNetResult::Ok);
  Settle();
  EXPECT_EQ(panel_->GetUser(0)->strNetAddress, kPeerAddress);
  EXPECT_EQ(panel_->GetUser(0)->nStatus, kFriendOffline);
  EXPECT_EQ(zylfc::WaitingSystemMessages().size(), 0u);
  // Nothing may go back to the peer either.
  EXPECT_EQ(peer_.m_nHeard.load(), 0);
}

}  // namespace
