/*
 * Shows a small popup with the text of whichever registered tool the mouse rests on. The window
 * sees no mouse input of its own for this: callers pass messages in with TTM_RELAYEVENT, MouseAt
 * finds the tool and starts the show timer, OnTimer calls ShowTip, and a second timer takes the
 * tip down. Tracking tips skip the mouse and go straight to ShowTip. m_hover holds the current
 * tool's key across these steps, and Hide needs it to notify the owner. CToolTipCtrl wraps the
 * messages and builds the tool keys.
 */
#include "win/tooltip.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "classic_control.h"
#include "classic_paint.h"
#include "win/textfield.h"

namespace win::classic {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kDefaultInitial = 500;
constexpr int kDefaultAutoPop = 5000;
constexpr int kDefaultReshow = 100;
constexpr int kCursorHeight = 20;  // the tip shows this far below the cursor
constexpr int kTextMargin = 2;
constexpr std::size_t kOldTextBuffer = 80;  // what callers of TTM_GETTEXT without a size provide

// True when just the low 16 bits are set, as with MAKEINTRESOURCE values, and also for null. Such
// a pointer must not be read as a string.
bool IsResourceNumber(LPCSTR text) { return (reinterpret_cast<std::uintptr_t>(text) >> 16) == 0; }

// Identifies a tool; owner and id must both match. For TTF_IDISHWND tools the id is itself a
// window handle.
struct ToolKey {
  HWND owner;
  UINT_PTR id;
  friend bool operator==(const ToolKey&, const ToolKey&) = default;
};

struct Tool {
  ToolKey key;
  UINT flags = 0;
  RECT rect{};
  HINSTANCE instance = nullptr;
  std::optional<std::string> text;  // none: asked of the owner (LPSTR_TEXTCALLBACK)
  LPARAM param = 0;
};

// The callback marker is tested first because it is no readable address. Null or a resource number
// gives an empty text, which shows no tip; that differs from no text at all, which makes TipText
// ask the owner.
std::optional<std::string> TextOf(LPCSTR text) {
  if (text == LPSTR_TEXTCALLBACK) return std::nullopt;
  if (IsResourceNumber(text)) return std::string();
  return std::string(text);
}

Tool ToolFrom(const TOOLINFOA& info) {
  return Tool{{info.hwnd, info.uId}, info.uFlags, info.rect, info.hinst, TextOf(info.lpszText), info.lParam};
}

// Fills a record with a tool; its text goes into the record's buffer (80 bytes) when it has one.
void FillInfo(TOOLINFOA& info, const Tool& tool) {
  // Remembered because the callback marker may replace the pointer below. A caller must therefore
  // compare lpszText with LPSTR_TEXTCALLBACK before reading it.
  LPSTR buffer = info.lpszText;
  info.uFlags = tool.flags;
  info.hwnd = tool.key.owner;
  info.uId = tool.key.id;
  info.rect = tool.rect;
  info.hinst = tool.instance;
  info.lParam = tool.param;
  if (!tool.text)
    info.lpszText = LPSTR_TEXTCALLBACK;
  else if (buffer && buffer != LPSTR_TEXTCALLBACK && !IsResourceNumber(buffer))
    CopyToField(buffer, kOldTextBuffer, *tool.text);
}

class ToolTip final : public ClassicControl {
 public:
  using ClassicControl::ClassicControl;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Cast for every message but dereferenced just in the cases whose lParam is a tool record.
    const auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (message) {
      case TTM_ACTIVATE:
        m_active = wParam != 0;
        if (!m_active) Pop();
        return 0;
      // The delay is a signed 16-bit number, so 0xFFFF arrives as -1 and restores the default.
      case TTM_SETDELAYTIME: SetDelay(wParam, static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)))); return 0;
      case TTM_GETDELAYTIME: return wParam == TTDT_RESHOW ? m_reshow : wParam == TTDT_AUTOPOP ? m_autoPop : m_initial;
      case TTM_ADDTOOL:
        if (!info) return FALSE;
        // Existing tools are not checked for the same key; with duplicates, Find returns the one
        // added first.
        m_tools.push_back(ToolFrom(*info));
        return TRUE;
      case TTM_DELTOOL: DeleteTool(info); return 0;
      case TTM_NEWTOOLRECT:
        if (Tool* tool = Find(info)) tool->rect = info->rect;
        return 0;
      case TTM_GETTOOLINFO: return CopyTool(Find(info), reinterpret_cast<TOOLINFOA*>(lParam));
      case TTM_SETTOOLINFO:
        if (Tool* tool = Find(info)) *tool = ToolFrom(*info);
        return 0;
      case TTM_UPDATETIPTEXT: UpdateText(info); return 0;
      case TTM_GETTEXT: return CopyText(wParam, reinterpret_cast<TOOLINFOA*>(lParam));
      case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(m_tools.size());
      case TTM_ENUMTOOLS:
        return wParam < m_tools.size() ? CopyTool(&m_tools[wParam], reinterpret_cast<TOOLINFOA*>(lParam)) : FALSE;
      case TTM_GETCURRENTTOOL: return CurrentTool(reinterpret_cast<TOOLINFOA*>(lParam));
      case TTM_HITTEST: return HitTest(reinterpret_cast<TTHITTESTINFOA*>(lParam));
      case TTM_RELAYEVENT: Relay(reinterpret_cast<const MSG*>(lParam)); return 0;
      case TTM_WINDOWFROMPOINT:
        return lParam ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<const POINT*>(lParam))) : 0;
      case TTM_TRACKPOSITION: m_trackAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; return 0;
      case TTM_TRACKACTIVATE: Track(wParam != 0, info); return 0;
      case TTM_SETTIPBKCOLOR:
        m_background = static_cast<COLORREF>(wParam);
        Invalidate();
        return 0;
      case TTM_SETTIPTEXTCOLOR:
        m_textColour = static_cast<COLORREF>(wParam);
        Invalidate();
        return 0;
      case TTM_GETTIPBKCOLOR: return m_background;
      case TTM_GETTIPTEXTCOLOR: return m_textColour;
      case TTM_SETMAXTIPWIDTH: return std::exchange(m_maxWidth, static_cast<int>(lParam));
      case TTM_GETMAXTIPWIDTH: return m_maxWidth;
      case TTM_SETMARGIN:
        if (lParam) m_margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
      case TTM_GETMARGIN:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = m_margin;
        return 0;
      case TTM_POP: Pop(); return 0;
      case TTM_UPDATE:
        // Showing again at the same point fetches the text anew and resizes the window to it.
        if (m_shown) ShowTip(m_shownAt);
        return 0;
      case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    PaintScope scope(dc, Font());
    FillBox(dc, client, m_background);
    FrameBox(dc, client, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    // These insets must match what TipSize adds, or the text would be cut off or wrapped
    // differently from how it was measured.
    RECT text{client.left + kTextMargin + m_margin.left, client.top + kTextMargin + m_margin.top,
              client.right - kTextMargin - m_margin.right, client.bottom - kTextMargin - m_margin.bottom};
    PaintText(dc, text, Text(), TextFormat(), m_textColour);
  }

 private:
  // Shared by Paint and TipSize so both lay the text out alike. A maximum width of 0 or more wraps
  // the text; a negative one keeps it on one line.
  UINT TextFormat() const {
    const UINT prefix = (Style() & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    return prefix | DT_LEFT | (m_maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE);
  }

  // The pointer leads into m_tools and holds only until a tool is added or removed.
  Tool* Find(const TOOLINFOA* info) {
    if (!info) return nullptr;
    const ToolKey key{info->hwnd, info->uId};
    const auto it = std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& tool) { return tool.key == key; });
    return it == m_tools.end() ? nullptr : &*it;
  }

  // The hovered tool is kept as a key and looked up on each use, because the vector may move its
  // tools, or lose this one, while a timer runs. Null means no key or no such tool any more.
  Tool* FindKey(const std::optional<ToolKey>& key) {
    if (!key) return nullptr;
    TOOLINFOA info{};
    info.hwnd = key->owner;
    info.uId = key->id;
    return Find(&info);
  }

  void DeleteTool(const TOOLINFOA* info) {
    const Tool* tool = Find(info);
    if (!tool) return;
    // Must come before the erase: Hide looks the tool up to send its owner TTN_POP. It also
    // cancels a tip still waiting for its timer.
    if (m_hover == tool->key) Pop();
    m_tools.erase(m_tools.begin() + (tool - m_tools.data()));
  }

  static LRESULT CopyTool(const Tool* tool, TOOLINFOA* info) {
    if (!tool || !info) return FALSE;
    FillInfo(*info, *tool);
    return TRUE;
  }

  void UpdateText(const TOOLINFOA* info) {
    Tool* tool = Find(info);
    if (!tool) return;
    tool->text = TextOf(info->lpszText);
    if (m_shown && m_hover == tool->key) ShowTip(m_shownAt);
  }

  LRESULT CopyText(WPARAM size, TOOLINFOA* info) {
    Tool* tool = Find(info);
    if (!tool || !info->lpszText || IsResourceNumber(info->lpszText)) return 0;
    // A size of 0 means a caller from the convention without sizes, so no more than 80 bytes are
    // assumed. TipText may ask the owner, so a callback tool yields real text here, not the
    // marker.
    CopyToField(info->lpszText, size ? size : kOldTextBuffer, TipText(*tool));
    return 0;
  }

  LRESULT CurrentTool(TOOLINFOA* info) {
    // A tool still waiting for its timer does not count as current. The record may be null when
    // the caller just wants to know whether a tip shows.
    const Tool* tool = m_shown ? FindKey(m_hover) : nullptr;
    if (!tool) return FALSE;
    if (info) FillInfo(*info, *tool);
    return TRUE;
  }

  // The tool of a window at a point of its client area.
  Tool* ToolAt(HWND window, POINT point) {
    for (Tool& tool : m_tools) {
      // Such a tool covers its whole window and its rectangle is ignored. The others match by
      // owner and client rectangle. Where tools overlap, the one added first wins.
      if (tool.flags & TTF_IDISHWND) {
        if (reinterpret_cast<HWND>(tool.key.id) == window) return &tool;
      } else if (tool.key.owner == window && PtInRect(&tool.rect, point)) {
        return &tool;
      }
    }
    return nullptr;
  }

  LRESULT HitTest(TTHITTESTINFOA* hit) {
    const Tool* tool = hit ? ToolAt(hit->hwnd, hit->pt) : nullptr;
    if (!tool) return FALSE;
    // Cleared so that FillInfo does not take whatever pointer the caller left there for a text
    // buffer.
    hit->ti.lpszText = nullptr;
    FillInfo(hit->ti, *tool);
    return TRUE;
  }

  // The tool's text now: its own, or the owner's answer to TTN_GETDISPINFO (kept with TTF_DI_SETITEM).
  std::string TipText(Tool& tool) {
    if (tool.text) return *tool.text;
    NMTTDISPINFOA info{};
    info.hdr = NMHDR{Hwnd(), tool.key.id, TTN_GETDISPINFO};
    info.hinst = tool.instance;
    info.uFlags = tool.flags;
    info.lParam = tool.param;
    // SendMessage returns only after the owner has answered, so the record can live on the stack.
    SendMessageA(tool.key.owner, WM_NOTIFY, tool.key.id, reinterpret_cast<LPARAM>(&info));
    std::string text;
    // The owner may answer with a pointer of its own or by filling szText, which counts only while
    // lpszText is still null. A resource number or the callback marker yields an empty text.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK && !IsResourceNumber(info.lpszText))
      text = info.lpszText;
    else if (!info.lpszText)
      text = FieldText(info.szText);
    // From now on the tool has its own text and the owner is not asked again.
    if (info.uFlags & TTF_DI_SETITEM) tool.text = text;
    return text;
  }

  void NotifyOwner(const Tool& tool, UINT code) const {
    NMHDR header{Hwnd(), tool.key.id, code};
    SendMessageA(tool.key.owner, WM_NOTIFY, tool.key.id, reinterpret_cast<LPARAM>(&header));
  }

  void Relay(const MSG* msg) {
    if (!msg || !m_active) return;
    const POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    switch (msg->message) {
      case WM_MOUSEMOVE: return MouseAt(msg->hwnd, point);
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      // A press hides the tip but keeps m_hover, so further moves over the same tool end early in
      // MouseAt and do not bring it back. The mouse has to leave the tool first. Pop, used for
      // WM_MOUSELEAVE, forgets the tool.
      case WM_RBUTTONDBLCLK: KillTimer(Hwnd(), kShowTimer); return Hide();
      case WM_MOUSELEAVE: Pop(); return;
      default: return;
    }
  }

  void MouseAt(HWND window, POINT point) {
    const Tool* tool = ToolAt(window, point);
    const std::optional<ToolKey> key = tool ? std::optional<ToolKey>(tool->key) : std::nullopt;
    // Updated before the early return below, so the tip appears where the mouse is when the timer
    // fires, not where it entered the tool. Screen coordinates are needed to place the popup.
    m_cursor = point;
    ClientToScreen(window, &m_cursor);
    if (key == m_hover) return;
    // The old tool's tip must go before m_hover changes, or TTN_POP would reach the new tool's
    // owner.
    Pop();
    m_hover = key;
    if (key) SetTimer(Hwnd(), kShowTimer, static_cast<UINT>(m_initial), nullptr);
  }

  void OnTimer(UINT_PTR timer) {
    // Windows timers repeat until killed; each of these is meant to fire once.
    KillTimer(Hwnd(), timer);
    if (timer == kPopTimer) return Pop();
    // Checked again because a timer message already queued survives KillTimer, and the tool may
    // have been deleted or the control switched off meanwhile.
    if (timer == kShowTimer && m_active && FindKey(m_hover)) ShowTip(POINT{m_cursor.x, m_cursor.y + kCursorHeight});
  }

  SIZE TipSize(const std::string& text) const {
    const int lineHeight = TextHeight();
    // With DT_CALCRECT, DrawText draws nothing and adjusts this rectangle: wrapped text grows
    // downwards within the given width, a single line sets its own width. A line of 100 by 13 with
    // no extra margins gives a window of 104 by 17.
    RECT bounds{0, 0, m_maxWidth >= 0 ? m_maxWidth : TextWidth(text), lineHeight};
    HDC dc = GetDC(nullptr);
    // Measured with the font Paint uses; the DC's own font goes back before the DC is released.
    HGDIOBJ previous = SelectObject(dc, Font());
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &bounds, TextFormat() | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    const int frame = 2 * kTextMargin;
    return SIZE{bounds.right - bounds.left + frame + m_margin.left + m_margin.right,
                std::max<LONG>(bounds.bottom - bounds.top, lineHeight) + frame + m_margin.top + m_margin.bottom};
  }

  // Shows the hovered tool's text at a screen point; a tool without text shows nothing.
  void ShowTip(POINT at) {
    Tool* tool = FindKey(m_hover);
    if (!tool) return;
    const std::string text = TipText(*tool);
    if (text.empty()) return Hide();
    // Paint reads the window text, so it has to be stored before the window is shown.
    StoreText(text);
    m_shownAt = at;
    const SIZE size = TipSize(text);
    // Showing without activation leaves the focus in the window the user is working with.
    SetWindowPos(Hwnd(), HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    // Sent just when the tip appears; refreshing a visible tip sends nothing.
    if (!m_shown) NotifyOwner(*tool, TTN_SHOW);
    m_shown = true;
    // Setting a timer that is already running restarts it, so a refreshed tip stays for the full
    // time again. Tracking tips remain until told to go.
    if (!(tool->flags & TTF_TRACK)) SetTimer(Hwnd(), kPopTimer, static_cast<UINT>(m_autoPop), nullptr);
  }

  // Any earlier tip is taken down first, with its TTN_POP. The tip shows at the point last stored
  // by TTM_TRACKPOSITION, so that message has to come before this one.
  void Track(bool on, const TOOLINFOA* info) {
    Pop();
    const Tool* tool = on ? Find(info) : nullptr;
    if (!tool) return;
    m_hover = tool->key;
    ShowTip(m_trackAt);
  }

  void Hide() {
    KillTimer(Hwnd(), kPopTimer);
    if (!m_shown) return;
    // Cleared before the owner is notified, so if its handler leads back into Hide, the check
    // above ends that call.
    m_shown = false;
    ShowWindow(Hwnd(), SW_HIDE);
    if (const Tool* tool = FindKey(m_hover)) NotifyOwner(*tool, TTN_POP);
  }

  // Hides the tip and forgets the tool under the mouse, so the next move onto a tool starts over.
  void Pop() {
    // The order matters: Hide still needs m_hover to find the owner, so the key is cleared last.
    KillTimer(Hwnd(), kShowTimer);
    Hide();
    m_hover.reset();
  }

  // A negative delay restores the default. The remaining case sets all three from one number: 500
  // gives 500 to show, 5000 until the tip goes and 100 to reshow, the same as the defaults.
  void SetDelay(WPARAM which, int milliseconds) {
    const bool reset = milliseconds < 0;
    switch (which) {
      case TTDT_INITIAL: m_initial = reset ? kDefaultInitial : milliseconds; break;
      case TTDT_AUTOPOP: m_autoPop = reset ? kDefaultAutoPop : milliseconds; break;
      case TTDT_RESHOW: m_reshow = reset ? kDefaultReshow : milliseconds; break;
      default:
        m_initial = reset ? kDefaultInitial : milliseconds;
        m_autoPop = reset ? kDefaultAutoPop : 10 * milliseconds;
        m_reshow = reset ? kDefaultReshow : milliseconds / 5;
        break;
    }
  }

  std::vector<Tool> m_tools;
  std::optional<ToolKey> m_hover;  // the tool under the mouse, waiting to show or shown
  bool m_shown = false;
  bool m_active = true;
  POINT m_cursor{};  // where the mouse last was, on the screen
  POINT m_trackAt{};
  POINT m_shownAt{};  // where the tip shows, on the screen
  int m_initial = kDefaultInitial;
  int m_autoPop = kDefaultAutoPop;
  int m_reshow = kDefaultReshow;
  // Negative: no limit, text on a single line.
  int m_maxWidth = -1;
  RECT m_margin{};
  COLORREF m_background = GetSysColor(COLOR_INFOBK);
  COLORREF m_textColour = GetSysColor(COLOR_INFOTEXT);
};

}  // namespace

void RegisterToolTipClass() { RegisterClassic<ToolTip>(TOOLTIPS_CLASSA); }

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  // Created with no size; ShowTip gives the window its place and size each time.
  return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, RECT{0, 0, 0, 0}, pParentWnd, 0);
}

// Builds the key the wrapper's methods use to name a tool. Id 0 makes the whole window the tool,
// owned by its parent, or by itself when it has none; any other id names an area inside the
// window. For id 0 the key depends on the parent, so a window given a new parent no longer matches
// the tool added earlier.
TOOLINFO CToolTipCtrl::ToolOf(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO info{};
  info.cbSize = sizeof(info);
  HWND window = pWnd ? pWnd->m_hWnd : nullptr;
  if (nIDTool == 0) {
    info.hwnd = ::GetParent(window) ? ::GetParent(window) : window;
    info.uId = reinterpret_cast<UINT_PTR>(window);
    info.uFlags = TTF_IDISHWND;
  } else {
    info.hwnd = window;
    info.uId = nIDTool;
  }
  return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd) return FALSE;
  TOOLINFO info = ToolOf(pWnd, nIDTool);
  // Without a rectangle, a tool with a nonzero id has an empty area that no point hits until
  // SetToolRect gives it one. With id 0 the rectangle plays no part.
  if (lpRectTool) info.rect = *lpRectTool;
  // The control copies the text, so it need not outlive the call. LPSTR_TEXTCALLBACK may be passed
  // to have the owner asked each time.
  info.lpszText = const_cast<LPSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO info = ToolOf(pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO info = ToolOf(pWnd, nIDTool);
  info.lpszText = const_cast<LPSTR>(lpszText);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  constexpr int kBuffer = 1024;
  TOOLINFO info = ToolOf(pWnd, nIDTool);
  info.lpszText = str.GetBufferSetLength(kBuffer);
  // An unknown tool leaves the buffer unwritten, and ReleaseBuffer measures up to the terminator,
  // so the text must start out empty.
  info.lpszText[0] = '\0';
  SendMessage(TTM_GETTEXT, kBuffer, reinterpret_cast<LPARAM>(&info));
  str.ReleaseBuffer();
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO* pToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  if (!pToolInfo) return FALSE;
  // Saved because the next assignment clears the whole record. When set, the buffer must hold 80
  // bytes, the limit FillInfo copies by.
  LPSTR buffer = pToolInfo->lpszText;
  *pToolInfo = ToolOf(pWnd, nIDTool);
  pToolInfo->lpszText = buffer;
  return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(pToolInfo)));
}

// Moves the area of a tool already added; the control ignores a key it does not know.
void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  if (!lpRect) return;
  TOOLINFO info = ToolOf(pWnd, nIDTool);
  info.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&info));
}
