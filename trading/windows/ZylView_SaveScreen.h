// The screen-lock view: the frame shows it in place of its views while the screen is locked, with the session
// that was current.  It names the account of the lock's connection and asks for that connection's trading
// password, typed or entered with the on-screen keyboard; the right one unlocks: the view hides itself, the
// frame's view of the session comes back with the connections view and the lock button (32779), the frame's
// idle count and timer 1000 restart, and the trading control hears the connection is unlocked (code 7, 2).
//
// The lock's connection is the first logged-in connection of the session, else of the frame's other tabs (the
// idle lock takes any logged-in connection).  The expected password is fetched only when the user confirms (the
// resource's current connection unless it logs in by the host's account, else the lock's connection's password
// from the control), compared in constant time and wiped with every buffer that held it.  The box takes
// passwords as long as the host's own account's.
//
// When no password can be checked (no session, no logged-in connection, or none the control holds a password
// for), the view offers "重新登录" and "退出" in place of the password: both close every trading connection
// of the frame first (CKestro_SuperFrameWnd::SignOff).
//
// While the platform service is online, the inputs take orders only while the platform user is logged in
// (CZylResource::IsQorUserLogin, checked every 500 ms); otherwise the view says trading is suspended.
//
// Owner thread: the host's user-interface thread.
#pragma once

#include "win/button.h"
#include "win/edit.h"
#include "windows/IconButton.h"
#include "windows/Wnd_PassworkKey.h"
#include "zylfc/ZylView.h"

class CZylWnd_TreeGroup;

namespace kestro {
inline constexpr UINT kCmdLock = 32779;
inline constexpr UINT kLockPasswordId = 41000;
inline constexpr UINT kLockConfirmId = 40010;
inline constexpr UINT kLockKeyboardButtonId = 40015;
inline constexpr UINT kLockKeyboardConfirmed = 20496;
inline constexpr UINT kLockOnlineTimer = 1000;
inline constexpr UINT kLockOnlineCheckMs = 500;
// The longest password a login of the frame takes: the host's own account's (CKestro_Resource::m_szHostPassword).
inline constexpr int kLockPasswordLimit = 31;
// The two ways out when no password can be checked.
inline constexpr UINT kLockReloginId = 32787;
inline constexpr UINT kLockExitId = 32778;
inline constexpr UINT kIconLock = 128;
inline constexpr UINT kIconKeyboard = 7008;
}  // namespace kestro

class CZylView_SaveScreen : public CZylView {
  DECLARE_DYNCREATE(CZylView_SaveScreen)

 public:
  // The session the lock belongs to; the frame stores it before showing the view.
  void SetSession(CZylWnd_TreeGroup* session);
  CZylWnd_TreeGroup* GetSession() const { return m_pSession; }
  // The password box takes the focus with its characters selected.
  void FocusPassword();
  // Compares the typed password with the expected one: unlocks on a match, else (with a frame) says
  // "密码有误..." and keeps the screen locked.
  void Unlock();
  // The account line the view shows ("label: text" of the first logged-in connection), empty without one.
  CString AccountLine() const;
  // The message above the box for the platform's state.
  CString Message() const;
  // The online check of timer 1000.
  void CheckOnline();
  // Whether the view offers "重新登录" and "退出" in place of the password.
  bool OffersSignOff() const { return m_bSignOff; }

  CEdit& PasswordBox() { return m_password; }
  CWnd_PassworkKey& Keyboard() { return m_keyboard; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnTimer(UINT_PTR nIDEvent);
  void OnSetFocus(CWnd* pOldWnd);
  LRESULT OnColoursChanged(WPARAM wParam, LPARAM lParam);
  void LayoutZylView(const CRect& rect) override;
  void OnDraw(CDC* pDC) override;
  LRESULT OnZylProcessor(UINT code, LPARAM lParam) override;
  // Enter in the password box while the view is shown confirms.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnConfirm();
  void OnKeyboardButton();
  void OnRelogin();
  void OnExit();

  DECLARE_MESSAGE_MAP()

 private:
  void MakeFont();
  void BindKeyboard();
  void LayOut();
  // The lock's connection: the first the control reports logged in of the session, else of the frame's
  // other tabs; -1 when none is.
  int LockConnection() const;
  // The resource's current connection carries the expected password.
  bool CurrentPasswordApplies() const;
  // The expected password into buffer (size bytes); false when there is none.
  bool ExpectedPassword(char* buffer, int size) const;
  // The password inputs when a password can be checked, else the two ways out.
  void ChooseInputs();

  CZylWnd_TreeGroup* m_pSession = nullptr;
  CFont m_font;
  SIZE m_unit{0, 0};  // "字" in the view font
  CEdit m_password;
  CButton m_confirm;
  CIconButton m_keyboardButton;
  CWnd_PassworkKey m_keyboard;
  CButton m_relogin;
  CButton m_exit;
  HICON m_lockIcon = nullptr;
  bool m_bCreated = false;
  bool m_bSignOff = false;
  bool m_bNoPasswordHeld = false;  // a confirm found no password for the lock's connection
};
