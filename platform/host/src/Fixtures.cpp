/*
 * Turns XML fixture files into node trees, a "Server" tree into the server's login data, and that
 * data's trading account into the registry strings and a log line. Failures come back as a null
 * tree with a reason, or as an empty optional.
 */
#include "host/Fixtures.h"

#include "win/gbk.h"
#include "zylfc/HostRegistrations.h"
#include "win/path.h"

namespace zylhost {

std::unique_ptr<CQorNode> ReadXmlFixture(const std::filesystem::path& file, std::string& reason) {
  const std::optional<std::string> bytes = win::ReadWholeFile(file.string());
  if (!bytes) {
    reason = "can't be read";
    return nullptr;
  }
  auto tree = std::make_unique<CQorNode>();
  CString why;
  // The file's UTF-8 is turned into GBK before parsing, so the strings later taken from the tree
  // are GBK too.
  if (!tree->LoadXML(CString(win::Utf8ToGbk(*bytes)), &why)) {
    reason = why.GetString();
    return nullptr;
  }
  return tree;
}

std::optional<ServerFixture> ServerFromFixture(CQorNode& tree) {
  // Only the root's name and a non-empty Route are required; other values are taken over as they
  // are read.
  if (tree.GetName() != "Server" || tree.GetValue("Route").IsEmpty()) return std::nullopt;
  ServerFixture fixture;
  // The link counts as up unless LinkUp is exactly "false"; a value such as "0" leaves it up.
  fixture.server = {tree.GetValue("Caption").GetString(), tree.GetValue("Route").GetString(),
                    tree.GetValue("UserID").GetString(), tree.GetValue("MessagingServer").GetString(),
                    tree.GetValue("LinkUp") != "false"};
  fixture.password = tree.GetValue("Password").GetString();
  CNodeList accessTypes;
  tree.SelectNodes("AccessTypes/AccessType", &accessTypes);
  for (POSITION position = accessTypes.GetHeadPosition(); position;)
    fixture.accessTypes.emplace_back(accessTypes.GetNext(position)->GetValue().GetString());
  // Without a TradingAccount element the optional account stays unset, which differs from an
  // account whose fields are empty.
  if (CQorNode* account = nullptr; tree.SelectSingleNode("TradingAccount", &account) && account)
    fixture.tradeAccount = TradeAccountFixture{account->GetValue("Account").GetString(),
                                               account->GetValue("Password").GetString(),
                                               account->GetValue("Market").GetString(),
                                               account->GetValue("LoginKind").GetString(),
                                               account->GetValue("Route").GetString()};
  return fixture;
}

void RegisterTradeAccount(const TradeAccountFixture& account, HostLog& log) {
  zylfc::SetRegistryString(zylfc::kRegistryTradeAccount, account.account);
  zylfc::SetRegistryString(zylfc::kRegistryTradePassword, account.password);
  zylfc::SetRegistryString(zylfc::kRegistryTradeMarket, account.market);
  zylfc::SetRegistryString(zylfc::kRegistryTradeLoginKind, account.loginKind);
  zylfc::SetRegistryString(zylfc::kRegistryTradeRoute, account.route);
  // The password is stored above, but the log gets only a remark in its place.
  log.Add(HostEvent::Kind::Registered, "trading account",
          "1000 \"" + account.account + "\", 1001 (password, not shown), 1002 \"" + account.market + "\", 1003 \"" +
              account.loginKind + "\", 1004 \"" + account.route + "\"");
}

}  // namespace zylhost
