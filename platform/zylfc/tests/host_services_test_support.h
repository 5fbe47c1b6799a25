// A private root folder for the drives of one test, and a clean slate of the host's information.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "zylfc/SystemInformation.h"
#include "zyltest/ClientHomeRoot.h"

class HostServicesTest : public zyltest::ClientHomeRootTest {
 protected:
  HostServicesTest() : ClientHomeRootTest("zylfc_host") {}

  void SetUp() override {
    ClientHomeRootTest::SetUp();
    zylfc::ClearNotices();
  }

  // The bytes of a file under the root, by its path on disk ("c/zylqor/x.bin").
  std::string DiskBytes(const std::string& relative) const {
    std::ifstream file(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  void WriteDisk(const std::string& relative, std::string_view bytes) const {
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
};
