/*
 * Puts the trading library's account and basket forms into host windows. Two base hosts do the
 * shared work: one stretches a single form over its client area, the other sets a basket form and
 * its component list under or beside each other. A set-up enters through ResetFromSession, where
 * the session's function picks the controls of the forms that have modes, before the accounts are
 * handed over. Later codes enter through OnZylProcessor, which handles a few itself and passes the
 * rest to the form. On destruction the requests in flight go to the function view first, then the
 * base class takes its turn.
 */
#include "windows/ZylWndVip_HostedForms.h"

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"

using namespace kestro;

namespace {


// Baskets: the list under the form while (W - 240) / 2 < H - 269, else beside it.
constexpr int kHostedSideMinFormWidth = 240;
// Stacks compares the height with this, and OnDraw ends the frame colour here when the list is
// stacked, so a change moves both.
constexpr int kHostedStackedTop = 269;
constexpr int kHostedFormWidth = 250;
constexpr int kStackedFormHeight = 260;
constexpr int kStackedListTop = 265;
constexpr int kSideListLeft = 253;
constexpr int kHostedSideLineX = 252;

constexpr int kEtfPanel = 59;
constexpr int kEtfGroup = 25;

}  // namespace

// Works on the record, not the screen line: GetDataBufferRecord turns the cursor's line into the
// record whose bytes are read as a tag_ETFMuster. An empty list or a null record skips the pick.
void kestro::PickComponent(CZylList_ElemStock& list, CZylWnd_ETFBS& form) {
  if (list.GetItemCount() > 0)
    if (const BYTE* picked = list.GetItemData(list.GetDataBufferRecord(list.GetCursorLine())))
      form.OnSetPrcNum(*reinterpret_cast<const tag_ETFMuster*>(picked));
  // Runs after the pick, and also without one, so the list takes the pointer, count and price type
  // as the form has them now.
  list.OnSetListDataAndPrcType(form.Components(), form.ComponentCount(), form.GetPriceType());
}

// ---- One form -----------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestro_SingleFormWnd, CKestro_HostedWnd)

BEGIN_MESSAGE_MAP(CKestro_SingleFormWnd, CKestro_HostedWnd)
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CKestro_SingleFormWnd::OnDestroy() {
  KeepOrdersInFlight(GetFunView(), m_rForm.GetRoad().HandOver(), kKeptAccountFormRequest);
  CKestro_HostedWnd::OnDestroy();
}

// A true result promises a view, a session and a form window; the ResetFromSession methods of the
// derived windows rely on it when they dereference GetCurSession() without a test of their own.
bool CKestro_SingleFormWnd::PrepareForm() {
  CKestro_FunView* view = GetFunView();
  if (!view || !GetCurSession() || !m_rForm.GetSafeHwnd()) return false;
  m_rForm.SetOwnerWnd(view->GetSafeHwnd());
  return true;
}

// Only Esc goes to the base class. The form gets the other codes, and without a form window the
// answer is 0.
LRESULT CKestro_SingleFormWnd::OnZylProcessor(UINT code, LPARAM param) {
  if (static_cast<int>(code) == kProcessorEscBack) return CKestro_HostedWnd::OnZylProcessor(code, param);
  return m_rForm.GetSafeHwnd() ? m_rForm.OnZylProcessor(code, param) : 0;
}

void CKestro_SingleFormWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_HostedWnd::OnWindowPosChanged(pos);
  // Until the form's window exists there is nothing to size, so an earlier position change ends
  // with the base handling.
  if (!m_rForm.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_rForm.MoveWindow(&client);
  m_rForm.ResetCtrlPos();
}

void CKestro_SingleFormWnd::OnSetFocus(CWnd*) {
  if (m_rForm.GetSafeHwnd()) m_rForm.FocusCurrentItem();
}

// ---- Bank transfers -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_BankZZ, CKestro_SingleFormWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_BankZZ, CKestro_SingleFormWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int CZylWndVip_BankZZ::ModeOf(int function) {
  switch (function) {
    case 1300: return CZylWnd_BankZZ::kTransferIn;
    case 1301: return CZylWnd_BankZZ::kTransferOut;
    case 1303: return CZylWnd_BankZZ::kBalance;
    default: return -1;
  }
}

BackPath CZylWndVip_BankZZ::GetBackPath(int, bool) const { return {51, 13}; }

int CZylWndVip_BankZZ::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_SingleFormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_form.Create("银证转账", this, kFormId, kChildRect);
  return 0;
}

void CZylWndVip_BankZZ::ResetFromSession() {
  if (!PrepareForm()) return;
  CZylWnd_TreeGroup& session = *GetCurSession();
  const int mode = ModeOf(session.m_nFunctionCode);
  if (mode >= 0) m_form.CreateControl(mode);
  // A copy that lives until this function ends, so a pointer into it must not be kept beyond that.
  const HolderHandOver kept(session, HolderFilter::kNonCredit, false);
  m_form.OnSetHoldInfo(kept.Data(), kept.Count());
  m_form.ResetCtrlPos();
  // Guarded so that a reset while the window isn't active leaves the keyboard focus where it is.
  if (kestro::ItsWindowIsActive(*this)) m_form.FocusCurrentItem();
}

void CZylWndVip_BankZZ::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameColour(pDC, client);
}

// ---- Password change ----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_ChangePassWord, CKestro_SingleFormWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_ChangePassWord, CKestro_SingleFormWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

BackPath CZylWndVip_ChangePassWord::GetBackPath(int, bool) const { return {50, 19}; }

int CZylWndVip_ChangePassWord::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_SingleFormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterEscAccelerator();
  m_form.Create("ChangePassWord", this, kFormId, kChildRect);
  return 0;
}

void CZylWndVip_ChangePassWord::ResetFromSession() {
  if (!PrepareForm()) return;
  CZylWnd_TreeGroup& session = *GetCurSession();
  // Passes the session's own array and count, with no filtered temporary copy as in the other
  // windows here.
  m_form.OnSetStockHoldInfo(session.m_pHolders, session.m_nHolderCount);
  m_form.ResetCtrlPos();
  if (kestro::ItsWindowIsActive(*this)) m_form.FocusCurrentItem();
}

// ---- ETF creation and redemption ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_SGSH, CKestro_SingleFormWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_SGSH, CKestro_SingleFormWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CZylWndVip_SGSH::OnDestroy() {
  // This class's message map catches WM_DESTROY, so the base handler runs only through the call
  // below. The form's orders are handed over first; the base then hands over what the form's road
  // holds, under its own filter.
  KeepOrdersInFlight(GetFunView(), m_form.HandOverOrders());
  CKestro_SingleFormWnd::OnDestroy();
}

BackPath CZylWndVip_SGSH::GetBackPath(int, bool) const { return {kEtfPanel, kEtfGroup}; }

int CZylWndVip_SGSH::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_SingleFormWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterEscAccelerator();
  m_form.Create("申购赎回", this, kFormId, kChildRect);
  return 0;
}

void CZylWndVip_SGSH::ResetFromSession() {
  if (!PrepareForm()) return;
  CZylWnd_TreeGroup& session = *GetCurSession();
  // Function 2505 gives 'G' and any other function gives 'H', so unlike the transfer form there is
  // no case that skips CreateControl.
  m_form.CreateControl(session.m_nFunctionCode == 2505 ? 'G' : 'H');
  m_form.ResetCtrlPos();
  m_form.Init();
  const HolderHandOver kept(session, HolderFilter::kNonCredit, false);
  // With no non-credit account the form isn't called, whereas the bank transfer form is also given
  // an empty set.
  if (kept.Count() > 0) m_form.OnSetStockHoldInfo(kept.Data(), kept.Count());
}

// ---- Baskets ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestro_BasketHostWnd, CKestro_HostedWnd)

BEGIN_MESSAGE_MAP(CKestro_BasketHostWnd, CKestro_HostedWnd)
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_COMMAND(CKestro_BasketHostWnd::kPickComponent, &CKestro_BasketHostWnd::OnPickComponent)
END_MESSAGE_MAP()

void CKestro_BasketHostWnd::OnDestroy() {
  KeepOrdersInFlight(GetFunView(), m_rForm.HandOverOrders());
  CKestro_HostedWnd::OnDestroy();
}

bool CKestro_BasketHostWnd::Stacks(int width, int height) {
  // At a height of 480 the right side is 211. A width of 640 gives 200 and stacks; 661 gives 210
  // and still stacks; 662 gives 211, which isn't less, so the list goes beside the form.
  return (width - kHostedSideMinFormWidth) / 2 < height - kHostedStackedTop;
}

bool CKestro_BasketHostWnd::CreateParts(LPCSTR formTitle) {
  RegisterEscAccelerator();
  // If the form can't be created the list isn't tried. The derived OnCreate turns false into -1,
  // which makes the creation of the whole window fail.
  return m_rForm.Create(formTitle, this, kFormId, kChildRect) &&
         m_list.Create("成分股列表", this, kListId, kChildRect);
}

bool CKestro_BasketHostWnd::SetUpParts(bool handOverWithoutAccounts) {
  CKestro_FunView* view = GetFunView();
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!view || !session || !m_rForm.GetSafeHwnd()) return false;
  m_rForm.SetOwnerWnd(view->GetSafeHwnd());
  const HolderHandOver kept(*session, HolderFilter::kNonCredit, false);
  // The flag decides what happens with no non-credit account: the form is given the empty set, or
  // isn't called.
  if (kept.Count() > 0 || handOverWithoutAccounts) m_rForm.OnSetStockHoldInfo(kept.Data(), kept.Count());
  m_rForm.ResetCtrlPos();
  // The columns are set up before ShowComponents fills the list, and the layout comes last.
  m_list.SetFieldAndDataBuff();
  ApplyAppearance(m_list);
  ShowComponents();
  LayOut();
  return true;
}

void CKestro_BasketHostWnd::ShowComponents() {
  m_list.OnSetListDataAndPrcType(m_rForm.Components(), m_rForm.ComponentCount(), m_rForm.GetPriceType());
}

LRESULT CKestro_BasketHostWnd::OnZylProcessor(UINT code, LPARAM param) {
  switch (static_cast<int>(code)) {
    case kProcessorViewSettings: ApplyAppearance(m_list); return 1;
    case kProcessorEscBack: return CKestro_HostedWnd::OnZylProcessor(code, param);
    case kPickComponent: OnPickComponent(); return 1;
    case ordwin::kProcessorComponents: ShowComponents(); return 1;
    case ordwin::kProcessorHoldingsDoubleClick:
      // Posted, not called, so the pick, which refills the list, runs after the double-click has
      // been dealt with. It comes back through the ON_COMMAND entry of the message map.
      PostMessage(WM_COMMAND, static_cast<WPARAM>(kPickComponent), 0);
      return 1;
    // Codes that neither the host nor the list needs belong to the form, whose result is returned
    // unchanged.
    default: return m_rForm.OnZylProcessor(code, param);
  }
}

void CKestro_BasketHostWnd::OnPickComponent() { PickComponent(m_list, m_rForm); }

void CKestro_BasketHostWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_HostedWnd::OnWindowPosChanged(pos);
  LayOut();
}

void CKestro_BasketHostWnd::LayOut() {
  if (!m_rForm.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint origin = client.TopLeft();
  const int width = client.Width();
  const int height = client.Height();
  // A client area of 640 by 480 stacks: the form is 250 by 260 and the list starts at 265 with a
  // height of 215. At 800 by 480 the form is 250 by 480 and the list starts at 253 with a width of
  // 547.
  if (Stacks(width, height)) {
    m_rForm.MoveWindow(CRect(origin, CSize(kHostedFormWidth, kStackedFormHeight)));
    m_list.MoveWindow(CRect(origin + CPoint(0, kStackedListTop), CSize(width, height - kStackedListTop)));
  } else {
    m_rForm.MoveWindow(CRect(origin, CSize(kHostedFormWidth, height)));
    m_list.MoveWindow(CRect(origin + CPoint(kSideListLeft, 0), CSize(width - kSideListLeft, height)));
  }
  // Placed after both branches because the controls must follow the size the form has just been
  // given.
  m_rForm.ResetCtrlPos();
}

void CKestro_BasketHostWnd::OnSetFocus(CWnd*) {
  if (m_rForm.GetSafeHwnd()) m_rForm.FocusCurrentItem();
}

void CKestro_BasketHostWnd::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // The same test as in LayOut, so the painted areas agree with where the parts stand.
  const bool stacked = Stacks(client.Width(), client.Height());
  CRect area = client;
  // The limit matters in small windows: 100 by 250 also stacks, and the fill then ends at 250
  // instead of 269.
  if (stacked) area.bottom = std::min<LONG>(area.bottom, area.top + kHostedStackedTop);
  FillFrameColour(pDC, area);
  // The line at 252 falls in the gap between the form, which is 250 wide, and the list, which
  // starts at 253.
  if (!stacked) DrawSideLine(pDC, client, client.left + kHostedSideLineX);
}

// ---- Combinations -------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_CombBS, CKestro_BasketHostWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_CombBS, CKestro_BasketHostWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

BackPath CZylWndVip_CombBS::GetBackPath(int function, bool esc) const {
  // The function is tested before esc, so 2300 leads to the same place either way. Functions other
  // than 2300 and 2401 depend on esc, which decides between 58 and 0 as the first value.
  if (function == 2300) return {57, 23};
  if (esc || function == 2401) return {58, 24};
  return {0, 24};
}

int CZylWndVip_CombBS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_BasketHostWnd::OnCreate(lpCreateStruct) == -1) return -1;
  return CreateParts("组合通买入") ? 0 : -1;
}

void CZylWndVip_CombBS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !m_form.GetSafeHwnd()) return;
  // The mode must be set before CreateControl, which takes no argument for it. Other functions
  // leave the mode as it was.
  if (session->m_nFunctionCode == 2300) m_form.m_nMode = 0;
  if (session->m_nFunctionCode == 2401) m_form.m_nMode = 1;
  m_form.CreateControl();
  SetUpParts(false);
  if (kestro::ItsWindowIsActive(*this)) m_form.FocusCurrentItem();
}

LRESULT CZylWndVip_CombBS::OnZylProcessor(UINT code, LPARAM param) {
  // Taken out before the base class, whose default branch would pass the code on to the form as it
  // is.
  if (static_cast<int>(code) != ordwin::kProcessorRecalculate) return CKestro_BasketHostWnd::OnZylProcessor(code, param);
  m_form.OnCalculateUseFun(m_form.Components(), m_form.ComponentCount());
  return 1;
}

// ---- ETF baskets --------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CZylWndVip_ETFBS, CKestro_BasketHostWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_ETFBS, CKestro_BasketHostWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

BackPath CZylWndVip_ETFBS::GetBackPath(int, bool) const { return {kEtfPanel, kEtfGroup}; }

int CZylWndVip_ETFBS::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_BasketHostWnd::OnCreate(lpCreateStruct) == -1) return -1;
  return CreateParts("篮子买卖") ? 0 : -1;
}

void CZylWndVip_ETFBS::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session || !m_form.GetSafeHwnd()) return;
  // A function other than 2500 and 2501 skips CreateControl, but the accounts, list and layout are
  // still set up below.
  if (session->m_nFunctionCode == 2500) m_form.CreateControl('B');
  if (session->m_nFunctionCode == 2501) m_form.CreateControl('S');
  SetUpParts(true);
  if (kestro::ItsWindowIsActive(*this)) m_form.FocusCurrentItem();
}

LRESULT CZylWndVip_ETFBS::OnZylProcessor(UINT code, LPARAM param) {
  if (static_cast<int>(code) != kProcessorRefreshKey) return CKestro_BasketHostWnd::OnZylProcessor(code, param);
  // The refresh key becomes the library's own refresh code. As it is posted, the form acts on it
  // after this call has returned.
  m_form.PostMessage(ordwin::kProcessorMessage, static_cast<WPARAM>(ordwin::kProcessorRefresh), 0);
  return 1;
}
