// Tool tips ("tooltips_class32"): a pop-up window that shows a tool's text when the mouse rests on the tool;
// its messages, records and notifications, and the class library's CToolTipCtrl.
//
// - A tool is a window (TTF_IDISHWND, uId the window) or a rectangle of a window (hwnd, uId); its text is
//   given, or asked of the tool's window with TTN_GETDISPINFO (LPSTR_TEXTCALLBACK) each time the tip shows.
// - The tip sees the mouse through TTM_RELAYEVENT (the owner hands it the mouse messages of its tools, as
//   PreTranslateMessage does); tools do not relay on their own (TTF_SUBCLASS is not modelled).  A mouse move
//   onto a tool starts the initial delay (TTM_SETDELAYTIME, 500 ms at first) on the platform clock; when it
//   has passed, the tip window shows the tool's text (its caption, so GetWindowText answers what the tip
//   shows), placed below the cursor, and TTN_SHOW goes to the tool's window; after the pop-up delay (5000 ms),
//   a press, or a move off the tool the tip hides again (TTN_POP).  TTM_GETCURRENTTOOL names the tool shown.
// - TTM_ACTIVATE(FALSE) hides the tip and stops it from showing.  TTM_SETMAXTIPWIDTH breaks the text into lines
//   no wider than that ("\r\n" in the text also breaks a line then).
// - Texts given as a resource number are not modelled and show nothing.
#pragma once

#include "win/control.h"
#include "win/cstring.h"
#include "win/wnd.h"

constexpr LPCSTR TOOLTIPS_CLASSA = "tooltips_class32";
constexpr LPCSTR TOOLTIPS_CLASS = TOOLTIPS_CLASSA;

// Styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;
constexpr DWORD TTS_CLOSE = 0x80;

// Tool flags.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_PARSELINKS = 0x1000;
constexpr UINT TTF_DI_SETITEM = 0x8000;

// TTM_SETDELAYTIME / TTM_GETDELAYTIME.
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// Messages.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLA;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_DELTOOL = TTM_DELTOOLA;
constexpr UINT TTM_NEWTOOLRECTA = WM_USER + 6;
constexpr UINT TTM_NEWTOOLRECT = TTM_NEWTOOLRECTA;
// lParam: the MSG of a mouse message of a tool's window.
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLINFOA = WM_USER + 8;
constexpr UINT TTM_GETTOOLINFO = TTM_GETTOOLINFOA;
constexpr UINT TTM_SETTOOLINFOA = WM_USER + 9;
constexpr UINT TTM_SETTOOLINFO = TTM_SETTOOLINFOA;
constexpr UINT TTM_HITTESTA = WM_USER + 10;
constexpr UINT TTM_HITTEST = TTM_HITTESTA;
// wParam: the size of the buffer at lpszText (0: 80 bytes, as old callers assume).
constexpr UINT TTM_GETTEXTA = WM_USER + 11;
constexpr UINT TTM_GETTEXT = TTM_GETTEXTA;
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
constexpr UINT TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTA;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_ENUMTOOLSA = WM_USER + 14;
constexpr UINT TTM_ENUMTOOLS = TTM_ENUMTOOLSA;
constexpr UINT TTM_GETCURRENTTOOLA = WM_USER + 15;
constexpr UINT TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLA;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_TRACKACTIVATE = WM_USER + 17;
constexpr UINT TTM_TRACKPOSITION = WM_USER + 18;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_SETMARGIN = WM_USER + 26;
constexpr UINT TTM_GETMARGIN = WM_USER + 27;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;

inline const LPSTR LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<INT_PTR>(-1));
inline const LPSTR LPSTR_TEXTCALLBACK = LPSTR_TEXTCALLBACKA;

struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;     // the window that owns the tool (and hears its notifications)
  UINT_PTR uId;  // the tool's number, or its window with TTF_IDISHWND
  RECT rect;     // the tool's rectangle in hwnd's client coordinates (not with TTF_IDISHWND)
  HINSTANCE hinst;
  LPSTR lpszText;  // the text, LPSTR_TEXTCALLBACK, or a resource number
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFO = TOOLINFOA;
using LPTOOLINFO = TOOLINFOA*;

struct TTHITTESTINFOA {
  HWND hwnd;
  POINT pt;
  TOOLINFOA ti;
};
using TTHITTESTINFO = TTHITTESTINFOA;

// Notifications (WM_NOTIFY, to the tool's window; idFrom is the tool's uId).
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;
constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// TTN_GETDISPINFO: the receiver points lpszText at the text or copies it into szText.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using LPNMTTDISPINFO = NMTTDISPINFOA*;
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXT = NMTTDISPINFOA;

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  // A pop-up tip owned by the parent's window.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

  // A tool for a window (nIDTool 0: the whole window, TTF_IDISHWND), or for a rectangle of it.
  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  BOOL GetToolInfo(TOOLINFO* pToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
  void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(bActivate)); }
  void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
  int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }
  int GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }
  void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay)); }
  void SetDelayTime(DWORD dwDuration, int iTime) {
    SendMessage(TTM_SETDELAYTIME, dwDuration, static_cast<LPARAM>(iTime));
  }
  int GetDelayTime(DWORD dwDuration) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, dwDuration)); }
  void SetTipBkColor(COLORREF clr) { SendMessage(TTM_SETTIPBKCOLOR, clr); }
  void SetTipTextColor(COLORREF clr) { SendMessage(TTM_SETTIPTEXTCOLOR, clr); }
  void Pop() { SendMessage(TTM_POP); }
  void Update() { SendMessage(TTM_UPDATE); }

 private:
  // The record naming a tool of a window, as the tool messages take it.
  static TOOLINFO ToolOf(CWnd* pWnd, UINT_PTR nIDTool);
};
