// The account service forms: bank transfers and the bank balance, the password change, the direct repayment
// of margin debt, and the asset panel of a credit account.  Entry forms over the control group
// (ordwin/ZylWnd_TradeForm.h) that send their own request and show its answer.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <vector>

#include "ordwin/ZylWnd_TradeForm.h"

namespace ordwin {
// The answer of a request of these forms as they show it: a bank transfer's serial or the bank balance (1042,
// 1043), "密码修改成功", "还款成功", or the refusal's message.  Read by the request, so another (the function
// view) shows it when the form went.
ShownAnswer ReadAccountFormAnswer(RequestChannel& channel, const AwaitedRequest& request);
}  // namespace ordwin

// Transfers between bank and securities account (request 1042) and the bank balance (1043), for one of the
// banks of the chosen account (asked as 1040 whenever the account changes).  Modes: 0 bank to securities,
// 1 securities to bank (both with an amount), 2 the bank balance; each checked with the bank password, which
// goes into the request record only.
class CZylWnd_BankZZ : public CZylWnd_TradeForm {
  DECLARE_DYNCREATE(CZylWnd_BankZZ)

 public:
  enum Mode : int { kTransferIn = 0, kTransferOut = 1, kBalance = 2 };
  static constexpr UINT kBankItemId = 1202;
  static constexpr UINT kAmountId = 1203;
  static constexpr UINT kBankPasswordId = 1204;
  static constexpr double kMostAmount = 100000000.0;
  static constexpr int kMostBanks = 16;

  // The mode's rows, title and button; other values keep the mode.
  void CreateControl(int mode);
  int GetMode() const { return m_nMode; }
  void OnSetHoldInfo(const tagAns_Fun1020_Ext* records, int count) { OnSetStockHoldInfo(records, count); }
  // Asks the banks of the chosen account; FALSE when not sent.
  BOOL RequestBanks();
  int BankCount() const { return static_cast<int>(m_banks.size()); }
  // Checks the entries and sends the mode's request; TRUE when sent.
  BOOL SendBankRequest();
  double m_dAmount = 0;
  int m_nBankIndex = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnCommand(UINT id) override;
  void OnAnswer(int requestCode, int accountIndex) override;
  bool IsOwnRequest(int requestCode) const override;
  void OnAccountsChanged() override { RequestBanks(); }
  DECLARE_MESSAGE_MAP()

 private:
  void ReadBanks(int accountIndex);
  // The refusal of the entries, or null.
  const char* EntriesRefusal();

  int m_nMode = kTransferIn;
  ZylCtrlGroup_Item* m_pBank = nullptr;
  ZylCtrlGroup_Item* m_pAmount = nullptr;
  CEdit* m_pBankPassword = nullptr;
  std::vector<tagAns_Fun1040> m_banks;
};

// The trading password of an account (request 1098): the old one, the new one and its repetition.  Neither
// password is shown or kept: they go into the request record, and the three edits are emptied once it is
// sent or refused.
class CZylWnd_ChangePassword : public CZylWnd_TradeForm {
  DECLARE_DYNCREATE(CZylWnd_ChangePassword)

 public:
  static constexpr UINT kOldPasswordId = 1202;
  static constexpr UINT kNewPasswordId = 1203;
  static constexpr UINT kRepeatPasswordId = 1204;

  BOOL SendPasswordChange();

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnCommand(UINT id) override;
  void OnAnswer(int requestCode, int accountIndex) override;
  bool IsOwnRequest(int requestCode) const override;
  DECLARE_MESSAGE_MAP()

 private:
  CEdit* m_pOld = nullptr;
  CEdit* m_pNew = nullptr;
  CEdit* m_pRepeat = nullptr;
};

// The direct repayment of a credit account's debt in money (request 1821).
class CZylWnd_DirectFun : public CZylWnd_TradeForm {
  DECLARE_DYNCREATE(CZylWnd_DirectFun)

 public:
  static constexpr UINT kAmountId = 1202;

  // Places the items; a new set-up with no amount.
  void Init();
  BOOL SendRepayment();
  double m_dAmount = 0;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnCommand(UINT id) override;
  void OnAnswer(int requestCode, int accountIndex) override;
  bool IsOwnRequest(int requestCode) const override;
  DECLARE_MESSAGE_MAP()
};

// The asset panel: the money of one account (the holdings query 1023, its money records in set 0), asked when
// the account is handed over and on refresh (47012), shown as label and value lines.
class CZylWnd_ACCCodeInfo : public CZylWnd_TradeForm {
  DECLARE_DYNCREATE(CZylWnd_ACCCodeInfo)

 public:
  // The account (null: none); queried at once.
  void OnSetStockHoldInfo(const tagAns_Fun1020_Ext* record);
  using CZylWnd_TradeForm::OnSetStockHoldInfo;
  BOOL RequestAssets();
  const tagAns_Fun1023_Money& Money() const { return m_money; }
  bool HasMoney() const { return m_bMoney; }
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnAnswer(int requestCode, int accountIndex) override;
  bool IsOwnRequest(int requestCode) const override;
  DECLARE_MESSAGE_MAP()

 private:
  void ShowMoney();

  tagAns_Fun1023_Money m_money{};
  bool m_bMoney = false;
  ZylCtrlGroup_Item* m_pValues[4]{};
};
