// The chart view of the window template "CZylSynchChartView": a stand-in of the analysis module's synchronous
// chart that a conversation's commentary pane hosts.
//
// It records every chart command it receives (message 0xA6F: wParam the command text, lParam its value) and
// shows them, newest last.  A chart command of its own (SendChartCommand, what a user's action on the chart
// would send) goes to its parent window as 0xA6F, from where the pane passes it to the conversation.
//
// Threads: the user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "win/wnd.h"

namespace vandcore {

inline constexpr char kSynchChartViewTemplate[] = "CZylSynchChartView";
constexpr int kSynchChartTemplateId = 1020;
constexpr UINT kChartCommandMessage = 0xA6F;

struct ChartCommand {
  std::string command;  // GBK
  LPARAM value;
};

class CZylSynchChartView : public CWnd {
  DECLARE_DYNCREATE(CZylSynchChartView)

 public:
  // Sends the command to the parent window; the parent's answer, 0 without a parent.
  LRESULT SendChartCommand(LPCSTR command, LPARAM value);
  const std::vector<ChartCommand>& GetReceivedCommands() const { return m_received; }

 protected:
  LRESULT OnChartCommand(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);

  DECLARE_MESSAGE_MAP()

 private:
  std::vector<ChartCommand> m_received;
};

}  // namespace vandcore
