// The display lock for the views' handlers, with the session it answered and the main panel that carries it.
#pragma once

#include "panel/KivCtrlView.h"
#include "session/DisplayLock.h"

class CPanelLock {
 public:
  // Null (and nothing held) when there is no session.
  CKivNetSession* Session() const { return m_lock.Session(); }
  // Null when there is no session or the session is not the main panel.
  CKivCtrlView* Panel() const { return dynamic_cast<CKivCtrlView*>(m_lock.Session()); }

 private:
  CQQDisplayLock m_lock;
};
