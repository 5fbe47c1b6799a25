// The user dialog (template 145, "用户"): a new user of the current sort group ("AddUser") or an existing
// user's data ("QryUser", then "ModUser").  The password travels only as the MD5 text of GetMD5 with
// "IsMD5"; the boxes of an existing user show a placeholder that stands for the unchanged password, and an
// unchanged or empty password sends no "Password".  The birthday is read and sent as "%Y-%m-%d".
//
// Run under the module's resources (atelion::ModuleResourceScope).  User-interface thread only.
#pragma once

#include "core/ResourceIds.h"
#include "win/clock.h"
#include "win/cstring.h"
#include "zylfc/ZylDialog.h"

class CQorNode;

class CUserDlg : public CZylDialog {
 public:
  static constexpr UINT kTemplateId = atelion::kDialogUser;
  static constexpr int kAccountId = 1005;
  static constexpr int kAccountLabelId = 4027;
  static constexpr int kUserIdId = 1002;
  static constexpr int kNameId = 1006;
  static constexpr int kNicknameId = 1021;
  static constexpr int kJobId = 4025;
  static constexpr int kSexId = 1008;
  static constexpr int kBirthdayId = 1009;
  static constexpr int kCardTypeId = 1010;
  static constexpr int kCardIdId = 1007;
  static constexpr int kTelId = 1012;
  static constexpr int kFaxId = 1013;
  static constexpr int kEmailId = 1017;
  static constexpr int kMobileId = 1014;
  static constexpr int kStateId = 1018;
  static constexpr int kCityId = 6008;
  static constexpr int kAddressId = 1015;
  static constexpr int kPostCodeId = 1016;
  static constexpr int kTrustCapitalId = 1020;
  static constexpr int kContributeId = 1022;
  static constexpr int kPasswordId = 1003;
  static constexpr int kConfirmId = 1019;
  static constexpr int kHasUserDocId = 11018;
  static constexpr int kInitialGroupId = 1004;
  static constexpr int kInitialGroupLabelId = 1023;
  static constexpr int kKeepOpenId = 11073;
  static constexpr char kPasswordPlaceholder[] = "%*?7Q^k9m~";
  static constexpr char kVersion[] = "5.3.31.3070515";
  enum Mode : int { kModeModify = 0, kModeAdd = 1 };

  explicit CUserDlg(CWnd* pParent = nullptr);
  static void RegisterTemplate(HINSTANCE module);

  // Add mode: the initial group's id; modify mode: the user's id.
  void Setup(Mode mode, const CString& id);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strAccount;
  CString m_strUserID;
  CString m_strName;
  CString m_strNickname;
  CString m_strJob;
  CString m_strSex;
  SYSTEMTIME m_Birthday{};
  CString m_strCardType;
  CString m_strCardID;
  CString m_strTel;
  CString m_strFax;
  CString m_strEmail;
  CString m_strMobile;
  CString m_strCountry = "中国";
  CString m_strState;
  CString m_strCity;
  CString m_strAddress;
  CString m_strPostCode;
  long m_nTrustCapital = 0;   // in units of 10,000
  long m_nContribute = 0;     // in units of 10,000
  CString m_strPassword;
  CString m_strConfirm;
  BOOL m_bHasUserDoc = FALSE;
  CString m_strInitialGroup;
  BOOL m_bKeepOpen = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  // Fills the fields from "QryUser"; false after a failure it has shown.
  bool LoadUser();
  bool ReadUser(const CQorNode& user, CString& missing);
  // The first refused field: its text and control; false when every check passes.
  bool Refuse(const char* text, int control);
  bool CheckFields();
  bool SaveUser();
  void ClearForNextUser();

  Mode m_nMode = kModeAdd;
};
