/*
 * Checks the layer that lets Windows paths and file calls work on a Linux folder tree: how a path
 * becomes a host path, and what opening, copying, moving, deleting and replacing files do with it.
 * The fixture sets files up and inspects them with std::filesystem directly, so results are judged
 * independently of the layer under test. The later tests are about AtomicFile, which writes to a
 * temporary file and puts it in place on Commit. They use child processes, pipes, locks, PID
 * namespaces and a system call filter to bring about killed writers, competing clean-ups and file
 * systems that lack a feature.
 */
#include "win/path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "win/log.h"
#include "zyltest/ChildAnswer.h"
#include "zyltest/StoppedAtSystemCall.h"
#include "zyltest/TempRoot.h"
#include "zyltest/Utf8.h"

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

using zyltest::Utf8;

// The helpers take host paths relative to root_, with forward slashes and exact case, so they
// don't go through the mapping being tested.
class PathTest : public zyltest::TempRootTest {
 protected:
  PathTest() : TempRootTest("zylwin_path") {}

  fs::path MakeFolder(std::string_view relative) const {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }
  // Missing parent folders are made and an existing file is overwritten. The returned host path
  // can be handed to AtomicFile or Content directly.
  fs::path MakeFile(std::string_view relative, std::string_view content = "") const {
    MakeFolder(fs::path(relative).parent_path().string());
    std::ofstream(root_ / relative, std::ios::binary) << content;
    return root_ / relative;
  }
  // A file that can't be opened reads as "", so a check against an empty string would not tell a
  // missing file from an empty one.
  std::string Content(const fs::path& path) const {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // Lists one level, including names that begin with a dot, which is how comparing the whole set
  // reveals temporary files left behind.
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
  // A component that exists takes its spelling from disk, and from the first missing one on the
  // caller's spelling stays: "D:\Data\New\File.TXT" finds data but keeps New/File.TXT. Extra ".."
  // steps stop at the drive folder, a path without a drive letter goes to c, an undecodable byte
  // becomes '?', and text after an embedded NUL is ignored.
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
  // "DUP" matches neither folder exactly. The expected choice is Dup, which comes before dup in
  // byte order, so the result does not depend on the order in which the folder is listed.
  EXPECT_EQ(win::MapPath("C:\\DUP"), (root_ / "c/Dup").string());
}

TEST_F(PathTest, RelativePathsStayRelativeToTheCurrentDirectory) {
  MakeFile("work/SUB/file.txt");
  // The current directory belongs to the whole process, so it is put back at the end. The checks
  // in between are EXPECTs, which don't return early and skip that.
  const fs::path previous = fs::current_path();
  fs::current_path(root_ / "work");
  // Without a drive there is no root to stop at: in "a\..\.." the first ".." cancels a and the
  // second one remains. An empty path stays empty instead of becoming ".".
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
  // The stored folder has a capital drive letter and no trailing backslash, and otherwise keeps
  // the caller's spelling. "C:\zylqor\BIN" has 13 characters; success returns that count without
  // the terminator, while a buffer of 13 is one short and gets 14.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof current, current), 13u);
  EXPECT_STREQ(current, "C:\\zylqor\\BIN");
  EXPECT_EQ(GetCurrentDirectoryA(13, current), 14u) << "too small: the size needed";
  // From C:\zylqor\BIN two ".." steps reach the drive root and the other two change nothing, so
  // the second row ends in c/zylconfig. A path with its own drive ignores the current folder, and
  // one starting with a backslash takes only its drive.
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
  // An empty path succeeds and clears the current folder, so relative paths of later tests don't
  // start from this one.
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
  // Writing "ab" at offset 2 turns "0123456789" into "01ab456789", and the cut to 6 bytes leaves
  // "01ab45".
  std::fseek(file, 2, SEEK_SET);
  std::fwrite("ab", 1, 2, file);
  EXPECT_TRUE(win::SetFileLength(file, 6));
  std::fclose(file);
  EXPECT_EQ(Content(existing), "01ab45");

  file = win::OpenOrCreateFile("C:\\data\\new.dat");
  ASSERT_NE(file, nullptr) << "created when missing";
  // Lengthening fills the new part with zero bytes, and the refused negative length after it must
  // leave the three bytes as they are.
  EXPECT_TRUE(win::SetFileLength(file, 3));
  EXPECT_FALSE(win::SetFileLength(file, -1));
  std::fclose(file);
  EXPECT_EQ(Content(root_ / "c/data/new.dat"), std::string(3, '\0'));
  EXPECT_EQ(win::OpenOrCreateFile("C:\\data"), nullptr) << "a folder";
}

TEST_F(PathTest, AFileStampIsItsLengthAndLocalPackedWriteTime) {
  const fs::path file = MakeFile("c/info/id0102/text.txt", "12345");
  std::tm local{};
  // tm counts years from 1900 and months from 0, so this is 29 February 2024, 09:25:07. Packed as
  // decimal digits, the date is 20240229 and the time 9 * 10000 + 25 * 100 + 7 = 92507.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 29;
  local.tm_hour = 9;
  local.tm_min = 25;
  local.tm_sec = 7;
  // A negative value lets mktime work out whether summer time applies. Since mktime reads the
  // fields as local time, the expected stamp is the same in each time zone.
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
  // Plain literals here are GBK and u8 literals are UTF-8, so this shows that the name was
  // converted, while the next check shows that the bytes written through the stream were not.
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
  // Eight bytes are asked for and four arrive. The zeroed rest of the buffer terminates the text
  // for the comparison below.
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
  // An existing folder is found whatever the case of the request; otherwise a second folder
  // differing only in case would appear on disk.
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
  // The destination is matched without regard to case, so the old dst.txt is replaced and no
  // DST.TXT appears beside it, as the list of names at the end confirms.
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
  // B.TXT must be recognised as the existing b.txt. A plain host rename would see a free name and
  // create a second file.
  EXPECT_FALSE(MoveFile("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_EQ(Content(root_ / "c/b.txt"), "b");
  EXPECT_TRUE(MoveFile("C:\\A.TXT", "C:\\Moved.txt"));
  EXPECT_EQ(Content(root_ / "c/Moved.txt"), "a");
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\again.txt"));
}

TEST_F(PathTest, AtomicFileTouchesNothingUntilCommitted) {
  const fs::path target = MakeFile("c/target.txt", "old");
  {
    // Leaving the scope without a Commit discards the text. The second block ends the same way
    // because the target exists and Fail was asked for, and the folder must then hold the target
    // alone.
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

  // With no folder to put the temporary file in, opening fails, and a later Write reports false.
  win::AtomicFile missingFolder((root_ / "nowhere/file.txt").string());
  EXPECT_FALSE(missingFolder.IsOpen());
  EXPECT_FALSE(missingFolder.Write("x"));
}

// The pid of a child that began an AtomicFile at path and was killed before its commit.
pid_t KilledWriter(const fs::path& path) {
  const pid_t child = ::fork();
  // The child dies by SIGKILL, which can't be caught, so the AtomicFile destructor does not run
  // and its temporary file stays on disk for the caller's test.
  if (child == 0) {
    win::AtomicFile file(path.string());
    file.Write("torn");
    ::raise(SIGKILL);
  }
  // Waiting also reaps the child. Until then it would be a zombie whose pid still counts as an
  // existing process.
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A pipe whose ends close with it.
struct Pipe {
  Pipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (read >= 0) ::close(read);
    // -1 marks the end as closed, so the destructor doesn't close the number again after it may
    // have been given to another file.
    read = -1;
  }
  void CloseWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  void Say(std::string_view line) const {
    const std::string text = std::string(line) + "\n";
    // Ends the calling process at once, without running destructors or gtest's reporting, which is
    // meant for forked children.
    if (::write(write, text.data(), text.size()) < 0) ::_exit(3);
  }
  // The next line said, without its end; "" when the other side closed first.
  std::string Line() const {
    // Reading one byte at a time takes nothing beyond the line end. End of file comes only when
    // every copy of the write end is closed, including those inherited by fork, so each side must
    // close the write end it does not use.
    std::string line;
    char c = 0;
    while (::read(read, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  int read = -1;
  int write = -1;
};

// Another process that holds path open and locked as a writer does, until the object goes.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& path) {
    // The pipes are members built before this fork, so both processes have them. The child says
    // "held" once it has the lock, and the constructor waits for that, so the file is locked by
    // the time the object is ready.
    child_ = ::fork();
    if (child_ == 0) {
      // If the child kept its own copy of this end, its wait for end of file below would not
      // finish.
      release_.CloseWrite();
      const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (file < 0 || ::flock(file, LOCK_EX) != 0) ::_exit(1);
      held_.Say("held");
      release_.Line();  // until the test lets go
      ::_exit(0);
    }
    // With this copy closed, a child that fails to open or lock the file makes Line return "" and
    // the check fail, instead of leaving the test waiting.
    held_.CloseWrite();
    EXPECT_EQ(held_.Line(), "held");
  }
  ~LockHolder() {
    // Closing the write end is the signal to let go: the child's Line returns, the child exits,
    // and the kernel drops its lock. Waiting for it ensures the lock is gone when the destructor
    // returns.
    release_.CloseWrite();
    ::waitpid(child_, nullptr, 0);
  }

 private:
  Pipe held_, release_;
  pid_t child_ = -1;
};

TEST_F(PathTest, AtomicFileRemovesOnlyTemporaryFilesNoWriterHolds) {
  const fs::path folder = MakeFolder("c/kept");
  const pid_t killed = KilledWriter(folder / "data.bin");
  // Temporary names have the form prefix, pid, number. These three carry this process's pid, that
  // of its running parent, and that of the child which has ended.
  const std::string own = ".~zyltmp." + std::to_string(::getpid()) + ".900";
  const std::string living = ".~zyltmp." + std::to_string(::getppid()) + ".3";
  const std::string held = ".~zyltmp." + std::to_string(killed) + ".7";  // a pid of another namespace, say
  for (const std::string& name : {own, living, held, std::string(".~zyltmp.x.1"), std::string("other.txt")})
    MakeFile("c/kept/" + name, "partial");
  // This process's own file is made old to show that age alone doesn't get it removed.
  const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(folder / own, twoDaysAgo);
  ASSERT_EQ(Names("c/kept").size(), 6u) << "the killed writer's file is there";
  const LockHolder writer(folder / held);

  // The first write into a folder also cleans it up. Of the six files there, the unlocked one with
  // the parent's pid and the killed writer's go; the other four stay and data.bin joins them.
  win::AtomicFile file((folder / "data.bin").string());
  ASSERT_TRUE(file.Write("whole") && file.Commit(win::AtomicFile::IfExists::Replace));

  const std::set<std::string> expected = {own, held, ".~zyltmp.x.1", "other.txt", "data.bin"};
  EXPECT_EQ(Names("c/kept"), expected)
      << "pid " << killed << " ended and left its file unlocked; a living pid's file that no one holds is "
         "no one's; a held file is a writer's whatever its name says; this process's own are its threads'";
}

// A lock primitive that refuses every lock with the errno the test sets, as a file system without a lock service
// does (ENOLCK from an NFS home whose lock service does not answer).
int lockRefusal = 0;
int RefuseLock(int /*descriptor*/, int /*operation*/) {
  // Callers tell a missing lock service from a real failure by errno, so it is set as flock would
  // set it.
  errno = lockRefusal;
  return -1;
}

// Saves go on where no locks are offered, unlocked and said once per folder; a lock refused for any other
// reason fails the save, and either way nothing is left that the save made.
TEST_F(PathTest, SavesWhereLocksAreRefused) {
  std::vector<std::string> warnings;
  // The sink writes to a local vector, so the previous sink has to be put back before this
  // function returns.
  const win::LogSink previous = win::SetLogSink([&](win::LogLevel level, std::string_view text) {
    if (level == win::LogLevel::Warning && text.find("offers no file locks") != std::string_view::npos)
      warnings.emplace_back(text);
  });
  const struct {
    const char* name;
    int refusal;
    bool saves;
  } cases[] = {
      {"no lock service", ENOLCK, true},
      {"no locks on this file system", EOPNOTSUPP, true},
      {"a lock service that fails", EIO, false},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    warnings.clear();
    // The warning is given once per folder, so each case needs a folder of its own to be counted
    // separately.
    const fs::path folder = MakeFolder(std::string("c/") + item.name);
    const fs::path settings = MakeFile(std::string("c/") + item.name + "/settings.ini", "old");
    lockRefusal = item.refusal;
    win::SetFileLockPrimitive(&RefuseLock);
    // The second round checks that saving still works after the warning was given, and that it
    // isn't given again.
    for (const char* text : {"first", "second"}) {
      const win::FileWriteLock hold(settings.string(), win::FileWriteLock::IfMissing::Make);
      EXPECT_EQ(hold.Held(), item.saves);
      win::AtomicFile file(settings.string());
      EXPECT_EQ(file.Write(text) && file.Commit(win::AtomicFile::IfExists::Replace), item.saves);
      // Make creates the missing file in order to lock it. When the lock is refused that file must
      // go again, which is why new.ini is absent from the names checked below.
      const win::FileWriteLock missing((folder / "new.ini").string(), win::FileWriteLock::IfMissing::Make);
    }
    win::SetFileLockPrimitive(nullptr);
    EXPECT_EQ(Content(settings), item.saves ? "second" : "old");
    EXPECT_EQ(Names(std::string("c/") + item.name), std::set<std::string>{"settings.ini"})
        << "no temporary or made file is left";
    EXPECT_EQ(warnings.size(), item.saves ? 1u : 0u) << "said once for the folder";
  }
  win::SetLogSink(previous);
}

// A pid that no process has in this namespace; 0 when none is found.
pid_t UnusedPid() {
  std::ifstream limit("/proc/sys/kernel/pid_max");
  // Stays 0 if the limit can't be read; the loop is then skipped and 0 is returned.
  pid_t pidMax = 0;
  limit >> pidMax;
  // Pids are below pid_max, so the search starts one under it and steps down: with a limit of
  // 32768 it tries 32767, then 31770, and so on while above 1000.
  for (pid_t pid = pidMax - 1; pid > 1000; pid -= 997) {
    // Signal 0 only tests whether the process exists. EPERM means it does but belongs to someone
    // else, so only ESRCH counts as unused.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
  }
  return 0;
}

bool WriteText(const char* path, const std::string& text) {
  const int file = ::open(path, O_WRONLY | O_CLOEXEC);
  // The text goes out in a single write because the kernel accepts a uid_map or gid_map only
  // whole, in one call.
  const bool written = file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (file >= 0) ::close(file);
  return written;
}

// Moves this (single-threaded) process's children into a PID namespace of their own, with a user namespace when
// a PID namespace alone is not allowed; the reason when neither can be made.
std::optional<std::string> EnterPidNamespace() {
  // Unsharing the PID namespace affects only children forked afterwards; the caller keeps its pid.
  // That is why the writer has to be forked after this.
  if (::unshare(CLONE_NEWPID) == 0) return std::nullopt;
  // The ids are read before the new user namespace exists, because inside it they show as the
  // overflow id until a mapping is written.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return std::string("no PID namespace: ") + std::strerror(errno);
  // The kernel lets an unprivileged process write gid_map only after setgroups has been denied, so
  // the order matters. A map line holds the inside id, the outside id and a count: "1000 1000 1"
  // maps just the caller's own id.
  if (!WriteText("/proc/self/setgroups", "deny") ||
      !WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
    return std::string("no user mapping in the new namespace: ") + std::strerror(errno);
  return std::nullopt;
}

// In a forked child: a writer in a PID namespace of its own whose pid there is `pid`, as a sandboxed copy of the
// program sharing the user's folder.  It begins an AtomicFile at path, says "writing" on `said`, waits for a
// line on `go`, commits and says how that went; "skip: <why>" when the namespace can't be made.
[[noreturn]] void SandboxedWriter(const fs::path& path, pid_t pid, const Pipe& said, const Pipe& go) {
  if (const std::optional<std::string> why = EnterPidNamespace()) {
    said.Say("skip: " + *why);
    ::_exit(0);
  }
  // Three processes are involved: this one, which only waits; the first child, which becomes pid 1
  // of the namespace; and its child, which is the writer.
  const pid_t init = ::fork();
  if (init == 0) {  // pid 1 of the namespace: the next pid it hands out is `pid`
    // The file holds the last pid given out, so writing pid - 1 makes the next fork return pid.
    if (!WriteText("/proc/sys/kernel/ns_last_pid", std::to_string(pid - 1))) {
      said.Say(std::string("skip: the namespace's next pid can't be chosen: ") + std::strerror(errno));
      ::_exit(0);
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
      // Under another pid the test would not show what it is meant to, so it is skipped rather
      // than failed.
      if (::getpid() != pid) {
        said.Say("skip: the writer got another pid");
        ::_exit(0);
      }
      win::AtomicFile file(path.string());
      file.Write("sandboxed");
      said.Say("writing");
      // The temporary file stays open and uncommitted during this wait, while the test process
      // runs its clean-up in the same folder.
      go.Line();
      said.Say(file.Commit(win::AtomicFile::IfExists::Replace) ? "committed"
                                                                 : std::string("failed: ") + std::strerror(errno));
      ::_exit(0);
    }
    // When pid 1 of a namespace exits, the kernel kills everything else in it, so it must outlast
    // the writer.
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(init, &status, 0);
  ::_exit(0);
}

TEST_F(PathTest, AWriterInAnotherPidNamespaceKeepsItsFileThroughAnothersCleanUp) {
  const fs::path folder = MakeFolder("c/shared");
  // The writer's pid must belong to no process on this side. Only then would a clean-up that went
  // by the pid alone take the living writer for a dead one and remove its file.
  const pid_t pid = UnusedPid();
  ASSERT_NE(pid, 0);
  Pipe said, go;
  const pid_t child = ::fork();
  if (child == 0) SandboxedWriter(folder / "data.bin", pid, said, go);
  // Once this copy is closed, a child that dies without a word gives an empty line instead of
  // blocking the test.
  said.CloseWrite();
  const std::string first = said.Line();
  // Some systems don't allow the namespaces. The child has already said all it will, so it is
  // reaped before the test is skipped.
  if (first.starts_with("skip")) {
    ::waitpid(child, nullptr, 0);
    GTEST_SKIP() << first;
  }
  EXPECT_EQ(first, "writing");
  {
    win::AtomicFile other((folder / "other.bin").string());  // this process's first write there: its clean-up
    EXPECT_TRUE(other.Write("other") && other.Commit(win::AtomicFile::IfExists::Replace));
  }
  go.Say("go");
  EXPECT_EQ(said.Line(), "committed") << "its pid " << pid << " is no process here, yet it was alive";
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(Content(folder / "data.bin"), "sandboxed");
  EXPECT_EQ(Names("c/shared"), (std::set<std::string>{"data.bin", "other.bin"}));
}

TEST_F(PathTest, AWriterWhoseNewFileAnotherCleanUpTookBeforeItsLockTakesAnotherName) {
  const fs::path folder = MakeFolder("c/race");
  // The child runs the last function and is stopped at its flock call while the second function
  // runs here. In that gap its temporary file exists without a lock and looks abandoned. The child
  // must notice the loss once it has the lock and begin again, or its commit would have no file to
  // put in place.
  const std::string answer = zyltest::AnswerOfChildStoppedAt(
      [](long call) { return call == SYS_flock; },
      [&] {  // the file is made but not yet locked: this process's first write there cleans up and takes it
        win::AtomicFile other((folder / "other.bin").string());
        EXPECT_TRUE(other.Write("other") && other.Commit(win::AtomicFile::IfExists::Replace));
      },
      [&]() -> std::string {
        win::AtomicFile file((folder / "data.bin").string());
        return file.Write("whole") && file.Commit(win::AtomicFile::IfExists::Replace) ? "committed" : "failed";
      });
  EXPECT_EQ(answer, "committed");
  EXPECT_EQ(Content(folder / "data.bin"), "whole");
  EXPECT_EQ(Names("c/race"), (std::set<std::string>{"data.bin", "other.bin"}));
}

#if defined(__x86_64__)
// System call numbers differ between architectures, so the filter compares this value before it
// looks at a number.
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
// For other architectures 0 makes RefuseNoReplaceRenames return false without installing anything.
constexpr std::uint32_t kAuditArch = 0;
#endif

// Makes the kernel refuse every rename that must not replace with `error` from now on in this process, as NFS
// and other file systems without it do.
bool RefuseNoReplaceRenames(int error) {
  // Jump operands say how many instructions to skip. A wrong architecture skips 4 and another
  // system call skips 2, both landing on the ALLOW line; if the no-replace flag is set, 1 is
  // skipped to reach the line that returns the error. Adding or removing an instruction means
  // recounting these.
  const sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),  // flags: the low half
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
  };
  // The kernel's struct has a non-const pointer although the program is only read, hence the cast.
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), const_cast<sock_filter*>(program)};
  // An unprivileged process may install a filter only after giving up new privileges, so this call
  // comes first. Neither step can be undone, so the function must run in a child process.
  return kAuditArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

TEST_F(PathTest, WithoutANoReplaceRenameAFileIsLinkedInPlaceAndNeverReplaces) {
  const struct {
    const char* name;
    int error;
  } refusals[] = {{"NFS", EINVAL}, {"an old kernel", ENOSYS}, {"a file system without it", EOPNOTSUPP}};
  for (const auto& refusal : refusals) {
    // Each refusal starts from the same two files, as the round before has moved a.txt and made
    // key.
    fs::remove_all(root_ / "c");
    MakeFile("c/a.txt", "a");
    MakeFile("c/b.txt", "b");
    const std::string key = (root_ / "c/key").string();
    const std::string answer = zyltest::AnswerOfChild([&]() -> std::string {
      if (!RefuseNoReplaceRenames(refusal.error)) return "no filter";
      std::string results;
      // The name is free, so the commit has to succeed by another way than the refused rename,
      // still without replacing anything.
      win::AtomicFile made(key);
      results += made.Write("first") && made.Commit(win::AtomicFile::IfExists::Fail) ? "made" : "not made";
      win::AtomicFile again(key);
      const bool replaced = again.Write("second") && again.Commit(win::AtomicFile::IfExists::Fail);
      // Commit must leave errno at EEXIST, which strerror words as "File exists"; the error of the
      // refused rename must not show through.
      results += replaced ? " replaced" : std::string(" kept: ") + std::strerror(errno);
      results += MoveFile("C:\\a.txt", "C:\\moved.txt") ? " moved" : " not moved";
      // b.txt exists, so this move must fail and leave both files, which is why moved.txt is still
      // among the names at the end.
      results += MoveFile("C:\\moved.txt", "C:\\b.txt") ? " moved over" : " not over";
      return results;
    });
    EXPECT_EQ(answer, "made kept: File exists moved not over") << refusal.name;
    EXPECT_EQ(Content(key), "first") << refusal.name;
    EXPECT_EQ(Content(root_ / "c/b.txt"), "b") << refusal.name;
    EXPECT_EQ(Names("c"), (std::set<std::string>{"b.txt", "key", "moved.txt"})) << refusal.name << ": nothing left";
  }
}

TEST(PathNames, PlainFileNamesStayInsideTheirFolder) {
  // A colon is refused both as a drive mark and as a stream mark, and an embedded NUL because it
  // would cut the name short. "..." passes, since only "." and ".." refer to folders. A lone lead
  // byte at the end of a name is accepted, but one before a separator does not hide it.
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
