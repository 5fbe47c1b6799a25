// The conversation page (CTSHtmlViewCtrl) of a peer, on the main panel beside that peer, inside a window that
// keeps the history buttons and user requests the page hands it; the user's databases made.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "conversation/TSHtmlViewCtrl.h"
#include "peers_test_support.h"
#include "win/path.h"
#include "win/uidriver.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

// The window of a history page: what the page tells its tool bar and its user list.
class RecordingHistoryHost : public CWnd, public CTSHistoryHost {
 public:
  void EnableHistoryButtons(bool previous, bool next, bool last) override { buttons = {previous, next, last}; }
  int HistoryUserCount() const override { return userCount; }
  void ShowUserHistory(LPCSTR userId) override { shownUsers.emplace_back(userId); }
  void ShowUserDirectory() override { ++directoryShown; }

  CTSHtmlViewCtrl::HistoryButtons buttons;
  int userCount = 1;
  std::vector<std::string> shownUsers;
  int directoryShown = 0;
};

class HtmlViewTest : public PeersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PeersTest::SetUp());
    ASSERT_TRUE(zylfc::SetUserFolders(kRoute, kOwnId));
    const CString userData = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
    std::filesystem::create_directories(win::MapPathForCreate(userData.GetString()));
    panel_->m_dbManager.CreateDatabases();
    resource_->m_strUserSetPath = userData + "\\ChatSet\\";
    std::filesystem::create_directories(win::MapPathForCreate(resource_->m_strUserSetPath.GetString()));
    SetContacts({ContactRow(kPeerId, 0, kPeerAddress)});
    panel_->GetUser(0)->strAccount = kPeerAccount;
    ASSERT_TRUE(host_window_.CreateEx(0, nullptr, "", WS_OVERLAPPED, RECT{0, 0, 400, 400}, nullptr, 0));
    ASSERT_TRUE(page_.Create(RECT{0, 0, 400, 300}, &host_window_, 1));
    page_.SetContact(kPeerId);
  }
  void TearDown() override {
    host_window_.DestroyWindow();
    PeersTest::TearDown();
  }

  // Appends messages "m1".."mN" (ids 1..N in a new table), every second one the own.
  void StoreMessages(int count, int firstNumber = 1) {
    std::vector<MSG_RECORD> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      records[static_cast<std::size_t>(i)].nMine = i % 2;
      records[static_cast<std::size_t>(i)].nTime = 1767225600 + i;
      records[static_cast<std::size_t>(i)].strText.Format("m%d", firstNumber + i);
    }
    ASSERT_EQ(panel_->m_dbManager.SaveHistory(kPeerId, records, -1), 1);
  }
  void StoreTexts(std::initializer_list<const char*> texts) {
    std::vector<MSG_RECORD> records;
    for (const char* text : texts) records.push_back({0, 1767225600, text, 0});
    ASSERT_EQ(panel_->m_dbManager.SaveHistory(kPeerId, records, -1), 1);
  }
  // The ids of the check boxes on the page, in page order.
  std::vector<int> ShownIds() const {
    const std::string html = page_.GetHtmlStr().GetString();
    static const std::regex kBox("HisDel_([0-9]+)");
    std::vector<int> ids;
    for (auto match = std::sregex_iterator(html.begin(), html.end(), kBox); match != std::sregex_iterator(); ++match)
      ids.push_back(std::stoi((*match)[1].str()));
    return ids;
  }
  int StoredCount() {
    std::vector<MSG_RECORD> records;
    panel_->m_dbManager.ReadHistoryPage(kPeerId, records, 0, true, 100000);
    return static_cast<int>(records.size());
  }
  static std::vector<win::UiRecord> MessageBoxes() {
    return win::UiDriver::Instance().Records(win::UiKind::MessageBox);
  }
  static std::vector<win::UiRecord> Menus() { return win::UiDriver::Instance().Records(win::UiKind::Menu); }

  RecordingHistoryHost host_window_;
  CTSHtmlViewCtrl page_;
};
