// libAtelion.so as the host loads it: its entry functions, the object the host makes and what it registers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zylfc/ZylResource.h"
#include "zyltest/ModuleLibraryTest.h"

namespace {

class AtelionModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  AtelionModuleTest() : ModuleLibraryTest("atelion-module") {}
};

TEST_F(AtelionModuleTest, HostBindsTheModuleAndItsFrameView) {
  ASSERT_TRUE(host_.LoadModule(ATELION_MODULE));
  EXPECT_EQ(LogTexts(zylhost::HostEvent::Kind::Registered),
            std::vector<std::string>{"ZylQorWM: id 2402, \"证券营业部或工作室管理\", class CQorWMResource, from libAtelion.so"});
  host_.Start();
  EXPECT_EQ(Registered(Kind::DockView),
            (std::map<std::string, std::string>{
                {"2402 证券营业部或工作室管理",
                 "style 0x40, icon 0, rect 0 0 300 300, view CQorWMFrame, frame none, numbers 3 1 1 0 1 1"}}));
  CWnd* view = CZylDataChannelCtrl::GetZylView(2402);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, "CQorWMFrame");
}

TEST_F(AtelionModuleTest, CodeOneWithANullIdAnswersMinusOne) {
  ASSERT_TRUE(host_.LoadModule(ATELION_MODULE));
  host_.Start();
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("ZylQorWM", 1, 0, 0, nullptr, 0, nullptr), -1);
  host_.Shutdown();
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("ZylQorWM"), nullptr);
}

}  // namespace
