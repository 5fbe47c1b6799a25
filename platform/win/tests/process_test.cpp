// Processes: the Windows command-line rules, starting a program without a shell, and finding it again in the
// process list by its program file.
#include "win/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peer/probe_process.h"
#include "win/copydata.h"
#include "win/path.h"
#include "win/window.h"
#include "zyltest/BuildFolder.h"
#include "zyltest/TempRoot.h"

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

struct SplitCase {
  const char* name;
  const char* line;
  Words words;
};

// Each row isolates one rule. In a\\"b c" the two backslashes before the quote become one and the
// quote still opens a group, giving a\b c; in d\"e the single backslash makes the quote a plain
// character. Backslashes with no quote after them stay as they are, as in the \\x row.
const SplitCase kSplitCases[] = {
    {"blanks separate", "  a\tb  c ", {"a", "b", "c"}},
    {"quotes group blanks", R"("C:\Program Files\x.exe" -n "two words")", {R"(C:\Program Files\x.exe)", "-n", "two words"}},
    {"quotes inside a word", R"(ab"c d"e)", {"abc de"}},
    {"doubled quote inside quotes", R"("say ""hi""")", {R"(say "hi")"}},
    {"backslashes before a quote", R"(a\\"b c" d\"e)", {R"(a\b c)", R"(d"e)"}},
    {"other backslashes stay", R"(C:\dir\ \\x)", {R"(C:\dir\)", R"(\\x)"}},
    {"shell characters are plain", "a;b $(rm -rf /) `x` |", {"a;b", "$(rm", "-rf", "/)", "`x`", "|"}},
    {"empty quotes make an empty word", R"(a "" b)", {"a", "", "b"}},
    {"empty line", "", {}},
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  for (const SplitCase& c : kSplitCases) EXPECT_EQ(win::SplitCommandLine(c.line), c.words) << c.name;
}

// Gives each test its own drive C: below root_, with a copy of the probe at
// C:\Tools\Probe\probe.exe and an empty C:\Work, so the probe's output file lands inside the
// temporary tree.
class ProcessTest : public zyltest::TempRootTest {
 protected:
  ProcessTest() : TempRootTest("process-test") {}

  void SetUp() override {
    TempRootTest::SetUp();
    fs::create_directories(root_ / "c" / "Tools" / "Probe");
    fs::copy_file(zyltest::InBuildFolder(ZYL_ARGS_PROBE), root_ / "c" / "Tools" / "Probe" / "probe.exe");
    fs::create_directories(root_ / "c" / "Work");
  }

  // Starts the probe and waits for it to end; the words it wrote (its folder first), empty when it didn't start.
  Words RunProbe(const char* application, std::string commandLine, const char* folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessA takes a writable command line, hence the by-value string and data(). On
    // failure nothing is called in between, so the caller can still read the last error.
    if (!CreateProcessA(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                        &started))
      return {};
    // The probe closes its file before it exits, so waiting for its end makes the file complete
    // before it is read.
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    std::ifstream in(win::MapPath(std::string(folder ? folder : "C:\\Work") + "\\probe-args.txt"));
    Words words;
    for (std::string line; std::getline(in, line);) words.push_back(line);
    return words;
  }
};

TEST_F(ProcessTest, StartsTheProgramInTheGivenFolderWithItsWordsAsArguments) {
  // The application path differs in case from the folders on disk, so the lookup has to ignore
  // case. The probe's argv[0] comes from the command line instead, so its spelling there is the
  // one expected. The semicolon and $(three) would change if a shell saw them.
  const Words words = RunProbe("c:\\tools\\PROBE\\probe.exe",
                               R"x("C:\Tools\Probe\probe.exe" one;two "$(three)" "four five")x", "C:\\Tools\\Probe");
  const Words expected{(root_ / "c" / "Tools" / "Probe").string(), R"(C:\Tools\Probe\probe.exe)", "one;two",
                       "$(three)", "four five"};
  EXPECT_EQ(words, expected);
}

TEST_F(ProcessTest, RefusesWhatIsNoExecutableFile) {
  // The temporary stream closes at the end of this statement, and a file made this way has no
  // execute permission, which is what the "not executable" case relies on.
  std::ofstream(root_ / "c" / "Tools" / "notes.txt") << "not a program";
  struct Case {
    const char* name;
    const char* application;
    const char* folder;
    DWORD error;
  };
  // The last case names a program that does exist, so only the folder can make it fail, and the
  // error differs from that of a missing program.
  const Case cases[] = {
      {"missing program", "C:\\Tools\\missing.exe", nullptr, ERROR_FILE_NOT_FOUND},
      {"a folder", "C:\\Tools\\Probe", nullptr, ERROR_FILE_NOT_FOUND},
      {"not executable", "C:\\Tools\\notes.txt", nullptr, ERROR_ACCESS_DENIED},
      {"missing folder", "C:\\Tools\\Probe\\probe.exe", "C:\\Nowhere", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Cleared so that an error left by the previous case cannot satisfy this one.
    SetLastError(0);
    EXPECT_TRUE(RunProbe(c.application, "x", c.folder).empty()) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST_F(ProcessTest, TheProcessListNamesTheRunningProgramByItsWindowsPath) {
  const args_probe::StayingProbe probe("C:\\Tools\\Probe\\probe.exe", "probe --stay", "C:\\Work");
  ASSERT_TRUE(probe.Started());

  // EnumProcesses takes and reports sizes in bytes, so the result is divided by the size of a
  // DWORD: 40 bytes mean 10 ids. The resize drops the unused zero slots before the search.
  std::vector<DWORD> ids(4096);
  DWORD bytes = 0;
  ASSERT_TRUE(EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes));
  ids.resize(bytes / sizeof(DWORD));
  EXPECT_NE(std::find(ids.begin(), ids.end(), probe.ProcessId()), ids.end());

  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, probe.ProcessId());
  ASSERT_NE(process, nullptr);
  HMODULE module = nullptr;
  DWORD needed = 0;
  // There is room for one module only, which is enough because the first one is the program file
  // itself.
  ASSERT_TRUE(EnumProcessModules(process, &module, sizeof module, &needed));
  char name[260] = {};
  EXPECT_GT(GetModuleFileNameExA(process, module, name, sizeof name), 0u);
  EXPECT_STREQ(name, "C:\\Tools\\Probe\\probe.exe");
  // Eight bytes hold seven characters and the terminator, so the longer path is cut and the count
  // expected is 7.
  char shortName[8] = {};
  EXPECT_EQ(GetModuleFileNameExA(process, module, shortName, sizeof shortName), 7u);
  CloseHandle(process);

  SetLastError(0);
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The probe's window, in another process, reached through the desktop's window list.
class OtherProcessWindowTest : public ProcessTest {
 protected:
  // Both processes must use the same folder: this one gets it by the call, the probe through the
  // environment it inherits. It therefore has to be set before a probe starts.
  void SetUp() override {
    ProcessTest::SetUp();
    const std::string folder = (root_ / "windows").string();
    win::SetCrossProcessFolder(folder);
    setenv("ZYL_WINDOWS_DIR", folder.c_str(), 1);
  }
  // The variable is removed so that probes started by later tests do not inherit this folder.
  void TearDown() override {
    unsetenv("ZYL_WINDOWS_DIR");
    win::DisableCrossProcessWindows();
    win::SetCrossProcessFolder("");
  }
};

TEST_F(OtherProcessWindowTest, IsListedWithItsProcessAndIsShownThere) {
  struct Case {
    const char* state;
    int show;
  };
  // The cases start from different states and must end alike, visible and not minimised. A
  // minimised window still counts as visible in Windows, so the first checks expect
  // IsWindowVisible to be true for it and false for the hidden one.
  const Case cases[] = {{"minimised", SW_RESTORE}, {"hidden", SW_SHOWNORMAL}};
  for (const Case& c : cases) {
    // Declared inside the loop, so each probe is ended and waited for before the next one starts.
    const args_probe::StayingProbe probe("C:\\Tools\\Probe\\probe.exe",
                                         std::string("probe --window=") + c.state, "C:\\Work");
    ASSERT_TRUE(probe.Started()) << c.state;
    // CreateProcessA returns before the probe has made its window, so the list is polled until the
    // window turns up.
    const HWND window = args_probe::WaitForWindowOfProcess(probe.ProcessId());
    ASSERT_NE(window, nullptr) << c.state;
    DWORD owner = 0;
    // The function returns a thread id; for a window of another process the test expects that id
    // to equal the process id.
    EXPECT_EQ(GetWindowThreadProcessId(window, &owner), probe.ProcessId()) << c.state;
    EXPECT_EQ(IsIconic(window), std::string_view(c.state) == "minimised") << c.state;
    EXPECT_EQ(IsWindowVisible(window), std::string_view(c.state) == "minimised") << c.state;
    EXPECT_EQ(GetParent(window), nullptr) << c.state;

    // The checks below follow without a wait, so the new state must be visible here as soon as the
    // calls return.
    ShowWindow(window, c.show);
    EXPECT_TRUE(SetForegroundWindow(window)) << c.state;
    EXPECT_FALSE(IsIconic(window)) << c.state;
    EXPECT_TRUE(IsWindowVisible(window)) << c.state;
  }
}

}  // namespace
