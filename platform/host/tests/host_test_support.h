// A private root folder with the client home for one test, and the host's information reset around it.
#pragma once

#include "zyltest/ClientHomeRoot.h"

class HostRootTest : public zyltest::ClientHomeRootTest {
 protected:
  HostRootTest() : ClientHomeRootTest("zylhost") {}
};
