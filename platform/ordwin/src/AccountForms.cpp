#include "ordwin/AccountForms.h"

#include <cstdio>
#include <cstring>

#include "win/textfield.h"

using namespace ordwin;

namespace {

constexpr int kPasswordLimit = 23;
constexpr int kAmountDecimals = 2;
constexpr char kAmountLabel[] = "转账金额:";
constexpr char kBankPasswordLabel[] = "银行密码:";
constexpr char kFundPasswordLabel[] = "资金密码:";
constexpr char kBadAmountText[] = "转账金额无效";
constexpr char kNoPasswordText[] = "密码输入不能为空";
constexpr char kPasswordsDifferText[] = "你输入的新密码和确认密码不一样";

struct BankMode {
  const char* title;
  const char* button;
  bool amount;
  bool bankPassword;
};
constexpr BankMode kBankModes[] = {
    {"银行转证券", "转入", true, true},
    {"证券转银行", "转出", true, false},
    {"银行余额查询", "查询", false, true},
};

// An amount item: 2 decimals, at least one cent, at most most.
void MakeAmount(ZylCtrlGroup_Item* item, double most) {
  item->minValue = 0.01;
  item->maxValue = most;
}

}  // namespace

// ---- CZylWnd_BankZZ ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_BankZZ, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_BankZZ, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWnd_BankZZ::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  m_pAmount = AddItemRow(kAmountLabel, "", kAmountId, kZylCtrlGroupNumber, kAmountDecimals, &m_dAmount);
  MakeAmount(m_pAmount, kMostAmount);
  m_pBankPassword = AddEditRow(kBankPasswordLabel, kBankPasswordId, kPasswordLimit, true);
  m_pFundPassword = AddEditRow(kFundPasswordLabel, kFundPasswordId, kPasswordLimit, true);
  AddButton("", kFirstButtonId);
  CreateControl(m_nMode);
  return 0;
}

void CZylWnd_BankZZ::CreateControl(int mode) {
  if (mode < kTransferIn || mode > kBalance) return;
  m_nMode = mode;
  if (!m_pAmount) return;
  const BankMode& shown = kBankModes[mode];
  SetTitle(shown.title);
  GetCtrlGroup().FindItem(kFirstButtonId)->text = shown.button;
  ShowRow(m_pAmount, shown.amount);
  ShowRow(m_pBankPassword, shown.bankPassword);
  ShowRow(m_pFundPassword, mode == kTransferOut);
  m_dAmount = 0;
  ClearPasswords();
  GetCtrlGroup().UpdateData(FALSE);
}

void CZylWnd_BankZZ::OnCommand(UINT id) {
  if (id == kFirstButtonId) SendBankRequest();
}

BOOL CZylWnd_BankZZ::SendBankRequest() {
  const BankMode& mode = kBankModes[m_nMode];
  const bool taken = GetCtrlGroup().UpdateData(TRUE) != FALSE;
  if (mode.amount && (!taken || m_dAmount < m_pAmount->minValue)) {
    ClearPasswords();
    Refuse(kBadAmountText);
    return FALSE;
  }
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  tagReq_Fun1042 request{};
  if (account) request.account = AccountBlock(*account);
  request.cDirection = m_nMode == kTransferIn ? '1' : m_nMode == kTransferOut ? '2' : '0';
  request.cCurrency = '0';
  request.dAmount = mode.amount ? m_dAmount : 0;
  const bool typed = m_nMode == kTransferOut
                         ? ReadPassword(*m_pFundPassword, request.account.szPassword, sizeof request.account.szPassword)
                         : ReadPassword(*m_pBankPassword, request.szBankPassword, sizeof request.szBankPassword);
  if (!typed) {
    WipeBytes(&request, sizeof request);
    ClearPasswords();
    Refuse(kNoPasswordText);
    return FALSE;
  }
  const int code = m_nMode == kBalance ? tradectrl::kBankBalance : tradectrl::kBankTransfer;
  return SendRecord(code, &request, sizeof request);
}

bool CZylWnd_BankZZ::IsOwnRequest(int requestCode) const {
  return requestCode == tradectrl::kBankTransfer || requestCode == tradectrl::kBankBalance;
}

void CZylWnd_BankZZ::OnAnswer(int requestCode, int accountIndex) {
  tagTradeAnsHead head{};
  tagAns_Fun1042 answer{};
  ReadAnswer(requestCode, accountIndex, 0, &head, sizeof answer, &answer, 1);
  char text[96];
  if (requestCode == tradectrl::kBankBalance) {
    std::snprintf(text, sizeof text, "银行余额: %.2f", answer.dBalance);
  } else {
    std::snprintf(text, sizeof text, "转账成功，流水号: %s", win::FieldText(answer.szSerial).c_str());
  }
  ShowAnswer(head, text);
  if (AnswerSucceeded(head)) {
    m_dAmount = 0;
    GetCtrlGroup().UpdateData(FALSE);
  }
}

// ---- CZylWnd_ChangePassword --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_ChangePassword, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ChangePassword, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWnd_ChangePassword::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  SetTitle("修改交易密码");
  m_pOld = AddEditRow("原密码:", kOldPasswordId, kPasswordLimit, true);
  m_pNew = AddEditRow("新密码:", kNewPasswordId, kPasswordLimit, true);
  m_pRepeat = AddEditRow("确认密码:", kRepeatPasswordId, kPasswordLimit, true);
  AddButton("确定", kFirstButtonId);
  return 0;
}

void CZylWnd_ChangePassword::OnCommand(UINT id) {
  if (id == kFirstButtonId) SendPasswordChange();
}

BOOL CZylWnd_ChangePassword::SendPasswordChange() {
  GetCtrlGroup().UpdateData(TRUE);
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  tagReq_Fun1003 request{};
  if (account) request.account = AccountBlock(*account);
  request.cPasswordKind = '1';
  char repeated[sizeof request.szNewPassword];
  const bool typed =
      ReadPassword(*m_pOld, request.account.szPassword, sizeof request.account.szPassword) &
      ReadPassword(*m_pNew, request.szNewPassword, sizeof request.szNewPassword) &
      ReadPassword(*m_pRepeat, repeated, sizeof repeated);
  const bool same = std::memcmp(repeated, request.szNewPassword, sizeof repeated) == 0;
  WipeBytes(repeated, sizeof repeated);
  if (!typed || !same) {
    WipeBytes(&request, sizeof request);
    ClearPasswords();
    Refuse(typed ? kPasswordsDifferText : kNoPasswordText);
    return FALSE;
  }
  return SendRecord(tradectrl::kPasswordChange, &request, sizeof request);
}

bool CZylWnd_ChangePassword::IsOwnRequest(int requestCode) const {
  return requestCode == tradectrl::kPasswordChange;
}

void CZylWnd_ChangePassword::OnAnswer(int requestCode, int accountIndex) {
  tagTradeAnsHead head{};
  ReadAnswer(requestCode, accountIndex, 0, &head, 0, nullptr, 0);
  ShowAnswer(head, "密码修改成功");
}

// ---- CZylWnd_DirectFun -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_DirectFun, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_DirectFun, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWnd_DirectFun::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  SetTitle("直接还款");
  MakeAmount(AddItemRow("还款金额:", "", kAmountId, kZylCtrlGroupNumber, kAmountDecimals, &m_dAmount),
             CZylWnd_BankZZ::kMostAmount);
  AddButton("还款", kFirstButtonId);
  return 0;
}

void CZylWnd_DirectFun::Init() {
  m_dAmount = 0;
  GetCtrlGroup().UpdateData(FALSE);
  ResetCtrlPos();
}

void CZylWnd_DirectFun::OnCommand(UINT id) {
  if (id == kFirstButtonId) SendRepayment();
}

BOOL CZylWnd_DirectFun::SendRepayment() {
  if (!GetCtrlGroup().UpdateData(TRUE) || m_dAmount <= 0) {
    Refuse(kBadAmountText);
    return FALSE;
  }
  tagReq_Fun1811 request{};
  if (const tagAns_Fun1020_Ext* account = CurrentAccount()) request.account = AccountBlock(*account);
  request.dAmount = m_dAmount;
  return SendRecord(tradectrl::kCreditRepay, &request, sizeof request);
}

bool CZylWnd_DirectFun::IsOwnRequest(int requestCode) const { return requestCode == tradectrl::kCreditRepay; }

void CZylWnd_DirectFun::OnAnswer(int requestCode, int accountIndex) {
  tagTradeAnsHead head{};
  ReadAnswer(requestCode, accountIndex, 0, &head, 0, nullptr, 0);
  ShowAnswer(head, "还款成功");
}

// ---- CZylWnd_ACCCodeInfo -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_ACCCodeInfo, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ACCCodeInfo, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
constexpr const char* kAssetLabels[] = {"可用资金:", "资产总值:", "浮动盈亏:", "冻结资金:"};
}

int CZylWnd_ACCCodeInfo::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  SetTitle("资产信息");
  for (std::size_t index = 0; index < std::size(kAssetLabels); ++index)
    m_pValues[index] = AddItemRow(kAssetLabels[index], "", 0, kZylCtrlGroupReadOnly);
  return 0;
}

void CZylWnd_ACCCodeInfo::OnSetStockHoldInfo(const tagAns_Fun1020_Ext* record) {
  CZylWnd_TradeForm::OnSetStockHoldInfo(record, record ? 1 : 0);
  m_bMoney = false;
  m_money = tagAns_Fun1023_Money{};
  ShowMoney();
  RequestAssets();
}

BOOL CZylWnd_ACCCodeInfo::RequestAssets() {
  if (!CurrentAccount()) return FALSE;
  tagReq_Fun1023 request{};
  request.account = AccountBlock(*CurrentAccount());
  return SendRecord(tradectrl::kHoldingsQuery, &request, sizeof request);
}

LRESULT CZylWnd_ACCCodeInfo::OnZylProcessor(UINT code, LPARAM param) {
  if (code == static_cast<UINT>(kProcessorRefresh)) return RequestAssets();
  return CZylWnd_TradeForm::OnZylProcessor(code, param);
}

bool CZylWnd_ACCCodeInfo::IsOwnRequest(int requestCode) const { return requestCode == tradectrl::kHoldingsQuery; }

void CZylWnd_ACCCodeInfo::OnAnswer(int requestCode, int accountIndex) {
  tagTradeAnsHead head{};
  tagAns_Fun1023_Money money{};
  m_bMoney = ReadAnswer(requestCode, accountIndex, 0, &head, sizeof money, &money, 1) >= 1 && AnswerSucceeded(head);
  m_money = m_bMoney ? money : tagAns_Fun1023_Money{};
  m_road.Status(m_bMoney ? kStatusAnswered : kStatusFailed, win::FieldText(head.szMessage).c_str());
  ShowMoney();
}

void CZylWnd_ACCCodeInfo::ShowMoney() {
  if (!m_pValues[0]) return;
  const double values[] = {m_money.dAvailable, m_money.dTotal, m_money.dProfit, m_money.dFrozen};
  for (std::size_t index = 0; index < std::size(values); ++index) {
    char text[32] = "";
    if (m_bMoney) std::snprintf(text, sizeof text, "%.2f", values[index]);
    m_pValues[index]->text = text;
  }
  Invalidate();
}
