/*
 * Runs folder searches through CFileFind and checks the wildcard matching by itself. The fixture
 * cases create small files under a temporary root, whose "c" folder answers to drive C:, and then
 * search with Windows paths. Found turns a whole search into strings, so a table row compares
 * titles, folder marks, paths and order in one step.
 */
#include "win/filefind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zyltest/TempRoot.h"

namespace {

class FileFindTest : public zyltest::TempRootTest {
 protected:
  FileFindTest() : TempRootTest("zylwin_filefind") {}

  void MakeFile(const std::string& relative) const {
    // An ofstream does not create missing folders and would fail silently here, so the parents
    // come first.
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }

  // "title|path" of every entry found, with "/" after a folder's title.
  static std::vector<std::string> Found(const char* pattern) {
    std::vector<std::string> found;
    CFileFind finder;
    // FindFile reports whether there is an entry to step to, and FindNextFile makes it current and
    // reports whether another follows. The entry is therefore read even when the step returned
    // FALSE, or the last match would be lost.
    for (BOOL more = finder.FindFile(pattern); more;) {
      more = finder.FindNextFile();
      found.push_back(std::string(finder.GetFileTitle()) + (finder.IsDirectory() ? "/" : "") + "|" +
                      std::string(finder.GetFilePath()));
    }
    return found;
  }
};

TEST_F(FileFindTest, FindsTheFolderEntriesThatMatchThePattern) {
  MakeFile("c/ZylQor/basedata/Sh.syc");
  MakeFile("c/ZylQor/basedata/b.SYC");
  MakeFile("c/ZylQor/basedata/c.syc.bak");
  MakeFile("c/ZylQor/basedata/d.hzb");
  MakeFile("c/ZylQor/basedata/company0/x.co0");
  // Expected paths keep the folder spelling of the pattern but the file's own case from disk. Byte
  // order puts "Sh" (0x53) before "b" (0x62).
  const struct {
    const char* name;
    const char* pattern;
    std::vector<std::string> found;
  } cases[] = {
      {"extension in any case, byte order",
       "C:\\zylqor\\BaseData\\*.syc",
       {"Sh|C:\\zylqor\\BaseData\\Sh.syc", "b|C:\\zylqor\\BaseData\\b.SYC"}},
      {"question mark", "C:\\ZylQor\\basedata\\?.hzb", {"d|C:\\ZylQor\\basedata\\d.hzb"}},
      {"a folder", "C:\\ZylQor\\basedata\\*o*", {"company0/|C:\\ZylQor\\basedata\\company0"}},
      {"star dot star takes the dots",
       "C:\\ZylQor\\basedata\\company0\\*.*",
       {"./|C:\\ZylQor\\basedata\\company0\\.", "./|C:\\ZylQor\\basedata\\company0\\..",
        "x|C:\\ZylQor\\basedata\\company0\\x.co0"}},
      {"no match", "C:\\ZylQor\\basedata\\*.qor", {}},
      {"missing folder", "C:\\ZylQor\\nothing\\*.syc", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.pattern), c.found) << c.name;
}

// A star may match nothing, while a question mark takes exactly one character, so "ac.syc" fails
// "a?c.*".
TEST(FilePatternTest, MatchesWildcardsWithoutRegardToCase) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"abc.syc", "*.syc", true}, {"ABC.SYC", "*.syc", true}, {"abc.sy", "*.syc", false},
      {"abc.syc", "a?c.*", true}, {"ac.syc", "a?c.*", false}, {"", "*", true},
      {"aaab", "*a*a*b", true},   {"aaa", "*a*a*b", false},   {"a.b.c", "*.c", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(win::MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(FileFindTest, NothingIsCurrentBeforeTheFirstStepOrAfterClose) {
  MakeFile("c/a.txt");
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile("C:\\*.txt"));
  EXPECT_EQ(std::string(finder.GetFileName()), "");
  // FALSE means that no further entry follows a.txt, which this very step makes current.
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(std::string(finder.GetFileName()), "a.txt");
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(std::string(finder.GetFileName()), "a.txt");
  finder.Close();
  EXPECT_EQ(std::string(finder.GetFileName()), "");
}

}  // namespace
