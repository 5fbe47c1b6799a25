#include "frame/KestroSuperFrameWnd.h"

CKestro_SuperFrameWnd* g_pKestroFrame = nullptr;

IMPLEMENT_DYNCREATE(CKestro_SuperFrameWnd, CZylSuperFrameWnd)

CKestro_SuperFrameWnd::CKestro_SuperFrameWnd() { g_pKestroFrame = this; }

CKestro_SuperFrameWnd::~CKestro_SuperFrameWnd() {
  if (g_pKestroFrame == this) g_pKestroFrame = nullptr;
}
