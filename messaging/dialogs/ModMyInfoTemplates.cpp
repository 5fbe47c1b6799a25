/*
 * Builds the personal settings dialog and its four pages as templates in code and registers them
 * with the win layer under the module's instance. Small builder functions describe the controls.
 * The page builders go through PageTemplate, which gives them one style and size, and take their
 * control ids from the page classes, so the layout and the code behind it share the same numbers.
 * The one exported function runs the builders on its first call and has to be called before a
 * dialog with one of these template ids is created.
 */
#include "dialogs/ModMyInfoTemplates.h"

#include "core/ModuleAttachment.h"
#include "dialogs/ModMyInfoDlg.h"
#include "win/button.h"
#include "win/combobox.h"
#include "win/datetime.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/listbox.h"
#include "win/static.h"

namespace murmelo {

namespace {

namespace dlg = win::dlg;

// Every page is a child dialog of this size, filling the dialog's placeholder.
constexpr int kPageWidth = 207;
// Both sizes are in dialog units, like the other coordinates in these templates, so they scale
// with the dialog font. The main dialog's placeholder uses the same two constants; changing them
// resizes the pages and the placeholder together.
constexpr int kPageHeight = 132;

// DS_CONTROL lets a page work as part of its parent dialog, so the Tab key can move between the
// page's controls and those outside it. A page has no caption or border of its own.
win::DialogTemplate PageTemplate(std::vector<win::DialogItem> items) {
  return {.style = WS_CHILD | DS_CONTROL, .cx = kPageWidth, .cy = kPageHeight, .items = std::move(items)};
}

win::DialogTemplate DialogTemplate() {
  using D = CModMyInfoDlg;
  // The page area starts at x 86 and is 207 wide, so it ends at 293 of the 297 units. It runs from
  // y 24 to 156, above the buttons at 180. A larger page needs a larger dialog too.
  return {.caption = "个人设置",
          .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
          .cx = 297,
          .cy = 199,
          .items = {dlg::LText("类别：", D::kCategoryLabelId, 5, 7, 60, 10),
                    dlg::ListBox(D::kCategoryListId, 5, 20, 78, 155),
                    dlg::LText("", D::kTitleStripId, 86, 7, 207, 14),
                    dlg::LText("", D::kPlaceholderId, 86, 24, kPageWidth, kPageHeight, WS_DISABLED),
                    dlg::DefPushButton("确定", IDOK, 186, 180, 50, 14),
                    dlg::PushButton("关闭", IDCANCEL, 241, 180, 50, 14)}};
}

win::DialogTemplate BasePageTemplate() {
  using P = CModMyInfoBasePage;
  // The label ids starting at 3177 come back on the other pages. That works because each page is a
  // dialog of its own, and ids have to be unique only within one page. The sex box has CBS_SORT,
  // so an item's index follows the sort order and not the order given here; find its items by
  // text.
  return PageTemplate({
      dlg::LText("用户号码：", 3177, 5, 7, 45, 8), dlg::EditText(P::kUserIdId, 52, 5, 70, 12, ES_READONLY),
      dlg::LText("用户名称：", 3178, 5, 22, 45, 8), dlg::EditText(P::kAccountId, 52, 20, 70, 12, ES_READONLY),
      dlg::CText("", P::kFacePictureId, 150, 5, 20, 20, SS_ICON),
      dlg::PushButton("系统", P::kBuiltInFaceButtonId, 130, 28, 30, 12),
      dlg::PushButton("自绘", P::kCustomFaceButtonId, 165, 28, 30, 12),
      dlg::LText("性别：", 3090, 5, 37, 45, 8),
      dlg::ComboBox(P::kSexId, 52, 35, 50, 40, CBS_DROPDOWNLIST | CBS_SORT, {"男", "女"}),
      dlg::LText("出生年月：", 3089, 5, 52, 45, 8),
      dlg::Control(DATETIMEPICK_CLASSA, P::kBirthdayId, "", WS_TABSTOP, 52, 50, 70, 12),
      dlg::LText("国家：", 3179, 5, 67, 45, 8), dlg::EditText(P::kCountryId, 52, 65, 50, 12),
      dlg::LText("省份：", 3180, 105, 67, 30, 8), dlg::EditText(P::kStateId, 135, 65, 65, 12),
      dlg::LText("城市：", 3181, 5, 82, 45, 8), dlg::EditText(P::kCityId, 52, 80, 50, 12),
      dlg::LText("请选择您的上网方式：", 3182, 5, 97, 90, 8),
      dlg::ComboBox(P::kConnectionTypeId, 100, 95, 100, 60, CBS_DROPDOWNLIST),
      dlg::LText("注：正确填写信息可更快的连接到相应的行情服务器", 3183, 5, 115, 200, 8),
  });
}

win::DialogTemplate ContactPageTemplate() {
  using P = CModMyInfoContactPage;
  // Name, document type and document number are read-only: the user can select and copy them but
  // not type. The two labels at x 137 start empty and need their text at run time.
  return PageTemplate({
      dlg::LText("真实姓名：", 3177, 5, 7, 45, 8), dlg::EditText(P::kNameId, 52, 5, 80, 12, ES_READONLY),
      dlg::LText("", P::kNameNoteId, 137, 7, 65, 8),
      dlg::LText("证件类别：", 3178, 5, 22, 45, 8), dlg::EditText(P::kCardTypeId, 52, 20, 80, 12, ES_READONLY),
      dlg::LText("证件号码：", 3179, 5, 37, 45, 8), dlg::EditText(P::kCardIdId, 52, 35, 80, 12, ES_READONLY),
      dlg::LText("", P::kCardNoteId, 137, 37, 65, 8),
      dlg::LText("电子邮件：", 3091, 5, 52, 45, 8), dlg::EditText(P::kEmailId, 52, 50, 150, 12),
      dlg::LText("联系地址：", 3094, 5, 67, 45, 8), dlg::EditText(P::kAddressId, 52, 65, 150, 12),
      dlg::LText("邮政编码：", 3097, 5, 82, 45, 8), dlg::EditText(P::kPostCodeId, 52, 80, 50, 12),
      dlg::LText("电话：", 3092, 105, 82, 25, 8), dlg::EditText(P::kTelId, 132, 80, 70, 12),
      dlg::LText("手机：", 3096, 5, 97, 45, 8), dlg::EditText(P::kMobileId, 52, 95, 50, 12),
      dlg::LText("传真：", 3093, 105, 97, 25, 8), dlg::EditText(P::kFaxId, 132, 95, 70, 12),
  });
}

win::DialogTemplate PasswordPageTemplate() {
  using P = CModMyInfoPasswordPage;
  // Both check boxes start unchecked, and the fields under them start disabled to match. An
  // automatic check box changes only its own mark, so enabling the fields takes code at run time.
  // The question box is CBS_DROPDOWN, which also accepts typed text.
  return PageTemplate({
      dlg::AutoCheckBox("修改密码", P::kChangePasswordId, 5, 5, 80, 10),
      dlg::LText("旧口令：", 3177, 15, 22, 40, 8),
      dlg::EditText(P::kOldPasswordId, 60, 20, 100, 12, ES_PASSWORD | WS_DISABLED),
      dlg::LText("新口令：", 3178, 15, 37, 40, 8),
      dlg::EditText(P::kNewPasswordId, 60, 35, 100, 12, ES_PASSWORD | WS_DISABLED),
      dlg::LText("确认口令：", 3179, 15, 52, 40, 8),
      dlg::EditText(P::kConfirmationId, 60, 50, 100, 12, ES_PASSWORD | WS_DISABLED),
      dlg::AutoCheckBox("提示问题", P::kChangeHintId, 5, 70, 80, 10),
      dlg::LText("问题：", 3180, 15, 87, 40, 8),
      dlg::ComboBox(P::kQuestionId, 60, 85, 100, 60, CBS_DROPDOWN | CBS_SORT | WS_DISABLED),
      dlg::LText("答案：", 3181, 15, 102, 40, 8),
      dlg::EditText(P::kAnswerId, 60, 100, 100, 12, WS_DISABLED),
  });
}

win::DialogTemplate HistoryPageTemplate() {
  using P = CModMyInfoPage7;
  // ES_NUMBER stops letters from being typed into the days field but not from being pasted, so its
  // value still needs checking when read.
  return PageTemplate({
      dlg::GroupBox("历史文件清理设置", 3177, 3, 3, 201, 125),
      dlg::AutoCheckBox("删除论坛、咨询等公众性栏目的历史文件", P::kPublicColumnsId, 10, 15, 190, 10),
      dlg::AutoCheckBox("删除邮件的历史文件", P::kMailId, 10, 28, 190, 10),
      dlg::AutoCheckBox("删除系统消息的历史文件", P::kSystemMessagesId, 10, 41, 190, 10),
      dlg::LText("设定文件访问时间：", 3178, 10, 57, 75, 8),
      dlg::EditText(P::kDaysId, 88, 55, 30, 12, ES_NUMBER),
      dlg::LText("天前", 3179, 122, 57, 20, 8),
      dlg::LText("注：只是删除本地冗余的历史文件和下载文件\n        以上操作不会影响文章的浏览、下载\n"
                 "        设定为当前时间-X天以前的最近访问时间",
                 3180, 10, 72, 190, 30),
      dlg::PushButton("立即清理", P::kCleanButtonId, 10, 108, 50, 14),
      dlg::LText("", P::kStatusId, 70, 110, 120, 8),
  });
}

}  // namespace

void RegisterModMyInfoTemplatesOnce() {
  // The static's initializer runs the lambda on the first call, and later calls find it done. C++
  // also makes threads that arrive together wait for the one running it.
  static const bool registered = [] {
    const HINSTANCE module = ModuleInstance();
    win::RegisterDialogTemplate(module, CModMyInfoDlg::kTemplateId, DialogTemplate());
    win::RegisterDialogTemplate(module, CModMyInfoBasePage::kTemplateId, BasePageTemplate());
    win::RegisterDialogTemplate(module, CModMyInfoContactPage::kTemplateId, ContactPageTemplate());
    win::RegisterDialogTemplate(module, CModMyInfoPasswordPage::kTemplateId, PasswordPageTemplate());
    win::RegisterDialogTemplate(module, CModMyInfoPage7::kTemplateId, HistoryPageTemplate());
    return true;
  }();
  (void)registered;
}

}  // namespace murmelo
