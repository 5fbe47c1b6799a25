// The chart module "ZylVandChart" as far as the workbench asks it: a recording stand-in (RecordingResource.h)
// whose every ResourceData, DoResourceAppStudioMenu and GetResourceAppStudioMenu call is recorded and answered
// from the answer table (kUnscriptedResult, 1 and 0 without an entry).  The calls that hand it a menu to fill,
// which a scripted answer's items go into:
//
// | code       | the menu                         |
// |------------|----------------------------------|
// | 0x70002016 | wParam, the quote-monitor submenu |
// | 0x70002018 | wParam, the quote-alarm submenu   |
// | 0x10000029 | buffer, the chart popup           |
//
// Code 0x70002201 opens the chart of a stock (wParam its code text, lParam its market text): recorded with the
// two texts as its bytes, the code, a NUL, the market (each cut to kChartStockTextRoom bytes).
//
// The chart's items of the workbench menus (GetResourceAppStudioMenu, by caption "报价", "走势", "分析") come
// back as commands: 0x70002017 with a command of 41800-41899 in wParam, 0x70002019 with one of 41700-41799;
// recorded and answered from the table like any code.
//
// At OnInitResource it registers its chart view as the dock view captioned "分析图表" (VandChartView.h), which
// the workbench finds by that caption.
//
// Threads: the host's user-interface thread, except ResourceData (any thread).
#pragma once

#include <cstddef>

#include "vandcore/RecordingResource.h"
#include "vandcore/VandChartView.h"

namespace vandcore {

inline constexpr char kZylVandChartName[] = "ZylVandChart";
constexpr int kZylVandChartId = 101;
constexpr int kOpenStockChart = 0x70002201;
constexpr std::size_t kChartStockTextRoom = 16;

class CZylVandChart : public CZylRecordingResource {
  DECLARE_DYNCREATE(CZylVandChart)

 public:
  CZylVandChart();

  int OnInitResource() override;
  // The chart view registered at OnInitResource; null before, or when the host refused it.
  CZylVandChartView* GetChartView() const { return m_chartView; }

 protected:
  CMenu* MenuOfCall(int code, WPARAM wParam, char* buffer) override;
  std::vector<std::uint8_t> RecordOfCall(int code, WPARAM wParam, LPARAM lParam, const char* buffer) override;

 private:
  CZylVandChartView* m_chartView = nullptr;  // the host owns it
};

}  // namespace vandcore
