/*
 * Checks the services a module asks of its host, which here note the call and its arguments in a
 * list instead of acting on the machine. The list, the registered integers, the settings and the
 * known user are shared by the whole process, so the fixture clears the list before a test and
 * releases the registrations after it. One table drives the recorded services; the remaining tests
 * cover refused arguments, values that fall back to defaults at shutdown, and answers derived from
 * the user and the client's home.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_services_test_support.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

using testing::HasSubstr;

class HostCallsTest : public HostServicesTest {
 protected:
  void SetUp() override {
    HostServicesTest::SetUp();
    // Comes after the base SetUp, so that nothing recorded while the fixture is prepared counts as
    // a call of the test.
    zylfc::ClearHostCalls();
  }
  void TearDown() override {
    zylfc::ReleaseHostRegistrations();
    HostServicesTest::TearDown();
  }
};

// Each service is recorded once with its arguments and carried out no further.
TEST_F(HostCallsTest, ServicesAreRecordedWithTheirArguments) {
  const RECT from{1, 2, 3, 4};
  const RECT to{10, 20, 30, 40};
  const struct {
    const char* name;
    // The services differ in parameters and results; wrapping each in a lambda without either lets
    // one loop run them and keeps the check of the result next to the call.
    std::function<void()> call;
    const char* arguments;
  } cases[] = {
      {"AddShortCut", [] { EXPECT_TRUE(CZylDataChannelCtrl::AddShortCut(1, nullptr, "QOR工作台 (Ｆ１)")); },
       "id 1, icon none, text \"QOR工作台 (Ｆ１)\""},
      {"ShowSystemTray", [] { CZylDataChannelCtrl::ShowSystemTray(1); }, "show 1"},
      {"CreateP2PService_DN", [] { EXPECT_TRUE(CZylDataChannelCtrl::CreateP2PService_DN(8900, 8932)); },
       "ports 8900 to 8932"},
      {"SetRegisterInt", [] { EXPECT_TRUE(CZylDataChannelCtrl::SetRegisterInt("ZylVandData", 0x50000010, 1)); },
       "module \"ZylVandData\", key 0x50000010, value 1"},
      {"DrawWindowTrack", [&] { CZylDataChannelCtrl::DrawWindowTrack(from, to, 1); },
       "from 1 2 3 4, to 10 20 30 40, style 1"},
      {"ShowApp", [] { CZylDataChannelCtrl::ShowApp(5); }, "show 5"},
      {"RunIE", [] { EXPECT_TRUE(CZylDataChannelCtrl::RunIE("http://www.example.com/", 0, 0)); },
       "address \"http://www.example.com/\""},
      {"RunExternExe", [] { EXPECT_TRUE(CZylDataChannelCtrl::RunExternExe("计算器", "C:\\WINDOWS\\calc.exe")); },
       "caption \"计算器\", path \"C:\\WINDOWS\\calc.exe\""},
      {"UpgradeSoft", [] { EXPECT_TRUE(CZylDataChannelCtrl::UpgradeSoft(600, 0)); }, "code 600"},
      {"IgnoreWindowTrack", [] { CZylDataChannelCtrl::IgnoreWindowTrack(1); }, "ignore 1"},
      {"HtmlHelp", [] { EXPECT_EQ(HtmlHelp(nullptr, "C:\\App\\host.chm", HH_DISPLAY_TOPIC, 0), nullptr); },
       "file \"C:\\App\\host.chm\", command 0"},
  };
  for (const auto& c : cases) {
    // Clearing on each turn makes the size of 1 below mean one record for this call, neither none
    // nor two.
    zylfc::ClearHostCalls();
    c.call();
    const std::vector<zylfc::HostCall> calls = zylfc::RecordedHostCalls();
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].name, c.name);
    // The argument text only has to contain the expected part, so a record may say more than the
    // table lists; the service's name must match exactly.
    EXPECT_THAT(calls[0].arguments, HasSubstr(c.arguments)) << c.name;
  }
}

TEST_F(HostCallsTest, BadArgumentsAreRefusedAndNotRecorded) {
  EXPECT_FALSE(CZylDataChannelCtrl::AddShortCut(1, nullptr, ""));
  EXPECT_FALSE(CZylDataChannelCtrl::AddShortCut(1, nullptr, nullptr));
  // The first port must not lie above the last, 0 is no port, and 70000 is beyond the 65535 that a
  // port number can hold.
  EXPECT_FALSE(CZylDataChannelCtrl::CreateP2PService_DN(8932, 8900));
  EXPECT_FALSE(CZylDataChannelCtrl::CreateP2PService_DN(0, 8900));
  EXPECT_FALSE(CZylDataChannelCtrl::CreateP2PService_DN(8900, 70000));
  EXPECT_FALSE(CZylDataChannelCtrl::SetRegisterInt("", 1, 1));
  EXPECT_FALSE(CZylDataChannelCtrl::RunIE("", 0, 0));
  EXPECT_FALSE(CZylDataChannelCtrl::RunExternExe("计算器", nullptr));
  // A single check at the end covers every call above, since the list is not cleared in between.
  EXPECT_TRUE(zylfc::RecordedHostCalls().empty());
}

TEST_F(HostCallsTest, RegisteredIntegersAndSettingsAnswerUntilTheHostShutsDown) {
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandChart", 1, -1), -1);
  ASSERT_TRUE(CZylDataChannelCtrl::SetRegisterInt("ZylVandChart", 1, 0));
  // The second value replaces the first, so 1 is read back and not 0. The -1 passed when reading
  // is the caller's default and comes back only while nothing is registered.
  ASSERT_TRUE(CZylDataChannelCtrl::SetRegisterInt("ZylVandChart", 1, 1));
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandChart", 1, -1), 1);
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandData", 1, -1), -1) << "kept per module";
  EXPECT_EQ(CZylDataChannelCtrl::IsWindowsNT2000XP(), 1);
  zylfc::SetWindowsNT2000XP(0);
  EXPECT_EQ(CZylDataChannelCtrl::IsWindowsNT2000XP(), 0);
  EXPECT_STREQ(CZylDataChannelCtrl::GetHostProgramPath().GetString(), "C:\\ZylQor\\bin\\ZylQor.exe");
  zylfc::SetHostProgramPath("C:\\App\\host.exe");
  EXPECT_STREQ(CZylDataChannelCtrl::GetHostProgramPath().GetString(), "C:\\App\\host.exe");

  // Stands for the host's shutdown: the module integers are forgotten, the Windows answer and the
  // program path return to their defaults, and the recorded calls go as well.
  zylfc::ReleaseHostRegistrations();
  EXPECT_EQ(CZylDataChannelCtrl::GetRegisterInt("ZylVandChart", 1, -1), -1);
  EXPECT_EQ(CZylDataChannelCtrl::IsWindowsNT2000XP(), 1);
  EXPECT_STREQ(CZylDataChannelCtrl::GetHostProgramPath().GetString(), "C:\\ZylQor\\bin\\ZylQor.exe");
  EXPECT_TRUE(zylfc::RecordedHostCalls().empty());
}

TEST_F(HostCallsTest, UserAccessorsFollowTheUserTheHostKnows) {
  // The type follows from two things: no user gives 0, a user gives 1, and the same user with the
  // no-server-login setting gives -1. The names come from the user alone and do not depend on that
  // setting.
  const struct {
    const char* label;
    zylfc::OwnUser user;
    bool noServerLogin;
    int type;
  } cases[] = {
      {"nobody logged in", {}, false, 0},
      {"signed in to the server", {"张三", "zhangsan", "10001", "zhangsan", 0}, false, 1},
      {"local user of this machine", {"张三", "zhangsan", "10001", "zhangsan", 0}, true, -1},
  };
  for (const auto& c : cases) {
    zylfc::SetOwnUser(c.user);
    // Set on every turn, because the host keeps the value of the previous case.
    zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, c.noServerLogin ? "1" : "");
    EXPECT_EQ(CZylDataChannelCtrl::GetUserType(), c.type) << c.label;
    EXPECT_EQ(std::string(CZylDataChannelCtrl::GetUserDisplayName().GetString()), c.user.name) << c.label;
    EXPECT_EQ(std::string(CZylDataChannelCtrl::GetUserLoginName().GetString()), c.user.account) << c.label;
  }
}

TEST_F(HostCallsTest, ClientHomeGivesTheTemplateAndWorkbookFolders) {
  // Nothing was set for these two: the host works them out from the client's home. The colour
  // scheme has no such source and stays empty until somebody sets it.
  EXPECT_STREQ(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoTemplateFolder),
               "C:\\ZylQor\\zylconfig");
  EXPECT_STREQ(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoWorkbookFolder),
               "C:\\ZylQor\\zylconfig");
  EXPECT_STREQ(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoColourScheme), "") << "until set";
  zylfc::SetSystemInformation(zylfc::kSystemInfoColourScheme, "5");
  EXPECT_STREQ(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoColourScheme), "5");
}

}  // namespace
