// A private root folder with a logged-in user whose data folder exists, for the local database tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ado/AdoDatabase.h"
#include "db/KivDBManager.h"
#include "db/KivDBSchema.h"
#include "murmelo_test_support.h"
#include "win/clock.h"
#include "win/path.h"
#include "win/textfield.h"
#include "zylfc/SystemInformation.h"
#include "zylfc/ZylDataChannelCtrl.h"

class DbTest : public MurmeloRootTest {
 protected:
  void SetUp() override {
    MurmeloRootTest::SetUp();
    win::UseManualClock(kNow);
    ASSERT_TRUE(zylfc::SetUserFolders("route1", "001001000001"));
    userData_ = CZylDataChannelCtrl::GetZylQorSystemInformation(zylfc::kSystemInfoUserData);
    std::filesystem::create_directories(win::MapPathForCreate(userData_.GetString()));
    zylfc::ClearNotices();
  }
  void TearDown() override {
    zylfc::ClearNotices();
    win::UseRealClock();
    MurmeloRootTest::TearDown();
  }

  // A Windows path in the user data folder.
  CString UserFile(LPCSTR name) const { return userData_ + "\\" + name; }
  std::string LinuxPath(const CString& path) const { return win::MapPath(path.GetString()); }

  // A new file at path with the given tables (statements), closed again.
  void MakeDatabase(const CString& path, std::initializer_list<const char*> statements) {
    ASSERT_EQ(AdoCreateDatabase(path), 1);
    AdoConnectionPtr connection;
    ASSERT_EQ(AdoOpenDatabase(connection, path, ""), 1);
    for (const char* statement : statements) ASSERT_EQ(AdoExecute(connection, statement), 1) << statement;
  }

  static constexpr std::time_t kNow = 1767225600;
  CString userData_;
};

inline int FileMode(const std::string& linuxPath) {
  struct stat status {};
  return ::stat(linuxPath.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}
