// The module as a loaded library: attaching it (loading, or starting a program it is linked into) registers
// its generated pictures, menu, tool bars, strings and dialog templates under its own instance handle; detaching
// withdraws them.
#include <utility>

#include "core/DialogItems.h"
#include "core/QorWMResource.h"
#include "core/ResourceIds.h"
#include "groups/GroupDlg.h"
#include "groups/GroupWnd.h"
#include "info/AutoNotifySettingsDlg.h"
#include "info/InfoRightDlg.h"
#include "info/InfoSortDlg.h"
#include "info/InfoSortWnd.h"
#include "rights/OpRightDlg.h"
#include "users/FindUserDlg.h"
#include "users/ModGroupUserDlg.h"
#include "users/UserDlg.h"
#include "users/UserListWnd.h"
#include "win/bitmap.h"
#include "win/combobox.h"
#include "win/dialog.h"
#include "win/edit.h"
#include "win/listview.h"
#include "win/menu.h"
#include "win/module_instance.h"
#include "win/static.h"
#include "zylfc/ZylToolBar.h"

// The null is a constant initialiser, in place before any constructor runs; the constructor of
// g_attachment at the end of the file replaces it. ModuleResourceScope hands this value to the
// class library, so a scope opened before that would carry null.
HINSTANCE g_hAtelionInstance = nullptr;

namespace atelion {
namespace {

using Group = CGroupWnd;
using Users = CUserListWnd;
using Sorts = CInfoSortWnd;

// A 0 entry stands for no button and takes no picture, so these six entries need a strip of five
// images. The list must stay above g_attachment, because its constructor reads it during static
// initialisation and objects of one source file are built in the order of their definitions.
const std::vector<UINT> kGroupBarButtons = {Group::kCommandAddGroup, Group::kCommandDeleteGroup, Group::kCommandEditGroup,
                                            0, Group::kCommandSettings, Group::kCommandFiles};
// The join list's query bar (its buttons hold the date pickers and lists) and its command bar.
constexpr UINT kToolBarJoinQuery = 4000;
constexpr UINT kToolBarJoinCommands = 11022;
// Eight entries with one 0 give seven images.
const std::vector<UINT> kJoinQueryBarButtons = {32771, 32772, 0, 32773, 32778, 32789, 32792, 32793};
// Nine entries with three 0s give six images. A new button goes in here, and the strip grows with
// it.
const std::vector<UINT> kJoinCommandBarButtons = {32774, 0, 32775, 32776, 32783, 0, 32777, 0, 32787};
// The host's hints of the join list's commands.
const std::pair<UINT, const char*> kJoinCommandHints[] = {
    {32774, "刷新"}, {32775, "接受"}, {32776, "拒绝"}, {32777, "邀请用户加入"}, {32782, "撤销"}};

// The page box has an id like the buttons around it, so it takes up an image too: twelve entries
// less three 0s give nine.
const std::vector<UINT> kUserBarButtons = {Users::kCommandSearch,   0, Users::kCommandFirstPage, Users::kCommandPreviousPage,
                                           Users::kPageBoxId,       Users::kCommandNextPage, Users::kCommandLastPage, 0,
                                           Users::kCommandApplyJoin, 0, Users::kCommandStatistics, Users::kCommandAddUser};

// A strip of count square images: each a placeholder inside a one-pixel border of the transparent colour.
void RegisterStrip(HINSTANCE instance, UINT id, int count) {
  // The whole strip starts in the transparent colour, so whatever the loop leaves unwritten stays
  // as the border. Three images make a strip of 48 by 16 pixels.
  win::Picture strip(kImageSize * count, kImageSize, kTransparentColour);
  for (int image = 0; image < count; ++image) {
    // Each image passes its own number, id plus index, to the placeholder maker. The two pixels
    // taken off each side length leave room for the border.
    const win::Picture inner = win::PlaceholderPicture(id + static_cast<UINT>(image), kImageSize - 2, kImageSize - 2);
    // The offset of 1 centres the 14-pixel picture in its 16-pixel cell. Image 2 fills columns 33
    // to 46, which keeps columns 32 and 47 transparent.
    for (int y = 0; y < inner.Height(); ++y)
      for (int x = 0; x < inner.Width(); ++x) strip.SetPixel(image * kImageSize + 1 + x, 1 + y, inner.Pixel(x, y));
  }
  win::RegisterBitmapResource(instance, id, std::move(strip));
}

// Counts the buttons that need a picture, which is the list's length less its 0 entries.
// RegisterPictures sizes the bar strips with it, so strip and button list cannot drift apart.
int ImageCount(const std::vector<UINT>& buttons) {
  int count = 0;
  for (const UINT id : buttons) count += id != 0 ? 1 : 0;
  return count;
}

// The fixed counts must cover the image indexes that the windows use: the category tree goes up to
// index 5, hence six images. Raise the count here before using a higher index.
void RegisterPictures(HINSTANCE instance) {
  RegisterStrip(instance, kBitmapGroupTree, 3);
  RegisterStrip(instance, kBitmapUserList, 1);
  RegisterStrip(instance, kBitmapSeveralUsers, 1);
  RegisterStrip(instance, kBitmapInfoSort, 6);
  RegisterStrip(instance, kBitmapHolders, 2);
  RegisterStrip(instance, kBitmapOpRights, 3);
  // A bar's strip is registered under the same number as the bar itself, so the two calls, here
  // and in RegisterMenusAndBars, must keep using the same constant.
  RegisterStrip(instance, kToolBarGroup, ImageCount(kGroupBarButtons));
  RegisterStrip(instance, kToolBarUserList, ImageCount(kUserBarButtons));
  RegisterStrip(instance, kToolBarJoinQuery, ImageCount(kJoinQueryBarButtons));
  RegisterStrip(instance, kToolBarJoinCommands, ImageCount(kJoinCommandBarButtons));
}

// Each menu has one outer popup entry whose children are the real commands, since a context menu
// is shown from sub-menu 0 and not from the top level. Command numbers come from the window
// classes, so a menu entry and a bar button for the same action send the same command. The group
// menu and the group bar are both number 136, which is possible because they are different kinds
// of resource.
void RegisterMenusAndBars(HINSTANCE instance) {
  win::RegisterMenuResource(instance, kMenuGroup,
                            {{"组", 0, MF_POPUP,
                              {{"添加组", Group::kCommandAddGroup},
                               {"删除组", Group::kCommandDeleteGroup},
                               {"编辑组", Group::kCommandEditGroup},
                               {"", 0, MF_SEPARATOR},
                               {"组权限(&G)", Group::kCommandGroupRights}}}});
  win::RegisterMenuResource(instance, kMenuInfoSort,
                            {{"信息分类", 0, MF_POPUP,
                              {{"添加信息分类(&A)", Sorts::kCommandAdd},
                               {"删除信息分类(&D)", Sorts::kCommandDelete},
                               {"修改分类信息(&M)", Sorts::kCommandEdit},
                               {"", 0, MF_SEPARATOR},
                               {"向上移动(U)", Sorts::kCommandMoveUp},
                               {"向下移动(J)", Sorts::kCommandMoveDown},
                               {"", 0, MF_SEPARATOR},
                               {"信息通知设置(&S)...", Sorts::kCommandNotify},
                               {"", 0, MF_SEPARATOR},
                               {"权限(&R)...", Sorts::kCommandRights}}}});
  // These are the same lists that sized the strips in RegisterPictures, so the order of the ids
  // here is also the order of the images.
  zylfc::RegisterToolBarResource(instance, kToolBarGroup, kGroupBarButtons);
  zylfc::RegisterToolBarResource(instance, kToolBarUserList, kUserBarButtons);
  zylfc::RegisterToolBarResource(instance, kToolBarJoinQuery, kJoinQueryBarButtons);
  zylfc::RegisterToolBarResource(instance, kToolBarJoinCommands, kJoinCommandBarButtons);
}

void RegisterStrings(HINSTANCE instance) {
  // The string's number is the command's own id, so a hint can be found from the command alone.
  for (const auto& [id, text] : kJoinCommandHints) win::RegisterStringResource(instance, id, text);
}

// The dialogs of join requests, services, files, settings and statistics; their classes run them by these
// numbers with the control ids below.
constexpr DWORD kReportStyle = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// The user can pick from the list but not type. Entries keep the order in which they are added
// unless CBS_SORT is joined to it.
constexpr DWORD kDropDownList = CBS_DROPDOWNLIST | WS_VSCROLL;
// ES_WANTRETURN makes Enter start a new line in the box; without it Enter would press the dialog's
// default button and close the form in the middle of a text.
constexpr DWORD kTextBox = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;

// Takes the top left corner of the first button, in dialog units. The pair is 106 units wide (50,
// a gap of 6, 50), so x = 147 in a dialog 260 wide ends at 253 and leaves a margin of 7. For
// another width use cx - 113.
std::vector<win::DialogItem> OkCancel(int x, int y, const char* ok = "确定", const char* cancel = "取消") {
  using namespace win::dlg;
  return {DefPushButton(ok, IDOK, x, y, 50, 14), PushButton(cancel, IDCANCEL, x + 56, y, 50, 14)};
}

// Joins the fields and the buttons into one template with the common style.
win::DialogTemplate Dialog(std::string caption, int cx, int cy, std::vector<win::DialogItem> items,
                           std::vector<win::DialogItem> buttons) {
  // Tab order follows the order of the items, so appending the buttons puts them after the fields.
  items.insert(items.end(), buttons.begin(), buttons.end());
  return {.caption = std::move(caption), .style = kDialogStyle, .cx = cx, .cy = cy, .items = std::move(items)};
}

// Control ids need to be unique only within their own dialog: 4011 is a template number, a list in
// template 4007 and a button in template 4006. Labels share kLabelId; a text with a number of its
// own, such as 4021, can be addressed by its dialog. Changing a number here means changing the
// class that uses it.
void RegisterDialogs(HINSTANCE instance) {
  using namespace win::dlg;
  win::RegisterDialogTemplate(instance, 4012,
                              Dialog("审批确认", 260, 110,
                                     {LText("确认处理该请求吗？", 4021, 7, 7, 246, 16),
                                      LText("审批意见：", kLabelId, 7, 27, 60, 8),
                                      EditText(1007, 7, 38, 246, 46, kTextBox)},
                                     OkCancel(147, 90)));
  win::RegisterDialogTemplate(instance, 4004,
                              Dialog("邀请用户", 260, 120,
                                     {LText("用户名或者用户编号：", kLabelId, 7, 7, 120, 8),
                                      EditText(1002, 7, 18, 246, 12, ES_AUTOHSCROLL),
                                      LText("描述：", kLabelId, 7, 36, 60, 8),
                                      EditText(1007, 7, 47, 246, 46, kTextBox)},
                                     OkCancel(147, 100)));
  // The combo box's height of 120 includes its dropped-down list, so it may overlap the items
  // below. CBS_SORT orders the entries by text, so an entry's index need not be the order in which
  // it was added.
  win::RegisterDialogTemplate(instance, 4011,
                              Dialog("申请加入", 260, 140,
                                     {LText("申请加入到：", kLabelId, 7, 7, 80, 8),
                                      ComboBox(4023, 7, 18, 246, 120, kDropDownList | CBS_SORT),
                                      LText("申请记述：", kLabelId, 7, 36, 80, 8),
                                      EditText(1007, 7, 47, 246, 46, kTextBox),
                                      AutoCheckBox("申请通道及软件", 4017, 7, 99, 100, 10),
                                      AutoCheckBox("申请VIP席位", 4018, 120, 99, 100, 10)},
                                     OkCancel(147, 120)));
  // The group field 11012 is read-only and not disabled: it refuses typing, yet its text can still
  // be selected and copied. The type list 4016 leaves out CBS_SORT, so its indexes follow the
  // order of adding. The hidden items at the end still exist as controls, and code can read and
  // set them by id.
  win::RegisterDialogTemplate(
      instance, 11007,
      Dialog("服务", 280, 200,
             {LText("服务代码：", kLabelId, 7, 9, 50, 8),      EditText(11006, 60, 7, 80, 12, ES_AUTOHSCROLL),
              LText("名称：", kLabelId, 145, 9, 30, 8),        EditText(1006, 180, 7, 93, 12, ES_AUTOHSCROLL),
              LText("类型：", kLabelId, 7, 27, 50, 8),         ComboBox(4016, 60, 25, 80, 80, kDropDownList),
              LText("级别：", kLabelId, 145, 27, 30, 8),       EditText(1009, 180, 25, 93, 12, ES_AUTOHSCROLL),
              LText("IP：", kLabelId, 7, 45, 50, 8),           EditText(1008, 60, 43, 80, 12, ES_AUTOHSCROLL),
              LText("端口：", kLabelId, 145, 45, 30, 8),       EditText(11002, 180, 43, 93, 12, ES_AUTOHSCROLL),
              LText("密码：", kLabelId, 7, 63, 50, 8),         EditText(1003, 60, 61, 80, 12, ES_PASSWORD | ES_AUTOHSCROLL),
              LText("确认：", kLabelId, 145, 63, 30, 8),
              EditText(11018, 180, 61, 93, 12, ES_PASSWORD | ES_AUTOHSCROLL),
              LText("保留：", kLabelId, 7, 81, 50, 8),         EditText(11009, 60, 79, 213, 12, ES_AUTOHSCROLL),
              LText("限制组：", kLabelId, 7, 99, 50, 8),       EditText(11012, 60, 97, 161, 12, ES_READONLY | ES_AUTOHSCROLL),
              PushButton("...", 11019, 225, 97, 20, 12),     PushButton("清除", 11020, 249, 97, 24, 12),
              AutoCheckBox("回应给客户", 11015, 60, 117, 80, 10),
              AutoCheckBox("静态IP", 11016, 145, 117, 80, 10),
              Hidden(LText("设置信息分类代码：", kLabelId, 7, 135, 80, 8)),
              Hidden(EditText(11014, 90, 133, 100, 12, ES_AUTOHSCROLL | WS_DISABLED)),
              Hidden(AutoCheckBox("需保存设置", 11013, 195, 135, 78, 10))},
             OkCancel(167, 180)));
  // The upper list allows several rows to be selected at once, while LVS_SINGLESEL limits the
  // lower one to a single row. Code that reads the upper selection has to loop.
  win::RegisterDialogTemplate(instance, 4007,
                              Dialog("营业部文件管理", 330, 250,
                                     {LText("文件列表：", kLabelId, 7, 7, 80, 8),
                                      Control(WC_LISTVIEW, 4011, "", kReportStyle, 7, 18, 260, 110),
                                      PushButton("下载(&D)", 4012, 273, 18, 50, 14),
                                      PushButton("上载(&U)", 4013, 273, 38, 50, 14),
                                      LText("需检查更新文件列表", kLabelId, 7, 134, 120, 8),
                                      Control(WC_LISTVIEW, 4014, "", kReportStyle | LVS_SINGLESEL, 7, 145, 260, 80)},
                                     OkCancel(217, 230)));
  // The long label is 20 units high so that its text can wrap onto a second line; the edit field
  // below starts at 157, just after it ends at 155.
  win::RegisterDialogTemplate(
      instance, 4006,
      Dialog("证券工作室或营业部设置", 300, 215,
             {LText("营业部ID:", kLabelId, 7, 9, 50, 8),  EditText(4004, 60, 7, 160, 12, ES_READONLY | ES_AUTOHSCROLL),
              LText("名称：", kLabelId, 7, 27, 50, 8),    EditText(1006, 60, 25, 160, 12, ES_AUTOHSCROLL),
              LText("备注：", kLabelId, 7, 45, 50, 8),    EditText(1007, 60, 43, 160, 50, kTextBox),
              Hidden(Control("Static", 4008, "", SS_BITMAP, 228, 7, 64, 64)),
              Hidden(AutoCheckBox("允许本营业部外用户访问", 4006, 60, 99, 160, 10)),
              LText("服务员：", kLabelId, 7, 117, 50, 8), EditText(4005, 60, 115, 160, 12, ES_READONLY | ES_AUTOHSCROLL),
              PushButton("...", 4011, 224, 115, 20, 12), PushButton("清除", 4010, 248, 115, 30, 12),
              LText("主路径，可以是HTTP地址（如 http://127.0.0.1/workroom/），为空时使用本地文件：", kLabelId, 7, 135,
                    286, 20),
              EditText(1008, 7, 157, 286, 12, ES_AUTOHSCROLL)},
             OkCancel(187, 195)));
  // There is nothing to confirm here, so the dialog brings its own pair of buttons instead of
  // OkCancel, at the same spacing. The closing button is IDCANCEL, which Escape sends as well.
  win::RegisterDialogTemplate(instance, 11025,
                              Dialog("用户统计", 360, 220,
                                     {LText("组：", kLabelId, 7, 9, 20, 8),
                                      EditText(11072, 30, 7, 323, 12, ES_READONLY | ES_AUTOHSCROLL),
                                      Control(WC_LISTVIEW, 11070, "", kReportStyle, 7, 25, 346, 165)},
                                     {PushButton("导出", 11071, 247, 198, 50, 14),
                                      PushButton("关闭", IDCANCEL, 303, 198, 50, 14)}));
}

// Ties the registrations to the lifetime of one static object: the constructor makes them and the
// destructor withdraws them.
class Attachment {
 public:
  Attachment() {
    // The object is static, so its address lies inside this module's image and identifies the
    // module even when another program has loaded it. The handle has to be set first, as all the
    // registrations below are made under it.
    g_hAtelionInstance = win::ModuleInstanceOf(this);
    RegisterPictures(g_hAtelionInstance);
    RegisterMenusAndBars(g_hAtelionInstance);
    RegisterStrings(g_hAtelionInstance);
    RegisterDialogs(g_hAtelionInstance);
    // These dialogs describe their templates in their own classes; a new dialog of that kind needs
    // its call added here.
    CGroupDlg::RegisterTemplate(g_hAtelionInstance);
    CUserDlg::RegisterTemplate(g_hAtelionInstance);
    CModGroupUserDlg::RegisterTemplate(g_hAtelionInstance);
    CFindUserDlg::RegisterTemplate(g_hAtelionInstance);
    CInfoSortDlg::RegisterTemplate(g_hAtelionInstance);
    CInfoRightDlg::RegisterTemplate(g_hAtelionInstance);
    COpRightDlg::RegisterTemplate(g_hAtelionInstance);
    CAutoNotifySettingsDlg::RegisterTemplate(g_hAtelionInstance);
  }
  ~Attachment() {
    // Tool bars were registered through zylfc and the rest through win, so each side is told to
    // withdraw its own. The handle is still set at this point and names what to remove.
    zylfc::UnregisterToolBarResources(g_hAtelionInstance);
    win::UnregisterResources(g_hAtelionInstance);
  }
  // A copy's destructor would withdraw the resources while the module is still using them.
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

// Keep this the last definition: the button lists above must be built before it and are destroyed
// after it. Its constructor runs during static initialisation, where the order between source
// files is not fixed, so a RegisterTemplate it calls must not rely on a global of another file
// that needs a constructor.
const Attachment g_attachment;

}  // namespace
}  // namespace atelion
