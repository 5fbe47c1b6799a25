/*
 * Shows the lock screen and gives the frame back when the typed password matches. ChooseInputs
 * switches between two states: the password inputs, or the relogin and exit buttons when there is
 * nothing to compare with. ExpectedPassword gets the comparison text from the resource's current
 * connection or from a logged-in connection found by LockConnection. Unlock compares, wipes its
 * copies, then either releases the frame or reports the failure. A timer repeats the choice while
 * the view is visible, so a lost login changes the inputs by itself.
 */
#include "windows/ZylView_SaveScreen.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>

#include "core/KestroModule.h"
#include "core/KestroResource.h"
#include "frame/KestroSuperFrameWnd.h"
#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "tradectrl/TradeRecords.h"
#include "views/FrameLink.h"
#include "win/msgbox.h"
#include "win/textfield.h"
#include "windows/WindowKeys.h"
#include "windows/ZylView_Archives.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"
#include "zylfclng/ZylFCLng.h"

using namespace kestro;

namespace {

constexpr UINT kMsgColoursChanged = 0x419;
constexpr int kControlPadding = 8;
constexpr int kLockIconWidth = 39;
constexpr int kLockIconHeight = 31;
// Both buffers in Unlock have this size and are compared over their full length. The assertion
// below stops the limit and the resource's password field from drifting apart.
constexpr int kExpectedRoom = kLockPasswordLimit + 1;  // the connection's text, terminator included
static_assert(kExpectedRoom == sizeof(CKestro_Resource::m_szHostPassword));
constexpr char kLockedText[] = "屏幕锁定，请输入密码解锁";
constexpr char kUserOnlineText[] = "用户已在线，请确认返回!";
constexpr char kUserOfflineText[] = "用户不在线，委托中止...";
constexpr char kPasswordLabel[] = "用户密码:";
constexpr char kWrongPasswordText[] = "密码有误...";
constexpr char kWrongPasswordCaption[] = "提示";
constexpr char kLockNoPasswordText[] = "无法校验交易密码，请重新登录或退出";
constexpr char kLockReloginText[] = "重新登录";
constexpr char kHostLoginType[] = "H";


// Compares every byte whatever differs first, so the time taken tells nothing of the password.
bool SameSecret(const char* a, const char* b, std::size_t room) {
  // Differing bits are collected with OR, so one mismatch keeps the result non-zero whatever
  // follows: 'a' ^ 'b' is 3. Both buffers must be readable for the whole room.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < room; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The account of a login answer: the first non-empty of its name, branch, fund account and customer texts.
struct AccountField {
  std::size_t offset;
  std::size_t size;
  const char* label;
};
constexpr AccountField kAccountFields[] = {
    {offsetof(tagAns_Fun1002, szName), sizeof(tagAns_Fun1002::szName), "当前账号"},
    {offsetof(tagAns_Fun1002, szBranchId), sizeof(tagAns_Fun1002::szBranchId), "当前账号"},
    {offsetof(tagAns_Fun1002, szFundAccount), sizeof(tagAns_Fun1002::szFundAccount), "客 户 号"},
    {offsetof(tagAns_Fun1002, szCustomer), sizeof(tagAns_Fun1002::szCustomer), "经纪人号"},
};

CString AccountLineOf(const tagAns_Fun1002& answer) {
  const char* bytes = reinterpret_cast<const char*>(&answer);
  std::string text;
  const char* label = kAccountFields[0].label;
  // The label goes with the field that supplied the text: with name and branch empty and fund
  // account 80012345, the third label is used. If all four are empty the loop ends on the last
  // label, so the first is put back afterwards.
  for (const AccountField& field : kAccountFields) {
    text = win::FieldText(bytes + field.offset, field.size);
    label = field.label;
    if (!text.empty()) break;
  }
  if (text.empty()) label = kAccountFields[0].label;
  CString line;
  // The width pads on the left and does not cut: a text of 8 characters gets four blanks before
  // it, one of 14 is shown whole.
  line.Format("%s: %12s", LngText(label).GetString(), text.c_str());
  return line;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylView_SaveScreen, CZylView)

BEGIN_MESSAGE_MAP(CZylView_SaveScreen, CZylView)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SETFOCUS()
  ON_MESSAGE(kMsgColoursChanged, &CZylView_SaveScreen::OnColoursChanged)
  ON_COMMAND(kLockConfirmId, &CZylView_SaveScreen::OnConfirm)
  ON_COMMAND(kLockKeyboardButtonId, &CZylView_SaveScreen::OnKeyboardButton)
  ON_COMMAND(kLockReloginId, &CZylView_SaveScreen::OnRelogin)
  ON_COMMAND(kLockExitId, &CZylView_SaveScreen::OnExit)
END_MESSAGE_MAP()

int CZylView_SaveScreen::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylView::OnCreate(lpCreateStruct) == -1) return -1;
  // Stays in scope to the end of creation, because the keyboard button's icon and the lock icon
  // are loaded further down.
  ModuleResourceScope resources;
  MakeFont();
  const RECT none{0, 0, 100, 20};
  if (!m_password.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP,
                         none, this, kLockPasswordId))
    return -1;
  // The limit plus the terminator is exactly kExpectedRoom, so Unlock reads back a full entry
  // uncut.
  m_password.LimitText(kLockPasswordLimit);
  m_confirm.Create(LngText("确认"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, none, this, kLockConfirmId);
  m_keyboardButton.Create(LngText("键盘"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, none, this, kLockKeyboardButtonId);
  m_keyboardButton.PreSubclassWindow();
  m_keyboardButton.SetIcon(kIconKeyboard, kIconKeyboard, kKeyboardIconSize, kKeyboardIconSize);
  m_keyboard.CreateEx(0, nullptr, "Key", WS_CHILD | WS_VISIBLE | WS_BORDER,
                      RECT{0, 0, kPassworkKeyWidth, kPassworkKeyHeight}, this, kPassworkKeyId);
  m_keyboard.ShowWindow(SW_HIDE);
  BindKeyboard();
  // Relogin and exit are made without WS_VISIBLE; ChooseInputs shows them when the password cannot
  // be checked.
  m_relogin.Create(LngText(kLockReloginText), WS_CHILD | BS_PUSHBUTTON, none, this, kLockReloginId);
  m_exit.Create(LngText(kExitText), WS_CHILD | BS_PUSHBUTTON, none, this, kLockExitId);
  for (CWnd* control : std::initializer_list<CWnd*>{&m_password, &m_confirm, &m_keyboardButton, &m_relogin, &m_exit})
    control->SetFont(&m_font);
  m_lockIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kIconLock));
  // A first estimate from the font height, used until LayOut measures real text.
  m_unit = SIZE{CurrentSettings().m_fontSystem.nHeight, CurrentSettings().m_fontSystem.nHeight};
  // Until this is set, LayoutZylView, SetSession and CheckOnline leave the controls alone, because
  // they can be called before the controls exist.
  m_bCreated = true;
  ChooseInputs();
  SetTimer(kLockOnlineTimer, kLockOnlineCheckMs, nullptr);
  return 0;
}

void CZylView_SaveScreen::MakeFont() {
  const tagKestroFont& font = CurrentSettings().m_fontSystem;
  // Releases a font made earlier, so the method can be run again on the same object.
  m_font.DeleteObject();
  m_font.CreateFont(font.nHeight, 0, 0, 0, font.bBold ? kBoldWeight : FW_NORMAL, font.bItalic, 0, 0, DEFAULT_CHARSET,
                    0, 0, 0, 0, win::FieldText(font.szFace).c_str());
}

void CZylView_SaveScreen::BindKeyboard() { kestro::BindKeyboard(m_keyboard, &m_password, kLockKeyboardConfirmed); }

LRESULT CZylView_SaveScreen::OnColoursChanged(WPARAM, LPARAM) {
  BindKeyboard();
  return 0;
}

// ---- Layout and painting -------------------------------------------------------------------------------------

void CZylView_SaveScreen::LayoutZylView(const CRect& rect) {
  CZylView::LayoutZylView(rect);
  if (m_bCreated) LayOut();
}

// Places the controls around the client centre in units of measured text, so the layout follows
// the font. With centre x 400 and w 16 the password field spans 400 to 528 and the keyboard button
// 530 to 578. Relogin and exit share that row, which works because ChooseInputs never shows them
// together with the password inputs.
void CZylView_SaveScreen::LayOut() {
  {
    CClientDC dc(this);
    CFont* previous = dc.SelectObject(&m_font);
    // Measured with the view's own font selected. OnDraw uses the same unit, which keeps its texts
    // in line with the controls.
    m_unit = dc.GetTextExtent(kGlyph, 2);
    dc.SelectObject(previous);
  }
  CRect client;
  GetClientRect(&client);
  const CPoint c = client.CenterPoint();
  const int w = m_unit.cx;
  const int height = m_unit.cy + kControlPadding;
  m_password.MoveWindow(c.x, c.y, 8 * w, height);
  m_keyboardButton.MoveWindow(c.x + 8 * w + 2, c.y, 3 * w, height);
  m_confirm.MoveWindow(c.x + 2 * w, c.y + height + 10, 4 * w, height);
  m_relogin.MoveWindow(c.x - 5 * w, c.y, 5 * w, height);
  m_exit.MoveWindow(c.x + 2 * w, c.y, 4 * w, height);
  // Beside its button when the view is wide enough, else under the group frame.
  const RECT keyboard = PlaceKeyboard(client, {{c.x + 11 * w + 37, c.y}, {c.x - 5 * w - 30, c.y + 80}});
  m_keyboard.MoveWindow(&keyboard);
}

namespace {

int FirstLoggedIn(CZylWnd_TreeGroup& session, const CKestro_TradeCtrl& control) {
  // The ids are copied under the lock and the control is asked after its release, so the lock is
  // not held during those calls.
  session.m_csConnectIDs.Lock();
  const std::list<int> ids = session.m_lstConnectID;
  session.m_csConnectIDs.Unlock();
  for (const int id : ids)
    if (id >= 0 && control.IsLoggedIn(id) == 1) return id;
  return -1;
}

}  // namespace

// Looks for a logged-in connection, first among the session's own and then in the other tabs in
// their order. The first hit wins; -1 means there is no session or no login anywhere.
int CZylView_SaveScreen::LockConnection() const {
  if (!m_pSession) return -1;
  const CKestro_TradeCtrl control = CKestro_TradeCtrl::Find();
  if (const int id = FirstLoggedIn(*m_pSession, control); id >= 0) return id;
  const CZylView_Archives* tabs = ConnectionsView();
  POSITION pos = tabs ? tabs->GetFirstArchivesWndPosition() : nullptr;
  while (pos) {
    auto* session = dynamic_cast<CZylWnd_TreeGroup*>(tabs->GetNextArchivesWnd(pos));
    if (!session || session == m_pSession) continue;
    if (const int id = FirstLoggedIn(*session, control); id >= 0) return id;
  }
  return -1;
}

// An empty result means that no connection is logged in; OnDraw then leaves out the password label
// too.
CString CZylView_SaveScreen::AccountLine() const {
  const int connectId = LockConnection();
  if (connectId < 0) return CString();
  tagTradeAnsHead head{};
  head.nSize = sizeof head;
  tagTradeReadReq block{};
  block.nSize = sizeof block;
  block.nConnectID = connectId;
  block.nRequestCode = tradectrl::kLogin;
  block.nRecordSize = sizeof(tagAns_Fun1002);
  block.pHead = &head;
  block.nHeadSize = sizeof head;
  // Zeroed, so that fields the read does not fill count as empty texts in AccountLineOf.
  tagAns_Fun1002 answer{};
  CKestro_TradeCtrl::Find().Read(&block, &answer, 1);
  return AccountLineOf(answer);
}

CString CZylView_SaveScreen::Message() const {
  // The service is asked first because the user's online state matters only while the service
  // itself is online.
  if (!CZylResource::IsQorServiceOnline()) return LngText(kLockedText);
  return LngText(CZylResource::IsQorUserLogin() ? kUserOnlineText : kUserOfflineText);
}

void CZylView_SaveScreen::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CZylDraw::draw_GradientFillNS(pDC, client, -1, CZylResource::GetFrameColor(kZylFrameGradient, 0),
                                CZylResource::GetFrameColor(kZylFrameGradient, 1));
  CFont* previous = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  const COLORREF text = CZylResource::GetFrameColor(kZylFrameText, 0);
  pDC->SetTextColor(text);
  const CPoint c = client.CenterPoint();
  const int w = m_unit.cx;
  // Here the reason takes the place of the account line, and no password label is drawn because
  // the field is hidden.
  if (m_bSignOff) {
    const CString reason = LngText(kLockNoPasswordText);
    pDC->TextOut(c.x - 5 * w, c.y - 40, reason.GetString(), reason.GetLength());
  } else if (g_pKestroFrame) {
    const CString account = AccountLine();
    if (!account.IsEmpty()) {
      pDC->TextOut(c.x - 5 * w, c.y - 40, account.GetString(), account.GetLength());
      const CString label = LngText(kPasswordLabel);
      pDC->TextOut(c.x - 5 * w, c.y + 2, label.GetString(), label.GetLength());
    }
  }
  // The frame encloses the controls placed by LayOut: with centre x 400 and w 16 it runs from 290
  // to 612, around the relogin button's left edge at 320 and the keyboard button's end at 578.
  const RECT frame{c.x - 5 * w - 30, c.y - 58, c.x + 12 * w + 20, c.y + 70};
  if (g_pKestroResource)
    g_pKestroResource->DrawTitleFrame(pDC, frame.left, frame.top, frame.right, frame.bottom, "", 0);
  else
    pDC->Draw3dRect(&frame, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
  const bool suspended = CZylResource::IsQorServiceOnline() && !CZylResource::IsQorUserLogin();
  // Only the message takes the error colour; the normal text colour is set back right after it.
  if (suspended) pDC->SetTextColor(CurrentSettings().m_clrStatusError);
  const CString message = Message();
  pDC->TextOut(c.x - 3 * w, c.y - 80, message.GetString(), message.GetLength());
  pDC->SetTextColor(text);
  if (m_lockIcon)
    ::DrawIconEx(pDC->m_hDC, c.x - 5 * w - 20, c.y - 90, m_lockIcon, kLockIconWidth, kLockIconHeight, 0, nullptr,
                 DI_NORMAL);
  // The earlier font goes back, so m_font is not left selected in a device context that belongs to
  // the caller.
  pDC->SelectObject(previous);
}

// ---- Input -----------------------------------------------------------------------------------------------------

void CZylView_SaveScreen::OnSetFocus(CWnd* pOldWnd) {
  CZylView::OnSetFocus(pOldWnd);
  // The view has no input of its own, so it passes the focus on to the control that fits the
  // current state.
  FocusPassword();
}

void CZylView_SaveScreen::FocusPassword() {
  if (!m_password.GetSafeHwnd()) return;
  // The password field is hidden in this state and cannot usefully hold the focus, so the relogin
  // button takes it.
  if (m_bSignOff) {
    m_relogin.SetFocus();
    return;
  }
  m_password.SetFocus();
  // Selects the whole entry, so that typing replaces a rejected password.
  m_password.SetSel(0, kLockPasswordLimit);
}

void CZylView_SaveScreen::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kLockOnlineTimer) CheckOnline();
  CZylView::OnTimer(nIDEvent);
}

void CZylView_SaveScreen::CheckOnline() {
  if (!m_bCreated) return;
  // Logins can end or begin while the lock is showing, so the inputs are chosen again at each
  // tick; a hidden view skips this.
  if (IsWindowVisible()) ChooseInputs();
  if (!CZylResource::IsQorServiceOnline()) return;
  const BOOL enable = CZylResource::IsQorUserLogin();
  // The keyboard button's earlier state serves for all three controls, since they are switched
  // together here. A change needs a repaint because the message and its colour depend on the same
  // online state.
  const BOOL wasEnabled = m_keyboardButton.IsWindowEnabled();
  for (CWnd* control : std::initializer_list<CWnd*>{&m_confirm, &m_password, &m_keyboardButton})
    control->EnableWindow(enable);
  if (wasEnabled != enable) Invalidate();
}

void CZylView_SaveScreen::SetSession(CZylWnd_TreeGroup* session) {
  m_pSession = session;
  // The flag was raised for the former session; the new one gets its own attempt.
  m_bNoPasswordHeld = false;
  if (m_bCreated) ChooseInputs();
}

// Checked without reading a password: a connection whose password the control does not hold shows as such
// only when a confirm finds none.
void CZylView_SaveScreen::ChooseInputs() {
  // LockConnection comes last because it walks the sessions and asks the control, and it is
  // skipped once an earlier test decides. With a session, no flag, no usable resource password and
  // one logged-in connection, the result is false and the password inputs stay.
  const bool signOff = !m_pSession || m_bNoPasswordHeld || (!CurrentPasswordApplies() && LockConnection() < 0);
  // Remembered so that the timer's repeated calls repaint only when the state really changes.
  const bool changed = signOff != m_bSignOff;
  m_bSignOff = signOff;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_password, &m_keyboardButton, &m_confirm})
    control->ShowWindow(signOff ? SW_HIDE : SW_SHOW);
  // The on-screen keyboard is only hidden here; returning to the password state leaves it hidden
  // until its button is pressed.
  if (signOff) m_keyboard.ShowWindow(SW_HIDE);
  for (CWnd* control : std::initializer_list<CWnd*>{&m_relogin, &m_exit})
    control->ShowWindow(signOff ? SW_SHOW : SW_HIDE);
  if (changed) Invalidate();
}

BOOL CZylView_SaveScreen::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_password.GetSafeHwnd() &&
      IsWindowVisible()) {
    // Posted, so the key message is finished before Unlock runs, which may open a message box. The
    // key itself is consumed.
    PostMessage(WM_COMMAND, kLockConfirmId, 0);
    return TRUE;
  }
  return CZylView::PreTranslateMessage(pMsg);
}

LRESULT CZylView_SaveScreen::OnZylProcessor(UINT code, LPARAM lParam) {
  switch (code) {
    // Confirming on the on-screen keyboard only returns the focus to the password field; unlocking
    // still takes the confirm button or Enter.
    case kLockKeyboardConfirmed: FocusPassword(); return 1;
    case kLockConfirmId: Unlock(); return 1;
    case kLockKeyboardButtonId: OnKeyboardButton(); return 1;
    case kLockReloginId: OnRelogin(); return 1;
    case kLockExitId: OnExit(); return 1;
    default: return CZylView::OnZylProcessor(code, lParam);
  }
}

void CZylView_SaveScreen::OnConfirm() { Unlock(); }

void CZylView_SaveScreen::OnKeyboardButton() {
  // Tests the keyboard's own style bit, because IsWindowVisible would also answer no whenever a
  // parent window is hidden.
  m_keyboard.ShowWindow((m_keyboard.GetStyle() & WS_VISIBLE) ? SW_HIDE : SW_SHOW);
}

void CZylView_SaveScreen::OnRelogin() {
  // The command or processor code can arrive while the button is hidden, so the state is tested
  // here as well. OnExit does the same and differs only in the flag it passes.
  if (m_bSignOff && g_pKestroFrame) g_pKestroFrame->SignOff(false);
}

void CZylView_SaveScreen::OnExit() {
  if (m_bSignOff && g_pKestroFrame) g_pKestroFrame->SignOff(true);
}

// ---- Unlocking -------------------------------------------------------------------------------------------------

bool CZylView_SaveScreen::CurrentPasswordApplies() const {
  const CKestro_Resource* resource = g_pKestroResource;
  // Needs a filled current connection, a non-empty password and a login type other than H;
  // otherwise ExpectedPassword turns to a logged-in connection.
  return resource && resource->m_CurConnect.bFilled && resource->m_CurConnect.szPassword[0] != '\0' &&
         win::FieldText(resource->m_szHostLoginType) != kHostLoginType;
}

// The resource's current password when it applies; else the lock's connection's text.
bool CZylView_SaveScreen::ExpectedPassword(char* buffer, int size) const {
  // Unlock compares the whole buffer, so the bytes after the text have to be zero as well;
  // leftovers would make equal passwords differ. The size must be at least 1.
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  if (CurrentPasswordApplies()) {
    const auto& current = g_pKestroResource->m_CurConnect.szPassword;
    // One byte is kept for the terminator: a buffer of 8 takes at most 7 characters. strnlen stops
    // at that bound even when the source has no terminator within it.
    const std::size_t room = std::min(sizeof current, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, current, strnlen(current, room));
  } else if (const int connectId = LockConnection(); connectId >= 0) {
    CKestro_TradeCtrl::Find().CopyConnectionText(connectId, buffer, size);
  }
  buffer[size - 1] = '\0';
  // An empty text counts as no password, so an empty entry cannot match an empty expectation.
  return buffer[0] != '\0';
}

void CZylView_SaveScreen::Unlock() {
  char typed[kExpectedRoom] = {};
  char expected[kExpectedRoom] = {};
  if (m_password.GetSafeHwnd()) m_password.GetWindowText(typed, sizeof typed);
  // Kept apart from the match, because a missing password and a wrong one lead to different
  // messages and states.
  const bool held = ExpectedPassword(expected, sizeof expected);
  const bool match = held && SameSecret(typed, expected, sizeof expected);
  // Both copies are wiped before a message box can hold this function open. explicit_bzero is used
  // because a plain memset on buffers that are not read again may be optimised away.
  explicit_bzero(typed, sizeof typed);
  explicit_bzero(expected, sizeof expected);
  if (!match) {
    // With nothing to compare against, another try would not help. The flag makes ChooseInputs
    // offer relogin and exit until SetSession clears it.
    if (!held && m_pSession) {
      m_bNoPasswordHeld = true;
      ChooseInputs();
    }
    // Without a frame the attempt fails with no message, and the view stays up.
    if (!g_pKestroFrame) return;
    ::MessageBox(GetSafeHwnd(), LngText(held ? kWrongPasswordText : kLockNoPasswordText).GetString(),
                 LngText(kWrongPasswordCaption).GetString(), MB_ICONSTOP);
    if (held) FocusPassword();
    return;
  }
  // The entry is emptied before the view is hidden, so the next lock does not start with the old
  // password in the field.
  m_password.SetWindowText("");
  ShowWindow(SW_HIDE);
  if (g_pKestroFrame) g_pKestroFrame->UnlockScreen(m_pSession ? m_pSession->m_hNotifyWnd : nullptr);
  // The control's lock is lifted last and only for a session, since the connection id comes from
  // it.
  if (m_pSession) CKestro_TradeCtrl::Find().ScreenLock(m_pSession->GetConnectID(), false);
}
