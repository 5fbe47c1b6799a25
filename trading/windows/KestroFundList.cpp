/*
 * Shows the rows of one chosen fund account under a title bar that is itself a control group.
 * OnCreate makes the fonts, the timer and the bar's items; ResetFromSession then takes the
 * accounts from the session and asks Query, as do a change of account and the refresh code.
 * m_nAccountIndex links the bar's choice with ChosenAccount, so UpdateData has to run before the
 * other side reads it. The host window at the end passes its set-up and processor codes to the
 * list.
 */
#include "windows/KestroFundList.h"

#include <algorithm>

#include "ordwin/ZylQueryList.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "win/textfield.h"
#include "windows/OrderWndSupport.h"
#include "windows/QuietFocus.h"
#include "windows/WindowKeys.h"
#include "zylfc/ZylDraw.h"

using namespace kestro;
using namespace kestro::fund;

namespace {

constexpr int kFundListListStyle = 0x11;
constexpr COLORREF kFundListTitleColour = 0xFF0000;
constexpr COLORREF kHiddenLabelColour = 200;
constexpr COLORREF kCountFrame = RGB(100, 100, 100);
constexpr int kCountBoxWidth = 65;
constexpr char kTextFace[] = "宋体";

}  // namespace

namespace kestro::fund {

std::vector<ZylLISTCTRL_HEAD> ListHeads(std::span<const ListColumn> columns) {
  std::vector<ZylLISTCTRL_HEAD> heads(columns.size());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const ListColumn& column = columns[i];
    heads[i] = ordwin::ListColumn(column.kind, column.offset, column.size, column.decimals, column.title,
                                  column.width);
    // The column number is held in one byte, so the numbers stay distinct for up to 256 columns.
    heads[i].bColumn = static_cast<BYTE>(i);
  }
  return heads;
}

}  // namespace kestro::fund

// ---- The list ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestro_FundList, CZylSelectList)

BEGIN_MESSAGE_MAP(CKestro_FundList, CZylSelectList)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKestro_FundList::CKestro_FundList(const char* listTitle, const BarShape& shape)
    : m_listTitle(listTitle), m_shape(shape) {
  ApplyAppearance(*this);
  // Changes a copy of the font set and hands it back whole, with colours and options as they were.
  // It follows ApplyAppearance, so that the title font set here is the one that stands.
  ZylLISTSET_FONT fonts = GetListFonts();
  ZylLISTFONT_ITEM& title = fonts.font[ZylLISTSET_FONT::kTitle];
  title.nHeight = 18;
  title.bBold = 1;
  win::CopyToField(title.szFace, kTitleFace);
  SetListSet(fonts, GetListColors(), GetListOptions());
}

CKestro_FundList::~CKestro_FundList() = default;

int CKestro_FundList::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  const ZylLISTFONT_ITEM& listFont = GetListFonts().font[ZylLISTSET_FONT::kTitle];
  m_fontText.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, kTextFace);
  // The bar's title is 8 pixels higher than the list's title font: with the 18 set in the
  // constructor it is 26.
  m_fontTitle.CreateFont(listFont.nHeight + 8, 0, 0, 0, FW_BOLD, listFont.bItalic, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                         kTitleFace);
  SetTimer(kTimerTimeOut, kTimeOutCheckMs, nullptr);
  SetListTopMargin(m_shape.listTop);
  AddBarItems();
  for (const auto& item : m_bar.Items()) item->visible = false;  // until the first layout
  // Set after the items were added: IsBarReady relies on it, and a layout before this point would
  // meet null item pointers.
  m_bCreated = true;
  return 0;
}

void CKestro_FundList::AddAccountChoice() {
  // The item gets the address of m_nAccountIndex: UpdateData(TRUE) writes the chosen entry's index
  // there, UpdateData(FALSE) shows the index in the bar.
  m_account = m_bar.AddCtrl("", this, kAccountId, 0, 0, kZylCtrlGroupChoice, 0, &m_nAccountIndex, 0, &m_fontText);
}

void CKestro_FundList::AddRefreshButton() { m_refresh = AddBarButton("刷新[F5]", kRefreshId); }

ZylCtrlGroup_Item* CKestro_FundList::AddBarButton(const char* text, UINT id) {
  return m_bar.AddCtrl(text, this, id, 0, 0, kZylCtrlGroupButton, 0, nullptr, 0, &m_fontText);
}

void CKestro_FundList::AddTitleLabels(const char* title, const char* hiddenLabel) {
  m_title = m_bar.AddCtrl(title, this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontTitle);
  m_title->textColor = kFundListTitleColour;
  m_count = m_bar.AddCtrl("共0条", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  m_accountLabel = m_bar.AddCtrl("资金账号:", this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  // No member keeps this item, so PlaceBarItems does not show it with the others after OnCreate
  // has hidden it.
  ZylCtrlGroup_Item* hidden = m_bar.AddCtrl(hiddenLabel, this, 0, 0, 0, kZylCtrlGroupLabel, 0, nullptr, 0, &m_fontText);
  hidden->textColor = kHiddenLabelColour;
}

int CKestro_FundList::InitListHead(int kind) {
  if (kind != 0) return 0;
  SetListStyle(kFundListListStyle);
  EnableCheck(FALSE);
  SetColumns();
  SetListTitle(m_listTitle);
  EnableSort(TRUE);
  // The rows come last, when the columns they fill are in place. At the first set-up no accounts
  // have been taken yet, so an override has to cope with a null ChosenAccount.
  FillRows();
  return 1;
}

const tagAns_Fun1020_Ext* CKestro_FundList::ChosenAccount() const {
  // Null until ResetFromSession has taken the session's accounts.
  return m_accounts ? m_accounts->At(m_nAccountIndex) : nullptr;
}

void CKestro_FundList::ResetFromSession() {
  CKestro_FunView* view = FunViewOf(this);
  CZylWnd_TreeGroup* session = view ? view->m_pCurSession : nullptr;
  if (!session) return;
  m_accounts = FundAccounts(*session);
  // The old index belonged to the old accounts; it is reset before UpdateData(FALSE) shows it and
  // before Query asks for the chosen account.
  m_nAccountIndex = 0;
  if (m_account) {
    m_account->text = AccountEntries(*m_accounts);
    m_bar.RefreshItem(m_account);
    m_bar.UpdateData(FALSE);
  }
  Query();
  kestro::FocusIfActive(*this);
}

void CKestro_FundList::ShowCount(std::size_t rows) {
  if (!m_count) return;
  m_count->text = FillPlaceholder(Lng("共%d条"), "%d", std::to_string(rows));
  // The count's left edge depends on the length of its text, so a new number needs a new layout:
  // 12 rows read "共12条", longer than "共0条".
  LayOutBar();
}

void CKestro_FundList::Back() {
  CKestro_FunView* view = FunViewOf(this);
  CZylWnd_TreeGroup* session = view ? view->m_pCurSession : nullptr;
  if (session) ShowNextWnd(*view, *session, kFundPanelWndType);
}

int CKestro_FundList::OnZylProcessor(int code, LPARAM value) {
  switch (code) {
    case kProcessorEscBack: Back(); return 1;
    case static_cast<int>(kRefreshId): Query(); return 1;
    default: return CZylSelectList::OnZylProcessor(code, value);
  }
}

BOOL CKestro_FundList::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The notification carries the common id of the choices, not the item's own, so the focused item
  // tells whether it was the account.
  if (LOWORD(wParam) == kZylCtrlGroupChoiceId && HIWORD(wParam) == CBN_SELCHANGE && m_bar.GetFocusItem() == m_account) {
    // Brings the new index into m_nAccountIndex; without it Query would ask for the account chosen
    // before.
    m_bar.UpdateData(TRUE);
    Query();
    return TRUE;
  }
  return CZylSelectList::OnCommand(wParam, lParam);
}

void CKestro_FundList::OnUpdateNoListRect(CDC* pDC) {
  CZylSelectList::OnUpdateNoListRect(pDC);
  CRect client;
  GetClientRect(&client);
  const ZylLISTSET_COLOR& colours = GetListColors();
  const COLORREF top = colours.clr[ZylLISTSET_COLOR::kOuterTop];
  const COLORREF bottom = colours.clr[ZylLISTSET_COLOR::kOuterBottom];
  // In a client area 600 wide the band still runs to 800, and the items at its right end lie
  // outside the visible part.
  const int right = std::max(static_cast<int>(client.right), kLeastBarWidth);
  const CRect band(client.left, client.top, right, client.top + m_shape.height);
  CZylDraw::draw_GradientFillNS(pDC, band, -1, top, bottom);
  pDC->SetBkMode(TRANSPARENT);
  CPen separator(PS_SOLID, 1, kCountFrame);
  CPen* old = pDC->SelectObject(&separator);
  pDC->MoveTo(right - m_shape.separatorFromRight, band.top + 4);
  pDC->LineTo(right - m_shape.separatorFromRight, band.bottom - 4);
  // Puts the old pen back before separator is destroyed, since a pen must not be deleted while a
  // device context holds it.
  pDC->SelectObject(old);
  const CRect box(right - kCountBoxWidth, band.top + 1, right - 2, band.bottom - 1);
  // The same two colours in reverse order set the count's box off from the band around it.
  CZylDraw::draw_GradientFillNS(pDC, box, -1, bottom, top);
  pDC->Draw3dRect(&box, ::GetSysColor(COLOR_BTNFACE), kCountFrame);
  m_bar.SetCtrlGroupPos(0, 0);
  m_bar.OnDraw(pDC);
}

bool CKestro_FundList::IsBarReady() const { return m_bCreated && GetSafeHwnd(); }

// Needs all five shared items, so AddAccountChoice, AddRefreshButton and AddTitleLabels must have
// run. With right at 800 the account's label takes 550 to 608, the choice 608 to 730, and the
// count's box begins at 735.
void CKestro_FundList::PlaceBarItems(int right, int top) {
  const int bottom = top + m_shape.height;
  m_account->rect = CRect(right - 192, top + 2, right - 70, top + 2 + m_shape.accountHeight);
  m_refresh->rect = CRect(right - 305, top + 2, right - 262, bottom - 2);
  m_title->rect = CRect(right / 2 - 150, top, right / 2 + 50, bottom - 2);
  m_accountLabel->rect = CRect(right - 250, top + 4, right - 192, bottom - 2);
  const int length = static_cast<int>(m_count->text.size());
  // Centres the count in its box at 12 pixels a byte: 5 bytes give (65 - 60) / 2 = 2, so the text
  // starts 63 pixels left of right. Longer texts start further left.
  m_count->rect = CRect((kCountBoxWidth - 12 * length) / 2 + right - kCountBoxWidth, top + 4, right - 2, bottom - 2);
  for (ZylCtrlGroup_Item* item : {m_account, m_refresh, m_title, m_accountLabel, m_count}) item->visible = true;
}

void CKestro_FundList::OnWindowPosChanged(WINDOWPOS* pos) {
  CZylSelectList::OnWindowPosChanged(pos);
  LayOutBar();
}

void CKestro_FundList::OnTimer(UINT_PTR id) {
  if (id == kTimerTimeOut) CheckTimeOuts();
  CZylSelectList::OnTimer(id);
}

void CKestro_FundList::OnMouseMove(UINT flags, CPoint point) {
  HWND capture = ::GetCapture();
  // While another window holds the capture, as during a drag, the bar must not react to the mouse
  // passing over it.
  if (!capture || capture == GetSafeHwnd()) m_bar.OnMouseMove(flags, point);
  CZylSelectList::OnMouseMove(flags, point);
}

void CKestro_FundList::OnLButtonDown(UINT flags, CPoint point) {
  CZylSelectList::OnLButtonDown(flags, point);
  // The top margin parts the two areas: a click on the rows takes the focus from the bar, one
  // above them belongs to the bar's items.
  if (point.y >= GetListTopMargin()) {
    m_bar.KillFocusItem();
  } else {
    m_bar.OnLButtonDown(flags, point);
  }
}

// ---- The docked window ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CKestro_FundListHostWnd, CKestro_ListHostWnd)

CKestro_FundList* CKestro_FundListHostWnd::GetFundListView() const {
  return dynamic_cast<CKestro_FundList*>(GetZylWndView());
}

void CKestro_FundListHostWnd::ResetFromSession() {
  CKestro_FundList* list = GetFundListView();
  if (!list) return;
  // Columns and title first, then the accounts and the query whose answer fills them.
  list->InitListHead(0);
  list->ResetFromSession();
}

LRESULT CKestro_FundListHostWnd::OnZylProcessor(UINT code, LPARAM param) {
  CKestro_FundList* list = GetFundListView();
  // Without a list, or before it has its window, the code counts as not handled.
  return list && list->GetSafeHwnd() ? list->SendMessage(kZylListProcessorMessage, code, param) : 0;
}
