// A suite whose tests share one PostgreSQL server, started once for the suite with the suite's schema.  Where
// no server can be started its tests are skipped, or fail where peers are required (zyltest/Peers.h), with the
// reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KernelTest.h"
#include "PgTestServer.h"
#include "zyltest/Peers.h"

namespace keelbrin::testing {

// Suite is the deriving class, so every suite has a server of its own.
template <class Suite>
class PgSuiteTest : public KernelTest {
 protected:
  static void StartServer(const std::string& schema) {
    s_server = PgTestServer::Start(s_whyNot);
    try {
      if (s_server) s_server->Execute(schema);
    } catch (const std::exception& error) {
      s_schemaError = error.what();
    }
  }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server) ZYLTEST_PEER_MISSING() << "no PostgreSQL server: " << s_whyNot;
    ASSERT_EQ(s_schemaError, "");
    KernelTest::SetUp();
  }

  static inline std::unique_ptr<PgTestServer> s_server;
  static inline std::string s_whyNot;
  static inline std::string s_schemaError;
};

}  // namespace keelbrin::testing
