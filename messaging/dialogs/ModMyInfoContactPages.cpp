// The contact and password pages of the personal settings dialog.
#include "core/TextGroups.h"
#include "core/Texts.h"
#include "dialogs/ModMyInfoPages.h"
#include "session/DisplayLock.h"
#include "session/KivNetSession.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/ddx.h"
#include "win/edit.h"
#include "zylfc/ZylResource.h"

using murmelo::kNoticeCaption;

namespace {

constexpr char kOnceNote[] = "只可以修改一次";
constexpr char kDefaultCardType[] = "身份证";
// The mask has a fixed length, so the shown text does not tell how long the stored number is.
constexpr char kCardIdMask[] = "***************";
// The boxes' edit limits: longer texts cannot be typed.
constexpr struct {
  // The limit goes to the box with EM_LIMITTEXT, which restrains typing but not text set by the
  // program: a longer stored value is still shown whole.
  int id;
  int limit;
} kEditLimits[] = {{CModMyInfoContactPage::kNameId, 16},    {CModMyInfoContactPage::kCardIdId, 32},
                   {CModMyInfoContactPage::kEmailId, 50},   {CModMyInfoContactPage::kAddressId, 64},
                   {CModMyInfoContactPage::kPostCodeId, 8}, {CModMyInfoContactPage::kTelId, 32},
                   {CModMyInfoContactPage::kMobileId, 16},  {CModMyInfoContactPage::kFaxId, 32}};
constexpr const char* kQuestions[] = {"你的名字？", "最喜欢什么运动？", "你的宠物叫什么？", "你的人生目标是什么？",
                                      "你的英文昵称是什么？"};
// CB_SELECTSTRING matches the start of an entry, and only the first question starts with these
// characters.
constexpr char kFirstQuestionStart[] = "你的名字";

// Shows the reason and waits for the user; the callers then return -1, which keeps the dialog
// open.
void Refuse(const char* text) { CZylResource::ZylMessageBox(text, kNoticeCaption, MB_OK); }

// The text is taken by value, so the caller's string keeps its outer spaces.
CString Trimmed(CString text) {
  text.Trim();
  return text;
}

// Reads a control directly. The password page uses it for texts that its DoDataExchange leaves
// out.
CString ItemText(CWnd& page, int id) {
  CString text;
  page.GetDlgItemText(id, text);
  return text;
}

// Each id must belong to a control on the page, since the result of GetDlgItem is used unchecked.
void EnableItems(CWnd& page, std::initializer_list<int> ids, BOOL enable) {
  for (const int id : ids) page.GetDlgItem(id)->EnableWindow(enable);
}

}  // namespace

// ---- Contact page ---------------------------------------------------------------------------------------------

CModMyInfoContactPage::CModMyInfoContactPage(CKivNetSession& session) : TStackedPage(kTemplateId), m_session(session) {
  RegisterLanguageKeyID(murmelo::kLngDialogs, kTemplateId);
}

BOOL CModMyInfoContactPage::OnInitDialog() {
  TStackedPage::OnInitDialog();
  for (const auto& box : kEditLimits) SendDlgItemMessage(box.id, EM_LIMITTEXT, static_cast<WPARAM>(box.limit), 0);
  const DIRode& stored = m_session.m_myInfo;
  // A name can be entered only while the stored one is empty: just then is read-only switched off
  // and the note shown. ApplyToUser repeats this test before it takes the name.
  if (!stored.strName.IsEmpty()) {
    m_strName = stored.strName;
  } else {
    SendDlgItemMessage(kNameId, EM_SETREADONLY, FALSE, 0);
    m_strNameNote = kOnceNote;
  }
  if (!stored.strCardID.IsEmpty()) {
    // With kCardIdShown at 6, "12345678" shows as "123456" followed by the mask. The member then
    // holds display text and no longer the number, which matters in ApplyToUser.
    m_strCardID = stored.strCardID.Left(kCardIdShown) + kCardIdMask;
  } else {
    SendDlgItemMessage(kCardIdId, EM_SETREADONLY, FALSE, 0);
    m_strCardNote = kOnceNote;
  }
  m_strEmail = stored.strEmail;
  m_strAddress = stored.strAddress;
  m_strPostCode = stored.strPostCode;
  m_strTel = stored.strTel;
  m_strMobile = stored.strMobileTel;
  m_strFax = stored.strFax;
  m_strCardType = stored.strCardType.IsEmpty() ? CString(kDefaultCardType) : stored.strCardType;
  // Disabled boxes keep their text, so ApplyToUser can still read them and finds the stored values
  // unchanged.
  if (stored.strNetAddress.IsEmpty())
    EnableItems(*this, {kCardIdId, kEmailId, kAddressId, kPostCodeId, kTelId, kMobileId, kFaxId}, FALSE);
  // Comes last, because it carries the members filled above into the controls.
  UpdateData(FALSE);
  return TRUE;
}

void CModMyInfoContactPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kNameId, m_strName);
  DDX_Text(pDX, kCardIdId, m_strCardID);
  DDX_Text(pDX, kCardTypeId, m_strCardType);
  DDX_Text(pDX, kEmailId, m_strEmail);
  DDX_Text(pDX, kAddressId, m_strAddress);
  DDX_Text(pDX, kPostCodeId, m_strPostCode);
  DDX_Text(pDX, kTelId, m_strTel);
  DDX_Text(pDX, kMobileId, m_strMobile);
  DDX_Text(pDX, kFaxId, m_strFax);
  DDX_Text(pDX, kNameNoteId, m_strNameNote);
  DDX_Text(pDX, kCardNoteId, m_strCardNote);
}

// The name is checked before anything is written, so a refusal leaves the edit copy untouched.
// Since the answer is otherwise 1 even without a difference, OK sends the record whenever this
// page has been made.
int CModMyInfoContactPage::ApplyToUser() {
  UpdateData(TRUE);
  const DIRode& stored = m_session.m_myInfo;
  DIRode& edit = m_session.m_myEdit;
  if (stored.strName.IsEmpty()) {
    if (m_strName.IsEmpty()) {
      Refuse("名字不能为空");
      return -1;
    }
    edit.strName = Trimmed(m_strName);
  }
  edit.strCardType = kDefaultCardType;
  // The test is essential: when a number is stored, the box holds its masked form, and taking that
  // would replace the number with asterisks.
  if (stored.strCardID.IsEmpty()) edit.strCardID = Trimmed(m_strCardID);
  // An emptied e-mail or telephone keeps the stored one; the others may be emptied.
  const auto takeUnlessEmpty = [](CString& field, const CString& value, const CString& storedValue) {
    // The comparison uses the text as typed and the trimming follows: " 555 " against a stored
    // "444" puts "555" into the edit copy. A skipped field keeps the value that the edit copy
    // received when the dialog opened.
    if (value != storedValue && !value.IsEmpty()) field = Trimmed(value);
  };
  const auto take = [](CString& field, const CString& value, const CString& storedValue) {
    if (value != storedValue) field = Trimmed(value);
  };
  takeUnlessEmpty(edit.strEmail, m_strEmail, stored.strEmail);
  takeUnlessEmpty(edit.strTel, m_strTel, stored.strTel);
  take(edit.strAddress, m_strAddress, stored.strAddress);
  take(edit.strPostCode, m_strPostCode, stored.strPostCode);
  take(edit.strMobileTel, m_strMobile, stored.strMobileTel);
  take(edit.strFax, m_strFax, stored.strFax);
  return 1;
}

// ---- Password page --------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CModMyInfoPasswordPage, TStackedPage)
ON_BN_CLICKED(CModMyInfoPasswordPage::kChangePasswordId, &CModMyInfoPasswordPage::OnChangePassword)
ON_BN_CLICKED(CModMyInfoPasswordPage::kChangeHintId, &CModMyInfoPasswordPage::OnChangeHint)
END_MESSAGE_MAP()

CModMyInfoPasswordPage::CModMyInfoPasswordPage(CKivNetSession& session)
    : TStackedPage(kTemplateId), m_session(session) {
  RegisterLanguageKeyID(murmelo::kLngDialogs, kTemplateId);
}

BOOL CModMyInfoPasswordPage::OnInitDialog() {
  TStackedPage::OnInitDialog();
  for (const char* question : kQuestions)
    SendDlgItemMessage(kQuestionId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(question));
  SendDlgItemMessage(kQuestionId, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(kFirstQuestionStart));
  // With both check boxes disabled the user cannot tick them, and ApplyToUser acts only on ticked
  // parts.
  if (m_session.m_myInfo.strNetAddress.IsEmpty()) EnableItems(*this, {kChangePasswordId, kChangeHintId}, FALSE);
  return TRUE;
}

// Only the two ticks are exchanged. The passwords, question and answer are read from their
// controls when ApplyToUser needs them, and are not kept in the page.
void CModMyInfoPasswordPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kChangePasswordId, m_nChangePassword);
  DDX_Check(pDX, kChangeHintId, m_nChangeHint);
}

void CModMyInfoPasswordPage::OnChangePassword() {
  // The tick state serves directly as the enable flag. Unticking greys the boxes but keeps their
  // text, which ApplyToUser then ignores because it goes by the tick.
  EnableItems(*this, {kOldPasswordId, kNewPasswordId, kConfirmationId}, IsDlgButtonChecked(kChangePasswordId));
}

void CModMyInfoPasswordPage::OnChangeHint() {
  EnableItems(*this, {kQuestionId, kAnswerId}, IsDlgButtonChecked(kChangeHintId));
}

// An unticked part counts as 0. The password goes first, and if it is refused the hint is not
// looked at, so the user sees one message at a time. One changed part is enough for 1: password 0
// and hint 1 give 1.
int CModMyInfoPasswordPage::ApplyToUser() {
  UpdateData(TRUE);
  const int password = m_nChangePassword ? ApplyPassword() : 0;
  if (password < 0) return -1;
  const int hint = m_nChangeHint ? ApplyHint() : 0;
  if (hint < 0) return -1;
  return password || hint ? 1 : 0;
}

// The current password goes into the stored record and the new one into the edit copy: the request sends
// both, and the save clears them from both records whatever its outcome.
int CModMyInfoPasswordPage::ApplyPassword() {
  const CString oldPassword = ItemText(*this, kOldPasswordId);
  const CString newPassword = ItemText(*this, kNewPasswordId);
  const CString confirmation = ItemText(*this, kConfirmationId);
  // All three boxes must be filled. The old password is not verified here; it is only carried
  // along for the request.
  if (oldPassword.IsEmpty() || newPassword.IsEmpty() || confirmation.IsEmpty()) {
    Refuse("密码输入不能为空");
    return -1;
  }
  if (newPassword != confirmation) {
    Refuse("你输入的新密码和确认密码不一样");
    return -1;
  }
  // An unchanged password answers 0 before either record is touched, so it causes no request of
  // its own.
  if (newPassword == oldPassword) return 0;
  {
    // The braces end the lock right after this one assignment.
    CQQDisplayLock lock;  // the network's threads read the stored record
    m_session.m_myInfo.strPassword = oldPassword;
  }
  m_session.m_myEdit.strPassword = newPassword;
  return 1;
}

// Both texts are required, but each is compared and taken on its own: the same question with a new
// answer writes only strPwdAnswer and answers 1.
int CModMyInfoPasswordPage::ApplyHint() {
  const CString question = ItemText(*this, kQuestionId);
  const CString answer = ItemText(*this, kAnswerId);
  if (question.IsEmpty() || answer.IsEmpty()) {
    Refuse("问题和答案都不能为空");
    return -1;
  }
  int result = 0;
  if (question != m_session.m_myInfo.strPwdQuestion) {
    m_session.m_myEdit.strPwdQuestion = question;
    result = 1;
  }
  if (answer != m_session.m_myInfo.strPwdAnswer) {
    m_session.m_myEdit.strPwdAnswer = answer;
    result = 1;
  }
  return result;
}
