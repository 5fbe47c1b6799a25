// The default shareholder accounts: for each of six markets (market and board of the shareholder record) the
// user picks which of the session's non-credit accounts is the default.  A confirmed choice becomes the
// session's default of that market and board (m_pDefHolders), which the order forms read; nothing is saved and
// no request is sent.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "windows/KestroHostedWnd.h"
#include "zylfc/ZylCtrlGroup.h"

namespace kestro::defhold {

// A row of the form: its label, the market and board of its accounts, and its choice's item id.
struct MarketRow {
  const char* label;
  char market;
  char board;
  UINT choiceId;
};
inline constexpr int kMarketCount = 6;
extern const std::array<MarketRow, kMarketCount> kMarketRows;

// The accounts each market's choice offers, in the session's order, and the entry each choice selects: the
// last account that matches a default of its market and board (shareholder code and fund account), else the
// first.  The copies carry passwords and are wiped when they go.
class MarketChoices {
 public:
  MarketChoices() = default;
  ~MarketChoices();
  MarketChoices(const MarketChoices&) = delete;
  MarketChoices& operator=(const MarketChoices&) = delete;

  void Build(const tagAns_Fun1020_Ext* holders, int count, const tagAns_Fun1020_Ext* defaults, int defaultCount);
  const std::vector<tagAns_Fun1020_Ext>& Accounts(int row) const { return m_lists[static_cast<std::size_t>(row)]; }
  int Selection(int row) const { return m_selections[static_cast<std::size_t>(row)]; }
  // The choice's entries: each account's shareholder code, a blank, its fund account and ';'.
  std::string Entries(int row) const;

 private:
  void Clear();

  std::array<std::vector<tagAns_Fun1020_Ext>, kMarketCount> m_lists;
  std::array<int, kMarketCount> m_selections{};
};

}  // namespace kestro::defhold

class CZylWndVip_DefHold : public CKestro_HostedWnd {
  DECLARE_DYNCREATE(CZylWndVip_DefHold)

 public:
  static constexpr UINT kConfirmId = 47009;
  static constexpr UINT kResetId = 47010;

  CZylWndVip_DefHold();
  ~CZylWndVip_DefHold() override;

  // The choices rebuilt from the session's accounts and defaults.
  void ResetFromSession() override;
  // 47009 confirms; 32212 back to the panel.
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Asks "确认要修改默认股东？"; on Yes each market's chosen account becomes the session's default.
  void Confirm();

  CZylCtrlGroup& Form() { return m_form; }
  const kestro::defhold::MarketChoices& Choices() const { return m_choices; }

  // The entries chosen, bound to the choices.
  std::array<int, kestro::defhold::kMarketCount> m_nSelections{};

 protected:
  kestro::BackPath GetBackPath(int function, bool esc) const override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnGroupCommand(WPARAM wParam, LPARAM lParam);
  void OnDraw(CDC* pDC) override;
  DECLARE_MESSAGE_MAP()

 private:
  void BuildForm();
  void LayOut();
  void Reset();

  CZylCtrlGroup m_form{this};
  CFont m_formFont;
  CFont m_titleFont;
  kestro::defhold::MarketChoices m_choices;
};
