// FormatSize and CreateFileName: the size texts of the transfer lists and new file names in a folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/clock.h"
#include "win/gbk.h"
#include "zyltest/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// The 64-bit type carries through the products: 2 * kGB is 2147483648, one more than a signed
// 32-bit integer holds.
constexpr std::int64_t kKB = 1024;
constexpr std::int64_t kMB = kKB * kKB;
constexpr std::int64_t kGB = kMB * kKB;

TEST(FormatSizeTest, ChoosesTheUnitThatKeepsTheFigureBelow1024) {
  struct Case {
    const char* name;
    std::int64_t bytes;
    const char* text;
  };
  // The unit is chosen after rounding. 1023 KB and 972 bytes is 1023.949 KB and stays "1023.9KB",
  // but one byte below 1 MB would round to 1024.0 KB and so becomes "1.0MB". KB and MB have one
  // decimal, GB two. GB is the last unit, so the largest size gives a ten-digit figure, and a
  // negative size is shown as zero.
  const Case cases[] = {
      {"nothing", 0, "0B"},
      {"bytes", 512, "512B"},
      {"last byte count", 1023, "1023B"},
      {"one KB", kKB, "1.0KB"},
      {"half rounds up", kKB + 51, "1.0KB"},
      {"one and a half KB", 1536, "1.5KB"},
      {"just below 1024 KB", 1023 * kKB + 972, "1023.9KB"},
      {"rounding reaches 1024 KB", kMB - 1, "1.0MB"},
      {"ten MB", 10 * kMB, "10.0MB"},
      {"rounding reaches 1024 MB", kGB - 1, "1.00GB"},
      {"two GB", 2 * kGB, "2.00GB"},
      {"GB with hundredths", 2 * kGB + kGB / 4, "2.25GB"},
      {"largest size", std::numeric_limits<std::int64_t>::max(), "8589934592.00GB"},
      {"negative", -5, "0B"},
  };
  for (const Case& c : cases) {
    const CString text = CZylQorQQBaseFunction::FormatSize(c.bytes);
    EXPECT_EQ(std::string(text.GetString()), c.text) << c.name;
    // The longest text here, "8589934592.00GB", takes 15 bytes; the limit must hold for it as
    // well.
    EXPECT_LE(text.GetLength(), CZylQorQQBaseFunction::kMaxSizeTextBytes) << c.name;
  }
}

class CreateFileNameTest : public zyltest::TempRootTest {
 protected:
  // root_ belongs to the base class, which is constructed first, so folder_ can be built from it.
  // The lower-case path is where C:\ZylQor\ChatSet is expected on disk.
  CreateFileNameTest() : TempRootTest("ticklon_file_name"), folder_(root_ / "c/zylqor/chatset") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    // With the clock standing still, the stamp taken at the start of a test equals the one
    // CreateFileName puts into its names.
    win::UseManualClock();
    fs::create_directories(folder_);
  }
  void TearDown() override { win::UseRealClock(); }

  // "yyyymmdd-hhmmss" of the platform clock's local time, which stands still in these tests.
  static std::string Stamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The stamp has 8 + 1 + 6 = 15 characters and a terminator, well within the buffer.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return stamp;
  }
  void MakeFile(const std::string& name) const { std::ofstream(folder_ / name) << "taken"; }

  const fs::path folder_;
};

TEST_F(CreateFileNameTest, NamesAFileThatDoesNotExistYet) {
  struct Case {
    const char* name;
    const char* folder;
    const char* prefix;
    const char* extension;
    std::string taken;  // a file made before the call
    std::string expected;
  };
  const std::string stamp = Stamp();
  // The order of the cases matters, because taken files stay in the folder. The fifth case makes
  // number 1, so its answer is 2; the sixth makes number 2 in other letter case, and with number 1
  // still there the answer is 3. The last case has a prefix of its own and starts at 1 again.
  const Case cases[] = {
      {"first of the second", "C:\\ZylQor\\ChatSet\\", "Screen", "bmp", "", "Screen" + stamp + "-1.bmp"},
      {"the folder's separator is added", "C:\\ZylQor\\ChatSet", "Screen", "bmp", "", "Screen" + stamp + "-1.bmp"},
      {"the extension may have its dot", "C:\\ZylQor\\ChatSet\\", "Screen", ".bmp", "", "Screen" + stamp + "-1.bmp"},
      {"no extension", "C:\\ZylQor\\ChatSet\\", "Screen", "", "", "Screen" + stamp + "-1"},
      {"a taken name is passed over", "C:\\ZylQor\\ChatSet\\", "Screen", "bmp", "Screen" + stamp + "-1.bmp",
       "Screen" + stamp + "-2.bmp"},
      {"names compare without regard to case", "C:\\ZylQor\\ChatSet\\", "Screen", "bmp", "screen" + stamp + "-2.BMP",
       "Screen" + stamp + "-3.bmp"},
      {"a second byte 0x5C is no separator", "C:\\ZylQor\\ChatSet\\", "\xB1\x5C", "bmp", "",
       "\xB1\x5C" + stamp + "-1.bmp"},
  };
  for (const Case& c : cases) {
    if (!c.taken.empty()) MakeFile(c.taken);
    const CString name = CZylQorQQBaseFunction::CreateFileName(c.folder, c.prefix, c.extension);
    // One separator is expected between folder and name, whether or not the caller's folder ends
    // in one.
    const std::string folder = std::string(c.folder) + (std::string(c.folder).ends_with('\\') ? "" : "\\");
    EXPECT_EQ(std::string(name.GetString()), folder + c.expected) << c.name;
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES) << c.name << ": the name is free";
    // For the prefix whose second byte is 0x5C this shows that the byte was not read as a
    // backslash, which would have moved the file into another folder.
    EXPECT_EQ(fs::path(win::MapPath(name.GetString())).parent_path(), folder_) << c.name;
  }
  // The two entries are the files made by the "taken" cases; CreateFileName itself only proposes
  // names.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2) << "nothing is created";
}

TEST_F(CreateFileNameTest, GivesNoNameForABadFolderOrName) {
  // This file stands where the second case names a folder.
  MakeFile("plain.txt");
  struct Case {
    const char* name;
    const char* folder;
    const char* prefix;
    const char* extension;
  };
  const Case cases[] = {
      {"missing folder", "C:\\ZylQor\\Missing\\", "Screen", "bmp"},
      {"a file for a folder", "C:\\ZylQor\\ChatSet\\plain.txt", "Screen", "bmp"},
      {"null folder", nullptr, "Screen", "bmp"},
      {"empty folder", "", "Screen", "bmp"},
      {"prefix climbing out", "C:\\ZylQor\\ChatSet\\", "..\\Screen", "bmp"},
      {"prefix with a slash", "C:\\ZylQor\\ChatSet\\", "a/b", "bmp"},
      {"prefix with a drive", "C:\\ZylQor\\ChatSet\\", "D:", "bmp"},
      {"extension with a separator", "C:\\ZylQor\\ChatSet\\", "Screen", "bmp\\x"},
  };
  // An empty name is the only sign of refusal. A prefix such as "..\Screen" must be refused
  // because, joined to the folder, it would name a file in C:\ZylQor.
  for (const Case& c : cases)
    EXPECT_TRUE(CZylQorQQBaseFunction::CreateFileName(c.folder, c.prefix, c.extension).IsEmpty()) << c.name;
}

}  // namespace
