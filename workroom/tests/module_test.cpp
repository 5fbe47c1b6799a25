// libAtelion.so as the host loads it: its entry functions, the object the host makes and what it registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/module_instance.h"
#include "zylfc/ZylResource.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleLibraryTest.h"

namespace {

// These tests load the built library into a host, where the other fixtures work with a module
// object directly. LoadModule is enough to reach its resources, while the frame view is looked up
// after Start.
class AtelionModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  AtelionModuleTest() : ModuleLibraryTest("atelion-module") {}
};

TEST_F(AtelionModuleTest, HostBindsTheModuleAndItsFrameView) {
  // Fatal, since everything after it asks the host for things that the library registers while
  // loading.
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(ATELION_MODULE)));
  EXPECT_EQ(LogTexts(zylhost::HostEvent::Kind::Registered),
            std::vector<std::string>{"ZylQorWM: id 2402, \"证券营业部或工作室管理\", class CQorWMResource, from libAtelion.so"});
  host_.Start();
  EXPECT_EQ(Registered(Kind::DockView),
            (std::map<std::string, std::string>{
                {"2402 证券营业部或工作室管理",
                 "style 0x40, icon 0, rect 0 0 300 300, view CQorWMFrame, frame none, numbers 3 1 1 0 1 1"}}));
  // Found by the id 2402 under which the view is registered; the class name proves that the host
  // made the module's own frame.
  CWnd* view = CZylDataChannelCtrl::GetZylView(2402);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, "CQorWMFrame");
}

TEST_F(AtelionModuleTest, TheModuleBringsItsDialogsMenuAndPictures) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(ATELION_MODULE)));
  CZylResource* resource = CZylDataChannelCtrl::GetResourceClass("ZylQorWM");
  ASSERT_NE(resource, nullptr);
  // The class record lives in the library, so its address names the module.
  const HINSTANCE module = win::ModuleInstanceOf(resource->GetRuntimeClass());
  // Pairs each template id with its caption, so a dialog that exists under the wrong number fails
  // as well as a missing one.
  const std::map<UINT, std::string> dialogs = {{143, "组"},           {145, "用户"},        {4010, "组用户附加信息"},
                                               {11023, "查找用户"},   {4012, "审批确认"},   {4004, "邀请用户"},
                                               {4011, "申请加入"},    {11007, "服务"},      {4007, "营业部文件管理"},
                                               {4006, "证券工作室或营业部设置"},           {11025, "用户统计"}};
  for (const auto& [id, caption] : dialogs) {
    const std::optional<win::DialogTemplate> dialog = win::FindDialogTemplate(module, id);
    ASSERT_TRUE(dialog.has_value()) << id;
    EXPECT_EQ(dialog->caption, caption) << id;
  }
  // Menu 136 doesn't clash with bitmap 136 below: resources are numbered separately by type.
  const HMENU menu = ::LoadMenuA(module, MAKEINTRESOURCEA(136));
  EXPECT_NE(menu, nullptr);
  ::DestroyMenu(menu);
  for (const UINT id : {134u, 135u, 11005u, 136u, 11021u, 4000u, 11022u}) {
    const HBITMAP bitmap = ::LoadBitmapA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)));
    EXPECT_NE(bitmap, nullptr) << id;
    ::DeleteObject(bitmap);
  }
  char hint[32];
  // The return value is the length without the terminator: six characters of two bytes each make
  // 12, well within the 32 of the buffer.
  EXPECT_EQ(::LoadStringA(module, 32777, hint, sizeof hint), 12);
  EXPECT_STREQ(hint, "邀请用户加入");
}

// A dialog keeps some values as the server has them and never shows their items.
TEST_F(AtelionModuleTest, DialogItemsNeverOfferedAreHidden) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(ATELION_MODULE)));
  const HINSTANCE module = win::ModuleInstanceOf(CZylDataChannelCtrl::GetResourceClass("ZylQorWM")->GetRuntimeClass());
  const struct {
    const char* what;
    UINT dialog;
    int item;
    // 0 means hidden but enabled, and WS_DISABLED alone means hidden and disabled. The visible
    // items, such as the group's name, are controls showing that the check can tell the
    // difference.
    DWORD style;  // WS_VISIBLE and WS_DISABLED of the item
  } cases[] = {
      {"group: name", 143, 1006, WS_VISIBLE},
      {"group: sort group", 143, 11028, 0},
      {"group: workroom group", 143, 11029, 0},
      {"user: account", 145, 1005, WS_VISIBLE},
      {"user: nickname", 145, 1021, 0},
      {"user: user document", 145, 11018, 0},
      {"category: replies", 155, 1015, WS_VISIBLE},
      {"category: public", 155, 1013, 0},
      {"category: must be checked", 155, 1014, 0},
      {"category: files", 155, 1016, 0},
      {"category: files in the file system", 155, 1023, WS_DISABLED},
      {"category: subcategories", 155, 1021, 0},
      {"category: questions", 155, 1024, 0},
      {"service: category code", 11007, 11014, WS_DISABLED},
      {"service: settings saved", 11007, 11013, 0},
      {"settings: picture", 4006, 4008, 0},
      {"settings: outside users", 4006, 4006, 0},
  };
  for (const auto& c : cases) {
    const std::optional<win::DialogTemplate> dialog = win::FindDialogTemplate(module, c.dialog);
    ASSERT_TRUE(dialog.has_value()) << c.what;
    // Searches the template's items by their id member. The end iterator has to be ruled out
    // before item->style is read.
    const auto item = std::ranges::find(dialog->items, c.item, &win::DialogItem::id);
    ASSERT_NE(item, dialog->items.end()) << c.what;
    // The mask leaves the other style bits out, so a change of border or tab stop doesn't break
    // the test.
    EXPECT_EQ(item->style & (WS_VISIBLE | WS_DISABLED), c.style) << c.what;
  }
}

TEST_F(AtelionModuleTest, CodeOneWithANullIdAnswersMinusOne) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(ATELION_MODULE)));
  host_.Start();
  // The two zeros are the workroom and user ids as null pointers; the call has to return -1
  // without reading through them.
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylQorWM", 1, 0, 0, nullptr, 0, nullptr), -1);
  host_.Shutdown();
  // After Shutdown the lookup by name finds nothing, so a pointer obtained before it may no longer
  // be used.
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("ZylQorWM"), nullptr);
}

}  // namespace
