// The base of the trading windows the function view docks: each takes its set-up from the view's current
// session (ResetFromSession) after every (re)creation of its dock mode, and keeps no accounts of its own.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include <string>

#include "tradectrl/TradeCtrl.h"
#include "zylfc/ZylWnd.h"

class CKestro_FunView;

namespace kestro {
// Fills rect with the host's frame gradient (frame colour 50, parts 0 to 1, top to bottom), the background
// of the trading windows.
void FillFrameGradient(CDC* dc, const RECT& rect);
// A line of the frame's border colour (item 50, part 0) at x from the top of client to its bottom: the line
// between a form and the lists beside it.
void DrawSideLine(CDC* dc, const RECT& client, int x);
}  // namespace kestro

class CZylWnd_TreeGroup;

class CKestro_TradeWnd : public CZylWnd {
  DECLARE_DYNAMIC(CKestro_TradeWnd)

 public:
  // The set-up from the current session.
  virtual void ResetFromSession() = 0;

  // The function view whose mini dock holds this window, or null.
  CKestro_FunView* GetFunView() const;
  // Its current session, or null.
  CZylWnd_TreeGroup* GetCurSession() const;

 protected:
  // With a current session: text in state becomes the view's status, the session records it, and the windows
  // hear 20994.
  void ShowStatus(int state, const std::string& text);
  // ShowStatus of the banner ("股市有风险 入市需谨慎", state 3).
  void ShowBannerStatus();
  // The view's status of the request (CKestro_FunView::SetRequestStatus).
  void Status(int state, int requestCode, const char* text);
  // With a current session: window type wndType becomes its next window, which the view is asked to show.
  void ShowNext(int wndType);
};

// The panels of the function view: their set-up shows the banner and takes the focus.
class CKestro_FunPanelWnd : public CKestro_TradeWnd {
  DECLARE_DYNAMIC(CKestro_FunPanelWnd)

 public:
  void ResetFromSession() override;
};


// The numbered function panels and the login window.
#include "windows/KestroNumberedPanel.h"  // IWYU pragma: export
#include "windows/ZylWnd_Register.h"      // IWYU pragma: export
