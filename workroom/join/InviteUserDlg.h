// The invitation dialog (template 4004, "邀请用户"): the administrator names a user (id or name) and a
// description, and OK registers the invitation of that user to the logged-in workroom ("JoinWorkroom", "Op"
// "邀请加入").  A failure leaves the dialog open.  After OK the caller reads the new request's id and the texts.
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include <cstdint>

#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CInviteUserDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = 4004;
  static constexpr int kUserId = 1002;
  static constexpr int kDescriptionId = 1007;
  static constexpr int kUserLimit = 12;
  static constexpr int kDescriptionLimit = 257;

  explicit CInviteUserDlg(CWnd* parent = nullptr);

  // After OK: the server's id of the invitation, and the trimmed texts it was made with.
  std::int32_t RequestId() const { return m_nRequestID; }
  const CString& UserText() const { return m_strUser; }
  const CString& Description() const { return m_strDescription; }

  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  // Sends the invitation; the new id, or the failure's text.
  bool Invite(CString& failure);

  CString m_strUser;
  CString m_strDescription;
  std::int32_t m_nRequestID = 0;
};
