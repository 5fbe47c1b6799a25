/*
 * Checks that beeps are recorded in the order made, with out-of-range tones refused, and that
 * UuidCreate yields distinct random identities. The record of sounds is shared state, so its
 * fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "win/msgbox.h"
#include "win/rpc.h"
#include "win/sound.h"

namespace {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { win::ClearSounds(); }
  void TearDown() override { win::ClearSounds(); }
};

TEST_F(SoundTest, BeepsAreRecordedInOrder) {
  EXPECT_TRUE(Beep(1200, 10));
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  // 37 is the lowest frequency accepted, and a length of 0 is allowed.
  EXPECT_TRUE(Beep(37, 0));
  const auto sounds = win::RecordedSounds();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].kind, win::SoundRecord::Kind::Tone);
  EXPECT_EQ(sounds[0].frequency, 1200u);
  EXPECT_EQ(sounds[0].durationMs, 10u);
  EXPECT_EQ(sounds[1].kind, win::SoundRecord::Kind::MessageBeep);
  EXPECT_EQ(sounds[1].type, MB_ICONEXCLAMATION);
  EXPECT_EQ(sounds[2].frequency, 37u);
}

TEST_F(SoundTest, ToneOutsideThePlayableRangeIsRefusedAndNotRecorded) {
  // One below the lowest and one above the highest frequency, 32767.
  EXPECT_FALSE(Beep(36, 10));
  EXPECT_FALSE(Beep(32768, 10));
  EXPECT_TRUE(win::RecordedSounds().empty());
}

TEST(UuidCreateTest, MakesDistinctRandomVersionFourIdentities) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    UUID id{};
    ASSERT_EQ(UuidCreate(&id), RPC_S_OK);
    // The version is in the top four bits of Data3, and the variant in the top two of Data4[0],
    // which must be 10.
    EXPECT_EQ(id.Data3 >> 12, 4) << "version";
    EXPECT_EQ(id.Data4[0] & 0xC0, 0x80) << "variant";
    // The length is passed because the raw bytes may contain zeros, which would otherwise end the
    // string early.
    seen.emplace(reinterpret_cast<const char*>(&id), sizeof id);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(UuidCreateTest, NullIdentityIsAnError) { EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG); }

}  // namespace
