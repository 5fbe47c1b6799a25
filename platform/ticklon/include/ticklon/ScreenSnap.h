// The red capture frame of screen sending: it marks on the screen the area this user sends to a peer.
//
// The frame is four thin top-level windows (top, bottom, left, right), topmost and owned by the window it was
// created over, so the area inside them stays uncovered and a copy of the screen shows what lies there, not
// the frame.  Rectangles given to the frame (Create, MoveTo) are its outer edges on the screen; the capture
// rectangle is what lies inside the border, clipped to the screen.  An area larger than the maximum is shrunk,
// keeping its proportions, from its bottom right corner, and the frame follows it.  The user moves the frame by
// dragging any of its sides.
//
// Threads: the user-interface thread only.
#pragma once

#include <array>
#include <memory>

#include "win/geometry.h"
#include "win/types.h"
#include "win/wnd.h"

class CScreenSnap {
 public:
  static constexpr int kDefaultBorder = 2;
  static constexpr int kDefaultMaxArea = 800 * 600;

  CScreenSnap();
  ~CScreenSnap();
  CScreenSnap(const CScreenSnap&) = delete;
  CScreenSnap& operator=(const CScreenSnap&) = delete;

  // Set before Create.  A border below 1 counts as 1; an area below 1 pixel counts as 1.
  void SetBorder(int border);
  void SetMaxMJ(int maxArea);

  // Makes the frame, hidden, at rect (screen pixels, outer edges) over the window over (its top-level window
  // owns the frame).  FALSE, with nothing made, when the frame exists already, over is no window or the
  // rectangle leaves no area inside the border.
  BOOL Create(CWnd* over, const RECT& rect);
  BOOL IsCreated() const;
  void Show();
  void Hide();
  BOOL IsVisible() const;
  // Destroys the frame's windows; Create may make it again.
  void Close();

  // Moves and sizes the frame to rect (outer edges, screen pixels), capped as above.  FALSE, with the frame
  // unchanged, when it leaves no area inside the border or the frame is not made.
  BOOL MoveTo(const RECT& rect);
  // The outer edges of the frame.
  CRect GetFrameRect() const { return m_rcFrame; }
  // What is sent: the inside of the frame in screen pixels, clipped to the screen, its area at most the
  // maximum.  Empty when the frame is not made or lies off the screen.
  CRect GetCapRect() const;

 private:
  class Side;

  // The frame rectangle for rect with the area cap applied; empty when no area is left inside the border.
  CRect CappedFrame(const RECT& rect) const;
  void PlaceSides();
  // A side was dragged from press to now (screen points).
  void DragBy(int dx, int dy);

  int m_nBorder = kDefaultBorder;
  int m_nMaxArea = kDefaultMaxArea;
  CRect m_rcFrame;
  std::array<std::unique_ptr<Side>, 4> m_sides;
};
