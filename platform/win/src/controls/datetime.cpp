/*
 * Implements the date and time picker window and the COleDateTime and CDateTimeCtrl classes that
 * programs use with it. The picker keeps one SYSTEMTIME and a format; Layout turns the two into
 * segments, and caption, painting, mouse hits and arrow keys all work from that same list. Program
 * messages go through SetTime and SetRange, which show the result silently, while user input goes
 * through UserChange or the check box and also notifies the parent. The wrapper classes turn their
 * calls into DTM messages.
 */
#include "win/datetime.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "classic_control.h"
#include "classic_paint.h"
#include "win/button.h"
#include "win/gbk.h"

namespace win::classic {
namespace {

constexpr int kEarliestYear = 1601;
constexpr int kLatestYear = 9999;
constexpr int kButtonWidth = 16;
constexpr int kTextInset = 2;

enum class Field { None, Year, Month, Day, WeekDay, Hour12, Hour24, Minute, Second, Half };

// The weekday can't be edited because it follows from the date.
bool Editable(Field field) { return field != Field::None && field != Field::WeekDay; }

// A piece of the shown text: a field's value or literal text.
struct Segment {
  std::string text;
  Field field;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table; callers check it first.
int DaysIn(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// 0 for Sunday.
WORD DayOfWeek(int year, int month, int day) {
  static constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the year before, so a leap day falls at the end of the
  // counted year. For 1 January 2000 the sum is 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 =
  // 6, a Saturday.
  if (month < 3) --year;
  return static_cast<WORD>(
      (year + year / 4 - year / 100 + year / 400 + kOffsets[static_cast<std::size_t>(month - 1)] + day) % 7);
}

// The month is tested before DaysIn uses it as an index. wDayOfWeek is not looked at, since the
// picker computes its own.
bool IsValid(const SYSTEMTIME& time) {
  return time.wYear >= kEarliestYear && time.wYear <= kLatestYear && time.wMonth >= 1 && time.wMonth <= 12 &&
         time.wDay >= 1 && time.wDay <= DaysIn(time.wYear, time.wMonth) && time.wHour < 24 && time.wMinute < 60 &&
         time.wSecond < 60 && time.wMilliseconds < 1000;
}

// A tuple of references, compared from year down to millisecond; it must not outlive t. The
// weekday is left out because it is derived, so two times that differ only there count as the
// same.
auto Key(const SYSTEMTIME& t) {
  return std::tie(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}
bool Before(const SYSTEMTIME& a, const SYSTEMTIME& b) { return Key(a) < Key(b); }
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) { return Key(a) == Key(b); }

// Brings any value into 0..span-1, also below zero, where % alone would stay negative: Wrap(-1,
// 12) is (-1 + 12) % 12 = 11.
int Wrap(int value, int span) { return ((value % span) + span) % span; }

// width is a minimum filled with zeros, never a cut: 5 at width 2 gives "05", and 12 at width 1
// stays "12".
std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof(text), "%0*d", width, value);
  return text;
}

// The GBK name pieces of the shown text ("星期一", "三月", "下午", ...), as the system's own literals.
std::string_view DigitName(int index) {
  static constexpr std::array<std::string_view, 7> kNames = {"日", "一", "二", "三", "四", "五", "六"};
  return kNames[static_cast<std::size_t>(index)];
}

std::string MonthName(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {"一", "二", "三", "四", "五",   "六",
                                                              "七", "八", "九", "十", "十一", "十二"};
  return std::string(kNames[static_cast<std::size_t>(month - 1)]) + "月";
}

// Turns a run of count equal format letters into one segment. The run length picks the form: for
// 2024, "y" gives "4", "yy" gives "24" and longer runs give "2024". A long month or weekday run
// gives a name, yet the segment keeps its Field, so a month name can be edited like a number.
Segment Token(char letter, int count, const SYSTEMTIME& t) {
  // Midnight and noon both show as 12, and 13 shows as 1.
  const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
  const bool afternoon = t.wHour >= 12;
  switch (letter) {
    case 'd':
      if (count >= 4) return {std::string("星期") + std::string(DigitName(t.wDayOfWeek)), Field::WeekDay};
      if (count == 3) return {std::string("周") + std::string(DigitName(t.wDayOfWeek)), Field::WeekDay};
      return {Number(t.wDay, count), Field::Day};
    case 'M':
      if (count >= 4) return {MonthName(t.wMonth), Field::Month};
      if (count == 3) return {Number(t.wMonth, 1) + "月", Field::Month};
      return {Number(t.wMonth, count), Field::Month};
    case 'y':
      if (count == 1) return {Number(t.wYear % 10, 1), Field::Year};
      if (count == 2) return {Number(t.wYear % 100, 2), Field::Year};
      return {Number(t.wYear, 4), Field::Year};
    case 'h': return {Number(hour12, std::min(count, 2)), Field::Hour12};
    case 'H': return {Number(t.wHour, std::min(count, 2)), Field::Hour24};
    case 'm': return {Number(t.wMinute, std::min(count, 2)), Field::Minute};
    case 's': return {Number(t.wSecond, std::min(count, 2)), Field::Second};
    default: return {count >= 2 ? (afternoon ? "下午" : "上午") : (afternoon ? "下" : "上"), Field::Half};
  }
}

bool IsFormatLetter(char c) { return std::string_view("dMyhHmst").find(c) != std::string_view::npos; }

// The shown text of a time in a format, piece by piece.  Quoted text and any character that is no format
// letter stand for themselves; double-byte characters are always text.
std::vector<Segment> Layout(std::string_view format, const SYSTEMTIME& time) {
  std::vector<Segment> segments;
  std::string literal;
  const auto flush = [&] {
    if (!literal.empty()) segments.push_back({std::exchange(literal, {}), Field::None});
  };
  bool quoted = false;
  for (std::size_t pos = 0; pos < format.size();) {
    // The second byte of a GBK character can have the value of an ASCII letter, so the text is
    // walked by whole characters.
    const std::size_t length = GbkCharLength(format, pos);
    const char c = format[pos];
    if (length == 1 && c == '\'') {
      // Inside quotes a doubled quote is one literal quote: "h 'o''clock'" at three gives the
      // segments "3" and " o'clock". Outside quotes a pair just opens and closes an empty literal.
      if (quoted && pos + 1 < format.size() && format[pos + 1] == '\'') {
        literal += '\'';
        pos += 2;
        continue;
      }
      quoted = !quoted;
      ++pos;
      continue;
    }
    if (quoted || length > 1 || !IsFormatLetter(c)) {
      literal.append(format.substr(pos, length));
      pos += length;
      continue;
    }
    std::size_t end = pos;
    while (end < format.size() && format[end] == c) ++end;
    // Text gathered so far has to go in before the field, or the order would be lost.
    flush();
    segments.push_back(Token(c, static_cast<int>(end - pos), time));
    pos = end;
  }
  flush();
  return segments;
}

class DateTimePicker final : public ClassicControl {
 public:
  explicit DateTimePicker(HWND hwnd) : ClassicControl(hwnd) {
    GetLocalTime(&m_time);
    // The formats show nothing finer than seconds, so the starting time holds no hidden fraction.
    m_time.wMilliseconds = 0;
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        FocusFirstField();
        Show();
        return ClassicControl::OnMessage(message, wParam, lParam);
      case DTM_GETSYSTEMTIME: return GetTime(reinterpret_cast<SYSTEMTIME*>(lParam));
      case DTM_SETSYSTEMTIME: return SetTime(static_cast<DWORD>(wParam), reinterpret_cast<const SYSTEMTIME*>(lParam));
      case DTM_GETRANGE: return GetRange(reinterpret_cast<SYSTEMTIME*>(lParam));
      case DTM_SETRANGE: return SetRange(static_cast<DWORD>(wParam), reinterpret_cast<const SYSTEMTIME*>(lParam));
      case DTM_SETFORMAT:
        // Null or empty text goes back to the format chosen by the window style.
        m_format = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        // The old index belongs to the old format's segments, so it must be found anew.
        FocusFirstField();
        Show();
        return TRUE;
      case DTM_SETMCCOLOR:
      case DTM_GETMCCOLOR:
      case DTM_GETMONTHCAL:
      case DTM_SETMCFONT:
      case DTM_GETMCFONT: return 0;
      case WM_LBUTTONDOWN: OnPress(PointOf(lParam)); return 0;
      case WM_KEYDOWN: OnKey(static_cast<int>(wParam)); return 0;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    PaintScope scope(dc, Font());
    FillBox(dc, client, GetSysColor(Enabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    const RECT inside = PaintEdge(dc, client, Edge::Sunken);
    PaintButtons(dc, inside);
    if (ShowsNone())
      PaintCheckBox(dc, inside.left + 1, (inside.top + inside.bottom - kMarkSide) / 2,
                    m_none ? BST_UNCHECKED : BST_CHECKED, Enabled());
    const std::vector<Segment> segments = Layout(Format(), m_time);
    const RECT area = TextArea();
    int x = area.left;
    // Adds up widths from the left of TextArea just as OnPress does. The two have to stay in step,
    // or a click would pick another field than the one drawn under it.
    for (std::size_t index = 0; index < segments.size(); ++index) {
      const int width = TextWidth(segments[index].text);
      const RECT box{x, area.top, x + width, area.bottom};
      // The highlight marks the field the arrow keys act on, so it is absent without focus or
      // while no time is chosen.
      const bool current = Focused() && !m_none && index == m_field;
      PaintTextRow(dc, RECT{box.left - 2, box.top, box.right + 2, box.bottom}, segments[index].text, current,
                   GetSysColor(COLOR_WINDOWTEXT), Enabled() && !m_none);
      x += width;
    }
  }

 private:
  bool ShowsNone() const { return (Style() & DTS_SHOWNONE) != 0; }

  std::string Format() const {
    if (!m_format.empty()) return m_format;
    const DWORD style = Style();
    // The style values share bits: the time format contains DTS_UPDOWN, and the century format
    // contains the long date bit. So whole masks are compared, and the long date is tested after
    // the century format.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "HH:mm:ss";
    if ((style & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return "yyyy-MM-dd";
    if (style & DTS_LONGDATEFORMAT) return "yyyy'年'M'月'd'日'";
    return "yyyy-MM-dd";
  }

  // The part between the frame and the button, also less the check box when there is one. In a
  // client area 200 wide without a check box it runs from 0 + 2 + 2 = 4 to 200 - 2 - 16 = 182.
  // OnPress takes anything left of it as the check box.
  RECT TextArea() const {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    RECT area{client.left + 2 + kTextInset, client.top + 2, client.right - 2 - kButtonWidth, client.bottom - 2};
    if (ShowsNone()) area.left += kMarkSide + kTextInset;
    return area;
  }

  // Puts the shown text in the caption.
  void Show() {
    std::string text;
    if (!m_none)
      for (const Segment& segment : Layout(Format(), m_time)) text += segment.text;
    StoreText(text);
    Invalidate();
  }

  // In "dddd yyyy" the weekday and the space are passed over and index 2, the year, is chosen.
  // With no editable field the index equals the segment count, which OnKey checks before using it.
  void FocusFirstField() {
    const std::vector<Segment> segments = Layout(Format(), m_time);
    const auto first =
        std::find_if(segments.begin(), segments.end(), [](const Segment& s) { return Editable(s.field); });
    m_field = static_cast<std::size_t>(first - segments.begin());
  }

  LRESULT GetTime(SYSTEMTIME* time) const {
    if (!time) return static_cast<LRESULT>(static_cast<LONG>(GDT_ERROR));
    // The caller's structure is left untouched when no time is chosen.
    if (m_none) return GDT_NONE;
    *time = m_time;
    return GDT_VALID;
  }

  bool InRange(const SYSTEMTIME& time) const {
    return !(m_min && Before(time, *m_min)) && !(m_max && Before(*m_max, time));
  }

  // Refuses a time outside the range instead of moving it to the nearest bound, and changes
  // nothing when it returns FALSE. The parent is not notified of a change made by the program.
  LRESULT SetTime(DWORD flag, const SYSTEMTIME* time) {
    if (flag == GDT_NONE) {
      // "No time" is possible only with the check box that shows it. m_time is kept, so ticking
      // the box later brings the old time back.
      if (!ShowsNone()) return FALSE;
      m_none = true;
      Show();
      return TRUE;
    }
    if (flag != GDT_VALID || !time || !IsValid(*time) || !InRange(*time)) return FALSE;
    m_time = *time;
    // Computed here because the caller's weekday may not match the date.
    m_time.wDayOfWeek = DayOfWeek(m_time.wYear, m_time.wMonth, m_time.wDay);
    m_none = false;
    Show();
    return TRUE;
  }

  LRESULT GetRange(SYSTEMTIME* range) const {
    if (!range) return 0;
    DWORD flags = 0;
    // A bound that is not set comes back as zeros; the flags tell which entries count.
    range[0] = m_min.value_or(SYSTEMTIME{});
    range[1] = m_max.value_or(SYSTEMTIME{});
    if (m_min) flags |= GDTR_MIN;
    if (m_max) flags |= GDTR_MAX;
    return flags;
  }

  LRESULT SetRange(DWORD flags, const SYSTEMTIME* range) {
    if (!range && flags) return FALSE;
    // Both bounds are checked before either is stored, so a refused call leaves the old range in
    // place. An entry is read only when its flag is set.
    if (((flags & GDTR_MIN) && !IsValid(range[0])) || ((flags & GDTR_MAX) && !IsValid(range[1]))) return FALSE;
    // A missing flag removes that bound, so flags of 0 lift the whole range.
    m_min = (flags & GDTR_MIN) ? std::optional<SYSTEMTIME>(range[0]) : std::nullopt;
    m_max = (flags & GDTR_MAX) ? std::optional<SYSTEMTIME>(range[1]) : std::nullopt;
    // The current time may lie outside the new range and is moved to a bound without notifying the
    // parent.
    m_time = Clamped(m_time);
    Show();
    return TRUE;
  }

  SYSTEMTIME Clamped(SYSTEMTIME time) const {
    if (m_min && Before(time, *m_min)) time = *m_min;
    if (m_max && Before(*m_max, time)) time = *m_max;
    // The time may just have been replaced by a bound, whose weekday is whatever the program
    // passed in.
    time.wDayOfWeek = DayOfWeek(time.wYear, time.wMonth, time.wDay);
    return time;
  }

  // Works out the time after one step in a field and leaves m_time alone. Years stop at their
  // limits; other fields wrap without carrying into the next larger one, so December plus one
  // gives January of the same year: Wrap(12 - 1 + 1, 12) + 1 = 1.
  SYSTEMTIME Adjusted(Field field, int delta) const {
    SYSTEMTIME time = m_time;
    switch (field) {
      case Field::Year:
        time.wYear = static_cast<WORD>(std::clamp(time.wYear + delta, kEarliestYear, kLatestYear));
        break;
      case Field::Month: time.wMonth = static_cast<WORD>(Wrap(time.wMonth - 1 + delta, 12) + 1); break;
      case Field::Day:
        time.wDay = static_cast<WORD>(Wrap(time.wDay - 1 + delta, DaysIn(time.wYear, time.wMonth)) + 1);
        break;
      case Field::Hour12:
      case Field::Hour24: time.wHour = static_cast<WORD>(Wrap(time.wHour + delta, 24)); break;
      // Both directions swap the half of the day: 9 becomes 21, and 21 becomes (21 + 12) % 24 = 9.
      case Field::Half: time.wHour = static_cast<WORD>((time.wHour + 12) % 24); break;
      case Field::Minute: time.wMinute = static_cast<WORD>(Wrap(time.wMinute + delta, 60)); break;
      case Field::Second: time.wSecond = static_cast<WORD>(Wrap(time.wSecond + delta, 60)); break;
      default: break;
    }
    // The new month or year may be shorter: 31 January plus one month becomes 28 or 29 February.
    time.wDay = static_cast<WORD>(std::min<int>(time.wDay, DaysIn(time.wYear, time.wMonth)));
    return Clamped(time);
  }

  // A change the user made: shown, and told to the parent.
  void UserChange(const SYSTEMTIME& time) {
    // A step that ends on the same time, such as Up at the last year, sends no notification.
    if (Same(time, m_time)) return;
    m_time = time;
    Show();
    NotifyChange();
  }

  void NotifyChange() const {
    NMDATETIMECHANGE change{};
    // With GDT_NONE, st still carries the time last kept, so the receiver has to look at the flag
    // first.
    change.dwFlags = m_none ? GDT_NONE : GDT_VALID;
    change.st = m_time;
    NotifyParent(DTN_DATETIMECHANGE, change.nmhdr);
  }

  void OnKey(int key) {
    if (m_none) return;
    const std::vector<Segment> segments = Layout(Format(), m_time);
    if (key == VK_LEFT || key == VK_RIGHT) {
      const int step = key == VK_LEFT ? -1 : 1;
      // Signed, so that stepping left from index 0 can pass below zero and end the loop. In
      // "yyyy-MM-dd", Right goes from 0 past the "-" at 1 to the month at 2; at the last editable
      // field nothing moves.
      for (auto next = static_cast<long long>(m_field) + step;
           next >= 0 && next < static_cast<long long>(segments.size()); next += step) {
        if (!Editable(segments[static_cast<std::size_t>(next)].field)) continue;
        m_field = static_cast<std::size_t>(next);
        Invalidate();
        return;
      }
      return;
    }
    if ((key == VK_UP || key == VK_DOWN) && m_field < segments.size())
      UserChange(Adjusted(segments[m_field].field, key == VK_UP ? 1 : -1));
  }

  void OnPress(POINT point) {
    if (GetFocus() != Hwnd()) SetFocus(Hwnd());
    if (ShowsNone() && point.x < TextArea().left) {
      m_none = !m_none;
      Show();
      NotifyChange();
      return;
    }
    const std::vector<Segment> segments = Layout(Format(), m_time);
    int x = TextArea().left;
    for (std::size_t index = 0; index < segments.size(); ++index) {
      x += TextWidth(segments[index].text);
      // Takes the first editable segment that ends right of the click, so a click on the "-" after
      // the year picks the month. Right of the last editable segment the field stays as it was.
      if (point.x < x && Editable(segments[index].field)) {
        m_field = index;
        Invalidate();
        return;
      }
    }
  }

  void PaintButtons(HDC dc, const RECT& inside) const {
    const RECT button{inside.right - kButtonWidth, inside.top, inside.right, inside.bottom};
    if (!(Style() & DTS_UPDOWN)) return PaintDropButton(dc, button, false, Enabled());
    const LONG middle = (button.top + button.bottom) / 2;
    PaintPushButton(dc, RECT{button.left, button.top, button.right, middle}, false, false);
    PaintPushButton(dc, RECT{button.left, middle, button.right, button.bottom}, false, false);
  }

  SYSTEMTIME m_time{};
  bool m_none = false;
  std::string m_format;  // empty: the style's format
  std::optional<SYSTEMTIME> m_min;
  std::optional<SYSTEMTIME> m_max;
  // Indexes the list Layout returns; it may equal the list's size when nothing can be edited.
  std::size_t m_field = 0;  // the segment the user works on
};

}  // namespace

void RegisterDateTimeClass() { RegisterClassic<DateTimePicker>(DATETIMEPICK_CLASSA); }

}  // namespace win::classic

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

// Drops milliseconds and recomputes the weekday; a time that does not exist gives the invalid
// status.
COleDateTime::COleDateTime(const SYSTEMTIME& time) {
  SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

// Returns 0 on success and 1 on failure, when the zero date is stored with the invalid status.
// Years start at 100 here but at 1601 in the picker, so a valid value for 1500 is still refused by
// the control.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  constexpr int kEarliestOleYear = 100;
  // The month is checked before DaysIn, which would otherwise read outside its table.
  const bool exists = nYear >= kEarliestOleYear && nYear <= win::classic::kLatestYear && nMonth >= 1 && nMonth <= 12 &&
                      nDay >= 1 && nDay <= win::classic::DaysIn(nYear, nMonth) && nHour >= 0 && nHour < 24 &&
                      nMin >= 0 && nMin < 60 && nSec >= 0 && nSec < 60;
  if (!exists) {
    m_time = kZeroDate;
    m_status = invalid;
    return 1;
  }
  m_time = SYSTEMTIME{static_cast<WORD>(nYear), static_cast<WORD>(nMonth), win::classic::DayOfWeek(nYear, nMonth, nDay),
                      static_cast<WORD>(nDay),  static_cast<WORD>(nHour),  static_cast<WORD>(nMin),
                      static_cast<WORD>(nSec),  0};
  m_status = valid;
  return 0;
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
  if (m_status != valid) return FALSE;
  time = m_time;
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
  // The null status stands for "no time" and goes to the pointer overload; an invalid value sends
  // nothing and returns FALSE.
  if (timeNew.GetStatus() == COleDateTime::null) return SetTime(nullptr);
  SYSTEMTIME time{};
  return timeNew.GetAsSystemTime(time) && SetTime(&time);
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
  SYSTEMTIME time{};
  if (GetTime(&time) != GDT_VALID) {
    timeDest = COleDateTime();
    // Lets the caller tell "no time chosen" from a real time, and SetTime accepts the same status
    // back.
    timeDest.SetStatus(COleDateTime::null);
    return FALSE;
  }
  timeDest = COleDateTime(time);
  return TRUE;
}

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
  SYSTEMTIME range[2]{};
  const auto flags = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
  if (pMinRange) *pMinRange = range[0];
  if (pMaxRange) *pMaxRange = range[1];
  return flags;
}

// A null pointer means no bound on that side, so two nulls remove the range.
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
  SYSTEMTIME range[2]{};
  DWORD flags = 0;
  if (pMinRange) {
    range[0] = *pMinRange;
    flags |= GDTR_MIN;
  }
  if (pMaxRange) {
    range[1] = *pMaxRange;
    flags |= GDTR_MAX;
  }
  return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}
