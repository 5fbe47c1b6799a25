/*
 * Lets one account place a batch of orders in one of five modes, three buying and two selling,
 * from two values and a price whose meaning follows the mode. The session supplies the mode and
 * the stock, and the stock lookup, quote pushes and picks from the lists prefill the values.
 * Confirm turns them into a plan, works out its orders and, once the user agrees, sends the first;
 * OnOrderAnswer sends the following ones. The value fields are bound to the form's items, so
 * UpdateData(FALSE) must follow a change in code and UpdateData(TRUE) must precede reading what
 * was typed.
 */
#include "windows/ZylWnd_SuperBathBS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/WindowLayout.h"

using namespace kestro;
using namespace kestro::batch;

namespace {

constexpr int kWndTypeBatchPanel = 54;
constexpr BatchLists::SaveIds kBatchListIds{"SuperBathBS", 1, 2, 3, 5, 4, BatchLists::TabSaving::kKey};
constexpr int kBatchFormWidth = 465;
constexpr int kBatchStackedTop = 305;
constexpr int kListsBelowTab = 25;
const CRect kBatchBoardRect(265, 25, 265 + 186, 25 + 236);
constexpr char kModeEntries[] = "总量买入;总笔买入;总额买入;总量卖出;总笔卖出;";
// Indexed by m_nMode, like kModeEntries, kModeLabels and the kinds in Confirm; a mode added or
// moved in one must be changed in all of them.
constexpr const char* kModeTexts[] = {"总量买入", "总笔买入", "总额买入", "总量卖出", "总笔卖出"};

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

// The remainder is padded to four digits so that zeros after the point survive: with a scale of
// 10000, 100500 becomes "10.0500".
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
  // The wording follows the plan's mode: count modes show the quantity per order and the number of
  // orders, the amount mode shows money and an approximate number of requests, and the total modes
  // show the total quantity and the number of requests.
  if (plan.mode == kCountBuy || plan.mode == kCountSell) {
    std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %d\n%s: %lld\n　　%s: %s\n%s",
                  BatchText("请确信您的委托").c_str(), kConfirmRule, BatchText("股东代码").c_str(), holder.c_str(),
                  modeText, code.c_str(), name.c_str(), BatchText("单笔数量").c_str(), plan.quantity,
                  BatchText("委托笔数").c_str(), static_cast<long long>(plan.target), BatchText("价格").c_str(),
                  price.c_str(), kConfirmRule);
  } else if (plan.mode == kAmountBuy) {
    std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %.2f\n%s: %d\n　　%s: %s\n%s\n%s%d%s",
                  BatchText("请确信您的委托").c_str(), kConfirmRule, BatchText("股东代码").c_str(), holder.c_str(),
                  modeText, code.c_str(), name.c_str(), BatchText("委托总额").c_str(), valueA,
                  BatchText("单笔数量").c_str(), plan.quantity, BatchText("价格").c_str(), price.c_str(), kConfirmRule,
                  BatchText("共需约发送").c_str(), plan.orderCount, BatchText("次请求").c_str());
  } else {
    std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s\n%s: %s %s\n%s: %lld\n%s: %d\n　　%s: %s\n%s\n共需发送%d次请求",
                  BatchText("请确信您的委托").c_str(), kConfirmRule, BatchText("股东代码").c_str(), holder.c_str(),
                  modeText, code.c_str(), name.c_str(), BatchText("委托总量").c_str(),
                  static_cast<long long>(plan.target), BatchText("单笔数量").c_str(), plan.quantity,
                  BatchText("价格").c_str(), price.c_str(), kConfirmRule, plan.orderCount);
  }
  std::string confirmation = text;
  // A plan over the limit is not refused; the user is told that only the first batchMaxCount
  // orders go out.
  if (plan.overLimit) {
    std::snprintf(text, sizeof text, "\n委托笔数大于系统限制值%d, 本次只发送%d笔...", limits.batchMaxCount,
                  limits.batchMaxCount);
    confirmation += text;
  }
  return confirmation;
}

BatchLimits CurrentLimits() {
  const KestroSettings& settings = CurrentSettings();
  return {settings.m_nBatchMin, settings.m_nBatchMax, settings.m_nBatchMaxCount};
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SuperBathBS, CKestro_BatchListsWnd)

BEGIN_MESSAGE_MAP(CZylWnd_SuperBathBS, CKestro_BatchListsWnd)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CZylWnd_SuperBathBS::CZylWnd_SuperBathBS()
    : CKestro_BatchListsWnd(kAccountId, kValueAId, kWndTypeBatchPanel, kBatchListIds) {
  m_dValueB = CurrentSettings().m_nBatchMin;
}

void CZylWnd_SuperBathBS::BuildForm() {
  m_code.MoveWindow(FormRow(3, true));
  const char* labels[] = {"批量方式:", "股东代码:", "资金账号:", "证券品种:"};
  for (int row = 0; row < 4; ++row)
    m_form.AddCtrl(labels[row], nullptr, 0, 0, 0, kZylCtrlGroupLabel)->rect = FormRow(row, false);
  m_form.AddCtrl(kModeEntries, nullptr, kModeId, 0, 0, kZylCtrlGroupChoice, 0, &m_nMode)->rect = FormRow(0, true);
  m_form.AddCtrl("", nullptr, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccount)->rect = FormRow(1, true);
  const UINT values[] = {kValueAId, kValueBId, kPriceId};
  double* members[] = {&m_dValueA, &m_dValueB, &m_dPrice};
  for (int i = 0; i < 3; ++i) {
    // The label is left empty for ShowModeLabels, which knows it by its id 0 and by the number
    // item right after it. Keep each pair adjacent and in the order value A, value B, price.
    m_form.AddCtrl("", nullptr, 0, 0, 0, kZylCtrlGroupLabel)->rect = FormRow(4 + i, false);
    ZylCtrlGroup_Item* item = m_form.AddCtrl("", nullptr, values[i], 0, 0, kZylCtrlGroupNumber, 2, members[i]);
    item->rect = FormRow(4 + i, true);
  }
  // ShowModeLabels gives this button its text, buy or sell.
  m_form.AddCtrl("", nullptr, kOrderId, 0, 0, kZylCtrlGroupButton)->rect = FormRow(7, false);
  m_form.AddCtrl("重置", nullptr, kResetId, 0, 0, kZylCtrlGroupButton)->rect = FormRow(7, true);
}

// The value labels, decimals and the order button of the mode.
void CZylWnd_SuperBathBS::ShowModeLabels() {
  const ModeLabels& labels = kModeLabels[m_nMode];
  const auto& items = m_form.Items();
  int valueRow = 0;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    ZylCtrlGroup_Item& label = *items[i];
    // Picks the labels directly followed by a number item and skips the four fixed ones. The texts
    // array has three entries, so the form must not gain a fourth such pair.
    if (label.id != 0 || !items[i + 1]->IsNumber()) continue;
    const char* texts[] = {labels.valueA, labels.valueB, Side() == 'B' ? "买入价格:" : "卖出价格:"};
    label.text = texts[valueRow];
    // Only the amount mode gives value A two decimals; value B is a whole number in every mode.
    // Whole-number items step by a lot, the others by 1.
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
  // The function codes run in mode order from kTotalBuy, so the difference is the mode; clamping
  // keeps a foreign code within the five-entry tables.
  m_nMode = std::clamp(session->m_nFunctionCode - kTotalBuy, 0, 4);
  m_dValueA = 0;
  // In the count modes value B is the number of orders and starts at 1; in the others it is the
  // quantity per order and starts at the configured minimum.
  m_dValueB = (Function() == kCountBuy || Function() == kCountSell) ? 1 : CurrentSettings().m_nBatchMin;
  // Lets the next quote push replace the price even when one is already entered.
  m_bQuoteTaken = false;
  KeepAccounts(*session);
  SetUpLists();
  ShowModeLabels();
  ShowCode(session->m_strStockCode.GetString());
  m_code.SetFocus();
  EnterStock();
}

void CZylWnd_SuperBathBS::OnStockFound(double price, bool newCode) {
  // A total meant for the previous stock is not carried over to a new one, while an amount or a
  // quantity per order is kept.
  if (newCode && (Function() == kTotalBuy || Function() == kTotalSell)) m_dValueA = 0;
  char rounded[64];
  // Rounds by printing and reading back, to the quote's decimals held within 0 to 4: with 2
  // decimals, 10.256 becomes 10.26.
  std::snprintf(rounded, sizeof rounded, "%.*f", std::clamp<int>(m_Quote.cDecimals, 0, 4), price);
  m_dPrice = std::strtod(rounded, nullptr);
  const tagAns_Fun1023* held = m_lists.FindHolding(m_strStock);
  // No holding is passed on as an empty optional, distinct from a holding of 0 shares.
  const std::optional<int> shares = held ? std::optional<int>(int{held->nShares}) : std::nullopt;
  const std::optional<SingleBatchValues> preset = PresetOnStock(Function(), m_dPrice, m_lists.AvailableMoney(), shares,
                                                                CurrentSettings().m_nBatchMin, {m_dValueA, m_dValueB});
  // Without a preset both values stay as they are.
  if (preset) {
    m_dValueA = preset->valueA;
    m_dValueB = preset->valueB;
  }
  m_form.UpdateData(FALSE);
}

void CZylWnd_SuperBathBS::OnQuotePush(UINT /*push*/) {
  // Once a push has been taken, later ones leave a positive price alone, so they don't overwrite
  // what the user entered. While the price is 0, every push tries again.
  if (m_dPrice > 0 && m_bQuoteTaken) return;
  m_bQuoteTaken = true;
  if (!RefreshQuote()) return;
  m_dPrice = EnteredPrice(m_Quote);
  if (Function() == kTotalBuy) {
    m_dValueA = PresetTotalQuantity(m_lists.AvailableMoney(), m_dPrice);
    m_dValueB = CurrentSettings().m_nBatchMin;
  }
  m_form.UpdateData(FALSE);
}

void CZylWnd_SuperBathBS::OnPickedPrice(double price) {
  m_dPrice = price;
  // ShowModeLabels sets the price to two decimals; a picked price may have more, so the item takes
  // the quote's decimals before the value is shown.
  m_form.FindItem(kPriceId)->decimals = std::clamp<int>(m_Quote.cDecimals, 0, 4);
  m_form.UpdateData(FALSE);
  m_form.SetFocusItem(m_form.FindItem(kPriceId), 1);
}

bool CZylWnd_SuperBathBS::SellsHoldings() const { return Function() == kTotalSell || Function() == kCountSell; }

void CZylWnd_SuperBathBS::TakeHeldShares(int shares) {
  // Only in total-sell mode is the holding the value to sell; in count-sell mode value A is the
  // quantity per order and stays as entered.
  if (Function() == kTotalSell) m_dValueA = shares;
  m_form.UpdateData(FALSE);
  m_form.SetFocusItem(m_form.FindItem(kValueBId), 1);
}

void CZylWnd_SuperBathBS::LayOut(const CRect& client) {
  const int width = client.Width();
  // Stacked lists would get the height below 305, side-by-side ones the width right of the form.
  // With a client 1465 wide, (1465 - 465) / 2 = 500: a bottom at 700 leaves 395 and puts them
  // beside the form, one at 900 leaves 595 and stacks them below.
  const bool sideBySide = client.bottom - kBatchStackedTop < (width - kBatchFormWidth) / 2;
  const CPoint origin = client.TopLeft();
  const CRect tab = sideBySide
                        ? CRect(origin + CSize(kBatchFormWidth, 0), CSize(width - kBatchFormWidth, kListTabHeight))
                        : CRect(origin + CSize(0, kBatchStackedTop), CSize(width, kListTabHeight));
  const CRect lists(tab.TopLeft() + CSize(0, kListsBelowTab), client.BottomRight());
  CRect board = kBatchBoardRect;
  board.OffsetRect(origin);
  m_lists.Place(tab, lists, sideBySide ? CZylDockViewTab::kSideBySide : CZylDockViewTab::kStacked, board);
  // Kept for OnRButtonDown, which passes on clicks inside this area only.
  m_rcListArea = lists;
}

void CZylWnd_SuperBathBS::OnRButtonDown(UINT flags, CPoint point) {
  if (!m_rcListArea.PtInRect(point)) return;
  const CSize inArea = point - m_rcListArea.TopLeft();
  for (CWnd* list : {static_cast<CWnd*>(&m_lists.Fills()), static_cast<CWnd*>(&m_lists.Orders())})
    if (list->GetSafeHwnd() && (list->GetStyle() & WS_VISIBLE))
      list->SendMessage(WM_RBUTTONDOWN, flags, MAKELPARAM(inArea.cx, inArea.cy));
}

void CZylWnd_SuperBathBS::OnDraw(CDC* pDC) {
  CKestro_BatchOrderWnd::OnDraw(pDC);
  const KestroSettings& settings = CurrentSettings();
  DrawTitle(pDC, BatchText(Side() == 'B' ? "单账号-批量买入" : "单账号-批量卖出"),
            Side() == 'B' ? settings.m_clrTitleBuy : settings.m_clrTitleSell, CPoint(20, 5));
}

void CZylWnd_SuperBathBS::Confirm() {
  CZylWnd_TreeGroup* session = GetCurSession();
  const tagAns_Fun1020_Ext* account = ChosenAccount();
  if (!session || !GetFunView() || SaysBusy()) return;
  if (!m_form.UpdateData(TRUE)) return;  // an entry the item refused: its value is kept, nothing is sent
  if (!TakeTypedCode() || !account) return;
  const BatchLimits limits = CurrentLimits();
  const auto planned = PlanSingleBatch(Function(), m_dValueA, m_dValueB, m_dPrice, limits);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    // Indexed by the refusal's focus, so the order here must match that enumeration: value A,
    // value B, price.
    const UINT focus[] = {kValueAId, kValueBId, kPriceId};
    Refuse(refusal->text, focus[static_cast<int>(refusal->focus)]);
    return;
  }
  const SingleBatchPlan& plan = std::get<SingleBatchPlan>(planned);
  const std::string text = ConfirmationText(plan, m_nMode, m_dValueA, win::FieldText(account->szHolder), m_strStock,
                                            win::FieldText(m_Quote.szName), limits);
  const char kinds[] = {'B', 'E', 'F', 'B', 'E'};
  // The quantity 0 is replaced for each step below; side, price, kind and time are taken once and
  // shared by all orders of the batch.
  OrderTerms terms{nullptr, Side(), 0, plan.scaledPrice, kinds[m_nMode], OrderTimeNow()};
  std::vector<OrderTerms> steps;
  SingleBatchRun rule(plan, limits.batchMaxCount);
  // The rule yields one quantity per order until it is exhausted, so the whole batch is fixed
  // before the user is asked.
  while (const std::optional<int> quantity = rule.Next()) {
    terms.quantity = *quantity;
    steps.push_back(terms);
  }
  if (!AskThenBegin(text, PlanOrders(steps))) return;
  if (!SendNext()) CannotSend();
}

void CZylWnd_SuperBathBS::OnOrderAnswer() {
  // An answer outside an active run sends nothing. The run finishes only when it is active and
  // SendNext has no further order to send.
  if (!m_run.IsActive() || SendNext()) return;
  FinishRun("本次批量委托完成");
}

void CZylWnd_SuperBathBS::OnChoiceChanged(const ZylCtrlGroup_Item& item) {
  if (item.id != kModeId) return;
  // Written back to the session so that the next ResetFromSession comes up in the same mode.
  if (CZylWnd_TreeGroup* session = GetCurSession()) session->m_nFunctionCode = Function();
  // The running batch was planned for the old mode, so its remaining orders are given up.
  m_run.Stop();
  ShowModeLabels();
}

void CZylWnd_SuperBathBS::Reset() {
  // With the price at 0, OnQuotePush accepts the next push again and fills it in.
  m_dValueA = m_dValueB = m_dPrice = 0;
  m_form.UpdateData(FALSE);
  m_code.SetFocus();
}

BOOL CZylWnd_SuperBathBS::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && FocusIs(kPriceId)) {
    Confirm();
    return TRUE;
  }
  // Enter in a value box only shows the limits; the message still goes on to the base class below.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && (FocusIs(kValueAId) || FocusIs(kValueBId))) {
    const KestroSettings& settings = CurrentSettings();
    char text[128];
    std::snprintf(text, sizeof text, "%s:%d, %s:%d", BatchText("单笔数量下限为").c_str(), settings.m_nBatchMin,
                  BatchText("每次最多笔数为").c_str(), settings.m_nBatchMaxCount);
    ShowStatus(kStatusBanner, text);
  }
  // Decided before the base class handles the key, while the focus is still where the key was
  // typed. The preset comes after it, so that it works with the stepped price. The bound of 0x80
  // keeps bytes of double-byte characters out of the comparison.
  const bool priceStep = pMsg->message == WM_CHAR && FocusIs(kPriceId) && pMsg->wParam < 0x80 &&
                         std::strchr("+=-_", static_cast<char>(pMsg->wParam));
  const BOOL taken = CKestro_BatchOrderWnd::PreTranslateMessage(pMsg);
  if (priceStep && taken) PresetFromPrice();
  return taken;
}

void CZylWnd_SuperBathBS::PresetFromPrice() {
  // Fills value A only while it is empty, and the test for a positive price also guards the
  // division.
  if (!m_form.UpdateData(TRUE) || m_dValueA > 0 || !(m_dPrice > 0)) return;
  // Whole shares the money can buy, cut to the item's maximum: 10000 at 3.00 gives 3333.
  m_dValueA = std::min(std::trunc(m_lists.AvailableMoney() / m_dPrice), kItemMaximum);
  m_form.UpdateData(FALSE);
}
