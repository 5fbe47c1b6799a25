/*
 * Builds the rich edit control on top of the plain edit control: it adds streaming of text and
 * RTF, links that report mouse messages to the parent, a background colour and a single character
 * format. Text and selection stay in the EditControl base; offsets are byte offsets into GBK text.
 * Streamed RTF is reduced to plain text plus link ranges, which hold only while the text stays the
 * same. Under the event mask, mouse messages are first tried against those links, and then against
 * web addresses found in the text if detection is on. CRichEditCtrl wraps the messages for
 * callers.
 */
#include "win/richedit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classic_paint.h"
#include "edit_control.h"
#include "win/gbk.h"

namespace win {
namespace {

std::size_t SchemeLengthAt(std::string_view text, std::size_t pos) {
  // Near the end of the text substr returns fewer bytes, which can't equal a scheme, so no length
  // check is needed. pos must not pass the end.
  for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (GbkEqualsIgnoreCase(text.substr(pos, scheme.size()), scheme)) return scheme.size();
  return 0;
}

// Bytes of GBK characters fail one of the first two tests whether char is signed or not, so an
// address ends where Chinese text follows without a space.
bool IsAddressByte(char c) { return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != '"'; }

bool EndsASentence(char c) { return std::string_view(".,;:!?')").find(c) != std::string_view::npos; }

}  // namespace

std::vector<TextRange> FindWebAddresses(std::string_view text) {
  std::vector<TextRange> addresses;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t scheme = SchemeLengthAt(text, pos);
    if (scheme == 0) {
      // Moves by whole characters, so the second byte of a two-byte character is never taken for
      // the start of a scheme.
      pos += GbkCharLength(text, pos);
      continue;
    }
    const std::size_t rest = pos + scheme;
    std::size_t end = rest;
    while (end < text.size() && IsAddressByte(text[end])) ++end;
    while (end > rest && EndsASentence(text[end - 1])) --end;
    if (end > rest) addresses.push_back(TextRange{pos, end});
    // The scan goes on past the scheme at least, so it always advances. Trimmed punctuation is
    // read again as ordinary text.
    pos = std::max(end, rest);
  }
  return addresses;
}

}  // namespace win

namespace win::classic {
namespace {

constexpr std::size_t kDefaultRichLimit = 65536;
// What a stream may hand over at most, so a callback that never ends cannot exhaust memory.
constexpr std::size_t kMaxStreamBytes = std::size_t{64} << 20;
constexpr LONG kStreamChunk = 4096;

struct POINTL {
  LONG x;
  LONG y;
};

// Reads a stream to its end; the callback's error stops it and is kept in the record.
std::string ReadStream(EDITSTREAM& stream) {
  std::string bytes;
  stream.dwError = 0;
  while (bytes.size() < kMaxStreamBytes) {
    const std::size_t before = bytes.size();
    // The chunk is read straight into the string's tail, so data() has to be fetched anew after
    // each resize, which may move the bytes.
    bytes.resize(before + kStreamChunk);
    LONG got = 0;
    stream.dwError =
        stream.pfnCallback(stream.dwCookie, reinterpret_cast<BYTE*>(bytes.data() + before), kStreamChunk, &got);
    // The count comes from the callback, so it is clamped to the chunk before the string is cut to
    // it. Bytes delivered together with an error are kept.
    bytes.resize(before + static_cast<std::size_t>(std::clamp<LONG>(got, 0, kStreamChunk)));
    if (stream.dwError || got <= 0) break;
  }
  return bytes;
}

// The mouse messages a link hears of.
bool IsLinkMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_SETCURSOR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return true;
    default: return false;
  }
}

std::optional<TextRange> RangeHolding(const std::vector<TextRange>& ranges, std::size_t offset) {
  for (const TextRange& range : ranges)
    if (offset >= range.first && offset < range.last) return range;
  return std::nullopt;
}

// Returns the bytes the callback took, which may be fewer than given. 10000 bytes go out as 4096,
// 4096 and 1808; if a call takes only part of its chunk, the next starts at the first byte not
// taken. Empty text never reaches the callback.
LRESULT WriteStream(EDITSTREAM& stream, std::string_view bytes) {
  stream.dwError = 0;
  std::size_t written = 0;
  std::string chunk;
  while (written < bytes.size()) {
    // A copy, because the callback's parameter is a pointer to writable bytes while the text is a
    // read-only view.
    chunk = bytes.substr(written, static_cast<std::size_t>(kStreamChunk));
    LONG taken = 0;
    stream.dwError = stream.pfnCallback(stream.dwCookie, reinterpret_cast<BYTE*>(chunk.data()),
                                        static_cast<LONG>(chunk.size()), &taken);
    if (stream.dwError || taken <= 0) break;
    written += std::min<std::size_t>(static_cast<std::size_t>(taken), chunk.size());
  }
  return static_cast<LRESULT>(written);
}

class RichEdit final : public EditControl {
 public:
  RichEdit(HWND hwnd, const CREATESTRUCT& create) : EditControl(hwnd, create) {
    m_format.cbSize = sizeof(m_format);
    // Automatic colour at the start makes PaintBackground use the system's text colour until a
    // format brings its own.
    m_format.dwEffects = CFE_AUTOCOLOR;
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Links come before the edit control's own handling: a nonzero answer from the parent swallows
    // the message, so a click on a link need not move the caret.
    if (IsLinkMouseMessage(message) && TellLink(message, wParam, lParam)) return 0;
    switch (message) {
      case EM_STREAMIN: return StreamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
      case EM_STREAMOUT: return StreamOut(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
      case EM_LIMITTEXT:
      case EM_EXLIMITTEXT: {
        // The two messages carry the limit in different parameters. Zero or a negative value
        // selects the default of 65536 bytes, not an unlimited text.
        const LPARAM limit = message == EM_LIMITTEXT ? static_cast<LPARAM>(wParam) : lParam;
        SetLimit(limit <= 0 ? kDefaultRichLimit : static_cast<std::size_t>(limit));
        return 0;
      }
      case EM_SETBKGNDCOLOR: return SetBackground(wParam != 0, static_cast<COLORREF>(lParam));
      case EM_SETEVENTMASK: return static_cast<LRESULT>(std::exchange(m_eventMask, static_cast<DWORD>(lParam)));
      case EM_GETEVENTMASK: return static_cast<LRESULT>(m_eventMask);
      case EM_SETCHARFORMAT: return SetCharFormat(reinterpret_cast<const CHARFORMATA*>(lParam));
      case EM_GETCHARFORMAT: return GetCharFormat(reinterpret_cast<CHARFORMATA*>(lParam));
      case EM_SETPARAFORMAT:
      case EM_SETTARGETDEVICE: return TRUE;
      case EM_GETPARAFORMAT:
      case EM_SETOPTIONS:
      case EM_GETOPTIONS:
      case EM_HIDESELECTION:
      case EM_CANPASTE: return 0;
      case EM_AUTOURLDETECT: m_detectAddresses = wParam != 0; return 0;
      case EM_EXGETSEL: return GetRange(reinterpret_cast<CHARRANGE*>(lParam));
      case EM_EXSETSEL: return SetRange(reinterpret_cast<const CHARRANGE*>(lParam));
      case EM_EXLINEFROMCHAR: return EditControl::OnMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(lParam), 0);
      case EM_GETTEXTRANGE: return CopyRange(reinterpret_cast<TEXTRANGEA*>(lParam));
      case EM_GETSELTEXT: return CopySelection(reinterpret_cast<LPSTR>(lParam));
      case EM_CHARFROMPOS: return CharFromPos(reinterpret_cast<const POINTL*>(lParam));
      // The point comes in wParam and the offset in lParam, unlike the plain edit control, which
      // takes the offset in wParam and packs the point into its answer.
      case EM_POSFROMCHAR: return PosFromChar(reinterpret_cast<POINTL*>(wParam), static_cast<std::size_t>(lParam));
      default: return EditControl::OnMessage(message, wParam, lParam);
    }
  }

 protected:
  // The mask starts as ENM_NONE, so the parent hears of no change or update until it sets
  // EM_SETEVENTMASK. Other notifications pass unfiltered.
  bool Wants(WORD notification) const override {
    if (notification == EN_CHANGE) return (m_eventMask & ENM_CHANGE) != 0;
    if (notification == EN_UPDATE) return (m_eventMask & ENM_UPDATE) != 0;
    return true;
  }

  void PaintBackground(HDC dc, const RECT& client) const override {
    FillBox(dc, client, m_background.value_or(GetSysColor(COLOR_WINDOW)));
    // The format's colour counts only if it was set through CFM_COLOR and isn't marked automatic.
    const bool ownColour = (m_format.dwMask & CFM_COLOR) && !(m_format.dwEffects & CFE_AUTOCOLOR);
    SetTextColor(dc, ownColour ? m_format.crTextColor : GetSysColor(COLOR_WINDOWTEXT));
  }

 private:
  // A stream without a callback changes nothing.  The links of rich text replace those of the text before.
  LRESULT StreamIn(WPARAM format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback) return 0;
    const std::string bytes = ReadStream(*stream);
    // The low byte of the flags names the format; higher bits such as SFF_SELECTION are options
    // and must be masked off before comparing. Plain text comes with no links, so KeepLinks clears
    // the old ones.
    RtfDocument document = (format & 0xFF) == SF_RTF ? ReadRtf(bytes) : RtfDocument{bytes, {}};
    std::string& text = document.text;
    if (!(format & SFF_SELECTION)) {
      // Text over the limit is cut at the start of a character, so half of a two-byte character is
      // never left at the end.
      if (text.size() > Limit()) text.resize(CharStart(text, Limit()));
      ResetText(text);
      Notify(EN_UPDATE);
      Notify(EN_CHANGE);
      KeepLinks(document.links, 0, text.size());
      return static_cast<LRESULT>(text.size());
    }
    const std::string before = Text();
    Field().Clamp(before);
    const std::size_t at = Field().Sel().Start();
    // Counts the bytes outside the selection and must be taken before the replacement. With 10
    // bytes and 2 to 5 selected, 7 are kept; if the text then has 12 bytes, 5 of the new ones were
    // taken, and links are cut to those 5.
    const std::size_t kept = before.size() - (Field().Sel().End() - at);
    ReplaceSelection(text, true);
    KeepLinks(document.links, at, Text().size() - kept);  // the limit may have cut the text
    return static_cast<LRESULT>(text.size());
  }

  // The links of text streamed in at offset `at`, as far as `length` bytes of it were taken.
  void KeepLinks(const std::vector<TextRange>& links, std::size_t at, std::size_t length) {
    // Stream offsets become text offsets by adding `at`. With `at` 4 and length 6, a link from 3
    // to 9 becomes 7 to 10, and one starting at 6 or later is dropped.
    m_links.clear();
    for (const TextRange& link : links)
      if (link.first < length) m_links.push_back(TextRange{at + link.first, at + std::min(link.last, length)});
    // The copy tells LinkAt whether the ranges still fit. An edit makes the texts differ and so
    // switches the links off, without each edit having to adjust them.
    m_linkedText = Text();
  }

  // The link holding the character at a point of the client area.
  std::optional<TextRange> LinkAt(POINT point) const {
    const std::optional<std::size_t> character = CharacterAt(point);
    if (!character) return std::nullopt;
    const std::string text = Text();
    // Links of the streamed text win over detected addresses. The latter are searched afresh at
    // each call, so edits need no bookkeeping.
    if (text == m_linkedText)
      if (auto link = RangeHolding(m_links, *character)) return link;
    if (m_detectAddresses) return RangeHolding(FindWebAddresses(text), *character);
    return std::nullopt;
  }

  // The character whose cell holds the point: the one before or after the caret stop nearest it.
  std::optional<std::size_t> CharacterAt(POINT point) const {
    const std::string text = Text();
    const std::size_t nearest = OffsetAt(point);
    // A point in the right half of a character is nearest to the stop after it, so the character
    // before that stop is tried too. For a cell from 10 to 20 and x 17 the nearest stop is at 20,
    // yet the character starting at 10 holds the point. A point beyond the end of a line fits
    // neither and gives nothing.
    for (const std::size_t start : {PreviousCaretStop(text, nearest), nearest}) {
      if (start >= text.size()) continue;
      const POINT from = PositionOf(start);
      const POINT to = PositionOf(NextCaretStop(text, start));
      const bool onLine = to.y == from.y && point.y >= from.y && point.y < from.y + TextHeight();
      if (onLine && point.x >= from.x && point.x < to.x) return start;
    }
    return std::nullopt;
  }

  // Tells the parent of a mouse message over a link; true when the parent took it.
  bool TellLink(UINT message, WPARAM wParam, LPARAM lParam) const {
    // The mask is tested first, so without ENM_LINK no mouse move pays for the search through the
    // text.
    if (!(m_eventMask & ENM_LINK)) return false;
    POINT point = PointOf(lParam);
    // The lParam of WM_SETCURSOR holds a hit-test code and a message, not a point, so the cursor's
    // position is fetched and converted to client coordinates.
    if (message == WM_SETCURSOR && !(GetCursorPos(&point) && ScreenToClient(Hwnd(), &point))) return false;
    const std::optional<TextRange> link = LinkAt(point);
    if (!link) return false;
    ENLINK record{};
    record.msg = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.chrg = CHARRANGE{static_cast<LONG>(link->first), static_cast<LONG>(link->last)};
    return NotifyParent(EN_LINK, record.nmhdr) != 0;
  }

  LRESULT StreamOut(WPARAM format, EDITSTREAM* stream) {
    if (!stream || !stream->pfnCallback) return 0;
    std::string text = Text();
    if (format & SFF_SELECTION) {
      // The selection is fitted to the current text before its ends are used for substr, which
      // throws on a start past the end.
      Field().Clamp(text);
      text = text.substr(Field().Sel().Start(), Field().Sel().End() - Field().Sel().Start());
    }
    // The count returned is that of the encoded bytes, so for RTF it exceeds the length of the
    // text. The temporary string lives until WriteStream returns, so its view stays valid.
    return WriteStream(*stream, (format & 0xFF) == SF_RTF ? TextToRtf(text) : text);
  }

  LRESULT SetBackground(bool systemColour, COLORREF colour) {
    const COLORREF previous = m_background.value_or(GetSysColor(COLOR_WINDOW));
    // No value is stored for the system colour, so the control follows it if the system's colours
    // change.
    m_background = systemColour ? std::nullopt : std::optional<COLORREF>(colour);
    Invalidate();
    return static_cast<LRESULT>(previous);
  }

  // One format serves the whole control. Only what the mask names is changed, and masks add up in
  // m_format. Setting CFM_BOLD with no effects clears bold and leaves italic as it was. A larger
  // record is accepted, but just its CHARFORMATA part is read.
  LRESULT SetCharFormat(const CHARFORMATA* format) {
    if (!format || format->cbSize < sizeof(CHARFORMATA)) return FALSE;
    const DWORD mask = format->dwMask;
    m_format.dwMask |= mask;
    const DWORD effects = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
    m_format.dwEffects = (m_format.dwEffects & ~(mask & effects)) | (format->dwEffects & mask & effects);
    if (mask & CFM_COLOR) {
      m_format.crTextColor = format->crTextColor;
      // Automatic colour shares its bit with CFM_COLOR, so it is handled with the colour and left
      // out of the effects above.
      m_format.dwEffects = (m_format.dwEffects & ~CFE_AUTOCOLOR) | (format->dwEffects & CFE_AUTOCOLOR);
    }
    if (mask & CFM_SIZE) m_format.yHeight = format->yHeight;
    if (mask & CFM_OFFSET) m_format.yOffset = format->yOffset;
    if (mask & CFM_CHARSET) m_format.bCharSet = format->bCharSet;
    if (mask & CFM_FACE) {
      std::memcpy(m_format.szFaceName, format->szFaceName, sizeof(m_format.szFaceName));
      // The caller's name may fill the whole array without a null, so the last byte is forced to
      // one.
      m_format.szFaceName[LF_FACESIZE - 1] = '\0';
      m_format.bPitchAndFamily = format->bPitchAndFamily;
    }
    Invalidate();
    return TRUE;
  }

  LRESULT GetCharFormat(CHARFORMATA* format) const {
    if (!format || format->cbSize < sizeof(CHARFORMATA)) return 0;
    *format = m_format;
    // The mask tells which attributes have been set so far; it is 0 before the first
    // EM_SETCHARFORMAT.
    return static_cast<LRESULT>(m_format.dwMask);
  }

  LRESULT GetRange(CHARRANGE* range) {
    if (!range) return 0;
    Field().Clamp(Text());
    *range = CHARRANGE{static_cast<LONG>(Field().Sel().Start()), static_cast<LONG>(Field().Sel().End())};
    return range->cpMax;
  }

  LRESULT SetRange(const CHARRANGE* range) {
    if (!range) return 0;
    // Casting through INT_PTR widens the sign, so a cpMin of -1 is still -1 in a 64-bit WPARAM.
    EditControl::OnMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(range->cpMin)), range->cpMax);
    return static_cast<LRESULT>(Field().Sel().End());
  }

  // A negative cpMax means the end of the text and a negative cpMin the start. The record has no
  // buffer size, so the caller must provide room for the range and a null.
  LRESULT CopyRange(TEXTRANGEA* range) const {
    if (!range || !range->lpstrText) return 0;
    const std::string text = Text();
    const std::size_t first = std::min<std::size_t>(std::max<LONG>(range->chrg.cpMin, 0), text.size());
    const std::size_t last =
        range->chrg.cpMax < 0 ? text.size() : std::min<std::size_t>(range->chrg.cpMax, text.size());
    const std::size_t start = CharStart(text, first);
    // A range whose end lies before its start becomes empty; otherwise the unsigned length would
    // wrap to a huge copy.
    const std::size_t end = std::max(start, CharStart(text, last));
    std::memcpy(range->lpstrText, text.data() + start, end - start);
    range->lpstrText[end - start] = '\0';
    return static_cast<LRESULT>(end - start);
  }

  // The message carries no buffer size: the caller has to provide the selection's length plus one
  // byte.
  LRESULT CopySelection(LPSTR buffer) {
    if (!buffer) return 0;
    const std::string text = Text();
    Field().Clamp(text);
    const std::size_t length = Field().Sel().End() - Field().Sel().Start();
    std::memcpy(buffer, text.data() + Field().Sel().Start(), length);
    buffer[length] = '\0';
    return static_cast<LRESULT>(length);
  }

  LRESULT CharFromPos(const POINTL* point) const {
    if (!point) return 0;
    return static_cast<LRESULT>(OffsetAt(POINT{point->x, point->y}));
  }

  LRESULT PosFromChar(POINTL* point, std::size_t offset) const {
    // The offset just past the last character is allowed, being a caret stop. Beyond it the point
    // is left untouched.
    if (!point || offset > Text().size()) return 0;
    const POINT at = PositionOf(offset);
    *point = POINTL{at.x, at.y};
    return 0;
  }

  DWORD m_eventMask = ENM_NONE;
  bool m_detectAddresses = false;  // EM_AUTOURLDETECT
  std::vector<TextRange> m_links;  // of the rich text streamed in, while the text is m_linkedText
  std::string m_linkedText;
  std::optional<COLORREF> m_background;  // none: the window colour
  CHARFORMATA m_format{};
};

}  // namespace

// Both class names get the same control, so windows behave alike whichever one they ask for.
void RegisterRichEditClasses() {
  RegisterClassic<RichEdit>(RICHEDIT_CLASSA);
  RegisterClassic<RichEdit>(RICHEDIT_CLASS10A);
}

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(RICHEDIT_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE range{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
  SetSel(range);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE range{};
  GetSel(range);
  nStartChar = range.cpMin;
  nEndChar = range.cpMax;
}

CString CRichEditCtrl::GetSelText() const {
  const int length = GetWindowTextLength();
  // EM_GETSELTEXT can't be told a size, so the buffer is made for the whole text and a null; no
  // selection is longer.
  std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
  const auto copied = static_cast<int>(SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data())));
  return CString(buffer.data(), copied);
}

int CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  const int length = GetWindowTextLength();
  std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
  // As the control limits the range to the text, a buffer for the whole text fits any nFirst and
  // nLast; an nLast of -1 reads to the end.
  TEXTRANGEA range{{nFirst, nLast}, buffer.data()};
  const auto copied = static_cast<int>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
  refString = CString(buffer.data(), copied);
  return copied;
}
