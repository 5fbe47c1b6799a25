// The analysis chart's stand-in view, the dock view captioned "分析图表" that the chart module registers
// (ZylVandChart.h): the workbench finds it by that caption, sends it its chart requests and reads the current
// security from it.
//
// - WM_USER+1 (wParam the request code, lParam its argument) is recorded (StandInRecorder.h, module the
//   caption, kind ViewRequest) and answered 1.  For the request codes that carry a record (the chart request
//   codes 0, 0x70002012, 0x70002013 and 0x70002019: a 144-byte ChartRequest; 0x70002000, select a security: a
//   120-byte security reference) an lParam other than 0 and -1 points at one, and its bytes are recorded.
// - GetZylData(1000, buffer, size >= 200) writes the current security as a 200-byte StockDataRecord and
//   answers 200: size 200 at 0, data id 1000 at 4, the view's two identifiers (HandleToUlong of its window,
//   0: what GetActiveZylDocumentView gives) at 8 and 12, code text (8 bytes) at 16, market text (4) at 24,
//   transfer flag 0 at 28.  A shorter buffer or another id: 0, nothing written.  Each read is recorded.
// - SetZylData(id, buffer, size) is recorded with the bytes and answers size; a StockDataRecord handed under
//   1000 also makes its security the current one.  A null buffer or a size below 1: 0, not recorded.
//
// The view paints its current security and the requests it got, newest last.
//
// Threads: the user-interface thread only.
#pragma once

#include <string>

#include "zylfc/ZylView.h"

namespace vandcore {

inline constexpr char kChartViewCaption[] = "分析图表";
constexpr int kChartViewId = 7101;
constexpr UINT kChartProcessorMessage = 0x0401;  // WM_USER+1
constexpr int kCurrentSecurityDataId = 1000;
constexpr int kStockDataRecordSize = 200;
constexpr int kChartRequestSize = 144;
constexpr int kSecurityReferenceSize = 120;
constexpr int kSelectSecurityRequest = 0x70002000;

// The security a chart shows: its code text ("600000") and market text ("SH"), GBK.
struct ChartSecurity {
  std::string code;
  std::string market;
};

class CZylVandChartView : public CZylView {
  DECLARE_DYNCREATE(CZylVandChartView)

 public:
  CZylVandChartView();

  // The security the view answers with; texts are cut to their fields (7 and 3 bytes) on whole characters.
  void SetSecurity(const ChartSecurity& security);
  const ChartSecurity& GetSecurity() const { return m_security; }

  int GetZylData(int id, void* buffer, int size) override;
  int SetZylData(int id, const void* buffer, int size) override;

 protected:
  LRESULT OnChartProcessor(WPARAM wParam, LPARAM lParam);
  void OnDraw(CDC* pDC) override;

  DECLARE_MESSAGE_MAP()

 private:
  ChartSecurity m_security;
};

}  // namespace vandcore
