// DelFileInDir: which files of one folder a pattern and a date range delete, and what it never touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "ticklon/ZylQorQQBaseFunction.h"
#include "win/gbk.h"
#include "zyltest/TempRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTempFolder[] = "C:\\ChatSet\\temp\\";

SYSTEMTIME Day(int year, int month, int day) {
  // The third member is the day of the week, which is left at 0; the day of the month comes
  // fourth.
  return SYSTEMTIME{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
}
// Given as either bound, this leaves that side of the date range open.
constexpr SYSTEMTIME kNoDate{};

// Noon of a local day, so that no time zone moves the file to another day.
fs::file_time_type LocalNoon(int year, int month, int day) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  // A negative value lets mktime work out for itself whether daylight saving time applies on that
  // day.
  local.tm_isdst = -1;
  return std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

class FolderCleanupTest : public zyltest::TempRootTest {
 protected:
  FolderCleanupTest() : TempRootTest("ticklon_cleanup"), folder_(root_ / "c/chatset/temp") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    MakeFolder();
  }

  // The folder afresh: five plain files, a sub-folder with a file, a link to a file beside the folder.
  void MakeFolder() const {
    // Starting from nothing restores the files an earlier case deleted.
    fs::remove_all(root_ / "c");
    fs::create_directories(folder_ / "sub");
    MakeFile(folder_ / "a.bmp", 10);
    MakeFile(folder_ / "B.BMP", 15);
    MakeFile(folder_ / "c.jpg", 20);
    MakeFile(folder_ / "noext", 15);
    // The literal is GBK while names on disk are UTF-8, so the name is converted here and turned
    // back in Left.
    MakeFile(folder_ / win::GbkToUtf8("图片.gif"), 15);
    // This file, like the link and its target, fits *.bmp and day 15, so it would vanish in
    // several cases if the deletion went into sub-folders or followed links.
    MakeFile(folder_ / "sub" / "d.bmp", 15);
    MakeFile(root_ / "c/chatset/outside.bmp", 15);
    fs::create_symlink("../outside.bmp", folder_ / "link.bmp");
  }

  static void MakeFile(const fs::path& path, int dayOfMarch) {
    std::ofstream(path) << "x";
    // The time is set after the stream has closed, since writing would set it to the present
    // again.
    fs::last_write_time(path, LocalNoon(2025, 3, dayOfMarch));
  }

  // The names of the plain files left in the folder (GBK).
  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      // is_regular_file follows links, so link.bmp would count as a plain file without the second
      // test.
      if (entry.is_regular_file() && !entry.is_symlink()) names.insert(win::Utf8ToGbk(entry.path().filename().string()));
    }
    return names;
  }

  // Sub-folders, links and what they lead to are never touched.
  void ExpectOthersKept() const {
    EXPECT_TRUE(fs::exists(folder_ / "sub" / "d.bmp"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.bmp"));
    EXPECT_TRUE(fs::exists(root_ / "c/chatset/outside.bmp"));
  }

  const fs::path folder_;
};

const std::set<std::string> kAllFiles{"a.bmp", "B.BMP", "c.jpg", "noext", "图片.gif"};

TEST_F(FolderCleanupTest, DeletesTheFilesMatchingPatternAndDates) {
  // The files are dated 10, 15, 15, 15 and 20 March. The range 10 to 15 therefore spares only
  // c.jpg, a start on the 16th leaves c.jpg alone to delete, and an end on the 14th only a.bmp.
  // Patterns are split at semicolons, with blanks trimmed and empty pieces dropped. A question
  // mark stands for a whole character, so two of them cover the four bytes of 图片.
  const struct {
    const char* name;
    const char* pattern;
    SYSTEMTIME from;
    SYSTEMTIME to;
    std::set<std::string> deleted;
  } cases[] = {
      {"every file, no dates", "*.*", kNoDate, kNoDate, kAllFiles},
      {"a bare star", "*", kNoDate, kNoDate, kAllFiles},
      {"an extension in any case", "*.bmp", kNoDate, kNoDate, {"a.bmp", "B.BMP"}},
      {"several patterns, blanks and an empty piece", " *.GIF ;*.jpg;", kNoDate, kNoDate, {"图片.gif", "c.jpg"}},
      {"? is one character, double-byte too", "??.gif", kNoDate, kNoDate, {"图片.gif"}},
      {"? is exactly one", "?.bmp", kNoDate, kNoDate, {"a.bmp", "B.BMP"}},
      {"a name pattern ending in .*", "noext.*", kNoDate, kNoDate, {"noext"}},
      {"both days included", "*.*", Day(2025, 3, 10), Day(2025, 3, 15), {"a.bmp", "B.BMP", "noext", "图片.gif"}},
      {"one day", "*.*", Day(2025, 3, 15), Day(2025, 3, 15), {"B.BMP", "noext", "图片.gif"}},
      {"only a start", "*.*", Day(2025, 3, 16), kNoDate, {"c.jpg"}},
      {"only an end", "*.*", kNoDate, Day(2025, 3, 14), {"a.bmp"}},
      {"start after end", "*.*", Day(2025, 3, 20), Day(2025, 3, 10), {}},
      {"nothing matches", "*.txt", kNoDate, kNoDate, {}},
      {"a second byte that is that of \\ is no separator", "乗*", kNoDate, kNoDate, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFolder();
    // The return value is the number of files deleted, so a valid pattern that matches nothing
    // gives 0, not -1.
    EXPECT_EQ(CZylQorQQBaseFunction::DelFileInDir(kTempFolder, c.pattern, c.from, c.to),
              static_cast<int>(c.deleted.size()));
    std::set<std::string> expectedLeft;
    // set_difference needs both ranges sorted alike, which two std::set objects of the same type
    // are.
    std::ranges::set_difference(kAllFiles, c.deleted, std::inserter(expectedLeft, expectedLeft.end()));
    EXPECT_EQ(Left(), expectedLeft);
    ExpectOthersKept();
  }
}

TEST_F(FolderCleanupTest, RefusesPatternsThatAreNoFileNames) {
  // One bad piece refuses the whole list: "*.bmp;..\..\*.*" must not delete even a.bmp, so the
  // pieces have to be checked before the first deletion. Text that leaves no piece at all, such as
  // " ; ", is refused too.
  for (const char* pattern : {"", " ; ", "..\\*.*", "sub/*.bmp", "C:*.*", "*.bmp;..\\..\\*.*"}) {
    EXPECT_EQ(CZylQorQQBaseFunction::DelFileInDir(kTempFolder, pattern, kNoDate, kNoDate), -1) << pattern;
  }
  EXPECT_EQ(CZylQorQQBaseFunction::DelFileInDir(kTempFolder, nullptr, kNoDate, kNoDate), -1);
  EXPECT_EQ(Left(), kAllFiles);
  ExpectOthersKept();
}

TEST_F(FolderCleanupTest, AMissingFolderHasNothingAndAFileIsNoFolder) {
  // A missing folder counts as already empty and gives 0; a path that names a file is an error and
  // gives -1, with that file left in place.
  EXPECT_EQ(CZylQorQQBaseFunction::DelFileInDir("C:\\ChatSet\\Orvik\\absent\\", "*.*", kNoDate, kNoDate), 0);
  EXPECT_EQ(CZylQorQQBaseFunction::DelFileInDir("C:\\ChatSet\\temp\\a.bmp", "*.*", kNoDate, kNoDate), -1);
  EXPECT_EQ(Left(), kAllFiles);
}

}  // namespace
