/*
 * Exercises named shared memory through the Windows file mapping calls, with POSIX shared memory
 * objects underneath. A mapping is created by name, viewed, written and released, and then reached
 * again by a second handle or a forked process. The remaining cases expect refusal, with the
 * matching last error where the creation call fails. The fixture keeps the object names of
 * different tests apart by setting a scope that goes into the object's name.
 */
#include "win/filemapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr DWORD kSize = 2 * 1024 * 1024;
constexpr char kName[] = "QorSifterra";

// Each test in a scope of its own, removed with its object afterwards.
class FileMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates runs that overlap, and the test name separates tests within one
    // run. A forked child inherits the scope already set, so it reaches the parent's object
    // although its own id differs.
    win::SetNamedMappingScope("zylwin-test-" + std::to_string(::getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    // The object has to be unlinked while the test's scope still holds, because the name is
    // resolved within the current scope.
    win::UnlinkNamedMapping(kName);
    win::SetNamedMappingScope("zyl-" + std::to_string(::geteuid()));
  }

  static HANDLE Create(DWORD size = kSize, LPCSTR name = kName) {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
  }
  // Linux shows shm_open objects as files in /dev/shm, which lets a test check mode and size with
  // stat. The object name brings its own leading slash.
  static std::string ObjectPath() { return "/dev/shm" + win::NamedMappingObject(kName); }
};

TEST_F(FileMappingTest, CreatedForTheOwnerAloneAndOpenedAgainWithTheSameBytes) {
  const HANDLE first = Create();
  ASSERT_NE(first, nullptr);
  // Both a new and an existing object yield a handle, so only the last error tells them apart.
  EXPECT_EQ(GetLastError(), 0u);
  struct stat status {};
  ASSERT_EQ(::stat(ObjectPath().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_size, kSize);

  auto* view = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  // The text takes 6 bytes with its terminator and so fills the very end of the mapping. That
  // proves a view of length 0 reaches the full size.
  std::strcpy(view + kSize - 6, "day's");

  const HANDLE second = Create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  const auto* again = static_cast<const char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, kSize));
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again + kSize - 6, "day's");

  EXPECT_TRUE(UnmapViewOfFile(again));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_STREQ(view + kSize - 6, "day's") << "a view outlives its handle";
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
}

TEST_F(FileMappingTest, AnotherProcessOfTheUserSeesTheWrites) {
  const HANDLE mapping = Create();
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "written before");
  const pid_t child = ::fork();
  // The child opens the object by name instead of using the view it inherited. Its result travels
  // in the exit status, since a failed EXPECT in the child would not reach the parent, and _exit
  // skips the exit handlers copied from the parent.
  if (child == 0) {
    const HANDLE own = Create();
    auto* seen = static_cast<char*>(own ? MapViewOfFile(own, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr);
    const bool same = seen && std::strcmp(seen, "written before") == 0;
    // Offset 100 lies beyond the 15 bytes of the parent's text, so the two writes do not overlap.
    if (seen) std::strcpy(seen + 100, "from the child");
    ::_exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_STREQ(view + 100, "from the child");
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

TEST_F(FileMappingTest, AnObjectOthersMayOpenIsRefused) {
  // The umask could strip bits from a mode given at creation, so the wider mode is set by fchmod
  // afterwards.
  const int descriptor = ::shm_open(win::NamedMappingObject(kName).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(descriptor, 0);
  ::fchmod(descriptor, 0666);
  ::close(descriptor);
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileMappingTest, BadArgumentsFail) {
  struct Case {
    const char* name;
    HANDLE file;
    DWORD size;
    LPCSTR mappingName;
  };
  // Each row spoils one argument and keeps the others valid, so the error can be traced to that
  // argument.
  const Case cases[] = {
      {"backed by a file", reinterpret_cast<HANDLE>(0x10), kSize, kName},
      {"no name", INVALID_HANDLE_VALUE, kSize, nullptr},
      {"empty name", INVALID_HANDLE_VALUE, kSize, ""},
      {"no size", INVALID_HANDLE_VALUE, 0, kName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateFileMappingA(c.file, nullptr, PAGE_READWRITE, 0, c.size, c.mappingName), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.name;
  }
  // A mapping of 4096 bytes cannot give a view of 8192.
  const HANDLE mapping = Create(4096);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 8192), nullptr) << "past the end";
  EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x10), FILE_MAP_READ, 0, 0, 0), nullptr) << "no mapping";
  CloseHandle(mapping);
}

}  // namespace
