// Answers of the web services and the relay read with the messaging library's XML reader: whatever the bytes,
// a text is either loaded, with its root element reachable by its name, or refused with a reason and nothing
// loaded; paths made of the text's own bytes never read past what was loaded.
#include <cstdint>
#include <string>
#include <string_view>

#include "ticklon/BaseParseXML.h"
#include "zylfc/QorNode.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(base_parse_xml)(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = zyltest::FuzzText({data, size});
  const std::string text(bytes.substr(0, bytes.find('\0')));  // the callers pass NUL-terminated texts
  CBaseParseXML reader;
  if (!reader.LoadXml(text.c_str())) {
    zyltest::FuzzRequire(!reader.IsLoaded() && !reader.GetError().IsEmpty(), "a refused text loads nothing");
    return 0;
  }
  const std::string root(reader.GetRoot()->GetName().GetString());
  zyltest::FuzzRequire(reader.GetNodeList(root.c_str()).size() == 1, "the root is found by its name");
  reader.GetNodeList((root + "/OutLineInfo").c_str());
  reader.GetNodeList(text.substr(0, 64).c_str());
  return 0;
}
