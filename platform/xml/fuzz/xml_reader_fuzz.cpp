// Outside text read as XML.  A text of a shape libxml2 can't parse in linear time is refused before parsing;
// one reader reads text after text, so reading the same text again must come out the same.
#include "zylxml/XmlReader.h"
#include "zylxml/XmlShape.h"
#include "zylxml/XmlText.h"
#include "zyltest/FuzzSupport.h"

ZYL_FUZZ_TARGET(xml_reader)(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zyltest::FuzzText({data, size});
  static zylxml::XmlReader reader;
  zylxml::IsXmlText(text);
  const bool unboundedShape = zylxml::XmlShapeFault(text).has_value();
  const bool read = reader.Read(text) != nullptr;
  zyltest::FuzzRequire(!read || !unboundedShape, "text of an unbounded shape is refused");
  const zylxml::XmlFault firstFault = reader.Fault();
  zyltest::FuzzRequire((reader.Read(text) != nullptr) == read, "a reader reads a text again the same way");
  zyltest::FuzzRequire(read || reader.Fault().reason == firstFault.reason, "a refusal gives the same reason again");
  return 0;
}
