#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "host/ZylHost.h"
#include "host_test_support.h"
#include "probe_module.h"
#include "zylfc/QorNode.h"
#include "zylfc/ResourceRegistry.h"
#include "zylfc/ZylResource.h"

namespace {

namespace fs = std::filesystem;
using zylhost::HostEvent;

class ModuleBindingTest : public HostRootTest {
 protected:
  void TearDown() override {
    host_.Shutdown();
    HostRootTest::TearDown();
  }

  static std::string Journal(LPCSTR name) {
    char buffer[512] = {};
    CZylDataChannelCtrl::GetResourceData(name, kProbeJournal, 0, 0, buffer, sizeof buffer, nullptr);
    return buffer;
  }
  // The texts of the log's events of one kind about one subject.
  std::vector<std::string> Texts(HostEvent::Kind kind, std::string_view subject) {
    std::vector<std::string> texts;
    for (const HostEvent& event : host_.Log().EventsOf(kind))
      if (event.subject == subject) texts.push_back(event.text);
    return texts;
  }

  zylhost::ZylHost host_;
};

// A folder with good modules and bad files: the good ones load, each bad one is refused with its reason,
// and loading goes on past it.
TEST_F(ModuleBindingTest, FolderLoadsGoodModulesAndRefusesTheRest) {
  const fs::path folder = root_ / "modules";
  fs::create_directories(folder);
  for (const char* module :
       {"libHostProbe.so", "libWrongCheck.so", "libStartProbe.so", "libExtProbe.so", "libPlainLibrary.so"})
    fs::copy_file(kTestModules / module, folder / module);
  std::ofstream(folder / "libJunk.so") << "not a library";
  std::ofstream(folder / "notes.txt") << "not a module name";

  EXPECT_EQ(host_.LoadModuleFolder(folder), 3);
  EXPECT_EQ(host_.ModuleCount(), 3u);

  const struct {
    const char* file;
    const char* reason;  // empty: loaded
  } expected[] = {
      {"libHostProbe.so", ""},
      {"libStartProbe.so", ""},
      {"libExtProbe.so", ""},
      {"libWrongCheck.so", "GetResourceName_DLL answered the check value 0x12345678"},
      {"libPlainLibrary.so", "not a module library: exports neither GetResourceName_DLL nor ZylExtensionResourceClass"},
      {"libJunk.so", "can't be loaded: "},
  };
  for (const auto& e : expected) {
    const auto refusals = Texts(HostEvent::Kind::Refused, e.file);
    if (*e.reason == '\0') {
      EXPECT_TRUE(refusals.empty()) << e.file;
      EXPECT_EQ(Texts(HostEvent::Kind::Loaded, e.file).size(), 1u) << e.file;
    } else {
      ASSERT_EQ(refusals.size(), 1u) << e.file;
      EXPECT_EQ(refusals[0].rfind(e.reason, 0), 0u) << e.file << ": " << refusals[0];
    }
  }
  EXPECT_EQ(host_.ResourceNames(),
            (std::vector<std::string>{"ExtProbe", "HostProbe", "StartProbe", "StartProbeExtra"}));
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("WrongCheck"), nullptr);
}

TEST_F(ModuleBindingTest, RegistrationByIdAndNameAndARoundTrip) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libExtProbe.so"));
  const auto registered = zylfc::RegisteredResources();
  auto find = [&](std::string_view name) {
    return *std::ranges::find(registered, name, &zylfc::RegisteredResource::name);
  };
  EXPECT_EQ(find("HostProbe").id, 7001);
  EXPECT_EQ(find("HostProbe").caption, "探针");
  EXPECT_EQ(find("ExtProbe").id, zylhost::kExtensionModuleFirstId) << "named after its file";
  for (LPCSTR name : {"HostProbe", "ExtProbe"}) {
    ASSERT_NE(CZylDataChannelCtrl::GetResourceClass(name), nullptr) << name;
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData(name, kProbeSum, 40, 2, nullptr, 0, nullptr), 42) << name;
  }
  EXPECT_EQ(Journal("HostProbe"), "InitilizeResource_DLL") << "called with the module's handle";
}

TEST_F(ModuleBindingTest, LifecycleRunsInTheHostsOrder) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  host_.Start();
  CQorNode login("Answer");
  login.AddMultiLevelNode("User/UserID", "zhang");
  ASSERT_TRUE(host_.OpenUserDocument(&login, "000001", "zhang"));
  EXPECT_EQ(host_.ProcessSystemMessage("探针消息", 1, "好友上线"), kProbeSystemMessage);
  EXPECT_EQ(host_.ProcessSystemMessage("别的消息", 1, ""), 0);
  host_.CloseUserDocument();
  EXPECT_EQ(Journal("HostProbe"),
            "InitilizeResource_DLL,OnCreate,OnInitResource,OnZylQorServerSet,OnOpenUserDocument,"
            "OnAfterOpenUserDocument,OnProcessSystemMessage,OnBeforeCloseUserDocument,OnCloseUserDocument");
  host_.Shutdown();
  EXPECT_EQ(CZylDataChannelCtrl::GetResourceClass("HostProbe"), nullptr);
  // The results the module's own operations answer prove each call reached it.
  EXPECT_EQ(Texts(HostEvent::Kind::Lifecycle, "HostProbe"),
            (std::vector<std::string>{"OnCreate -> 11", "OnInitResource -> 12", "OnZylQorServerSet",
                                      "OnOpenUserDocument -> 13", "OnAfterOpenUserDocument -> 14",
                                      "OnBeforeCloseUserDocument -> 15", "OnCloseUserDocument -> 16",
                                      "OnReleaseResource -> 17", "deleted", "ReleaseResource_DLL -> 77"}));
  EXPECT_EQ(Texts(HostEvent::Kind::Unloaded, "libHostProbe.so").size(), 1u);
}

TEST_F(ModuleBindingTest, LoginWithAnOutsideFolderNameCallsNothing) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libHostProbe.so"));
  CQorNode login("Answer");
  EXPECT_FALSE(host_.OpenUserDocument(&login, "000001", "..\\..\\windows"));
  EXPECT_EQ(Journal("HostProbe"), "InitilizeResource_DLL,OnCreate,OnInitResource");
  EXPECT_EQ(Texts(HostEvent::Kind::Refused, "login").size(), 1u);
}

// The start module is bound by its start page; its second step already reaches the object of the first.
TEST_F(ModuleBindingTest, StartPageModuleIsBoundThroughItsStartPage) {
  ASSERT_TRUE(host_.LoadModule(kTestModules / "libStartProbe.so"));
  EXPECT_EQ(Journal("StartProbe"), "StartPageLoadResource:5");
  EXPECT_EQ(host_.ResourceNames(), (std::vector<std::string>{"StartProbe", "StartProbeExtra"}));
  EXPECT_EQ(Texts(HostEvent::Kind::Session, "StartProbe"),
            (std::vector<std::string>{"start page \"探针起始页\", start view CProbeResource, studio view none"}));
}

}  // namespace
