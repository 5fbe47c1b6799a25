/*
 * Drives the profile (INI) calls against real files under a temporary root, where the drive path
 * C:\Cfg lies at c/cfg. A test writes raw bytes, calls the API with a Windows path, then compares
 * returned buffers or the bytes left on disk, so both parsing and exact layout are pinned down.
 * Later tests bring in threads, forked processes and children stopped at chosen system calls to
 * show that overlapping writers keep each other's changes. The last ones set file times by hand to
 * show when a read may reuse a file it has already parsed. Text is double-byte GBK, which the
 * expected lengths rely on.
 */
#include "win/profile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "win/clock.h"
#include "win/log.h"
#include "win/path.h"
#include "zyltest/StoppedAtSystemCall.h"
#include "zyltest/TempRoot.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// The file the tests use, as the system names it, and where it lies under the root.
constexpr const char* kFile = "C:\\Cfg\\Test.INI";
// Differs from kFile in case on purpose: a test that writes this file and then opens kFile also
// checks that names are matched without regard to case.
constexpr std::string_view kFileOnDisk = "c/cfg/test.ini";

// Keeps the whole buffer rather than a C string, so that tests can look at bytes after the first
// NUL: name lists contain NULs, and the padding after the result is checked too.
struct ReadResult {
  std::string buffer;  // all nSize bytes of the buffer
  DWORD length;
};

class ProfileTest : public zyltest::TempRootTest {
 protected:
  ProfileTest() : TempRootTest("zylwin_profile") {}

  // Stops when the base fixture fails, since creating folders under a root that was not set up
  // would only hide the first failure. The folder must exist beforehand because a write into a
  // missing folder fails.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    fs::create_directories(root_ / "c/cfg");
  }

  // Binary mode leaves CR and LF exactly as the test spells them. The stream is a temporary, so
  // the file is flushed and closed by the end of the statement, before the next API call opens it.
  void WriteIni(std::string_view bytes) const { std::ofstream(root_ / kFileOnDisk, std::ios::binary) << bytes; }
  // Returns the raw bytes, line ends included. A file that cannot be opened gives an empty string,
  // so a comparison with non-empty text also proves that the file exists under that exact
  // spelling.
  std::string IniBytes(std::string_view relative = kFileOnDisk) const {
    std::ifstream file(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static ReadResult Read(LPCSTR app, LPCSTR key, LPCSTR fallback, DWORD size, LPCSTR file = kFile) {
    // Filling with 'X' makes unwritten bytes visible: a missing terminator or missing padding
    // shows up as an 'X' instead of passing by luck.
    std::string buffer(size, 'X');
    const DWORD length = GetPrivateProfileString(app, key, fallback, buffer.data(), size, file);
    return {buffer, length};
  }
  // Cuts the buffer at its first NUL, so it suits single values, not name lists. The marker
  // "<default>" tells a key that was not found from one whose value is empty.
  static std::string Value(LPCSTR app, LPCSTR key, LPCSTR file = kFile) {
    return Read(app, key, "<default>", 256, file).buffer.c_str();
  }
};

// Mixes valid entries with lines that must yield no key, and CRLF with LF line ends. The last key
// ends in 0x81, a GBK lead byte followed by a blank, so it has no second byte. The name-list
// lengths below are counted from this text, so adding a key or section here changes them.
constexpr std::string_view kSample =
    "junk=before any section\r\n"
    "[ConfigInfo]\r\n"
    "BelongGroupID=001G00000208\r\n"
    "  Spaced Key  =  spaced value  \r\n"
    "Quoted=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Chinese=中文数据\r\n"
    "; Comment=not a key\r\n"
    "no equals sign\r\n"
    "=no key\r\n"
    "\r\n"
    "[ Second ]\n"
    "key=second\n"
    "BelongGroupID=other section\n"
    "Lone\x81 =lone\n";

// The size cases count bytes, terminator included. The four characters of "Chinese" take 8 bytes,
// so a size of 9 fits exactly. A size of 6 leaves room for 5 bytes, which is two and a half
// characters, and the result drops back to two characters with length 4.
TEST_F(ProfileTest, ReadsValuesWithTheWindowsRules) {
  WriteIni(kSample);
  const struct {
    const char* name;
    LPCSTR app;
    LPCSTR key;
    LPCSTR fallback;
    DWORD size;
    std::string expected;
  } cases[] = {
      {"names ignore case", "configinfo", "BELONGGROUPID", "d", 256, "001G00000208"},
      {"blanks trimmed", "ConfigInfo", "spaced key", "d", 256, "spaced value"},
      {"double quotes dropped", "ConfigInfo", "Quoted", "d", 256, "  quoted  "},
      {"single quotes dropped", "ConfigInfo", "Single", "d", 256, "x"},
      {"unmatched quote kept", "ConfigInfo", "Half", "d", 256, "\"open"},
      {"empty value is a value", "ConfigInfo", "Empty", "d", 256, ""},
      {"missing key", "ConfigInfo", "Missing", "dflt  ", 256, "dflt"},
      {"null default", "ConfigInfo", "Missing", nullptr, 256, ""},
      {"missing section", "NoSection", "BelongGroupID", "dflt", 256, "dflt"},
      {"comment is no key", "ConfigInfo", "; Comment", "d", 256, "d"},
      {"line without '='", "ConfigInfo", "no equals sign", "d", 256, "d"},
      {"junk before the first section", "ConfigInfo", "junk", "d", 256, "d"},
      {"LF lines, blanks in brackets", "second", "KEY", "d", 256, "second"},
      {"same key in another section", "Second", "BelongGroupID", "d", 256, "other section"},
      {"cut to nSize - 1", "ConfigInfo", "BelongGroupID", "d", 5, "001G"},
      {"exact fit", "ConfigInfo", "Chinese", "d", 9, "中文数据"},
      {"cut never splits a character", "ConfigInfo", "Chinese", "d", 6, "中文"},
      {"default cut too", "ConfigInfo", "Missing", "abcdef", 4, "abc"},
      {"look-up names trimmed", " configinfo\t", "\tBelongGroupID ", "d", 256, "001G00000208"},
      {"name ending in a lone lead byte finds nothing", "Second", "Lone\x81", "d", 256, "d"},
  };
  for (const auto& c : cases) {
    const ReadResult result = Read(c.app, c.key, c.fallback, c.size);
    // Compares one byte past the reported length as well, so the terminator has to sit exactly
    // where the length says the value ends.
    EXPECT_EQ(result.buffer.substr(0, result.length + 1), c.expected + '\0') << c.name;
    EXPECT_EQ(result.length, c.expected.size()) << c.name;
  }
}

// A null section lists the sections and a null key lists a section's keys, each name ending in NUL
// and the list in one more. The length leaves out that last NUL: "ConfigInfo" and "Second" give 11
// + 7 = 18 and need 19 bytes. With 18 bytes the list is cut to 16 characters plus two NULs, so a
// length of size - 2 signals a cut list.
TEST_F(ProfileTest, ListsSectionAndKeyNames) {
  WriteIni(kSample);
  const struct {
    const char* name;
    LPCSTR app;
    DWORD size;
    std::string expected;  // the buffer's first bytes; the rest of the buffer is NUL
    DWORD length;
  } cases[] = {
      {"sections", nullptr, 256, "ConfigInfo\0Second\0\0"s, 18},
      {"sections, exact fit", nullptr, 19, "ConfigInfo\0Second\0\0"s, 18},
      {"sections cut", nullptr, 18, "ConfigInfo\0Secon\0\0"s, 16},
      {"sections cut short", nullptr, 8, "Config\0\0"s, 6},
      {"keys", "CONFIGINFO", 256, "BelongGroupID\0Spaced Key\0Quoted\0Single\0Half\0Empty\0Chinese\0\0"s, 58},
      {"keys of a missing section", "None", 256, "\0"s, 0},
      {"keys, section name trimmed", " configinfo\t", 256,
       "BelongGroupID\0Spaced Key\0Quoted\0Single\0Half\0Empty\0Chinese\0\0"s, 58},
  };
  for (const auto& c : cases) {
    const ReadResult result = Read(c.app, nullptr, "d", c.size);
    std::string expected = c.expected;
    // Extends the expectation with NULs to the full size, so the test also requires everything
    // after the list to be cleared, not just terminated.
    expected.resize(c.size, '\0');
    EXPECT_EQ(result.buffer, expected) << c.name;
    EXPECT_EQ(result.length, c.length) << c.name;
  }
}

// Five bytes leave three for names after the two closing NULs. The first character takes two of
// them and the third byte would be half of the next one, so it is cleared. The length is still 5 -
// 2 = 3, one more than the bytes of text kept, because callers recognise a cut list by that value.
TEST_F(ProfileTest, CutListKeepsDoubleByteCharactersWholeAndReportsNSizeMinusTwo) {
  WriteIni("[中文节]\r\n");
  const ReadResult result = Read(nullptr, nullptr, nullptr, 5);
  EXPECT_EQ(result.buffer, "中\0\0\0"s);
  EXPECT_EQ(result.length, 3u);
}

// Covers a missing file, a missing folder, a directory at the file's name, an empty name and a
// null name. They all act like an empty file: strings and numbers fall back to the caller's
// default and a list is nothing but NULs.
TEST_F(ProfileTest, MissingOrUnreadableFileReadsAsEmpty) {
  fs::create_directories(root_ / "c/cfg/folder.ini");
  for (LPCSTR file : std::initializer_list<LPCSTR>{"C:\\cfg\\none.ini", "C:\\nowhere\\none.ini", "C:\\cfg\\folder.ini", "", nullptr}) {
    const std::string shown = file != nullptr ? file : "(null)";
    EXPECT_EQ(Value("ConfigInfo", "key", file), "<default>") << shown;
    EXPECT_EQ(GetPrivateProfileInt("ConfigInfo", "key", 7, file), 7u) << shown;
    EXPECT_EQ(Read(nullptr, nullptr, nullptr, 4, file).buffer, "\0\0\0\0"s) << shown;
  }
}

// A null buffer with a non-zero size and a real buffer with size zero both return 0. The second
// must not even write a terminator, as there is no room for one.
TEST_F(ProfileTest, NoBufferNoCopy) {
  WriteIni(kSample);
  EXPECT_EQ(GetPrivateProfileString("ConfigInfo", "BelongGroupID", "", nullptr, 10, kFile), 0u);
  char untouched = 'X';
  EXPECT_EQ(GetPrivateProfileString("ConfigInfo", "BelongGroupID", "", &untouched, 0, kFile), 0u);
  EXPECT_EQ(untouched, 'X');
}

// Parsing takes an optional sign and the leading digits, then stops, so "12abc" gives 12. A key
// that exists without digits gives 0, not the default, which is for missing keys only. Values wrap
// at 32 bits: 4294967297 is 2^32 + 1 and gives 1. Negative numbers and negative defaults come back
// as their unsigned equivalents.
TEST_F(ProfileTest, ReadsLeadingDecimalNumbers) {
  WriteIni(
      "[Numbers]\r\n"
      "Num=42\r\n"
      "Neg=-7\r\n"
      "Plus= +5\r\n"
      "Lead=12abc\r\n"
      "Text=abc\r\n"
      "Empty=\r\n"
      "Wraps=4294967297\r\n");
  const struct {
    LPCSTR key;
    INT fallback;
    UINT expected;
  } cases[] = {
      {"num", 99, 42u},
      {"Neg", 99, static_cast<UINT>(-7)},
      {"Plus", 99, 5u},
      {"Lead", 99, 12u},
      {"Text", 99, 0u},
      {"Empty", 99, 0u},
      {"Wraps", 99, 1u},
      {"Missing", 99, 99u},
      {"Missing", -1, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("numbers", c.key, c.fallback, kFile), c.expected) << c.key;
}

TEST_F(ProfileTest, WriteCreatesTheFileWithCrlfLines) {
  EXPECT_TRUE(WritePrivateProfileString("ConfigInfo", "BelongGroupID", "001G00000208", kFile));
  EXPECT_EQ(IniBytes("c/cfg/Test.INI"), "[ConfigInfo]\r\nBelongGroupID=001G00000208\r\n");  // spelled as given
  EXPECT_EQ(Value("configinfo", "belonggroupid"), "001G00000208");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "c/cfg")) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Test.INI"});  // no temporary file left behind
}

// A replaced line keeps the key's spelling from the file but loses the blanks around '=', so "b =
// 2" becomes "b=20". A new key goes after the section's last entry, ahead of the blank line that
// separates it from the next section. Deleting a section takes its comments and blank lines along,
// up to the next header. Deleting something that is not there succeeds and changes nothing.
TEST_F(ProfileTest, WriteChangesOnlyTheLinesItIsAbout) {
  constexpr std::string_view kBefore =
      "; settings of the client\r\n"
      "[ConfigInfo]\r\n"
      "A=1\r\n"
      "; about B\r\n"
      "b = 2\r\n"
      "\r\n"
      "[Other]\r\n"
      "C=3\r\n";
  const struct {
    const char* name;
    LPCSTR app;
    LPCSTR key;
    LPCSTR value;
    std::string_view after;
  } cases[] = {
      {"replace in place", "configinfo", "B", "20",
       "; settings of the client\r\n[ConfigInfo]\r\nA=1\r\n; about B\r\nb=20\r\n\r\n[Other]\r\nC=3\r\n"},
      {"add key after the section's last entry", "ConfigInfo", "New", "x",
       "; settings of the client\r\n[ConfigInfo]\r\nA=1\r\n; about B\r\nb = 2\r\nNew=x\r\n\r\n[Other]\r\nC=3\r\n"},
      {"add section at the end", "Third", "K", "v",
       "; settings of the client\r\n[ConfigInfo]\r\nA=1\r\n; about B\r\nb = 2\r\n\r\n[Other]\r\nC=3\r\n[Third]\r\nK=v\r\n"},
      {"delete key", "CONFIGINFO", "a", nullptr,
       "; settings of the client\r\n[ConfigInfo]\r\n; about B\r\nb = 2\r\n\r\n[Other]\r\nC=3\r\n"},
      {"delete section", "configinfo", nullptr, nullptr, "; settings of the client\r\n[Other]\r\nC=3\r\n"},
      {"delete missing key", "ConfigInfo", "Z", nullptr, kBefore},
      {"delete missing section", "None", nullptr, nullptr, kBefore},
      {"names trimmed as the file's are", " configinfo ", "\tB ", "20",
       "; settings of the client\r\n[ConfigInfo]\r\nA=1\r\n; about B\r\nb=20\r\n\r\n[Other]\r\nC=3\r\n"},
      {"new names written trimmed", " Third\t", " K ", "v",
       "; settings of the client\r\n[ConfigInfo]\r\nA=1\r\n; about B\r\nb = 2\r\n\r\n[Other]\r\nC=3\r\n"
       "[Third]\r\nK=v\r\n"},
  };
  for (const auto& c : cases) {
    // Each case starts from the same text, because the write before it may have changed the file.
    WriteIni(kBefore);
    EXPECT_TRUE(WritePrivateProfileString(c.app, c.key, c.value, kFile)) << c.name;
    EXPECT_EQ(IniBytes(), c.after) << c.name;
  }
}

// Lines that cannot be parsed survive a rewrite in their old places. Line ends do not: the LF of
// every line becomes CRLF, including lines the write was not about.
TEST_F(ProfileTest, RewriteKeepsMalformedLinesAndWritesCrlf) {
  WriteIni("junk first\n[S]\nno equals\n=no key\nk=1\n");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "2", kFile));
  EXPECT_EQ(IniBytes(), "junk first\r\n[S]\r\nno equals\r\n=no key\r\nk=2\r\n");
}

TEST_F(ProfileTest, DeletingFromAMissingFileCreatesNothing) {
  EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, kFile));
  EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, kFile));
  EXPECT_FALSE(fs::exists(root_ / kFileOnDisk));
}

// A name without a folder is looked up under C:\windows rather than the current directory, for
// reads and writes alike, and the read still ignores case.
TEST_F(ProfileTest, BareFileNameIsInTheWindowsFolder) {
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", "App.ini"));
  EXPECT_EQ(IniBytes("c/windows/App.ini"), "[S]\r\nk=v\r\n");
  EXPECT_EQ(Value("S", "k", "app.INI"), "v");
}

// Each name or value here would read back as something else. A line feed in a value would start a
// new entry or section, '=' would move the split between key and value, and a leading '[' or ';'
// would turn the key into a header or a comment. Names are judged after trimming, which is why "
// ;hidden" and a lone lead byte followed by blanks are refused as well. The file must stay byte
// for byte the same.
TEST_F(ProfileTest, RefusesWritesThatWouldChangeTheFileStructure) {
  WriteIni(kSample);
  const struct {
    const char* name;
    LPCSTR app;
    LPCSTR key;
    LPCSTR value;
    LPCSTR file;
  } cases[] = {
      {"line break in a value", "ConfigInfo", "Peer", "note\r\nBelongGroupID=evil", kFile},
      {"line feed in a value", "ConfigInfo", "Peer", "note\n[Evil]", kFile},
      {"'=' in a key", "ConfigInfo", "Peer=x", "v", kFile},
      {"key like a section", "ConfigInfo", "[Evil]", "v", kFile},
      {"key like a comment", "ConfigInfo", " ;hidden", "v", kFile},
      {"blank key", "ConfigInfo", "  ", "v", kFile},
      {"']' in a section name", "Con]fig", "k", "v", kFile},
      {"line feed in a section name", "Con\nfig", "k", "v", kFile},
      // A lone lead byte would take the ']' or '=' written after it for its second byte.
      {"section ending in a lone lead byte", "Con\x81", "k", "v", kFile},
      {"key ending in a lone lead byte", "ConfigInfo", "k\x81", "v", kFile},
      {"lone lead byte before blanks", "ConfigInfo", "k\x81 \t", "v", kFile},
      {"deleting with a lone lead byte", "Second", "Lone\x81", nullptr, kFile},
      {"empty file name", "ConfigInfo", "k", "v", ""},
      {"no file name", "ConfigInfo", "k", "v", nullptr},
      {"no section", nullptr, "k", "v", kFile},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.app, c.key, c.value, c.file)) << c.name;
    EXPECT_EQ(IniBytes(), kSample) << c.name;
  }
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile));  // a flush request
}

// The section and its keys are matched as in a single write, so "a" updates the line spelled "A"
// and "B" is added after it. One bad entry refuses the whole set, even when a valid one comes
// before it. A null key, which deletes a section in a single write, is refused here.
TEST_F(ProfileTest, SeveralKeysAreWrittenTogetherOrNotAtAll) {
  WriteIni("[S]\r\nA=1\r\n[T]\r\nC=3\r\n");
  const win::ProfileEntry both[] = {{"a", "10"}, {"B", "20"}};
  EXPECT_TRUE(win::WriteProfileEntries("s", both, kFile));
  EXPECT_EQ(IniBytes(), "[S]\r\nA=10\r\nB=20\r\n[T]\r\nC=3\r\n");
  const win::ProfileEntry oneRefused[] = {{"A", "11"}, {"B", "line\nbreak"}};
  EXPECT_FALSE(win::WriteProfileEntries("S", oneRefused, kFile));
  const win::ProfileEntry noKey[] = {{"A", "11"}, {nullptr, "x"}};
  EXPECT_FALSE(win::WriteProfileEntries("S", noKey, kFile));
  EXPECT_EQ(IniBytes(), "[S]\r\nA=10\r\nB=20\r\n[T]\r\nC=3\r\n") << "none of a refused set is written";
}

// A directory at the file's name cannot be read as an old version to build on, so the write fails
// and the directory stays. A missing parent folder fails the write too.
TEST_F(ProfileTest, NeverReplacesAFileItCannotRead) {
  fs::create_directories(root_ / "c/cfg/folder.ini");
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "C:\\cfg\\folder.ini"));
  EXPECT_TRUE(fs::is_directory(root_ / "c/cfg/folder.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "C:\\missing\\x.ini"));
}

TEST_F(ProfileTest, GbkNamesCompareByCharacter) {
  // 盷 ends in the byte of ']'; 癆 and 癮 differ only in a second byte that looks like 'A' and 'a'.
  EXPECT_TRUE(WritePrivateProfileString("盷", "癆", "1", kFile));
  // If case were folded byte by byte, this key would match the one written before and replace its
  // value, and the first read below would return "2".
  EXPECT_TRUE(WritePrivateProfileString("盷", "癮", "2", kFile));
  EXPECT_EQ(Value("盷", "癆"), "1");
  EXPECT_EQ(Value("盷", "癮"), "2");
  // One two-byte name and two NULs make 4 bytes: both writes found the same section although its
  // name ends in the byte of ']'.
  EXPECT_EQ(Read(nullptr, nullptr, nullptr, 16).buffer.substr(0, 4), "盷\0\0"s);
}

// A write changes one key but has to carry over the rest of the file, so two overlapping writes
// could each drop the other's key. Every thread writes keys of its own, and all 4 x 10 of them
// must be there at the end.
TEST_F(ProfileTest, ConcurrentWritersLoseNoChange) {
  constexpr int kThreads = 4;
  constexpr int kKeysEach = 10;
  std::vector<std::thread> writers;
  for (int thread = 0; thread < kThreads; ++thread) {
    writers.emplace_back([thread] {
      for (int key = 0; key < kKeysEach; ++key) {
        const std::string name = "k" + std::to_string(thread) + "_" + std::to_string(key);
        WritePrivateProfileString("S", name.c_str(), name.c_str(), kFile);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int key = 0; key < kKeysEach; ++key) {
      const std::string name = "k" + std::to_string(thread) + "_" + std::to_string(key);
      EXPECT_EQ(Value("S", name.c_str()), name);
    }
  }
}

// Does the same across processes, where a lock held only inside one process would not help. The
// file is created before the fork, so this covers changes to an existing file; the next test
// covers its creation.
TEST_F(ProfileTest, WritersInTwoProcessesLoseNoChange) {
  constexpr int kKeysEach = 40;
  const auto writeKeys = [](const char* prefix) {
    for (int key = 0; key < kKeysEach; ++key) {
      const std::string name = prefix + std::to_string(key);
      WritePrivateProfileString("S", name.c_str(), name.c_str(), kFile);
    }
  };
  ASSERT_TRUE(WritePrivateProfileString("S", "first", "1", kFile));
  const pid_t other = ::fork();
  // The child leaves through _exit, so it never returns into the test framework, runs no fixture
  // teardown on the shared folder and flushes no output buffers copied from the parent.
  if (other == 0) {
    writeKeys("other");
    ::_exit(0);
  }
  writeKeys("own");
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  for (const char* prefix : {"own", "other"}) {
    for (int key = 0; key < kKeysEach; ++key) {
      const std::string name = prefix + std::to_string(key);
      EXPECT_EQ(Value("S", name.c_str()), name);
    }
  }
}

// Each first writer of a missing file is held as it puts its file in place while the other one writes: the
// second waits for the first rather than both starting from nothing, so neither change is lost.
TEST_F(ProfileTest, TheFirstTwoWritersOfAMissingFileLoseNoChange) {
  const auto writer = [](const char* key) {
    return [key] { return WritePrivateProfileString("S", key, key, kFile) ? "written"s : "failed"s; };
  };
  zyltest::TracedChild first(writer("first"));
  ASSERT_TRUE(first.RunUntil(zyltest::RenamesAFile));
  zyltest::TracedChild second(writer("second"));
  // The second writer stops at whichever comes first: its own rename, or a lock request that would
  // wait for the first writer, which is still held.
  const std::optional<long> secondHeldAt =
      second.RunUntil([](long call) { return zyltest::RenamesAFile(call) || call == SYS_flock; });
  ASSERT_TRUE(secondHeldAt);
  // The order of the answers matters. A second writer waiting for the lock cannot finish while the
  // first is held, so the first has to be released before the second is asked.
  if (*secondHeldAt == SYS_flock) {  // waiting for the first's lock
    EXPECT_EQ(first.Answer(), "written");
    EXPECT_EQ(second.Answer(), "written");
  } else {
    // Here the second never asked for the lock. It finishes first and the held writer puts its
    // file in place last, the order in which a copy made too early would wipe out the second's
    // key.
    EXPECT_EQ(second.Answer(), "written");
    EXPECT_EQ(first.Answer(), "written");
  }
  EXPECT_EQ(Value("S", "first"), "first");
  EXPECT_EQ(Value("S", "second"), "second");
}

// A writer that finds the file locked by a process that does not let go (stopped) gives up after five seconds
// of the platform clock, says so in the log and leaves the file as it was; once the holder lets go, writes go
// through again.  A write that changes nothing leaves no file where there was none.
TEST_F(ProfileTest, AWriterGivesUpOnAFileAnotherProcessHoldsAndSaysSo) {
  WriteIni("[S]\r\nA=1\r\n");
  // Two pipes set the order between the processes. The child reports on "held" once it has the
  // lock, then blocks reading "release" until the parent closes its write end. The child closes
  // its own copy of that end first, as otherwise the read would never see end of file.
  int release[2];
  int held[2];
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(held), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(release[1]);
    const int file = ::open((root_ / kFileOnDisk).c_str(), O_RDWR);
    char done = 0;
    const bool locked = file >= 0 && ::flock(file, LOCK_EX) == 0 && ::write(held[1], "h", 1) == 1;
    ::_exit(locked && ::read(release[0], &done, 1) >= 0 ? 0 : 1);
  }
  ::close(held[1]);
  ::close(release[0]);
  char signal = 0;
  // The parent has closed its copy of the write end, so if the child dies before taking the lock
  // this read returns 0 and the test fails instead of hanging.
  ASSERT_EQ(::read(held[0], &signal, 1), 1);

  std::vector<std::string> logged;
  // The sink captures the local vector by reference, so the previous sink has to be put back
  // before the vector goes out of scope.
  const win::LogSink previous = win::SetLogSink([&](win::LogLevel, std::string_view text) { logged.emplace_back(text); });
  // With the manual clock the five seconds pass without real waiting. The test never moves the
  // clock itself, so the elapsed time measured below comes from the writer's own waits.
  win::ManualClock& clock = win::UseManualClock();
  const std::uint64_t start = clock.MonotonicMs();
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "2", kFile));
  EXPECT_GE(clock.MonotonicMs() - start, 5000u);
  win::UseRealClock();
  win::SetLogSink(previous);
  EXPECT_EQ(IniBytes(), "[S]\r\nA=1\r\n");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("test.ini"), std::string::npos) << logged[0];

  ::close(release[1]);
  int status = 0;
  // The lock ends with the holder's process, so waiting for its exit guarantees that the next
  // write finds the file free.
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  ::close(held[0]);
  EXPECT_TRUE(WritePrivateProfileString("S", "A", "2", kFile));
  EXPECT_EQ(IniBytes(), "[S]\r\nA=2\r\n");

  EXPECT_TRUE(WritePrivateProfileString("S", "gone", nullptr, "C:\\Cfg\\None.ini"));
  EXPECT_FALSE(fs::exists(root_ / "c/cfg/none.ini"));
}

// A link at the file's name that leads nowhere fails the write at once (no file is made through it, the link
// stays); a read finds nothing.
TEST_F(ProfileTest, ALinkLeadingNowhereFailsTheWriteAndStays) {
  fs::create_symlink(root_ / "elsewhere.ini", root_ / kFileOnDisk);
  EXPECT_FALSE(WritePrivateProfileString("S", "A", "1", kFile));
  // is_symlink looks at the link itself while exists follows it, so the two checks together show
  // that the link was neither replaced by a file nor written through.
  EXPECT_TRUE(fs::is_symlink(root_ / kFileOnDisk));
  EXPECT_FALSE(fs::exists(root_ / "elsewhere.ini"));
  EXPECT_EQ(Value("S", "A"), "<default>");
}

// Reads keep a parsed file while its modification time, size and inode stay as they were: another writer's
// change to any of them is seen by the next read.  A file modified in the last seconds is never kept, since a
// second change could leave its time stamp as it was.
TEST_F(ProfileTest, ReadsSeeAnotherWritersChangeToAKeptFile) {
  const fs::file_time_type anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const fs::file_time_type justNow = fs::file_time_type::clock::now();
  struct Case {
    const char* change;
    fs::file_time_type firstWritten;
    std::function<void(const fs::path&)> otherWriter;
    const char* valueAfter;
  };
  // Sets the time after writing, because writing stamps the file with the current time. Writing to
  // an existing name truncates it and keeps its inode, so time and size are the only things a case
  // can change this way.
  const auto writeAt = [](const fs::path& file, std::string_view bytes, fs::file_time_type time) {
    std::ofstream(file, std::ios::binary) << bytes;
    fs::last_write_time(file, time);
  };
  // Each of the first three cases changes one property alone. "k=old" and "k=new" have the same
  // length, so only "newer" changes the size, and the rename brings in a new inode with the same
  // size and time. The fourth changes none and expects the outdated "old", which proves that the
  // parsed file really is reused. The fifth differs from it only in its recent time.
  const std::vector<Case> cases = {
      {"time only", anHourAgo, [&](const fs::path& file) { writeAt(file, "[S]\nk=new\n", anHourAgo + 1s); }, "new"},
      {"size only", anHourAgo, [&](const fs::path& file) { writeAt(file, "[S]\nk=newer\n", anHourAgo); }, "newer"},
      {"inode only", anHourAgo,
       [&](const fs::path& file) {
         writeAt(file.string() + ".new", "[S]\nk=new\n", anHourAgo);
         fs::rename(file.string() + ".new", file);
       },
       "new"},
      {"nothing: the kept file is used", anHourAgo,
       [&](const fs::path& file) { writeAt(file, "[S]\nk=new\n", anHourAgo); }, "old"},
      {"nothing, but the file was modified just now", justNow,
       [&](const fs::path& file) { writeAt(file, "[S]\nk=new\n", justNow); }, "new"},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].change);
    // A file of its own for each case keeps a parsed copy from an earlier case out of the result.
    const std::string name = "case" + std::to_string(n) + ".ini";
    const std::string windowsPath = "C:\\Cfg\\" + name;
    writeAt(root_ / "c/cfg" / name, "[S]\nk=old\n", cases[n].firstWritten);
    // This read is what puts the file into the kept state, so it has to come before the other
    // writer's change.
    ASSERT_EQ(Value("S", "k", windowsPath.c_str()), "old");
    cases[n].otherWriter(root_ / "c/cfg" / name);
    EXPECT_EQ(Value("S", "k", windowsPath.c_str()), cases[n].valueAfter);
  }
}

TEST_F(ProfileTest, ReadsSeeTheirOwnWritesToAKeptFile) {
  WriteIni("[S]\nk=old\n");
  // Dated an hour back, the file is old enough to be kept by the read that follows; a fresh one
  // would be parsed again anyway and the test would prove nothing.
  fs::last_write_time(root_ / kFileOnDisk, fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_EQ(Value("S", "k"), "old");
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "new", kFile));
  EXPECT_EQ(Value("S", "k"), "new");
  ASSERT_TRUE(WritePrivateProfileString("S", "k", nullptr, kFile));
  EXPECT_EQ(Value("S", "k"), "<default>");
}

}  // namespace
