// XML text from outside loaded into a node tree.  Text of a shape libxml2 can't parse in linear time must
// be refused; a tree that loads is written out again, and that text must load to a tree that writes out
// the same text.
#include "zylfc/QorNode.h"
#include "zylxml/XmlShape.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(qor_node_xml)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zyltest::FuzzText({data, size});
  CQorNode tree;
  CString reason;
  const bool loaded = tree.LoadXML(CString(text), &reason);
  zyltest::FuzzRequire(!loaded || !zylxml::XmlShapeFault(text), "text of an unbounded shape is refused");
  if (!loaded) return 0;
  const CString written = tree.ConvertToXML();
  if (written.IsEmpty()) return 0;
  CQorNode reloaded;
  zyltest::FuzzRequire(reloaded.LoadXML(written, &reason), "a tree's own XML loads");
  zyltest::FuzzRequire(reloaded.ConvertToXML() == written, "a tree's own XML loads to the same tree");
  return 0;
}
