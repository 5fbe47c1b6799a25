// The pages of the personal settings dialog (dialogs/ModMyInfoDlg.h).  Each is made with the session whose
// own records it shows: the stored record m_myInfo is what a page shows and compares with, the edit copy
// m_myEdit what ApplyToUser writes.  ApplyToUser answers -1 when the input was refused (a message box said
// why and the dialog must stay open), 0 when nothing is to be sent, 1 when something is.
//
// User-interface thread only.
#pragma once

#include "ticklon/StackedDialog.h"
#include "win/cstring.h"
#include "win/imagelist.h"

class CKivNetSession;

// Public profile: names, region, sex, birthday, connection type and face.
class CModMyInfoBasePage : public TStackedPage {
 public:
  static constexpr UINT kTemplateId = 3186;
  static constexpr int kAccountId = 3070;
  static constexpr int kUserIdId = 3276;
  static constexpr int kCountryId = 3310;
  static constexpr int kStateId = 3311;
  static constexpr int kCityId = 3336;
  static constexpr int kSexId = 3058;
  static constexpr int kFacePictureId = 3079;
  static constexpr int kBirthdayId = 3124;
  static constexpr int kConnectionTypeId = 3125;
  static constexpr int kBuiltInFaceButtonId = 3042;
  static constexpr int kCustomFaceButtonId = 3080;
  // Shown while a custom face has no picture in the face lists yet.
  static constexpr int kCustomFacePlaceholderImage = 2;

  explicit CModMyInfoBasePage(CKivNetSession& session);
  ~CModMyInfoBasePage() override;

  BOOL OnInitDialog() override;
  int ApplyToUser();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBuiltInFace();
  void OnCustomFace();

  DECLARE_MESSAGE_MAP()

 private:
  void ShowBirthday();
  void FillConnectionTypes();
  void ShowFace();
  void ShowCustomPicture();
  // The chosen picture becomes the user's own picture file; 1 when a picture had been chosen.
  int SaveCustomPicture();

  CKivNetSession& m_session;
  CString m_strAccount;
  CString m_strUserID;
  CString m_strCountry;
  CString m_strState;
  CString m_strCity;
  CString m_strCustomFaceFile;
  int m_nSex = 0;
  int m_nFace = 0;
  CImageList m_faceImages;
  HICON m_hCustomFaceIcon = nullptr;
};

// Contact data: true name and certificate (each entered once), e-mail, address, telephones.
class CModMyInfoContactPage : public TStackedPage {
 public:
  static constexpr UINT kTemplateId = 3187;
  static constexpr int kNameId = 3127;
  static constexpr int kCardIdId = 3128;
  static constexpr int kCardTypeId = 3129;
  static constexpr int kEmailId = 3088;
  static constexpr int kAddressId = 3309;
  static constexpr int kPostCodeId = 3305;
  static constexpr int kTelId = 3302;
  static constexpr int kMobileId = 3304;
  static constexpr int kFaxId = 3303;
  static constexpr int kNameNoteId = 3145;
  static constexpr int kCardNoteId = 3146;
  // The visible start of a stored certificate number; the rest shows as asterisks.
  static constexpr int kCardIdShown = 6;

  explicit CModMyInfoContactPage(CKivNetSession& session);

  BOOL OnInitDialog() override;
  // Always 1 unless the true name is required and empty.
  int ApplyToUser();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CKivNetSession& m_session;
  CString m_strName;
  CString m_strCardID;
  CString m_strCardType;
  CString m_strEmail;
  CString m_strAddress;
  CString m_strPostCode;
  CString m_strTel;
  CString m_strMobile;
  CString m_strFax;
  CString m_strNameNote;
  CString m_strCardNote;
};

// Password and password hint.
class CModMyInfoPasswordPage : public TStackedPage {
 public:
  static constexpr UINT kTemplateId = 3188;
  static constexpr int kOldPasswordId = 3129;
  static constexpr int kNewPasswordId = 3130;
  static constexpr int kConfirmationId = 3131;
  static constexpr int kQuestionId = 3058;
  static constexpr int kAnswerId = 3133;
  static constexpr int kChangePasswordId = 3069;
  static constexpr int kChangeHintId = 3132;

  explicit CModMyInfoPasswordPage(CKivNetSession& session);

  BOOL OnInitDialog() override;
  int ApplyToUser();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChangePassword();
  void OnChangeHint();

  DECLARE_MESSAGE_MAP()

 private:
  int ApplyPassword();
  int ApplyHint();

  CKivNetSession& m_session;
  int m_nChangePassword = 0;
  int m_nChangeHint = 0;
};

// Cleaning of old local history and download files.
class CModMyInfoPage7 : public TStackedPage {
 public:
  static constexpr UINT kTemplateId = 3204;
  static constexpr int kPublicColumnsId = 3069;
  static constexpr int kMailId = 3162;
  static constexpr int kSystemMessagesId = 3174;
  static constexpr int kDaysId = 3175;
  static constexpr int kStatusId = 3176;
  static constexpr int kCleanButtonId = 3042;

  explicit CModMyInfoPage7(CKivNetSession& session);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnClean();

  DECLARE_MESSAGE_MAP()

 private:
  CKivNetSession& m_session;
  int m_nPublicColumns = 1;
  int m_nMail = 1;
  int m_nSystemMessages = 1;
  int m_nDays = 30;
  CString m_strStatus;
};
