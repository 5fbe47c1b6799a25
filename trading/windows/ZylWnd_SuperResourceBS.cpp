/*
 * Collects a stock, quantity, start price and price step in the form and turns them into a ladder
 * of orders that goes out one at a time. The number entries are bound to the public fields:
 * UpdateData(TRUE) reads the form into them, UpdateData(FALSE) shows them, and the info panel is
 * rebuilt from the fields. Confirm plans the whole run and sends its first order; OnOrderAnswer
 * sends the rest. The session's function code decides between buying and selling wherever the side
 * matters.
 */
#include "windows/ZylWnd_SuperResourceBS.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"

using namespace kestro;
using namespace kestro::batch;

namespace {

constexpr int kWndTypeLadderPanel = 55;
constexpr BatchLists::SaveIds kResourceListIds{"SuperResourBS", 1, 2, 3, 4, 5, BatchLists::TabSaving::kIndex};
// Below 2,147,483,647, so a quantity up to this limit fits the int cast in Confirm.
constexpr double kQuantityMaximum = 200000000.0;
const CRect kInfoRect(250, 30, 406, 225);
constexpr int kTabTop = 275;
constexpr int kResourceListsTop = 300;
// Left 438 plus width 186 ends at 624; top 20 plus height 236 ends at 256, above the tab strip at
// 275.
const CRect kResourceBoardRect(438, 20, 438 + 186, 20 + 236);

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SuperResourceBS, CKestro_BatchListsWnd)

CZylWnd_SuperResourceBS::CZylWnd_SuperResourceBS()
    : CKestro_BatchListsWnd(kAccountId, kQuantityId, kWndTypeLadderPanel, kResourceListIds) {}

// Without a session, or with a function code other than kLadderSell, the window counts as a buy
// ladder, so callers need no session check.
int CZylWnd_SuperResourceBS::Function() const {
  const CZylWnd_TreeGroup* session = GetCurSession();
  return session && session->m_nFunctionCode == kLadderSell ? kLadderSell : kLadderBuy;
}

void CZylWnd_SuperResourceBS::BuildForm() {
  const char* labels[] = {"股东代码:", "资金账号:", "证券品种:", "", "", "价格位差:"};
  // These six labels must be added first: ResetFromSession reaches rows 3 and 4 as items 3 and 4
  // to write their side-dependent texts, which stay empty here.
  for (int row = 0; row < 6; ++row)
    m_form.AddCtrl(labels[row], nullptr, 0, 0, 0, kZylCtrlGroupLabel)->rect = FormRow(row, false);
  m_form.AddCtrl("", nullptr, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccount)->rect = FormRow(0, true);
  m_code.MoveWindow(FormRow(2, true));
  ZylCtrlGroup_Item* quantity = m_form.AddCtrl("", nullptr, kQuantityId, 0, 0, kZylCtrlGroupNumber, 0, &m_dQuantity);
  quantity->rect = FormRow(3, true);
  quantity->step = kLot;
  quantity->maxValue = kQuantityMaximum;
  // Two decimals apply until a picked price sets the stock's own number in OnPickedPrice.
  ZylCtrlGroup_Item* price = m_form.AddCtrl("", nullptr, kStartPriceId, 0, 0, kZylCtrlGroupNumber, 2, &m_dStartPrice);
  price->rect = FormRow(4, true);
  price->maxValue = kQuantityMaximum;
  ZylCtrlGroup_Item* step = m_form.AddCtrl("", nullptr, kStepId, 0, 0, kZylCtrlGroupNumber, 0, &m_dStep);
  step->rect = FormRow(5, true);
  // At least 1, since a step of 0 would leave no distance between the ladder's prices.
  step->minValue = 1;
  m_form.AddCtrl("下单", nullptr, kOrderId, 0, 0, kZylCtrlGroupButton)->rect = FormRow(6, false);
  m_form.AddCtrl("重置", nullptr, kResetId, 0, 0, kZylCtrlGroupButton)->rect = FormRow(6, true);
  m_info.Create(nullptr, "买卖信息", WS_CHILD | WS_VISIBLE, kInfoRect, this, kInfoId);
}

void CZylWnd_SuperResourceBS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  KeepAccounts(*session);
  const bool buy = Function() == kLadderBuy;
  m_form.Items()[3]->text = buy ? "买入数量:" : "卖出数量:";
  m_form.Items()[4]->text = buy ? "买入起价:" : "卖出起价:";
  // Clears the amounts of the previous set-up, so that the panel filled below cannot show them for
  // the new one.
  m_Available = tagAns_Fun1015{};
  // Lets the next push replace even a start price that is not 0.
  m_bStartFilled = false;
  SetUpLists();
  ShowCode(session->m_strStockCode.GetString());
  kestro::FocusIfActive(m_code);
  EnterStock();
  FillInfoPanel();
}

void CZylWnd_SuperResourceBS::OnStockFound(double price, bool newCode) {
  // The quantity survives a repeated look-up of the same code and is dropped only for a new one.
  if (newCode) m_dQuantity = 0;
  m_dStartPrice = price;
  m_form.UpdateData(FALSE);
}

void CZylWnd_SuperResourceBS::OnQuotePush(UINT push) {
  // Both conditions are needed: a price of 0 can be filled again after Reset, while a filled
  // price, say 10.50, is not overwritten by later pushes.
  if (m_dStartPrice != 0 && m_bStartFilled) return;
  m_bStartFilled = true;
  if (!RefreshQuote()) return;
  if (push == kPushQuote) {
    m_dStartPrice = PushedStartPrice(m_Quote);
    m_form.UpdateData(FALSE);
  } else {
    FillInfoPanel();
  }
}

void CZylWnd_SuperResourceBS::OnPickedPrice(double price) {
  m_dStartPrice = price;
  // The entry takes 0 to 4 decimals: a quote with 3 gives 3, one with 6 gives 4.
  m_form.FindItem(kStartPriceId)->decimals = std::clamp<int>(m_Quote.cDecimals, 0, 4);
  m_form.UpdateData(FALSE);
  FillInfoPanel();
}

bool CZylWnd_SuperResourceBS::SellsHoldings() const { return Function() != kLadderBuy; }

void CZylWnd_SuperResourceBS::TakeHeldShares(int shares) {
  m_dQuantity = shares;
  m_form.UpdateData(FALSE);
  FillInfoPanel();
  m_form.SetFocusItem(m_form.FindItem(kQuantityId), 1);
}

void CZylWnd_SuperResourceBS::OnAccountChosen() {
  ShowAccountInLists(false);
  EnterStock();
}

void CZylWnd_SuperResourceBS::OnEntryEdited() {
  TakeEditedEntry();  // a text the item refuses keeps its value: the panel shows the last one taken
  FillInfoPanel();
}

void CZylWnd_SuperResourceBS::LayOut(const CRect& client) {
  const CPoint origin = client.TopLeft();
  const CRect tab(origin + CSize(0, kTabTop), CSize(client.Width(), kListTabHeight));
  const CRect lists(origin + CSize(0, kResourceListsTop), client.BottomRight());
  CRect board = kResourceBoardRect;
  board.OffsetRect(origin);
  m_lists.Place(tab, lists, CZylDockViewTab::kStacked, board);
  // The panel may not have been created yet when the layout runs; it is shown only in ladder
  // layout 1.
  if (m_info.GetSafeHwnd()) m_info.ShowWindow(CurrentSettings().m_nLadderLayout == 1 ? SW_SHOW : SW_HIDE);
}

void CZylWnd_SuperResourceBS::OnDraw(CDC* pDC) {
  CKestro_BatchOrderWnd::OnDraw(pDC);
  const KestroSettings& settings = CurrentSettings();
  const bool buy = Function() == kLadderBuy;
  DrawTitle(pDC, BatchText(buy ? "挂单买入" : "挂单卖出"), buy ? settings.m_clrTitleBuy : settings.m_clrTitleSell,
            CPoint(20, 8));
}

void CZylWnd_SuperResourceBS::OnAvailableAnswer(const ordwin::AwaitedRequest& request) {
  if (!GetFunView()) return;
  // A failed read may leave older amounts in place, so they are zeroed before the panel is filled.
  if (!ReadAvailableAnswer(*GetFunView(), request.connectId, request.accountIndex, request.number, m_Available))
    m_Available = tagAns_Fun1015{};
  FillInfoPanel();
  m_form.SetFocusItem(m_form.FindItem(kQuantityId), kestro::ItsWindowIsActive(*this));
}

// Works from the fields, not from the texts in the form, so a caller handling typed input must
// take the entry into the fields first.
void CZylWnd_SuperResourceBS::FillInfoPanel() {
  if (!m_info.GetSafeHwnd()) return;
  m_info.ClearItems();
  LadderInfo info{};
  info.function = Function();
  info.funds = m_Available.dAvailable;
  info.shares = m_Available.nShares;
  info.bondInterest = m_Available.nBondInterest;
  info.startPrice = m_dStartPrice;
  info.step = static_cast<int>(m_dStep);
  info.quantity = m_dQuantity;
  // Without a found stock the preview gets no quote, rather than a record left from an earlier
  // stock.
  info.quote = m_bStockFound ? &m_Quote : nullptr;
  int line = 0;
  for (const PreviewLine& shown : LadderInfoLines(info)) {
    m_info.SetItemText(0, line, shown.label.c_str());
    m_info.SetItemText(1, line, shown.value.c_str());
    // The line count grows with the lines written, so a shorter preview shows no rows from a
    // longer one.
    m_info.m_nLineCount = ++line;
  }
}

void CZylWnd_SuperResourceBS::Confirm() {
  CZylWnd_TreeGroup* session = GetCurSession();
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  if (!session || !account || SaysBusy()) return;
  if (!m_form.UpdateData(TRUE)) return;  // an entry the item refused: its value is kept, nothing is sent
  if (!TakeTypedCode()) return;
  if (const auto refusal = LadderQuantityRefusal(m_dQuantity)) return Refuse(*refusal, kQuantityId);
  // An empty result and a scaled price of 0 or less are refused alike, before any text or order is
  // built.
  const std::optional<int> scaled = ScaledPrice(m_dStartPrice);
  if (!scaled || *scaled <= 0) return Refuse("委托价格不能小于零", kStartPriceId);
  const int decimals = m_bStockFound ? m_Quote.cDecimals : 2;
  const int quantity = static_cast<int>(m_dQuantity);
  char text[512];
  // The price is printed as whole part and four-digit remainder: with a scale of 10000, 105000
  // reads 10.5000.
  std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %d\n　　%s: %d.%04d\n%s",
                BatchText("请确信您的委托").c_str(), kConfirmRule, BatchText("股东代码").c_str(),
                win::FieldText(account->szHolder).c_str(),
                BatchText(Function() == kLadderBuy ? "挂单买入" : "挂单卖出").c_str(), m_strStock.c_str(),
                session->m_strStockName.GetString(), BatchText("委托数量").c_str(), quantity, BatchText("价格").c_str(),
                *scaled / kPriceScale, *scaled % kPriceScale, kConfirmRule);
  // One template serves all steps; its scaled price of 0 is replaced in the loop before each copy
  // is stored.
  OrderTerms terms{nullptr, Function() == kLadderBuy ? 'B' : 'S', quantity, 0, 'P', OrderTimeNow()};
  std::vector<OrderTerms> steps;
  for (const int price : LadderPrices(Function(), *scaled, static_cast<int>(m_dStep), decimals)) {
    terms.scaledPrice = price;
    steps.push_back(terms);
  }
  if (!AskThenBegin(text, PlanOrders(steps))) return;
  // Sends the first order only; each further one waits for OnOrderAnswer.
  if (!SendNext()) CannotSend();
}

void CZylWnd_SuperResourceBS::OnOrderAnswer() {
  // An answer arriving after the run was stopped changes nothing, and a successful send leaves the
  // run going. Only when nothing more is sent does the code below end it.
  if (!m_run.IsActive() || SendNext()) return;
  m_dQuantity = 0;
  m_form.UpdateData(FALSE);
  FinishRun("本次追价委托完成");
}

void CZylWnd_SuperResourceBS::Reset() {
  ShowCode("");
  // The zero start price is enough to let OnQuotePush fill it again, although m_bStartFilled stays
  // as it was.
  m_dStartPrice = m_dQuantity = 0;
  m_dStep = 1;
  m_form.UpdateData(FALSE);
  m_code.SetFocus();
}

BOOL CZylWnd_SuperResourceBS::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && m_run.IsActive()) {
    m_run.Stop();  // silently; the window stays
    return TRUE;
  }
  // Return in the step entry places the order directly; in the other entries the base class
  // handles it.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_form.GetFocusItem() &&
      m_form.GetFocusItem()->id == kStepId) {
    Confirm();
    return TRUE;
  }
  const BOOL taken = CKestro_BatchOrderWnd::PreTranslateMessage(pMsg);
  // The base class has to process the key first, otherwise the preview would lag one keystroke
  // behind.
  if (taken && pMsg->message == WM_KEYDOWN) FillInfoPanel();
  return taken;
}
