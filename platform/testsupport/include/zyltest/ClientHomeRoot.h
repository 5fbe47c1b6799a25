// A private root folder holding the client home "C:\ZylQor" with its settings folder, and the host's
// information reset around the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "zylfc/SystemInformation.h"
#include "zyltest/TempRoot.h"

namespace zyltest {

class ClientHomeRootTest : public TempRootTest {
 protected:
  explicit ClientHomeRootTest(std::string prefix) : TempRootTest(std::move(prefix)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TempRootTest::SetUp());
    std::filesystem::create_directories(root_ / "c/zylqor/zylconfig");
    zylfc::ResetHostInformation();
    zylfc::SetClientHome("C:\\ZylQor");
  }
  void TearDown() override {
    zylfc::ResetHostInformation();
    TempRootTest::TearDown();
  }
};

}  // namespace zyltest
