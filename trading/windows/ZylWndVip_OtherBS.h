// The other-orders window (window type 22, template "OtherBS"): warrant exercise, bond conversion, LOF
// subscription and LOF redemption, functions 1400 to 1403 of tree group 14, mode = function - 1400.  The
// trading library's order form takes the entries and reports its order command (47009) here; this window
// builds request 1013 and hands it straight to the trading control, with the function view as reply window: the
// view passes the announcement on (kProcessorAnswer) and this window reads the answer itself.  No time-out guards
// it and no status is set while the window is up; a 1013 in flight when the window goes is handed to the view
// (KeepOrdersInFlight), which shows its answer in the status line or gives it up at the time-out.
//
// The 1013 record carries the account block with its password: it is wiped once handed over.  Quantity and
// price are read strictly from the entries; a price is scaled by adding 0.00005 before the truncation to
// 1/10000 (the other order records round with 0.00000005), and one that does not fit the record is refused.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "glancel/Glancel.h"
#include "ordwin/ConfirmedSends.h"
#include "ordwin/ZylWnd_CreateBS.h"
#include "windows/KestroTradeWnd.h"

namespace kestro {

inline constexpr int kFirstOtherFunction = 1400;
enum OtherOrderMode : int { kWarrantExercise = 0, kBondConversion = 1, kLofSubscription = 2, kLofRedemption = 3 };
// The price a LOF subscription always sends: 1.0000.
inline constexpr std::int32_t kSubscriptionPrice = 10000;
// The shareholder record's byte the record's text at 194 comes from.
inline constexpr std::size_t kHolderTextOffset = 233;

// A price in currency units to 1/10000 as the 1013 record takes it: (price + 0.00005) * 10000 truncated; none
// when it does not fit the signed 32-bit field.
std::optional<std::int32_t> ScaleOtherOrderPrice(double price);
// The request of mode for account: board from the quote's kind (its high 16 bits), stock code from code.
tagReq_Fun1013 BuildOtherOrder(int mode, const tagAns_Fun1020_Ext& account, const VandQuote& quote, const char* code,
                               std::int32_t quantity, std::int32_t price);
// The confirmation text of mode.
std::string OtherOrderQuestion(int mode, const std::string& account, const std::string& code, const std::string& name,
                               int quantity, double price);

}  // namespace kestro

class CZylWndVip_OtherBS : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylWndVip_OtherBS)

 public:
  static constexpr UINT kFormId = 1000;
  static constexpr UINT kBoardId = 1001;
  static constexpr UINT kOwnItemId = 1201;

  CZylWndVip_OtherBS();
  ~CZylWndVip_OtherBS() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The order command: checks, confirmation, the request handed to the trading control.  True when taken.
  bool SendOtherOrder();
  // The trading control's announcement (0x5013): wParam the connection, lParam the request code in its high
  // word and the account index in its low word.
  void ShowOtherOrderAnswer(WPARAM wParam, LPARAM lParam);

  int Mode() const { return m_nMode; }
  CZylWnd_CreateBS& Form() { return m_form; }
  CZylWnd_MiniBSKiv& Board() { return m_board; }
  CEdit& OwnItem() { return m_ownItem; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  void OnDraw(CDC* pDC) override;
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnAnswerMessage(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The form, whose keys this window sees before the form does.
  class OrderForm : public CZylWnd_CreateBS {
   public:
    BOOL PreTranslateMessage(MSG* pMsg) override;
  };

  void ApplyMode();
  void LayOut();
  void Back(bool selectInTree);
  // Enter on a typed code in the LOF modes: the quote is asked and the focus goes to the quantity.
  bool EnterCode(const MSG& msg);
  // The scaled price the mode sends, or none with the refusal shown.
  std::optional<std::int32_t> OrderPrice();
  void EnableOrderButton(bool enable);
  // The request handed to the control with the view as reply window, and awaited: true when the control took it.
  bool SendToControl(const tagAns_Fun1020_Ext& account, const tagReq_Fun1013& request);
  void ReadyForNextOrder();

  OrderForm m_form;
  CZylWnd_MiniBSKiv m_board;
  CEdit m_ownItem;
  int m_nMode = 0;
  // Makes the 1013 send block and reads its answer; its status lines come back here and are not shown.
  ordwin::Road m_road;
  ordwin::AwaitedRequests m_awaited;  // the 1013 requests in flight
  ordwin::ConfirmedSends m_confirmed;
};
