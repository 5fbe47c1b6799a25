// The window the function view shows while no connection exists: the frame gradient with one centred
// button-like text, "开始交易... ".  A click on it, or the S key, posts the new-connection command (WM_COMMAND
// kCommandStartTrade) to the window, which the frame takes.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "zylfc/ZylWnd.h"

inline constexpr UINT kCommandStartTrade = 42000;
// The processor code of its accelerators ('S' and 's').
inline constexpr UINT kProcessorStartTrade = 32522;

class CZylWnd_StartTrade : public CZylWnd {
  DECLARE_DYNCREATE(CZylWnd_StartTrade)

 public:
  LRESULT OnZylProcessor(UINT code, LPARAM param) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  bool IsCreated() const { return m_bCreated; }
  bool IsHot() const { return m_bHot; }
  // The button's rectangle as last painted.
  const CRect& ButtonRect() const { return m_rcButton; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDraw(CDC* pDC) override;
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnStartTradeCommand();
  DECLARE_MESSAGE_MAP()

 private:
  void DrawButton(CDC* dc, bool hot);
  void StartTrade();

  bool m_bCreated = false;
  CRect m_rcButton;
  bool m_bHot = false;
};
