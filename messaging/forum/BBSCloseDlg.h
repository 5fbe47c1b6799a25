// The forum's sign-off dialog (template 3254): keeps the user waiting while the forum view loads the forum's
// logout page as the forum dock view closes.  Every kTickMs (timer kTickTimerId) it shows its status with one
// to six dots, cycling.  It ends with IDOK at the first tick that finds the resource object's forum-closed
// flag set (the logout page has loaded: at once when an earlier logout of the process set it), and at the
// latest at the first tick after kMaxTicks ticks (the 22nd, about 6.6 seconds after it opened).
//
// The caller runs DoModal under the module's resources; the template is registered under the module's
// instance when the first dialog is made.  User-interface thread only.
#pragma once

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CBBSCloseDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3254;
  static constexpr int kStatusId = 3112;
  static constexpr UINT_PTR kTickTimerId = 100;
  static constexpr UINT kTickMs = 300;
  static constexpr int kMaxTicks = 20;
  static constexpr int kMaxDots = 6;

  explicit CBBSCloseDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  static bool IsForumClosed();
  void ShowNextDots();

  CString m_strStatus;  // the status without its dots
  int m_nTicks = 0;
  int m_nDots = 0;
};
