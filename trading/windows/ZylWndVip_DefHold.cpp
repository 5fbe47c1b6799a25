/*
 * Runs a form of six choices, one per row of kMarketRows, in which the user picks the session's
 * default accounts. ResetFromSession copies the session's accounts into m_choices under the
 * holders' lock and shows them as text with a selected index per row. Confirm reads the indexes
 * back and passes the chosen copies to the session. The row number ties label, item id, account
 * list and selection together, so they must keep one order. The confirm button and Enter in the
 * last choice both post kConfirmId, which reaches Confirm through OnCommand.
 */
#include "windows/ZylWndVip_DefHold.h"

#include <cstring>

#include "session/ZylWnd_TreeGroup.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "windows/WindowLayout.h"
#include "zylfc/ZylResource.h"

using namespace kestro;
using namespace kestro::defhold;

namespace kestro::defhold {

// The letters after the place names are the Greek capitals Alpha and Beta (GBK A6A1 and A6A2).
const std::array<MarketRow, kMarketCount> kMarketRows = {{
    {"深圳Α股东:", 11, 0, 47039},
    {"上海Α股东:", 11, 1, 47040},
    {"深特转Α股:", 11, 2, 47041},
    {"深圳Β股东:", 12, 0, 47042},
    {"上海Β股东:", 13, 1, 47043},
    {"深特转Β股:", 12, 2, 47044},
}};

namespace {


// All four fields must agree: the same holder code with another fund account counts as a different
// account.
bool SameAccount(const tagAns_Fun1020_Ext& a, const tagAns_Fun1020_Ext& b) {
  return a.cMarket == b.cMarket && a.cBoard == b.cBoard &&
         win::FieldText(a.szHolder) == win::FieldText(b.szHolder) &&
         win::FieldText(a.szFundAccount) == win::FieldText(b.szFundAccount);
}

// The market and board pairs of the table are distinct, so at most one row matches. Market 12 with
// board 2 gives row 5; market 12 with board 1 is not in the table and gives -1.
int HolderRowOf(const tagAns_Fun1020_Ext& record) {
  for (int row = 0; row < kMarketCount; ++row) {
    const MarketRow& market = kMarketRows[static_cast<std::size_t>(row)];
    if (record.cMarket == market.market && record.cBoard == market.board) return row;
  }
  return -1;
}

}  // namespace

MarketChoices::~MarketChoices() { Clear(); }

// The records are overwritten before list.clear(), which drops the elements but leaves their bytes
// in the vector's storage. explicit_bzero is used because a plain memset of memory that is not
// read again may be optimised away.
void MarketChoices::Clear() {
  for (auto& list : m_lists) {
    if (!list.empty()) explicit_bzero(list.data(), list.size() * sizeof(tagAns_Fun1020_Ext));
    list.clear();
  }
  // Index 0 is what a row keeps when no default matches, so its first entry is selected.
  m_selections.fill(0);
}

// Records are copied, so the caller's arrays need to stay valid only during the call. Null
// pointers with zero counts are allowed and leave all rows empty.
void MarketChoices::Build(const tagAns_Fun1020_Ext* holders, int count, const tagAns_Fun1020_Ext* defaults,
                          int defaultCount) {
  Clear();
  for (int i = 0; i < count; ++i) {
    const tagAns_Fun1020_Ext& record = holders[i];
    const int row = HolderRowOf(record);
    // The test for a negative row must come before the row is used as an index into m_lists.
    if (record.cAccountKind == kCreditAccount || row < 0) continue;
    auto& list = m_lists[static_cast<std::size_t>(row)];
    list.push_back(record);
    // The loop runs on after a match, so a later matching record takes the selection over. If the
    // third account of a row matches, the list size is 3 and the selection becomes 2.
    for (int d = 0; d < defaultCount; ++d) {
      if (SameAccount(defaults[d], record)) m_selections[static_cast<std::size_t>(row)] = static_cast<int>(list.size()) - 1;
    }
  }
}

// Entries follow the order of Accounts(row), so an index picked in the choice is also the index of
// the record. Holder A1 with fund account 77 gives "A1 77;", and a row without accounts gives an
// empty text.
std::string MarketChoices::Entries(int row) const {
  std::string text;
  for (const tagAns_Fun1020_Ext& record : Accounts(row)) {
    text += win::FieldText(record.szHolder);
    text += ' ';
    text += win::FieldText(record.szFundAccount);
    text += ';';
  }
  return text;
}

}  // namespace kestro::defhold

namespace {

constexpr char kDefHoldTitle[] = "默认股东设置";
constexpr COLORREF kDefHoldTitleColour = RGB(255, 0, 0);
constexpr char kConfirmText[] = "确认要修改默认股东？";
constexpr char kDefHoldConfirmCaption[] = "设置缺省股东";
constexpr UINT kDefHoldConfirmType = MB_YESNO | MB_ICONQUESTION;
constexpr int kDefHoldPanelWndType = 50;
constexpr int kPanelTreeGroup = 19;
constexpr UINT kTitleId = 47038;
// The label ids run from 47032 to 47037, directly below the title's id; a seventh row would
// collide with it.
constexpr UINT kFirstLabelId = 47032;

constexpr int kFormFontHeight = 14;
constexpr char kFormFace[] = "宋体";
constexpr int kRowTop = 35;
// Row tops run from 35 to 175, so the last label ends at 191, above the buttons at 227.
constexpr int kRowStep = 28;
constexpr int kDefHoldLabelLeft = 16;
constexpr int kDefHoldLabelWidth = 80;
constexpr int kDefHoldLabelHeight = 16;
constexpr int kChoiceLeft = 114;
constexpr int kChoiceWidth = 160;
constexpr int kChoiceAbove = 2;
constexpr int kButtonTop = 227;
// Measured from the label column, not the window's edge: the buttons start at 16 + 55 = 71 and 16
// + 167 = 183.
constexpr int kButtonOffsets[] = {55, 167};
constexpr int kDefHoldButtonWidth = 60;
constexpr int kDefHoldButtonHeight = 22;

}  // namespace

IMPLEMENT_DYNCREATE(CZylWndVip_DefHold, CKestro_HostedWnd)

BEGIN_MESSAGE_MAP(CZylWndVip_DefHold, CKestro_HostedWnd)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SETFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylWndVip_DefHold::OnGroupCommand)
END_MESSAGE_MAP()

CZylWndVip_DefHold::CZylWndVip_DefHold() = default;
CZylWndVip_DefHold::~CZylWndVip_DefHold() = default;

int CZylWndVip_DefHold::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKestro_HostedWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RegisterEscAccelerator();
  m_formFont.CreateFont(kFormFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kFormFace);
  m_titleFont.CreateFont(kTitleFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kTitleFace);
  // The items are given the addresses of both fonts, so the fonts are created first.
  BuildForm();
  return 0;
}

void CZylWndVip_DefHold::BuildForm() {
  ZylCtrlGroup_Item* title = m_form.AddCtrl(kDefHoldTitle, nullptr, kTitleId, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0,
                                            &m_titleFont);
  title->textColor = kDefHoldTitleColour;
  for (int row = 0; row < kMarketCount; ++row)
    m_form.AddCtrl(kMarketRows[static_cast<std::size_t>(row)].label, nullptr, kFirstLabelId + static_cast<UINT>(row), 0,
                   0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_formFont);
  // Each choice is bound to its element of m_nSelections. UpdateData(FALSE) shows the elements in
  // the form and UpdateData(TRUE) reads the form back into them.
  for (int row = 0; row < kMarketCount; ++row)
    m_form.AddCtrl("", nullptr, kMarketRows[static_cast<std::size_t>(row)].choiceId, 0, 0, kZylCtrlGroupChoice, 0,
                   &m_nSelections[static_cast<std::size_t>(row)], 0, &m_formFont);
  m_form.AddCtrl("确认", nullptr, kConfirmId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, &m_formFont);
  m_form.AddCtrl("重置", nullptr, kResetId, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, &m_formFont);
  LayOut();
  m_form.SetFocusItem(m_form.FindItem(kMarketRows[0].choiceId), 0);
}

// Runs at creation and after each change of the window's position. An item that is not found is
// skipped, so a call before BuildForm has added the items does no harm.
void CZylWndVip_DefHold::LayOut() {
  CRect client;
  GetClientRect(&client);
  if (ZylCtrlGroup_Item* title = m_form.FindItem(kTitleId))
    title->rect = CRect(client.left + kTitleLeft, client.top + kTitleTop, client.right, client.top + kTitleBottom);
  for (int row = 0; row < kMarketCount; ++row) {
    const int y = client.top + kRowTop + kRowStep * row;
    const int x = client.left + kDefHoldLabelLeft;
    if (ZylCtrlGroup_Item* label = m_form.FindItem(kFirstLabelId + static_cast<UINT>(row)))
      label->rect = CRect(x, y, x + kDefHoldLabelWidth, y + kDefHoldLabelHeight);
    // The choice starts 2 pixels above its label and ends level with it. In row 1 of a client area
    // at 0, y is 63 and the choice spans 61 to 79.
    if (ZylCtrlGroup_Item* choice = m_form.FindItem(kMarketRows[static_cast<std::size_t>(row)].choiceId))
      choice->rect = CRect(client.left + kChoiceLeft, y - kChoiceAbove, client.left + kChoiceLeft + kChoiceWidth,
                           y + kDefHoldLabelHeight);
  }
  const UINT buttons[] = {kConfirmId, kResetId};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const int x = client.left + kDefHoldLabelLeft + kButtonOffsets[i];
    if (ZylCtrlGroup_Item* button = m_form.FindItem(buttons[i]))
      button->rect =
          CRect(x, client.top + kButtonTop, x + kDefHoldButtonWidth, client.top + kButtonTop + kDefHoldButtonHeight);
  }
}

void CZylWndVip_DefHold::ResetFromSession() {
  CZylWnd_TreeGroup* session = GetCurSession();
  if (session) {
    // Pointers and counts must belong together while Build copies, so the lock covers the whole
    // call and is released before the form is touched.
    session->m_csHolders.Lock();
    m_choices.Build(session->m_pHolders, session->m_nHolderCount, session->m_pDefHolders,
                    session->m_nDefHolderCount);
    session->m_csHolders.Unlock();
  } else {
    m_choices.Build(nullptr, 0, nullptr, 0);
  }
  // Indexes and entry texts are set for all rows before the one UpdateData(FALSE) below shows
  // them.
  for (int row = 0; row < kMarketCount; ++row) {
    m_nSelections[static_cast<std::size_t>(row)] = m_choices.Selection(row);
    if (ZylCtrlGroup_Item* choice = m_form.FindItem(kMarketRows[static_cast<std::size_t>(row)].choiceId))
      choice->text = m_choices.Entries(row);
  }
  m_form.UpdateData(FALSE);
}

// Drops picks that were not confirmed by rebuilding from the session, whose defaults stay as they
// are.
void CZylWndVip_DefHold::Reset() {
  ResetFromSession();
  m_form.SetFocusItem(m_form.FindItem(kMarketRows[0].choiceId), 1);
  Invalidate();
}

void CZylWndVip_DefHold::Confirm() {
  if (CZylResource::ZylMessageBox(this, kConfirmText, kDefHoldConfirmCaption, kDefHoldConfirmType) != IDYES) return;
  m_form.UpdateData(TRUE);
  CZylWnd_TreeGroup* session = GetCurSession();
  if (!session) return;
  for (int row = 0; row < kMarketCount; ++row) {
    const auto& accounts = m_choices.Accounts(row);
    const int chosen = m_nSelections[static_cast<std::size_t>(row)];
    // An index outside the list leaves that market's default unchanged. A row without accounts has
    // index 0 and size 0, so it is skipped here.
    if (chosen < 0 || chosen >= static_cast<int>(accounts.size())) continue;
    session->SetDefaultHolder(accounts[static_cast<std::size_t>(chosen)]);
  }
}

LRESULT CZylWndVip_DefHold::OnZylProcessor(UINT code, LPARAM param) {
  if (code == kConfirmId) {
    Confirm();
    return 1;
  }
  return CKestro_HostedWnd::OnZylProcessor(code, param);
}

BackPath CZylWndVip_DefHold::GetBackPath(int /*function*/, bool /*esc*/) const {
  return {kDefHoldPanelWndType, kPanelTreeGroup};
}

// The order of the tests matters: Enter in the last choice confirms, Escape goes to the base class
// before the form can take it, and the form sees the other keys.
BOOL CZylWndVip_DefHold::PreTranslateMessage(MSG* pMsg) {
  const HWND self = GetSafeHwnd();
  const bool mine = pMsg->hwnd == self || ::IsChild(self, pMsg->hwnd);
  if (mine && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    const ZylCtrlGroup_Item* focus = m_form.GetFocusItem();
    if (focus && focus->id == kMarketRows[kMarketCount - 1].choiceId) {
      m_form.UpdateData(TRUE);
      // Posted, not called, so the question opens only after this key message has been dealt with.
      PostMessage(WM_COMMAND, kConfirmId, 0);
      return TRUE;
    }
  }
  if (mine && pMsg->message == WM_KEYDOWN && pMsg->wParam == kKeyEscape)
    return CKestro_HostedWnd::PreTranslateMessage(pMsg);
  if (mine && m_form.PreTranslateMessage(pMsg)) return TRUE;
  return CKestro_HostedWnd::PreTranslateMessage(pMsg);
}

// Controls send their window handle in lParam; zero limits this branch to commands such as the
// ones posted here.
BOOL CZylWndVip_DefHold::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kConfirmId && lParam == 0) {
    Confirm();
    return TRUE;
  }
  return CKestro_HostedWnd::OnCommand(wParam, lParam);
}

LRESULT CZylWndVip_DefHold::OnGroupCommand(WPARAM wParam, LPARAM /*lParam*/) {
  // Confirming is posted so that the form's own message returns before the question opens, while a
  // reset runs at once.
  if (wParam == kConfirmId) PostMessage(WM_COMMAND, kConfirmId, 0);
  if (wParam == kResetId) Reset();
  return 1;
}

void CZylWndVip_DefHold::OnWindowPosChanged(WINDOWPOS* pos) {
  CKestro_HostedWnd::OnWindowPosChanged(pos);
  LayOut();
}

void CZylWndVip_DefHold::OnSetFocus(CWnd* pOldWnd) {
  CKestro_HostedWnd::OnSetFocus(pOldWnd);
  m_form.SetFocusItem(m_form.GetFocusItem(), 1);
}

void CZylWndVip_DefHold::OnMouseMove(UINT flags, CPoint point) {
  m_form.OnMouseMove(flags, point);
  CKestro_HostedWnd::OnMouseMove(flags, point);
}

void CZylWndVip_DefHold::OnLButtonDown(UINT flags, CPoint point) {
  m_form.OnLButtonDown(flags, point);
  CKestro_HostedWnd::OnLButtonDown(flags, point);
}

// The background goes first, as filling the client area later would cover the items.
void CZylWndVip_DefHold::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillFrameColour(pDC, client);
  m_form.OnDraw(pDC);
}
