/*
 * Keeps a short list of received marquees and scrolls one at a time on a child bar. AddMessage
 * puts a new text at the front and restarts the rotation timer; each tick moves m_nCurrent on or
 * back to 0 and colours the bar again by that entry's age. Marquee text reaches the bar through
 * ShowText, where MakeTickerText strips it, so the entries keep the raw text.
 */
#include "ticker/ZylQorRollWnd.h"

#include <ctime>

#include "core/TickerraSettings.h"
#include "ticker/TickerText.h"
#include "win/clock.h"
#include "win/static.h"

namespace {

constexpr int kFontPointSize = 160;  // tenths of a point: 16 points
constexpr char kTickerFontFace[] = "Fixedsys";
constexpr char kBarCaption[] = "信息滚动";
constexpr int kRollStep = 1;
constexpr int kRollElapseMs = 30;

// The local time of the platform clock, secondsAgo seconds back, as the marquees' time texts are written.
CString LocalTimeText(int secondsAgo) {
  const std::time_t time = win::CurrentClock().TimeOfDay() - secondsAgo;
  std::tm local{};
  char text[32] = "";
  if (!::localtime_r(&time, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S.000", &local) == 0) {
    return {};
  }
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CZylQorRollWnd, CZylWnd)

BEGIN_MESSAGE_MAP(CZylQorRollWnd, CZylWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CZylQorRollWnd::CZylQorRollWnd() = default;
CZylQorRollWnd::~CZylQorRollWnd() = default;

int CZylQorRollWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CZylWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_font.CreatePointFont(kFontPointSize, kTickerFontFace);
  SetFont(&m_font);
  CRect client;
  GetClientRect(&client);
  if (!m_bar.Create(kBarCaption, WS_CHILD | WS_VISIBLE | SS_NOTIFY, client, this, kBarId)) return -1;
  m_bar.SetFont(&m_font);
  m_bar.SetRollDirection(CZylBarStatic::kRollLeft);
  m_bar.SetTextColor(kOldColor);
  m_bar.SetBkColor(kBackColor);
  m_nWidth = client.Width();
  return 0;
}

void CZylQorRollWnd::OnDestroy() {
  KillTimer(kRotationTimerId);
  if (m_bWritesWidth) tickerra::WriteTickerWidth(m_nWidth);
  CZylWnd::OnDestroy();
}

void CZylQorRollWnd::OnSize(UINT nType, int cx, int cy) {
  if (m_bar.GetSafeHwnd()) m_bar.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
  m_nWidth = cx;
  CZylWnd::OnSize(nType, cx, cy);
}

void CZylQorRollWnd::ClearEntries() {
  m_entries = {};
  m_nCurrent = 0;
  if (!GetSafeHwnd()) return;
  KillTimer(kRotationTimerId);
  if (m_bar.GetSafeHwnd()) {
    m_bar.SetWindowText(kBarCaption);
    m_bar.SetTextColor(kOldColor);
  }
}

void CZylQorRollWnd::AddMessage(LPCSTR text, LPCSTR time) {
  if (!m_bar.GetSafeHwnd()) return;
  const CString message = text;
  if (message != m_entries[0].text) {
    // Runs from the back, so each entry is copied before it is overwritten; the oldest one drops
    // out.
    for (int i = kEntryCount - 1; i > 0; --i) m_entries[i] = m_entries[i - 1];
    m_entries[0] = {message, time};
    ColourByTime(m_entries[0].time);
  }
  ShowText(message);
  m_nCurrent = 0;
  SetTimer(kRotationTimerId, kRotationMs, nullptr);
}

void CZylQorRollWnd::ShowText(const CString& text) {
  const TickerText shown = MakeTickerText(text);
  m_bar.SetLink(shown.link);
  m_bar.SetOneText(nullptr, shown.text, TRUE);
  m_bar.BeginRoll(kRollStep, kRollElapseMs);
}

void CZylQorRollWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRotationTimerId) {
    const int next = m_nCurrent + 1;
    // With a limit of 3 and two stored texts the order is 0, 1, 0, 1, as the empty entry 2 ends
    // the round. With a limit of 1 nothing is shown again and the scrolling isn't restarted; only
    // the colour is refreshed.
    if (next < m_nRotationLimit && next < kEntryCount && !m_entries[next].text.IsEmpty()) {
      ShowEntry(next);
    } else if (m_nCurrent != 0) {
      ShowEntry(0);
    }
    ColourByTime(m_entries[m_nCurrent].time);
  }
  CZylWnd::OnTimer(nIDEvent);
}

void CZylQorRollWnd::ShowEntry(int index) {
  m_nCurrent = index;
  ShowText(m_entries[index].text);
}

void CZylQorRollWnd::ColourByTime(const CString& time) {
  // Comparing as text works because the fields have fixed widths and run from year to second. At
  // 12:00:00 the bound is 11:30:00.000, so a marquee of exactly that time is already old.
  m_bar.SetTextColor(time > LocalTimeText(kFreshSeconds) ? kFreshColor : kOldColor);
}
