// The module resource scope: a module's own resources (bitmaps, menus, dialog templates, image lists) selected
// for the class library while the scope lives.  Built from the module's instance handle; it puts back the
// resources the caller had when it goes, so scopes nest.  Used on the thread that made it.
#pragma once

#include "win/bitmap.h"

class CZylResourceApp {
 public:
  explicit CZylResourceApp(HINSTANCE instance) : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(instance); }
  ~CZylResourceApp() { AfxSetResourceHandle(m_previous); }
  CZylResourceApp(const CZylResourceApp&) = delete;
  CZylResourceApp& operator=(const CZylResourceApp&) = delete;

 private:
  HINSTANCE m_previous;
};
