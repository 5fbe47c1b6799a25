// The screen-lock view: the frame shows it in place of its views while the screen is locked, with the session
// that was current.  A password of one of the session's accounts unlocks: the view hides itself, shows the
// function view and the connections view again, re-enables the lock button (32779), restarts the frame's
// idle count and timer 1000, and tells the trading control the session's connection is unlocked (code 7, 2).
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/edit.h"
#include "zylfc/ZylView.h"

class CZylWnd_TreeGroup;

namespace kestro {
inline constexpr UINT kCmdLock = 32779;
inline constexpr UINT kFrameIdleTimer = 1000;
inline constexpr UINT kLockPasswordId = 1001;
}  // namespace kestro

class CZylView_SaveScreen : public CZylView {
  DECLARE_DYNCREATE(CZylView_SaveScreen)

 public:
  // The session the lock belongs to; the frame stores it before showing the view.
  void SetSession(CZylWnd_TreeGroup* session) { m_pSession = session; }
  CZylWnd_TreeGroup* GetSession() const { return m_pSession; }
  // The password input takes the focus.
  void FocusPassword();
  // Unlocks when password is one of the session's account passwords; the input is cleared either way.
  // FALSE, and the view stays, for any other text, an empty one, or without a session.
  BOOL TryUnlock(LPCSTR password);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void LayoutZylView(const CRect& rect) override;
  // Enter in the password input tries it.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  DECLARE_MESSAGE_MAP()

 private:
  bool IsAccountPassword(const char* password) const;
  void Unlock();

  CZylWnd_TreeGroup* m_pSession = nullptr;
  CEdit m_password;
};
