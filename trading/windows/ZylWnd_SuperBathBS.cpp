#include "windows/ZylWnd_SuperBathBS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ordwin/OrdwinRoad.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "zylfc/ZylDataChannelCtrl.h"

using namespace kestro;
using namespace kestro::batch;

namespace {

constexpr int kProcessorEscBack = 32212;
constexpr int kProcessorShowNext = 20995;
constexpr int kWndTypeBatchPanel = 54;
constexpr UINT kTimeOutCheckMs = 3000;
constexpr int kVandDataQuote = 0x10000004;
constexpr int kCodeLength = 6;
constexpr char kModeEntries[] = "总量买入;总笔买入;总额买入;总量卖出;总笔卖出;";
constexpr const char* kModeTexts[] = {"总量买入", "总笔买入", "总额买入", "总量卖出", "总笔卖出"};
constexpr char kNoticeCaption[] = "提示";
constexpr char kTimeOutText[] = "请求响应超时...";
constexpr char kEmptyCodeText[] = "证券代码不能为空";
constexpr char kCannotSendText[] = "不能发送委托请求\n所设批量条件不合";
constexpr char kRule[] = "━━━━━━━━━━━━━━━━━";

// The labels of value A and value B by mode, and the price's by side.
struct ModeLabels {
  const char* valueA;
  const char* valueB;
  int decimalsA;
};
constexpr ModeLabels kModeLabels[] = {
    {"买入总量:", "单笔数量:", 0}, {"单笔数量:", "笔    数:", 0}, {"买入金额:", "单笔数量:", 2},
    {"卖出总量:", "单笔数量:", 0}, {"单笔数量:", "笔    数:", 0},
};

// The layout of the form: rows from y = 35, labels at x = 15, entries five characters further.
constexpr int kFirstRowTop = 35;
constexpr int kRowGap = 10;
constexpr int kLabelLeft = 15;
constexpr int kEntryGap = 30;
constexpr int kCharWidth = 12;
constexpr int kRowHeight = 20;
constexpr int kEntryWidth = 9 * kCharWidth;

CRect Row(int row, bool entry) {
  const int top = kFirstRowTop + row * (kRowHeight + kRowGap);
  const int left = entry ? kLabelLeft + 5 * kCharWidth + kEntryGap : kLabelLeft;
  return CRect(left, top, left + (entry ? kEntryWidth : 5 * kCharWidth), top + kRowHeight);
}

std::string PriceText(int scaledPrice) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%04ld", static_cast<long>(scaledPrice / kPriceScale),
                static_cast<long>(scaledPrice % kPriceScale));
  return text;
}

// The confirmation box's text for a plan.
std::string ConfirmationText(const SingleBatchPlan& plan, int mode, double valueA, const std::string& holder,
                             const std::string& code, const std::string& name, const BatchLimits& limits) {
  char text[1024];
  const char* modeText = kModeTexts[mode];
  const std::string price = PriceText(plan.scaledPrice);
  if (plan.mode == kCountBuy || plan.mode == kCountSell) {
    std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %d\n%s: %lld\n　　%s: %s\n%s", "请确信您的委托",
                  kRule, "股东代码", holder.c_str(), modeText, code.c_str(), name.c_str(), "单笔数量", plan.quantity,
                  "委托笔数", static_cast<long long>(plan.target), "价格", price.c_str(), kRule);
  } else if (plan.mode == kAmountBuy) {
    std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %.2f\n%s: %d\n　　%s: %s\n%s\n%s%d%s",
                  "请确信您的委托", kRule, "股东代码", holder.c_str(), modeText, code.c_str(), name.c_str(), "委托总额",
                  valueA, "单笔数量", plan.quantity, "价格", price.c_str(), kRule, "共需约发送", plan.orderCount,
                  "次请求");
  } else {
    std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %lld\n%s: %d\n　　%s: %s\n%s\n共需发送%d次请求",
                  "请确信您的委托", kRule, "股东代码", holder.c_str(), modeText, code.c_str(), name.c_str(), "委托总量",
                  static_cast<long long>(plan.target), "单笔数量", plan.quantity, "价格", price.c_str(), kRule,
                  plan.orderCount);
  }
  std::string confirmation = text;
  if (plan.overLimit) {
    std::snprintf(text, sizeof text, "\n委托笔数大于系统限制值%d, 本次只发送%d笔...", limits.batchMaxCount,
                  limits.batchMaxCount);
    confirmation += text;
  }
  return confirmation;
}

// The text of an edit, at most its first characters.
std::string EditText(const CWnd& edit, int limit) {
  char text[33]{};
  edit.GetWindowText(text, std::min<int>(sizeof text, limit + 1));
  return text;
}

BatchLimits CurrentLimits() {
  const KestroSettings& settings = CurrentSettings();
  return {settings.m_nBatchMin, settings.m_nBatchMax, settings.m_nBatchMaxCount};
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SuperBathBS, CKestro_TradeWnd)

BEGIN_MESSAGE_MAP(CZylWnd_SuperBathBS, CKestro_TradeWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylWnd_SuperBathBS::OnGroupCommand)
ON_MESSAGE(ordwin::kProcessorMessage, &CZylWnd_SuperBathBS::OnProcessorMessage)
END_MESSAGE_MAP()

CZylWnd_SuperBathBS::CZylWnd_SuperBathBS() { m_dValueB = CurrentSettings().m_nBatchMin; }

CZylWnd_SuperBathBS::~CZylWnd_SuperBathBS() = default;

int CZylWnd_SuperBathBS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_TradeWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_code.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, Row(3, true), this, kCodeId);
  m_code.LimitText(kCodeLength);
  BuildForm();
  SetTimer(kTimerTimeOut, kTimeOutCheckMs, nullptr);
  return 0;
}

void CZylWnd_SuperBathBS::BuildForm() {
  const char* labels[] = {"批量方式:", "股东代码:", "资金账号:", "证券品种:"};
  for (int row = 0; row < 4; ++row) m_form.AddCtrl(labels[row], nullptr, 0, 0, 0, kZylCtrlGroupLabel)->rect = Row(row, false);
  m_form.AddCtrl(kModeEntries, nullptr, kModeId, 0, 0, kZylCtrlGroupChoice, 0, &m_nMode)->rect = Row(0, true);
  m_form.AddCtrl("", nullptr, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccount)->rect = Row(1, true);
  const UINT values[] = {kValueAId, kValueBId, kPriceId};
  double* members[] = {&m_dValueA, &m_dValueB, &m_dPrice};
  for (int i = 0; i < 3; ++i) {
    m_form.AddCtrl("", nullptr, 0, 0, 0, kZylCtrlGroupLabel)->rect = Row(4 + i, false);
    ZylCtrlGroup_Item* item = m_form.AddCtrl("", nullptr, values[i], 0, 0, kZylCtrlGroupNumber, 2, members[i]);
    item->rect = Row(4 + i, true);
  }
  m_form.AddCtrl("", nullptr, kOrderId, 0, 0, kZylCtrlGroupButton)->rect = Row(7, false);
  m_form.AddCtrl("重置", nullptr, kResetId, 0, 0, kZylCtrlGroupButton)->rect = Row(7, true);
}

// The value labels, decimals and the order button of the mode.
void CZylWnd_SuperBathBS::ShowModeLabels() {
  const ModeLabels& labels = kModeLabels[m_nMode];
  const auto& items = m_form.Items();
  int valueRow = 0;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    ZylCtrlGroup_Item& label = *items[i];
    if (label.id != 0 || !items[i + 1]->IsNumber()) continue;
    const char* texts[] = {labels.valueA, labels.valueB, Side() == 'B' ? "买入价格:" : "卖出价格:"};
    label.text = texts[valueRow];
    const int decimals = valueRow == 0 ? labels.decimalsA : valueRow == 1 ? 0 : 2;
    items[i + 1]->decimals = decimals;
    items[i + 1]->step = decimals == 0 ? kLot : 1;
    ++valueRow;
  }
  m_form.FindItem(kOrderId)->text = Side() == 'B' ? "买入" : "卖出";
  m_form.UpdateData(FALSE);
  if (GetSafeHwnd()) Invalidate();
}

void CZylWnd_SuperBathBS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  m_run.Stop();
  m_pending.Clear();
  m_nMode = std::clamp(session->m_nFunctionCode - kTotalBuy, 0, 4);
  m_dValueA = 0;
  m_dValueB = (Function() == kCountBuy || Function() == kCountSell) ? 1 : CurrentSettings().m_nBatchMin;
  m_accounts = std::make_unique<HolderHandOver>(*session, HolderFilter::kNonCredit, false);
  FillAccounts();
  ShowModeLabels();
  m_code.SetWindowText(session->m_strStockCode.GetString());
  m_code.SetFocus();
  EnterStock();
}

void CZylWnd_SuperBathBS::FillAccounts() {
  std::string entries;
  for (int i = 0; i < m_accounts->Count(); ++i) {
    const tagAns_Fun1020_Ext& record = *m_accounts->At(i);
    if (record.szHolder[0]) entries += win::FieldText(record.szHolder) + "       ";
    entries += win::FieldText(record.szFundAccount) + ";";
  }
  m_nAccount = 0;
  ZylCtrlGroup_Item* accounts = m_form.FindItem(kAccountId);
  accounts->text = entries;
  m_form.RefreshItem(accounts);
}

const tagAns_Fun1020_Ext* CZylWnd_SuperBathBS::ChosenAccount() const {
  return m_accounts ? m_accounts->At(m_nAccount) : nullptr;
}

void CZylWnd_SuperBathBS::EnterStock() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  m_strStock = TypedCode();
  session->m_strStockCode = m_strStock.c_str();
  if (m_strStock.empty()) return;
  m_Quote = VandQuote{};
  const LONG found = CZylDataChannelCtrl::GetResourceData(kVandDataName, kVandDataQuote,
                                                          reinterpret_cast<WPARAM>(m_strStock.c_str()), 0,
                                                          reinterpret_cast<char*>(&m_Quote), sizeof m_Quote, nullptr);
  if (found < 0) m_Quote = VandQuote{};
  const std::optional<MarketBoard> market = AccountMarket(m_Quote.nKind, m_Quote.nBoardWord, m_strStock);
  if (!market) return;
  if (found >= 0) {
    const double last = m_Quote.dPrices[17] > 0 ? m_Quote.dPrices[17] : m_Quote.dPrices[13];
    m_dPrice = last;
    session->m_strStockName = win::FieldText(m_Quote.szName).c_str();
    m_form.UpdateData(FALSE);
  }
  ChooseAccount(*market);
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  if (!account) return;
  FillAvailableRequest(*account, m_strStock.c_str(), m_available.value);
  if (SendTradeRequest(*GetFunView(), *account, static_cast<short>(m_nAccount), tradectrl::kAvailable,
                       &m_available.value, sizeof m_available.value))
    m_pending.Sent(tradectrl::kAvailable);
}

std::string CZylWnd_SuperBathBS::TypedCode() const { return EditText(m_code, kCodeLength); }

void CZylWnd_SuperBathBS::ChooseAccount(const MarketBoard& wanted) {
  const tagAns_Fun1020_Ext* current = ChosenAccount();
  const std::string fund = current ? win::FieldText(current->szFundAccount) : std::string();
  for (int i = 0; i < m_accounts->Count(); ++i) {
    const tagAns_Fun1020_Ext& record = *m_accounts->At(i);
    if (record.cMarket == wanted.market && record.cBoard == wanted.board &&
        (fund.empty() || win::FieldText(record.szFundAccount) == fund))
      m_nAccount = i;
  }
  m_form.UpdateData(FALSE);
}

void CZylWnd_SuperBathBS::Refuse(const std::string& text, UINT focusId) {
  ::MessageBox(GetSafeHwnd(), text.c_str(), kNoticeCaption, MB_ICONEXCLAMATION);
  m_form.SetFocusItem(m_form.FindItem(focusId), 1);
}

void CZylWnd_SuperBathBS::Confirm() {
  CZylWnd_TreeGroup* session = GetCurSession();
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  if (!session || !GetFunView()) return;
  if (!m_form.UpdateData(TRUE)) return;  // an entry the item refused: its value is kept, nothing is sent
  m_strStock = TypedCode();
  if (m_strStock.empty() || !account) {
    Status(kStatusFailed, tradectrl::kOrder, kEmptyCodeText);
    return;
  }
  const BatchLimits limits = CurrentLimits();
  const auto planned = PlanSingleBatch(Function(), m_dValueA, m_dValueB, m_dPrice, limits);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    const UINT focus[] = {kValueAId, kValueBId, kPriceId};
    Refuse(refusal->text, focus[static_cast<int>(refusal->focus)]);
    return;
  }
  const SingleBatchPlan& plan = std::get<SingleBatchPlan>(planned);
  const std::string text = ConfirmationText(plan, m_nMode, m_dValueA, win::FieldText(account->szHolder), m_strStock,
                                            win::FieldText(m_Quote.szName), limits);
  if (::MessageBox(GetSafeHwnd(), text.c_str(), "确信吗?", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  const char kinds[] = {'B', 'E', 'F', 'B', 'E'};
  m_terms = OrderTerms{m_strStock.c_str(), Side(), 0, plan.scaledPrice, kinds[m_nMode], OrderTimeNow()};
  m_run.Begin();
  m_steps.emplace(plan, limits.batchMaxCount);
  if (!SendNext()) {
    ::MessageBox(GetSafeHwnd(), kCannotSendText, kNoticeCaption, MB_ICONQUESTION);
    m_run.Stop();
    FinishBatch(*session, m_run, 0);
  }
}

bool CZylWnd_SuperBathBS::SendNext() {
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  const std::optional<int> quantity = m_steps && account ? m_steps->Next() : std::nullopt;
  if (!quantity) return false;
  m_terms.stock = m_strStock.c_str();
  m_terms.quantity = *quantity;
  FillOrderRequest(*account, m_terms, m_order.value);
  const bool taken = SendTradeRequest(*GetFunView(), *account, static_cast<short>(m_nAccount), tradectrl::kOrder,
                                      &m_order.value, sizeof m_order.value);
  m_run.CountSend(taken);
  if (taken) m_pending.Sent(tradectrl::kOrder);
  return taken;
}

void CZylWnd_SuperBathBS::OnAnswer(LPARAM param) {
  const int code = HIWORD(param);
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  if (!account) return;
  if (code == tradectrl::kAvailable) {
    m_pending.Answered(code);
    GetFunView()->SetRequestStatus(kStatusDone, code, nullptr);
    return;
  }
  m_pending.Answered(code);
  m_run.CountAnswer(ReadOrderAnswer(*GetFunView(), account->nConnectID, static_cast<short>(LOWORD(param))).accepted);
  if (m_run.IsActive() && !SendNext()) FinishRun();
}

void CZylWnd_SuperBathBS::FinishRun() {
  m_run.Stop();
  ::MessageBox(GetSafeHwnd(), m_run.Summary("本次批量委托完成").c_str(), "委托信息", MB_ICONINFORMATION);
  m_steps.reset();
  if (CZylWnd_TreeGroup* session = GetCurSession()) FinishBatch(*session, m_run, 1);
  m_code.SetFocus();
  m_code.SetSel(0, kCodeLength);
}

void CZylWnd_SuperBathBS::CheckTimeOuts() {
  for (const int code : m_pending.Expire(CurrentSettings().m_nTimeOut)) Status(kStatusFailed, code, kTimeOutText);
}

void CZylWnd_SuperBathBS::Status(int state, int requestCode, const char* text) {
  if (CKestro_FunView* view = GetFunView()) view->SetRequestStatus(state, requestCode, text);
}

void CZylWnd_SuperBathBS::Reset() {
  m_dValueA = m_dValueB = m_dPrice = 0;
  m_form.UpdateData(FALSE);
  m_code.SetFocus();
}

void CZylWnd_SuperBathBS::Back() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  session->m_nNextWndType = kWndTypeBatchPanel;
  if (CKestro_FunView* view = GetFunView()) view->PostProcessor(kProcessorShowNext, reinterpret_cast<LPARAM>(session));
}

void CZylWnd_SuperBathBS::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOuts();
}

void CZylWnd_SuperBathBS::OnLButtonDown(UINT flags, CPoint point) { m_form.OnLButtonDown(flags, point); }

BOOL CZylWnd_SuperBathBS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT notification = HIWORD(wParam);
  if (id == kCodeId && notification == EN_KILLFOCUS) {
    EnterStock();
    return TRUE;
  }
  if (id == kZylCtrlGroupChoiceId && notification == CBN_SELCHANGE) {
    const ZylCtrlGroup_Item* focus = m_form.GetFocusItem();
    m_form.UpdateData(TRUE);
    if (focus && focus->id == kModeId) {
      if (CZylWnd_TreeGroup* session = GetCurSession()) session->m_nFunctionCode = Function();
      m_run.Stop();
      ShowModeLabels();
    }
    return TRUE;
  }
  return CKestro_TradeWnd::OnCommand(wParam, lParam);
}

LRESULT CZylWnd_SuperBathBS::OnGroupCommand(WPARAM wParam, LPARAM /*lParam*/) {
  if (wParam == kOrderId) Confirm();
  if (wParam == kResetId) Reset();
  return 0;
}

LRESULT CZylWnd_SuperBathBS::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CZylWnd_SuperBathBS::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case static_cast<int>(kProcessorAnswer): {
      const int request = HIWORD(param);
      if (!m_pending.IsPending(request) && !(request == tradectrl::kOrder && m_run.IsActive())) return 0;
      OnAnswer(param);
      return 1;
    }
    case kProcessorEscBack: Back(); return 1;
    case static_cast<int>(kOrderId): Confirm(); return 1;
    case static_cast<int>(kResetId): Reset(); return 1;
    default: return CKestro_TradeWnd::OnZylProcessor(code, param);
  }
}

BOOL CZylWnd_SuperBathBS::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    Back();
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_code.GetSafeHwnd()) {
    EnterStock();
    m_form.SetFocusItem(m_form.FindItem(kValueAId), 1);
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_form.GetFocusItem() &&
      m_form.GetFocusItem()->id == kPriceId) {
    Confirm();
    return TRUE;
  }
  return m_form.PreTranslateMessage(pMsg) || CKestro_TradeWnd::PreTranslateMessage(pMsg);
}

void CZylWnd_SuperBathBS::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameGradient(pDC, client);
  m_form.OnDraw(pDC);
}
