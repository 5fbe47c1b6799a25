/*
 * Checks the look-up of interface texts by group and id: defaults come back until a group is
 * registered and a file loaded for it, and refused registrations or failed loads change nothing.
 * The groups and texts outlive a test within the process, so the fixture resets them on both sides
 * of each test that uses it.
 */
#include <filesystem>
#include <fstream>
#include <string_view>

#include "zylfclng/ZylFCLng.h"
#include "zyltest/TempRoot.h"

namespace {

class LanguageTest : public zyltest::TempRootTest {
 protected:
  LanguageTest() : TempRootTest("zylfclng") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c");
    zylfclng::ResetLanguage();
  }
  void TearDown() override {
    zylfclng::ResetLanguage();
    TempRootTest::TearDown();
  }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a load reads it. Binary mode keeps the mixed \r\n and \n endings as given.
  void WriteFile(const char* name, std::string_view bytes) { std::ofstream(root_ / "c" / name, std::ios::binary) << bytes; }
};

TEST_F(LanguageTest, DefaultsAnswerEveryLookUpWithoutTranslations) {
  EXPECT_EQ(GetLngText(3010, 12, "无法找到用户节点"), "无法找到用户节点") << "group not registered";
  ASSERT_TRUE(RegisterLngGroup(3010, "Pyxtalk", "提示", 5));
  EXPECT_EQ(GetLngText(3010, 12, "无法找到用户节点"), "无法找到用户节点");
  EXPECT_EQ(GetLngText(3010, 0, "Kiv提示"), "Kiv提示");
  EXPECT_EQ(GetLngText(3010, 0, nullptr), "");
}

TEST_F(LanguageTest, RegistrationKeepsEachGroupOnce) {
  EXPECT_TRUE(RegisterLngGroup(3006, "Pyxtalk", "菜单", 1));
  EXPECT_TRUE(RegisterLngGroup(3006, "Pyxtalk", "菜单", 1)) << "the same product again";
  EXPECT_FALSE(RegisterLngGroup(3006, "Other", "菜单", 1));
  EXPECT_FALSE(RegisterLngGroup(3007, "", "词汇", 2));
  EXPECT_FALSE(RegisterLngGroup(3007, "Pyxtalk", nullptr, 2));
  const auto groups = zylfclng::RegisteredLngGroups();
  // The refused calls left nothing behind, and the repeated one added no second entry.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].groupId, 3006);
  EXPECT_EQ(groups[0].productName, "Pyxtalk");
  EXPECT_EQ(groups[0].groupName, "菜单");
  EXPECT_EQ(groups[0].number, 1);
}

// Translations by id and, for id 0, by default text; what the file lacks falls back to the default.
TEST_F(LanguageTest, LoadedTextsReplaceDefaultsWhereTheFileHasThem) {
  ASSERT_TRUE(RegisterLngGroup(3007, "Pyxtalk", "词汇", 2));
  WriteFile("words.lng",
            "; words\r\n"
            "12=Online\r\n"
            "向您请求加为好友=asks to be your friend\n"
            "\n"
            "=no key\n"
            "13=two\\nlines\n"
            "no equals sign\n");
  // The path's drive C: stands for the folder "c" under the test's root, where WriteFile put the
  // file.
  ASSERT_TRUE(LoadLngGroupTexts(3007, "C:\\words.lng"));
  EXPECT_EQ(GetLngText(3007, 12, "在线"), "Online");
  EXPECT_EQ(GetLngText(3007, 0, "向您请求加为好友"), "asks to be your friend");
  // The file holds a backslash and an "n", which loading turns into one line feed.
  EXPECT_EQ(GetLngText(3007, 13, ""), "two\nlines");
  EXPECT_EQ(GetLngText(3007, 14, "离线"), "离线");
  EXPECT_EQ(GetLngText(3007, 0, "离线"), "离线");
  EXPECT_EQ(GetLngText(3010, 12, "在线"), "在线") << "another group";
  // Ids 12 and 13 and the text key count; the comment, the blank line, the empty key and the line
  // without "=" don't.
  EXPECT_EQ(zylfclng::RegisteredLngGroups()[0].loadedTexts, 3);

  EXPECT_FALSE(LoadLngGroupTexts(3007, "C:\\missing.lng"));
  EXPECT_EQ(GetLngText(3007, 12, "在线"), "Online") << "a failed load keeps the texts";
  EXPECT_FALSE(LoadLngGroupTexts(3099, "C:\\words.lng")) << "group not registered";
}

TEST(LanguageSettingTest, IsZeroUntilTheHostTellsOneAndThenFollowsIt) {
  EXPECT_EQ(GetLngLanguage(), 0);
  zylfclng::SetLngLanguage(950);
  EXPECT_EQ(GetLngLanguage(), 950);
  // No fixture resets this test, so it restores the zero its first check expects.
  zylfclng::SetLngLanguage(0);
}

}  // namespace
