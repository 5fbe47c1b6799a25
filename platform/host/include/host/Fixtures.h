// Files that stand in for the server: XML texts in UTF-8, read into node trees (GBK).
//
// A server file: <Server> with <Caption>, <Route>, <UserID>, <MessagingServer>, <LinkUp> ("true" or
// "false", default true), any number of <AccessTypes>/<AccessType>, and optionally the host's own trading
// account, <TradingAccount> with <Account>, <Password>, <Market>, <LoginKind> and <Route>.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/HostLog.h"
#include "host/QorClientResource.h"
#include "zylfc/QorNode.h"

namespace zylhost {

// The tree of an XML file, or null with the reason (GBK) in reason.
std::unique_ptr<CQorNode> ReadXmlFixture(const std::filesystem::path& file, std::string& reason);

// The host's own trading account (GBK texts).
struct TradeAccountFixture {
  std::string account;
  std::string password;
  std::string market;
  std::string loginKind;
  std::string route;
};

struct ServerFixture {
  QorServer server;
  std::string password;  // the user's password, with which the connection logs in to the workroom's server
  std::vector<std::string> accessTypes;
  std::optional<TradeAccountFixture> tradeAccount;
};
// nullopt unless the tree is a <Server> with a route.
std::optional<ServerFixture> ServerFromFixture(CQorNode& tree);

// Gives the host the account as its registered strings 1000-1004 (zylfc::kRegistryTradeAccount...) and logs
// them as one Registered event, the password left out.
void RegisterTradeAccount(const TradeAccountFixture& account, HostLog& log);

}  // namespace zylhost
