/*
 * Runs a form of light items (buttons, labels, typed entries, passwords and choices) that are
 * drawn on one owner window instead of having a window each. A single edit and a single combo are
 * shared: SetFocusItem copies the control's content back into the item losing the focus, then
 * loads the control for the new one. An item's stored value can therefore lag behind the control
 * while it has the focus, and code that reads values must call TakeFromControl or ask the control
 * first. UpdateData moves values between items and the caller's variables through the number and
 * date helpers. The owner passes its messages, mouse events and drawing on to the group, and gets
 * kZylCtrlGroupCommand with the item id when a button is pressed.
 */
#include "zylfc/ZylCtrlGroup.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "win/gdi.h"
#include "zylfc/ZylDraw.h"

namespace {

constexpr COLORREF kButtonTop = RGB(255, 255, 255);
constexpr COLORREF kButtonBottom = RGB(212, 208, 200);
constexpr COLORREF kHotText = RGB(0, 0, 255);
constexpr COLORREF kFocusFrame = RGB(0, 0, 0);
constexpr COLORREF kValueBack = RGB(255, 255, 255);
constexpr COLORREF kValueFrame = RGB(128, 128, 128);
constexpr int kChoiceListHeight = 200;
constexpr char kPasswordMask = '*';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Checks the shape by hand before converting, so exponents, hex and trailing letters, which strtod
// would take or stop at, are refused. Blank text counts as 0 and must still lie in the range. With
// two decimals "12.34" and "-.5" pass, while "12.345" and "." fail. The value is written only on
// success.
bool ZylParseCtrlNumber(const std::string& text, int decimals, double minimum, double maximum, double& value) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  const std::string number = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  double parsed = 0;
  if (!number.empty()) {
    size_t pos = number[0] == '-' || number[0] == '+' ? 1 : 0;
    const size_t intStart = pos;
    while (pos < number.size() && IsDigit(number[pos])) ++pos;
    size_t digits = pos - intStart;
    if (pos < number.size() && number[pos] == '.') {
      const size_t fracStart = ++pos;
      while (pos < number.size() && IsDigit(number[pos])) ++pos;
      if (static_cast<int>(pos - fracStart) > decimals) return false;
      digits += pos - fracStart;
    }
    // At least one digit is needed on either side of the point. Up to 15 decimal digits survive a
    // trip through a double; leading zeros count towards that limit.
    if (pos != number.size() || digits == 0 || digits > 15) return false;
    parsed = std::strtod(number.c_str(), nullptr);
  }
  if (parsed < minimum || parsed > maximum) return false;
  value = parsed;
  return true;
}

std::string ZylFormatCtrlNumber(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, value);
  return buffer;
}

// Takes "20240229" or "2024-02-29", with spaces around it allowed, and yields the integer
// 20240229. The date is left untouched when the text is refused.
bool ZylParseCtrlDate(const std::string& text, int& date) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  std::string digits = first == std::string::npos ? "" : text.substr(first, last - first + 1);
  // Only the full dashed form is reduced to eight digits; "2024-2-9" keeps its dashes and fails
  // the length check below.
  if (digits.size() == 10 && digits[4] == '-' && digits[7] == '-')
    digits = digits.substr(0, 4) + digits.substr(5, 2) + digits.substr(8);
  if (digits.size() != 8) return false;
  int value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  // 20240229 splits into year 2024, month 2 and day 29.
  const int year = value / 10000;
  const int month = value / 100 % 100;
  const int day = value % 100;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || month < 1 || month > 12 || day < 1) return false;
  // February gets its extra day in 2000 and 2024 but not in 1900 or 2100.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  date = value;
  return true;
}

std::string ZylFormatCtrlDate(int date) { return date == 0 ? "" : std::to_string(date); }

// Splits the item's text at semicolons; the position in the result is the selection index. "A;;B;"
// gives "A", "" and "B": an empty entry in the middle counts, but a closing semicolon adds none.
std::vector<std::string> ZylCtrlGroup_Item::Entries() const {
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
    entries.push_back(text.substr(start, end - start));
  if (start < text.size()) entries.push_back(text.substr(start));
  return entries;
}

CZylCtrlGroup::CZylCtrlGroup(CWnd* owner) : m_pOwner(owner) {}

CZylCtrlGroup::~CZylCtrlGroup() {
  if (m_pFocus && m_pFocus->IsPassword() && m_edit.GetSafeHwnd()) m_edit.SetWindowText("");
  // A plain memset just before the memory is released could be optimised away; OPENSSL_cleanse is
  // not.
  for (const auto& item : m_items) OPENSSL_cleanse(item->secret.data(), item->secret.size());
}

// The group owns the item. The returned pointer stays valid as more are added, because the vector
// holds pointers and not the items themselves. The font and the bound variable stay the caller's
// and must outlive their use here.
ZylCtrlGroup_Item* CZylCtrlGroup::AddCtrl(LPCSTR text, CWnd* /*parent*/, UINT id, int, int, DWORD style,
                                          int decimals, void* data, int, CFont* font, int) {
  auto item = std::make_unique<ZylCtrlGroup_Item>();
  item->text = text ? text : "";
  item->id = id;
  item->style = style;
  item->font = font;
  item->decimals = decimals;
  // UpdateData casts this untyped pointer by the kind of item: an int for a choice or a date, a
  // double for a number. Other kinds get no binding, so it skips them.
  item->data = item->IsChoice() || item->IsNumber() || item->IsDate() ? data : nullptr;
  if (item->IsChoice()) item->selection = item->Entries().empty() ? -1 : 0;
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

ZylCtrlGroup_Item* CZylCtrlGroup::FindItem(UINT id) const {
  for (const auto& item : m_items)
    if (item->id == id) return item.get();
  return nullptr;
}

// Both controls start with an empty rectangle and without WS_VISIBLE, so nothing appears until
// ShowControlOn places one. This fails while the owner has no window and can be tried again later.
bool CZylCtrlGroup::ControlsReady() {
  if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return false;
  if (!m_edit.GetSafeHwnd())
    m_edit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), m_pOwner, kZylCtrlGroupEditId);
  if (!m_combo.GetSafeHwnd())
    m_combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 0, 0), m_pOwner, kZylCtrlGroupChoiceId);
  return m_edit.GetSafeHwnd() && m_combo.GetSafeHwnd();
}

// The focused item takes what its control holds.
void CZylCtrlGroup::TakeFromControl() {
  if (!m_pFocus) return;
  if (m_pFocus->IsPassword() && m_edit.GetSafeHwnd()) {
    std::array<char, kZylCtrlGroupPasswordRoom>& secret = m_pFocus->secret;
    // Clear the whole array first, so that a shorter password does not leave the tail of a longer
    // one behind its terminator.
    OPENSSL_cleanse(secret.data(), secret.size());
    m_edit.GetWindowText(secret.data(), static_cast<int>(secret.size()));
  } else if (m_pFocus->IsTyped() && m_edit.GetSafeHwnd()) {
    // One extra character gives GetWindowText room for its terminator; the resize then cuts the
    // string to what was really copied.
    std::string text(static_cast<size_t>(m_edit.GetWindowTextLength()) + 1, '\0');
    text.resize(static_cast<size_t>(m_edit.GetWindowText(text.data(), static_cast<int>(text.size()))));
    m_pFocus->text = text;
  } else if (m_pFocus->IsChoice() && m_combo.GetSafeHwnd()) {
    m_pFocus->selection = m_combo.GetCurSel();
  }
}

// The group's controls are made the first time an item needs one.
void CZylCtrlGroup::ShowControlOn(ZylCtrlGroup_Item* item, bool giveFocus) {
  const bool inEdit = item && (item->IsTyped() || item->IsPassword());
  const bool needsControl = inEdit || (item && item->IsChoice());
  // An item without a control, or no item, only needs the controls hidden, and there is nothing to
  // hide before they are made.
  if (needsControl ? !ControlsReady() : !m_edit.GetSafeHwnd()) return;
  CWnd* shown = nullptr;
  if (inEdit) {
    const bool password = item->IsPassword();
    // The mask goes on before the password is loaded, so the edit does not paint it in clear. For
    // other kinds 0 takes it off again, as the same edit serves them all.
    m_edit.SetPasswordChar(password ? kPasswordMask : 0);
    // One place of the password array is kept for the terminator. A limit of 0 puts the edit back
    // to its default maximum, undoing the limit of the previous item.
    m_edit.LimitText(password ? kZylCtrlGroupPasswordRoom - 1 : item->IsEdit() ? item->limit : 0);
    m_edit.MoveWindow(ControlRect(*item), FALSE);
    m_edit.SetWindowText(password ? item->secret.data() : item->text.c_str());
    shown = &m_edit;
  } else if (item && item->IsChoice()) {
    m_combo.MoveWindow(ControlRect(*item), FALSE);
    m_combo.ResetContent();
    for (const std::string& entry : item->Entries()) m_combo.AddString(entry.c_str());
    // The selection is an index into the entries just added; -1 leaves the combo with nothing
    // chosen.
    m_combo.SetCurSel(item->selection);
    shown = &m_combo;
  }
  if (shown && item->font) shown->SetFont(item->font, FALSE);
  m_edit.ShowWindow(shown == &m_edit ? SW_SHOW : SW_HIDE);
  m_combo.ShowWindow(shown == &m_combo ? SW_SHOW : SW_HIDE);
  if (shown && giveFocus) shown->SetFocus();
}

// The old item's value must be taken while m_pFocus still points to it; after the switch the text
// would land in the new item. A null item hides both controls. A nonzero redraw also hands over
// the keyboard focus and paints at once.
void CZylCtrlGroup::SetFocusItem(ZylCtrlGroup_Item* item, int redraw) {
  TakeFromControl();
  // A password leaves the shared edit with its item.
  if (m_pFocus && m_pFocus->IsPassword() && m_edit.GetSafeHwnd()) m_edit.SetWindowText("");
  m_pFocus = item;
  ShowControlOn(item, redraw != 0);
  Repaint(redraw != 0);
}

// Call this after changing an item from code. If the item has the focus, its stored value replaces
// what the control holds, without moving the keyboard focus.
void CZylCtrlGroup::RefreshItem(ZylCtrlGroup_Item* item) {
  if (!item) return;
  // The entries may have become fewer: selection 3 is out of range once only three are left, so
  // nothing is chosen then.
  if (item->IsChoice() && item->selection >= static_cast<int>(item->Entries().size())) item->selection = -1;
  if (item == m_pFocus) ShowControlOn(item, false);
  Repaint(false);
}

// FALSE loads the items from their bound variables, TRUE stores the items into them.
BOOL CZylCtrlGroup::UpdateData(BOOL saveAndValidate) {
  if (!saveAndValidate) {
    for (const auto& item : m_items) {
      if (!item->data) continue;
      if (item->IsChoice()) item->selection = *static_cast<int*>(item->data);
      else if (item->IsDate()) item->text = ZylFormatCtrlDate(*static_cast<int*>(item->data));
      else item->text = ZylFormatCtrlNumber(*static_cast<double*>(item->data), item->decimals);
      RefreshItem(item.get());
    }
    return TRUE;
  }
  // Without this the entry being typed in would be stored with the value it had when it got the
  // focus.
  TakeFromControl();
  BOOL allTaken = TRUE;
  for (const auto& item : m_items) {
    if (!item->data) continue;
    if (item->IsChoice()) {
      *static_cast<int*>(item->data) = item->selection;
    } else if (item->IsDate()) {
      // A refused entry leaves its variable as it was and the loop goes on, so the other variables
      // are updated even when the result is FALSE.
      if (!ZylParseCtrlDate(item->text, *static_cast<int*>(item->data))) allTaken = FALSE;
    } else if (!ZylParseCtrlNumber(item->text, item->decimals, item->minValue, item->maxValue,
                                   *static_cast<double*>(item->data))) {
      allTaken = FALSE;
    }
  }
  return allTaken;
}

// Copies at most size - 1 characters plus a terminator and returns the number copied: an 8
// character password with size 5 gives 4. The result is 0 for a missing item, another kind of item
// or no room, and the buffer is then not written.
int CZylCtrlGroup::GetPasswordText(const ZylCtrlGroup_Item* item, char* buffer, int size) {
  if (!item || !item->IsPassword() || !buffer || size < 1) return 0;
  if (item == m_pFocus) TakeFromControl();
  const int length = static_cast<int>(strnlen(item->secret.data(), item->secret.size() - 1));
  const int copied = std::min(length, size - 1);
  std::memcpy(buffer, item->secret.data(), static_cast<std::size_t>(copied));
  buffer[copied] = 0;
  return copied;
}

void CZylCtrlGroup::WipePassword(ZylCtrlGroup_Item* item) {
  if (!item || !item->IsPassword()) return;
  OPENSSL_cleanse(item->secret.data(), item->secret.size());
  // The shared edit must be emptied too, or the next TakeFromControl would copy the password back
  // into the item.
  if (item == m_pFocus && m_edit.GetSafeHwnd()) m_edit.SetWindowText("");
  Repaint(false);
}

std::string CZylCtrlGroup::GetComboText(const ZylCtrlGroup_Item* item) const {
  if (!item || !item->IsChoice()) return "";
  int selection = item->selection;
  // The stored selection is only refreshed when the focus moves or the data is taken, so the live
  // combo is asked while the user may still be changing it.
  if (item == m_pFocus && m_combo.GetSafeHwnd()) selection = m_combo.GetCurSel();
  const std::vector<std::string> entries = item->Entries();
  return selection >= 0 && selection < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(selection)]
                                                                        : "";
}

bool CZylCtrlGroup::OwnsWindow(HWND hwnd) const {
  return hwnd && ((m_pOwner && hwnd == m_pOwner->GetSafeHwnd()) || hwnd == m_edit.GetSafeHwnd() ||
                  hwnd == m_combo.GetSafeHwnd());
}

// TRUE means the message is used up and must not be dispatched. Messages for windows other than
// the owner and the two shared controls are left alone.
BOOL CZylCtrlGroup::PreTranslateMessage(MSG* msg) {
  if (!msg || !OwnsWindow(msg->hwnd)) return FALSE;
  if (msg->message == WM_CHAR && m_pFocus && m_pFocus->IsNumber() && msg->hwnd == m_edit.GetSafeHwnd()) {
    const char c = static_cast<char>(msg->wParam);
    // Step returns true whether or not the value changes, so these characters do not reach the
    // edit and a sign cannot be typed into a number.
    if (c == '+' || c == '=') return Step(*m_pFocus, 1);
    if (c == '-' || c == '_') return Step(*m_pFocus, -1);
    // Swallows codes above '9', such as letters; lower ones, like backspace (8) and the point
    // (46), still reach the edit. The unsigned cast puts characters from 128 up in the swallowed
    // range instead of making them negative.
    return m_pFocus->digitsOnly && static_cast<unsigned char>(c) > '9';
  }
  if (msg->message != WM_KEYDOWN) return FALSE;
  const bool onChoice = m_pFocus && m_pFocus->IsChoice();
  switch (static_cast<int>(msg->wParam)) {
    case VK_TAB:
      MoveFocus(::GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      return TRUE;
    case VK_RETURN:
      if (m_pFocus && m_pFocus->IsButton()) Press(*m_pFocus);
      else MoveFocus(1);
      return TRUE;
    case VK_DOWN:
      // On a choice the arrow keys belong to the combo, which uses them to change the selection.
      if (onChoice) return FALSE;
      MoveFocus(1);
      return TRUE;
    case VK_UP:
      if (onChoice) return FALSE;
      MoveFocus(-1);
      return TRUE;
    default:
      return FALSE;
  }
}

// Walks the items in the order they were added, wrapping at both ends and skipping those that
// cannot take the focus. At most one full round is tried, so the loop ends even if none can.
void CZylCtrlGroup::MoveFocus(int direction) {
  const int count = static_cast<int>(m_items.size());
  int index = -1;
  for (int i = 0; i < count; ++i)
    if (m_items[static_cast<size_t>(i)].get() == m_pFocus) index = i;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the remainder from going negative: with 5 items, going back from index 0
    // gives (-1 + 5) % 5 = 4.
    index = ((index + direction) % count + count) % count;
    ZylCtrlGroup_Item* candidate = m_items[static_cast<size_t>(index)].get();
    if (candidate->CanFocus()) {
      SetFocusItem(candidate, 1);
      return;
    }
  }
}

// '+' and '-' on a numeric entry: what is typed must be a number for the step to apply, and '-' leaves at
// least one step (half a step tells that apart from rounding) or, with stepToMinimum, stops at the minimum.
bool CZylCtrlGroup::Step(ZylCtrlGroup_Item& item, int direction) {
  TakeFromControl();
  double value = 0;
  // The lower bound here is -maxValue and not the item's minimum, so a typed value below the
  // minimum can still be stepped up. Blank text steps from 0.
  if (!ZylParseCtrlNumber(item.text, item.decimals, -item.maxValue, item.maxValue, value)) return true;
  // The step counts units of the last decimal place: 5 with two decimals is 0.05.
  const double unit = item.step / std::pow(10.0, item.decimals);
  double stepped = value + direction * unit;
  // With a unit of 0.05, stepping down from 0.10 gives 0.05, which is above 0.025 and kept. From
  // 0.05 it gives about 0, which is refused or, with stepToMinimum, replaced by the minimum.
  bool keeps = direction > 0 ? stepped <= item.maxValue : stepped > unit / 2 && stepped >= item.minValue;
  if (!keeps && direction < 0 && item.stepToMinimum) {
    stepped = item.minValue;
    keeps = true;
  }
  if (keeps) {
    item.text = ZylFormatCtrlNumber(stepped, item.decimals);
    if (&item == m_pFocus) m_edit.SetWindowText(item.text.c_str());
    Repaint(false);
  }
  return true;
}

// SendMessage waits, so the owner's handler has finished by the time this returns.
void CZylCtrlGroup::Press(const ZylCtrlGroup_Item& item) {
  if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->SendMessage(kZylCtrlGroupCommand, item.id, 0);
}

void CZylCtrlGroup::Repaint(bool now) {
  if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return;
  m_pOwner->Invalidate(FALSE);
  if (now) m_pOwner->UpdateWindow();
}

// Item rectangles are relative to the group: with an offset of (10, 20), a left edge of 5 lands at
// 15. Drawing, hit testing and control placement all go through here and so stay aligned.
CRect CZylCtrlGroup::Placed(const ZylCtrlGroup_Item& item) const {
  CRect rect = item.rect;
  rect.OffsetRect(m_offset);
  return rect;
}

CRect CZylCtrlGroup::ControlRect(const ZylCtrlGroup_Item& item) const {
  CRect rect = Placed(item);
  // The height given to a drop-down combo includes its opened list, so the item's own height would
  // leave the list little or no room.
  if (item.IsChoice()) rect.bottom = rect.top + kChoiceListHeight;
  return rect;
}

// Hidden and disabled items are passed over; where items overlap, the one added first wins.
ZylCtrlGroup_Item* CZylCtrlGroup::ItemAt(CPoint point) const {
  for (const auto& item : m_items)
    if (item->visible && item->enabled && Placed(*item).PtInRect(point)) return item.get();
  return nullptr;
}

BOOL CZylCtrlGroup::OnLButtonDown(UINT /*nFlags*/, CPoint point) {
  ZylCtrlGroup_Item* item = ItemAt(point);
  if (!item || !item->CanFocus()) return FALSE;
  SetFocusItem(item, 1);
  // The focus has already moved, so the owner's handler finds the value of the entry that was
  // being typed in stored in its item.
  if (item->IsButton()) Press(*item);
  return TRUE;
}

void CZylCtrlGroup::OnMouseMove(UINT /*nFlags*/, CPoint point) {
  ZylCtrlGroup_Item* hot = ItemAt(point);
  // Mouse moves arrive in streams; repainting only when the item under the pointer changes keeps
  // that cheap.
  if (hot == m_pHot) return;
  m_pHot = hot;
  Repaint(false);
}

void CZylCtrlGroup::SetCtrlGroupPos(int x, int y) {
  m_offset = CPoint(x, y);
  if (!m_pFocus) return;
  // A shown control only follows its item: reloading it would lose what is being typed.
  CWnd* control = m_pFocus->IsChoice() ? static_cast<CWnd*>(&m_combo) : &m_edit;
  // If the control is not showing, for instance because the owner had no window when the focus was
  // set, there is nothing typed to lose and the item is loaded normally.
  if (control->GetSafeHwnd() && control->IsWindowVisible())
    control->MoveWindow(ControlRect(*m_pFocus), FALSE);
  else
    ShowControlOn(m_pFocus, false);
}

CRect CZylCtrlGroup::CalcCtrlGroupRect(CDC* /*dc*/) {
  // UnionRect ignores empty rectangles, so starting empty lets the first visible item set the
  // bounds. With no visible item the result stays empty.
  m_rcGroup.SetRectEmpty();
  for (const auto& item : m_items)
    if (item->visible) m_rcGroup.UnionRect(&m_rcGroup, Placed(*item));
  return m_rcGroup;
}

void CZylCtrlGroup::OnDraw(CDC* dc) {
  if (!dc) return;
  for (const auto& item : m_items) {
    if (!item->visible) continue;
    if (item->IsButton()) DrawButton(dc, *item);
    else if (item->IsTextOnly()) DrawText(dc, *item, Placed(*item), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    else DrawValue(dc, *item);
  }
}

void CZylCtrlGroup::DrawText(CDC* dc, const ZylCtrlGroup_Item& item, CRect rect, UINT format) const {
  CFont* previous = item.font ? dc->SelectObject(item.font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  COLORREF colour = item.textColor;
  // The disabled colour wins over the button and hot colours, and the item's own text colour
  // applies only to enabled items that are not buttons.
  if (!item.enabled) colour = ::GetSysColor(COLOR_GRAYTEXT);
  else if (item.IsButton()) colour = &item == m_pHot ? kHotText : ::GetSysColor(COLOR_BTNTEXT);
  dc->SetTextColor(colour);
  // A password is drawn as one mask character for each character stored, so the secret itself is
  // not passed to the drawing call.
  const std::string text = item.IsChoice()     ? GetComboText(&item)
                           : item.IsPassword() ? std::string(strnlen(item.secret.data(), item.secret.size()), kPasswordMask)
                                               : item.text;
  dc->DrawText(text.c_str(), &rect, format);
  if (previous) dc->SelectObject(previous);
}

// A choice or numeric entry without the focus: its value in a framed white field.
void CZylCtrlGroup::DrawValue(CDC* dc, const ZylCtrlGroup_Item& item) const {
  const CRect rect = Placed(item);
  dc->FillSolidRect(&rect, kValueBack);
  CZylDraw::draw_RectangleBorder(dc, rect, kValueFrame, 0, 1);
  CRect textRect = rect;
  textRect.DeflateRect(3, 0);
  DrawText(dc, item, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void CZylCtrlGroup::DrawButton(CDC* dc, const ZylCtrlGroup_Item& item) const {
  const CRect rect = Placed(item);
  CZylDraw::draw_GradientFillNS(dc, rect, -1, kButtonTop, kButtonBottom);
  dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  // The focus frame sits two pixels inside the button, clear of the raised edge drawn above.
  if (&item == m_pFocus) {
    CRect focus = rect;
    focus.DeflateRect(2, 2);
    CZylDraw::draw_RectangleBorder(dc, focus, kFocusFrame, 0, 1);
  }
  DrawText(dc, item, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
