// The public-profile page of the personal settings dialog.
#include <memory>

#include "core/TextGroups.h"
#include "core/ZylQorQQResource.h"
#include "dialogs/FaceDlgs.h"
#include "dialogs/ModMyInfoPages.h"
#include "faces/FaceNumbering.h"
#include "panel/KivCtrlView.h"
#include "session/KivNetSession.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/datetime.h"
#include "win/ddx.h"
#include "win/static.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylQorClient.h"
#include "zylfclng/ZylFCLng.h"

using murmelo::kCustomFaceNumber;

namespace {

constexpr char kFaceFileKind[] = "设置文件";
constexpr char kReloadFailedText[] = "载入自定义头像失败：\nKiv提示！";
// A stored birthday shorter than a date with its clock is a date: the clock is midnight.
constexpr int kDateTimeLength = 19;
// "1990-05-17" has 10 characters; a space and "00:00:00" bring it to the 19 above.
constexpr int kDateLength = 10;
// A COLORREF is laid out as 0x00BBGGRR, so this is half blue, half green and no red. Pixels of
// exactly this colour turn transparent when a chosen picture is added to m_faceImages.
constexpr COLORREF kPictureMaskColour = 0x808000;

// "<user data folder>\face1.bmp": the picture the profile request sends.
CString OwnPictureFile() {
  CString path;
  path.Format("%s\\face1.bmp", CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData));
  return path;
}

}  // namespace

BEGIN_MESSAGE_MAP(CModMyInfoBasePage, TStackedPage)
ON_BN_CLICKED(CModMyInfoBasePage::kBuiltInFaceButtonId, &CModMyInfoBasePage::OnBuiltInFace)
ON_BN_CLICKED(CModMyInfoBasePage::kCustomFaceButtonId, &CModMyInfoBasePage::OnCustomFace)
END_MESSAGE_MAP()

CModMyInfoBasePage::CModMyInfoBasePage(CKivNetSession& session) : TStackedPage(kTemplateId), m_session(session) {
  RegisterLanguageKeyID(murmelo::kLngDialogs, kTemplateId);
}

// The page owns just the icon it extracted itself. A built-in face's icon comes from the resource
// object, is never stored in m_hCustomFaceIcon and so is not destroyed here.
CModMyInfoBasePage::~CModMyInfoBasePage() {
  if (m_hCustomFaceIcon) ::DestroyIcon(m_hCustomFaceIcon);
}

BOOL CModMyInfoBasePage::OnInitDialog() {
  TStackedPage::OnInitDialog();
  // ShowFace uses the resource object without a check, so the page stays unfilled when there is
  // none. m_faceImages is then not created either, which ShowCustomPicture tests for.
  if (!CZylQorQQResource::GetResource()) return TRUE;
  m_faceImages.Create(murmelo::kLargeFaceSize, murmelo::kLargeFaceSize, ILC_COLOR24 | ILC_MASK, 1, 1);
  const DIRode& stored = m_session.m_myInfo;
  m_nFace = static_cast<int>(stored.nFace);
  m_strUserID = stored.strUserID;
  m_nSex = stored.bFemale;
  m_strAccount = stored.strAccount;
  m_strCountry = stored.strCountry;
  m_strState = stored.strState;
  m_strCity = stored.strCity;
  // These calls come after the members are filled because ShowFace works from m_nFace and
  // m_strUserID. They talk to the controls by message; the remaining texts and the sex reach the
  // controls through UpdateData at the end.
  ShowBirthday();
  ShowFace();
  FillConnectionTypes();
  if (stored.strNetAddress.IsEmpty())
    for (const int id : {kCountryId, kStateId, kSexId, kBuiltInFaceButtonId, kCustomFaceButtonId, kCityId,
                         kConnectionTypeId, kBirthdayId})
      GetDlgItem(id)->EnableWindow(FALSE);
  UpdateData(FALSE);
  return TRUE;
}

// Birthday, connection type and face are not exchanged here: the Show and Fill methods set them,
// and ApplyToUser reads them separately.
void CModMyInfoBasePage::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kAccountId, m_strAccount);
  DDX_Text(pDX, kUserIdId, m_strUserID);
  DDX_Text(pDX, kCountryId, m_strCountry);
  DDX_Text(pDX, kStateId, m_strState);
  DDX_Text(pDX, kCityId, m_strCity);
  DDX_CBIndex(pDX, kSexId, m_nSex);
}

void CModMyInfoBasePage::ShowBirthday() {
  CString birthday = m_session.m_myInfo.strBirthday;
  // "1990-05-17" becomes "1990-05-17 00:00:00"; a text of 19 characters or more goes to GetTime as
  // it is. If GetTime reports failure, the picker keeps what it showed.
  if (birthday.GetLength() < kDateTimeLength) birthday.Format("%s 00:00:00", birthday.Left(kDateLength).GetString());
  SYSTEMTIME time{};
  if (CZylQorQQBaseFunction::GetTime(birthday, 1, time))
    SendDlgItemMessage(kBirthdayId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

// Numbers below kCustomFaceNumber take a built-in icon, and kCustomFaceNumber takes the user's
// picture from the large face list. A higher number leaves icon null, which clears the picture
// control.
void CModMyInfoBasePage::ShowFace() {
  HICON icon = nullptr;
  if (m_nFace < kCustomFaceNumber) {
    icon = CZylQorQQResource::GetResource()->GetLargeFace(m_nFace, 0);
  } else if (m_nFace == kCustomFaceNumber) {
    int index = CKivNetSession::CustomFaceIndex(m_strUserID);
    // A negative index means the lists hold no picture for this user: the panel is told to set the
    // custom face, and the placeholder is shown for now.
    if (index < 0) {
      if (CKivCtrlView* panel = CZylQorQQResource::GetResource()->GetQQDisplay(1))
        panel->SetFaceById(m_strUserID, kCustomFaceNumber);
      index = kCustomFacePlaceholderImage;
    }
    // Index 0 counts as no picture too: -1 and 0 both show image 2, while 5 shows image 5.
    icon =
        CZylQorQQResource::GetResource()->GetLargeFaceList().ExtractIcon(index ? index : kCustomFacePlaceholderImage);
    // ExtractIcon makes a new icon that the page must destroy, so the one held before is released
    // and only the latest is kept. Changing to a built-in face leaves it held until the next
    // custom face or the destructor.
    if (m_hCustomFaceIcon) ::DestroyIcon(m_hCustomFaceIcon);
    m_hCustomFaceIcon = icon;
  }
  SendDlgItemMessage(kFacePictureId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void CModMyInfoBasePage::FillConnectionTypes() {
  CStringArray types;
  const LONG count = CZylDataChannelCtrl::GetResourceData(kZylQorClientName, kQorClientAccessTypes,
                                                          reinterpret_cast<WPARAM>(&types), 0, nullptr, 0, nullptr);
  // The entry's position in the box is the value ApplyToUser later reads back and compares with
  // nISP.
  for (int i = 0; i < types.GetSize(); ++i)
    SendDlgItemMessage(kConnectionTypeId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(types[i].GetString()));
  if (count <= 0 || types.GetSize() == 0) return;
  const int stored = m_session.m_myInfo.nISP;
  // A stored number outside the list falls back to the first entry: with three types, 2 selects
  // the third, while 7 or -1 selects the first.
  const int selected = stored >= 0 && stored < types.GetSize() ? stored : 0;
  // The search starts at -1, the top of the list, and takes the first entry that begins with this
  // text.
  SendDlgItemMessage(kConnectionTypeId, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(types[selected].GetString()));
}

void CModMyInfoBasePage::OnBuiltInFace() {
  CCheckFaceDlg picker(this);
  picker.m_nFace = m_nFace;
  // Cancelling, or a number outside 0 to kCustomFaceNumber - 1, leaves the face as it was. An
  // accepted number stays in the page until ApplyToUser compares it with the stored one.
  if (picker.DoModal() != IDOK || picker.m_nFace < 0 || picker.m_nFace >= kCustomFaceNumber) return;
  m_nFace = picker.m_nFace;
  ShowFace();
}

void CModMyInfoBasePage::OnCustomFace() {
  COwnFaceDlg picker(this);
  picker.m_strUserID = m_strUserID;
  picker.m_nFace = m_nFace;
  if (picker.DoModal() != IDOK) return;
  m_nFace = picker.m_nFace;
  // OK may change the number alone. The file name and the shown picture change only when the
  // picker says that a picture was chosen.
  if (!picker.m_nPictureChosen) return;
  m_strCustomFaceFile = picker.m_strPictureFile;
  ShowCustomPicture();
}

void CModMyInfoBasePage::ShowCustomPicture() {
  if (m_strCustomFaceFile.IsEmpty() || !m_faceImages.GetSafeHandle()) return;
  CBitmap picture;
  // The CBitmap owns the loaded handle and deletes it on return. That is fine for the icon,
  // because the image list copies the pixels in Add.
  if (!picture.Attach(::LoadImageA(nullptr, m_strCustomFaceFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))) return;
  BITMAP size{};
  picture.GetBitmap(&size);
  // Only a bitmap of exactly kLargeFaceSize on both sides is shown, since each image of the list
  // has that size; for another size the old picture stays.
  if (size.bmWidth != murmelo::kLargeFaceSize || size.bmHeight != murmelo::kLargeFaceSize) return;
  HICON icon = m_faceImages.ExtractIcon(m_faceImages.Add(&picture, kPictureMaskColour));
  if (m_hCustomFaceIcon) ::DestroyIcon(m_hCustomFaceIcon);
  m_hCustomFaceIcon = icon;
  SendDlgItemMessage(kFacePictureId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

int CModMyInfoBasePage::ApplyToUser() {
  UpdateData(TRUE);
  const DIRode& stored = m_session.m_myInfo;
  DIRode& edit = m_session.m_myEdit;
  int result = 0;
  // Values are compared with the stored record but written to the edit copy, so an unchanged field
  // keeps what the edit copy had. The lambda is generic because the fields differ in type; one
  // difference is enough to make the result 1.
  const auto take = [&result](auto& field, const auto& value, const auto& storedValue) {
    if (value == storedValue) return;
    field = value;
    result = 1;
  };
  take(edit.nFace, static_cast<std::int64_t>(m_nFace), stored.nFace);
  take(edit.bFemale, m_nSex, stored.bFemale);
  SYSTEMTIME birthday{};
  // The picker answers GDT_VALID only when it holds a date; otherwise the birthday is left alone.
  if (SendDlgItemMessage(kBirthdayId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&birthday)) == GDT_VALID) {
    CString day;
    day.Format("%04d-%02d-%02d", birthday.wYear, birthday.wMonth, birthday.wDay);
    // Only the date parts are compared: a stored "1990-05-17 00:00:00" equals the day "1990-05-17"
    // and is no change. The zero padding in the format is needed for this comparison of texts.
    take(edit.strBirthday, day, stored.strBirthday.Left(kDateLength));
  }
  take(edit.strCountry, m_strCountry, stored.strCountry);
  take(edit.strState, m_strState, stored.strState);
  take(edit.strCity, m_strCity, stored.strCity);
  const int connectionType = static_cast<int>(SendDlgItemMessage(kConnectionTypeId, CB_GETCURSEL, 0, 0));
  take(edit.nISP, connectionType, stored.nISP);
  // The face number may already be the custom one while the picture is new, so a chosen picture
  // counts as a change by itself. The resource test must come first because SaveCustomPicture uses
  // the object unchecked.
  if (m_nFace == kCustomFaceNumber && CZylQorQQResource::GetResource() && SaveCustomPicture()) result = 1;
  return result;
}

int CModMyInfoBasePage::SaveCustomPicture() {
  // Without a chosen picture there is nothing to send. After this point the answer is 1 even if
  // the copy fails, and the path is kept, so another OK copies the file again.
  if (m_strCustomFaceFile.IsEmpty()) return 0;
  int length = 0;
  int date = 0;
  int time = 0;
  // The returned buffer is freed by the unique_ptr. Length, date and time are filled in by the
  // read and handed on unchanged to the write.
  std::unique_ptr<char[]> bytes(CZylDataChannelCtrl::read_ZfcFile(m_strCustomFaceFile, -1, &length, &date, &time));
  if (!bytes) return 1;
  const CString destination = OwnPictureFile();
  if (!CZylDataChannelCtrl::write_ZfcFile(destination, bytes.get(), -1, length, date, time, kFaceFileKind, 0)) return 1;
  const int index = CKivNetSession::CustomFaceIndex(m_strUserID);
  CKivCtrlView* panel = CZylQorQQResource::GetResource()->GetQQDisplay(1);
  // As in ShowFace, only an index above 0 is a picture already in the lists, which the panel
  // reloads in place. Otherwise the session refreshes the face, and -1 from it brings up the
  // message.
  if (index > 0) {
    if (panel) panel->ReloadFaceImages(index, m_strUserID);
  } else if (m_session.RefreshUserFace(m_strUserID) == -1) {
    CZylDataChannelCtrl::ShowSystemMessageInfo(GetLngText(murmelo::kLngPrompts, 0, kReloadFailedText));
  }
  return 1;
}
