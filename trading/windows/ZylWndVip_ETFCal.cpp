/*
 * Hosts an input form, a component list and a calculator as child windows and carries data between
 * them. The form is the source: its components go to the list, and CalcArbitrage passes its fund
 * price, components and creation and redemption list to the calculator. Notices arrive as codes in
 * OnZylProcessor, by direct call or as a posted message, and codes without a case of their own go
 * on to the form. ResetFromSession connects the form to the current session and applies the fee
 * settings.
 */
#include "windows/ZylWndVip_ETFCal.h"

#include <cmath>
#include <cstdio>

#include "ordwin/ServerFigures.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "settings/KestroSettings.h"
#include "views/FrameLink.h"
#include "windows/WindowKeys.h"
#include "windows/ZylWndVip_HostedForms.h"

using namespace kestro;

namespace {

constexpr int kEtfPanelWndType = 59;
constexpr int kEtfTreeGroup = 25;
constexpr char kEtfTitle[] = "ETF 计算器";
constexpr char kArbitrageChoices[] = "溢价套利过程;折价套利过程;";

// The hover text: over the form's width from 20 to 620 pixels, from the top to 50 pixels above the bottom.
constexpr int kTipLeft = 20;
constexpr int kTipRight = 620;
constexpr int kTipBottomMargin = 50;
constexpr int kTipNumber = 300;
constexpr std::size_t kLeftPartWidth = 38;
// A rate a little below a tenth of a per mille through the floating point still counts as that tenth.
constexpr double kRateTolerance = 1e-7;

// snprintf cuts the result to 159 bytes, so an overlong name shortens the line instead of
// overrunning the buffer.
std::string Format(const char* format, const char* label, const std::string& value) {
  char text[160];
  std::snprintf(text, sizeof text, format, label, value.c_str());
  return text;
}
std::string Format(const char* format, const char* label, int value) {
  char text[160];
  std::snprintf(text, sizeof text, format, label, value);
  return text;
}

// The width counts bytes, not characters; a Chinese character takes two in GBK. A left part of 30
// bytes gets 8 blanks, and one of 38 or more gets none, so the right part follows directly.
std::string TwoColumnLine(std::string left, const std::string& right) {
  if (left.size() < kLeftPartWidth) left.append(kLeftPartWidth - left.size(), ' ');
  return left + right;
}

}  // namespace

namespace kestro {

// Converts a per mille rate to whole tenths, cutting off the rest: 0.25 becomes 2.5 and then 2.
// The tolerance, added away from zero, turns a product such as 2.9999999999 into 3 instead of 2.
int FeeSlotOfRate(double perMille) {
  const double tenths = perMille * 10;
  return static_cast<int>(std::trunc(tenths + std::copysign(kRateTolerance, tenths)));
}

// The order is that of the calculator's slots, element 0 being slot 1. The minimum fee (slot 3)
// and the transfer fee (slot 6) go in unscaled; the others are tenths of a per mille.
std::array<int, CZylWnd_ShowCalInfo::kSlotCount> EtfFeeSlots(const KestroSettings& settings) {
  return {FeeSlotOfRate(settings.m_dBuyFeeRate),    FeeSlotOfRate(settings.m_dSellFeeRate),
          settings.m_nMinFee,                       FeeSlotOfRate(settings.m_dBuyStampDuty),
          FeeSlotOfRate(settings.m_dSellStampDuty), settings.m_nTransferFee,
          FeeSlotOfRate(settings.m_dPurchaseFeeRate), FeeSlotOfRate(settings.m_dRedeemFeeRate)};
}

std::string EtfInfoText(const ZylETFCreationRedemptionList& list, const std::string& fundName, int components) {
  const std::string lines[] = {
      TwoColumnLine(Format(" %s%s", "        基金名称: ", fundName),
                    Format("%s%d", "                 成份股数量: ", components)),
      TwoColumnLine(Format(" %s%d", "    最小申赎单位: ", int{list.nUnit}),
                    Format("%5s%d       ", "                    T日日期: ", int{list.nTDate})),
      TwoColumnLine(Format(" %s%s", " T日预估现金余额: ", ordwin::FigureText("%.2f", list.dEstimatedCash)),
                    Format("%5s%d       ", "                  T-1日日期: ", int{list.nT1Date})),
      TwoColumnLine(Format(" %s%s", "现金替代比例上限: ", ordwin::FigureText("%.2f", list.dCashRatioLimit)),
                    Format("%5s%s", "T-1日申赎基准单位的现金余额: ", ordwin::FigureText("%.2f", list.dT1CashPerUnit))),
      TwoColumnLine(Format(" %s%s", "    是否发布IOPV: ", std::string(list.cPublishIopv == 1 ? "是" : "否")),
                    Format("%5s%s", "      T-1日申赎基准单位净值: ", ordwin::FigureText("%.2f", list.dT1NavPerUnit))),
      TwoColumnLine(
          Format(" %s%s", "        控制标志: ", std::string(list.cControl == 1 ? "可申购赎回" : "不可申购赎回")),
          Format("%5s%s", "        T-1日基金的单位净值: ", ordwin::FigureText("%.3f", list.dT1Nav))),
  };
  // The separator goes before each line but the first, so the text does not end in a line break.
  // Testing for empty text works because every line is padded to at least 38 bytes.
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " \n") + line;
  return text;
}

}  // namespace kestro

IMPLEMENT_DYNCREATE(CZylWndVip_ETFCal, CKestro_HostedWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_ETFCal, CKestro_HostedWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_COMMAND(CZylWndVip_ETFCal::kPickComponent, &CZylWndVip_ETFCal::OnPickComponent)
ON_MESSAGE(ordwin::kProcessorMessage, &CZylWndVip_ETFCal::OnProcessorMessage)
END_MESSAGE_MAP()

CZylWndVip_ETFCal::CZylWndVip_ETFCal() = default;
CZylWndVip_ETFCal::~CZylWndVip_ETFCal() = default;

BackPath CZylWndVip_ETFCal::GetBackPath(int, bool) const { return {kEtfPanelWndType, kEtfTreeGroup}; }

// WM_DESTROY reaches a parent before its children, so the form still exists here and can give up
// its orders in flight to the function view.
void CZylWndVip_ETFCal::OnDestroy() {
  KeepOrdersInFlight(GetFunView(), m_form.HandOverOrders());
  CKestro_HostedWnd::OnDestroy();
}

int CZylWndVip_ETFCal::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_HostedWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterEscAccelerator();
  m_form.Create(kEtfTitle, this, kFormId, kChildRect);
  m_list.Create("成分股列表", this, kListId, kChildRect);
  m_calc.Create("计算提示信息", this, kCalculatorId, kChildRect);
  m_form.CreateControl('B');
  m_form.SetTitle(kEtfTitle);
  m_form.SetCaption(0, "基本信息");
  m_form.SetCaption(1, "设置价格");
  m_form.SetArbitrageChoices(kArbitrageChoices);
  return 0;
}

void CZylWndVip_ETFCal::ApplySettings() {
  const auto slots = EtfFeeSlots(CurrentSettings());
  // Slots are numbered from 1 and the array from 0, hence the shift by one.
  for (int slot = 1; slot <= CZylWnd_ShowCalInfo::kSlotCount; ++slot) m_calc.SetFeeSlot(slot, slots[slot - 1]);
  ApplyAppearance(m_list);
}

void CZylWndVip_ETFCal::ResetFromSession() {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  // Without a function view, a session or the form's window nothing is changed.
  if (!view || !session || !m_form.GetSafeHwnd()) return;
  m_form.SetOwnerWnd(view->GetSafeHwnd());
  // The hand-over object must outlive the OnSetStockHoldInfo call that reads its data. When it
  // holds no account, the form is not given an empty set.
  const HolderHandOver kept(*session, HolderFilter::kNonCredit, false);
  if (kept.Count() > 0) m_form.OnSetStockHoldInfo(kept.Data(), kept.Count());
  m_list.SetFieldAndDataBuff();
  m_list.OnSetListDataAndPrcType(m_form.Components(), m_form.ComponentCount(), m_form.GetPriceType());
  ApplySettings();
  LayOut();
  m_form.FocusCurrentItem();
}

LRESULT CZylWndVip_ETFCal::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

LRESULT CZylWndVip_ETFCal::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case kProcessorViewSettings: ApplySettings(); return 1;
    case kProcessorRefreshKey:
      m_form.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
      return 1;
    case kShowInfo: ShowEtfInfo(); return 1;
    case kPickComponent: OnPickComponent(); return 1;
    case ordwin::kProcessorComponents:
      m_list.OnSetListDataAndPrcType(m_form.Components(), m_form.ComponentCount(), m_form.GetPriceType());
      return 1;
    // Posted, so the list's double-click handling can finish first; the command map then leads to
    // OnPickComponent.
    case ordwin::kProcessorHoldingsDoubleClick: PostMessage(WM_COMMAND, static_cast<WPARAM>(kPickComponent), 0); return 1;
    // The calculator is brought up to date first, then the hover text is rebuilt from the same
    // form data.
    case ordwin::kProcessorRecalculate:
      CalcArbitrage();
      ShowEtfInfo();
      return 1;
    // Needs its own case, since the default would send the way back to the form instead of the
    // base class.
    case kProcessorEscBack: return CKestro_HostedWnd::OnZylProcessor(code, param);
    default: return m_form.OnZylProcessor(code, param);
  }
}

void CZylWndVip_ETFCal::OnPickComponent() {
  PickComponent(m_list, m_form);
  // The pick can leave the form without components, and then the calculator keeps its previous
  // data.
  if (m_form.HasComponents()) CalcArbitrage();
}

// The price and data are handed over before OnSetCalETFInfo is called. The arbitrage text is a
// temporary whose characters are valid only until OnSetData returns.
void CZylWndVip_ETFCal::CalcArbitrage() {
  m_calc.SetFundPrice(m_form.FundPrice());
  m_calc.OnSetData(m_form.Components(), m_form.ComponentCount(), m_form.CreationRedemption(),
                   m_form.GetArbitrageText().c_str());
  m_calc.OnSetCalETFInfo();
}

void CZylWndVip_ETFCal::ShowEtfInfo() {
  if (!m_form.HasComponents()) return;
  CRect client;
  GetClientRect(&client);
  // Both horizontal limits count from the client's left edge, so the area is 600 pixels wide. In a
  // client area 400 high it reaches down to 350.
  const CRect area(client.left + kTipLeft, client.top, client.left + kTipRight, client.bottom - kTipBottomMargin);
  const std::string text = EtfInfoText(m_form.CreationRedemption(), m_form.FundName(), m_form.ComponentCount());
  SetToolTipInfo(this, area, text.c_str(), kTipNumber);
}

void CZylWndVip_ETFCal::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_HostedWnd::OnWindowPosChanged(pos);
  LayOut();
}

// The form takes a square of kFormSize at the top left, the calculator the rest of that band, and
// the list the full width below. Position messages can come before OnCreate has made the form, so
// its window is tested first.
void CZylWndVip_ETFCal::LayOut() {
  if (!m_form.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint origin = client.TopLeft();
  m_form.MoveWindow(CRect(origin, CSize(kFormSize, kFormSize)));
  m_form.ResetCtrlPos();
  m_calc.MoveWindow(CRect(origin + CPoint(kFormSize, 0), CSize(client.Width() - kFormSize, kFormSize)));
  m_list.MoveWindow(CRect(origin + CPoint(0, kFormSize), CSize(client.Width(), client.Height() - kFormSize)));
}

// The window keeps no focus for itself but passes it to the form's current control.
void CZylWndVip_ETFCal::OnSetFocus(CWnd*) { m_form.FocusCurrentItem(); }

void CZylWndVip_ETFCal::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // Only the band of the form and calculator is filled, as the list covers the area below. In a
  // window shorter than kFormSize the fill stops at the client's bottom.
  client.bottom = std::min<LONG>(client.bottom, client.top + kFormSize);
  FillFrameColour(pDC, client);
}
