// The user's combinations file: its name, what a file's bytes load as, how a save writes over it, and the
// window that keeps it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/path.h"
#include "windows/SelfCombFile.h"
#include "zyltest/TempFolder.h"

namespace {

namespace selfcomb = kestro::selfcomb;

constexpr std::size_t kHead = sizeof(tagSelfCombFileHead);
constexpr std::size_t kRecord = sizeof(tagSelfCombRecord);

tagSelfCombRecord Combination(char mark, int members) {
  tagSelfCombRecord record{};
  std::memset(record.own, mark, sizeof record.own);
  record.nMemberCount = members;
  std::memset(record.members, mark, sizeof record.members);
  return record;
}

// A file's bytes: the header of count and recordSize, then `records` records of marks 'a', 'b', ...
std::string FileBytes(int count, int recordSize, int records) {
  tagSelfCombFileHead head = selfcomb::Header(count);
  head.nRecordSize = recordSize;
  std::string bytes(reinterpret_cast<const char*>(&head), kHead);
  for (int i = 0; i < records; ++i) {
    const tagSelfCombRecord record = Combination(static_cast<char>('a' + i), i + 1);
    bytes.append(reinterpret_cast<const char*>(&record), kRecord);
  }
  return bytes;
}

std::string Marks(const std::vector<tagSelfCombRecord>& records) {
  std::string marks;
  for (const tagSelfCombRecord& record : records) marks += record.own[0];
  return marks;
}

TEST(SelfCombFileTest, TheCustomerNumberNamesAFileInTheFolderOrNone) {
  struct Case {
    const char* name;
    const char* customer;
    const char* file;  // null: refused
  };
  const Case cases[] = {
      {"digits and letters", "C0012ab", "C:\\u\\userbomb_C0012ab"},
      {"underscore and dash", "a_b-1", "C:\\u\\userbomb_a_b-1"},
      {"empty", "", "C:\\u\\userbomb_"},
      {"parent folder", "..", nullptr},
      {"backslash", "a\\b", nullptr},
      {"slash", "a/b", nullptr},
      {"drive colon", "c:x", nullptr},
      {"blank", "a b", nullptr},
      {"GBK text", "客户", nullptr},
  };
  for (const Case& c : cases) {
    const auto name = selfcomb::FileName("C:\\u", c.customer);
    if (c.file) {
      ASSERT_TRUE(name.has_value()) << c.name;
      EXPECT_EQ(*name, c.file) << c.name;
    } else {
      EXPECT_FALSE(name.has_value()) << c.name;
    }
  }
}

TEST(SelfCombFileTest, AFileLoadsTheRecordsItsHeaderCountsAndHolds) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* marks;
  };
  const Case cases[] = {
      {"two records", FileBytes(2, 10848, 2), "ab"},
      {"count 0", FileBytes(0, 10848, 1), ""},
      {"negative count", FileBytes(-1, 10848, 1), ""},
      {"record size 10000", FileBytes(2, 10000, 2), ""},
      {"shorter than its header", FileBytes(1, 10848, 1).substr(0, 200), ""},
      {"count past the end", FileBytes(5, 10848, 2), "ab"},
      {"huge count", FileBytes(INT_MAX, 10848, 1), "a"},
      {"a record cut short", FileBytes(2, 10848, 2).substr(0, kHead + kRecord + 100), "a"},
      {"more records than counted", FileBytes(1, 10848, 3), "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Marks(selfcomb::Decode(c.bytes)), c.marks) << c.name;
}

TEST(SelfCombFileTest, TheHeaderCarriesTheBannerCountAndRecordSize) {
  const tagSelfCombFileHead head = selfcomb::Header(3);
  const std::string bytes(reinterpret_cast<const char*>(&head), kHead);
  EXPECT_EQ(bytes.substr(0, 20), std::string(20, '\0'));
  EXPECT_EQ(bytes.substr(20, 49), "ZylQor Stock/Futures Workstation SelfComb File.\x0A\x0D");
  EXPECT_EQ(bytes[20 + 49 + 56], '\x1A');
  EXPECT_EQ(bytes.substr(20 + 49 + 57, 150 - (20 + 49 + 57)), std::string(150 - (20 + 49 + 57), '\0'));
  EXPECT_EQ(int{head.nCount}, 3);
  EXPECT_EQ(int{head.nRecordSize}, 10848);
  EXPECT_EQ(bytes.substr(158), std::string(98, '\0'));
}

class SelfCombFileOnDisk : public testing::Test {
 protected:
  void SetUp() override { win::SetFileSystemRoot(folder_.Path().string()); }

  std::string Linux() const { return win::MapPath(kPath); }
  std::string Bytes() const {
    std::ifstream in(Linux(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static constexpr char kPath[] = "C:\\userbomb_C1";
  zyltest::TempFolder folder_{"kestro-selfcomb"};
};

TEST_F(SelfCombFileOnDisk, AMissingFileIsCreatedEmptyForTheUserAlone) {
  const auto loaded = selfcomb::Load(kPath);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->empty());
  struct stat status {};
  ASSERT_EQ(::stat(Linux().c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(SelfCombFileOnDisk, DeletingTheLastOfThreeWritesTwoAndLeavesTheOldBytesAfter) {
  const std::vector<tagSelfCombRecord> three = {Combination('a', 1), Combination('b', 2), Combination('c', 3)};
  ASSERT_TRUE(selfcomb::Save(kPath, three.data(), 3));
  ASSERT_TRUE(selfcomb::Save(kPath, three.data(), 2));

  const std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), kHead + 3 * kRecord) << "the file is not shortened";
  EXPECT_EQ(bytes.substr(kHead + 2 * kRecord), std::string(reinterpret_cast<const char*>(&three[2]), kRecord));
  const auto loaded = selfcomb::Load(kPath);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(Marks(*loaded), "ab");
  EXPECT_EQ(int{(*loaded)[1].nMemberCount}, 2);
}

TEST_F(SelfCombFileOnDisk, ALinkAtTheFilesNameIsNeitherFollowedNorWritten) {
  const std::filesystem::path target = folder_.Path() / "elsewhere";
  std::ofstream(target) << "keep";
  std::filesystem::create_directories(std::filesystem::path(Linux()).parent_path());
  std::filesystem::create_symlink(target, Linux());

  EXPECT_FALSE(selfcomb::Load(kPath).has_value());
  const tagSelfCombRecord one = Combination('a', 1);
  EXPECT_FALSE(selfcomb::Save(kPath, &one, 1));
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
}

}  // namespace
