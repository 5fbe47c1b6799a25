#include <gtest/gtest.h>

#include <cstring>

#include "core/ResourceIds.h"
#include "module_host_support.h"
#include "murmelo_test_support.h"
#include "netframe/NetFrameProcessor.h"
#include "panel/ZylWndQorQQStatus.h"
#include "session/DisplayLock.h"
#include "session_test_support.h"
#include "ticklonnet/KivNetwork.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/gdi_picture.h"
#include "win/window.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylAppStudioView.h"
#include "zyltest/WaitUntil.h"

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
  ASSERT_TRUE(zyltest::WaitUntil([&] { return peer.m_nHeard.load() == 1; }));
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

TEST_F(StatusWindowTest, HearsPeersLinkUpAndDownOnTheNetwork) {
  EXPECT_EQ(CZylNetFrameProcessor::GetNetProcessorMonitorWnd_UPDP2P(), window_.GetSafeHwnd());
  CKivNetwork network;
  PeerEndpoint peer("10.0.0.1:4000");
  ASSERT_TRUE(peer.ConnectServer(nullptr));
  win::PumpMessages();
  EXPECT_EQ(Links(), (std::vector<int>{1, 0, 1, 1}));
  peer.SetNetFrameQQToNull();
  win::PumpMessages();
  EXPECT_EQ(Links(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(StatusWindowTest, StopsBeingTheMonitorWindowWhenDestroyed) {
  CKivNetwork network;
  PeerEndpoint peer("10.0.0.1:4000");
  ASSERT_TRUE(peer.ConnectServer(nullptr));
  // The report still queued is freed with the window (the leak checker would see it otherwise).
  window_.DestroyWindow();
  EXPECT_EQ(CZylNetFrameProcessor::GetNetProcessorMonitorWnd_UPDP2P(), nullptr);
  peer.SetNetFrameQQToNull();
  EXPECT_EQ(win::PumpMessages(), 0);
  EXPECT_EQ(Links(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(StatusWindowTest, DrawsImageZeroOfTheStatusBitmapAsItsOwnIcon) {
  ASSERT_NE(window_.GetIcon(), nullptr);
  const auto rendered = win::RenderWindow(window_);
  ASSERT_TRUE(rendered.has_value());
  const win::Picture expected =
      win::PlaceholderPicture(murmelo::kBitmapStatusIcon, murmelo::kStatusIconSize, murmelo::kStatusIconSize);
  const int offset = CZylWndQorQQStatus::kIconOffset;
  EXPECT_EQ(rendered->Pixel(offset + 8, offset + 8), expected.Pixel(8, 8));
  EXPECT_NE(rendered->Pixel(offset + 8, offset + 8), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(StatusWindowTest, ClicksWithoutAMainPanelAreOnlyHandledByDefault) {
  EXPECT_EQ(window_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0), 0);
  EXPECT_EQ(window_.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, 0), 0);
}

// Takes over a window's procedure to note the status clicks it is sent; every other message goes on to the
// window.  One at a time.
class StatusClickRecorder {
 public:
  explicit StatusClickRecorder(HWND window) : m_window(window) {
    s_current = this;
    m_previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~StatusClickRecorder() {
    ::SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    s_current = nullptr;
  }
  StatusClickRecorder(const StatusClickRecorder&) = delete;
  StatusClickRecorder& operator=(const StatusClickRecorder&) = delete;

  std::vector<std::pair<WPARAM, LPARAM>> clicks;

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != CZylWndQorQQStatus::kMsgStatusClick) return s_current->m_previous(window, message, wParam, lParam);
    s_current->clicks.emplace_back(wParam, lParam);
    return 0;
  }

  static inline StatusClickRecorder* s_current = nullptr;
  HWND m_window;
  WNDPROC m_previous = nullptr;
};

using StatusWindowInModuleTest = MurmeloRootTest;

TEST_F(StatusWindowInModuleTest, DoubleAndRightClicksGoToTheMainPanel) {
  ModuleUnderHost module;
  ASSERT_NE(module.Resource(), nullptr);
  CZylWndQorQQStatus* status = module.Resource()->m_pStatusWnd;
  CKivCtrlView* panel = module.Panel();
  ASSERT_NE(status, nullptr);
  ASSERT_NE(panel, nullptr);
  StatusClickRecorder recorder(panel->GetSafeHwnd());
  status->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 5));
  status->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(4, 5));
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{CZylWndQorQQStatus::kClickRestore, 0},
                                                           {MK_RBUTTON | MK_SHIFT, 0}};
  EXPECT_EQ(recorder.clicks, expected);
}

TEST_F(StatusWindowInModuleTest, HostSetting34HidesTheWindow) {
  for (const int hide : {0, 1}) {
    SCOPED_TRACE(hide);
    zylfc::SetApplicationInt(kApplicationIntHideStatusWindow, hide);
    ModuleUnderHost module;
    ASSERT_NE(module.Resource(), nullptr);
    ASSERT_NE(module.Resource()->m_pStatusWnd, nullptr);
    EXPECT_EQ(module.Resource()->m_pStatusWnd->IsWindowVisible() != FALSE, hide == 0);
  }
}

}  // namespace
