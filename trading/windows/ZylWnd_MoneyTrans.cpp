/*
 * Sends two kinds of money request from one form: a transfer between two of the session's fund
 * accounts and a collection for a single account. The session's function code decides which rows
 * show and which record is filled. SendTransfer checks the form, fills the record, takes the
 * payer's password straight into it and passes it to ConfirmAndSend, which asks the user, sends
 * and then wipes the typed passwords. Answers return through OnZylProcessor to ShowTransferAnswer,
 * and those still awaited when the window goes are handed to the function view. A new request is
 * refused while one is pending.
 */
#include "windows/ZylWnd_MoneyTrans.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "road/KestroFunView.h"
#include "road/OrderSteps.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/textfield.h"
#include "windows/CustomerData.h"
#include "windows/OrderWndSupport.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::transfer;

namespace kestro::transfer {
namespace {

constexpr char kTransferKind = 'O';
constexpr char kTransferMemo[] = "Zylmar台账转账";
constexpr char kCollectionMemo[] = "Zylmar台账归集";
// Indexed by the choice's entry, in the same order as the codes in kCurrencyEntries. A further
// currency also needs the clamps to 0..2 widened, here in CurrencyCode and in ConfirmationText.
constexpr const char* kCurrencyNames[] = {"人民币", "港币", "美元"};
constexpr char kCurrencyEntries[] = "'0'-人民币;'1'-港币;'2'-美元;";
constexpr char kIndent[] = "　　";

// The codes follow one another from kRenminbi, so entry 1 gives the code after it. The clamp turns
// -1 into entry 0 and 5 into entry 2, so the result is one of the three offered codes.
char CurrencyCode(int entry) { return static_cast<char>(tradectrl::kRenminbi + std::clamp(entry, 0, 2)); }

// A stored password into a request field: at most the field less its NUL, never through a copy of its own.
template <std::size_t N, std::size_t M>
void CopyPassword(char (&field)[N], const char (&password)[M]) {
  // The length is bounded by both arrays, so a password filling its source without a NUL is not
  // read past its end. No NUL is written: the field must be zeroed beforehand, and its last byte
  // then stays the terminator.
  std::memcpy(field, password, strnlen(password, std::min(N - 1, M)));
}

}  // namespace

void FillTransfer(const tagAns_Fun1020_Ext& payer, const tagAns_Fun1020_Ext& receiver, char currency,
                  const char* password, double amount, tagReq_Fun1007& request) {
  // Must come first: the password copies below write no NUL of their own, and fields not set here
  // are to go out as zero.
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(payer, request.account);
  request.cKind = kTransferKind;
  request.cCurrency = currency;
  // May be null; SendTransfer passes null and has the field filled afterwards by
  // TakePayerPassword.
  if (password) std::memcpy(request.szPassword, password, strnlen(password, sizeof request.szPassword - 1));
  win::CopyToField(request.szToFundAccount, win::FieldText(receiver.szFundAccount));
  win::CopyToField(request.szToRoute, win::FieldText(receiver.szRoute));
  // The receiving side is covered by the password in its account record, which is why the form
  // hides the row for typing it.
  CopyPassword(request.szToStoredPassword, receiver.szPassword);
  win::CopyToField(request.szMemo, kTransferMemo);
  request.dAmount = amount;
}

void FillCollection(const tagAns_Fun1020_Ext& account, char currency, const char* password,
                    tagReq_Fun1008& request) {
  // Zeroed first for the same reason as in FillTransfer: the password copy relies on the zeros
  // behind it.
  explicit_bzero(&request, sizeof request);
  CopyAccountBlock(account, request.account);
  request.cCurrency = currency;
  if (password) std::memcpy(request.szPassword, password, strnlen(password, sizeof request.szPassword - 1));
  win::CopyToField(request.szMemo, kCollectionMemo);
}

// Works from its arguments alone and touches no window. The amount is named only for a transfer,
// since the collection's form has no visible amount row and its request carries no amount from
// here.
std::string ConfirmationText(int function, int currency, double amount) {
  const bool transfer = function == kTransferFunction;
  const int entry = std::clamp(currency, 0, 2);
  // In the collection's confirmation only the first currency's name is a language text.
  const std::string name = transfer || entry == 0 ? Lng(kCurrencyNames[entry]) : kCurrencyNames[entry];
  std::string text = Lng(transfer ? "请确信您的台账转账" : "请确信您的台账归集") + "。\n" + kConfirmRule + "\n" +
                     kIndent + "币种: " + name;
  if (transfer) {
    char line[64];
    // Two decimals are printed, so 1234.5 reads 1234.50; the size given cuts a number too long for
    // the line instead of overrunning it.
    std::snprintf(line, sizeof line, "\n%s金额: %.2f", kIndent, amount);
    text += line;
  }
  return text + "\n" + kConfirmRule;
}

// Both request kinds are read into the same answer record; the request code picks only the leading
// text. On success that text is followed by a colon and the serial, on a refusal the result is the
// server's message cut to 60 bytes.
KeptAnswer ReadTransferAnswer(ordwin::RequestChannel& channel, const ordwin::AwaitedRequest& request) {
  constexpr std::size_t kTextMost = 60;
  tagTradeAnsHead head{};
  tagAns_Fun1007 answer{};
  ordwin::ReadAnswerOf(channel, request, 0, &head, sizeof answer, &answer, 1);
  if (!IsAnswerSucceeded(head)) return {false, win::FieldText(head.szMessage).substr(0, kTextMost)};
  const char* lead = request.requestCode == tradectrl::kLedgerTransfer ? "委托请求已发，合同号" : "资金归集请求成功。";
  return {true, Lng(lead) + ":" + win::FieldText(answer.szSerial)};
}

// No test of the request code is given, unlike the customer data form's: both kinds this window
// sends are read by the same function, so there is nothing to sort out.
const KeptKind kKeptTransfer{nullptr, ReadTransferAnswer, nullptr};

}  // namespace kestro::transfer

namespace {

constexpr int kBankPanelWndType = 51;
constexpr short kTransferAccountIndex = 0;
constexpr double kTransferAmountStep = 100.0;
constexpr char kTransferNoPasswordText[] = "密码输入不能为空";

// The form's geometry (a: PromptHeight).
constexpr int kTransferRowsTop = 40;
constexpr int kTransferLabelLeft = 16;
constexpr int kTransferRowGap = 20;
constexpr int kTransferButtonHeight = 24;
constexpr COLORREF kTransferShadowColour = 0xC8C8C8;

// One row of the form for both functions; BuildForm chooses between the two labels and derives the
// row's visibility from the second.
struct TransferFormRow {
  const char* label;
  const char* collectionLabel;  // null: the row is hidden in the collection
  UINT id;
  DWORD style;
};
using TransferWnd = CZylWnd_MoneyTrans;
// The order here is the order on screen and in m_rows. BuildForm binds variables by id, not by
// position, so a row can be moved without touching it.
constexpr TransferFormRow kTransferFormRows[] = {
    {"转出账号:", "资金账号", TransferWnd::kPayerId, kZylCtrlGroupChoice},
    {"转出密码:", "资金密码", TransferWnd::kPayerPasswordId, kZylCtrlGroupPassword},
    {"转入账号:", nullptr, TransferWnd::kReceiverId, kZylCtrlGroupChoice},
    {"转入密码:", nullptr, TransferWnd::kReceiverPasswordId, kZylCtrlGroupPassword},
    {"    币种:", "    币种:", TransferWnd::kCurrencyId, kZylCtrlGroupChoice},
    {"转账金额:", nullptr, TransferWnd::kAmountId, kZylCtrlGroupNumber},
};

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_MoneyTrans, CKestro_FormWnd)

BEGIN_MESSAGE_MAP(CZylWnd_MoneyTrans, CKestro_FormWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CZylWnd_MoneyTrans::CZylWnd_MoneyTrans() : CKestro_FormWnd(kBankPanelWndType, {kTransferId, kResetId}) {}

CZylWnd_MoneyTrans::~CZylWnd_MoneyTrans() = default;

// The base class goes first, and the fonts are made before ResetFromSession can build items that
// are given their addresses.
int CZylWnd_MoneyTrans::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_FormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  MakeTitleFont(m_fontTitle);
  MakeSettingsFont(m_fontPrompt, CurrentSettings().m_fontPrompt);
  return 0;
}

// Read from the session at each call and not stored, so a rebuilt form follows the session's
// present function code; 0 without a session.
int CZylWnd_MoneyTrans::Function() const {
  const CZylWnd_TreeGroup* session = GetCurSession();
  return session ? session->m_nFunctionCode : 0;
}

// Also serves the reset button. The items must exist before LayoutForm places them and before
// LoadAccounts writes the entries into the two account choices.
void CZylWnd_MoneyTrans::ResetFromSession() {
  ShowBannerStatus();
  BuildForm();
  LayoutForm();
  if (CZylWnd_TreeGroup* session = GetCurSession()) LoadAccounts(*session);
  kestro::FocusIfActive(*this);
}

void CZylWnd_MoneyTrans::BuildForm() {
  m_form = std::make_unique<CZylCtrlGroup>(this);
  m_rows.clear();
  const bool collection = Function() == kCollectionFunction;
  const std::string title = Lng(customer::CatalogueName(Function()).c_str());
  AddShadowedTitle(title, &m_fontTitle, CurrentSettings().m_clrTitleSystem, kTransferShadowColour);
  for (const TransferFormRow& row : kTransferFormRows) {
    // The casts give the branches one type, as the amount is a double and the others are not. The
    // password rows are bound to nothing; their text is fetched with GetPasswordText when it is
    // needed.
    void* data = row.id == kPayerId      ? static_cast<void*>(&m_nPayer)
                 : row.id == kReceiverId ? static_cast<void*>(&m_nReceiver)
                 : row.id == kCurrencyId ? static_cast<void*>(&m_nCurrency)
                 : row.id == kAmountId   ? static_cast<void*>(&m_dAmount)
                                         : nullptr;
    const char* label = collection && row.collectionLabel ? row.collectionLabel : row.label;
    ZylCtrlGroup_Item* labelItem = m_form->AddCtrl(label, this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontPrompt);
    ZylCtrlGroup_Item* input =
        m_form->AddCtrl("", this, row.id, 0, 0, row.style, row.id == kAmountId ? kAmountDecimals : 0, data, 0,
                        &m_fontPrompt);
    // The receiver's password row is hidden in both functions. In the collection the receiver and
    // the amount go too, leaving account, password and currency. Hidden items still exist, so Item
    // finds them and WipePasswords can clear both password rows.
    input->visible = row.id != kReceiverPasswordId && !(collection && !row.collectionLabel);
    m_rows.emplace_back(input, labelItem);
  }
  Item(kCurrencyId)->text = transfer::kCurrencyEntries;
  ZylCtrlGroup_Item* amount = Item(kAmountId);
  amount->minValue = 0.0;
  // 100.0 * 100 = 10000 units, so with two decimals one step is 100.00.
  amount->step = kTransferAmountStep * 100;  // in units of the last decimal
  amount->stepToMinimum = true;
  m_reset = m_form->AddCtrl(Lng("重置").c_str(), this, kResetId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0,
                            &m_fontPrompt);
  m_transfer = m_form->AddCtrl(Lng("转账").c_str(), this, kTransferId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0,
                               &m_fontPrompt);
  // Carries the bound variables into the items, so whatever they hold from before a rebuild is
  // shown again unless the caller has cleared it.
  m_form->UpdateData(FALSE);
  m_form->SetFocusItem(Item(kPayerPasswordId), 0);
}

void CZylWnd_MoneyTrans::LayoutForm() {
  if (!m_form || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int a = PromptHeight();
  LayoutTitle(client);
  const int left = client.left + kTransferLabelLeft;
  // With a = 12 this is 16 + 6 + 10 + 48 = 80, so the inputs run from 80 to 224.
  const int inputLeft = left + a / 2 + 10 + 8 * (a / 2);
  int y = client.top + kTransferRowsTop;
  for (auto& [input, label] : m_rows) {
    label->rect = CRect(left, y, left + 4 * a, y + a);
    input->rect = CRect(inputLeft, y - 2, inputLeft + 12 * a, y + a + 4);
    label->visible = input->visible;
    // Hidden rows take no space. With a = 12 the step is 32: a transfer's five rows stand at 40,
    // 72, 104, 136 and 168 with the buttons at 200, a collection's three at 40, 72 and 104 with
    // the buttons at 136.
    if (input->visible) y += a + kTransferRowGap;
  }
  // With a = 12 this is 16 + 54 + 60 + 20 = 150: the reset button spans 80 to 150, the transfer
  // button 162 to 232.
  const int resetRight = left + 9 * (a / 2) + 5 * a + 20;
  m_reset->rect = CRect(inputLeft, y, resetRight, y + kTransferButtonHeight);
  m_transfer->rect = CRect(resetRight + a, y, resetRight + a + 5 * a + 10, y + kTransferButtonHeight);
  Invalidate();
}

void CZylWnd_MoneyTrans::LoadAccounts(CZylWnd_TreeGroup& session) {
  auto accounts = std::make_unique<HolderHandOver>(session, HolderFilter::kAll, true);
  // An empty list is dropped, and the former list and choice stay as they are.
  if (accounts->Count() == 0) return;
  m_nPayer = 0;
  m_accounts = std::move(accounts);
  const std::string entries = fund::AccountEntries(*m_accounts);
  if (!m_form) return;
  // Both choices get the same entries in the same order; SendTransfer relies on that when it
  // compares the two indexes to find a transfer to the same account.
  for (const UINT id : {kPayerId, kReceiverId}) {
    Item(id)->text = entries;
    m_form->RefreshItem(Item(id));
  }
  m_form->UpdateData(FALSE);
  Invalidate();
}

// A focus id of 0 leaves the focus where it is. It returns nothing, which lets SendTransfer end
// with it in a return statement.
void CZylWnd_MoneyTrans::Refuse(const char* text, UINT focusId) {
  CZylResource::ZylMessageBox(this, Lng(text).c_str(), "", MB_OK);
  if (focusId) m_form->SetFocusItem(Item(focusId), 1);
}

void CZylWnd_MoneyTrans::SendTransfer() {
  if (!m_form) return;
  // Tested before the form is read, and again in ConfirmAndSend, because a request can be sent
  // while the question is open.
  if (IsPending()) {
    Status(kStatusFailed, Function() == kCollectionFunction ? tradectrl::kLedgerCollection : tradectrl::kLedgerTransfer,
           kOrderPendingText);
    return;
  }
  // UpdateData fails on input it cannot read. An empty amount counts as read all the same, so the
  // refusal it can meet below is the one about the size, not the one about an invalid amount.
  const bool amountRead = m_form->UpdateData(TRUE) != FALSE || Item(kAmountId)->text.empty();
  const tagAns_Fun1020_Ext* payer = m_accounts ? m_accounts->At(m_nPayer) : nullptr;
  if (!payer) return Refuse(kNoAccountText, 0);
  const int function = Function();
  // Tied to the row's visibility, so a collection, whose amount is hidden, is not held up by it.
  if (Item(kAmountId)->visible && (!amountRead || m_dAmount <= kLeastAmount))
    return Refuse(amountRead ? "转账金额应大于0" : "转账金额无效", kAmountId);
  char currency = transfer::CurrencyCode(m_nCurrency);
  if (function == kTransferFunction) {
    // The order matters: a negative index means no choice, the comparison catches one account on
    // both sides, and only then is the record looked up.
    if (m_nReceiver < 0) return Refuse("没有选择目标资金账号", 0);
    if (m_nReceiver == m_nPayer) return Refuse("转入转出账号相同", kReceiverId);
    const tagAns_Fun1020_Ext* receiver = m_accounts->At(m_nReceiver);
    if (!receiver) return Refuse("没有选择目标资金账号", 0);
    WipedRecord<tagReq_Fun1007> request;
    FillTransfer(*payer, *receiver, currency, nullptr, m_dAmount, request.value);
    // Must follow FillTransfer, which zeroes the whole record and would erase the password.
    // Written directly into the request, it leaves no further copy in this function, and the other
    // checks are passed before it is fetched.
    if (!TakePayerPassword(request.value.szPassword, sizeof request.value.szPassword)) return;
    ConfirmAndSend(tradectrl::kLedgerTransfer, *payer, &request.value, sizeof request.value);
  } else if (function == kCollectionFunction) {
    WipedRecord<tagReq_Fun1008> request;
    FillCollection(*payer, currency, nullptr, request.value);
    if (!TakePayerPassword(request.value.szPassword, sizeof request.value.szPassword)) return;
    ConfirmAndSend(tradectrl::kLedgerCollection, *payer, &request.value, sizeof request.value);
  }
}

bool CZylWnd_MoneyTrans::TakePayerPassword(char* field, int size) {
  // A length of 0 means that nothing was typed; the user is told so and the focus goes back to the
  // password.
  if (m_form->GetPasswordText(Item(kPayerPasswordId), field, size) > 0) return true;
  Refuse(kTransferNoPasswordText, kPayerPasswordId);
  return false;
}

bool CZylWnd_MoneyTrans::ConfirmAndSend(int requestCode, const tagAns_Fun1020_Ext& payer, const void* record,
                                        int size) {
  // The record was filled before this, so entries changed while the box is open do not alter what
  // is sent.
  const std::string question = ConfirmationText(Function(), m_nCurrency, m_dAmount);
  // A transfer confirmed again while its question is up asks nothing.
  const std::optional<ordwin::ConfirmedSends::Question> asked = m_confirmed.Ask();
  if (!asked || CZylResource::ZylMessageBox(this, question.c_str(), Lng("确信吗?").c_str(),
                                            MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return false;
  // One sent on another confirmation since the question was asked, answered or not, keeps this Yes from sending.
  if (IsPending() || !m_confirmed.Take(*asked)) {
    // A status is given only for a request still pending; if the other one has been answered
    // meanwhile, its own answer has been shown.
    if (IsPending()) Status(kStatusFailed, requestCode, kOrderPendingText);
    WipePasswords();
    return false;
  }
  CKestro_FunView* view = GetFunView();
  const bool sent =
      view && SendTradeRequest(*view, m_awaited, payer, kTransferAccountIndex, requestCode, record, size);
  // Done whether or not the request went out, so each confirmed attempt needs the password typed
  // again.
  WipePasswords();
  return sent;
}

void CZylWnd_MoneyTrans::WipePasswords() {
  m_form->WipePassword(Item(kPayerPasswordId));
  m_form->WipePassword(Item(kReceiverPasswordId));
}

void CZylWnd_MoneyTrans::ShowTransferAnswer(const ordwin::AwaitedRequest& request) {
  CKestro_FunView* view = GetFunView();
  if (!view) return;
  view->SetRequestStatus(kStatusDone, request.requestCode, nullptr);
  const KeptAnswer answer = ReadTransferAnswer(*view, request);
  view->SetRequestStatus(kStatusDone, request.requestCode, answer.text.c_str());
  // The box depends on a setting, while the status line has the text in either case.
  if (CurrentSettings().m_bShowAnswerBox)
    CZylResource::ZylMessageBox(this, answer.text.c_str(), Lng("委托信息").c_str(), MB_OK | MB_ICONINFORMATION);
  // A refused request leaves the amount in place for another try. An accepted one sets it to 0,
  // which SendTransfer refuses, so the same transfer cannot be repeated without entering an amount
  // again.
  if (!answer.accepted || !m_form) return;
  m_dAmount = 0.0;
  m_form->UpdateData(FALSE);
  m_form->SetFocusItem(Item(kPayerId), kestro::ItsWindowIsActive(*this));
}

void CZylWnd_MoneyTrans::OnDestroy() {
  // The requests leave m_awaited here and are passed on with kKeptTransfer, so their answers can
  // still be read by ReadTransferAnswer once this window has gone.
  KeepOrdersInFlight(GetFunView(), m_awaited.TakeAll(), kKeptTransfer);
  CKestro_FormWnd::OnDestroy();
}

void CZylWnd_MoneyTrans::CheckTimeOuts() {
  // Without a function view nothing is given up; the requests stay in m_awaited for a later call.
  if (CKestro_FunView* view = GetFunView()) fund::GiveUpOverdue(*view, m_awaited);
}

LRESULT CZylWnd_MoneyTrans::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case static_cast<int>(kProcessorAnswer): {
      const ordwin::AwaitedRequest request = m_awaited.Answered(param);
      // Not one of this form's requests: 0 reports the answer as not taken.
      if (!request) return 0;
      ShowTransferAnswer(request);
      return 1;
    }
    case static_cast<int>(kTransferId): SendTransfer(); return 1;
    case static_cast<int>(kResetId):
      // Cleared before the rebuild, because BuildForm shows these variables as it finds them. The
      // payer goes back to the first account in LoadAccounts when the session has any.
      m_dAmount = 0.0;
      m_nCurrency = 0;
      ResetFromSession();
      return 1;
    default: return CKestro_FormWnd::OnZylProcessor(code, param);
  }
}

BOOL CZylWnd_MoneyTrans::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  if (m_form && id == kZylCtrlGroupEditId && notification == EN_CHANGE) {
    const ZylCtrlGroup_Item* focus = m_form->GetFocusItem();
    // The edits share one control id, so the focused item tells whether the amount was the one
    // changed. Only the variable is corrected here, not the text.
    if (focus && focus->id == kAmountId && m_dAmount < 0) m_dAmount = 0;
    return TRUE;
  }
  return CKestro_FormWnd::OnCommand(wParam, lParam);
}

bool CZylWnd_MoneyTrans::AmountKey(const MSG& msg) {
  const ZylCtrlGroup_Item* focus = m_form->GetFocusItem();
  if (!focus || focus->id != kAmountId) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    // The typed amount is read at once, but the transfer is posted, so its boxes open after this
    // key has been dealt with.
    m_form->UpdateData(TRUE);
    PostMessage(WM_COMMAND, kTransferId, 0);
    return true;
  }
  // Characters above '9' but the step keys are no part of an amount.
  const auto c = static_cast<char>(msg.wParam);
  // True swallows the character. 'a' lies above '9' and is dropped, while the digits, '.' and '-'
  // lie at or below it and go on to the edit, as do '=' and '_'.
  return msg.message == WM_CHAR && c > '9' && c != '=' && c != '_';
}

// The base class has the first say; AmountKey sees only the keys it did not take.
bool CZylWnd_MoneyTrans::TakeKey(const MSG& msg) { return CKestro_FormWnd::TakeKey(msg) || AmountKey(msg); }
