// CZylQorQQBaseFunction::ShowUserInfoDlg: the user details dialog, made from a template of the messaging
// library's own resources.
#include "ticklon/UserInfoDlg.h"

#include "TicklonResources.h"

#include <array>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/bitmap.h"
#include "win/ddx.h"
#include "win/dialog.h"
#include "win/edit.h"

namespace {

using namespace user_info_dlg;

// One line of the dialog: a label and the edit of one field.
struct FieldLine {
  const char* label;
  int editId;
  // A pointer to member lets one table drive the template, the data exchange and the copying back,
  // so a new field needs only a new line in the table and an edit id.
  CString USER_INFO_FIELDS::*field;
  bool editable;
};

constexpr std::array<FieldLine, 11> kLines{{
    {"昵称：", kNicknameEdit, &USER_INFO_FIELDS::strNickname, false},
    {"帐号：", kAccountEdit, &USER_INFO_FIELDS::strAccount, false},
    {"用户编号：", kUserIdEdit, &USER_INFO_FIELDS::strUserID, false},
    {"性别：", kSexEdit, &USER_INFO_FIELDS::strSex, false},
    {"生日：", kBirthdayEdit, &USER_INFO_FIELDS::strBirthday, false},
    {"职业：", kJobEdit, &USER_INFO_FIELDS::strJob, false},
    {"上线问候：", kOnlineGreetingEdit, &USER_INFO_FIELDS::strOnlineGreeting, true},
    {"下线问候：", kOfflineGreetingEdit, &USER_INFO_FIELDS::strOfflineGreeting, true},
    {"上线声音：", kOnlineSoundEdit, &USER_INFO_FIELDS::strOnlineSound, true},
    {"下线声音：", kOfflineSoundEdit, &USER_INFO_FIELDS::strOfflineSound, true},
    {"消息声音：", kMessageSoundEdit, &USER_INFO_FIELDS::strMessageSound, true},
}};

// Dialog units.
constexpr int kMargin = 7;
constexpr int kLineHeight = 16;
constexpr int kLabelWidth = 48;
// 7 + 48 + 3 = 58.
constexpr int kEditLeft = kMargin + kLabelWidth + 3;
constexpr int kEditWidth = 165;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
// 58 + 165 + 7 = 230.
constexpr int kDialogWidth = kEditLeft + kEditWidth + kMargin;
// The height follows the table: 11 lines give 7 + 11 * 16 + 4 = 187.
constexpr int kButtonsTop = kMargin + static_cast<int>(kLines.size()) * kLineHeight + 4;

win::DialogTemplate UserInfoTemplate() {
  using namespace win::dlg;
  win::DialogTemplate dialog{.caption = "用户资料", .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER};
  dialog.cx = kDialogWidth;
  dialog.cy = kButtonsTop + kButtonHeight + kMargin;
  int top = kMargin;
  for (const FieldLine& line : kLines) {
    // The label starts 2 units below the top of its edit, to bring its text level with the text
    // inside the edit.
    dialog.items.push_back(LText(line.label, -1, kMargin, top + 2, kLabelWidth, 8));
    dialog.items.push_back(
        EditText(line.editId, kEditLeft, top, kEditWidth, 12, ES_AUTOHSCROLL | (line.editable ? 0 : ES_READONLY)));
    top += kLineHeight;
  }
  // Both buttons and the gap of 7 end at the right margin: 230 - 7 - 100 - 7 = 116, so OK covers
  // 116 to 166 and Cancel 173 to 223.
  const int okLeft = kDialogWidth - kMargin - 2 * kButtonWidth - 7;
  dialog.items.push_back(DefPushButton("确定", IDOK, okLeft, kButtonsTop, kButtonWidth, kButtonHeight));
  dialog.items.push_back(PushButton("取消", IDCANCEL, okLeft + kButtonWidth + 7, kButtonsTop, kButtonWidth,
                                    kButtonHeight));
  return dialog;
}

void RegisterTemplateOnce() {
  // The initialiser of a local static runs once, even when several threads get here together; the
  // bool exists only to carry it.
  static const bool registered = [] {
    win::RegisterDialogTemplate(ticklon::ResourceInstance(), kTemplateId, UserInfoTemplate());
    return true;
  }();
  (void)registered;
}

// Works on a copy of the fields; the caller takes the editable ones back after OK.
class CUserInfoDlg : public CDialog {
 public:
  // The dialog finds its template by this id, so RegisterTemplateOnce must have run before the
  // dialog is shown.
  explicit CUserInfoDlg(const USER_INFO_FIELDS& fields) : CDialog(kTemplateId), m_fields(fields) {}

  const USER_INFO_FIELDS& Fields() const { return m_fields; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    // DDX_Text works both ways: it fills the edits when the dialog opens and reads them back into
    // the copy on OK.
    for (const FieldLine& line : kLines) DDX_Text(pDX, line.editId, m_fields.*line.field);
  }

 private:
  USER_INFO_FIELDS m_fields;
};

}  // namespace

INT_PTR CZylQorQQBaseFunction::ShowUserInfoDlg(USER_INFO_FIELDS& fields) {
  RegisterTemplateOnce();
  CUserInfoDlg dialog(fields);
  INT_PTR result;
  {
    // The inner block ends this scope as soon as the dialog closes, before any result is handled.
    const ticklon::ResourceScope resources;
    result = dialog.DoModal();
  }
  // Cancelling, or a dialog that could not be shown, leaves the caller's fields untouched.
  if (result != IDOK) return result;
  for (const FieldLine& line : kLines) {
    // Read-only lines were exchanged as well, but they are not copied back.
    if (line.editable) fields.*line.field = dialog.Fields().*line.field;
  }
  return result;
}
