// A private root folder holding the client home "C:\ZylQor" with its settings folder, and the host's
// information reset around the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "zylfc/SystemInformation.h"
#include "zyltest/TempRoot.h"

namespace zyltest {

class ClientHomeRootTest : public TempRootTest {
 protected:
  explicit ClientHomeRootTest(std::string_view prefix) : TempRootTest(prefix) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig");
    zylfc::ResetHostInformation();
    zylfc::SetClientHome("C:\\ZylQor");
  }
  void TearDown() override { zylfc::ResetHostInformation(); }
};

}  // namespace zyltest
