/*
 * Spreads one total of shares or money over the ticked accounts of a stock's board and sends the
 * resulting orders as one round. Entering a stock leads to OnStockMarket, which lists the accounts
 * and asks for their available amounts; the answers fill the rows by session account index.
 * Allocate puts the quantities into m_list, and Confirm reads them back from there. m_run then
 * follows the orders, and OnOrderAnswer shows the summary once none is outstanding.
 */
#include "windows/ZylWnd_SuperBathExBS.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ordwin/OrdwinRoad.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/QuietFocus.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::batch;

namespace {

constexpr int kWndTypeMultiBatchPanel = 56;
const CRect kBatchExBoardRect(250, 35, 250 + 186, 35 + 236);
constexpr int kBatchExListBelowTop = 320;
constexpr int kListBelowWidthPart = 450;
constexpr int kBatchExListBesideLeft = 440;
// The position of an entry is m_nStrategy: entry 0 is 2200 and the last, entry 10, is 2210.
// Confirm cuts the names out at the semicolons, so the last entry needs its closing one too.
constexpr char kStrategyEntries[] =
    "总量平均买入;总量按顺序买入;总量按可用比买入;总额平均买入;总额按顺序买入;总额按可用比买入;等量买入;"
    "总量平均卖出;总量按顺序卖出;总量按可用比卖出;等量卖出;";

bool IsBuy(int strategy) { return strategy <= kLastBuyStrategy; }
// Money strategies are tested first because they are buys as well; the other order would send them
// as 'B'.
char BatchKind(int strategy) {
  if (IsMoneyStrategy(strategy)) return 'F';
  return IsBuy(strategy) ? 'B' : 'S';
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylWnd_SuperBathExBS, CKestro_BatchOrderWnd)

BEGIN_MESSAGE_MAP(CZylWnd_SuperBathExBS, CKestro_BatchOrderWnd)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CZylWnd_SuperBathExBS::CZylWnd_SuperBathExBS() : CKestro_BatchOrderWnd(0, kValueAId, kWndTypeMultiBatchPanel) {}

// The labels are added before the other items, so they are items 0 to 4, and ResetFromSession sets
// the texts of items 2 to 4 by that position. An item put in front of them would shift those
// texts.
void CZylWnd_SuperBathExBS::BuildForm() {
  const char* labels[] = {"委托策略:", "证券代码:", "", "", ""};
  for (int row = 0; row < 5; ++row)
    m_form.AddCtrl(labels[row], nullptr, 0, 0, 0, kZylCtrlGroupLabel)->rect = FormRow(row, false);
  m_form.AddCtrl(kStrategyEntries, nullptr, kStrategyId, 0, 0, kZylCtrlGroupChoice, 0, &m_nStrategy)->rect =
      FormRow(0, true);
  m_code.MoveWindow(FormRow(1, true));
  const UINT ids[] = {kValueAId, kValueBId, kPriceId};
  double* members[] = {&m_dValueA, &m_dValueB, &m_dPrice};
  for (int i = 0; i < 3; ++i) {
    ZylCtrlGroup_Item* item = m_form.AddCtrl("", nullptr, ids[i], 0, 0, kZylCtrlGroupNumber, 2, members[i]);
    item->rect = FormRow(2 + i, true);
    item->step = 1;
  }
  m_form.AddCtrl("", nullptr, kOrderId, 0, 0, kZylCtrlGroupButton)->rect = FormRow(5, false);
  m_form.AddCtrl("重置", nullptr, kResetId, 0, 0, kZylCtrlGroupButton)->rect = FormRow(5, true);
  m_list.Create(BatchText("股东信息").c_str(), this, kListId, CRect(440, 0, 900, 400));
  m_board.CreateEx(0, nullptr, "报价板", WS_CHILD | WS_VISIBLE, kBatchExBoardRect, this, kBoardId);
}

// Works from the function code in the session: 2205 gives offset 5, and a code outside the
// strategies is clamped to the first or last one. The code is entered last, when the form already
// suits the strategy.
void CZylWnd_SuperBathExBS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  m_run.Stop();
  m_nStrategy = std::clamp(session->m_nFunctionCode - kFirstStrategy, 0, kLastStrategy - kFirstStrategy);
  const bool equal = IsEqualStrategy(Strategy());
  const bool money = IsMoneyStrategy(Strategy());
  const char* valueA = money ? "买入总额:" : IsBuy(Strategy()) ? "买入总量:" : "卖出总量:";
  m_form.Items()[2]->text = valueA;
  m_form.Items()[3]->text = equal ? "委托数量:" : "单笔上限:";
  m_form.Items()[4]->text = IsBuy(Strategy()) ? "买入价格:" : "卖出价格:";
  // An equal strategy takes its quantity from value B, so the total and its label disappear.
  m_form.Items()[2]->visible = m_form.FindItem(kValueAId)->visible = !equal;
  m_form.FindItem(kValueAId)->decimals = money ? 2 : 0;
  m_form.FindItem(kValueBId)->decimals = 0;
  m_form.FindItem(kOrderId)->text = IsBuy(Strategy()) ? "买入" : "卖出";
  m_form.UpdateData(FALSE);
  ShowCode(session->m_strStockCode.GetString());
  kestro::FocusIfActive(m_code);
  EnterStock();
}

void CZylWnd_SuperBathExBS::OnStockFound(double price, bool /*newCode*/) {
  m_dValueA = 0;
  m_dPrice = price;
  m_form.UpdateData(FALSE);
}

void CZylWnd_SuperBathExBS::ShowQuoteBoards() {
  const std::string code = win::FieldText(m_Quote.szCode);
  const std::string market = win::FieldText(m_Quote.szMarket);
  if (m_board.GetSafeHwnd()) m_board.SetStockCode(code.c_str(), market.c_str(), this, glancel::kQuotePickMessage);
}

void CZylWnd_SuperBathExBS::OnPickedPrice(double price) {
  m_dPrice = price;
  m_form.UpdateData(FALSE);
  m_form.SetFocusItem(m_form.FindItem(kPriceId), 1);
  Allocate();
}

void CZylWnd_SuperBathExBS::OnEntryEdited() {
  if (TakeEditedEntry()) AllocateOnChange();
}

// The strategy is not among the compared values, so OnChoiceChanged calls Allocate itself. Before
// the first allocation the stored values are 0 while value B starts at 1000000, so the first edit
// allocates.
void CZylWnd_SuperBathExBS::AllocateOnChange() {
  const double values[] = {m_dValueA, m_dValueB, m_dPrice};
  if (std::equal(std::begin(values), std::end(values), std::begin(m_arrAllocated))) return;
  Allocate();
}

void CZylWnd_SuperBathExBS::LayOut(const CRect& client) {
  const int width = client.Width();
  const int height = client.Height();
  const CPoint origin = client.TopLeft();
  // The list goes below the form when the height left there exceeds half the width left beside it.
  // At a width of 1000 the bound is (1000 - 450) / 2 = 275: a height of 600 leaves 280 and puts
  // the list below, 590 leaves 270 and puts it beside, from x 440.
  const CRect list = height - kBatchExListBelowTop > (width - kListBelowWidthPart) / 2
                         ? CRect(origin + CSize(0, kBatchExListBelowTop), client.BottomRight())
                         : CRect(origin + CSize(kBatchExListBesideLeft, 0), client.BottomRight());
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(&list);
  CRect board = kBatchExBoardRect;
  board.OffsetRect(origin);
  if (m_board.GetSafeHwnd()) m_board.MoveWindow(&board);
}

void CZylWnd_SuperBathExBS::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!m_board.GetSafeHwnd()) return;
  CRect board;
  m_board.GetWindowRect(&board);
  ScreenToClient(&board);
  if (!board.PtInRect(point)) return;
  const CSize inBoard = point - board.TopLeft();
  m_board.SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(inBoard.cx, inBoard.cy));
}

void CZylWnd_SuperBathExBS::OnDraw(CDC* pDC) {
  CKestro_BatchOrderWnd::OnDraw(pDC);
  const KestroSettings& settings = CurrentSettings();
  const bool buy = IsBuy(Strategy());
  DrawTitle(pDC, buy ? "多账号买入" : "多账号卖出", buy ? settings.m_clrTitleBuy : settings.m_clrTitleSell,
            CPoint(20, 5));
}

// Enter, Up, Down and Tab without Shift, Ctrl or Alt take over the entries and allocate again.
// With a code shorter than 6 characters the result is FALSE, so the key takes its normal course
// and no stock is entered.
BOOL CZylWnd_SuperBathExBS::PreTranslateMessage(MSG* pMsg) {
  const bool moves =
      pMsg->message == WM_KEYDOWN &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_DOWN || pMsg->wParam == VK_UP || pMsg->wParam == VK_TAB) &&
      !(::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0);
  // Up and Down on the allocation list move its cursor line.
  const bool listMoves = pMsg->hwnd == m_list.GetSafeHwnd() && (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_UP);
  if (!moves || listMoves) return CKestro_BatchOrderWnd::PreTranslateMessage(pMsg);
  if (pMsg->hwnd == m_code.GetSafeHwnd()) {
    if (TypedCode().size() < 6) return FALSE;
    EnterStock();
  }
  if (pMsg->wParam == VK_RETURN && FocusIs(kPriceId)) {
    // Posted, so the entries are read and allocated below before Confirm runs.
    PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(kOrderId), 0);
  } else {
    m_form.PreTranslateMessage(pMsg);
  }
  m_form.UpdateData(TRUE);
  Allocate();
  return TRUE;
}

// Rows and holders grow together: holders[i] is the session index of the account in rows[i]. With
// accounts 0 and 2 on the board, row 1 belongs to account 2, and its query carries 2, so the
// answer finds that row. Earlier queries are forgotten before the loop; doing it afterwards would
// drop the new ones too.
void CZylWnd_SuperBathExBS::OnStockMarket(const MarketBoard& market) {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !GetFunView()) return;
  std::vector<tagUserInfoRow> rows;
  std::vector<int> holders;
  ForgetAvailableAsked();
  for (int j = 0; j < session->m_nHolderCount; ++j) {
    const tagAns_Fun1020_Ext& holder = session->m_pHolders[j];
    if (holder.cBoard != market.board || holder.cAccountKind == '2') continue;
    tagUserInfoRow row{};
    std::memcpy(row.szFundAccount, holder.szFundAccount, sizeof row.szFundAccount);
    std::memcpy(row.szHolder, holder.szHolder, sizeof row.szHolder);
    rows.push_back(row);
    holders.push_back(j);
    AskAvailable(holder, static_cast<short>(j));
  }
  m_list.SetRows(std::move(rows), std::move(holders));
}

void CZylWnd_SuperBathExBS::OnAvailableAnswer(const ordwin::AwaitedRequest& request) {
  tagAns_Fun1015 answer{};
  if (!GetFunView() ||
      !ReadAvailableAnswer(*GetFunView(), request.connectId, request.accountIndex, request.number, answer))
    return;
  m_list.SetAvailable(request.accountIndex, answer.nShares, answer.dAvailable);
}

void CZylWnd_SuperBathExBS::Allocate() {
  m_arrAllocated[0] = m_dValueA;
  m_arrAllocated[1] = m_dValueB;
  m_arrAllocated[2] = m_dPrice;
  m_list.Allocate(Strategy(), AllocationTotal(Strategy(), m_dValueA, m_dValueB), m_dPrice);
  if (m_list.GetSafeHwnd()) m_list.Invalidate();
}

// Allocates once more from the entries just read, so the checks, the question and the round rest
// on the same quantities. Messages go on while the question is up, hence the copies made before it
// and the second look at m_run after it.
void CZylWnd_SuperBathExBS::Confirm() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !GetFunView() || SaysBusy()) return;
  if (!m_form.UpdateData(TRUE)) return;  // an entry the item refused: its value is kept, nothing is sent
  Allocate();
  if (!TakeTypedCode()) return;
  const int strategy = Strategy();
  const bool money = IsMoneyStrategy(strategy);
  // A quantity buy needs at least one lot after rounding down: with a lot of 100, a total of 99
  // becomes 0 and is refused, while 250 becomes 200 and passes.
  if (strategy <= 2202 && static_cast<long long>(m_dValueA) / kLot * kLot < kLot)
    return Refuse("委托总量应不对", kValueAId);
  if (money && static_cast<long long>(m_dValueA) <= 0) return Refuse("委托总额应大于零", kValueAId);
  // No total allocates nothing and would leave the quantities of the allocation before.
  if (!(AllocationTotal(strategy, m_dValueA, m_dValueB) > 0))
    return Refuse("请重设委托数量", IsEqualStrategy(strategy) ? kValueBId : kValueAId);
  const std::optional<int> scaled = ScaledPrice(m_dPrice);
  if (!scaled || *scaled <= 0) return Refuse("委托价格不能小于零", kPriceId);
  const std::vector<AllocationRow> rows = m_list.AllocationRows();
  // The count shown in the question and the round itself take the same limit; a different one in
  // either would make the announced number of orders wrong.
  const auto limit = static_cast<std::int64_t>(m_dValueB);
  const int count = CountRoundOrders(rows, limit);
  if (std::none_of(rows.begin(), rows.end(), [](const AllocationRow& row) { return row.ticked; }))
    return Refuse("请选择股东账户", kValueAId);
  if (count == 0) return Refuse(strategy == 2208 || strategy == 2209 ? "没有可卖的股票" : "请重设委托数量", kValueAId);
  const std::vector<std::string> names = [] {
    std::vector<std::string> texts;
    std::string entries = kStrategyEntries;
    for (std::size_t start = 0, end; (end = entries.find(';', start)) != std::string::npos; start = end + 1)
      texts.push_back(entries.substr(start, end - start));
    return texts;
  }();
  char text[512];
  std::snprintf(text, sizeof text, "%s。\n%s\n%s: %s %s\n%s: %.0f\n%s: %d\n　　%s: %d.%04d\n%s\n共需发送%d次请求",
                BatchText("请确信您的委托").c_str(), kConfirmRule, names[m_nStrategy].c_str(), m_strStock.c_str(),
                session->m_strStockName.GetString(), BatchText("委托数").c_str(),
                money ? m_dValueA : static_cast<double>(AllocatedShares(rows)), BatchText("委托笔数").c_str(), count,
                BatchText("价格").c_str(), *scaled / kPriceScale, *scaled % kPriceScale, kConfirmRule, count);
  // The round as asked: the list may be remade and another code entered while the question is up.
  const std::string stock = m_strStock;
  std::vector<RoundRow> round = m_list.RoundRows();
  std::vector<std::array<char, sizeof tagAns_Fun1020_Ext::szHolder>> holderCodes(round.size());
  // A RoundRow only points at its holder code, so the codes are copied and the pointers turned to
  // the copies. holderCodes has its full size before the loop, as growing it would move the
  // arrays.
  for (std::size_t i = 0; i < round.size(); ++i) {
    std::strncpy(holderCodes[i].data(), round[i].holderCode, holderCodes[i].size());
    round[i].holderCode = holderCodes[i].data();
  }
  const std::optional<ordwin::OrderRun::Question> asked = m_run.Ask();
  if (!asked ||
      CZylResource::ZylMessageBox(this, text, BatchText("确信吗?").c_str(), MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  // A Yes counts only if no batch was begun since the question was asked, none is busy and Begin
  // accepts this question.
  if (m_run.BegunSince(*asked) || SaysBusy() || !m_run.Begin(*asked)) return;
  const OrderTerms terms{stock.c_str(), IsBuy(strategy) ? 'B' : 'S', 0, *scaled, BatchKind(strategy),
                         OrderTimeNow()};
  if (SendBatchRound(*GetFunView(), *session, round, limit, terms, m_run)) {
    MarkSent(tradectrl::kOrder);
    return;
  }
  CannotSend();
}

// Acts only once the last answer is in. The run is stopped before the box opens, since the box
// handles messages while it is up and a further call must find the run inactive.
void CZylWnd_SuperBathExBS::OnOrderAnswer() {
  if (!m_run.IsActive() || !m_run.AllAnswered()) return;
  const CZylWnd_TreeGroup* session = GetCurSession();
  m_run.Stop();
  const bool wasActive = kestro::ItsWindowIsActive(*this);  // asked before the summary box takes the activation
  ::MessageBox(GetSafeHwnd(), RunSummary(m_run, BatchText("本次批量委托完成").c_str()).c_str(),
               BatchText("委托信息").c_str(), MB_ICONINFORMATION);
  if (session) FinishBatch(*GetCurSession(), m_run, session->m_nLoginAccountCount);
  // The focus is taken only if the window was active, so a batch that ends in the background does
  // not pull the user out of another window.
  if (wasActive) m_code.SetFocus();
}

// The session gets the full code, which ResetFromSession turns back into the same offset: entry 4
// is stored as 2204.
void CZylWnd_SuperBathExBS::OnChoiceChanged(const ZylCtrlGroup_Item& item) {
  if (item.id != kStrategyId) return;
  if (CZylWnd_TreeGroup* session = GetCurSession()) session->m_nFunctionCode = Strategy();
  m_run.Stop();
  Allocate();
}

void CZylWnd_SuperBathExBS::Reset() {
  m_dValueA = m_dValueB = m_dPrice = 0;
  m_form.UpdateData(FALSE);
  m_code.SetFocus();
}
