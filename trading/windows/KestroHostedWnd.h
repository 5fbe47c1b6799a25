// The base of the windows that host a trading library form (bank transfers, password change, baskets, ETF
// creation and the ETF calculator): the way back to their function panel and the hand-over of the session's
// accounts.  Esc (seen before the form) selects the panel's group in the session's function tree; processor
// code 32212 (the Esc accelerator, the frame) has the function view show the panel.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "windows/KestroTradeWnd.h"
#include "windows/OrderWndSupport.h"
#include "windows/WindowKeys.h"

namespace kestro {

// The panel a hosted window leads back to and the group of the session's function tree it selects; a panel
// of 0 leaves the session's next window type as it is.
struct BackPath {
  int wndType;
  int treeGroup;
};

}  // namespace kestro

class CKestro_HostedWnd : public CKestro_TradeWnd {
  DECLARE_DYNAMIC(CKestro_HostedWnd)

 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // 32212: back to the panel; other codes are not handled here (0).
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;

 protected:
  // The way back for the session's function; esc: the Esc key rather than 32212.
  virtual kestro::BackPath GetBackPath(int function, bool esc) const = 0;
  // Whether 32212 also selects the group in the session's tree.
  virtual bool BackSelectsGroup() const { return false; }
  // Esc (27) as accelerator of 32212 with the text "退出".
  void RegisterEscAccelerator();
  // Fills the client area (or rect) with the frame colour of item 50.
  void FillFrameColour(CDC* dc, const RECT& rect);

 private:
  void Back(bool esc);
};
