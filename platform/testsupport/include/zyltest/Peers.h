// Tests that need a real peer server (PostgreSQL, a SOCKS server) which can't be started here: on a
// developer's machine without the peer they are skipped; where ZYL_REQUIRE_PEERS=1 (CI sets it) they fail, so
// that a missing peer never passes for a green run.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zyltest {

inline bool PeersRequired() {
  const char* setting = std::getenv("ZYL_REQUIRE_PEERS");
  return setting != nullptr && std::string_view(setting) == "1";
}

inline testing::TestPartResult::Type MissingPeerOutcome() {
  return PeersRequired() ? testing::TestPartResult::kFatalFailure : testing::TestPartResult::kSkip;
}

}  // namespace zyltest

// Ends the test, skipped or failed as above; the reason is streamed into it:
//   if (!server) ZYLTEST_PEER_MISSING() << "no PostgreSQL server: " << why;
#define ZYLTEST_PEER_MISSING() \
  return GTEST_MESSAGE_("a peer server the test needs could not be started", ::zyltest::MissingPeerOutcome())
