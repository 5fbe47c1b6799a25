#include "vandcore/SynchChartView.h"

#include "win/gdi_classes.h"

namespace vandcore {
namespace {

constexpr int kMargin = 4;
constexpr int kLineHeight = 16;

}  // namespace

IMPLEMENT_DYNCREATE(CZylSynchChartView, CWnd)

BEGIN_MESSAGE_MAP(CZylSynchChartView, CWnd)
ON_MESSAGE(kChartCommandMessage, &CZylSynchChartView::OnChartCommand)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

LRESULT CZylSynchChartView::SendChartCommand(LPCSTR command, LPARAM value) {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent) return 0;
  return parent->SendMessage(kChartCommandMessage, reinterpret_cast<WPARAM>(command), value);
}

LRESULT CZylSynchChartView::OnChartCommand(WPARAM wParam, LPARAM lParam) {
  const auto* command = reinterpret_cast<LPCSTR>(wParam);
  m_received.push_back({command ? command : "", lParam});
  Invalidate();
  return 1;
}

BOOL CZylSynchChartView::OnEraseBkgnd(CDC*) { return TRUE; }

// A dark chart area with the commands received so far, newest at the bottom.
void CZylSynchChartView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 0));
  dc.TextOut(kMargin, kMargin, "同步解盘");
  dc.SetTextColor(RGB(192, 192, 192));
  const int shown = std::max(0, (client.Height() - kMargin) / kLineHeight - 1);
  const std::size_t first = m_received.size() > static_cast<std::size_t>(shown) ? m_received.size() - shown : 0;
  int y = kMargin + kLineHeight;
  for (std::size_t i = first; i < m_received.size(); ++i, y += kLineHeight)
    dc.TextOut(kMargin, y, m_received[i].command + " " + std::to_string(m_received[i].value));
}

}  // namespace vandcore
