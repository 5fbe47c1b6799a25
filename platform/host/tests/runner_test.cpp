/*
 * Starts the runner as a child process with its standard output on a pipe, sends it SIGTERM once
 * it has announced its session, and then checks its exit status and the lines it printed.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host_test_support.h"
#include "zyltest/TempFolder.h"

namespace {

// zylqor with the test modules, ended by SIGTERM in the middle of a long session: it shuts down through
// the lifecycle and exits with status 0.
TEST(Runner, EndsCleanlyOnSigterm) {
  const zyltest::TempFolder folder("zylqor_root");
  const std::string root = folder.Path().string();
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    execl(ZYL_RUNNER, ZYL_RUNNER, "--session-ms", "60000", "--modules", ZYL_TEST_MODULE_DIR, "--root", root.c_str(),
          static_cast<char*>(nullptr));
    // Reached when execl fails; _exit ends the forked copy without running the test program's own
    // exit handlers.
    _exit(127);
  }
  // The parent's copy of the write end must be closed, or read would never report end of file
  // after the child has gone.
  close(output[1]);
  std::string printed;
  char chunk[4096];
  bool signalled = false;
  for (ssize_t n; (n = read(output[0], chunk, sizeof chunk)) > 0;) {
    printed.append(chunk, static_cast<std::size_t>(n));
    // The search covers all text so far because one read may end in the middle of the line; the
    // flag keeps the signal to one.
    if (!signalled && printed.find("zylqor: session of 60000 ms") != std::string::npos) {
      kill(child, SIGTERM);
      signalled = true;
    }
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(signalled) << printed;
  // False when a signal killed the child, as SIGTERM does to a process that doesn't handle it.
  ASSERT_TRUE(WIFEXITED(status)) << printed;
  EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
  for (const char* line : {"[loaded] libHostProbe.so: module \"HostProbe\"",
                           "[refused] libWrongCheck.so: GetResourceName_DLL answered the check value 0x12345678",
                           "[lifecycle] HostProbe: OnAfterOpenUserDocument -> 14", "SIGTERM, ending the session",
                           "[lifecycle] HostProbe: ReleaseResource_DLL -> 77", "zylqor: session ended"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
}

}  // namespace
