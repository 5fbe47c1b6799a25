// libTickerra.so as the host loads it: its entry functions, the object the host makes and what it registers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zylfc/ZylResource.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleLibraryTest.h"

namespace {

// The tests link no module code for these checks: host_ loads the built library by path, and the
// results are read from the host's log, its registration lists and the data channel.
class TickerraModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  TickerraModuleTest() : ModuleLibraryTest("tickerra-module") {}
};

TEST_F(TickerraModuleTest, HostBindsTheModuleByItsEntryFunctions) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(TICKERRA_MODULE)));
  EXPECT_EQ(host_.ResourceNames(), std::vector<std::string>{"Tickerra"});
  // Loading alone registers the resource, as Start has not been called here.
  EXPECT_EQ(LogTexts(zylhost::HostEvent::Kind::Registered),
            std::vector<std::string>{"Tickerra: id 3008, \"BrevICQ\", class CZylQorBrevResource, from libTickerra.so"});
  CZylResource* resource = CZylDataChannelCtrl::GetResourceClass("Tickerra");
  ASSERT_NE(resource, nullptr);
  // GetRuntimeClass names the object's own class, although the pointer is to the base
  // CZylResource.
  EXPECT_STREQ(resource->GetRuntimeClass()->m_lpszClassName, "CZylQorBrevResource");
}

TEST_F(TickerraModuleTest, StartRegistersThePublishingViewAndTheWindowTemplates) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(TICKERRA_MODULE)));
  host_.Start();
  // The whole map is compared, so an additional or missing registration fails as well as a changed
  // one.
  EXPECT_EQ(Registered(Kind::DockView),
            (std::map<std::string, std::string>{
                {"3022 走马灯发布", "style 0x80000001, icon 0, rect 120 120 425 300, view CSendRollMsgView, frame none, "
                                    "numbers 0 1 1 0 1 1"}}));
  EXPECT_EQ(Registered(Kind::WndTemplate),
            (std::map<std::string, std::string>{
                {"3006 Flash显示", "template \"Flash显示Wnd\", text \"\", class CZylQorFlashWnd, numbers 0 0"},
                {"3007 信息走马灯显示", "template \"信息走马灯Wnd\", text \"\", class CZylQorRollWnd, numbers 0 0"}}));
  // The view is asked for by 3022, the id under which the dock view was registered above.
  CWnd* view = CZylDataChannelCtrl::GetZylView(3022);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, "CSendRollMsgView");
}

TEST_F(TickerraModuleTest, ModuleCodesWithoutTheirWindowsAnswerZero) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(TICKERRA_MODULE)));
  host_.Start();
  // Nobody has logged in here, and a code outside the 0x300030xx run is tried too. Each must
  // answer 0, and a failure prints the code in hex.
  for (const int code : {0x30003044, 0x30003045, 0x30003046, 0x30003047, 0x30003049, 0x30003050, 0x30003051, 0x1234})
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("Tickerra", code, 0, 1, nullptr, 0, nullptr), 0) << std::hex << code;
}

TEST_F(TickerraModuleTest, UnloadingWithdrawsTheModule) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(TICKERRA_MODULE)));
  host_.Start();
  host_.Shutdown();
  // Both traces must go: the resource found by name and the module counted by the host.
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("Tickerra"), nullptr);
  EXPECT_EQ(host_.ModuleCount(), 0u);
}

}  // namespace
