// A session with shareholder accounts in a function view whose windows the tests show by dock mode, with a
// user's document folder for the windows' saved data.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <vector>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "TradeCtrlStandIn.h"
#include "win/path.h"
#include "win/textfield.h"
#include "win/uidriver.h"
#include "windows/ZylListWnds.h"
#include "zylfc/SystemInformation.h"
#include "zyltest/TempFolder.h"

namespace kestrotest {

class OrderWndTest : public SessionTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    win::UiDriver::Instance().Reset();
    win::SetFileSystemRoot(folder_.Path().string());
    zylfc::ResetHostInformation();
    zylfc::SetClientHome("C:\\ZylQor");
    ASSERT_TRUE(zylfc::SetUserFolders("route", "u1"));
    std::filesystem::create_directories(win::MapPathForCreate(CZylDataChannelCtrl::GetUserDocumentPath()));
  }
  void TearDown() override {
    SessionTest::TearDown();
    zylfc::ResetHostInformation();
    win::UiDriver::Instance().Reset();
  }

  // A shareholder record of the session's connection: credit or not, with its fund account.
  static tagAns_Fun1020_Ext Account(const char* holderCode, const char* fundAccount, bool credit = false) {
    tagAns_Fun1020_Ext record = Holder(kConnectId, 11, 0, holderCode);
    win::CopyToField(record.szFundAccount, fundAccount);
    win::CopyToField(record.szPassword, "pw");
    record.cAccountKind = credit ? '2' : '0';
    return record;
  }
  // The session's shareholder records become these.
  void SetAccounts(std::initializer_list<tagAns_Fun1020_Ext> accounts) {
    control_.holders[kConnectId] = accounts;
    session_->RefreshHolders(kConnectId);
  }
  // Four records: one credit, two sharing a fund account.
  void SetFourAccounts() {
    SetAccounts({Account("A1", "F1"), Account("C1", "F2", true), Account("A2", "F3"), Account("A3", "F3")});
  }
  // Shows the window of the type for the function, with its set-up; the main window.
  CWnd* Show(int wndType, int function) {
    session_->m_nFunctionCode = function;
    EXPECT_TRUE(view_->SetZylWndDockMode(wndType)) << wndType;
    POSITION pos = view_->GetFirstZylMiniDockPosition();
    return pos ? view_->GetNextZylMiniDock(pos)->pWnd : nullptr;
  }
  // The list window of a list window's host.
  template <class List>
  List* ShownList(int wndType, int function) {
    auto* host = dynamic_cast<CKestro_ListHostWnd*>(Show(wndType, function));
    return host ? dynamic_cast<List*>(host->GetZylWndView()) : nullptr;
  }
  // Handles the messages ready for the thread.
  static void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) win::HandleMessage(msg);
  }

  zyltest::TempFolder folder_{"kestro-orders"};
};

}  // namespace kestrotest
