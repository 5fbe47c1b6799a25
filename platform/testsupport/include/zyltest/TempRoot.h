// A fixture that makes a private folder the root of the drives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "win/path.h"
#include "zyltest/TempFolder.h"

namespace zyltest {

// Each test gets a fresh folder root_ as the root of the drives; the folder is removed after the test.
class TempRootTest : public testing::Test {
 protected:
  explicit TempRootTest(std::string_view prefix) : folder_(prefix), root_(folder_.Path()) {}

  void SetUp() override { win::SetFileSystemRoot(root_.string()); }

 private:
  TempFolder folder_;  // before root_, which is its path

 protected:
  const std::filesystem::path root_;
};

}  // namespace zyltest
