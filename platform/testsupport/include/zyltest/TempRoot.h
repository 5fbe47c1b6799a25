// A private folder for one test, and a fixture that makes such a folder the root of the drives.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

#include "win/path.h"

namespace zyltest {

// A new folder under GoogleTest's temporary folder, named prefix and a unique ending; empty if none was made.
inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Each test gets a fresh folder root_ as the root of the drives; the folder is removed after the test.
class TempRootTest : public testing::Test {
 protected:
  explicit TempRootTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    root_ = MakeTempFolder(prefix_);
    ASSERT_FALSE(root_.empty()) << "no temporary folder for " << prefix_;
    win::SetFileSystemRoot(root_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;

 private:
  std::string prefix_;
};

}  // namespace zyltest
