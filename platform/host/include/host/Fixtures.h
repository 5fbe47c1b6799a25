// Files that stand in for the server: XML texts in UTF-8, read into node trees (GBK).
//
// A server file: <Server> with <Caption>, <Route>, <UserID>, <MessagingServer>, <LinkUp> ("true" or
// "false", default true) and any number of <AccessTypes>/<AccessType>.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/QorClientResource.h"
#include "zylfc/QorNode.h"

namespace zylhost {

// The tree of an XML file, or null with the reason (GBK) in reason.
std::unique_ptr<CQorNode> ReadXmlFixture(const std::filesystem::path& file, std::string& reason);

struct ServerFixture {
  QorServer server;
  std::vector<std::string> accessTypes;
};
// nullopt unless the tree is a <Server> with a route.
std::optional<ServerFixture> ServerFromFixture(CQorNode& tree);

}  // namespace zylhost
