// Drag and drop between the host's windows (CZylDataChannelCtrl::BeginZylDrag and its virtuals), and the
// host's tool tips (SetToolTipInfo).
#include <memory>
#include <string_view>

#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "win/wnd.h"

namespace {

// The drag going on: a hidden window holding the mouse capture hears the moves and the release.
class DragTracker : public CWnd {
 public:
  // The source pointer is kept for the whole drag and handed to the targets, so the source must
  // outlive the tracker.
  DragTracker(CZylDataChannelCtrl* source, int kind, LPARAM data) : m_source(source), m_kind(kind), m_data(data) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_MOUSEMOVE: Over(PointOf(lParam)); return 0;
      case WM_LBUTTONUP: Drop(PointOf(lParam)); return 0;
      case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the drag without a drop. ReleaseCapture in End
        // sends this message as well, and m_ending keeps that from ending the drag a second time.
        if (!m_ending) End();
        return 0;
      default: return CWnd::WindowProc(message, wParam, lParam);
    }
  }
  void PostNcDestroy() override;

 private:
  struct Target {
    CZylDataChannelCtrl* channel = nullptr;
    CPoint point;  // in the target's client coordinates
  };

  CPoint PointOf(LPARAM lParam) const {
    // Captured mouse messages count from the hidden window's client corner and can be negative, so
    // the coordinates are read as signed and turned into screen coordinates.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ClientToScreen(&point);
    return point;
  }

  // The channel object of the window under the screen point, or of its nearest parent that has one.
  static Target TargetAt(CPoint screen) {
    for (HWND hwnd = ::WindowFromPoint(screen); hwnd; hwnd = ::GetParent(hwnd)) {
      // Only windows with a permanent CWnd can be cast to a channel; for others the pointer is
      // null, the cast gives null and the walk goes on to the parent.
      CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
      if (auto* channel = dynamic_cast<CZylDataChannelCtrl*>(wnd)) {
        CPoint local = screen;
        wnd->ScreenToClient(&local);
        return {channel, local};
      }
    }
    return {};
  }

  int Over(CPoint screen) {
    const Target target = TargetAt(screen);
    return target.channel ? target.channel->OnDragDropOver(m_kind, m_source, m_data, target.point) : 0;
  }

  void Drop(CPoint screen) {
    const Target target = TargetAt(screen);
    // Set before the target is called: a target that takes the capture, for instance by opening a
    // message box, would otherwise destroy the tracker in the middle of Drop.
    m_ending = true;
    // The target is asked again at the release point, since that may differ from the last move; an
    // answer of 0 refuses the drop.
    if (target.channel && target.channel->OnDragDropOver(m_kind, m_source, m_data, target.point))
      target.channel->OnDragDrop(m_kind, m_source, m_data, target.point);
    End();
  }

  void End() {
    m_ending = true;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    DestroyWindow();
  }

  CZylDataChannelCtrl* m_source;
  int m_kind;
  LPARAM m_data;
  bool m_ending = false;
};

DragTracker* g_drag = nullptr;  // the user-interface thread's

void DragTracker::PostNcDestroy() {
  g_drag = nullptr;
  // Must stay the last step, as no member may be touched afterwards. g_drag is cleared first so
  // that a new drag can begin.
  delete this;
}

// "#Title#title#Title#body" or the body alone.
std::pair<std::string, std::string> SplitTip(std::string_view text) {
  // The mark is 7 characters long. In "#Title#Save#Title#Writes the file" the second mark is found
  // at 11, so the title is "Save" and the body starts at 18. Without a second mark, "#Title#Save"
  // gives an empty title and the body "Save".
  constexpr std::string_view kMark = "#Title#";
  if (!text.starts_with(kMark)) return {{}, std::string(text)};
  const std::size_t end = text.find(kMark, kMark.size());
  if (end == std::string_view::npos) return {{}, std::string(text.substr(kMark.size()))};
  return {std::string(text.substr(kMark.size(), end - kMark.size())), std::string(text.substr(end + kMark.size()))};
}

}  // namespace

CWnd* CZylDataChannelCtrl::GetChannelWnd() { return dynamic_cast<CWnd*>(this); }

BOOL CZylDataChannelCtrl::BeginZylDrag(int kind, LPARAM data, const RECT&, LPCSTR) {
  CWnd* source = GetChannelWnd();
  // One drag runs at a time, and the source needs a live window of its own.
  if (g_drag || !source || !source->GetSafeHwnd()) return FALSE;
  auto tracker = std::make_unique<DragTracker>(this, kind, data);
  if (!tracker->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0)) return FALSE;
  g_drag = tracker.release();  // deletes itself when its window goes
  g_drag->SetCapture();
  return TRUE;
}

int CZylDataChannelCtrl::OnDrag(CPoint) { return 0; }

// The default answer of 0 refuses the drop, so a channel has to override this to become a target.
int CZylDataChannelCtrl::OnDragDropOver(int, CZylDataChannelCtrl*, LPARAM, CPoint) { return 0; }

int CZylDataChannelCtrl::OnDragDrop(int, CZylDataChannelCtrl*, LPARAM, CPoint) { return 0; }

void CZylDataChannelCtrl::SetToolTipInfo(LPCSTR text, const RECT& rect, int number) {
  SetToolTipInfo(GetChannelWnd(), rect, text, number);
}

void CZylDataChannelCtrl::SetToolTipInfo(CWnd* window, const RECT& rect, LPCSTR text, int number) {
  auto [title, body] = SplitTip(text ? text : "");
  zylfc::SetCurrentToolTip({window ? window->GetSafeHwnd() : nullptr, rect, std::move(title), std::move(body), number});
}
