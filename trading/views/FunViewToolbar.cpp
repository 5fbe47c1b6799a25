// The function view's toolbar, the connections view's toolbar states, and the login button drawn while no
// window covers the view.
#include <array>
#include <cstring>
#include <string>

#include "core/KestroModule.h"
#include "core/KestroResource.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "views/FrameLink.h"
#include "views/ToolBarResources.h"
#include "win/textfield.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfc/ZylToolBar.h"
#include "zylfclng/ZylFCLng.h"

namespace kestro {
namespace {

// Controls which toolbar buttons can be seen and used, and draws a login button on the bare view.
// Two mechanisms act side by side: SetToolbarState mostly enables or disables buttons from a table
// of states, while ApplyToolbarVisibility shows or hides them from the frame's flags, so a button
// can be enabled and still hidden. Both reach into the connections view as well as this one.
// OnDraw computes the login button's rectangle and stores it, and the mouse handlers test against
// that stored value.
struct ToolbarButtonText {
  UINT id;
  const char* label;
  const char* description;
};

// The Chinese texts double as lookup keys: LoadFunViewToolBar passes each through Lng before
// setting it.
constexpr ToolbarButtonText kToolbarButtonTexts[] = {
    {kCmdBuy, "买入", "买入委托"},         {kCmdSell, "卖出", "卖出委托"},
    {kCmdHoldings, "持仓", "余额余股"},    {kCmdCancel, "撤单", "当日可撤单"},
    {kCmdFilled, "成交", "当日成交"},      {kCmdNews, "资讯", "Tyrn"},
    {kCmdBack, "返回", "返回上一次"},      {kCmdLoginPassword, "修改登录密码", "修改登录密码"},
    {kCmdRefresh, "刷新[F5]", "刷新[F5]"}, {kCmdExport, "输出", "数据输出"},
    {kCmdProperties, "属性", "界面属性"},
};

// Button states of one toolbar state: 'b' (shown unless the frame trades for a partner), 's' shown, '1' on,
// '0' off.  Columns: the connections view's 32771, 32772, 32780, 32776, 32787, 32778, 32773, 32775, 32777,
// 32779, then the function view's 32782-32786 and 32788, 32777, 32773, 32774, 32775.
constexpr UINT kArchivesColumns[] = {32771, 32772, 32780, 32776, 32787, 32778, 32773, 32775, 32777, 32779};
// The function view's columns; the first stands for kTradeButtons.
constexpr UINT kViewColumns[] = {0, kCmdBack, kCmdRefresh, kCmdExport, kCmdProperties};
// One table column switches all six together. The order of the first five matters too, as
// ApplyToolbarVisibility pairs them with slots 0 to 4 of m_arrToolEnable.
constexpr UINT kTradeButtons[] = {kCmdBuy, kCmdSell, kCmdHoldings, kCmdCancel, kCmdFilled, kCmdNews};

struct StateRow {
  int state;
  const char* buttons;  // 10 connections-view columns, then 5 function-view columns
};
// The two literals of a row join into 15 characters. In state -1, the '1's at positions 2, 6 and 9
// enable 32780, 32773 and 32779; the view part 00101 enables refresh and properties only. The last
// row also serves as the fallback, so keep state 3 at the end.
constexpr StateRow kStateRows[] = {
    {-1,
     "b010001001"
     "00101"},
    {0,
     "b000000000"
     "00000"},
    {1,
     "b111111111"
     "11101"},
    {2,
     "s111111111"
     "11111"},
    {3,
     "b111111111"
     "11111"},
};

const StateRow& StateRowOf(int state) {
  for (const StateRow& row : kStateRows)
    if (row.state == state) return row;
  // An unlisted state, say 7, gets the row of state 3.
  return kStateRows[std::size(kStateRows) - 1];
}


// Whether one of the records matches the host's login account for its login type.
bool MatchesHostAccount(const std::vector<tagAns_Fun1020_Ext>& holders, const char* type, const char* account) {
  // The record field compared depends on the type: S for holder, A for fund account, C for
  // customer. Any other type matches nothing, and so does an empty list.
  const std::string wanted = win::FieldText(account, 16);
  for (const tagAns_Fun1020_Ext& record : holders) {
    if (std::strcmp(type, "S") == 0 && win::FieldText(record.szHolder) == wanted) return true;
    if (std::strcmp(type, "A") == 0 && win::FieldText(record.szFundAccount) == wanted) return true;
    if (std::strcmp(type, "C") == 0 && win::FieldText(record.szCustomer) == wanted) return true;
  }
  return false;
}

// A COLORREF holds blue in the high byte and red in the low one, so the hover colour 0xFF0000
// below is blue, not red.
constexpr COLORREF kLoginBorder = 0x808040;
constexpr COLORREF kLoginHover = 0xFF0000;

// The frame's login-on-its-way flag; none without a frame.
int LoginBusy() { return g_pKestroFrame ? g_pKestroFrame->m_bLoginBusy : 0; }

}  // namespace
}  // namespace kestro

using namespace kestro;

void CKestro_FunView::LoadFunViewToolBar() {
  RegisterViewToolBars();
  // Has to be a named object: it lasts until the function returns and so spans LoadToolBar, where
  // a temporary would already be gone.
  ModuleResourceScope resources;
  CZylToolBar* bar = LoadToolBar(kFunViewToolBarId, kFunViewToolBarName, kLngGroup, 7000);
  if (!bar) return;
  for (const ToolbarButtonText& text : kToolbarButtonTexts)
    bar->SetButtonText(text.id, Lng(text.label).c_str(), "", Lng(text.description).c_str(), 0);
  // The password button stays visible only when a frame exists and runs its start page.
  if (!g_pKestroFrame || !g_pKestroFrame->m_bRunStartPage) bar->ShowToolBarButton(kCmdLoginPassword, FALSE);
  // Hidden at first; ApplyToolbarVisibility can show it later through slot 6.
  bar->ShowToolBarButton(kCmdRefresh, FALSE);
}

void CKestro_FunView::SetToolbarState(int state) {
  const StateRow& row = StateRowOf(state);
  // Without a frame the view counts as not trading for a partner, so a 'b' button is shown.
  const bool b = !g_pKestroFrame || g_pKestroFrame->m_bHasTradeMae == 0;
  if (CZylView_Archives* archives = ConnectionsView()) {
    for (std::size_t i = 0; i < std::size(kArchivesColumns); ++i) {
      // Column 0 decides whether its button is shown; the others decide whether theirs is enabled.
      // In state 2 the 's' shows it even when b is false.
      const char flag = row.buttons[i];
      if (i == 0)
        archives->ShowToolBarButton(kArchivesColumns[i], flag == 's' || (flag == 'b' && b));
      else
        archives->SetButtonEnable(kArchivesColumns[i], flag == '1');
    }
    // Runs after the loop so that it has the last word on this button. It can only disable, never
    // enable.
    if (!MayModifyConnection()) archives->SetButtonEnable(kCmdModifyConnection, FALSE);
  }
  // Skips the ten connections-view characters, so view[0] is the character at index 10 of the row.
  const char* view = row.buttons + std::size(kArchivesColumns);
  for (const UINT id : kTradeButtons) SetButtonEnable(id, view[0] == '1');
  // Starts at 1 because slot 0 is a placeholder for the trade buttons handled just above.
  for (std::size_t i = 1; i < std::size(kViewColumns); ++i) SetButtonEnable(kViewColumns[i], view[i] == '1');
  // State -1 is applied but not remembered, so the last ordinary state stays in the member
  // registered for saving.
  if (state != -1) m_nToolbarState = state;
}

bool CKestro_FunView::MayModifyConnection() const {
  CZylView_Archives* archives = ConnectionsView();
  // Exactly one connection must exist; with none or several the answer is no.
  if (!archives || archives->GetArchivesWndsCount() != 1) return false;
  // With no resource, no configured server or no session there is no host account to compare, and
  // modifying is allowed.
  if (!g_pKestroResource || g_pKestroResource->m_nServerCount <= 0 || !m_pCurSession) return true;
  const int connectId = m_pCurSession->GetConnectID();
  // A null buffer asks for the count, and the second call fills the records. The vector is then
  // cut to what that call returned: 3 announced and 2 delivered leaves 2. Negative results are
  // treated as 0.
  const int count = m_pTradeCtrl.Holders(connectId, nullptr, 0);
  std::vector<tagAns_Fun1020_Ext> holders(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0)
    holders.resize(static_cast<std::size_t>(std::max(m_pTradeCtrl.Holders(connectId, holders.data(), count), 0)));
  return MatchesHostAccount(holders, g_pKestroResource->m_szHostLoginType, g_pKestroResource->m_szHostAccount);
}

void CKestro_FunView::ApplyToolbarVisibility() {
  // The flags live in the frame, so without one the buttons stay as they are.
  if (!g_pKestroFrame) return;
  const CKestro_SuperFrameWnd& frame = *g_pKestroFrame;
  if (CZylView_Archives* archives = frame.m_pConnView) {
    archives->ShowToolBarButton(32779, frame.m_arrToolShow[0] != 0);
    archives->ShowToolBarButton(32778, frame.m_arrToolShow[2] != 0);
    archives->ShowToolBarButton(32776, frame.m_arrToolShow[4] != 0);
    archives->ShowToolBarButton(kCmdNewConnection, frame.m_bHasTradeMae == 0);
  }
  // Stops at five, leaving out the news button, whose visibility depends on the host's window
  // class instead.
  for (int i = 0; i < 5; ++i) ShowToolBarButton(kTradeButtons[i], frame.m_arrToolEnable[i] != 0);
  ShowToolBarButton(kCmdBack, frame.m_arrToolEnable[5] != 0);
  ShowToolBarButton(kCmdRefresh, frame.m_arrToolEnable[6] != 0);
  ShowToolBarButton(kCmdProperties, frame.m_arrToolEnable[8] != 0);
  ShowToolBarButton(kCmdExport, FALSE);
}

CString CKestro_FunView::LoginButtonText() const {
  // The busy text needs a flag of exactly 1, at least one configured server and a login type other
  // than H.
  const bool busy = LoginBusy() == 1 && g_pKestroResource && g_pKestroResource->m_nServerCount > 0 &&
                    std::strcmp(g_pKestroResource->m_szHostLoginType, "H") != 0;
  return GetLngText(kLngGroup, kLngId, busy ? "正在登录交易... " : "登录交易系统 ");
}

CRect CKestro_FunView::LoginButtonRect(CDC* dc) const {
  CRect client;
  GetClientRect(&client);
  // The sample character takes two bytes, so half its width is the width per byte, and GetLength
  // counts bytes too. The untranslated idle text has 13 bytes; with a glyph 32 wide the button
  // measures 13 * 32 / 2 + 20 = 228.
  const SIZE glyph = dc->GetTextExtent("字", 2);
  const int length = LoginButtonText().GetLength();
  CRect rect;
  rect.left = client.CenterPoint().x - 100;
  rect.right = rect.left + length * glyph.cx / 2 + 20;
  rect.top = client.CenterPoint().y - 10;
  rect.bottom = rect.top + glyph.cy + 17;
  return rect;
}

void CKestro_FunView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  const COLORREF top = CZylResource::GetFrameColor(kZylFrameGradient, 0);
  const COLORREF bottom = CZylResource::GetFrameColor(kZylFrameGradient, 1);
  CZylDraw::draw_GradientFillNS(pDC, client, -1, top, bottom);
  const KestroSettings& settings = CurrentSettings();
  LOGFONTA logFont{};
  // The height is fixed; face, weight and italics follow the prompt font, but its size setting is
  // not used.
  logFont.lfHeight = 32;
  logFont.lfWeight = settings.m_fontPrompt.bBold ? 800 : 400;
  logFont.lfItalic = settings.m_fontPrompt.bItalic;
  logFont.lfCharSet = GB2312_CHARSET;
  win::CopyToField(logFont.lfFaceName, win::FieldText(settings.m_fontPrompt.szFace));
  CFont font;
  font.CreateFontIndirect(&logFont);
  CFont* previous = pDC->SelectObject(&font);
  // Must follow SelectObject, because the size is measured with the font selected in the DC.
  m_rcLoginButton = LoginButtonRect(pDC);
  CRect upper = m_rcLoginButton;
  // Splits the button at mid-height. The lower half is filled with the two colours swapped, so
  // both halves meet in the same colour.
  upper.bottom = upper.CenterPoint().y;
  CZylDraw::draw_GradientFillNS(pDC, upper, -1, top, bottom);
  CZylDraw::draw_GradientFillNS(pDC, CRect(upper.left, upper.bottom, upper.right, m_rcLoginButton.bottom), -1, bottom,
                                top);
  CZylDraw::draw_RectangleBorder(pDC, m_rcLoginButton, kLoginBorder, 0, 1);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_bLoginHover ? kLoginHover : settings.m_clrPromptOther);
  const CString text = LoginButtonText();
  pDC->TextOut(client.CenterPoint().x - 80, m_rcLoginButton.top + 8, text.GetString(), text.GetLength());
  // The local font is destroyed on return, and a GDI font must not be deleted while still selected
  // in a DC.
  pDC->SelectObject(previous);
}

void CKestro_FunView::OnMouseMove(UINT /*nFlags*/, CPoint point) {
  const bool over = m_rcLoginButton.PtInRect(point) != FALSE;
  // Repaints only when the pointer crosses the button's edge, not on each move.
  if (over == m_bLoginHover) return;
  m_bLoginHover = over;
  InvalidateRect(&m_rcLoginButton);
}

void CKestro_FunView::OnLButtonUp(UINT /*nFlags*/, CPoint point) {
  // Any non-zero busy flag blocks the click, even one for which the caption does not change.
  // Posting lets this handler finish before the command runs.
  if (m_rcLoginButton.PtInRect(point) && !LoginBusy()) PostMessage(WM_COMMAND, kCmdLoginButton, 0);
}
