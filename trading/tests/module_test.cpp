// libKestro.so as the host loads it: its entry functions, the object the host makes, what it registers and the
// order in which the host drives it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zylfc/QorNode.h"
#include "zylfc/ZylModule.h"
#include "zylfc/ZylResource.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/LoginAnswer.h"
#include "zyltest/ModuleLibraryTest.h"
#include "zyltest/ModuleName.h"
#include "zyltest/TradeCtrlStandIn.h"

namespace {

using zylhost::HostEvent;
using zyltest::CTradeCtrlStandIn;

class KestroModuleTest : public zyltest::ModuleLibraryTest {
 protected:
  KestroModuleTest() : ModuleLibraryTest("kestro-module") {}

  // The trading control, registered before the plug-in as the host has it; the host owns it.
  CTradeCtrlStandIn* AddTradeCtrl() {
    auto control = std::make_unique<CTradeCtrlStandIn>("C:\\ZylQor\\zylconfig\\TradeCtrl.ini");
    // Taken before the move hands ownership to the host. The pointer is good only while the host
    // keeps the control, so tests read from it before Shutdown.
    CTradeCtrlStandIn* kept = control.get();
    // Non-fatal, since the fatal assertions cannot be used in a function that returns a value.
    EXPECT_TRUE(host_.AddHostResource(CTradeCtrlStandIn::kResourceId, CTradeCtrlStandIn::kResourceName, "",
                                      std::move(control)));
    return kept;
  }

  void WriteUserDef(const std::string& lines) {
    // Opening truncates the file, so an empty argument leaves the bare section and removes the
    // previous case's setting. The temporary stream closes at the end of the statement, which puts
    // the text on disk before the module is loaded.
    std::ofstream(root_ / "c/zylqor/zylconfig/UserDef.ini") << "[ZylQor]\n" << lines;
  }

  // Keeps the order of the log and drops the steps of other subjects, so a comparison checks order
  // and completeness together.
  std::vector<std::string> LifecycleOf(const std::string& subject) {
    std::vector<std::string> steps;
    for (const HostEvent& event : host_.Log().EventsOf(HostEvent::Kind::Lifecycle))
      if (event.subject == subject) steps.push_back(event.text);
    return steps;
  }
};

TEST_F(KestroModuleTest, TheNameIsKestroWithItsNulAndNothingMore) {
  const std::optional<zyltest::WrittenModuleName> written =
      zyltest::ReadModuleName(zyltest::InBuildFolder(KESTRO_MODULE));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->check, ZYL_MODULE_CHECK_VALUE);
  // Six letters, the NUL and one x make 8 bytes. The x is still there behind the NUL, so the
  // module wrote nothing past its terminator. The explicit length keeps the NUL from cutting the
  // expected string short.
  EXPECT_EQ(written->buffer.substr(0, 8), std::string("Kestro\0x", 8));
  EXPECT_EQ(written->flag, zyltest::WrittenModuleName::kFlagBefore) << "the flag is left as it was";
}

TEST_F(KestroModuleTest, RegistrationTakesTheToolNameSetting) {
  struct Case {
    const char* what;
    std::string userDef;
    std::string caption;
  } cases[] = {
      {"no setting", "", "Kestro交易"},
      {"TRADETOOLNAME", "TRADETOOLNAME=分行交易\n", "分行交易"},
  };
  for (const Case& c : cases) {
    // Written before the load, because the registration made during the load already carries the
    // caption.
    WriteUserDef(c.userDef);
    ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(KESTRO_MODULE))) << c.what;
    EXPECT_EQ(LogTexts(HostEvent::Kind::Registered).back(),
              "Kestro: id 4504, \"" + c.caption + "\", class CKestro_Resource, from libKestro.so")
        << c.what;
    // Ends this case's module, so that the next load registers anew under the next setting.
    host_.Shutdown();
  }
}

TEST_F(KestroModuleTest, StartRegistersTheTradingDockViewAndTellsTheControlItsTitle) {
  struct Case {
    const char* what;
    std::string userDef;
    std::string title;
  } cases[] = {
      {"default title", "", "Kestro委托交易"},
      {"TRADETITLENAME", "TRADETITLENAME=分行委托\n", "分行委托"},
  };
  for (const Case& c : cases) {
    WriteUserDef(c.userDef);
    // A fresh control for each case, since the previous one was handed to the host that has been
    // shut down. It is added before the load, so it is there when the module starts.
    CTradeCtrlStandIn* control = AddTradeCtrl();
    ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(KESTRO_MODULE))) << c.what;
    host_.Start();
    EXPECT_EQ(Registered(Kind::DockView),
              (std::map<std::string, std::string>{
                  {"4504 " + c.title, "style 0x150, icon 2002, rect 10 10 200 300, view CKestro_SuperFrameWnd, "
                                      "frame none, numbers 1 1 1 0 1 1"}}))
        << c.what;
    // The full list is compared: the control is told the title once, under id 4504, the same id
    // the dock view is registered with.
    EXPECT_EQ(control->titles, (std::vector<std::pair<int, std::string>>{{4504, c.title}})) << c.what;
    host_.Shutdown();
  }
}

TEST_F(KestroModuleTest, TheHostDrivesTheResourceInItsOrder) {
  CTradeCtrlStandIn* control = AddTradeCtrl();
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(KESTRO_MODULE)));
  host_.Start();
  CQorNode answer;
  ASSERT_TRUE(answer.LoadXML(zyltest::LoginAnswer("", "u1", "a1").c_str()));
  ASSERT_TRUE(host_.OpenUserDocument(&answer, "route", "u1"));
  host_.CloseUserDocument();
  EXPECT_EQ(control->unregistered.size(), 1u) << "the frame leaves the control at the document's close";
  // Read only after the document is closed, because the close is what writes the file.
  std::ifstream written(root_ / "c/zylqor/users/route/u1/TradeCtrl.ini");
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string section((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(section.find("拆单方式=1"), std::string::npos) << "read at the opening (the default 1), written at the close";
  EXPECT_FALSE(std::filesystem::exists(root_ / "c/zylqor/zylconfig/TradeCtrl.ini")) << "into the user's copy only";
  EXPECT_EQ(control->rewrites, 0) << "the close writes without telling the control";
  // The lifecycle is compared after the shutdown, as its last three steps, from OnReleaseResource
  // to ReleaseResource_DLL, happen only there.
  host_.Shutdown();
  EXPECT_EQ(LifecycleOf("Kestro"),
            (std::vector<std::string>{"OnCreate -> 1", "OnInitResource -> 1", "OnZylQorServerSet",
                                      "OnOpenUserDocument -> 1", "OnAfterOpenUserDocument -> 1",
                                      "OnBeforeCloseUserDocument -> 1", "OnCloseUserDocument -> 1",
                                      "OnReleaseResource -> 1", "deleted", "ReleaseResource_DLL -> 1"}));
}

TEST_F(KestroModuleTest, ResourceDataAnswersZeroAndLeavesTheBufferAlone) {
  ASSERT_TRUE(host_.LoadModule(zyltest::InBuildFolder(KESTRO_MODULE)));
  host_.Start();
  for (const int code : {0, 1, -14, 4504, 0x30002030}) {
    std::array<char, 8> buffer;
    // A known filling makes any written byte visible. The buffer has no terminator, so it is read
    // back with its length of 8.
    buffer.fill('z');
    char* out = nullptr;
    EXPECT_EQ(CZylDataChannelCtrl::GetResourceData("Kestro", code, 1, 2, buffer.data(), 8, &out), 0) << code;
    EXPECT_EQ(std::string(buffer.data(), 8), "zzzzzzzz") << code;
    EXPECT_EQ(out, nullptr) << code;
  }
}

}  // namespace
