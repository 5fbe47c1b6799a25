/*
 * Checks what the host reports about itself through the static calls of CZylDataChannelCtrl and
 * CZylResource: folders, flags, time, edition, online state, settings and notices. The tests set
 * values with functions of the zylfc namespace and read them back through those classes. Both
 * sides work on state shared by the whole process, so the order of the calls within a test
 * matters. ClearUserFolders takes it back to the state before login, and ResetHostInformation also
 * takes away the folders of the client.
 */
#include <cstdint>
#include <string>

#include "host_services_test_support.h"
#include "win/clock.h"
#include "zylfc/ZylDataChannelCtrl.h"
#include "zylfc/ZylResource.h"

namespace {

using Channel = CZylDataChannelCtrl;
using SystemInformationTest = HostServicesTest;

// Suits items that are text even when unset. A flag that is off comes back as null, from which no
// std::string may be made, so the flag test calls the channel directly.
std::string Info(int item) { return Channel::GetZylQorSystemInformation(item, 0, 0); }

TEST_F(SystemInformationTest, UserFoldersFollowTheUsersDataFolder) {
  EXPECT_EQ(Info(zylfc::kSystemInfoClientHome), "C:\\ZylQor");
  EXPECT_EQ(Info(zylfc::kSystemInfoUsersData), "C:\\ZylQor\\users");
  EXPECT_EQ(Info(zylfc::kSystemInfoUserData), "") << "before login";
  EXPECT_EQ(Channel::GetUserDocumentName(), "");
  ASSERT_TRUE(zylfc::SetUserFolders("000001", "zhang"));
  EXPECT_EQ(Channel::GetUserDocumentName(), "zhang");
  EXPECT_EQ(Info(zylfc::kSystemInfoUserFolder), "000001\\zhang");
  EXPECT_EQ(Info(zylfc::kSystemInfoUserData),
            Info(zylfc::kSystemInfoUsersData) + "\\" + Channel::GetQorID() + "\\" + "zhang");
  EXPECT_STREQ(Channel::GetUserDocumentPath(), "C:\\ZylQor\\users\\000001\\zhang");
  zylfc::ClearUserFolders();
  EXPECT_EQ(Info(zylfc::kSystemInfoUserData), "");
  EXPECT_STREQ(Channel::GetQorID(), "");
  EXPECT_EQ(Channel::GetUserDocumentName(), "");
}

// Route and user id come from the server: each must name one folder inside the users' folder.
TEST_F(SystemInformationTest, OutsideNamesThatLeaveTheFolderAreRefused) {
  // The last user name starts with 0x81, which opens a two-byte character in GBK. A slash cannot
  // be its second byte, so it still counts as a separator.
  const struct {
    const char* route;
    const char* user;
  } cases[] = {{"..", "zhang"}, {"000001", ".."}, {"000001", "a\\b"}, {"000001", "a/b"},
               {"", "zhang"},   {"000001", ""},   {"C:", "zhang"}, {"000001", "\x81/x"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(zylfc::SetUserFolders(c.route, c.user)) << c.route << " " << c.user;
    // Neither half of a refused pair may be kept.
    EXPECT_EQ(Info(zylfc::kSystemInfoUserData), "");
  }
  zylfc::ResetHostInformation();
  EXPECT_FALSE(zylfc::SetUserFolders("000001", "zhang")) << "no users' folder";
}

TEST_F(SystemInformationTest, FlagsTimeAndEdition) {
  // A flag that is off reads as null, whether it was never set or was set to "0", so a caller can
  // test the pointer alone.
  EXPECT_EQ(Channel::GetZylQorSystemInformation(zylfc::kSystemInfoNoServerLogin), nullptr);
  zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, "1");
  EXPECT_STREQ(Channel::GetZylQorSystemInformation(zylfc::kSystemInfoNoServerLogin), "1");
  zylfc::SetSystemInformation(zylfc::kSystemInfoNoServerLogin, "0");
  EXPECT_EQ(Channel::GetZylQorSystemInformation(zylfc::kSystemInfoNoServerLogin), nullptr);

  win::UseManualClock(1767225600);
  // Item 2 is not text: the pointer leads to the 8 bytes of a 64-bit integer. The clock is held
  // still around the call to make the value known.
  const auto* time = reinterpret_cast<const std::int64_t*>(Channel::GetZylQorSystemInformation(2));
  win::UseRealClock();
  EXPECT_EQ(*time, 1767225600);

  EXPECT_EQ(Channel::GetQorOEM_Information(0), 0);
  zylfc::SetOemEdition(0x1000001);
  EXPECT_EQ(Channel::GetQorOEM_Information(0), 0x1000001);
  EXPECT_EQ(Channel::GetQorOEM_Information(1), 0);
}

TEST_F(SystemInformationTest, ServiceIsOnlineWhileAUserIsLoggedInAndTheLinkIsUp) {
  EXPECT_FALSE(CZylResource::IsQorServiceOnline()) << "before login";
  ASSERT_TRUE(zylfc::SetUserFolders("000001", "zhang"));
  // Folders alone do not count as a login to the service; that takes SetOwnUser as well.
  EXPECT_FALSE(CZylResource::IsQorServiceOnline()) << "a document opened without the server";
  zylfc::SetOwnUser({"张", "zhang", "000001", "zhang", 3});
  EXPECT_TRUE(CZylResource::IsQorServiceOnline());
  zylfc::SetQorServiceOnline(false);
  EXPECT_FALSE(CZylResource::IsQorServiceOnline()) << "link down";
  zylfc::SetQorServiceOnline(true);
  EXPECT_TRUE(CZylResource::IsQorServiceOnline()) << "link back";
  EXPECT_TRUE(CZylResource::IsQorUserLogin());
  zylfc::SetQorUserLogin(false);
  EXPECT_TRUE(CZylResource::IsQorServiceOnline()) << "the server ended the login, the link stays";
  EXPECT_FALSE(CZylResource::IsQorUserLogin());
  zylfc::SetQorUserLogin(true);
  // Clearing the folders ends the login too, although it was switched on just before.
  zylfc::ClearUserFolders();
  EXPECT_FALSE(CZylResource::IsQorServiceOnline()) << "logged out";
  EXPECT_FALSE(CZylResource::IsQorUserLogin());
  zylfc::SetQorServiceOnline(false);
  // The link was switched off on the line before, so only the new login can have brought it back.
  zylfc::SetOwnUser({"张", "zhang", "000001", "zhang", 3});
  EXPECT_TRUE(CZylResource::IsQorServiceOnline()) << "a new login brings the link up";
}

TEST_F(SystemInformationTest, UserDefinitionSettingsLiveInTheClientHome) {
  WriteDisk("c/zylqor/zylconfig/userdef.ini", "[zylqor]\r\nPlotwick=1\r\nAppID=QOR-7\r\n");
  EXPECT_EQ(Channel::GetPrivateProfileInt_UserDef("Plotwick", 0), 1);
  EXPECT_EQ(Channel::GetPrivateProfileInt_UserDef("HKOrlenChart", 5), 5);
  char buffer[5];
  // Five bytes hold four characters and the NUL, so QOR-7 is cut to QOR-. The result counts the
  // characters copied without the NUL, as the Windows profile functions do.
  EXPECT_EQ(Channel::GetPrivateProfileString_UserDef("AppID", "", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "QOR-");
  ASSERT_TRUE(Channel::WritePrivateProfileString_UserDef("DataLevel", "3"));
  EXPECT_EQ(Channel::GetPrivateProfileInt_UserDef("DataLevel", 0), 3);

  zylfc::ResetHostInformation();
  EXPECT_EQ(Channel::GetPrivateProfileInt_UserDef("Plotwick", 0), 0) << "no client home: defaults";
  EXPECT_EQ(Channel::GetPrivateProfileString_UserDef("AppID", "none", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "none");
  EXPECT_FALSE(Channel::WritePrivateProfileString_UserDef("DataLevel", "3"));
}

TEST_F(SystemInformationTest, NoticesAreRecordedAndHeard) {
  std::vector<std::string> heard;
  // The listener refers to a local vector, so it has to be removed before the test ends.
  zylfc::SetNoticeListener([&](const zylfc::HostNotice& notice) { heard.push_back(notice.text); });
  Channel::ShowSystemMessageInfo("张三已经把你加为好友", nullptr, nullptr, 43003, "同意", 43004, "拒绝");
  Channel::ShowTrayMessageInfo("QOR上没设置Zylmar资讯服务", nullptr, nullptr, 0, 2, 0xFFFF, 0);
  zylfc::SetNoticeListener(nullptr);
  const auto notices = zylfc::RecordedNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].kind, zylfc::HostNotice::Kind::SystemMessage);
  EXPECT_EQ(notices[0].secondCommand, 43004u);
  EXPECT_EQ(notices[0].secondButton, "拒绝");
  EXPECT_EQ(notices[1].kind, zylfc::HostNotice::Kind::Tray);
  // The listener hears the notices in the order in which they are recorded, and with the same
  // text.
  EXPECT_EQ(heard, (std::vector<std::string>{notices[0].text, notices[1].text}));
}

}  // namespace
