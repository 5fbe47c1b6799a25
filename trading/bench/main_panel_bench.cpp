// The main panel's paint over 20 window sizes, as a resize repaints it: the layout fits the cell font from the
// menu font's size down on every paint.  Beside it, in the same run, the same 22 cells and labels drawn on the
// same window at the same sizes in one fixed font and a fixed grid.  A resize should stay smooth: the panel
// within 2 times the fixed drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "road/KestroFunView.h"
#include "session/ZylWnd_TreeGroup.h"
#include "tradectrl/TradeCtrl.h"
#include "windows/KestroNumberedPanel.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylDraw.h"
#include "zylfc/ZylResource.h"

namespace {

using namespace kestro;

constexpr int kConnectId = 5;
constexpr int kSizes = 20;

CSize SizeAt(int i) { return CSize(360 + 24 * i, 220 + 17 * i); }

// The trading control as far as the panel asks it: the login's function list offers margin trading and
// market orders.
class OfferingControl : public CZylResource {
 public:
  LONG ResourceData(int code, WPARAM wParam, LPARAM, char* buffer, int length, char**) override {
    if (code != tradectrl::kRead) return 0;
    const auto* block = reinterpret_cast<const tagTradeReadReq*>(wParam);
    if (block->nRequestCode != tradectrl::kLogin || block->nSet != 2) return 0;
    if (!buffer) return std::size(kOffered);
    const int copied = std::min(length, static_cast<int>(std::size(kOffered)));
    std::memcpy(buffer, kOffered, sizeof(int) * static_cast<std::size_t>(copied));
    return copied;
  }

 private:
  static constexpr int kOffered[] = {1050, 1012};
};

// A function view with a logged-in session offering every function and the news template: its main panel
// shows all 22 cells.
class MainPanelScene {
 public:
  MainPanelScene() {
    CZylDataChannelCtrl::RegistZylExtResource(4599, CKestro_TradeCtrl::kModuleName, "", RUNTIME_CLASS(CZylResource));
    zylfc::AttachResourceObject(CKestro_TradeCtrl::kModuleName, &m_control);
    m_host.RegistZylWndTemplate(48000, 0, "TyrnWnd", "窗口", "", RUNTIME_CLASS(CWnd), 0);
    m_view = std::make_unique<CKestro_FunView>();  // finds the control when made
    m_view->CreateEx(0, nullptr, "view", WS_POPUP, RECT{0, 0, 900, 600}, nullptr, 0);
    m_session.SetFunView(m_view.get());
    m_session.AddConnectID(kConnectId);
    m_view->m_pCurSession = &m_session;
    m_session.m_nNextWndType = 3;
    m_view->SetZylWndDockMode(3);
    POSITION pos = m_view->GetFirstZylMiniDockPosition();
    m_panel = pos ? dynamic_cast<CZylWnd_MainFun*>(m_view->GetNextZylMiniDock(pos)->pWnd) : nullptr;
  }
  ~MainPanelScene() {
    m_view->DestroyWindow();
    zylfc::UnregisterResource(CKestro_TradeCtrl::kModuleName);
  }
  CZylWnd_MainFun* Panel() const { return m_panel; }

 private:
  OfferingControl m_control;
  CZylResource m_host;
  std::unique_ptr<CKestro_FunView> m_view;
  CZylWnd_TreeGroup m_session;
  CZylWnd_MainFun* m_panel = nullptr;
};

MainPanelScene& Scene() {
  static MainPanelScene scene;
  return scene;
}

void BM_MainPanelPaintWithFontFitting(benchmark::State& state) {
  CZylWnd_MainFun* panel = Scene().Panel();
  if (!panel || panel->ItemCount() != 22) {
    state.SkipWithError("the main panel has not its 22 cells");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kSizes; ++i) {
      const CSize size = SizeAt(i);
      panel->MoveWindow(0, 0, size.cx, size.cy, FALSE);
      CClientDC dc(panel);
      panel->Draw(&dc, -2);
    }
  }
}
BENCHMARK(BM_MainPanelPaintWithFontFitting);

void BM_FixedFontCells(benchmark::State& state) {
  CZylWnd_MainFun* panel = Scene().Panel();
  if (!panel) {
    state.SkipWithError("no main panel");
    return;
  }
  std::vector<std::string> labels;
  for (int i = 0; i < panel->ItemCount(); ++i) labels.push_back(panel->ItemLabel(i));
  CFont font;
  font.CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, "宋体");
  const COLORREF top = CZylResource::GetFrameColor(kZylFrameGradient, 0);
  const COLORREF bottom = CZylResource::GetFrameColor(kZylFrameGradient, 1);
  for (auto _ : state) {
    for (int i = 0; i < kSizes; ++i) {
      const CSize size = SizeAt(i);
      panel->MoveWindow(0, 0, size.cx, size.cy, FALSE);
      CClientDC dc(panel);
      CZylDraw::draw_GradientFillNS(&dc, RECT{0, 0, size.cx, size.cy}, -1, top, bottom);
      CFont* previous = dc.SelectObject(&font);
      for (std::size_t k = 0; k < labels.size(); ++k) {
        const int left = 20 + static_cast<int>(k / 8) * 160;
        const int cellTop = 20 + static_cast<int>(k % 8) * 28;
        CRect cell(left, cellTop, left + 150, cellTop + 22);
        CZylDraw::draw_GradientFillNS(&dc, cell, -1, top, bottom);
        CZylDraw::draw_RectangleBorder(&dc, cell, 0x808040, 0, 1);
        cell.DeflateRect(12, 5, 2, 1);
        dc.DrawText(labels[k], &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      }
      dc.SelectObject(previous);
    }
  }
}
BENCHMARK(BM_FixedFontCells);

}  // namespace
