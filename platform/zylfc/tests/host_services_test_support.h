// A private root folder for the drives of one test, and a clean slate of the host's information.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/path.h"
#include "zylfc/SystemInformation.h"

class HostServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "zylfc_host_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    win::SetFileSystemRoot(root_.string());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig");
    zylfc::ResetHostInformation();
    zylfc::ClearNotices();
    zylfc::SetClientHome("C:\\ZylQor");
  }
  void TearDown() override {
    zylfc::ResetHostInformation();
    std::filesystem::remove_all(root_);
  }

  // The bytes of a file under the root, by its path on disk ("c/zylqor/x.bin").
  std::string DiskBytes(const std::string& relative) const {
    std::ifstream file(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void WriteDisk(const std::string& relative, std::string_view bytes) const {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }

  std::filesystem::path root_;
};
