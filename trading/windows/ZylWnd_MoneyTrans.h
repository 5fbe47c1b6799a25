// Transfers between the fund accounts of one customer (window type 28, template "MoneyTrans"): function 1304
// moves an amount from the paying account to the receiving one (request 1007), function 1305 collects the
// customer's money into the chosen account (1008).
//
// The account choices offer each fund account of the session once (credit accounts too); both start at the
// first, so a transfer before another receiving account is chosen is refused as one account on both sides.
// The amount is read strictly: an entry that is no amount of two decimals, or one not above 0.0000005, sends
// nothing.  "转账" (or Enter in the amount) asks for confirmation and sends; the answer's number or message
// becomes the status (and a box when the settings ask for one).  One request at a time: while one is
// unanswered another is refused in the status.  A request unanswered for the settings' time-out is given up
// and reported once; its answer, should it come later, is shown for no other request (ordwin/AwaitedRequests.h).
// Esc goes back to the bank functions panel.
//
// Passwords: the password typed for the paying account is read from its masked entry straight into the request
// record; the receiving account's own stored password goes into 1007 where the trading control reads it.
// Neither is shown or logged, and the entries and the record are wiped once the request went out (or was
// refused).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "ordwin/ConfirmedSends.h"
#include "tradectrl/TradeRecords.h"
#include "win/gdi_classes.h"
#include "road/KestroFunView.h"
#include "windows/FundInfo.h"
#include "windows/KestroFormWnd.h"
#include "zylfc/ZylCtrlGroup.h"

namespace kestro {
class HolderHandOver;
}

namespace kestro::transfer {

inline constexpr int kTransferFunction = 1304;
inline constexpr int kCollectionFunction = 1305;

// Clears request and fills it: amount moves from payer to receiver in currency, password as typed for the
// payer (at most 23 characters).
void FillTransfer(const tagAns_Fun1020_Ext& payer, const tagAns_Fun1020_Ext& receiver, char currency,
                  const char* password, double amount, tagReq_Fun1007& request);
// Clears request and fills it: the customer's money collected into account.
void FillCollection(const tagAns_Fun1020_Ext& account, char currency, const char* password,
                    tagReq_Fun1008& request);
// The confirmation's text for the function, the currency entry and the amount.
std::string ConfirmationText(int function, int currency, double amount);
// The answer of a transfer or a collection: its serial number after the request's text, or the refusal's
// message.
KeptAnswer ReadTransferAnswer(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request);
// Transfers and collections kept by the function view when their form goes, read by ReadTransferAnswer.
extern const KeptKind kKeptTransfer;

}  // namespace kestro::transfer

class CZylWnd_MoneyTrans : public CKestro_FormWnd {
  DECLARE_DYNCREATE(CZylWnd_MoneyTrans)

 public:
  static constexpr UINT kPayerId = 41200;
  static constexpr UINT kReceiverId = 41201;
  static constexpr UINT kPayerPasswordId = 40030;
  static constexpr UINT kReceiverPasswordId = 40031;
  static constexpr UINT kCurrencyId = 40033;
  static constexpr UINT kAmountId = 41205;
  static constexpr UINT kTransferId = 40010;
  static constexpr UINT kResetId = 40011;

  CZylWnd_MoneyTrans();
  ~CZylWnd_MoneyTrans() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

  void BuildForm();
  void LayoutForm() override;
  // The session's records, each fund account once, become both account choices; the paying one the first.
  void LoadAccounts(CZylWnd_TreeGroup& session);
  void SendTransfer();
  // The answer of a 1007 or 1008 request.
  void ShowTransferAnswer(const ordwin::AwaitedRequest& request);
  void CheckTimeOuts() override;

  bool IsPending() const { return !m_awaited.IsEmpty(); }

  int m_nCurrency = 0;
  double m_dAmount = 0;
  int m_nPayer = 0;
  int m_nReceiver = 0;

 protected:
  // Esc, then the amount entry's keys.
  bool TakeKey(const MSG& msg) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // A transfer in flight goes to the function view (kKeptTransfer), which shows its answer.
  void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  // Refuses with text, the focus on item id (none for 0).
  void Refuse(const char* text, UINT focusId);
  // Asks for confirmation and sends record; false when nothing went out.
  // The typed password of the paying account into the record's field; an empty one is refused (false).
  bool TakePayerPassword(char* field, int size);
  bool ConfirmAndSend(int requestCode, const tagAns_Fun1020_Ext& payer, const void* record, int size);
  // A key in the amount entry handled; false for keys the entry takes.
  bool AmountKey(const MSG& msg);
  void WipePasswords();
  int Function() const;

  ZylCtrlGroup_Item* m_reset = nullptr;
  ZylCtrlGroup_Item* m_transfer = nullptr;
  // Each input item with its label, in form order.
  std::vector<std::pair<ZylCtrlGroup_Item*, ZylCtrlGroup_Item*>> m_rows;
  std::unique_ptr<kestro::HolderHandOver> m_accounts;
  CFont m_fontTitle;
  CFont m_fontPrompt;
  ordwin::AwaitedRequests m_awaited;
  ordwin::ConfirmedSends m_confirmed;
};
