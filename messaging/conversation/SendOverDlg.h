// The send-progress dialog (template 3179), shown while the network session still has packets on their way
// (the sign-off's wait): every kTickMs it pushes the pending packets and shows "正在发送下线消息中" with one to
// six dots, and it closes itself with IDOK once nothing is left to send or after kMaxSendingTicks ticks.
//
// Built without a parent and run with DoModal under the module's resources; the template is registered under
// the module's instance when the first dialog is made.  User-interface thread only.
#pragma once

#include "zylfc/ZylDialog.h"

class CKivNet_Send;

class CSendOverDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 3179;
  static constexpr int kStatusId = 3112;
  static constexpr UINT_PTR kTickTimerId = 100;
  static constexpr UINT kTickMs = 300;
  static constexpr int kMaxSendingTicks = 10;
  static constexpr int kMaxDots = 6;

  // The dialog waits for the sends of session.
  explicit CSendOverDlg(CKivNet_Send& session);

  BOOL OnInitDialog() override;

 protected:
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  CKivNet_Send& m_session;
  int m_nTicks = 0;
  int m_nDots = 0;
};
