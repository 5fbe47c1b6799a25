#include "host/Fixtures.h"

#include "win/gbk.h"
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
  if (!tree->LoadXML(CString(win::Utf8ToGbk(*bytes)), &why)) {
    reason = why.GetString();
    return nullptr;
  }
  return tree;
}

std::optional<ServerFixture> ServerFromFixture(CQorNode& tree) {
  if (tree.GetName() != "Server" || tree.GetValue("Route").IsEmpty()) return std::nullopt;
  ServerFixture fixture;
  fixture.server = {tree.GetValue("Caption").GetString(), tree.GetValue("Route").GetString(),
                    tree.GetValue("UserID").GetString(), tree.GetValue("MessagingServer").GetString(),
                    tree.GetValue("LinkUp") != "false"};
  CNodeList accessTypes;
  tree.SelectNodes("AccessTypes/AccessType", &accessTypes);
  for (POSITION position = accessTypes.GetHeadPosition(); position;)
    fixture.accessTypes.emplace_back(accessTypes.GetNext(position)->GetValue().GetString());
  return fixture;
}

}  // namespace zylhost
