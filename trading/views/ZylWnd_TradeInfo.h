// The status strip the function view docks below its windows: the current session's request status, its
// pre-set order counter or countdown, the connection's name, a ball of the connection's state and the
// idle-lock counter.  It repaints when the status changes (processor code 20994) and redraws its live parts
// every second (timer 1000).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <optional>
#include <string>

#include "win/cstring.h"
#include "windows/KestroTradeWnd.h"

struct KestroSettings;

namespace kestro {

inline constexpr UINT kTradeInfoTimer = 1000;
inline constexpr int kTradeInfoHeight = 26;

// The status text's colour for a status state.
COLORREF StatusColour(const KestroSettings& settings, int state);

// The pre-set order column: its text, and whether it is the countdown (which beeps).
struct PreOrderLine {
  std::string text;
  bool countdown = false;
};
// total, sent, waiting as counted by the session; next the seconds to the next waiting order (-1: none);
// lead the settings' lead time.
PreOrderLine PreOrderText(int total, int sent, int waiting, int next, int lead);

// The ball of a connection state (ZylTradCtrl code 41): green, yellow or red; none for other states.
std::optional<COLORREF> ConnectionBallColour(int state);

// A connection tab's name without everything up to and including its first ':'.
CString ConnectionName(const CString& tabName);

}  // namespace kestro

class CZylWnd_TradeInfo : public CKestro_TradeWnd {
  DECLARE_DYNCREATE(CZylWnd_TradeInfo)

 public:
  // The strip has no set-up of its own: it reads the session at each paint.
  void ResetFromSession() override {}
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

  // The column edges x1 .. x6 from the client rectangle.
  struct Columns {
    int x1, x2, x3, x4, x5, x6;
  };
  static Columns ColumnsOf(const CRect& client);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDraw(CDC* pDC) override;
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  // The live parts: the connection ball, the pre-set order text (beeping on the countdown) and the idle
  // counter.
  void DrawLiveParts(CDC& dc, const CRect& client, const Columns& columns);
  void DrawConnectionBall(CDC& dc, const CRect& client, const Columns& columns);
};
