// Statics ("Static"): text, icons, bitmaps, rectangles and frames; their messages and notifications, and the
// class library's CStatic.
//
// - The text is the window's caption, drawn with the SS_ alignment (word-wrapped unless SS_SIMPLE or
//   SS_LEFTNOWORDWRAP, vertically centred with SS_CENTERIMAGE), grey when disabled, on the background its
//   parent answers to WM_CTLCOLORSTATIC (the dialog colour without an answer).
// - An SS_ICON static shows the icon of STM_SETICON / STM_SETIMAGE(IMAGE_ICON), an SS_BITMAP static the
//   bitmap of STM_SETIMAGE(IMAGE_BITMAP), at the top left or centred with SS_CENTERIMAGE; the handles are not
//   owned.  An image of the other kind is refused (0), as the control's kind decides what it shows.
// - With SS_NOTIFY a press sends STN_CLICKED and a double click STN_DBLCLK; enabling sends STN_ENABLE /
//   STN_DISABLE.
// - SS_OWNERDRAW statics are painted by the parent through WM_DRAWITEM (ODT_STATIC).
#pragma once

#include "win/control.h"
#include "win/wnd.h"

constexpr LPCSTR WC_STATICA = "Static";
constexpr LPCSTR WC_STATIC = WC_STATICA;

// Styles: the kind is the low five bits (SS_TYPEMASK).
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_USERITEM = 0x000A;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_ENHMETAFILE = 0x000F;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDVERT = 0x0011;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_REALSIZECONTROL = 0x0040;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_RIGHTJUST = 0x0400;
constexpr DWORD SS_REALSIZEIMAGE = 0x0800;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD SS_EDITCONTROL = 0x2000;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;
constexpr DWORD SS_PATHELLIPSIS = 0x8000;
constexpr DWORD SS_WORDELLIPSIS = 0xC000;
constexpr DWORD SS_ELLIPSISMASK = 0xC000;

// Messages: each answers the previous image.
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

// Notifications (WM_COMMAND), with SS_NOTIFY.
constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;
constexpr UINT STN_ENABLE = 2;
constexpr UINT STN_DISABLE = 3;

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);

  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
};

#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
