// The start page the workbench shows for the module: a west-to-east gradient in the frame's colours and the
// module's name in red.  Owner thread: the user-interface thread.
#pragma once

#include "zylfc/ZylView.h"

class CZylSifterra_StartView : public CZylView {
  DECLARE_DYNCREATE(CZylSifterra_StartView)

 public:
  CZylSifterra_StartView();
  ~CZylSifterra_StartView() override;

 protected:
  void OnDraw(CDC* pDC) override;

 private:
  COLORREF m_crWest;
  COLORREF m_crEast;
};
