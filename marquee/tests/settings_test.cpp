// The module's settings files: whole numbers in range or the defaults, and "config.ini" read only when it
// exists.
#include <gtest/gtest.h>

#include "core/TickerraSettings.h"
#include "tickerra_test_support.h"

namespace {

class SettingsTest : public TickerraRootTest {};

TEST_F(SettingsTest, PublishSettingsOnlyWithTheConfigFile) {
  EXPECT_FALSE(tickerra::ReadPublishSettings().has_value());
  WriteConfig("Other", "1");
  const std::optional<tickerra::PublishSettings> settings = tickerra::ReadPublishSettings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->editType, 0);
  EXPECT_EQ(settings->startSeconds, 15);
}

// A delay whose milliseconds a timer can't hold would wrap to a short one.
TEST_F(SettingsTest, StartTimeThatIsNoPositiveNumberOrTooLongForATimerIsFifteenSeconds) {
  const struct {
    const char* value;
    int seconds;
  } cases[] = {{"1", 1},   {"600", 600},  {"4294967", 4294967}, {"0", 15},         {"-4", 15},
               {"", 15},   {"abc", 15},   {"12s", 15},          {"4294968", 15},    {"99999999999", 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteConfig("ZMD_STARTTIME", c.value);
    EXPECT_EQ(tickerra::ReadPublishSettings()->startSeconds, c.seconds);
  }
}

TEST_F(SettingsTest, TickerWidthIsWrittenToTheUsersFile) {
  TickerSettingsFile();  // the user folders of the login
  EXPECT_TRUE(tickerra::WriteTickerWidth(133));
  EXPECT_EQ(ReadTickerSetting("ZMD_SIZE"), 133);
  EXPECT_EQ(tickerra::ReadTickerSettings().width, 133);
}

TEST_F(SettingsTest, WithoutUserFoldersTheTickerDefaultsAndWritesNothing) {
  zylfc::ClearUserFolders();
  const tickerra::TickerSettings settings = tickerra::ReadTickerSettings();
  EXPECT_FALSE(settings.hidden);
  EXPECT_EQ(settings.width, 80);
  EXPECT_EQ(settings.items, 1);
  EXPECT_TRUE(tickerra::WriteTickerWidth(50));
}

}  // namespace
