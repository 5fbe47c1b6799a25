#include "win/path.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "zyltest/TempRoot.h"
#include "zyltest/Utf8.h"

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

using zyltest::Utf8;

class PathTest : public zyltest::TempRootTest {
 protected:
  PathTest() : TempRootTest("zylwin_path") {}

  fs::path MakeFolder(std::string_view relative) const {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }
  fs::path MakeFile(std::string_view relative, std::string_view content = "") const {
    MakeFolder(fs::path(relative).parent_path().string());
    std::ofstream(root_ / relative, std::ios::binary) << content;
    return root_ / relative;
  }
  std::string Content(const fs::path& path) const {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  std::set<std::string> Names(std::string_view relativeFolder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / relativeFolder)) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(PathTest, MapsWindowsPathsUnderTheRoot) {
  MakeFile("c/zylconfig/QQConfig/config.ini");
  MakeFolder("c/ZylQor");
  MakeFolder("d/data");
  const struct {
    std::string_view windowsPath;
    std::string expected;  // relative to the root
  } cases[] = {
      {"C:\\zylconfig\\QQConfig\\config.ini", "c/zylconfig/QQConfig/config.ini"},
      {"C:\\ZYLCONFIG\\qqconfig\\CONFIG.INI", "c/zylconfig/QQConfig/config.ini"},
      {"c:/zylconfig\\qqCONFIG/Config.ini", "c/zylconfig/QQConfig/config.ini"},
      {"\\ZylConfig", "c/zylconfig"},
      {"/zylqor", "c/ZylQor"},
      {"D:\\Data\\New\\File.TXT", "d/data/New/File.TXT"},
      {"C:\\zylconfig\\NewFolder\\New.ini", "c/zylconfig/NewFolder/New.ini"},
      {"C:\\..\\..\\zylconfig", "c/zylconfig"},
      {"C:\\zylqor\\..\\..\\zylconfig\\.\\qqconfig\\", "c/zylconfig/QQConfig"},
      {"C:zylqor", "c/ZylQor"},
      {"C:", "c"},
      {"C:\\", "c"},
      {"E:\\x", "e/x"},
      {"C:\\用户\\数据.txt", Utf8(u8"c/用户/数据.txt")},
      {"C:\\淺\\x", Utf8(u8"c/淺/x")},  // 淺 ends in 0x5C, which is no separator there
      {"C:\\bad\x80name", "c/bad?name"},
      {"C:\\zylqor\0\\..\\.."sv, "c/ZylQor"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::MapPath(c.windowsPath), (root_ / c.expected).string()) << c.windowsPath;
  }
}

TEST_F(PathTest, ExactSpellingWinsOverOtherCases) {
  MakeFolder("c/Dup");
  MakeFolder("c/dup");
  EXPECT_EQ(win::MapPath("C:\\dup"), (root_ / "c/dup").string());
  EXPECT_EQ(win::MapPath("C:\\DUP"), (root_ / "c/Dup").string());
}

TEST_F(PathTest, RelativePathsStayRelativeToTheCurrentDirectory) {
  MakeFile("work/SUB/file.txt");
  const fs::path previous = fs::current_path();
  fs::current_path(root_ / "work");
  const struct {
    std::string_view windowsPath;
    std::string_view expected;
  } cases[] = {
      {"sub\\FILE.TXT", "SUB/file.txt"},
      {"sub\\.\\new\\..\\file.txt", "SUB/file.txt"},
      {"..\\WORK\\sub", "../work/SUB"},
      {"a\\..\\..", ".."},
      {".", "."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(win::MapPath(c.windowsPath), c.expected) << c.windowsPath;
  fs::current_path(previous);
}

TEST_F(PathTest, RelativePathsResolveFromTheCurrentFolderInsideItsDrive) {
  MakeFolder("c/ZylQor/bin");
  MakeFile("c/ZylQor/zylconfig/Sifterra.set");
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\zylqor\\BIN\\"));
  char current[32];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof current, current), 13u);
  EXPECT_STREQ(current, "C:\\zylqor\\BIN");
  EXPECT_EQ(GetCurrentDirectoryA(13, current), 14u) << "too small: the size needed";
  const struct {
    std::string_view windowsPath;
    std::string expected;  // relative to the root
  } cases[] = {
      {"..\\zylconfig\\sifterra.set", "c/ZylQor/zylconfig/Sifterra.set"},
      {"..\\..\\..\\..\\zylconfig", "c/zylconfig"},
      {"new\\file.txt", "c/ZylQor/bin/new/file.txt"},
      {"D:\\other", "d/other"},
      {"\\ZylQor", "c/ZylQor"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::MapPath(c.windowsPath), (root_ / c.expected).string()) << c.windowsPath;
  EXPECT_TRUE(SetCurrentDirectoryA("..\\zylconfig")) << "relative to the current folder";
  EXPECT_EQ(win::MapPath("Sifterra.set"), (root_ / "c/ZylQor/zylconfig/Sifterra.set").string());
  EXPECT_FALSE(SetCurrentDirectoryA("..\\missing"));
  EXPECT_FALSE(SetCurrentDirectoryA("..\\zylconfig\\Sifterra.set")) << "a file";
  EXPECT_EQ(win::MapPath("Sifterra.set"), (root_ / "c/ZylQor/zylconfig/Sifterra.set").string()) << "kept";
  EXPECT_TRUE(SetCurrentDirectoryA(""));
  EXPECT_EQ(GetCurrentDirectoryA(sizeof current, current), 0u);
  EXPECT_EQ(win::MapPath("sub\\x"), "sub/x") << "relative to the Linux current directory again";
  EXPECT_FALSE(SetCurrentDirectoryA("sub")) << "nothing to be relative to";
}

TEST_F(PathTest, OpenOrCreateNeverTruncatesAndSetFileLengthCuts) {
  const fs::path existing = MakeFile("c/data/title.dat", "0123456789");
  std::FILE* file = win::OpenOrCreateFile("C:\\DATA\\TITLE.DAT");
  ASSERT_NE(file, nullptr);
  std::FILE* second = win::OpenOrCreateFile("C:\\data\\title.dat");
  ASSERT_NE(second, nullptr) << "shared with another opener";
  char head[4] = {};
  ASSERT_EQ(std::fread(head, 1, 3, second), 3u);
  EXPECT_STREQ(head, "012") << "kept";
  std::fclose(second);
  std::fseek(file, 2, SEEK_SET);
  std::fwrite("ab", 1, 2, file);
  EXPECT_TRUE(win::SetFileLength(file, 6));
  std::fclose(file);
  EXPECT_EQ(Content(existing), "01ab45");

  file = win::OpenOrCreateFile("C:\\data\\new.dat");
  ASSERT_NE(file, nullptr) << "created when missing";
  EXPECT_TRUE(win::SetFileLength(file, 3));
  EXPECT_FALSE(win::SetFileLength(file, -1));
  std::fclose(file);
  EXPECT_EQ(Content(root_ / "c/data/new.dat"), std::string(3, '\0'));
  EXPECT_EQ(win::OpenOrCreateFile("C:\\data"), nullptr) << "a folder";
}

TEST_F(PathTest, AFileStampIsItsLengthAndLocalPackedWriteTime) {
  const fs::path file = MakeFile("c/info/id0102/text.txt", "12345");
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 29;
  local.tm_hour = 9;
  local.tm_min = 25;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(moment)));
  const std::optional<win::FileStamp> stamp = win::GetFileStamp("C:\\INFO\\id0102\\text.txt");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->length, 5);
  EXPECT_EQ(stamp->written.date, 20240229);
  EXPECT_EQ(stamp->written.time, 92507);
  EXPECT_FALSE(win::GetFileStamp("C:\\info\\missing.txt"));
  EXPECT_FALSE(win::GetFileStamp("C:\\info\\id0102")) << "a folder";
}

TEST_F(PathTest, GbkNamesAreUtf8OnDisk) {
  std::FILE* file = win::OpenFile("C:\\数据.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("内容", file);
  std::fclose(file);
  EXPECT_EQ(Names("c"), std::set<std::string>{Utf8(u8"数据.txt")});
  EXPECT_EQ(Content(root_ / Utf8(u8"c/数据.txt")), "内容");  // contents are bytes, left as they are
}

TEST_F(PathTest, OpenFileFindsExistingNamesAndCreatesTheDriveFolder) {
  std::FILE* written = win::OpenFile("D:\\Out.txt", "w");  // drive folder d does not exist yet
  ASSERT_NE(written, nullptr);
  std::fputs("text", written);
  std::fclose(written);

  std::FILE* read = win::OpenFile("d:\\OUT.TXT", "rb");
  ASSERT_NE(read, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, read), 4u);
  std::fclose(read);
  EXPECT_STREQ(buffer, "text");

  EXPECT_EQ(win::OpenFile("C:\\missing.txt", "rb"), nullptr);
  EXPECT_FALSE(fs::exists(root_ / "c"));  // reading creates nothing
}

TEST_F(PathTest, CreateDirectoryMakesOneLevel) {
  EXPECT_TRUE(CreateDirectory("C:\\ZylQor", nullptr));  // the drive folder is made on the way
  EXPECT_TRUE(fs::is_directory(root_ / "c/ZylQor"));
  EXPECT_FALSE(CreateDirectory("C:\\ZylQor", nullptr));
  EXPECT_FALSE(CreateDirectory("C:\\ZYLQOR", nullptr));
  EXPECT_FALSE(CreateDirectory("C:\\missing\\child", nullptr));
  EXPECT_TRUE(CreateDirectory("C:\\zylqor\\Child", nullptr));
  EXPECT_TRUE(fs::is_directory(root_ / "c/ZylQor/Child"));
}

TEST_F(PathTest, GetFileAttributes) {
  MakeFile("c/dir/file.txt");
  EXPECT_EQ(GetFileAttributes("C:\\DIR"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes("C:\\dir\\File.Txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributes("C:\\dir\\other.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathTest, DeleteFileDeletesFilesOnly) {
  MakeFile("c/dir/file.txt");
  EXPECT_FALSE(DeleteFile("C:\\dir"));
  EXPECT_TRUE(DeleteFile("C:\\DIR\\FILE.TXT"));
  EXPECT_FALSE(fs::exists(root_ / "c/dir/file.txt"));
  EXPECT_FALSE(DeleteFile("C:\\dir\\file.txt"));
}

TEST_F(PathTest, CopyFileCopiesAndHonoursFailIfExists) {
  MakeFile("c/src.txt", "new");
  MakeFile("c/dst.txt", "old");
  MakeFolder("c/folder");

  EXPECT_FALSE(CopyFile("C:\\SRC.TXT", "C:\\dst.txt", TRUE));
  EXPECT_EQ(Content(root_ / "c/dst.txt"), "old");
  EXPECT_TRUE(CopyFile("C:\\SRC.TXT", "C:\\DST.TXT", FALSE));
  EXPECT_EQ(Content(root_ / "c/dst.txt"), "new");
  EXPECT_TRUE(CopyFile("C:\\src.txt", "C:\\copy.txt", TRUE));
  EXPECT_EQ(Content(root_ / "c/copy.txt"), "new");

  EXPECT_FALSE(CopyFile("C:\\missing.txt", "C:\\other.txt", FALSE));
  EXPECT_FALSE(CopyFile("C:\\folder", "C:\\other.txt", FALSE));
  EXPECT_FALSE(CopyFile("C:\\src.txt", "C:\\folder", FALSE));
  EXPECT_EQ(Names("c"), (std::set<std::string>{"copy.txt", "dst.txt", "folder", "src.txt"}));  // no leftovers
}

TEST_F(PathTest, MoveFileRenamesButNeverReplaces) {
  MakeFile("c/a.txt", "a");
  MakeFile("c/b.txt", "b");
  EXPECT_FALSE(MoveFile("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_EQ(Content(root_ / "c/b.txt"), "b");
  EXPECT_TRUE(MoveFile("C:\\A.TXT", "C:\\Moved.txt"));
  EXPECT_EQ(Content(root_ / "c/Moved.txt"), "a");
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\again.txt"));
}

TEST_F(PathTest, AtomicFileTouchesNothingUntilCommitted) {
  const fs::path target = MakeFile("c/target.txt", "old");
  {
    win::AtomicFile file(target.string());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abandoned"));
  }
  EXPECT_EQ(Content(target), "old");
  {
    win::AtomicFile file(target.string());
    EXPECT_TRUE(file.Write("refused"));
    EXPECT_FALSE(file.Commit(win::AtomicFile::IfExists::Fail));
  }
  EXPECT_EQ(Content(target), "old");
  EXPECT_EQ(Names("c"), std::set<std::string>{"target.txt"});

  win::AtomicFile missingFolder((root_ / "nowhere/file.txt").string());
  EXPECT_FALSE(missingFolder.IsOpen());
  EXPECT_FALSE(missingFolder.Write("x"));
}

// The pid of a child that began an AtomicFile at path and was killed before its commit.
pid_t KilledWriter(const fs::path& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    win::AtomicFile file(path.string());
    file.Write("torn");
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(PathTest, AtomicFileRemovesOnlyTemporaryFilesNoWriterWillFinish) {
  const fs::path folder = MakeFolder("c/kept");
  const pid_t killed = KilledWriter(folder / "data.bin");
  const std::string own = ".~zyltmp." + std::to_string(::getpid()) + ".900";
  const std::string living = ".~zyltmp." + std::to_string(::getppid()) + ".3";
  const std::string reused = ".~zyltmp." + std::to_string(::getppid()) + ".4";
  for (const std::string& name : {own, living, reused, std::string(".~zyltmp.x.1"), std::string("other.txt")})
    MakeFile("c/kept/" + name, "partial");
  const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(folder / reused, twoDaysAgo);
  fs::last_write_time(folder / own, twoDaysAgo);
  ASSERT_EQ(Names("c/kept").size(), 6u) << "the killed writer's file is there";

  win::AtomicFile file((folder / "data.bin").string());
  ASSERT_TRUE(file.Write("whole") && file.Commit(win::AtomicFile::IfExists::Replace));

  const std::set<std::string> expected = {own, living, ".~zyltmp.x.1", "other.txt", "data.bin"};
  EXPECT_EQ(Names("c/kept"), expected) << "pid " << killed << " ended; a day-old one of a living pid is stale";
}

TEST(PathNames, PlainFileNamesStayInsideTheirFolder) {
  const struct {
    std::string_view name;
    bool plain;
  } cases[] = {
      {"a.txt", true},
      {"数据.txt", true},
      {"淺", true},  // ends in 0x5C inside the character
      {"...", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a\\b", false},
      {"a/b", false},
      {"..\\x", false},
      {"C:x", false},
      {"file.txt:stream", false},
      {"a\0b"sv, false},
      {"\x81/x", false},  // a lead byte never takes the separator after it for its second byte
      {"x\x81", true},
  };
  for (const auto& c : cases) EXPECT_EQ(win::IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
