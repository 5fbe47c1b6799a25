// The module as a loaded library: attaching it (loading, or starting a program it is linked into) registers
// its generated pictures, menu, tool bars, strings and dialog templates under its own instance handle; detaching
// withdraws them.
#include <utility>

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
#include "win/menu.h"
#include "win/module_instance.h"
#include "zylfc/ZylToolBar.h"

HINSTANCE g_hAtelionInstance = nullptr;

namespace atelion {
namespace {

using Group = CGroupWnd;
using Users = CUserListWnd;
using Sorts = CInfoSortWnd;

const std::vector<UINT> kGroupBarButtons = {Group::kCommandAddGroup, Group::kCommandDeleteGroup, Group::kCommandEditGroup,
                                            0, Group::kCommandSettings, Group::kCommandFiles};
// The join list's query bar (its buttons hold the date pickers and lists) and its command bar.
constexpr UINT kToolBarJoinQuery = 4000;
constexpr UINT kToolBarJoinCommands = 11022;
const std::vector<UINT> kJoinQueryBarButtons = {32771, 32772, 0, 32773, 32778, 32789, 32792, 32793};
const std::vector<UINT> kJoinCommandBarButtons = {32774, 0, 32775, 32776, 32783, 0, 32777, 0, 32787};
// The host's hints of the join list's commands.
const std::pair<UINT, const char*> kJoinCommandHints[] = {
    {32774, "刷新"}, {32775, "接受"}, {32776, "拒绝"}, {32777, "邀请用户加入"}, {32782, "撤销"}};

const std::vector<UINT> kUserBarButtons = {Users::kCommandSearch,   0, Users::kCommandFirstPage, Users::kCommandPreviousPage,
                                           Users::kPageBoxId,       Users::kCommandNextPage, Users::kCommandLastPage, 0,
                                           Users::kCommandApplyJoin, 0, Users::kCommandStatistics, Users::kCommandAddUser};

// A strip of count square images: each a placeholder inside a one-pixel border of the transparent colour.
void RegisterStrip(HINSTANCE instance, UINT id, int count) {
  win::Picture strip(kImageSize * count, kImageSize, kTransparentColour);
  for (int image = 0; image < count; ++image) {
    const win::Picture inner = win::PlaceholderPicture(id + static_cast<UINT>(image), kImageSize - 2, kImageSize - 2);
    for (int y = 0; y < inner.Height(); ++y)
      for (int x = 0; x < inner.Width(); ++x) strip.SetPixel(image * kImageSize + 1 + x, 1 + y, inner.Pixel(x, y));
  }
  win::RegisterBitmapResource(instance, id, std::move(strip));
}

int ImageCount(const std::vector<UINT>& buttons) {
  int count = 0;
  for (const UINT id : buttons) count += id != 0 ? 1 : 0;
  return count;
}

void RegisterPictures(HINSTANCE instance) {
  RegisterStrip(instance, kBitmapGroupTree, 3);
  RegisterStrip(instance, kBitmapUserList, 1);
  RegisterStrip(instance, kBitmapSeveralUsers, 1);
  RegisterStrip(instance, kBitmapInfoSort, 6);
  RegisterStrip(instance, kBitmapHolders, 2);
  RegisterStrip(instance, kBitmapOpRights, 3);
  RegisterStrip(instance, kToolBarGroup, ImageCount(kGroupBarButtons));
  RegisterStrip(instance, kToolBarUserList, ImageCount(kUserBarButtons));
  RegisterStrip(instance, kToolBarJoinQuery, ImageCount(kJoinQueryBarButtons));
  RegisterStrip(instance, kToolBarJoinCommands, ImageCount(kJoinCommandBarButtons));
}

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
  zylfc::RegisterToolBarResource(instance, kToolBarGroup, kGroupBarButtons);
  zylfc::RegisterToolBarResource(instance, kToolBarUserList, kUserBarButtons);
  zylfc::RegisterToolBarResource(instance, kToolBarJoinQuery, kJoinQueryBarButtons);
  zylfc::RegisterToolBarResource(instance, kToolBarJoinCommands, kJoinCommandBarButtons);
}

void RegisterStrings(HINSTANCE instance) {
  for (const auto& [id, text] : kJoinCommandHints) win::RegisterStringResource(instance, id, text);
}

class Attachment {
 public:
  Attachment() {
    g_hAtelionInstance = win::ModuleInstanceOf(this);
    RegisterPictures(g_hAtelionInstance);
    RegisterMenusAndBars(g_hAtelionInstance);
    RegisterStrings(g_hAtelionInstance);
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
    zylfc::UnregisterToolBarResources(g_hAtelionInstance);
    win::UnregisterResources(g_hAtelionInstance);
  }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;
};

const Attachment g_attachment;

}  // namespace
}  // namespace atelion
