/*
 * Lays out a trade form as rows, each with a label and either an item of m_group or a real edit
 * control, and puts the buttons under the last visible row. Creating the window adds a row that
 * chooses the account, and SendRecord sends under that account. The answer returns through
 * OnZylProcessor, which keeps the matched request in m_answering while OnAnswer runs so that
 * ReadAnswer reads from the right connection. The form passes painting, mouse and key input on to
 * m_group. Password entries are emptied after each send and when the window is destroyed.
 */
#include "ordwin/ZylWnd_TradeForm.h"

#include <algorithm>
#include <cstring>

#include "FormTexts.h"
#include "win/textfield.h"
#include "zylfc/ZylResource.h"

using namespace ordwin;

namespace {

constexpr int kTitleLeft = 20;
constexpr int kTitleTop = 5;
constexpr int kTitleHeight = 23;
constexpr int kFirstRowTop = 35;
constexpr int kRowStep = 28;
constexpr int kTradeRowHeight = 22;
constexpr int kLabelLeft = 16;
constexpr int kLabelRight = 80;
constexpr int kInputLeft = 98;
constexpr int kInputWidth = 128;
// Places for two buttons; ResetCtrlPos does not position any beyond these.
constexpr int kButtonLefts[] = {25, 130};
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 24;
constexpr int kFormFrameItem = 50;
constexpr char kSuccessCaption[] = "提示";
constexpr char kFailureCaption[] = "失败";

}  // namespace

BEGIN_MESSAGE_MAP(CZylWnd_TradeForm, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_MESSAGE(kZylCtrlGroupCommand, &CZylWnd_TradeForm::OnGroupCommand)
ON_CBN_SELCHANGE(kZylCtrlGroupChoiceId, &CZylWnd_TradeForm::OnGroupChoiceChanged)
ON_MESSAGE(kProcessorMessage, &CZylWnd_TradeForm::OnProcessorMessage)
END_MESSAGE_MAP()

CZylWnd_TradeForm::CZylWnd_TradeForm() : m_group(this) {}

CZylWnd_TradeForm::~CZylWnd_TradeForm() = default;

BOOL CZylWnd_TradeForm::Create(LPCSTR title, CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CWnd::Create(nullptr, title ? title : "", style | WS_CLIPCHILDREN, rect, parent, id);
}

// Until this item exists, FillAccountChoice does nothing, so accounts delivered earlier are stored
// but not listed.
int CZylWnd_TradeForm::OnCreate(LPCREATESTRUCT) {
  m_pAccountItem = AddAccountRow();
  return 0;
}

// The passwords are cleared while the child windows still exist, since a parent gets this message
// before its children are destroyed.
void CZylWnd_TradeForm::OnDestroy() {
  KillTimer(kTimeOutTimer);
  ClearPasswords();
  m_holders.Clear();
  CWnd::OnDestroy();
}

// Binding the item to m_nAccountIndex lets the group's UpdateData carry the choice both ways.
ZylCtrlGroup_Item* CZylWnd_TradeForm::AddAccountRow() {
  return AddItemRow(kAccountLabel, "", kAccountItemId, kZylCtrlGroupChoice, 0, &m_nAccountIndex);
}

// The data pointer is what the group's UpdateData exchanges values with, so its target must live
// as long as the item. The zero positions are replaced by ResetCtrlPos.
ZylCtrlGroup_Item* CZylWnd_TradeForm::AddItemRow(LPCSTR label, LPCSTR text, UINT id, DWORD style, int decimals,
                                                 void* data) {
  Row row;
  row.label = m_group.AddCtrl(label, this, 0, 0, 0, kZylCtrlGroupLabel);
  row.item = m_group.AddCtrl(text, this, id, 0, 0, style, decimals, data);
  m_rows.push_back(row);
  ResetCtrlPos();
  return row.item;
}

// m_edits owns the control, while m_rows and m_passwords keep plain pointers to it. They stay
// valid when m_edits grows, because moving a unique_ptr does not move the control. The form's
// window must exist, being the parent.
CEdit* CZylWnd_TradeForm::AddEditRow(LPCSTR label, UINT id, int limit, bool password) {
  auto edit = std::make_unique<CEdit>();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0);
  edit->Create(style, CRect(0, 0, kInputWidth, kTradeRowHeight), this, id);
  edit->LimitText(limit);
  Row row;
  row.label = m_group.AddCtrl(label, this, 0, 0, 0, kZylCtrlGroupLabel);
  row.edit = edit.get();
  m_rows.push_back(row);
  if (password) m_passwords.push_back(edit.get());
  m_edits.push_back(std::move(edit));
  ResetCtrlPos();
  return row.edit;
}

ZylCtrlGroup_Item* CZylWnd_TradeForm::AddButton(LPCSTR text, UINT id) {
  ZylCtrlGroup_Item* button = m_group.AddCtrl(text, this, id, 0, 0, kZylCtrlGroupButton);
  m_buttons.push_back(button);
  ResetCtrlPos();
  return button;
}

// The row is found by the address of its item or edit. Hiding it also closes the gap, as the new
// layout gives hidden rows no space.
void CZylWnd_TradeForm::ShowRow(const void* input, bool visible) {
  for (Row& row : m_rows) {
    if (row.item != input && row.edit != input) continue;
    row.label->visible = visible;
    if (row.item) row.item->visible = visible;
    if (row.edit) row.edit->ShowWindow(visible ? SW_SHOW : SW_HIDE);
  }
  ResetCtrlPos();
}

ZylCtrlGroup_Item* CZylWnd_TradeForm::LabelOf(const void* input) const {
  for (const Row& row : m_rows)
    if (row.item == input || row.edit == input) return row.label;
  return nullptr;
}

void CZylWnd_TradeForm::SetTitle(LPCSTR title) {
  m_strTitle = title ? title : "";
  if (GetSafeHwnd()) Invalidate();
}

// The label's visible flag decides for the whole row. Visible rows start at 35, 63 and 91, so with
// three of them the buttons stand at 35 + 3 * 28 = 119; hiding one moves everything below it up by
// 28.
void CZylWnd_TradeForm::ResetCtrlPos() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  int top = kFirstRowTop;
  for (Row& row : m_rows) {
    const bool visible = row.label->visible;
    if (!visible) continue;
    row.label->rect = CRect(kLabelLeft, top, kLabelRight, top + kTradeRowHeight);
    const CRect input(kInputLeft, top, kInputLeft + kInputWidth, top + kTradeRowHeight);
    if (row.item) row.item->rect = input;
    if (row.edit) row.edit->MoveWindow(input);
    top += kRowStep;
  }
  for (std::size_t index = 0; index < m_buttons.size() && index < std::size(kButtonLefts); ++index)
    m_buttons[index]->rect = CRect(kButtonLefts[index], top, kButtonLefts[index] + kButtonWidth, top + kButtonHeight);
  Invalidate();
}

void CZylWnd_TradeForm::OnSize(UINT, int, int) { ResetCtrlPos(); }

// Keeps the chosen position within the new list: position 4 of three records becomes 2, and an
// empty list gives 0. OnAccountsChanged comes last, when the choice already shows the new
// accounts.
void CZylWnd_TradeForm::OnSetStockHoldInfo(const tagAns_Fun1020_Ext* records, int count) {
  m_holders.Assign(records, count);
  m_nAccountIndex = m_holders.Empty() ? 0 : std::clamp(m_nAccountIndex, 0, m_holders.Count() - 1);
  FillAccountChoice();
  OnAccountsChanged();
}

// Each entry ends in a semicolon and follows the order of m_holders, so the chosen position is an
// index into it. UpdateData(FALSE) then shows the current choice again.
void CZylWnd_TradeForm::FillAccountChoice() {
  if (!m_pAccountItem) return;
  std::string entries;
  for (int index = 0; index < m_holders.Count(); ++index) {
    const tagAns_Fun1020_Ext& holder = *m_holders.At(index);
    entries += win::FieldText(holder.szHolder) + " " + win::FieldText(holder.szFundAccount) + ";";
  }
  m_pAccountItem->text = entries;
  m_group.RefreshItem(m_pAccountItem);
  m_group.UpdateData(FALSE);
}

// Falls back to the first row whose item can take the focus. Rows with an edit control have no
// item and are passed over.
void CZylWnd_TradeForm::FocusCurrentItem() {
  ZylCtrlGroup_Item* item = m_group.GetFocusItem();
  if (!item)
    for (const Row& row : m_rows)
      if (row.item && row.item->CanFocus()) {
        item = row.item;
        break;
      }
  m_group.SetFocusItem(item, 1);
}

void CZylWnd_TradeForm::OnSetFocus(CWnd*) { FocusCurrentItem(); }

std::string CZylWnd_TradeForm::EditText(const CEdit& edit) {
  std::string text(static_cast<std::size_t>(edit.GetWindowTextLength()) + 1, '\0');
  text.resize(static_cast<std::size_t>(edit.GetWindowText(text.data(), static_cast<int>(text.size()))));
  return text;
}

// Fills the field with the typed text, padded with zeros and always terminated: ten characters
// into a field of 8 leave seven and a null. The size must be at least 1, or size - 1 would wrap
// around. The temporary copy is wiped, and the result says whether anything was typed.
bool CZylWnd_TradeForm::ReadPassword(const CEdit& edit, char* field, std::size_t size) {
  std::string typed = EditText(edit);
  const bool given = !typed.empty();
  std::memset(field, 0, size);
  std::memcpy(field, typed.data(), std::min(typed.size(), size - 1));
  WipeBytes(typed.data(), typed.size());
  return given;
}

void CZylWnd_TradeForm::ClearPasswords() {
  for (CEdit* edit : m_passwords)
    if (edit->GetSafeHwnd()) edit->SetWindowText("");
}

// The record is wiped and the password entries are emptied on success and failure alike, so a
// caller has to fill the record again before another attempt. The account's position goes out with
// the request and comes back in the low word of the answer.
bool CZylWnd_TradeForm::SendRecord(int requestCode, void* record, int size) {
  const tagAns_Fun1020_Ext* account = CurrentAccount();
  const bool sent = account && m_road.Send(*account, static_cast<short>(m_nAccountIndex), requestCode, record, size);
  WipeBytes(record, static_cast<std::size_t>(size));
  ClearPasswords();
  // Shown after the wiping, so no password stays in memory or on the form while the message is up.
  if (!account) Refuse(kNoAccountText);
  if (sent) SetTimer(kTimeOutTimer, kTimeOutCheckMs);
  return sent;
}

// Waiting is checked by request code and account, so the same request for another account is not
// held up.
bool CZylWnd_TradeForm::RefusedWhileAwaited(int requestCode) {
  if (!m_road.IsWaiting(requestCode, m_nAccountIndex)) return false;
  Refuse(kOrderPendingText);
  return true;
}

// While an answer is being handled, the connection comes from the request itself, so it can be
// read even if the account list has changed since. At other times the account's own connection is
// used, and an unknown account gives 0.
int CZylWnd_TradeForm::ReadAnswer(int requestCode, int accountIndex, int setNumber, tagTradeAnsHead* head,
                                  int recordSize, void* destination, int most) const {
  const tagAns_Fun1020_Ext* account = m_holders.At(accountIndex);
  if (!account && !m_answering) return 0;
  const int connectId = m_answering ? m_answering.connectId : account->nConnectID;
  return m_road.Read(connectId, static_cast<short>(accountIndex), requestCode, setNumber, head, recordSize,
                     destination, most, m_answering.number);
}

void CZylWnd_TradeForm::Refuse(LPCSTR text) {
  m_strLastMessage = text;
  m_road.Status(kStatusFailed, text);
  CZylResource::ZylMessageBox(this, text, kSuccessCaption, MB_OK | MB_ICONINFORMATION);
}

// The success text is used if the head reports success; otherwise the server's own message is
// shown.
void CZylWnd_TradeForm::ShowAnswer(const tagTradeAnsHead& head, const std::string& success) {
  const bool succeeded = AnswerSucceeded(head);
  ShowAnswer({succeeded, succeeded ? success : win::FieldText(head.szMessage)});
}

void CZylWnd_TradeForm::ShowAnswer(const ShownAnswer& answer) {
  const bool succeeded = answer.accepted;
  m_strLastMessage = answer.text;
  m_road.Status(succeeded ? kStatusAnswered : kStatusFailed, m_strLastMessage.c_str());
  CZylResource::ZylMessageBox(this, m_strLastMessage.c_str(), succeeded ? kSuccessCaption : kFailureCaption,
                              MB_OK | (succeeded ? MB_ICONINFORMATION : MB_ICONERROR));
}

// Returns 0 for anything that is not an answer this form waits for, so the sender can offer it
// elsewhere.
LRESULT CZylWnd_TradeForm::OnZylProcessor(UINT code, LPARAM param) {
  if (code != static_cast<UINT>(kProcessorAnswer)) return 0;
  const int requestCode = HIWORD(param);
  // The cast to short restores the sign: a low word of 0xFFFF is position -1, not 65535.
  const int accountIndex = static_cast<short>(LOWORD(param));
  if (!IsOwnRequest(requestCode)) return 0;
  const AwaitedRequest request = m_road.Answered(param);
  if (!request) return 0;
  // Done before OnAnswer, which may send a new request and start the timer again.
  if (!m_road.IsWaitingForAny()) KillTimer(kTimeOutTimer);
  m_answering = request;
  OnAnswer(requestCode, accountIndex);
  m_answering = {};
  return 1;
}

LRESULT CZylWnd_TradeForm::OnProcessorMessage(WPARAM wParam, LPARAM lParam) {
  return OnZylProcessor(static_cast<UINT>(wParam), lParam);
}

// The new choice must first be read into its bound variable, as m_nAccountIndex is used right
// after. The focused item tells which choice was changed.
void CZylWnd_TradeForm::OnGroupChoiceChanged() {
  m_group.UpdateData(TRUE);
  ZylCtrlGroup_Item* item = m_group.GetFocusItem();
  if (item == m_pAccountItem) {
    SelectAccount(m_nAccountIndex);
  } else if (item) {
    OnChoiceChanged(item);
  }
}

// Limits the position to the list, so 7 with three accounts becomes 2, and writes it back so that
// the choice shows the corrected value.
void CZylWnd_TradeForm::SelectAccount(int index) {
  m_nAccountIndex = m_holders.Empty() ? 0 : std::clamp(index, 0, m_holders.Count() - 1);
  m_group.UpdateData(FALSE);
  OnAccountsChanged();
}

LRESULT CZylWnd_TradeForm::OnGroupCommand(WPARAM wParam, LPARAM) {
  OnCommand(static_cast<UINT>(wParam));
  return 0;
}

void CZylWnd_TradeForm::OnTimer(UINT_PTR id) {
  if (id != kTimeOutTimer) return;
  m_road.CheckTimeOuts(NowSeconds());
  if (!m_road.IsWaitingForAny()) KillTimer(kTimeOutTimer);
}

// For messages to the form or its children, the group comes before the usual MFC handling and can
// use up a key.
BOOL CZylWnd_TradeForm::PreTranslateMessage(MSG* pMsg) {
  const bool mine = pMsg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), pMsg->hwnd);
  if (mine && m_group.PreTranslateMessage(pMsg)) return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CZylWnd_TradeForm::OnLButtonDown(UINT nFlags, CPoint point) { m_group.OnLButtonDown(nFlags, point); }

void CZylWnd_TradeForm::OnMouseMove(UINT nFlags, CPoint point) { m_group.OnMouseMove(nFlags, point); }

BOOL CZylWnd_TradeForm::OnEraseBkgnd(CDC*) { return TRUE; }

// The background goes first because it covers the whole client area, and the group draws its items
// over it.
void CZylWnd_TradeForm::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, CZylResource::GetFrameColor(kFormFrameItem, 0));
  dc.SetBkMode(TRANSPARENT);
  // Centres the title in its strip by taking the text as 16 high: 5 + (23 - 16) / 2 gives 8 in
  // whole numbers.
  dc.TextOut(kTitleLeft, kTitleTop + (kTitleHeight - 16) / 2, m_strTitle.c_str());
  m_group.OnDraw(&dc);
}
