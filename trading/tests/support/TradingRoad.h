// The trading road whole, as the plug-in runs it inside the host: the trading server stand-in on its fixtures,
// the host's trading control "ZylTradCtrl" connected to it, a function view with its window and a session whose
// connections are the road's.  Requests go as a window sends them (CKestro_FunView::SendRequest with the view
// as reply window); what reaches the view's window (the control's answer message and the processor codes the
// view posts) is noted as the thread's messages are handled.  Shared by the tests and the benchmark, so it
// uses no test framework.
//
// Owner thread: the thread that makes it, which is the host's user-interface thread for the road.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/TradeCtrlResource.h"
#include "host/VandDataResource.h"
#include "host/ZylHost.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "tradectrl/TradeRecords.h"
#include "tradesvc/TradeServerStandIn.h"
#include "win/textfield.h"
#include "win/window.h"
#include "zyltest/WaitUntil.h"

namespace kestrotest {

// The fixtures' customer with shares and money on both boards.
inline constexpr char kRoadCustomer[] = "10086";
inline constexpr char kRoadPassword[] = "246810";

// A message that reached the function view's window, with the session's shareholder count at that moment.
struct HeardAtView {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int holderCount;
};

class TradingRoad {
 public:
  explicit TradingRoad(const std::filesystem::path& fixtures) : m_server(fixtures) {
    auto control = std::make_unique<zylhost::CZylTradCtrlResource>(&m_host.Log());
    m_registered = m_host.AddHostResource(zylhost::kZylTradCtrlId, CKestro_TradeCtrl::kModuleName, "交易",
                                          std::move(control));
    m_view = std::make_unique<CKestro_FunView>();
    m_view->CreateEx(0, nullptr, "view", WS_POPUP, RECT{0, 0, 400, 300}, nullptr, 0);
    m_session = std::make_unique<CZylWnd_TreeGroup>();
    m_session->SetFunView(m_view.get());
    m_view->m_pCurSession = m_session.get();
  }
  ~TradingRoad() {
    m_view->m_pCurSession = nullptr;
    m_session.reset();
    m_view->DestroyWindow();
    m_view.reset();
    m_host.Shutdown();
  }
  TradingRoad(const TradingRoad&) = delete;
  TradingRoad& operator=(const TradingRoad&) = delete;

  // The server listens, the control is registered and the view has its window.
  bool IsReady() const { return m_server.IsListening() && m_registered && m_view->GetSafeHwnd(); }

  tradesvc::TradeServerStandIn& Server() { return m_server; }
  zylhost::ZylHost& Host() { return m_host; }
  CKestro_FunView& View() { return *m_view; }
  CZylWnd_TreeGroup& Session() { return *m_session; }
  CKestro_TradeCtrl Control() const { return m_view->m_pTradeCtrl; }

  // The view docks the windows of wndType; false when it has none of that type.
  bool Dock(int wndType) { return m_view->SetZylWndDockMode(wndType); }
  // The first window the view docks, of class Wnd; null when it docks none (or one of another class).
  template <class Wnd>
  Wnd* DockedWnd() const {
    POSITION pos = m_view->GetFirstZylMiniDockPosition();
    return pos ? dynamic_cast<Wnd*>(m_view->GetNextZylMiniDock(pos)->pWnd) : nullptr;
  }

  // A new connection to the server, connected; -1 when it could not be made.
  int Connect() {
    tagTradeConnect record{};
    win::CopyToField(record.szServerAddress, "127.0.0.1");
    record.nPort = m_server.Port();
    const int id = Control().NewConnection(&record);
    if (id <= 0) return -1;
    const bool connected = PumpUntil([&] { return Control().State(id) == tradectrl::kStateConnected; });
    return connected ? id : -1;
  }

  // A request sent as a window sends it, the view its reply window; the view's answer (0: not taken).
  int Send(int connectId, int requestCode, const void* record, int size, short accountIndex = 0,
           const char* route = "") {
    return m_view->SendRequest(m_view->GetSafeHwnd(), tradectrl::kAnswerMessage, 0, connectId, accountIndex,
                               requestCode, route, record, record ? 1 : 0, size, nullptr);
  }

  // Handles the thread's messages until the view's window was handed the answer of the request code as
  // processor code kProcessorAnswer, after what was awaited before; false when it did not come.
  bool AwaitAnswer(int requestCode) {
    return PumpUntil([&] { return TakeAnswer(requestCode); });
  }
  // The announcement (kProcessorAnswer's lParam) AwaitAnswer took last.
  LPARAM LastAnswer() const { return m_lastAnswer; }
  // The same, blocking on the thread's queue rather than polling it, with no limit: for measuring.
  void BlockForAnswer(int requestCode) {
    while ((HandleReady(), !TakeAnswer(requestCode))) WaitMessage();
  }

  // Connects and logs the customer in through the view: the branches (1001), the login (1002) and the
  // shareholder accounts (1020), each answered before the next is sent.  The connection id, or -1.
  int LogIn(const char* customer = kRoadCustomer, const char* password = kRoadPassword) {
    const int id = Connect();
    if (id < 0) return -1;
    m_session->AddConnectID(id);
    tagReq_Fun1002 login{};
    win::CopyToField(login.szAccount, customer);
    win::CopyToField(login.szPassword, password);
    const tagReq_Fun1020 holders{};
    const bool answered = Send(id, tradectrl::kBranchQuery, nullptr, 0) && AwaitAnswer(tradectrl::kBranchQuery) &&
                          Send(id, tradectrl::kLogin, &login, sizeof login) && AwaitAnswer(tradectrl::kLogin) &&
                          Send(id, tradectrl::kHoldersQuery, &holders, sizeof holders) &&
                          AwaitAnswer(tradectrl::kHoldersQuery);
    return answered ? id : -1;
  }

  // An order of the session's shareholder account at holderIndex; side 'B' or 'S', price in 1/10000.
  tagReq_Fun1010 Order(int holderIndex, const char* stock, char side, int quantity, int price) const {
    const tagAns_Fun1020_Ext& holder = m_session->m_pHolders[holderIndex];
    tagReq_Fun1010 order{};
    std::memcpy(&order.account, reinterpret_cast<const char*>(&holder) + kAccountPartOffset, sizeof order.account);
    order.cBoard = holder.cBoard;
    std::memcpy(order.szHolder, holder.szHolder, sizeof order.szHolder);
    win::CopyToField(order.szStock, stock);
    order.nQuantity = quantity;
    order.nPrice = price;
    order.cSide = order.cSideCopy = side;
    return order;
  }
  int SendOrder(int connectId, int holderIndex, const tagReq_Fun1010& order) {
    const tagAns_Fun1020_Ext& holder = m_session->m_pHolders[holderIndex];
    const std::string route = win::FieldText(holder.szRoute);
    return Send(connectId, tradectrl::kOrder, &order, sizeof order, static_cast<short>(holderIndex), route.c_str());
  }

  // Handles every message ready for the thread, noting first those that reach the view's window.
  void HandleReady() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == m_view->GetSafeHwnd() &&
          (msg.message == tradectrl::kAnswerMessage || msg.message == kestro::kMsgZylProcessor))
        m_heard.push_back({msg.message, msg.wParam, msg.lParam, m_session->m_nHolderCount});
      win::HandleMessage(msg);
    }
  }
  template <class Condition>
  bool PumpUntil(Condition condition) {
    return zyltest::WaitUntil([&] {
      HandleReady();
      return condition();
    });
  }

  // What reached the view's window, in order.
  const std::vector<HeardAtView>& Heard() const { return m_heard; }
  std::vector<HeardAtView> ProcessorCodes(WPARAM code) const {
    std::vector<HeardAtView> found;
    std::copy_if(m_heard.begin(), m_heard.end(), std::back_inserter(found), [code](const HeardAtView& heard) {
      return heard.message == kestro::kMsgZylProcessor && heard.wParam == code;
    });
    return found;
  }
  void ForgetHeard() {
    m_heard.clear();
    m_awaited = 0;
  }

 private:
  // Bytes 4 to 148 of a shareholder record: the account block every request record opens with.
  static constexpr std::size_t kAccountPartOffset = 4;

  // True, and the answer consumed, when kProcessorAnswer of the code has reached the view after the last one.
  bool TakeAnswer(int requestCode) {
    for (std::size_t i = m_awaited; i < m_heard.size(); ++i) {
      const HeardAtView& heard = m_heard[i];
      if (heard.message == kestro::kMsgZylProcessor && heard.wParam == kestro::kProcessorAnswer &&
          HIWORD(heard.lParam) == requestCode) {
        m_awaited = i + 1;
        m_lastAnswer = heard.lParam;
        return true;
      }
    }
    return false;
  }

  tradesvc::TradeServerStandIn m_server;
  zylhost::ZylHost m_host;
  bool m_registered = false;
  LPARAM m_lastAnswer = 0;
  std::unique_ptr<CKestro_FunView> m_view;
  std::unique_ptr<CZylWnd_TreeGroup> m_session;
  std::vector<HeardAtView> m_heard;
  std::size_t m_awaited = 0;
};

}  // namespace kestrotest
