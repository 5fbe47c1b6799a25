/*
 * Checks how a server description in XML becomes the strings a trading module reads from the host.
 * The text is loaded into a CQorNode tree, ServerFromFixture reads the tree into a ServerFixture,
 * RegisterTradeAccount hands over its account, and the strings are then asked for by registry id.
 * The registrations are shared by the whole process, so the fixture releases them after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/Fixtures.h"
#include "host/HostLog.h"
#include "zylfc/HostRegistrations.h"
#include "zylfc/QorNode.h"
#include "zylfc/ZylDataChannelCtrl.h"

namespace {

constexpr char kServerWithAccount[] =
    "<Server><Route>000001</Route>"
    "<TradingAccount><Account>10086</Account><Password>246810</Password><Market>SHB</Market>"
    "<LoginKind>S</LoginKind><Route>0001</Route></TradingAccount></Server>";

// The field starts full of 'x' and is cut to the length the call answers, so a wrong length shows:
// "10086" read at width 16 must come back as exactly 5 characters.
std::string RegistryString(int id, int width) {
  std::string field(width, 'x');
  const int length = CZylDataChannelCtrl::GetRegistryString(id, field.data(), width);
  return field.substr(0, length);
}

class FixturesTest : public ::testing::Test {
 protected:
  void TearDown() override { zylfc::ReleaseHostRegistrations(); }
};

TEST_F(FixturesTest, TradingAccountBecomesTheHostsStringsWithoutItsPasswordInTheLog) {
  CQorNode tree;
  ASSERT_TRUE(tree.LoadXML(kServerWithAccount, nullptr));
  const std::optional<zylhost::ServerFixture> server = zylhost::ServerFromFixture(tree);
  ASSERT_TRUE(server && server->tradeAccount);

  zylhost::HostLog log;
  zylhost::RegisterTradeAccount(*server->tradeAccount, log);
  EXPECT_EQ(RegistryString(zylfc::kRegistryTradeAccount, 16), "10086");
  EXPECT_EQ(RegistryString(zylfc::kRegistryTradePassword, 32), "246810");
  EXPECT_EQ(RegistryString(zylfc::kRegistryTradeMarket, 4), "SHB");
  EXPECT_EQ(RegistryString(zylfc::kRegistryTradeLoginKind, 4), "S");
  EXPECT_EQ(RegistryString(zylfc::kRegistryTradeRoute, 8), "0001");

  // Must be an ASSERT, since the next line indexes the list.
  ASSERT_EQ(log.Events().size(), 1u);
  const std::string logged = log.Events()[0].text;
  EXPECT_NE(logged.find("1000 \"10086\""), std::string::npos) << logged;
  EXPECT_EQ(logged.find("246810"), std::string::npos) << "the password never goes into the log";
}

TEST_F(FixturesTest, AServerWithoutATradingAccountGivesTheHostNone) {
  CQorNode tree;
  ASSERT_TRUE(tree.LoadXML("<Server><Route>000001</Route></Server>", nullptr));
  const std::optional<zylhost::ServerFixture> server = zylhost::ServerFromFixture(tree);
  // A missing account is an empty member, not a failure to read the server.
  ASSERT_TRUE(server);
  EXPECT_FALSE(server->tradeAccount);
}

}  // namespace
