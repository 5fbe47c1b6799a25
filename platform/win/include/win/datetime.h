// Date-time pickers ("SysDateTimePick32"): a date (or time) shown in a format and changed field by field;
// their messages, records and notifications, and the class library's CDateTimeCtrl.
//
// - The picker starts at the platform clock's local time.  DTM_SETSYSTEMTIME takes a valid date (years 1601 to
//   9999, days of their month, times of the day) within the range (DTM_SETRANGE) and answers FALSE for any
//   other, changing nothing; GDT_NONE is taken only with DTS_SHOWNONE.  The day of the week is worked out;
//   the other fields come back as they were set.  Programmatic changes send nothing.
// - The shown text is the window's caption.  Formats (DTM_SETFORMAT) use the picker's letters: d, dd (day),
//   ddd, dddd (day of the week), M, MM (month), MMM, MMMM (its name), y, yy, yyyy (year), h, hh, H, HH (hour,
//   12 or 24), m, mm, s, ss, t, tt (morning or afternoon) and 'quoted' text.  Without one the style decides:
//   "yyyy-MM-dd" (short date, also with century), "yyyy'年'M'月'd'日'" (DTS_LONGDATEFORMAT) or "HH:mm:ss"
//   (DTS_TIMEFORMAT).
// - The user works on one field at a time: a press picks the field under it, Left and Right move between the
//   fields, Up and Down change the field by one (round within its span; the day is kept within the month and
//   the date within the range), each change sending DTN_DATETIMECHANGE.
#pragma once

#include "win/clock.h"
#include "win/control.h"
#include "win/wnd.h"

constexpr LPCSTR DATETIMEPICK_CLASSA = "SysDateTimePick32";
constexpr LPCSTR DATETIMEPICK_CLASS = DATETIMEPICK_CLASSA;

// Styles.
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_SHORTDATECENTURYFORMAT = 0x000C;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr DWORD DTS_APPCANPARSE = 0x0010;
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

// Messages.
constexpr UINT DTM_FIRST = 0x1000;
// lParam: a SYSTEMTIME to fill; answers GDT_VALID, GDT_NONE or GDT_ERROR (no record).
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
// wParam: GDT_VALID or GDT_NONE; lParam: the SYSTEMTIME.
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;
// lParam: two SYSTEMTIMEs, the earliest and the latest; answers (or takes, in wParam) the GDTR_ flags of
// those that are set.
constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;
constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;
constexpr UINT DTM_SETFORMATA = DTM_FIRST + 5;
constexpr UINT DTM_SETFORMAT = DTM_SETFORMATA;
constexpr UINT DTM_SETMCCOLOR = DTM_FIRST + 6;
constexpr UINT DTM_GETMCCOLOR = DTM_FIRST + 7;
constexpr UINT DTM_GETMONTHCAL = DTM_FIRST + 8;
constexpr UINT DTM_SETMCFONT = DTM_FIRST + 9;
constexpr UINT DTM_GETMCFONT = DTM_FIRST + 10;

constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;
constexpr DWORD GDTR_MIN = 0x0001;
constexpr DWORD GDTR_MAX = 0x0002;

// Notifications (WM_NOTIFY).
constexpr UINT DTN_FIRST2 = static_cast<UINT>(-753);
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6;
constexpr UINT DTN_DROPDOWN = DTN_FIRST2 - 1;
constexpr UINT DTN_CLOSEUP = DTN_FIRST2;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID or GDT_NONE
  SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

// The class library's date and time.  A time alone lies on its zero date, 30 December 1899 (as a time picker
// shows it); a date alone at 00:00:00.  Years 100 to 9999; a date or time that doesn't exist makes the value
// invalid (status `invalid`, the fields those of the zero date), and setters then answer 1, else 0.
class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };
  static constexpr int kZeroYear = 1899;
  static constexpr int kZeroMonth = 12;
  static constexpr int kZeroDay = 30;

  // The zero date at 00:00:00.
  COleDateTime() = default;
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  explicit COleDateTime(const SYSTEMTIME& time);

  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(kZeroYear, kZeroMonth, kZeroDay, nHour, nMin, nSec); }
  // FALSE unless valid.
  BOOL GetAsSystemTime(SYSTEMTIME& time) const;

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  int GetYear() const { return m_time.wYear; }
  int GetMonth() const { return m_time.wMonth; }
  int GetDay() const { return m_time.wDay; }
  int GetHour() const { return m_time.wHour; }
  int GetMinute() const { return m_time.wMinute; }
  int GetSecond() const { return m_time.wSecond; }

 private:
  static constexpr SYSTEMTIME kZeroDate{kZeroYear, kZeroMonth, 6, kZeroDay, 0, 0, 0, 0};

  SYSTEMTIME m_time = kZeroDate;
  DateTimeStatus m_status = valid;
};

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  DWORD GetTime(LPSYSTEMTIME pTimeDest) const {
    return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
  }
  // Null clears the picker (DTS_SHOWNONE).
  BOOL SetTime(const SYSTEMTIME* pTimeNew = nullptr) {
    return static_cast<BOOL>(
        SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
  }
  // A null value clears the picker (DTS_SHOWNONE); an invalid one is refused.
  BOOL SetTime(const COleDateTime& timeNew);
  // FALSE, with the value made null, when the picker shows none.
  BOOL GetTime(COleDateTime& timeDest) const;
  BOOL SetFormat(LPCSTR pstrFormat) {
    return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(pstrFormat)));
  }
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
};
