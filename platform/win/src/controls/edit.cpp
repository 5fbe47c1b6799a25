/*
 * Implements the edit window in its single-line and multi-line forms, together with the CEdit
 * wrapper that drives it by messages. For a key or a replacement, OnMessage's handlers take a copy
 * of the text, let m_field change it under Rules, and hand it to AfterEdit, which stores it,
 * scrolls and notifies the parent. Offsets are bytes into the text. m_scroll is shared by painting
 * and hit testing and has two meanings: the first shown line in a multi-line control, the byte
 * offset of the first shown character in a single-line one.
 */
#include "win/edit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "classic_paint.h"
#include "edit_control.h"

namespace win::classic {
namespace {

constexpr char kDefaultPasswordChar = '*';
constexpr WPARAM EC_LEFTMARGIN = 0x1;
constexpr WPARAM EC_RIGHTMARGIN = 0x2;
constexpr WORD EC_USEFONTINFO = 0xFFFF;

}  // namespace

EditControl::EditControl(HWND hwnd, const CREATESTRUCT& create) : ClassicControl(hwnd) {
  // A multi-line control gets no mask; Shown and SetPasswordChar keep to the same rule.
  if ((create.style & ES_PASSWORD) && !(create.style & ES_MULTILINE)) m_passwordChar = kDefaultPasswordChar;
}

bool EditControl::MultiLine() const { return (Style() & ES_MULTILINE) != 0; }

bool EditControl::Wants(WORD) const { return true; }

void EditControl::Notify(WORD notification) const {
  if (Wants(notification)) CommandParent(notification);
}

// Built afresh for each edit, because styles, limit and window size can change between two
// keystrokes.
EditRules EditControl::Rules() const {
  const DWORD style = Style();
  EditRules rules{m_limit,
                  (style & ES_MULTILINE) != 0,
                  (style & ES_READONLY) != 0,
                  (style & ES_NUMBER) != 0,
                  (style & ES_UPPERCASE) != 0,
                  (style & ES_LOWERCASE) != 0,
                  {}};
  // A single-line control that can't scroll sideways accepts only text that fits its width. The
  // function holds this, so the rules must not outlive the control.
  if (!rules.multiLine && !(style & ES_AUTOHSCROLL)) {
    const int width = TextArea().right - TextArea().left;
    rules.fits = [this, width](std::string_view candidate) { return ShownWidth(candidate) <= width; };
  }
  return rules;
}

RECT EditControl::TextArea() const {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  RECT inner = InsideBorder(client, Style(), ExStyle());
  inner.left += m_leftMargin;
  inner.right -= m_rightMargin;
  inner.top += 1;
  return inner;
}

int EditControl::VisibleLines() const {
  const RECT area = TextArea();
  // At least 1 even in a very low window; ScrollCaretIntoView subtracts this count and relies on
  // it.
  return std::max(1, static_cast<int>(area.bottom - area.top) / TextHeight());
}

std::string EditControl::Shown(std::string_view text) const {
  if (!m_passwordChar || MultiLine()) return std::string(text);
  // One mask character per character, not per byte, so the result can be shorter than the text.
  // Offsets into the text can't be used as offsets into it.
  return std::string(CharCount(text), m_passwordChar);
}

// Alignment applies only to a line narrower than the area: with the left edge at 2, room 100 and
// width 40, a centred line starts at 2 + 30 = 32. Text that fills the area, or is scrolled
// sideways, starts at the left edge. PositionOf, OffsetAt and PaintLine all use this, so caret,
// clicks and drawing agree.
int EditControl::LineX(const RECT& area, std::string_view line) const {
  const int room = area.right - area.left;
  const int width = ShownWidth(line);
  if (width >= room || (!MultiLine() && m_scroll > 0)) return area.left;
  const DWORD style = Style();
  if (style & ES_CENTER) return area.left + (room - width) / 2;
  if (style & ES_RIGHT) return area.right - width;
  return area.left;
}

POINT EditControl::PositionOf(std::size_t offset) const {
  const std::string text = Text();
  const RECT area = TextArea();
  const std::vector<LineSpan> lines = MultiLine() ? SplitLines(text) : std::vector<LineSpan>{{0, text.size()}};
  const std::size_t index = LineOfOffset(lines, offset);
  const LineSpan& line = lines[index];
  const std::size_t begin = MultiLine() ? line.start : std::min(m_scroll, text.size());
  const std::string_view shownPart = std::string_view(text).substr(begin, line.start + line.length - begin);
  const int x = LineX(area, shownPart);
  // An offset scrolled out to the left is measured backwards and gives an x before the line's
  // start.
  const int dx = offset >= begin ? ShownWidth(std::string_view(text).substr(begin, offset - begin))
                                 : -ShownWidth(std::string_view(text).substr(offset, begin - offset));
  const long long lineOnScreen = MultiLine() ? static_cast<long long>(index) - static_cast<long long>(m_scroll) : 0;
  return POINT{x + dx, static_cast<LONG>(area.top + lineOnScreen * TextHeight())};
}

std::size_t EditControl::OffsetAt(POINT point) const {
  const std::string text = Text();
  const RECT area = TextArea();
  const std::vector<LineSpan> lines = MultiLine() ? SplitLines(text) : std::vector<LineSpan>{{0, text.size()}};
  std::size_t index = 0;
  if (MultiLine()) {
    // A point above the area counts as row -1, since plain division would round a small negative
    // distance to 0. Dragging above the text thus reaches the line before the first shown one, and
    // scrolling follows the caret.
    const long long row = point.y < area.top ? -1 : (point.y - area.top) / TextHeight();
    index = static_cast<std::size_t>(
        std::clamp<long long>(static_cast<long long>(m_scroll) + row, 0, static_cast<long long>(lines.size()) - 1));
  }
  const LineSpan& line = lines[index];
  const std::size_t begin = MultiLine() ? line.start : std::min(m_scroll, text.size());
  const std::size_t end = line.start + line.length;
  int x = LineX(area, std::string_view(text).substr(begin, end - begin));
  for (std::size_t pos = begin; pos < end;) {
    const std::size_t next = NextCaretStop(text, pos);
    const int width = ShownWidth(std::string_view(text).substr(pos, next - pos));
    // The nearer side of a character wins: for one 8 wide at x = 10, a click at 13 lands before it
    // and one at 14 after it.
    if (point.x < x + width / 2) return pos;
    x += width;
    pos = next;
  }
  return end;
}

// Moves m_scroll no further than needed to show the caret. It reads the stored text, so after an
// edit the new text has to be stored first.
void EditControl::ScrollCaretIntoView() {
  const std::string text = Text();
  const std::size_t caret = m_field.Sel().caret;
  if (MultiLine()) {
    const std::size_t line = LineOfOffset(SplitLines(text), caret);
    const auto visible = static_cast<std::size_t>(VisibleLines());
    if (line < m_scroll) m_scroll = line;
    if (line >= m_scroll + visible) m_scroll = line - visible + 1;
    return;
  }
  if (!(Style() & ES_AUTOHSCROLL)) {
    m_scroll = 0;
    return;
  }
  const RECT area = TextArea();
  // An edit may have left the old offset inside a double-byte character or behind the caret, so it
  // is brought back to a character start and no further than the caret.
  m_scroll = std::min(CharStart(text, m_scroll), caret);
  // Drops characters from the left one at a time until the part before the caret fits.
  while (m_scroll < caret &&
         ShownWidth(std::string_view(text).substr(m_scroll, caret - m_scroll)) > area.right - area.left)
    m_scroll = NextCaretStop(text, m_scroll);
}

// Starts over with new text: caret at the front, not modified, not scrolled. It sends no
// notifications; WM_SETTEXT decides about those.
void EditControl::ResetText(std::string_view text) {
  StoreText(text);
  m_field.Select(text, 0, 0);
  m_field.SetModified(false);
  m_scroll = 0;
  Invalidate();
}

void EditControl::AfterEdit(const EditOutcome& outcome, std::string& text) {
  if (outcome.changed) {
    // Stored before the notifications go out, because the parent may read the text while handling
    // them.
    StoreText(text);
    ScrollCaretIntoView();
  }
  Invalidate();
  // Sent even when nothing changed, so the parent also hears of input that was refused entirely.
  if (outcome.limitHit) Notify(EN_MAXTEXT);
  if (!outcome.changed) return;
  Notify(EN_UPDATE);
  Notify(EN_CHANGE);
}

void EditControl::ReplaceSelection(std::string_view insert, bool honourLimit) {
  std::string text = Text();
  const EditOutcome outcome = m_field.ReplaceSelection(text, insert, Rules(), honourLimit);
  AfterEdit(outcome, text);
}

void EditControl::OnChar(WPARAM character) {
  std::string text = Text();
  const EditOutcome outcome = m_field.Type(text, character, Rules());
  AfterEdit(outcome, text);
}

// Keeps the byte column where the target line is long enough: from column 10 the caret lands at 3
// on a line of length 3. Beyond the first or last line it stays on that line.
void EditControl::MoveByLine(std::string_view text, int lines, bool extend) {
  const std::vector<LineSpan> spans = SplitLines(text);
  const std::size_t current = LineOfOffset(spans, m_field.Sel().caret);
  const auto target = static_cast<std::size_t>(
      std::clamp<long long>(static_cast<long long>(current) + lines, 0, static_cast<long long>(spans.size()) - 1));
  const std::size_t column = m_field.Sel().caret - spans[current].start;
  m_field.MoveCaret(text, spans[target].start + std::min(column, spans[target].length), extend);
}

void EditControl::OnKeyDown(int virtualKey) {
  std::string text = Text();
  EditOutcome outcome;
  // In a single-line control Up and Down are left to m_field.Key.
  if ((virtualKey == VK_UP || virtualKey == VK_DOWN) && MultiLine()) {
    MoveByLine(text, virtualKey == VK_UP ? -1 : 1, ShiftDown());
  } else if (!m_field.Key(text, virtualKey, ShiftDown(), Rules(), outcome)) {
    return;
  }
  // AfterEdit scrolls only when the text changed, so a mere caret move needs this call.
  ScrollCaretIntoView();
  AfterEdit(outcome, text);
}

void EditControl::OnPress(LPARAM lParam) {
  if (GetFocus() != Hwnd()) SetFocus(Hwnd());
  m_field.MoveCaret(Text(), OffsetAt(PointOf(lParam)), ShiftDown());
  // With the capture, mouse moves keep arriving while the drag is outside the window; WM_LBUTTONUP
  // releases it.
  SetCapture(Hwnd());
  m_selecting = true;
  ScrollCaretIntoView();
  Invalidate();
}

LRESULT EditControl::GetSelection(WPARAM wParam, LPARAM lParam) {
  // Brings the selection within the current text before its offsets are given out.
  m_field.Clamp(Text());
  const std::size_t start = m_field.Sel().Start();
  const std::size_t end = m_field.Sel().End();
  if (auto* startOut = reinterpret_cast<DWORD*>(wParam)) *startOut = static_cast<DWORD>(start);
  if (auto* endOut = reinterpret_cast<DWORD*>(lParam)) *endOut = static_cast<DWORD>(end);
  // The packed answer has 16 bits for each end. Larger offsets give -1, while the two output
  // values above still hold them in full.
  if (start > 0xFFFF || end > 0xFFFF) return -1;
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
}

// A start of -1 drops the selection and leaves the caret where it is. Otherwise a negative value
// means the end of the text, so 0 and -1 select everything, and values past the end are cut to it.
void EditControl::SetSelection(WPARAM wParam, LPARAM lParam) {
  const std::string text = Text();
  const int start = IndexOf(wParam);
  const int end = static_cast<int>(lParam);
  if (start == -1) {
    m_field.Select(text, m_field.Sel().caret, m_field.Sel().caret);
  } else {
    const auto offset = [&](int value) { return value < 0 ? text.size() : std::min<std::size_t>(value, text.size()); };
    m_field.Select(text, offset(start), offset(end));
  }
  ScrollCaretIntoView();
  Invalidate();
}

LRESULT EditControl::LineIndex(WPARAM line) {
  const std::string text = Text();
  const std::vector<LineSpan> lines = MultiLine() ? SplitLines(text) : std::vector<LineSpan>{{0, text.size()}};
  const int index = IndexOf(line);
  // -1 asks for the line holding the caret. Any other negative index is refused on the next line.
  const std::size_t wanted = index == -1 ? LineOfOffset(lines, m_field.Sel().caret) : static_cast<std::size_t>(index);
  if (index < -1 || wanted >= lines.size()) return -1;
  return static_cast<LRESULT>(lines[wanted].start);
}

LRESULT EditControl::LineLength(WPARAM offset) {
  const std::string text = Text();
  if (!MultiLine()) return static_cast<LRESULT>(text.size());
  const std::vector<LineSpan> lines = SplitLines(text);
  const int index = IndexOf(offset);
  // Example: on the line "abcdef" with bytes 2 to 4 selected, the answer is 2 before plus 6 - 4 =
  // 2 after, so 4.
  if (index == -1) {
    // The characters on the selection's lines that are not selected.
    m_field.Clamp(text);
    const LineSpan& first = lines[LineOfOffset(lines, m_field.Sel().Start())];
    const LineSpan& last = lines[LineOfOffset(lines, m_field.Sel().End())];
    return static_cast<LRESULT>((m_field.Sel().Start() - first.start) +
                                (last.start + last.length - m_field.Sel().End()));
  }
  // An offset equal to the text size is still valid and belongs to the last line.
  if (index < 0 || static_cast<std::size_t>(index) > text.size()) return 0;
  return static_cast<LRESULT>(lines[LineOfOffset(lines, static_cast<std::size_t>(index))].length);
}

LRESULT EditControl::CopyLine(WPARAM line, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (!out) return 0;
  WORD size = 0;
  // The caller puts the buffer's size in its first two bytes. It must be read before the line
  // overwrites it, and memcpy works for a buffer of any alignment.
  std::memcpy(&size, out, sizeof(size));
  const std::string text = Text();
  const std::vector<LineSpan> lines = MultiLine() ? SplitLines(text) : std::vector<LineSpan>{{0, text.size()}};
  const int index = MultiLine() ? IndexOf(line) : 0;
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return 0;
  const std::string_view whole = std::string_view(text).substr(lines[index].start, lines[index].length);
  // A line that is too long is cut at a character start, so no half of a double-byte character is
  // copied. No null is added; the caller has to use the returned length.
  const std::size_t copied = whole.size() <= size ? whole.size() : CharStart(whole, size);
  std::memcpy(out, whole.data(), copied);
  return static_cast<LRESULT>(copied);
}

LRESULT EditControl::LineFromChar(WPARAM offset) {
  if (!MultiLine()) return 0;
  const std::string text = Text();
  const int index = IndexOf(offset);
  m_field.Clamp(text);
  // A negative index asks for the line where the selection starts; one past the end gives the last
  // line.
  const std::size_t at = index < 0 ? m_field.Sel().Start() : std::min<std::size_t>(index, text.size());
  return static_cast<LRESULT>(LineOfOffset(SplitLines(text), at));
}

LRESULT EditControl::ScrollLines(int lines) {
  if (!MultiLine()) return FALSE;
  const auto last = static_cast<long long>(SplitLines(Text()).size()) - 1;
  // Scrolling stops with the last line at the top, and the caret is not moved along.
  m_scroll = static_cast<std::size_t>(std::clamp<long long>(static_cast<long long>(m_scroll) + lines, 0, last));
  Invalidate();
  return TRUE;
}

void EditControl::SetMargins(WPARAM which, DWORD margins) {
  // EC_USEFONTINFO is a marker and not a width; it gives a margin of 1 here.
  const auto margin = [](WORD value) { return value == EC_USEFONTINFO ? 1 : static_cast<int>(value); };
  if (which & EC_LEFTMARGIN) m_leftMargin = margin(LOWORD(margins));
  if (which & EC_RIGHTMARGIN) m_rightMargin = margin(HIWORD(margins));
  Invalidate();
}

void EditControl::SetPasswordChar(char character) {
  if (MultiLine()) return;
  m_passwordChar = character;
  // Keeps the style bit in step with the mask, so the two tell the same story; 0 shows the text
  // again.
  ChangeStyle(ES_PASSWORD, character != 0);
  Invalidate();
}

LRESULT EditControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      ResetText(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
      // A multi-line control sends no change notifications when the program sets its text.
      if (!MultiLine()) {
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
      }
      return TRUE;
    }
    case EM_GETSEL: return GetSelection(wParam, lParam);
    case EM_SETSEL: SetSelection(wParam, lParam); return 0;
    case EM_REPLACESEL:
      if (lParam) ReplaceSelection(reinterpret_cast<LPCSTR>(lParam), true);
      return 0;
    case WM_CLEAR:
      // Read-only is checked here, before the edit is attempted; the limit is not applied because
      // clearing only removes text.
      if (!(Style() & ES_READONLY)) ReplaceSelection("", false);
      return 0;
    case EM_LIMITTEXT:
      // 0 asks for the largest limit, and larger requests are cut to it.
      m_limit = wParam == 0 ? kLargestEditLimit : std::min<std::size_t>(wParam, kLargestEditLimit);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(m_limit);
    case EM_GETMODIFY: return m_field.Modified();
    case EM_SETMODIFY: m_field.SetModified(wParam != 0); return 0;
    case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<char>(wParam)); return 0;
    case EM_GETPASSWORDCHAR: return static_cast<BYTE>(m_passwordChar);
    case EM_SETREADONLY: ChangeStyle(ES_READONLY, wParam != 0); return TRUE;
    case EM_GETLINECOUNT: return MultiLine() ? static_cast<LRESULT>(SplitLines(Text()).size()) : 1;
    case EM_LINEINDEX: return LineIndex(wParam);
    case EM_LINELENGTH: return LineLength(wParam);
    case EM_GETLINE: return CopyLine(wParam, lParam);
    case EM_LINEFROMCHAR: return LineFromChar(wParam);
    case EM_SCROLLCARET:
      ScrollCaretIntoView();
      Invalidate();
      return TRUE;
    // For a single-line control this is the offset of the first visible character.
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(m_scroll);
    case EM_LINESCROLL: return ScrollLines(static_cast<int>(lParam));
    case EM_GETRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = TextArea();
      return 0;
    case EM_SETMARGINS: SetMargins(wParam, static_cast<DWORD>(lParam)); return 0;
    case EM_GETMARGINS: return static_cast<LRESULT>(MAKELONG(m_leftMargin, m_rightMargin));
    case EM_POSFROMCHAR: {
      // The offset just past the last character is allowed, as the caret can stand there.
      if (wParam > Text().size()) return -1;
      const POINT at = PositionOf(wParam);
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    }
    case EM_CHARFROMPOS: {
      const std::size_t offset = OffsetAt(PointOf(lParam));
      const std::size_t line = MultiLine() ? LineOfOffset(SplitLines(Text()), offset) : 0;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(offset), static_cast<WORD>(line)));
    }
    case WM_CHAR: OnChar(wParam); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<int>(wParam)); return 0;
    case WM_LBUTTONDOWN: OnPress(lParam); return 0;
    case WM_MOUSEMOVE:
      // Only a drag that began with a press in this window extends the selection.
      if (m_selecting) {
        m_field.MoveCaret(Text(), OffsetAt(PointOf(lParam)), true);
        ScrollCaretIntoView();
        Invalidate();
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_selecting && GetCapture() == Hwnd()) ReleaseCapture();
      m_selecting = false;
      return 0;
    // Another window may take the capture during a drag; without this, later moves would go on
    // selecting with no button held.
    case WM_CAPTURECHANGED: m_selecting = false; return 0;
    case WM_SETFOCUS:
      Invalidate();
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Invalidate();
      Notify(EN_KILLFOCUS);
      return 0;
    default: return ClassicControl::OnMessage(message, wParam, lParam);
  }
}

void EditControl::PaintBackground(HDC dc, const RECT& client) const {
  const bool greyed = (Style() & ES_READONLY) || !Enabled();
  FillBox(dc, client,
          BackgroundBrush(dc, greyed ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, greyed ? COLOR_BTNFACE : COLOR_WINDOW));
}

// Draws the bytes from..to as one line with its selected part marked.
void EditControl::PaintLine(HDC dc, const RECT& area, int y, std::string_view text, std::size_t from,
                            std::size_t to) const {
  const std::string_view line = text.substr(from, to - from);
  const bool showSelection = Focused() || (Style() & ES_NOHIDESEL);
  // Cuts the selection to this line: for bytes 10 to 20 and a selection of 15 to 30, only 15 to 20
  // is marked. A selection on other lines collapses to nothing.
  const std::size_t start = std::clamp(m_field.Sel().Start(), from, to);
  const std::size_t end = std::clamp(m_field.Sel().End(), from, to);
  // Measured on the shown text, because a masked line can have fewer bytes than the real one.
  const std::size_t shownStart = Shown(text.substr(from, start - from)).size();
  const std::size_t shownEnd = showSelection ? shownStart + Shown(text.substr(start, end - start)).size() : shownStart;
  const RECT box{area.left, y, area.right, y + TextHeight()};
  PaintEditLine(dc, box, LineX(area, line), Shown(line), shownStart, shownEnd, GetTextColor(dc), Enabled());
}

void EditControl::Paint(HDC dc, const RECT& client) {
  PaintScope scope(dc, Font());
  // Set before PaintBackground, which passes the dc on when asking for its brush; PaintLine then
  // takes the colour back from the dc.
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  PaintBackground(dc, client);
  PaintBorder(dc, client, Style(), ExStyle());
  const std::string text = Text();
  m_field.Clamp(text);
  const RECT area = TextArea();
  if (MultiLine()) {
    const std::vector<LineSpan> lines = SplitLines(text);
    for (std::size_t index = m_scroll; index < lines.size(); ++index) {
      const int y = area.top + static_cast<int>(index - m_scroll) * TextHeight();
      // Lines starting below the area are not drawn, which keeps painting cheap for long texts.
      if (y >= area.bottom) break;
      PaintLine(dc, area, y, text, lines[index].start, lines[index].start + lines[index].length);
    }
  } else {
    PaintLine(dc, area, area.top, text, std::min(m_scroll, text.size()), text.size());
  }
  // The caret is drawn as part of the picture, so moving it needs an Invalidate, as does a change
  // of focus.
  if (!Focused()) return;
  const POINT caret = PositionOf(m_field.Sel().caret);
  DrawLine(dc, caret, POINT{caret.x, caret.y + TextHeight()}, GetSysColor(COLOR_WINDOWTEXT));
}

void RegisterEditClasses() {
  RegisterClassic<EditControl>(WC_EDITA);
  RegisterRichEditClasses();
}

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_EDITA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0;
  DWORD end = 0;
  // Uses the output pointers and not the packed answer, so offsets past 65535 arrive whole.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  // The casts to short keep -1 meaningful: 0xFFFF in the high word becomes -1, the end of the
  // text.
  SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
  if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo) {
  SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
}

int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  // The buffer must hold at least the WORD that carries its size to the control.
  if (!lpszBuffer || nMaxLength < static_cast<int>(sizeof(WORD))) return 0;
  const WORD size = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
  std::memcpy(lpszBuffer, &size, sizeof(size));
  return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

POINT CEdit::PosFromChar(UINT nChar) const {
  const auto answer = static_cast<DWORD>(SendMessage(EM_POSFROMCHAR, nChar));
  // Read as signed, since a character scrolled out of view has a negative position; a bad offset
  // gives (-1, -1).
  return POINT{static_cast<short>(LOWORD(answer)), static_cast<short>(HIWORD(answer))};
}

int CEdit::CharFromPos(POINT pt) const {
  // The answer is packed: character offset in the low word, line in the high word.
  return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
}
