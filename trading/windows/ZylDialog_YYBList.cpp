/*
 * Shows a dialog whose client area is filled by one list, and ends it with the picked server. The
 * buttons are items of a control group inside the list's window, so the list passes mouse input to
 * the group, keeps a strip free for it and paints it. A button press or a double-click becomes a
 * message the list posts to itself; the dialog catches it in PreTranslateMessage, before it is
 * dispatched, and calls OnOK or OnCancel. The message carries just a command id, and OnOK finds
 * the row through the list's cursor.
 */
#include "windows/ZylDialog_YYBList.h"

#include <cstring>

#include "win/dialog.h"
#include "win/textfield.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

namespace {

constexpr UINT kListId = 1;
constexpr char kBranchCaption[] = "委托列表";
constexpr DWORD kButtonStyle = kZylCtrlGroupButton;

win::DialogTemplate YYBListTemplate() {
  win::DialogTemplate dialogTemplate;
  dialogTemplate.caption = kBranchCaption;
  // WS_THICKFRAME lets the user resize the dialog, so the list and buttons are placed on position
  // changes, not once at creation.
  dialogTemplate.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
  dialogTemplate.cx = 234;
  dialogTemplate.cy = 205;
  return dialogTemplate;
}

void SetBranchColumn(ZylLISTCTRL_HEAD& head, char kind, int offset, int size, const char* title, int width) {
  head.nKind = kind;
  head.nOffset = offset;
  head.nSize = size;
  win::CopyToField(head.szTitle, title);
  head.nWidth = width;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylList_YYB, CZylSelectList)
IMPLEMENT_DYNCREATE(CZylDialog_YYBList, CZylDialog)

BEGIN_MESSAGE_MAP(CZylList_YYB, CZylSelectList)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(kZylCtrlGroupCommand, &CZylList_YYB::OnCtrlGroupCommand)
END_MESSAGE_MAP()

CZylList_YYB::CZylList_YYB() {
  SetZylScrollColorSet(ZylFC_ZylSCROLLCOLORSET{});
  ZylLISTSET_FONT fonts;
  fonts.font[0].nHeight = 18;
  fonts.font[0].bBold = 1;
  ZylLISTSET_SET options;
  options.bStrips = 1;
  options.bOption3 = 1;
  options.bOption5 = 0;
  options.nLineSpacing = 6;
  SetListSet(fonts, GetListColors(), options);
}

CZylList_YYB::~CZylList_YYB() = default;

int CZylList_YYB::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylSelectList::OnCreate(lpCreateStruct) == -1) return -1;
  SetBranchColumn(m_heads[0], 'o', 0, 0, "序号", 30);
  // offsetof and sizeof tie the column to the record layout; the sequence column above names no
  // bytes of the record, hence its 0, 0.
  SetBranchColumn(m_heads[1], 'c', offsetof(tagTradeServer, Name), sizeof(tagTradeServer::Name), "       营业部", 320);
  m_buttonFont.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
  SetListStyle(0x11);
  EnableCheck(FALSE);
  SetHeadDef(m_heads, 2, sizeof(tagTradeServer));
  // m_order starts zeroed, so entry 0 is already right and the two columns show in the order 0, 1.
  m_order[1] = 1;
  SetHeadOrder(m_order);
  EnableSort(TRUE);

  m_pGroup = std::make_unique<CZylCtrlGroup>(this);
  // PlaceButtons tests only m_pGroup before it uses both items, so add them together and before
  // the first placement.
  m_pCancel = m_pGroup->AddCtrl("取消", this, kYYBCancelCommand, 0, 0, kButtonStyle, 0, nullptr, 0, &m_buttonFont, 0);
  m_pOk = m_pGroup->AddCtrl("确定", this, kYYBOkCommand, 0, 0, kButtonStyle, 0, nullptr, 0, &m_buttonFont, 0);
  if (g_pKestroResource && g_pKestroResource->m_pServers)
    SetListData(g_pKestroResource->m_pServers.get(), g_pKestroResource->m_nServerCount);
  m_pGroup->SetFocusItem(m_pOk, 1);
  PlaceButtons();
  return 0;
}

// In a client area 300 high starting at 0, 0 the buttons' top is 272 and their bottom 296; OK
// spans 65 to 165 and Cancel 205 to 305.
void CZylList_YYB::PlaceButtons() {
  // Covers a position change that arrives before OnCreate has built the group.
  if (!m_pGroup) return;
  CRect client;
  GetClientRect(&client);
  const int top = client.bottom - kButtonTopFromBottom;
  m_pOk->rect = CRect(client.left + kOkLeft, top, client.left + kOkLeft + kButtonWidth, top + kButtonHeight);
  const int cancelLeft = m_pOk->rect.right + kButtonGap;
  m_pCancel->rect = CRect(cancelLeft, top, cancelLeft + kButtonWidth, top + kButtonHeight);
}

void CZylList_YYB::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CZylSelectList::OnWindowPosChanged(lpwndpos);
  PlaceButtons();
}

void CZylList_YYB::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pGroup) m_pGroup->OnLButtonDown(nFlags, point);
  CZylSelectList::OnLButtonDown(nFlags, point);
}

void CZylList_YYB::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_pGroup) m_pGroup->OnMouseMove(nFlags, point);
  CZylSelectList::OnMouseMove(nFlags, point);
}

BOOL CZylList_YYB::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && m_pGroup)
    m_pGroup->SetFocusItem(m_pGroup->GetFocusItem() == m_pOk ? m_pCancel : m_pOk, 0);
  return CZylSelectList::PreTranslateMessage(pMsg);
}

LRESULT CZylList_YYB::OnCtrlGroupCommand(WPARAM wParam, LPARAM /*lParam*/) {
  // Posted, not sent: only posted messages pass through the message loop, and so through the
  // dialog's PreTranslateMessage.
  if (wParam == kYYBOkCommand || wParam == kYYBCancelCommand) PostMessage(kZylListProcessorMessage, wParam, 0);
  return 1;
}

int CZylList_YYB::OnLButtonDblClkOnListRecord(int line) {
  const int record = GetDataBufferRecord(line);
  // A double-click off the records gives a negative record and posts nothing.
  if (record >= 0) PostMessage(WM_COMMAND, kYYBOkCommand, 0);
  return record;
}

void CZylList_YYB::OnGetListRectPos(CDC* /*pDC*/, RECT& rect) { rect.bottom -= kStripHeight; }

void CZylList_YYB::OnUpdateNoListRect(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CRect strip = client;
  // With a client height of 300 the list ends at 268, the line below is drawn at 268 and the
  // gradient runs from 269.
  strip.top = client.bottom - (kStripHeight - 1);
  const ZylLISTSET_COLOR& colors = GetListColors();
  CZylDraw::draw_GradientFillNS(pDC, strip, -1, colors.clr[ZylLISTSET_COLOR::kOuterTop],
                                colors.clr[ZylLISTSET_COLOR::kOuterBottom]);
  pDC->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, CZylResource::GetFrameColor(kZylFrameBorder, 0));
  CPen* previous = pDC->SelectObject(&pen);
  pDC->MoveTo(strip.left, strip.top - 1);
  pDC->LineTo(strip.right, strip.top - 1);
  // The pen is a local, so it must be out of the device context before it is destroyed.
  pDC->SelectObject(previous);
  m_pGroup->SetCtrlGroupPos(0, 0);
  m_pGroup->CalcCtrlGroupRect(pDC);
  m_pGroup->OnDraw(pDC);
}

BEGIN_MESSAGE_MAP(CZylDialog_YYBList, CZylDialog)
  ON_WM_CREATE()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CZylDialog_YYBList::CZylDialog_YYBList(CWnd* parent) : CZylDialog(kYYBListDialogId, parent) {
  const HINSTANCE module = AfxGetResourceHandle();
  // The template is registered once per module; later dialogs find it and skip this.
  if (!win::FindDialogTemplate(module, kYYBListDialogId))
    win::RegisterDialogTemplate(module, kYYBListDialogId, YYBListTemplate());
}

int CZylDialog_YYBList::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylDialog::OnCreate(lpCreateStruct) == -1) return -1;
  // The empty rectangle is temporary, as OnWindowPosChanged stretches the list over the client
  // area.
  if (!m_list.Create(kBranchCaption, this, kListId, CRect(0, 0, 0, 0))) return -1;
  return 0;
}

void CZylDialog_YYBList::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CZylDialog::OnWindowPosChanged(lpwndpos);
  if (!m_list.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_list.SetWindowPos(&CWnd::wndTop, client.left, client.top, client.Width(), client.Height(), 0);
}

// The buttons and the double-click come here as the command or processor message they post.
BOOL CZylDialog_YYBList::PreTranslateMessage(MSG* pMsg) {
  const bool command = pMsg->message == WM_COMMAND || pMsg->message == kZylListProcessorMessage;
  if (command && pMsg->wParam == kYYBCancelCommand) {
    // Returning TRUE after this keeps the message from being dispatched to the list.
    OnCancel();
    return TRUE;
  }
  if (command && pMsg->wParam == kYYBOkCommand) {
    OnOK();
    return TRUE;
  }
  // The host frame's keys keep working while the dialog runs.
  if (pMsg->message == WM_KEYDOWN)
    CZylDataChannelCtrl::TranslateFrameMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam, 0, 0);
  return CZylDialog::PreTranslateMessage(pMsg);
}

// Without a server under the cursor the dialog stays open.
void CZylDialog_YYBList::OnOK() {
  const BYTE* server = m_list.GetItemData(m_list.GetDataBufferRecord(m_list.GetCursorLine()));
  if (!server) return;
  // Copies the record out before the dialog ends, so the result does not depend on the list's
  // buffer. The rows must be tagTradeServer records, as SetListData was given.
  std::memcpy(&m_result, server, sizeof m_result);
  EndDialog(IDOK);
}
