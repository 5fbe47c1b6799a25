/*
 * Registers the chart's dock view with the host and tells the recording base class where this
 * module's calls carry their menu or their stock texts. OnInitResource keeps the created view in
 * m_chartView, while the two overrides only interpret arguments.
 */
#include "vandcore/ZylVandChart.h"

#include "win/textfield.h"

namespace vandcore {
namespace {

// Where the host first places the chart's dock view, and its dock style (a docked, captioned view).
constexpr RECT kChartViewRect = {0, 0, 640, 400};
constexpr DWORD kChartViewStyle = 0x80000001;

constexpr int kFillQuoteMonitorMenu = 0x70002016;
constexpr int kFillQuoteAlarmMenu = 0x70002018;
constexpr int kFillChartPopup = 0x10000029;

}  // namespace

IMPLEMENT_DYNCREATE(CZylVandChart, CZylRecordingResource)

CZylVandChart::CZylVandChart() : CZylRecordingResource(kZylVandChartName) {}

int CZylVandChart::OnInitResource() {
  const ZylDockView* dockView =
      LoadDockView(kChartViewCaption, kChartViewCaption, kChartViewStyle, kChartViewId, 0, kChartViewRect,
                   RUNTIME_CLASS(CZylVandChartView), nullptr, 0, 1, 1, 0, 1, 1);
  // A missing dock view and a view of another class both end as null, which is noted but doesn't
  // fail the initialisation.
  m_chartView = dockView ? dynamic_cast<CZylVandChartView*>(dockView->pView) : nullptr;
  if (!m_chartView) NoteStandIn(kZylVandChartName, "the chart view can't be registered");
  return 1;
}

CMenu* CZylVandChart::MenuOfCall(int code, WPARAM wParam, char* buffer) {
  switch (code) {
    case kFillQuoteMonitorMenu:
    case kFillQuoteAlarmMenu:
      return reinterpret_cast<CMenu*>(wParam);
    case kFillChartPopup:
      // This call passes its menu in the buffer argument, not in wParam.
      return reinterpret_cast<CMenu*>(buffer);
    default:
      return nullptr;
  }
}

std::vector<std::uint8_t> CZylVandChart::RecordOfCall(int code, WPARAM wParam, LPARAM lParam, const char*) {
  if (code != kOpenStockChart) return {};
  const auto text = [](std::uintptr_t address) {
    return address ? win::FieldText(reinterpret_cast<const char*>(address), kChartStockTextRoom) : std::string();
  };
  // The NUL keeps the two texts apart: "600000" and "SH" make 9 bytes, and a null address gives an
  // empty text.
  const std::string codeAndMarket = text(wParam) + '\0' + text(static_cast<std::uintptr_t>(lParam));
  return {codeAndMarket.begin(), codeAndMarket.end()};
}

}  // namespace vandcore
