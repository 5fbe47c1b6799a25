// The ETF calculator (window type 75, template "ETFCAL", function 2507): the trading library's basket form
// titled "ETF 计算器" shows an ETF and its components, the component list under it, and the arbitrage
// calculator beside it works out the premium or discount arbitrage with the fee settings.  A hover text over
// the form shows the ETF's basic data.
//
// The calculator's eight fee slots come from the settings at every set-up and every settings change: the
// per-mille rates times ten, truncated (a rate of 0.15 per mille gives 1), the least fee and the transfer fee
// as they are.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <array>
#include <string>

#include "ordwin/BasketForms.h"
#include "windows/KestroHostedWnd.h"

struct KestroSettings;

namespace kestro {

// The calculator's slots 1 to 8 (index 0 to 7) from the settings.
std::array<int, CZylWnd_ShowCalInfo::kSlotCount> EtfFeeSlots(const KestroSettings& settings);
// A per-mille rate in tenths of a per mille, truncated toward zero.
int FeeSlotOfRate(double perMille);
// The six lines of the ETF's hover text, each left part padded with blanks to 38 characters, joined by " \n".
std::string EtfInfoText(const ZylETFCreationRedemptionList& list, const std::string& fundName, int components);

}  // namespace kestro

class CZylWndVip_ETFCal : public CKestro_HostedWnd {
  DECLARE_DYNCREATE(CZylWndVip_ETFCal)

 public:
  static constexpr UINT kFormId = 1000;
  static constexpr UINT kListId = 1001;
  static constexpr UINT kCalculatorId = 1002;
  static constexpr int kPickComponent = 47023;
  static constexpr int kShowInfo = 47009;
  // The top-left square the form takes, the calculator's height and the list's top.
  static constexpr int kFormSize = 265;

  CZylWndVip_ETFCal();
  ~CZylWndVip_ETFCal() override;

  void ResetFromSession() override;
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  // The form's figures and components to the calculator, worked out.
  void CalcArbitrage();
  // The hover text of the ETF's data over the form, when it holds components.
  void ShowEtfInfo();

  CZylWnd_ETFBS& Form() { return m_form; }
  CZylList_ElemStock& List() { return m_list; }
  CZylWnd_ShowCalInfo& Calculator() { return m_calc; }

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  // The basket's orders in flight go to the function view, which shows their answers.
  void OnDestroy();
  void OnDraw(CDC* pDC) override;
  void OnPickComponent();
  LRESULT OnProcessorMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ApplySettings();
  void LayOut();

  CZylWnd_ETFBS m_form;
  CZylList_ElemStock m_list;
  CZylWnd_ShowCalInfo m_calc;
};
