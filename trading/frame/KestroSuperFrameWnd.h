// The trading frame: the dock view the resource object registers (core/KestroResource.h), which the host
// makes in its dock container.  It is the one frame of the plug-in, reachable through g_pKestroFrame while
// its window lives.  Its views, timers and its registration with the trading control come with the frame's
// own work; for now it is the host's frame as it stands.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "zylfc/ZylSuperFrameWnd.h"

class CKestro_SuperFrameWnd : public CZylSuperFrameWnd {
  DECLARE_DYNCREATE(CKestro_SuperFrameWnd)

 public:
  CKestro_SuperFrameWnd();
  ~CKestro_SuperFrameWnd() override;
};

extern CKestro_SuperFrameWnd* g_pKestroFrame;
