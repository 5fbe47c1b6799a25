/*
 * Implements the progress bar as a window class of its own, with the CWnd wrapper that talks to it
 * in PBM_ messages. Messages change the range, position, step or colours kept in the control, and
 * Paint derives the filled part from them. SetRange, MoveTo and Step each leave the position
 * within the range, which Paint relies on. The class has to be registered before
 * CProgressCtrl::Create can make a window of it.
 */
#include "win/progress.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "classic_control.h"
#include "classic_paint.h"

namespace win::classic {
namespace {

constexpr int kNormalState = 1;  // PBST_NORMAL

// The old range is answered in two 16-bit halves, so larger limits lose their upper bits: a high
// of 70000 comes back as 4464. PBM_GETRANGE gives the full values.
LRESULT RangeAnswer(int low, int high) {
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
}

class Progress final : public ClassicControl {
 public:
  using ClassicControl::ClassicControl;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The cast keeps the sign, so a PBM_DELTAPOS of -5 moves the bar back by 5.
    const auto value = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case PBM_SETRANGE:
        // This message packs both limits into lParam as unsigned words, 0 to 65535; PBM_SETRANGE32
        // carries full integers.
        return SetRange(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      case PBM_SETRANGE32: return SetRange(value, static_cast<int>(lParam));
      case PBM_GETRANGE:
        // The record is optional. The return value holds just one limit, the low one if wParam is
        // nonzero.
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) *range = PBRANGE{m_low, m_high};
        return wParam ? m_low : m_high;
      case PBM_SETPOS: return MoveTo(value);
      // The sum is made in 64 bits, so a large delta is clamped to the range instead of
      // overflowing.
      case PBM_DELTAPOS: return MoveTo(static_cast<long long>(m_pos) + value);
      case PBM_GETPOS: return m_pos;
      case PBM_SETSTEP: return std::exchange(m_step, value);
      case PBM_GETSTEP: return m_step;
      case PBM_STEPIT: return Step();
      case PBM_SETBARCOLOR: Invalidate(); return std::exchange(m_bar, static_cast<COLORREF>(lParam));
      case PBM_GETBARCOLOR: return m_bar;
      case PBM_SETBKCOLOR: Invalidate(); return std::exchange(m_background, static_cast<COLORREF>(lParam));
      case PBM_GETBKCOLOR: return m_background;
      case PBM_SETMARQUEE: return TRUE;
      case PBM_SETSTATE: return std::exchange(m_state, value);
      case PBM_GETSTATE: return m_state;
      default: return ClassicControl::OnMessage(message, wParam, lParam);
    }
  }

  void Paint(HDC dc, const RECT& client) override {
    const RECT inside = PaintEdge(dc, client, Edge::Sunken);
    FillBox(dc, inside, m_background == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : m_background);
    const long long span = static_cast<long long>(m_high) - m_low;
    // An empty or reversed range shows the background alone; this also keeps the divisions below
    // from dividing by zero.
    if (span <= 0) return;
    const long long done = static_cast<long long>(m_pos) - m_low;
    RECT filled = inside;
    // A vertical bar fills from the bottom up, a horizontal one from the left. With range 0 to
    // 100, position 30 and an inside from 2 to 202, the right edge is 2 + 200 * 30 / 100 = 62.
    if (Style() & PBS_VERTICAL)
      filled.top = static_cast<LONG>(inside.bottom - (inside.bottom - inside.top) * done / span);
    else
      filled.right = static_cast<LONG>(inside.left + (inside.right - inside.left) * done / span);
    FillBox(dc, filled, m_bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : m_bar);
  }

 private:
  // The range may be set with low above high, and std::clamp needs its bounds in order, so the
  // position is checked against these two.
  int Lowest() const { return std::min(m_low, m_high); }
  int Highest() const { return std::max(m_low, m_high); }

  LRESULT SetRange(int low, int high) {
    const LRESULT previous = RangeAnswer(m_low, m_high);
    m_low = low;
    m_high = high;
    // A position outside the new range is pulled to the nearer end: 80 becomes 50 when the range
    // shrinks to 0 to 50.
    m_pos = std::clamp(m_pos, Lowest(), Highest());
    Invalidate();
    return previous;
  }

  LRESULT MoveTo(long long position) {
    const int previous = m_pos;
    m_pos = static_cast<int>(std::clamp<long long>(position, Lowest(), Highest()));
    Invalidate();
    return previous;
  }

  // One step; a bar that passes an end starts over from the other.
  LRESULT Step() {
    const int previous = m_pos;
    const long long span = static_cast<long long>(Highest()) - Lowest();
    long long position = static_cast<long long>(m_pos) + m_step;
    // An empty range has to be caught before the remainders. In 0 to 100, a step of 10 from 95
    // gives 105 and wraps to 5, and a step of -10 from 5 gives -5 and wraps to 95. Landing exactly
    // on 100 stays there, so a full bar is seen before the next step starts over.
    if (span == 0)
      position = Lowest();
    else if (position > Highest())
      position = Lowest() + (position - Highest()) % span;
    else if (position < Lowest())
      position = Highest() - (Lowest() - position) % span;
    m_pos = static_cast<int>(position);
    Invalidate();
    return previous;
  }

  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
  int m_state = kNormalState;
  COLORREF m_bar = CLR_DEFAULT;
  COLORREF m_background = CLR_DEFAULT;
};

}  // namespace

void RegisterProgressClass() { RegisterClassic<Progress>(PROGRESS_CLASSA); }

}  // namespace win::classic

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  PBRANGE range{};
  // Both limits come back through the record. The return value, which holds only one of them, is
  // ignored.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  nLower = range.iLow;
  nUpper = range.iHigh;
}
