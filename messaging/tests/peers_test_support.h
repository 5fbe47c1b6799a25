// The main panel on the in-process messaging network with a peer beside it: packets from the peer and from
// the server, what the peer hears, and a wait until the panel has handled everything sent to it so far.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "panel_test_support.h"
#include "conversation/FileDataList.h"
#include "session_test_support.h"
#include "ticklonnet/HeadCmdPacket.h"
#include "ticklonnet/KivNetwork.h"
#include "win/log.h"
#include "win/textfield.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/WaitUntil.h"

// A peer with a user id and an account, which keeps the chat messages it hears.
class NamedPeer : public PeerEndpoint {
 public:
  NamedPeer(const char* netAddress, const char* userId, const char* account) : PeerEndpoint(netAddress) {
    m_record.strNetAddress = netAddress;
    m_record.strUserID = userId;
    m_record.strAccount = account;
    SetMyInfo(&m_record);
  }

  struct Heard {
    int type;
    std::string text;
  };

  void OnHeadCmd(int reserved, LPCSTR netAddress, BYTE* packet, UINT length) override {
    kivnet::HeadCmdHeader header;
    if (kivnet::DecodeHeadCmd(packet, length, header) == kivnet::HeadCmdError::None &&
        header.nCommand == kivnet::kCmdChatMessage) {
      const std::span<const BYTE> payload(packet + header.nHeaderSize, length - header.nHeaderSize);
      if (const auto chat = murmelo::ReadChatPayload(payload)) {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({chat->type, chat->text.GetString()});
      }
    }
    PeerEndpoint::OnHeadCmd(reserved, netAddress, packet, length);
  }

  std::vector<Heard> Messages() {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }

 private:
  DIRode m_record;
  std::mutex m_mutex;
  std::vector<Heard> m_messages;
};

// A file list row's state text.
inline std::string State(const FILE_LIST_ITEM& row) { return win::FieldText(row.szState); }

// A chat payload of the text as it is: the 24-byte head with the type, then the text with its NUL.
inline std::string ChatPayload(const std::string& text, int type = 0) {
  std::string payload;
  for (DWORD value : {DWORD{24}, static_cast<DWORD>(type), DWORD{0}, DWORD{1767225600},
                      static_cast<DWORD>(text.size()), static_cast<DWORD>(text.size())})
    kivnet::AppendLE32(payload, value);
  return payload + text + '\0';
}

class PeersTest : public PanelTest {
 protected:
  static constexpr char kOwnAddress[] = "10.0.0.1:4000";
  static constexpr char kOwnId[] = "001001000001";
  static constexpr char kPeerAddress[] = "10.0.0.2:4000";
  static constexpr char kPeerId[] = "001001000002";
  static constexpr char kPeerAccount[] = "li@branch";
  static constexpr char kServerAddress[] = "10.0.0.100:8000";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    previousSink_ = win::SetLogSink([this](win::LogLevel, std::string_view text) {
      if (text.find("HeadCmd:265") != std::string_view::npos) ++settleMarks_;
    });
    panel_->m_myInfo.strNetAddress = kOwnAddress;
    panel_->m_myInfo.strUserID = kOwnId;
    panel_->m_myInfo.strAccount = "wang@branch";
    panel_->m_myInfo.nStatus = kFriendOnline;
    panel_->SetMyInfo(&panel_->m_myInfo);
    ASSERT_TRUE(panel_->ConnectServer(*panel_));
    ASSERT_TRUE(peer_.ConnectServer(nullptr));
    zylfc::ClearNotices();
  }
  void TearDown() override {
    PanelTest::TearDown();
    win::SetLogSink(previousSink_);
  }

  // A head command as a program writes it, sender fields included.
  static std::vector<BYTE> Packet(int command, std::string_view payload, const char* senderId = kPeerId,
                                  const char* account = kPeerAccount) {
    kivnet::HeadCmdHeader header;
    header.nCommand = static_cast<DWORD>(command);
    header.strUserID = senderId;
    header.strAccount = account;
    return kivnet::EncodeHeadCmd(header, payload);
  }
  // The packet over the peer's link: the network writes the peer's own ids into it.
  KivNetResult FromPeer(const std::vector<BYTE>& packet) {
    return network_.RelayPeerHeadCmd(kPeerAddress, kOwnAddress, packet.data(), packet.size());
  }
  // The packet pushed by the server, with the sender it names.
  KivNetResult FromServer(const std::vector<BYTE>& packet, const char* fromAddress = kServerAddress) {
    return network_.PushHeadCmd(kOwnAddress, fromAddress, packet.data(), packet.size());
  }

  // Waits until the panel has handled every packet sent to it before, with what they posted to its thread:
  // the server's ignored command 265 comes after them.
  void Settle() {
    const int before = settleMarks_;
    ASSERT_EQ(FromServer(Packet(265, "", "server", "server")), KivNetResult::Ok);
    ASSERT_TRUE(zyltest::PumpUntil([&] { return settleMarks_ > before; }));
    while (win::PumpMessages() > 0) {
    }
  }

  // The named system messages waiting at the host under the name.
  static std::vector<zylfc::WaitingSystemMessage> Waiting(std::string_view name) {
    std::vector<zylfc::WaitingSystemMessage> found;
    for (auto& message : zylfc::WaitingSystemMessages())
      if (message.name == name) found.push_back(message);
    return found;
  }
  // Withdraws every waiting message (the resource object frees what it carries) and empties the panel's list of
  // messages waiting for their conversations.
  void WithdrawWaitingMessages() {
    for (const auto& message : zylfc::WaitingSystemMessages()) zylfc::WithdrawSystemMessage(message.name, message.number);
    while (void* message = panel_->m_lstWaiting.RemoveHead()) delete static_cast<QQMsg*>(message);
  }
  static const QQMsg& MessageOf(const zylfc::WaitingSystemMessage& waiting) {
    return *reinterpret_cast<const QQMsg*>(waiting.wParam);
  }
  // The message texts of the waiting messages of the name (each carries a QQMsg).
  static std::vector<std::string> WaitingTexts(std::string_view name) {
    std::vector<std::string> texts;
    for (const auto& waiting : Waiting(name)) texts.push_back(MessageOf(waiting).strMessage.GetString());
    return texts;
  }
  // The newest message waiting on the panel's list for its conversation.
  const QQMsg& NewestPanelWaiting() const {
    const QQMsg* newest = nullptr;
    panel_->m_lstWaiting.ForEach([&](void* item) {
      newest = static_cast<const QQMsg*>(item);
      return true;
    });
    return *newest;
  }
  // The texts of the messages waiting on the panel's list for their conversations, oldest first.
  std::vector<std::string> PanelWaitingTexts() const {
    std::vector<std::string> texts;
    panel_->m_lstWaiting.ForEach([&](void* item) {
      texts.push_back(static_cast<const QQMsg*>(item)->strMessage.GetString());
      return true;
    });
    return texts;
  }
  static std::vector<std::string> TrayTexts() {
    std::vector<std::string> texts;
    for (const auto& notice : zylfc::RecordedNotices())
      if (notice.kind == zylfc::HostNotice::Kind::Tray) texts.push_back(notice.text);
    return texts;
  }

  CKivNetwork network_;
  NamedPeer peer_{kPeerAddress, kPeerId, kPeerAccount};
  std::atomic<int> settleMarks_{0};
  win::LogSink previousSink_;
};
