// A private root folder with the client home for one test, and the host's information reset around it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "win/path.h"
#include "zylfc/SystemInformation.h"

class HostRootTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "zylhost_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    win::SetFileSystemRoot(root_.string());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig");
    zylfc::ResetHostInformation();
    zylfc::SetClientHome("C:\\ZylQor");
  }
  void TearDown() override {
    zylfc::ResetHostInformation();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
};

inline const std::filesystem::path kTestModules = ZYL_TEST_MODULE_DIR;
