// The per-user settings of the panel: the record files, the settings file, the option store's defaults and the
// quick-phrase categories.
#include <filesystem>
#include <fstream>

#include "answers_test_support.h"
#include "core/ZylQorQQResource.h"
#include "ticklon/ZylQQRecords.h"
#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/path.h"

namespace {

// Runs the panel against real files in the logged-in user's data folder. Each test writes the
// files, or leaves them out, before it calls LoadPanelSettings, since that call is what reads
// them.
class SettingsTest : public AnswersTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AnswersTest::SetUp());
    userData_ = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  }
  void TearDown() override {
    // The folder is set through a static call and so would outlive this fixture; it is taken back
    // here so that the next test does not inherit it.
    CZylQorQQBaseFunction::KivDB_setDir(nullptr);
    AnswersTest::TearDown();
  }
  CString UserFile(const char* name) const { return userData_ + "\\" + name; }
  // A null value removes the key from the file, which is how the "missing" case below is made.
  void WriteConfig(const char* key, const char* value) {
    ::WritePrivateProfileStringA("MyConfigInfo", key, value, UserFile("kivconfig.ini"));
  }
  void WriteReplies(std::vector<QQ_REPLY_RECORD> replies) {
    ASSERT_EQ(CZylQQReplyRecord::SaveHistoryRecord(UserFile("QReply.Qik"), replies), QikFileResult::Ok);
  }
  // Loads the settings again as a later login of another user would.
  void Reload() {
    // With the flag still set and the user unchanged, LoadPanelSettings would return with the old
    // values and read no file.
    panel_->m_bSettingsLoaded = 0;
    panel_->LoadPanelSettings();
  }

  // The folder of the user logged in at the time it was read. It does not follow a change of user:
  // a test that logs in another one must fetch it again before it uses UserFile.
  CString userData_;
};

TEST_F(SettingsTest, LoadsOncePerUser) {
  WriteReplies({{7, "收到"}});
  WriteConfig("MySetInfo", "今天休息");
  WriteConfig("DisplayOnline", "1");
  panel_->LoadPanelSettings();
  EXPECT_EQ(panel_->m_quickReplies, (std::vector<QQ_REPLY_RECORD>{{7, "收到"}}));
  EXPECT_EQ(panel_->m_strMyInfo, "今天休息");
  EXPECT_EQ(panel_->m_bOnlineOnly, 1);
  EXPECT_EQ(panel_->m_strConfigFile, UserFile("kivconfig.ini"));
  EXPECT_EQ(CZylQorQQResource::GetResource()->m_strUserSetPath,
            CString(CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUsersData)) + "\\" +
                CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserFolder) + "\\ChatSet\\");

  WriteReplies({{8, "改了"}});
  WriteConfig("DisplayOnline", "0");
  panel_->LoadPanelSettings();
  EXPECT_EQ(panel_->m_quickReplies, (std::vector<QQ_REPLY_RECORD>{{7, "收到"}})) << "the same user: nothing again";
  EXPECT_EQ(panel_->m_bOnlineOnly, 1);

  // Only the user id changes; the data folder in use stays the same. The second load therefore
  // reads the files rewritten above, and the new values show that the id alone decides whether to
  // load again.
  panel_->m_myInfo.strUserID = "other";
  panel_->LoadPanelSettings();
  EXPECT_EQ(panel_->m_quickReplies, (std::vector<QQ_REPLY_RECORD>{{8, "改了"}})) << "another user's login";
  EXPECT_EQ(panel_->m_bOnlineOnly, 0);
}

TEST_F(SettingsTest, DisplayOnlineIsAnyNonZeroNumber) {
  const struct {
    const char* value;
    int onlineOnly;
  } cases[] = {{"5", 1}, {"1", 1}, {"0", 0}, {"abc", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    // 7 is neither of the two results, so a load that left the field alone would be noticed. The
    // value 5 must come out as 1: the field holds a yes or no, not the number in the file.
    panel_->m_bOnlineOnly = 7;
    WriteConfig("DisplayOnline", c.value);
    Reload();
    EXPECT_EQ(panel_->m_bOnlineOnly, c.onlineOnly) << (c.value ? c.value : "missing");
  }
}

TEST_F(SettingsTest, MissingFilesGiveTheDefaults) {
  // A leftover contact from before the load; with no file to read, the list must end up empty and
  // not keep it.
  panel_->m_recentContacts = {{1, "u", "n", "t"}};
  panel_->LoadPanelSettings();
  ASSERT_EQ(panel_->m_quickReplies.size(), 5u);
  EXPECT_EQ(panel_->m_quickReplies[0], (QQ_REPLY_RECORD{0, "哦"}));
  EXPECT_EQ(panel_->m_quickReplies[4], (QQ_REPLY_RECORD{4, "确实不错，呵呵"}));
  EXPECT_TRUE(panel_->m_recentContacts.empty());
  EXPECT_EQ(panel_->m_strMyInfo, "");
  EXPECT_EQ(panel_->m_bOnlineOnly, 0);

  std::vector<CString> replies;
  // Read from the store itself rather than from the panel: the test saved no replies, yet three
  // come back with Ok.
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(replies), QikFileResult::Ok);
  EXPECT_EQ(replies, (std::vector<CString>{"你好，我现在有事不在，一会儿再和你联系", "工作中，请勿打扰",
                                           "我去吃饭了，一会儿再联系"}));
  QQOption stored;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadOptions(stored), QikFileResult::Ok);
  EXPECT_EQ(stored.dwOptions, 0x22C2Fu);
  EXPECT_EQ(stored.nValue1, 2);
  EXPECT_EQ(stored.nValue2, 10);
  // The panel's copy must agree with the record just read from the store.
  EXPECT_EQ(panel_->m_option.dwOptions, 0x22C2Fu);
}

// The user's own automatic replies and options survive the next login.
TEST_F(SettingsTest, StoredOptionsAreKept) {
  // Loading first puts the defaults in place, so the user's own values are saved over them and the
  // second load has defaults it could wrongly bring back.
  panel_->LoadPanelSettings();
  QQOption own;
  // A bit that the default 0x22C2F does not contain, so the two values cannot be mistaken for each
  // other.
  own.dwOptions = 0x4000;
  std::strcpy(own.szAutoReply, "稍后回复");
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveOptions(own, 0), QikFileResult::Ok);
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_saveAutoReply({"我的回复"}, 0), QikFileResult::Ok);
  Reload();
  std::vector<CString> replies;
  ASSERT_EQ(CZylQorQQBaseFunction::KivDB_loadAutoReply(replies), QikFileResult::Ok);
  EXPECT_EQ(replies, std::vector<CString>{"我的回复"});
  EXPECT_EQ(panel_->m_option.dwOptions, 0x4000u);
  EXPECT_STREQ(panel_->m_option.szAutoReply, "稍后回复");
}

TEST_F(SettingsTest, SavedDataOfThePanel) {
  panel_->LoadPanelSettings();
  panel_->m_nQuickSplit = 120;
  panel_->m_rcQuickSaved = {1, 2, 3, 4};
  panel_->m_bLargeIcons = 1;
  ASSERT_TRUE(panel_->SaveRegistSaveData());
  // Zeroed so that the 120 and the 1 found after the reload can only have come from the saved
  // file.
  panel_->m_nQuickSplit = 0;
  panel_->m_bLargeIcons = 0;
  Reload();
  EXPECT_EQ(panel_->m_nQuickSplit, 120);
  // The rectangle is given as left, top, right, bottom, so right is the third number.
  EXPECT_EQ(panel_->m_rcQuickSaved.right, 3);
  EXPECT_EQ(panel_->m_bLargeIcons, 1);
}

TEST_F(SettingsTest, CategoriesDefaultOnlyForAUserWithout) {
  panel_->m_dbManager.SetPassword("me");
  panel_->m_dbManager.CreateDatabases();
  panel_->ReloadQuickTypes();
  ASSERT_EQ(panel_->m_quickTypes.size(), 5u);
  // The default categories are numbered from 0 in their order, 0 to 4.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(panel_->m_quickTypes[static_cast<std::size_t>(i)].nTypeId, i);
  EXPECT_EQ(panel_->m_quickTypes[4].strName, "盘整用语");

  std::vector<QUICK_TYPE> own = {{9, "自选"}};
  // Saved with false, the category joins the five already stored: 5 + 1 = 6 after the reload. More
  // than six would mean that the defaults were added a second time.
  ASSERT_EQ(panel_->m_dbManager.SaveQuickTypes(own, false), 1);
  panel_->ReloadQuickTypes();
  EXPECT_EQ(panel_->m_quickTypes.size(), 6u) << "stored categories are kept as they are";
}

// The settings are those of the user logged in, loaded when the server answers his login.  A log-off before
// that answer (the server did not answer) has nothing to save: it saves nothing and says nothing.
TEST_F(SettingsTest, ALogOffBeforeTheUsersSettingsWereLoadedSavesNothingAndSaysNothing) {
  // LoadPanelSettings has not run here, so the panel holds no settings that belong to this user;
  // files written now would replace his own with empty ones.
  host_.CloseUserDocument();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
  for (const char* name : {"qqQuick.Qik", "QReply.Qik", "QUList.Qik", "NewUserList.txt"})
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(UserFile(name).GetString()))) << name;
}

// A's settings go with A's log-off: B, whose login the server has not answered yet, is shown nothing of them,
// changes none of A's files, and his log-off saves none of them into his own folder.
TEST_F(SettingsTest, NothingOfTheSettingsOfTheUserBeforeIsShownToOrSavedForTheNext) {
  WriteReplies({{7, "A的回复"}});
  WriteConfig("MySetInfo", "A的说明");
  panel_->LoadPanelSettings();
  panel_->m_recentContacts = {{1, "a1", "A的联系人", "t"}};
  panel_->m_strNewUserList = "A的新用户";
  host_.CloseUserDocument();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{}) << "A's settings were saved";

  ASSERT_TRUE(host_.OpenUserDocument(nullptr, kRoute, "b"));
  // Only the id is set and LoadPanelSettings is not called, which is the state between the opening
  // of B's document and the server's answer.
  panel_->m_myInfo.strUserID = "b";  // from the host's login answer
  // Fetched again because UserFile must now lead into B's folder; with the old value the last loop
  // would look at A's files, which do exist.
  userData_ = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
  EXPECT_EQ(panel_->m_strMyInfo, "");
  EXPECT_TRUE(panel_->m_quickReplies.empty());
  EXPECT_TRUE(panel_->m_recentContacts.empty());
  EXPECT_EQ(panel_->m_strConfigFile, "") << "nothing B changes goes into A's settings file";
  EXPECT_EQ(CZylQorQQResource::GetResource()->m_strUserSetPath, "") << "nor into A's settings folder";
  host_.CloseUserDocument();
  EXPECT_EQ(NoticeTexts(), std::vector<std::string>{});
  for (const char* name : {"qqQuick.Qik", "QReply.Qik", "QUList.Qik", "NewUserList.txt"})
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(UserFile(name).GetString()))) << name << " in B's folder";
}

}  // namespace
