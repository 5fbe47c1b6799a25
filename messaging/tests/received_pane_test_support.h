// A conversation's received pane bound to a contact, on the main panel of a started module: the own user,
// one contact, the user's folders and databases, the relay stand-in and the server connection stand-in.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "conversation/TSHtmlViewCtrl.h"
#include "conversation/WndViewMsg.h"
#include "panel_test_support.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklon/TransmitPacket.h"
#include "win/path.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylMiniDockCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zyltest/WaitUntil.h"

class ReceivedPaneTest : public PanelTest {
 protected:
  static constexpr char kOwnId[] = "001001000001";
  static constexpr char kOwnNickname[] = "王五";
  static constexpr char kPeerId[] = "001001000002";
  static constexpr char kPeerNickname[] = "李<四>";
  static constexpr char kPeerAccount[] = "li@branch";
  static constexpr char kUserSettings[] = "C:\\ZylQor\\users\\000001\\001001000001\\ChatSet\\";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PanelTest::SetUp());
    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kOwnId));
    std::filesystem::create_directories(win::MapPathForCreate(UserDataFolder().GetString()));
    std::filesystem::create_directories(win::MapPathForCreate(kUserSettings));
    resource_->m_strUserSetPath = kUserSettings;
    panel_->m_myInfo.strUserID = kOwnId;
    panel_->m_myInfo.strNickname = kOwnNickname;
    panel_->m_myInfo.strAccount = "wang@branch";
    panel_->m_dbManager.SetPassword(kOwnId);
    panel_->m_dbManager.CreateDatabases();
    FRIEND_INFO peer = ContactRow(kPeerId, 0, "10.0.0.2:4000");
    peer.strNickname = kPeerNickname;
    peer.strAccount = kPeerAccount;
    {
      CQQDisplayLock lock;
      SetContacts({peer});
    }
    relay_->packets.clear();
    ASSERT_TRUE(host_window_.CreateEx(0, nullptr, "", WS_OVERLAPPED, RECT{0, 0, 400, 300}, nullptr, 0));
    dock_ = std::make_unique<CZylMiniDockCtrl>(&host_window_);
    ASSERT_TRUE(Pane().Create("接收消息", 0, RECT{0, 0, 400, 300}, 0, 1, dock_.get()));
    Pane().SetPeer(kPeerId);
  }
  void TearDown() override {
    Pane().DestroyWindow();
    host_window_.DestroyWindow();
    PanelTest::TearDown();
  }

  // The pane under test; a fixture may make it of a derived class.
  virtual CZylWndViewMsg& Pane() { return pane_; }

  static CString UserDataFolder() {
    return CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  }
  CString Page() { return Pane().GetHtmlView()->GetHtmlStr(); }
  bool PageHas(const char* text) { return Page().Find(text) >= 0; }
  // The peer's stored messages, oldest first.
  std::vector<MSG_RECORD> History() {
    std::vector<MSG_RECORD> records;
    panel_->m_dbManager.ReadHistoryPage(kPeerId, records, 0, true, 1000);
    return {records.rbegin(), records.rend()};
  }
  static QQMsg Message(const char* userId, int type, const char* text, int time = 1767225600) {
    QQMsg message;
    message.nType = type;
    message.nTime = time;
    message.strUserID = userId;
    message.strMessage = text;
    return message;
  }
  // Handles whatever was posted, the request queue's answers included.
  static void Pump() {
    while (win::PumpMessages() > 0) {
    }
  }

  CWnd host_window_;
  std::unique_ptr<CZylMiniDockCtrl> dock_;

 private:
  CZylWndViewMsg pane_;
};
