// libPostwick.so as the host loads it: its entry functions, the object the host makes and what it registers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zylfc/ZylResource.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/ModuleLibraryTest.h"

namespace {

// Loads the built module library into the host and checks what the host can then see of it. The
// tests follow the module's life in order: LoadModule makes the resource object and registers it,
// Start adds the dock view and the file type, GetResourceData reaches the object by its name, and
// Shutdown withdraws it. Each test loads the library itself and ends at once when that fails,
// because the later checks ask host_ or the CZylDataChannelCtrl statics about it.
class PostwickModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  PostwickModuleTest() : ModuleLibraryTest("postwick-module") {}
};

TEST_F(PostwickModuleTest, HostBindsTheModuleByItsEntryFunctions) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(POSTWICK_MODULE)));
  EXPECT_EQ(host_.ResourceNames(), std::vector<std::string>{"Postwick"});
  EXPECT_EQ(LogTexts(zylhost::HostEvent::Kind::Loaded),
            std::vector<std::string>{"libPostwick.so: module \"Postwick\""});
  EXPECT_EQ(LogTexts(zylhost::HostEvent::Kind::Registered),
            std::vector<std::string>{
                "Postwick: id 3006, \"Zylmar邮箱\", class CPostwickResource, from libPostwick.so"});
  CZylResource* resource = CZylDataChannelCtrl::GetResourceClass("Postwick");
  ASSERT_NE(resource, nullptr);
  EXPECT_STREQ(resource->GetRuntimeClass()->m_lpszClassName, "CPostwickResource");
}

TEST_F(PostwickModuleTest, StartRegistersTheMailViewAndTheMailFileType) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(POSTWICK_MODULE)));
  host_.Start();
  // The whole map is compared, so a second view fails the test just as a missing one does.
  EXPECT_EQ(Registered(Kind::DockView),
            (std::map<std::string, std::string>{
                {"3011 电子邮箱", "style 0x80000001, icon 2009, rect 20 20 600 430, view CZylMailBaseWnd, frame none, "
                                  "numbers 0 1 1 0 1 1"}}));
  EXPECT_EQ(Registered(Kind::FileType),
            (std::map<std::string, std::string>{{"3003 邮件", "icon 0, class CZFtMail, style 0x50000000"}}));
  CWnd* view = CZylDataChannelCtrl::GetZylView(3011);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, "CZylMailBaseWnd");
}

TEST_F(PostwickModuleTest, EveryModuleCodeAnswersOne) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(POSTWICK_MODULE)));
  host_.Start();
  // The other arguments are zero or null, so the answer 1 can depend on the code alone.
  for (const int code : {0x30002030, 0x30002031, 0x30002039, 0x12345678})
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("Postwick", code, 0, 0, nullptr, 0, nullptr), 1) << std::hex << code;
}

TEST_F(PostwickModuleTest, UnloadingWithdrawsTheModule) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(POSTWICK_MODULE)));
  host_.Start();
  host_.Shutdown();
  // This lookup goes through a static, not host_, so null shows that the process-wide registration
  // is gone too.
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("Postwick"), nullptr);
  EXPECT_EQ(host_.ModuleCount(), 0u);
}

}  // namespace
