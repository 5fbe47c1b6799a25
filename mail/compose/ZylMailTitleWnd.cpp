/*
 * Creates, places and paints the header controls of a mail, and moves recipient lists between its
 * edit fields and the picker. The texts live in the edit controls alone, so the getters read the
 * windows each time; m_bBccRow, set by ShowBccRow, is what LayOut, OnPaint and OnSetZylWndDockSize
 * go by. A pick splits the fields into lists, runs the dialog, joins the lists and writes them
 * back through SetRecipients, which counts what did not fit. OnCreate needs the font before the
 * controls, and the controls before ShowBccRow can place them.
 */
#include "compose/ZylMailTitleWnd.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/ModuleResources.h"
#include "win/gbk.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

namespace {

// ES_AUTOHSCROLL lets a text grow past the visible width; without it typing would stop at the
// field's edge, long before the limit.
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_FLAT | BS_PUSHLIKE;

// Layout, from the client area's left and top.
constexpr int kButtonLeft = 8;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 24;
// Leaves 4 pixels after the buttons, which end at 8 + 140 = 148.
constexpr int kFieldLeft = 152;
constexpr int kFieldRightMargin = 8;
constexpr int kFieldHeight = 22;
constexpr int kRowPitch = 28;
constexpr int kFirstButtonTop = 4;
constexpr int kFirstFieldTop = 5;
constexpr int kSubjectLabelLeft = 58;
// The label is painted, not a control, so LayOut does not move it: change both label tops together
// with kRowPitch or kFirstFieldTop.
constexpr int kSubjectLabelTop = 66;
constexpr int kSubjectLabelTopWithBcc = 90;
constexpr char kSubjectLabel[] = "主题：";

constexpr char kRecipientSeparator = ',';
constexpr char kTooManyCaption[] = "提示";
constexpr char kTooManyFormat[] = "收件人太多，有%d个收件人超出长度，没有加入。";

// The pane's background: the host's frame colour once the platform offers one; until then the button face.
COLORREF PaneBackground() { return ::GetSysColor(COLOR_BTNFACE); }

// The non-empty recipients of a field, each once, in the field's order.
std::vector<CString> DistinctRecipients(const CString& field) {
  std::vector<CString> recipients;
  const std::string_view text = field.GetString();
  std::size_t start = 0;
  // "<=" gives the piece after a trailing separator its turn; it is empty and dropped. "a,,b,a,"
  // yields a and b. Pieces are compared as they stand, with no blanks trimmed.
  while (start <= text.size()) {
    std::size_t end = win::FindGbkChar(text, kRecipientSeparator, start);
    if (end == std::string_view::npos) end = text.size();
    const CString piece(text.substr(start, end - start));
    if (!piece.IsEmpty() && std::find(recipients.begin(), recipients.end(), piece) == recipients.end())
      recipients.push_back(piece);
    start = end + 1;
  }
  return recipients;
}

// A recipient field no longer than the limit: the whole recipients that fit, so that no recipient is ever cut
// into another one.  *leftOut counts the recipients that did not fit.
CString FitRecipients(std::string_view text, std::size_t limit, int* leftOut) {
  *leftOut = 0;
  if (text.size() <= limit) return CString(text);
  // Looks one byte past the limit, so that a recipient ending exactly there still counts as whole.
  // With limit 5, "ab,cd,ef" has its break at 5 and keeps "ab,cd", while "ab,cde,f" has it at 2
  // and keeps "ab,". A plain byte search will do, since GBK trail bytes start at 0x40, above the
  // comma.
  const std::size_t lastBreak = text.substr(0, limit + 1).rfind(kRecipientSeparator);
  // Without a separator in reach the first recipient is itself too long, and nothing is kept.
  const std::size_t kept = lastBreak == std::string_view::npos ? 0 : std::min(lastBreak + 1, limit);
  *leftOut = static_cast<int>(DistinctRecipients(CString(text.substr(kept))).size());
  return CString(text.substr(0, kept));
}

// The separator also follows the last recipient and counts towards the field's limit; an empty
// list gives an empty text.
CString JoinRecipients(const std::vector<CString>& recipients) {
  CString field;
  for (const CString& recipient : recipients) field += recipient + kRecipientSeparator;
  return field;
}

CString TextOf(const CWnd& control) {
  if (!control.GetSafeHwnd()) return CString();
  // One byte more than the text, for the terminating zero that GetWindowText writes; the resize
  // below then trims to the length really copied.
  std::string text(static_cast<std::size_t>(control.GetWindowTextLength()) + 1, '\0');
  text.resize(static_cast<std::size_t>(control.GetWindowText(text.data(), static_cast<int>(text.size()))));
  return CString(text.c_str());
}

// Sets a recipient field within its limit; the number of recipients left out.
int SetRecipients(CEdit& field, LPCSTR recipients) {
  // The count is returned even when the field has no window yet and nothing is written.
  int leftOut = 0;
  const CString fitted = FitRecipients(recipients ? recipients : "", CZylMailTitleWnd::kRecipientLimit, &leftOut);
  if (field.GetSafeHwnd()) field.SetWindowText(fitted);
  return leftOut;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylMailTitleWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylMailTitleWnd, CZylWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(CZylMailTitleWnd::kFocusSubjectMessage, &CZylMailTitleWnd::OnFocusSubject)
ON_BN_CLICKED(CZylMailTitleWnd::kToButtonId, &CZylMailTitleWnd::OnPickTo)
ON_BN_CLICKED(CZylMailTitleWnd::kCcButtonId, &CZylMailTitleWnd::OnPickCc)
ON_BN_CLICKED(CZylMailTitleWnd::kBccButtonId, &CZylMailTitleWnd::OnPickBcc)
END_MESSAGE_MAP()

CZylMailTitleWnd::CZylMailTitleWnd() = default;
CZylMailTitleWnd::~CZylMailTitleWnd() = default;

CString CZylMailTitleWnd::GetSubject() const { return TextOf(m_Subject); }
CString CZylMailTitleWnd::GetTo() const { return TextOf(m_To); }
CString CZylMailTitleWnd::GetCc() const { return TextOf(m_Cc); }
CString CZylMailTitleWnd::GetBcc() const { return TextOf(m_Bcc); }

void CZylMailTitleWnd::SetSubject(LPCSTR subject) {
  // Null clears the subject. The cut never splits a two-byte character.
  if (m_Subject.GetSafeHwnd())
    m_Subject.SetWindowText(CString(win::CutAtCharBoundary(subject ? subject : "", kSubjectLimit)));
}

// These setters drop the count of left-out recipients; PickRecipients calls SetRecipients itself
// because it needs it.
void CZylMailTitleWnd::SetTo(LPCSTR to) { SetRecipients(m_To, to); }
void CZylMailTitleWnd::SetCc(LPCSTR cc) { SetRecipients(m_Cc, cc); }
void CZylMailTitleWnd::SetBcc(LPCSTR bcc) { SetRecipients(m_Bcc, bcc); }

void CZylMailTitleWnd::ShowBccRow(BOOL show) {
  // Set before the window check, because the dock height depends on the flag alone. Hiding the row
  // leaves the Bcc text in place, and GetBcc still returns it.
  m_bBccRow = show ? TRUE : FALSE;
  if (!m_Bcc.GetSafeHwnd()) return;
  const int command = m_bBccRow ? SW_SHOW : SW_HIDE;
  m_Bcc.ShowWindow(command);
  m_BccButton.ShowWindow(command);
  LayOut();
  // Posted, not called, so that the focus moves only after the running handler, such as OnCreate,
  // has returned.
  PostMessage(kFocusSubjectMessage);
}

void CZylMailTitleWnd::OnSetZylWndDockSize(CSize& size) {
  size.cx = 0;
  // The subject field ends at 5 + 2 * 28 + 22 = 83, or at 111 below the Bcc row, so both heights
  // leave a margin.
  size.cy = m_bBccRow ? kHeightWithBcc : kHeight;
}

BOOL CZylMailTitleWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) FocusNextControl(::GetFocus());
  return CZylWnd::PreTranslateMessage(pMsg);
}

// From a control of the pane, the next visible, enabled one after it; from the last, or from anywhere else,
// the subject.
void CZylMailTitleWnd::FocusNextControl(HWND focus) {
  if (focus && ::GetParent(focus) == m_hWnd) {
    // Siblings come in z-order, which follows the order of creation in CreateControls. From the Cc
    // field with the Bcc row hidden, both Bcc controls are skipped and the subject gets the focus.
    for (HWND next = ::GetWindow(focus, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
      if (::IsWindowVisible(next) && ::IsWindowEnabled(next)) {
        ::SetFocus(next);
        return;
      }
    }
  }
  m_Subject.SetFocus();
}

int CZylMailTitleWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_Font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "MS Sans Serif");
  if (!CreateControls()) return -1;
  // The controls were created visible and with empty rectangles: this hides the Bcc pair, places
  // the others and posts the first focus on the subject.
  ShowBccRow(FALSE);
  return 0;
}

// In Tab order: the subject, then each recipient row's button and field.
BOOL CZylMailTitleWnd::CreateControls() {
  const CRect none(0, 0, 0, 0);
  const bool created = m_Subject.Create(kFieldStyle, none, this, kSubjectId) &&
                       m_ToButton.Create("收件人：", kButtonStyle, none, this, kToButtonId) &&
                       m_To.Create(kFieldStyle, none, this, kToId) &&
                       m_CcButton.Create("抄送：", kButtonStyle, none, this, kCcButtonId) &&
                       m_Cc.Create(kFieldStyle, none, this, kCcId) &&
                       m_BccButton.Create("密件抄送：", kButtonStyle, none, this, kBccButtonId) &&
                       m_Bcc.Create(kFieldStyle, none, this, kBccId);
  if (!created) return FALSE;
  for (CWnd* control : {static_cast<CWnd*>(&m_Subject), static_cast<CWnd*>(&m_ToButton),
                        static_cast<CWnd*>(&m_To), static_cast<CWnd*>(&m_CcButton), static_cast<CWnd*>(&m_Cc),
                        static_cast<CWnd*>(&m_BccButton), static_cast<CWnd*>(&m_Bcc)})
    control->SetFont(&m_Font);
  // LimitText holds back typing and pasting but not SetWindowText, which is why the setters cut
  // their texts themselves.
  m_Subject.LimitText(kSubjectLimit);
  for (CEdit* field : {&m_To, &m_Cc, &m_Bcc}) field->LimitText(kRecipientLimit);
  return TRUE;
}

void CZylMailTitleWnd::OnDestroy() {
  m_Font.DeleteObject();
  CZylWnd::OnDestroy();
}

void CZylMailTitleWnd::OnSize(UINT nType, int cx, int cy) {
  CZylWnd::OnSize(nType, cx, cy);
  LayOut();
}

// One row per recipient field (the Bcc row only while shown), the subject in the row below them.
void CZylMailTitleWnd::LayOut() {
  // There is nothing to place before CreateControls has run; the subject is the first control it
  // makes.
  if (!m_Subject.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int fieldLeft = client.left + kFieldLeft;
  // A pane 400 pixels wide gives 240; one narrower than 160 would give a negative width and gets
  // 0.
  const int fieldWidth = std::max(0, static_cast<int>(client.right) - fieldLeft - kFieldRightMargin);
  // Row 2 puts its button at 60 and its field at 61: the one pixel centres the 22-pixel field on
  // the 24-pixel button.
  const auto placeRow = [&](int row, CButton& button, CEdit& field) {
    MoveControl(button, client.left + kButtonLeft, client.top + kFirstButtonTop + row * kRowPitch, kButtonWidth,
                kButtonHeight);
    MoveControl(field, fieldLeft, client.top + kFirstFieldTop + row * kRowPitch, fieldWidth, kFieldHeight);
  };
  placeRow(0, m_ToButton, m_To);
  placeRow(1, m_CcButton, m_Cc);
  if (m_bBccRow) placeRow(2, m_BccButton, m_Bcc);
  const int subjectRow = m_bBccRow ? 3 : 2;
  MoveControl(m_Subject, fieldLeft, client.top + kFirstFieldTop + subjectRow * kRowPitch, fieldWidth,
              kFieldHeight);
}

void CZylMailTitleWnd::MoveControl(CWnd& control, int x, int y, int cx, int cy) {
  // No repaint during the move; Invalidate marks the whole control for the next WM_PAINT instead.
  control.MoveWindow(x, y, cx, cy, FALSE);
  control.Invalidate();
}

// Claims the background as erased, since OnPaint fills the whole client area; erasing here as well
// would flicker.
BOOL CZylMailTitleWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CZylMailTitleWnd::OnPaint() {
  // Constructed before the early return below, because it validates the window; otherwise WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  if (!m_Subject.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, PaneBackground());
  CFont* previousFont = dc.SelectObject(&m_Font);
  const int labelTop = client.top + (m_bBccRow ? kSubjectLabelTopWithBcc : kSubjectLabelTop);
  dc.TextOut(client.left + kSubjectLabelLeft, labelTop, kSubjectLabel, static_cast<int>(sizeof kSubjectLabel - 1));
  // The pane's font must not stay selected in a device context when it is deleted.
  dc.SelectObject(previousFont);
}

LRESULT CZylMailTitleWnd::OnFocusSubject(WPARAM, LPARAM) {
  m_Subject.SetFocus();
  ReflashMainFrame();
  return 0;
}

void CZylMailTitleWnd::OnPickTo() { PickRecipients(CUserDlg::kStartTo); }
void CZylMailTitleWnd::OnPickCc() { PickRecipients(CUserDlg::kStartCc); }
void CZylMailTitleWnd::OnPickBcc() { PickRecipients(CUserDlg::kStartBcc); }

void CZylMailTitleWnd::PickRecipients(CUserDlg::StartList startList) {
  CUserDlg picker(startList, this);
  picker.m_lstTo = DistinctRecipients(GetTo());
  picker.m_lstCc = DistinctRecipients(GetCc());
  picker.m_lstBcc = DistinctRecipients(GetBcc());
  {
    // The block ends this scope with the dialog, before the fields are written and any notice
    // appears. Cancel leaves the fields untouched.
    const postwick::ModuleResourceScope resources;
    if (picker.DoModal() != IDOK) return;
  }
  // Adds up all three fields: two left out of To and one of Cc are told as 3.
  const int leftOut = SetRecipients(m_To, JoinRecipients(picker.m_lstTo)) +
                      SetRecipients(m_Cc, JoinRecipients(picker.m_lstCc)) +
                      SetRecipients(m_Bcc, JoinRecipients(picker.m_lstBcc));
  // Asks the field, not the picker's list: a single Bcc recipient too long to fit leaves the field
  // empty and the row hidden.
  ShowBccRow(!GetBcc().IsEmpty());
  if (leftOut > 0) {
    CString notice;
    notice.Format(kTooManyFormat, leftOut);
    CZylResource::ZylMessageBox(this, notice, kTooManyCaption, MB_OK | MB_ICONWARNING);
  }
}
