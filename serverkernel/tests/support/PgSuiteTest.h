// A suite whose tests share one PostgreSQL server, started once for the suite with the suite's schema.  Where
// no server can be started its tests are skipped, or fail where peers are required (zyltest/Peers.h), with the
// reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KernelTest.h"
#include "pgcluster/PgCluster.h"
#include "zyltest/Peers.h"
#include "zyltest/TempFolder.h"

namespace keelbrin::testing {

// Suite is the deriving class, so every suite has a server of its own.
template <class Suite>
class PgSuiteTest : public KernelTest {
 protected:
  static void StartServer(const std::string& schema) {
    s_folder = std::make_unique<zyltest::TempFolder>("kbpg", "/tmp");
    s_server = pgcluster::PgCluster::Start(s_folder->Path(), s_whyNot);
    try {
      if (s_server) s_server->Execute(schema);
    } catch (const std::exception& error) {
      s_schemaError = error.what();
    }
  }
  static void TearDownTestSuite() {
    s_server.reset();
    s_folder.reset();
  }

  void SetUp() override {
    if (!s_server) ZYLTEST_PEER_MISSING() << "no PostgreSQL server: " << s_whyNot;
    ASSERT_EQ(s_schemaError, "");
    KernelTest::SetUp();
  }

  // In /tmp, whatever $TMPDIR says: the socket's path must stay within the limit of a Unix socket address.
  static inline std::unique_ptr<zyltest::TempFolder> s_folder;
  static inline std::unique_ptr<pgcluster::PgCluster> s_server;
  static inline std::string s_whyNot;
  static inline std::string s_schemaError;
};

}  // namespace keelbrin::testing
