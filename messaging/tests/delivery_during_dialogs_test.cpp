// What the network delivers while the user works in a dialog that another module opened, or while the server
// is asked in wait mode for the user or a stranger: the network's threads deliver under the display lock, so
// none of this may hold it meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conversation/TSHtmlViewCtrl.h"
#include "core/ResourceData.h"
#include "dialogs/FaceDlgs.h"
#include "dialogs/ModMyInfoDlg.h"
#include "dialogs/UserFindDlg.h"
#include "peers_test_support.h"
#include "views/LinkManView.h"
#include "win/input.h"

namespace {

namespace ui = win::ui;

class DeliveryDuringDialogsTest : public PeersTest {
 protected:
  // Whether a packet from the server reaches the panel now: its handler runs under the display lock.
  bool DeliveredNow() {
    const int before = settleMarks_;
    return FromServer(Packet(265, "", "server", "server")) == KivNetResult::Ok &&
           zyltest::WaitUntil([&] { return settleMarks_ > before; });
  }
  // Answers the operation after checking that the network delivers while the request waits.
  void AnswerAfterDelivery(const char* operation, bool& delivered) {
    client_->SetHandler(operation, [this, &delivered](const CClntRequest&) -> zylhost::QorAnswer {
      delivered = DeliveredNow();
      return std::make_unique<CQorNode>("Answer");
    });
  }
};

TEST_F(DeliveryDuringDialogsTest, DialogsThatOtherModulesOpenLeaveTheNetworkFree) {
  CString recipients = "li;";
  const struct {
    const char* name;
    int code;
    WPARAM wParam;
    UINT dialog;
  } cases[] = {
      {"personal settings", murmelo::kDataPersonalSettings, 0, CModMyInfoDlg::kTemplateId},
      {"face picker", murmelo::kDataOwnFace, murmelo::kOwnFacePicker, CCheckFaceDlg::kTemplateId},
      {"custom face picker", murmelo::kDataOwnFace, murmelo::kOwnFaceCustomPicker, COwnFaceDlg::kTemplateId},
      {"recipient picker", murmelo::kDataPickRecipients, reinterpret_cast<WPARAM>(&recipients),
       CUserFindDlg::kTemplateId},
  };
  for (const auto& c : cases) {
    bool delivered = false;
    win::UiDriver::Instance().ExpectDialog(c.dialog,
                                           {ui::Call([&] { delivered = DeliveredNow(); }), ui::Press(IDCANCEL)});
    char path[MAX_PATH] = {};
    EXPECT_EQ(resource_->ResourceData(c.code, c.wParam, 0, path, sizeof path, nullptr), 1) << c.name;
    EXPECT_TRUE(delivered) << c.name;
  }
  EXPECT_EQ(recipients, "li;") << "cancelled";
}

TEST_F(DeliveryDuringDialogsTest, WaitModeRequestsLeaveTheNetworkFree) {
  CLinkManView userList;
  ASSERT_TRUE(userList.CreateEx(0, nullptr, "users", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 600), nullptr, 0));
  userList.RecalcLayout();
  CBaseListView& recent = *userList.GetRecentList();
  CWnd pageHost;
  ASSERT_TRUE(pageHost.CreateEx(0, nullptr, "", WS_OVERLAPPED, RECT{0, 0, 400, 400}, nullptr, 0));
  CTSHtmlViewCtrl page;
  ASSERT_TRUE(page.Create(RECT{0, 0, 400, 300}, &pageHost, 1));
  const struct {
    const char* name;
    const char* operation;
    std::function<void()> act;
  } cases[] = {
      {"own profile saved for another module", "ModSelfUserInfo",
       [&] {
         resource_->ResourceData(murmelo::kDataOwnFace, murmelo::kOwnFaceSaveProfile, 0, nullptr, 0, nullptr);
       }},
      {"a stranger opened from the recent list", "FindFriend",
       [&] {
         recent.m_nListMode = kListModeUserIds;
         const int item = recent.InsertItem(0, "stranger");
         recent.SetItemText(item, kUserIdColumn, "001001000099");
         RECT rect{};
         ASSERT_TRUE(recent.GetItemRect(item, &rect, LVIR_LABEL));
         const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
         ASSERT_TRUE(win::ClickAt(recent.GetSafeHwnd(), centre, win::MouseButton::Left, true));
       }},
      {"a stranger of the conversation page's user menu", "FindFriend",
       [&] {
         win::UiDriver::Instance().ExpectMenu(win::ui::MenuCommand(CTSHtmlViewCtrl::kCmdChatWithUser));
         page.ShowUserMenu("001001000098");
       }},
  };
  for (const auto& c : cases) {
    bool delivered = false;
    AnswerAfterDelivery(c.operation, delivered);
    c.act();
    EXPECT_TRUE(delivered) << c.name;
  }
  userList.DestroyWindow();
  pageHost.DestroyWindow();
}

}  // namespace
