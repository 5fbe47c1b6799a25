// Rich edit controls ("RichEdit20A", and "RICHEDIT" of the first version): an edit control (win/edit.h) that
// reads rich text (RTF) in as plain text; their messages, records and notifications, the class library's
// CRichEditCtrl, and the RTF reader itself.
//
// - Everything of win/edit.h holds, with these differences: EN_CHANGE and EN_UPDATE are sent only when the
//   event mask (EM_SETEVENTMASK) asks for them (ENM_CHANGE, ENM_UPDATE); the parent is not asked for colours,
//   the background is EM_SETBKGNDCOLOR's (the window colour at first) and the text colour the character
//   format's (EM_SETCHARFORMAT with CFM_COLOR); EM_LIMITTEXT / EM_EXLIMITTEXT of 0 mean 65536 bytes.
// - EM_STREAMIN reads the stream to its end (or the callback's error, kept in dwError): SF_TEXT as GBK text,
//   SF_RTF through RtfToText; it replaces the whole text (caret at the start, not modified) or, with
//   SFF_SELECTION, the selection, and keeps to the limit.  EM_STREAMOUT writes the text (or the selection) as
//   SF_TEXT or as SF_RTF made by TextToRtf.  Both answer the bytes of text read or written.
// - Character and paragraph formats are accepted; one character format (the last set, for any range) is
//   kept, answered by EM_GETCHARFORMAT, and its colour used for the whole text.
// - Links: the ranges that the rich text streamed in marks as hyperlinks (they hold while the text stays
//   the one streamed in: an edit or a later stream drops them), and, after EM_AUTOURLDETECT with TRUE, every
//   http:// or https:// address of the text.  With ENM_LINK in the event mask, a mouse message over a link's
//   character (WM_MOUSEMOVE, WM_SETCURSOR, the left and right buttons' presses, releases and double clicks)
//   is first told to the parent as WM_NOTIFY EN_LINK with an ENLINK record (the message, its wParam and
//   lParam, the link's range); a nonzero answer keeps the control from handling the message itself.
//   Links are not drawn apart from the other text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "win/cstring.h"
#include "win/edit.h"
#include "win/gdi.h"

constexpr LPCSTR RICHEDIT_CLASSA = "RichEdit20A";
constexpr LPCSTR RICHEDIT_CLASS = RICHEDIT_CLASSA;
constexpr LPCSTR RICHEDIT_CLASS10A = "RICHEDIT";

// Messages.
constexpr UINT EM_CANPASTE = WM_USER + 50;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_SETOPTIONS = WM_USER + 77;
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;

// Stream formats.
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SF_RTFNOOBJS = 0x0003;
constexpr WPARAM SF_TEXTIZED = 0x0004;
constexpr WPARAM SFF_PLAINRTF = 0x4000;
constexpr WPARAM SFF_SELECTION = 0x8000;

// Event mask.
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_DROPFILES = 0x00100000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_LINK = 0x04000000;

// Notifications of the rich edit (WM_NOTIFY).
constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_DROPFILES = 0x0703;
constexpr UINT EN_PROTECTED = 0x0704;
constexpr UINT EN_LINK = 0x070B;

// Character format fields and effects; SCF_ ranges of EM_SETCHARFORMAT.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_LINK = 0x00000020;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;  // -1: to the end
};

struct TEXTRANGEA {
  CHARRANGE chrg;
  LPSTR lpstrText;  // receives the text and a terminating NUL
};
using TEXTRANGE = TEXTRANGEA;

// The stream callback: reads into (EM_STREAMIN) or writes from (EM_STREAMOUT) pbBuff, up to cb bytes, and
// stores how many in *pcb; a nonzero answer stops the stream and is kept in dwError.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

struct CHARFORMATA {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_FACESIZE];
};
using CHARFORMAT = CHARFORMATA;

struct ENLINK {
  NMHDR nmhdr;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  CHARRANGE chrg;
};

namespace win {

// A range of a text's bytes, first included, last not.
struct TextRange {
  std::size_t first;
  std::size_t last;
  bool operator==(const TextRange&) const = default;
};

// Rich text read as plain GBK text, with the ranges of that text that hyperlink fields show, in the order the
// fields end.
struct RtfDocument {
  std::string text;
  std::vector<TextRange> links;
};

// Rich text read as plain GBK text: the text of the document's groups with \par, \line, \sect, \page and \row
// as "\r\n", \tab and \cell as '\t'; \'hh escapes are GBK bytes; \uN is the character N (after \ucN, the N
// stand-in characters that follow it are passed over; surrogate pairs combine); the destinations that hold no
// text of the document (font, colour and style tables, document information, pictures, objects, field
// instructions, headers and footers, any {\* ...} group) are passed over.  Input that does not start with
// "{\rtf" is plain text and comes back as it is.  Malformed input never fails: the text read up to where the
// input ends or stops making sense is answered; nesting deeper than 1024 groups shares the deepest group's
// state.  Input from outside goes through here.  A field whose instruction is HYPERLINK (any case) makes
// the text its result shows a link; a document that ends inside such a result ends the link there.
RtfDocument ReadRtf(std::string_view rtf);
// The text alone.
std::string RtfToText(std::string_view rtf);

// The web addresses of a GBK text: from "http://" or "https://" (any case, starting on a character) with at
// least one character after it, through the ASCII characters up to a space, a control character, '<', '>',
// '"' or a non-ASCII byte, without the punctuation that ends a sentence (".,;:!?')").
std::vector<TextRange> FindWebAddresses(std::string_view text);

// A GBK text as rich text that RtfToText reads back as the same text ("\r\n" line breaks; a lone '\r' or
// '\n' comes back as "\r\n").
std::string TextToRtf(std::string_view text);

}  // namespace win

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  long StreamIn(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(SendMessage(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
  }
  long StreamOut(int nFormat, EDITSTREAM& es) {
    return static_cast<long>(SendMessage(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
  }
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) {
    return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(bSysColor), cr));
  }
  void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
  long GetLimitText() const { return static_cast<long>(SendMessage(EM_GETLIMITTEXT)); }
  DWORD SetEventMask(DWORD dwEventMask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, dwEventMask)); }
  DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
  BOOL SetDefaultCharFormat(CHARFORMAT& cf) { return SetCharFormat(SCF_DEFAULT, cf); }
  BOOL SetSelectionCharFormat(CHARFORMAT& cf) { return SetCharFormat(SCF_SELECTION, cf); }
  BOOL SetWordCharFormat(CHARFORMAT& cf) { return SetCharFormat(SCF_SELECTION | SCF_WORD, cf); }
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const { return GetCharFormat(SCF_DEFAULT, cf); }
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const { return GetCharFormat(SCF_SELECTION, cf); }
  void SetSel(long nStartChar, long nEndChar);
  void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
  void GetSel(long& nStartChar, long& nEndChar) const;
  void GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
  CString GetSelText() const;
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
  }
  long GetTextLength() const { return static_cast<long>(GetWindowTextLength()); }
  int GetTextRange(int nFirst, int nLast, CString& refString) const;
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(bModified)); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  int LineIndex(int nLine = -1) const {
    return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(nLine)));
  }
  long LineFromChar(long nIndex) const { return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, nIndex)); }
  BOOL SetTargetDevice(HDC hDC, long lLineWidth) {
    return static_cast<BOOL>(SendMessage(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), lLineWidth));
  }
  void HideSelection(BOOL bHide, BOOL bPerm) { SendMessage(EM_HIDESELECTION, static_cast<WPARAM>(bHide), bPerm); }

 private:
  BOOL SetCharFormat(WPARAM range, CHARFORMAT& cf) {
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, range, reinterpret_cast<LPARAM>(&cf)));
  }
  DWORD GetCharFormat(WPARAM range, CHARFORMAT& cf) const {
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, range, reinterpret_cast<LPARAM>(&cf)));
  }
};
