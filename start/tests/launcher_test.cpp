// The program launcher with the args probe: a running instance is found by its program file and brought up,
// else the program starts in its own folder with the arguments split by the Windows rules.
#include "launcher/ProgramLauncher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../platform/win/tests/peer/probe_process.h"
#include "win/copydata.h"
#include "win/path.h"
#include "zyltest/TempRoot.h"
#include "zyltest/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// Drive C: is the folder "c" under the test's root, so this is the file SetUp copies to
// c/Tools/Probe/probe.exe.
constexpr char kProbe[] = "C:\\Tools\\Probe\\probe.exe";

// The probe is built next to the platform's tests.
fs::path ProbeProgram() {
  // The link leads to the running test binary, so the result does not depend on the working
  // directory.
  return fs::read_symlink("/proc/self/exe").parent_path() / "zylwin_args_probe";
}

class LauncherTest : public zyltest::TempRootTest {
 protected:
  LauncherTest() : TempRootTest("launcher-test") {}

  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(fs::exists(ProbeProgram())) << ProbeProgram();
    fs::create_directories(root_ / "c" / "Tools" / "Probe");
    fs::copy_file(ProbeProgram(), root_ / "c" / "Tools" / "Probe" / "probe.exe");
    fs::create_directories(root_ / "c" / "Work");
    const std::string folder = (root_ / "windows").string();
    // The call sets the folder for this process; the environment variable is inherited by
    // processes started later.
    win::SetCrossProcessFolder(folder);
    setenv("ZYL_WINDOWS_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZYL_WINDOWS_DIR");
    win::DisableCrossProcessWindows();
    win::SetCrossProcessFolder("");
  }

  // A missing file gives an empty list, so a test can poll this while the probe is still starting.
  std::vector<std::string> ProbeWords() {
    std::ifstream in(root_ / "c" / "Tools" / "Probe" / "probe-args.txt");
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) words.push_back(line);
    return words;
  }
};

TEST_F(LauncherTest, ARunningInstanceIsBroughtUpByAPathDifferingInCase) {
  for (const char* state : {"minimised", "hidden"}) {
    const args_probe::StayingProbe running(kProbe, std::string("probe --window=") + state, "C:\\Work");
    ASSERT_TRUE(running.Started());
    const HWND window = args_probe::WaitForWindowOfProcess(running.ProcessId());
    ASSERT_NE(window, nullptr) << state;

    EXPECT_TRUE(RunOrActivateProgram("c:\\TOOLS\\probe\\PROBE.EXE", "not started")) << state;
    EXPECT_FALSE(IsIconic(window)) << state;
    EXPECT_TRUE(IsWindowVisible(window)) << state;
    EXPECT_FALSE(fs::exists(root_ / "c" / "Tools" / "Probe" / "probe-args.txt")) << "a second copy started";
  }
}

TEST_F(LauncherTest, StartsTheProgramInItsFolderWithItsArgumentsAsTheyAre) {
  // A shell would give ; and $( ) a meaning, so these words show that none reads the line. The
  // quotes hold "four five" together and are dropped.
  ASSERT_TRUE(RunOrActivateProgram(kProbe, R"(one;two $(three) "four five")"));
  // The probe writes from its own process, so wait for all five lines: its folder, its program
  // path and three arguments.
  ASSERT_TRUE(zyltest::WaitUntil([&] { return ProbeWords().size() == 5; }));
  const std::vector<std::string> expected{(root_ / "c" / "Tools" / "Probe").string(), kProbe, "one;two",
                                          "$(three)", "four five"};
  EXPECT_EQ(ProbeWords(), expected);
}

TEST_F(LauncherTest, RefusesPathsWithoutAFolderOrOutsideTheHome) {
  // In turn: no folder at all, a root folder without a drive, and a file SetUp never made.
  EXPECT_FALSE(RunOrActivateProgram("notepad.exe", nullptr));
  EXPECT_FALSE(RunOrActivateProgram("\\probe.exe", nullptr));
  EXPECT_FALSE(RunOrActivateProgram("C:\\Tools\\missing.exe", nullptr));

  struct Case {
    const char* configured;
    const char* resolved;
  };
  const Case cases[] = {
      {".\\Tools\\x.exe", "C:\\ZylQor\\Tools\\x.exe"},
      {".\\..\\x.exe", ""},
      {".\\Tools\\..\\..\\x.exe", ""},
      {"..\\x.exe", ""},
      {".x.exe", ""},
      {"D:\\Apps\\x.exe", "D:\\Apps\\x.exe"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(dawnpad::ResolveConfiguredProgramPath(c.configured, "C:\\ZylQor"), c.resolved) << c.configured;

  CString directory;
  CString fileName;
  // The folder keeps its closing backslash, so the two parts joined give the path again.
  ASSERT_TRUE(SplitProgramPath("C:\\Tools\\x.exe", directory, fileName));
  EXPECT_STREQ(directory, "C:\\Tools\\");
  EXPECT_STREQ(fileName, "x.exe");
}

}  // namespace
