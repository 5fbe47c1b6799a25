#include <gtest/gtest.h>

#include <cstring>

#include "panel/ZylWndQorQQStatus.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_picture.h"

namespace {

char* AddressArray(const char* address) {
  char* array = new char[std::strlen(address) + 1];
  std::strcpy(array, address);
  return array;
}

class StatusWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.CreateEx(0, nullptr, "status", WS_OVERLAPPED, RECT{0, 0, 80, 18}, nullptr, 0));
    // "li" in three groups, then a user whose address no message names.
    session_.AppendContacts(std::vector<FRIEND_INFO>{ContactRow("li", 0, "10.0.0.1:4000"), ContactRow("zhao", 0),
                                                     ContactRow("li", 1, "10.0.0.1:4000"),
                                                     ContactRow("li", 2, "")});
  }
  std::vector<int> Links() {
    std::vector<int> links;
    for (const FRIEND_INFO& row : session_.m_contacts.Rows()) links.push_back(row.nDirectLink);
    return links;
  }

  TestSession session_;
  CZylWndQorQQStatus window_;
};

TEST_F(StatusWindowTest, LinkUpAndDownMarkEveryRowOfTheUser) {
  CKivNetwork network;
  PeerEndpoint peer("10.0.0.1:4000");
  ASSERT_TRUE(peer.ConnectServer(nullptr));
  session_.m_myInfo.strNetAddress = "10.0.0.5:4000";
  session_.SetMyInfo(&session_.m_myInfo);
  ASSERT_TRUE(session_.ConnectServer(nullptr));
  window_.SendMessage(CZylWndQorQQStatus::kMsgLinkUp, reinterpret_cast<WPARAM>(AddressArray("10.0.0.1:4000")));
  EXPECT_EQ(Links(), (std::vector<int>{1, 0, 1, 1}));
  window_.SendMessage(CZylWndQorQQStatus::kMsgLinkUp, reinterpret_cast<WPARAM>(AddressArray("10.9.9.9:1")));
  window_.SendMessage(CZylWndQorQQStatus::kMsgLinkUp, 0);
  EXPECT_EQ(Links(), (std::vector<int>{1, 0, 1, 1}));
  window_.SendMessage(CZylWndQorQQStatus::kMsgLinkDown, reinterpret_cast<WPARAM>(AddressArray("10.0.0.1:4000")));
  EXPECT_EQ(Links(), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_TRUE(Eventually([&] { return peer.m_nHeard.load() == 1; }));
  EXPECT_EQ(peer.m_lastCommand.load(), CZylWndQorQQStatus::kCmdLinkDown);
  // A peer no row has: nothing changes and nothing is sent.
  window_.SendMessage(CZylWndQorQQStatus::kMsgLinkDown, reinterpret_cast<WPARAM>(AddressArray("10.9.9.9:1")));
  EXPECT_FALSE(session_.CheckSendIng());
  EXPECT_EQ(peer.m_nHeard.load(), 1);
}

TEST_F(StatusWindowTest, DrawsTheIconItIsGiven) {
  win::Picture picture(16, 16, RGB(200, 0, 0));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = win::CreateBitmapFromPicture(picture);
  HICON icon = ::CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  window_.SetIcon(icon);
  EXPECT_EQ(window_.GetIcon(), icon);
  const auto rendered = win::RenderWindow(window_);
  ASSERT_TRUE(rendered.has_value());
  EXPECT_EQ(rendered->Pixel(8, 8), RGB(200, 0, 0));
  EXPECT_EQ(rendered->Pixel(40, 8), ::GetSysColor(COLOR_BTNFACE));
  window_.SetIcon(nullptr);
  window_.DestroyWindow();
  ::DestroyIcon(icon);  // still the giver's
  ::DeleteObject(info.hbmColor);
}

}  // namespace
