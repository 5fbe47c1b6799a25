/*
 * Builds the forms for bank transfers and balances, changing the password, repayment and asset
 * figures. A form adds its rows in OnCreate, collects the entries into a zeroed request record
 * when its button is pressed, and hands that to SendRecord. Answers for the codes claimed by
 * IsOwnRequest come back through OnAnswer. Three of the forms share ReadAccountFormAnswer to turn
 * an answer into a text; the asset form reads its own money record instead. Entries are checked
 * before a record is sent, and records holding a typed password are wiped when the entry is
 * refused.
 */
#include "ordwin/AccountForms.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "FormTexts.h"
#include "ordwin/ServerFigures.h"
#include "win/textfield.h"

using namespace ordwin;

namespace {

constexpr int kPasswordLimit = 23;
constexpr int kAmountDecimals = 2;
constexpr char kAmountLabel[] = "转账金额:";
constexpr char kBankPasswordLabel[] = "银行密码:";
constexpr char kBadAmountText[] = "转账金额无效";
constexpr char kNoPasswordText[] = "密码输入不能为空";
constexpr char kPasswordsDifferText[] = "你输入的新密码和确认密码不一样";

// What one mode of the bank form shows. The amount flag decides both whether the amount row is
// visible and whether EntriesRefusal checks it.
struct BankMode {
  const char* title;
  const char* button;
  bool amount;
};
// Indexed directly by the mode, so the rows must stay in the order of the mode constants from
// kTransferIn to kBalance.
constexpr BankMode kBankModes[] = {
    {"银行转证券", "转入", true},
    {"证券转银行", "转出", true},
    {"银行余额查询", "查询", false},
};
constexpr char kNoBankText[] = "没有可用的银行账户";

// Currency units to the records' 1/10000.
long long Scaled(double amount) { return std::llround(amount * 10000); }

// An amount item: 2 decimals, at least one cent, at most most.
void MakeAmount(ZylCtrlGroup_Item* item, double most) {
  item->minValue = 0.01;
  item->maxValue = most;
}

}  // namespace

namespace ordwin {

// Only the two bank requests carry a record behind the head; for the others size, destination and
// count are zero or null, so just the head is read. A refused request returns the server's message
// and never looks at the record.
ShownAnswer ReadAccountFormAnswer(RequestChannel& channel, const AwaitedRequest& request) {
  tagTradeAnsHead head{};
  tagAns_Fun1042 answer{};
  const bool bank = request.requestCode == tradectrl::kBankTransfer || request.requestCode == tradectrl::kBankBalance;
  ReadAnswerOf(channel, request, 0, &head, bank ? sizeof answer : 0, bank ? &answer : nullptr, bank ? 1 : 0);
  if (!AnswerSucceeded(head)) return {false, win::FieldText(head.szMessage)};
  // Stays empty for a request code without a case, which is then reported as accepted with no
  // text.
  char text[96] = "";
  switch (request.requestCode) {
    case tradectrl::kBankBalance:
      std::snprintf(text, sizeof text, "银行余额: %s", FigureText("%.2f", answer.dBankBalance).c_str());
      break;
    case tradectrl::kBankTransfer:
      std::snprintf(text, sizeof text, "转账成功，流水号: %s", win::FieldText(answer.szSerial).c_str());
      break;
    case tradectrl::kChangePassword: return {true, "密码修改成功"};
    case tradectrl::kMarginRepay: return {true, "还款成功"};
    default: break;
  }
  return {true, text};
}

}  // namespace ordwin

// ---- CZylWnd_BankZZ ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_BankZZ, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_BankZZ, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWnd_BankZZ::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  m_pBank = AddItemRow("银行:", "", kBankItemId, kZylCtrlGroupChoice, 0, &m_nBankIndex);
  m_pAmount = AddItemRow(kAmountLabel, "", kAmountId, kZylCtrlGroupNumber, kAmountDecimals, &m_dAmount);
  MakeAmount(m_pAmount, kMostAmount);
  m_pBankPassword = AddEditRow(kBankPasswordLabel, kBankPasswordId, kPasswordLimit, true);
  AddButton("", kFirstButtonId);
  // The title and the button text are still missing at this point; applying the current mode to
  // the new rows supplies them.
  CreateControl(m_nMode);
  return 0;
}

// May be called before the window exists: the mode is then only stored, and OnCreate calls again
// once the rows are there. A mode outside the table leaves the form as it was.
void CZylWnd_BankZZ::CreateControl(int mode) {
  if (mode < kTransferIn || mode > kBalance) return;
  m_nMode = mode;
  if (!m_pAmount) return;
  const BankMode& shown = kBankModes[mode];
  SetTitle(shown.title);
  GetCtrlGroup().FindItem(kFirstButtonId)->text = shown.button;
  ShowRow(m_pAmount, shown.amount);
  // Changing the mode empties the amount and the passwords, so that figures typed for a transfer
  // in cannot go out as a transfer out.
  m_dAmount = 0;
  ClearPasswords();
  GetCtrlGroup().UpdateData(FALSE);
}

// The old list is dropped before the account is checked, so even without a current account no
// banks of an earlier one remain selectable.
BOOL CZylWnd_BankZZ::RequestBanks() {
  m_banks.clear();
  m_nBankIndex = 0;
  if (m_pBank) {
    m_pBank->text.clear();
    GetCtrlGroup().RefreshItem(m_pBank);
  }
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  if (!account) return FALSE;
  tagTradeAccount request = AccountBlock(*account);
  return SendRecord(tradectrl::kBanksQuery, &request, sizeof request);
}

// Gives the channel room for kMostBanks records, then cuts the vector to what arrived. BankCount
// and the selection checks rely on that final size.
void CZylWnd_BankZZ::ReadBanks(int accountIndex) {
  tagTradeAnsHead head{};
  m_banks.resize(kMostBanks);
  const int read = ReadAnswer(tradectrl::kBanksQuery, accountIndex, 0, &head, sizeof(tagAns_Fun1040), m_banks.data(),
                              kMostBanks);
  // A failed head gives zero banks whatever the read returned; a successful read of 3 keeps 3.
  m_banks.resize(static_cast<std::size_t>(AnswerSucceeded(head) ? std::clamp(read, 0, kMostBanks) : 0));
  std::string entries;
  // Names are joined in the order of m_banks, each closed by a semicolon as in "A;B;", so the
  // index of the choice is also the index into m_banks.
  for (const tagAns_Fun1040& bank : m_banks) entries += win::FieldText(bank.szBankName) + ";";
  m_pBank->text = entries;
  GetCtrlGroup().RefreshItem(m_pBank);
  GetCtrlGroup().UpdateData(FALSE);
  m_road.Status(AnswerSucceeded(head) ? kStatusAnswered : kStatusFailed, win::FieldText(head.szMessage).c_str());
}

void CZylWnd_BankZZ::OnCommand(UINT id) {
  if (id == kFirstButtonId) SendBankRequest();
}

// Returns the first reason not to send, or null. The entries are loaded first because the index
// and amount tests below work on the members that UpdateData fills.
const char* CZylWnd_BankZZ::EntriesRefusal() {
  const bool taken = GetCtrlGroup().UpdateData(TRUE) != FALSE;
  if (!CurrentAccount()) return kNoAccountText;
  if (m_nBankIndex < 0 || m_nBankIndex >= BankCount()) return kNoBankText;
  // A failed UpdateData counts only in modes with an amount; a balance query must not be stopped
  // by a hidden row.
  if (kBankModes[m_nMode].amount && (!taken || m_dAmount < m_pAmount->minValue)) return kBadAmountText;
  return nullptr;
}

// Order matters here: the check for a transfer still awaited, then the entries, then the password,
// and only then is the record completed. A balance query skips the first check.
BOOL CZylWnd_BankZZ::SendBankRequest() {
  if (m_nMode != kBalance && RefusedWhileAwaited(tradectrl::kBankTransfer)) {
    ClearPasswords();
    return FALSE;
  }
  tagReq_Fun1042 request{};
  const char* refusal = EntriesRefusal();
  // The password is read straight into the record, and only if nothing else is wrong. That is why
  // the refusal path wipes the whole record.
  if (!refusal && !ReadPassword(*m_pBankPassword, request.szBankPassword, sizeof request.szBankPassword))
    refusal = kNoPasswordText;
  if (refusal) {
    WipeBytes(&request, sizeof request);
    ClearPasswords();
    Refuse(refusal);
    return FALSE;
  }
  // EntriesRefusal returned null, so an account is current and the bank index lies within m_banks.
  request.account = AccountBlock(*CurrentAccount());
  std::memcpy(request.szBank, m_banks[static_cast<std::size_t>(m_nBankIndex)].szBank, sizeof request.szBank);
  // For a balance query direction and amount keep the zeros of the initializer.
  if (m_nMode != kBalance) {
    request.cDirection = m_nMode == kTransferIn ? tradectrl::kTransferIn : tradectrl::kTransferOut;
    request.llAmount = Scaled(m_dAmount);
  }
  const int code = m_nMode == kBalance ? tradectrl::kBankBalance : tradectrl::kBankTransfer;
  return SendRecord(code, &request, sizeof request);
}

bool CZylWnd_BankZZ::IsOwnRequest(int requestCode) const {
  return requestCode == tradectrl::kBanksQuery || requestCode == tradectrl::kBankTransfer ||
         requestCode == tradectrl::kBankBalance;
}

// Bank lists are read by account index, the other answers through the awaited request that
// Answering returns.
void CZylWnd_BankZZ::OnAnswer(int requestCode, int accountIndex) {
  if (requestCode == tradectrl::kBanksQuery) {
    // The banks of an account chosen before are no banks of the current one.
    if (accountIndex == m_nAccountIndex) ReadBanks(accountIndex);
    return;
  }
  const ShownAnswer answer = ReadAccountFormAnswer(TradeCtrlChannel(), Answering());
  ShowAnswer(answer);
  // With the amount back at zero, pressing the button again is refused as below 0.01 instead of
  // repeating the transfer.
  if (answer.accepted) {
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

// The old password travels in the account block and the new one in its own field. The account
// block has to be assigned first, since assigning it later would overwrite the typed old password.
BOOL CZylWnd_ChangePassword::SendPasswordChange() {
  GetCtrlGroup().UpdateData(TRUE);
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  tagReq_ChangePassword request{};
  if (account) request.account = AccountBlock(*account);
  char repeated[sizeof request.szNewPassword];
  // The plain & does not stop at the first empty field, so all three edits are read and repeated
  // is passed to ReadPassword before the comparison below.
  const bool typed =
      ReadPassword(*m_pOld, request.account.szPassword, sizeof request.account.szPassword) &
      ReadPassword(*m_pNew, request.szNewPassword, sizeof request.szNewPassword) &
      ReadPassword(*m_pRepeat, repeated, sizeof repeated);
  // Compares the full width of the field, including whatever follows the terminator, so both
  // buffers must have the same size and be filled in the same manner.
  const bool same = std::memcmp(repeated, request.szNewPassword, sizeof repeated) == 0;
  // Wiped before the branch, which covers the refusal and the sending path alike.
  WipeBytes(repeated, sizeof repeated);
  if (!typed || !same) {
    WipeBytes(&request, sizeof request);
    ClearPasswords();
    // A missing entry is named in preference to a mismatch, because an empty field usually causes
    // a mismatch as well.
    Refuse(typed ? kPasswordsDifferText : kNoPasswordText);
    return FALSE;
  }
  return SendRecord(tradectrl::kChangePassword, &request, sizeof request);
}

bool CZylWnd_ChangePassword::IsOwnRequest(int requestCode) const {
  return requestCode == tradectrl::kChangePassword;
}

void CZylWnd_ChangePassword::OnAnswer(int /*requestCode*/, int /*accountIndex*/) {
  ShowAnswer(ReadAccountFormAnswer(TradeCtrlChannel(), Answering()));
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

// Checks for a repayment still awaited before it touches the entries, then needs a readable amount
// above zero.
BOOL CZylWnd_DirectFun::SendRepayment() {
  if (RefusedWhileAwaited(tradectrl::kMarginRepay)) return FALSE;
  if (!GetCtrlGroup().UpdateData(TRUE) || m_dAmount <= 0) {
    Refuse(kBadAmountText);
    return FALSE;
  }
  tagReq_Fun1821 request{};
  if (const tagAns_Fun1020_Ext* account = CurrentAccount()) request.account = AccountBlock(*account);
  // An entry of 150.50 is sent as 1505000.
  request.llAmount = Scaled(m_dAmount);
  return SendRecord(tradectrl::kMarginRepay, &request, sizeof request);
}

bool CZylWnd_DirectFun::IsOwnRequest(int requestCode) const { return requestCode == tradectrl::kMarginRepay; }

void CZylWnd_DirectFun::OnAnswer(int /*requestCode*/, int /*accountIndex*/) {
  ShowAnswer(ReadAccountFormAnswer(TradeCtrlChannel(), Answering()));
}

// ---- CZylWnd_ACCCodeInfo -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWnd_ACCCodeInfo, CWnd)

BEGIN_MESSAGE_MAP(CZylWnd_ACCCodeInfo, CZylWnd_TradeForm)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
// The order must match the values array in ShowMoney, which fills the rows by the same index.
constexpr const char* kAssetLabels[] = {"可用资金:", "资产总值:", "浮动盈亏:", "冻结资金:"};
}

int CZylWnd_ACCCodeInfo::OnCreate(LPCREATESTRUCT create) {
  CZylWnd_TradeForm::OnCreate(create);
  SetTitle("资产信息");
  // The rows are reached through the stored pointers, so they all get the id 0.
  for (std::size_t index = 0; index < std::size(kAssetLabels); ++index)
    m_pValues[index] = AddItemRow(kAssetLabels[index], "", 0, kZylCtrlGroupReadOnly);
  return 0;
}

// The base form takes the new record first, as RequestAssets works from the current account. The
// old figures are blanked before the request, so they do not stand beside the new account while
// its answer is due.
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

// Figures count as known only with at least one record and a successful head. Otherwise the record
// is reset, and the rows turn blank instead of showing 0.00.
void CZylWnd_ACCCodeInfo::OnAnswer(int requestCode, int accountIndex) {
  tagTradeAnsHead head{};
  tagAns_Fun1023_Money money{};
  m_bMoney = ReadAnswer(requestCode, accountIndex, 0, &head, sizeof money, &money, 1) >= 1 && AnswerSucceeded(head);
  m_money = m_bMoney ? money : tagAns_Fun1023_Money{};
  m_road.Status(m_bMoney ? kStatusAnswered : kStatusFailed, win::FieldText(head.szMessage).c_str());
  ShowMoney();
}

void CZylWnd_ACCCodeInfo::ShowMoney() {
  // The rows are created together in OnCreate, so testing the first is enough to tell whether they
  // exist.
  if (!m_pValues[0]) return;
  const double values[] = {m_money.dAvailable, m_money.dTotal, m_money.dProfit, m_money.dFrozen};
  for (std::size_t index = 0; index < std::size(values); ++index)
    m_pValues[index]->text = m_bMoney ? FigureText("%.2f", values[index]) : "";
  Invalidate();
}
