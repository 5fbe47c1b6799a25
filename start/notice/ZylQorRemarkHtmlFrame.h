// The notice frame: a small translucent, always-on-top mini frame that shows the notice page (application string
// 80) below a painted 26-pixel caption strip with a close button.  Its owner (the studio view) creates it
// hidden, places and shows it.  Closing it fades it out on timer kFadeTimer; once faded it hides and posts
// kClosedMessage to its owner.  A left button press on the frame itself (caption strip or border, not the
// page) stops a running fade for good.
//
// The page is the notice address (notice/NoticeLayout.h): only an http or https page is loaded, with the user's
// id percent-encoded.  Any other address loads nothing and leaves the frame as a page that failed to load
// leaves it: the caption strip and border alone.
//
// Owner thread only.
#pragma once

#include <memory>

#include "notice/ZylQorRemarkHtmlView.h"
#include "win/gdi_classes.h"
#include "win/miniframe.h"

namespace dawnpad {

// States of the close button.
constexpr int kCloseNormal = 0;
constexpr int kCloseHover = 1;
constexpr int kClosePressed = 2;
constexpr int kClosePressedOff = -2;  // pressed, with the pointer moved off the button

// The close button's state after the pointer moved, over the button or off it, with the left button down or
// up.
int NextCloseState(int state, bool overButton, bool leftButtonDown);

}  // namespace dawnpad

class CZylQorRemarkHtmlFrame : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CZylQorRemarkHtmlFrame)

 public:
  static constexpr UINT_PTR kFadeTimer = 1000;
  static constexpr UINT kFadePeriodMs = 25;
  static constexpr UINT kClosedMessage = 999;
  static constexpr int kCaptionHeight = 26;
  static constexpr int kPageControlId = 100;
  // The window's opacity once created; each fade step lowers the opacity by kFadeStep.
  static constexpr int kCreatedOpacity = 250;
  static constexpr int kFadeStep = 20;

  CZylQorRemarkHtmlFrame() = default;
  ~CZylQorRemarkHtmlFrame() override;

  // Creates the frame hidden, owned by parent.  FALSE when the window could not be made.
  BOOL Create(CWnd* parent);
  // The window that receives kClosedMessage, and the owner's value.
  void SetOwner(CWnd* owner, int value);
  // Starts fading out: the close button back to normal, the frame no longer touched, timer kFadeTimer on.
  void StartFade();

  CZylQorRemarkHtmlView* View() const { return m_pView.get(); }
  int CloseState() const { return m_nCloseState; }
  const CRect& CloseRect() const { return m_rcClose; }
  int OwnerValue() const { return m_nOwnerValue; }
  BOOL IsFading() const { return m_bTimerOn; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnPaint();
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  static constexpr int kFading = 2;

  void CreatePage();
  // Keeps the caption rectangle, the close button and the page in place for the client area.
  void PlaceParts();
  void SetCloseState(int state);
  void PaintCloseButton(CDC& dc);
  void FadeStep();
  void EndFade();

  std::unique_ptr<CZylQorRemarkHtmlView> m_pView;
  CRect m_rcClose{};    // the close button, 14 x 14 at the top right
  CBitmap m_bmpClose;   // kBitmapNoticeClose
  CRect m_rcCaption{};  // the client area below the caption strip
  int m_nCloseState = dawnpad::kCloseNormal;
  BOOL m_bInTimer = FALSE;
  int m_nAlpha = 255;
  int m_nOwnerValue = 0;
  BOOL m_bUserTouched = FALSE;
  int m_nFadeState = 0;  // kFading while a fade runs
  BOOL m_bTimerOn = FALSE;
  CWnd* m_pOwner = nullptr;
};
